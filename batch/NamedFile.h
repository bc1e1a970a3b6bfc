#pragma once

#include "FileIdentity.h"

#include <sys/types.h>

// What a name in a folder leads to, as far as the batch's calls tell: the file's identity, and
// what the kernel asks of it before it moves or removes it.
struct NamedFile
{
    FileIdentity identity;
    uid_t owner = 0;
    bool locked = false;   // immutable or append-only: neither moved nor removed (chattr +i, +a)
    bool madeHere = false; // made by the run: an empty file or folder
    bool known = false;

    // What `name` in the folder open as `dirFd` leads to now (a link is not followed): 0, or the
    // errno of the look.
    static int At(int dirFd, const char* name, NamedFile& file);
};
