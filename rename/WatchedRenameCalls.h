#pragma once

#include "RenameNoReplace.h"

#include <functional>

// The system's own calls, with each move handed through `move` before it is made: the calls that
// put a file at its new name (a renameat2 with the flag, a hard link, a renameat onto a claim or of
// an undo). What watches a run from outside it overrides `move` alone: the tests, which step a
// run move by move, and the benchmark, which counts the moves of each kind to tell which way of
// renaming a run took.
class WatchedRenameCalls : public RenameCalls
{
public:
    enum class Move { NoReplace, Link, Rename };

    int renameNoReplace(int dirFd, const char* oldName, const char* newName) const override;
    int link(int dirFd, const char* oldName, const char* newName) const override;
    int rename(int dirFd, const char* oldName, const char* newName) const override;

protected:
    // Makes the move, `make`, and gives what it gave; the watcher's own work goes around it.
    virtual int move(Move kind, const std::function<int()>& make) const = 0;
};
