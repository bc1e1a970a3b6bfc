#include "UndoProgress.h"

#include <algorithm>

UndoProgress::UndoProgress(RenameHistory::Batch batch) : batch_(std::move(batch))
{
    // The one list of the undo's results: it never moves, so that it can be read as it grows.
    results_.reserve(batch_.moved.size());
    firstResult_ = results_.constData();
}

UndoneBatch UndoProgress::run(RenameHistory::Batch batch, const RenameCalls& calls, std::stop_token stop,
                              std::atomic<qsizetype>* done)
{
    RenameHistory::undoInto(batch, results_, calls, stop, done, [this](const RenameResult&) {
        // Release: the result is written before the window's thread can count it.
        final_.store(final_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    });
    // The holders are marked in results the window's thread may be reading.
    std::lock_guard lock(mutex_);
    RenameHistory::endUndo(batch, results_);
    UndoneBatch undone;
    // Shared with what is told, not copied.
    undone.results = results_;
    undone.rest = std::move(batch);
    ended_ = undone;
    batch_ = {};
    return undone;
}

UndoneBatch UndoProgress::soFar() const
{
    std::lock_guard lock(mutex_);
    if (ended_)
        return *ended_;
    const qsizetype finalCount = final_.load(std::memory_order_acquire);
    UndoneBatch undone;
    undone.results.reserve(batch_.moved.size());
    for (qsizetype i = 0; i < finalCount; ++i)
        undone.results.append(firstResult_[i]);
    // Last moved first, as the undo goes: the first `left` files are those it has not finished.
    const qsizetype left = std::max<qsizetype>(batch_.moved.size() - finalCount, 0);
    for (qsizetype i = left - 1; i >= 0; --i) {
        const RenameHistory::MovedFile& moved = batch_.moved[i];
        RenameResult& result = undone.results.emplace_back();
        result.oldName = moved.newName;
        result.newName = moved.oldName;
        if (i == left - 1)
            MarkUnanswered(result);
        else
            MarkStopped(result);
    }
    if (left > 0) {
        undone.rest = batch_;
        undone.rest.moved.resize(left);
    }
    MarkHolders(undone.results);
    return undone;
}
