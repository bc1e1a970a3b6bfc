#pragma once

#include "RenamePlan.h"
#include "RenameRun.h"

#include <QList>

#include <memory>
#include <stop_token>

class FolderNamesCache;

// What running a plan now would do, file by file, without doing it: the results that the batch
// (RenameRun) would give, worked out by the batch's own code run against a model of the folders
// it touches: the plan folder's entries as they are now (hidden files and folders hold names
// too), what each name leads to, the folders a "/" in a new name leads to (known by their
// identity, so that "..", "." and links lead where the batch's rename leads), and the rules of
// the file system (FileSystemRules). The folders are only read and looked up in: nothing is
// renamed, created or written. What the model cannot know without trying is left out: a full
// disk, a busy file, and what another program does in between.
//
// Dry runs come one after the other, as the preview makes them while the user types: what a run
// read of its folder is kept for the next run in the same folder, and read again when the folder
// has changed since (its modification time tells) or had changed too shortly before for that time
// to tell. A runner serves one run at a time: the preview runs it off the window's thread, one job
// after the other.
class DryRunner
{
public:
    DryRunner();
    ~DryRunner();

    // When `stop` is requested, the run ends before its next file (or within its reading of the
    // folder) and gives no results; what was kept of the folder stays kept.
    QList<RenameResult> run(const RenamePlan& plan, std::stop_token stop = {});
    // Lets go of what was kept: the next run reads its folder.
    void forget();

private:
    std::unique_ptr<FolderNamesCache> cache_;
};
