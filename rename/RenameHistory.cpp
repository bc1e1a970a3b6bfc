#include "RenameHistory.h"

RenameHistory::RenameHistory() = default;
RenameHistory::~RenameHistory() = default;

void RenameHistory::remember(std::unique_ptr<RenameRun> run, const QList<RenameResult>& results)
{
    QList<RenamePair> moved;
    for (const RenameResult& result : results) {
        if (result.renamed && result.newName != result.oldName)
            moved.append({result.oldName, result.newName});
    }
    if (moved.isEmpty() || !run)
        return;
    // The old names were held in this folder: its file system took them.
    run->trustNewNames();
    batches_.push_back({std::move(run), std::move(moved)});
    if (batches_.size() > size_t(kMaxBatches))
        batches_.pop_front();
}

QList<RenameResult> RenameHistory::undoLast()
{
    if (batches_.empty())
        return {};
    Batch batch = std::move(batches_.back());
    batches_.pop_back();
    // Each file's old name was free the moment it left it; going back in the opposite order
    // finds every one of them free again, unless something else took it meanwhile.
    QList<RenamePair> back;
    back.reserve(batch.moved.size());
    for (auto it = batch.moved.crbegin(); it != batch.moved.crend(); ++it)
        back.append({it->newName, it->oldName});
    // The names are shared with `back`: the batch's own list goes before the results are made.
    batch.moved = {};
    return batch.run->run(back);
}
