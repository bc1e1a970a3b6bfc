#pragma once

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
