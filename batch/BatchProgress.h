#pragma once

#include "ListedBatch.h"
#include "RenameHistory.h"
#include "RenamePlan.h"
#include "RenameRun.h"

#include <QList>

#include <atomic>
#include <mutex>
#include <optional>
#include <stop_token>

// What a batch has done so far, written by the batch's thread file by file (RunPlanned) and read
// by the window's, which must be able to tell the batch while its thread waits in a rename the
// kernel never gives back (a FUSE server that hangs, fusefat on its own lock, sshfs whose server
// is stopped): the files done as they went, the one in hand as one the disk did not answer for,
// the rest stopped, and the files moved kept to be taken back. Shared by pointer: the thread that
// was let go may write to it long after the window has gone.
//
// The run writes its results here and nowhere else: over the plan, which is made as a list of
// results that hold only their names, each result under the lock once final, and a count tells how
// many the window's thread may read.
// The batch kept for undo is made from them once, when the run ends or when it is let go; only
// the folders that new names led into are looked at as the run goes (they are rare). The lock is
// held to read, to record such a folder and to end the run, never across a call of the disk.
class BatchProgress
{
public:
    // The batch's thread, before its first call of the disk: the plan it runs, made as results
    // that hold their names only (PlannedResults, PlanResults).
    void begin(QList<RenameResult> planned);
    // The batch's thread: runs the plan through `run` (RenameRun::run's `stop` and `done`), and
    // gives back its results and the batch as kept, which this record tells from then on. The
    // plan is let go before the batch is made.
    PlannedRun run(RenameRun& run, std::stop_token stop, std::atomic<qsizetype>* done);

    // The batch as told when its thread is let go: none while it has not come to the disk yet.
    std::optional<PlannedRun> soFar() const;

private:
    void finished(const RenameRun& run, qsizetype index, RenameResult&& result);

    mutable std::mutex mutex_;
    bool begun_ = false;
    // The plan, of which the first `final_` pairs hold their results; written under the lock
    // through `files_`, so that the list is never copied while it is shared.
    QList<RenameResult> results_;
    RenameResult* files_ = nullptr;
    qsizetype final_ = 0;
    QByteArray folder_;
    FileSignature folderIdentity_;
    QHash<QByteArray, FileSignature> movedInto_;
    // Once the run has ended: what it gave back.
    std::optional<PlannedRun> ended_;
};
