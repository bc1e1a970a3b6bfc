#pragma once

#include "ListedBatch.h"
#include "RenameHistory.h"
#include "RenamePlan.h"
#include "RenameRun.h"

#include <QList>

#include <mutex>
#include <optional>

// What a batch has done so far, written by the batch's thread file by file (RunPlanned) and read
// by the window's, which must be able to tell the batch while its thread waits in a rename the
// kernel never gives back (a FUSE server that hangs, fusefat on its own lock, sshfs whose server
// is stopped): the files done as they went, the one in hand as one the disk did not answer for,
// the rest stopped, and the files moved kept to be taken back. Shared by pointer: the thread that
// was let go may write to it long after the window has gone. The lock is held only to copy, never
// across a call of the disk.
class BatchProgress
{
public:
    // The batch's thread, before its first call of the disk: the plan it runs.
    void begin(const QList<RenamePair>& pairs);
    // The batch's thread, once `result` is final: `kept` is the batch as kept so far, `result`
    // added to it already.
    void finished(const RenameResult& result, const RenameHistory::Batch& kept);

    // The batch as told when its thread is let go: none while it has not come to the disk yet.
    std::optional<PlannedRun> soFar() const;

private:
    mutable std::mutex mutex_;
    bool begun_ = false;
    QList<RenamePair> pairs_;
    QList<RenameResult> results_;
    RenameHistory::Batch kept_;
};
