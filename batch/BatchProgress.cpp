#include "BatchProgress.h"

void BatchProgress::begin(const QList<RenamePair>& pairs)
{
    std::lock_guard lock(mutex_);
    pairs_ = pairs;
    results_.reserve(pairs.size());
    begun_ = true;
}

void BatchProgress::finished(const RenameResult& result, const RenameHistory::Batch& kept)
{
    std::lock_guard lock(mutex_);
    results_.append(result);
    // Only what this file added: the names share their bytes with the batch's own copy.
    if (kept.moved.size() > kept_.moved.size()) {
        kept_.moved.append(kept.moved.constLast());
        if (kept_.folder.isEmpty()) {
            kept_.folder = kept.folder;
            kept_.folderIdentity = kept.folderIdentity;
        }
        // A new folder that a name led into, seldom: the table is shared until the batch adds to it.
        if (kept.movedInto.size() != kept_.movedInto.size())
            kept_.movedInto = kept.movedInto;
    }
}

std::optional<PlannedRun> BatchProgress::soFar() const
{
    std::lock_guard lock(mutex_);
    if (!begun_)
        return std::nullopt;
    PlannedRun planned;
    planned.kept = kept_;
    planned.results = results_;
    planned.results.reserve(pairs_.size());
    for (qsizetype i = results_.size(); i < pairs_.size(); ++i) {
        RenameResult& result = planned.results.emplace_back();
        result.oldName = pairs_[i].oldName;
        result.newName = pairs_[i].newName;
        if (i == results_.size())
            MarkUnanswered(result);
        else
            MarkStopped(result);
    }
    MarkHolders(planned.results);
    return planned;
}
