#include "UndoProgress.h"

#include <algorithm>

UndoProgress::UndoProgress(RenameHistory::Batch batch) : batch_(std::move(batch)) {}

void UndoProgress::finished(const RenameResult& result)
{
    std::lock_guard lock(mutex_);
    results_.append(result);
}

UndoneBatch UndoProgress::soFar() const
{
    std::lock_guard lock(mutex_);
    UndoneBatch undone;
    undone.results = results_;
    // Last moved first, as the undo goes: the first `left` files are those it has not finished.
    const qsizetype left = std::max<qsizetype>(batch_.moved.size() - results_.size(), 0);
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
