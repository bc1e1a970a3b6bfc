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
// As in BatchProgress, the undo writes its results here only, into one list made to the batch's
// size at once, and the window's thread reads the ones counted final.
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
    RenameHistory::Batch batch_; // until the undo has ended
    // Written by the undo only; the window's thread reads the first `final_` through
    // `firstResult_`, never the list itself, which the undo appends to.
    QList<RenameResult> results_;
    const RenameResult* firstResult_ = nullptr;
    std::atomic<qsizetype> final_ = 0;
    std::optional<UndoneBatch> ended_;
};
