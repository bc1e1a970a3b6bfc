#pragma once

#include "ListedBatch.h"
#include "RenameHistory.h"
#include "RenameRun.h"

#include <QList>

#include <mutex>

// What taking a batch back has done so far, as BatchProgress is for the batch: written by the
// undo's thread file by file (RunUndo), read by the window's when that thread waits in a rename
// that does not come back. The file in hand stays in what is kept of the batch: a later undo looks
// again at what its new name holds, so a file that went back meanwhile is only told as not found.
class UndoProgress
{
public:
    // The batch as it was before its undo began.
    explicit UndoProgress(RenameHistory::Batch batch);

    // The undo's thread, once `result` is final.
    void finished(const RenameResult& result);

    // The undo as told when its thread is let go.
    UndoneBatch soFar() const;

private:
    const RenameHistory::Batch batch_;
    mutable std::mutex mutex_;
    QList<RenameResult> results_;
};
