#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// What a name leads to, as far as telling one file from another goes.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    bool folder = false;
    bool emptyFile = false; // a regular file that holds nothing
};

// The identity of what stat or statx told of a name: the one way from either to a device and an
// inode number, so that the two are compared alike wherever they were asked.
FileIdentity IdentityOf(const struct stat& info);
FileIdentity IdentityOf(const struct statx& info);
