#pragma once

#include <QtGlobal>

#include <optional>
#include <sys/types.h>

// Where a folder is, and what a change of its names needs: what the kernel checks before it adds
// or removes a name there.
struct FolderFacts
{
    int error = 0; // of getting there; nothing else is known then
    dev_t device = 0;
    ino_t inode = 0;
    quint64 mount = 0; // a rename never crosses mounts, bind mounts of one disk included
    bool readOnly = false;
    int writeError = 0;      // why this user may not add or remove names, 0 when it may
    bool appendOnly = false; // names are added, never removed (chattr +a)
    bool sticky = false;
    uid_t owner = 0;
    // The folder's modification time in nanoseconds, which changes with its names; none where the
    // file system does not tell it.
    std::optional<qint64> modified;

    // Of the folder open as `dirFd` (O_PATH will do). ENOTDIR in `error` when it is no folder.
    static FolderFacts Of(int dirFd);
};
