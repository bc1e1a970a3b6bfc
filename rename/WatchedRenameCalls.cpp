/*
 * Wraps each real call in a closure for `move`, which must run it before returning, since it
 * captures the arguments by reference.
 */
#include "WatchedRenameCalls.h"

int WatchedRenameCalls::renameNoReplace(int dirFd, const char* oldName, const char* newName) const
{
    // Qualified, or the call would come back to this override without end.
    return move(Move::NoReplace, [&] { return RenameCalls::renameNoReplace(dirFd, oldName, newName); });
}

int WatchedRenameCalls::link(int dirFd, const char* oldName, const char* newName) const
{
    return move(Move::Link, [&] { return RenameCalls::link(dirFd, oldName, newName); });
}

int WatchedRenameCalls::rename(int dirFd, const char* oldName, const char* newName) const
{
    return move(Move::Rename, [&] { return RenameCalls::rename(dirFd, oldName, newName); });
}
