#pragma once

#include "ListedBatch.h"
#include "RenameHistory.h"
#include "RenameRun.h"

#include <QList>

#include <atomic>
#include <mutex>
#include <optional>
#include <stop_token>

// What taking a batch back has done so far, as BatchProgress is for the batch: written by the
// undo's thread file by file (RunUndo), read by the window's when that thread waits in a rename
// that does not come back. The file in hand stays in what is kept of the batch: a later undo looks
// again at what its new name holds, so a file that went back meanwhile is only told as not found.
// As in BatchProgress, the undo writes its results here only: over the files of the batch it takes
// back, each once final, under the lock, so that a large batch and its results are never held
// whole side by side; the window's thread reads the ones counted final.
class UndoProgress
{
public:
    // The batch as it was before its undo began.
    explicit UndoProgress(RenameHistory::Batch batch);

    // The undo's thread: takes `batch`, the one given above, back (RenameHistory::undo with its
    // `stop` and `done`), and gives back what it did, which this record tells from then on.
    UndoneBatch run(RenameHistory::Batch batch, const RenameCalls& calls, std::stop_token stop,
                    std::atomic<qsizetype>* done);

    // The undo as told when its thread is let go.
    UndoneBatch soFar() const;

private:
    mutable std::mutex mutex_;
    // Until the undo has ended: the batch, of which the last `final_` files have been taken back
    // and hold their results, last result first; the undo writes them under the lock.
    RenameHistory::Batch batch_;
    qsizetype final_ = 0;
    std::optional<UndoneBatch> ended_;
};
