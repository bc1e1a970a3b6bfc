#pragma once

#include "RenamePlan.h"
#include "RenameRun.h"

#include <QList>

#include <memory>

// What running `plan` now would do, file by file, without doing it: the results that RunPlan would
// give, worked out from the plan folder's entries as they are now (hidden files and folders hold
// names too) and from the renames of the files before each one, in list order: a name that an
// earlier file leaves is free for a later one, and a name that a later file still holds is taken.
// A new name with a "/" is looked up where it leads. The folder is only read and looked up in:
// nothing is renamed, created or written.
//
// It follows the batch's own rules: a name too long, a file whose new name is its own, a name with
// a NUL byte, a folder that is gone or read-only, no permission to change it, and a change of case
// only on a file system that does not tell case apart (SpellingOnly). What it cannot know without
// trying is left out: a name that the file system refuses for its characters, a full disk, a busy
// file, and what another program does in between.
QList<RenameResult> DryRun(const RenamePlan& plan);
QList<RenameResult> DryRun(RenamePlan&& plan);

// Dry runs one after the other, as the preview makes them while the user types: what a run read of
// its folder is kept for the next run in the same folder, and read again when the folder has changed
// since (its modification time tells) or had changed too shortly before for that time to tell.
class DryRunner
{
public:
    DryRunner();
    ~DryRunner();

    QList<RenameResult> run(const RenamePlan& plan);
    // The same, taking the plan's names rather than sharing them.
    QList<RenameResult> run(RenamePlan&& plan);
    // Lets go of what was kept: the next run reads its folder.
    void forget();

    struct Kept; // the run's own business, defined with it

private:
    std::unique_ptr<Kept> kept_;
};
