#include "BatchProgress.h"

void BatchProgress::begin(QList<RenamePair> pairs)
{
    std::lock_guard lock(mutex_);
    pairs_ = std::move(pairs);
    // The one list of the batch's results: it never moves, so that it can be read as it grows.
    results_.reserve(pairs_.size());
    firstResult_ = results_.constData();
    begun_ = true;
}

PlannedRun BatchProgress::run(RenameRun& run, std::stop_token stop, std::atomic<qsizetype>* done)
{
    {
        std::lock_guard lock(mutex_);
        folder_ = run.folderPath();
        folderIdentity_ = run.folderIdentity();
    }
    run.runInto(pairs_, results_, stop, done,
                [this, &run](const RenameResult& result) { finished(run, result); });
    // The holders are marked in results the window's thread may be reading.
    std::lock_guard lock(mutex_);
    EndRun(pairs_, results_);
    pairs_ = {};
    PlannedRun planned;
    // Shared with what is told, not copied; and when every file moved, the kept batch is these
    // results too.
    planned.kept = RenameHistory::batchOf(folder_, folderIdentity_, results_, std::move(movedInto_));
    planned.results = results_;
    ended_ = planned;
    return planned;
}

void BatchProgress::finished(const RenameRun& run, const RenameResult& result)
{
    // Looked at right after the move, as the batch's folder was when it was opened. Only this
    // thread adds to the table.
    const QByteArray into = RenameHistory::folderLedInto(result);
    if (!into.isEmpty() && !movedInto_.contains(into)) {
        const FileSignature identity = FileSignature::Of(run.folderHandle(), into);
        std::lock_guard lock(mutex_);
        movedInto_.insert(into, identity);
    }
    // Release: the result is written before the window's thread can count it.
    final_.store(final_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

std::optional<PlannedRun> BatchProgress::soFar() const
{
    std::lock_guard lock(mutex_);
    if (ended_)
        return ended_;
    if (!begun_)
        return std::nullopt;
    const qsizetype finalCount = final_.load(std::memory_order_acquire);
    PlannedRun planned;
    planned.results.reserve(pairs_.size());
    for (qsizetype i = 0; i < finalCount; ++i)
        planned.results.append(firstResult_[i]);
    for (qsizetype i = finalCount; i < pairs_.size(); ++i) {
        RenameResult& result = planned.results.emplace_back();
        result.oldName = pairs_[i].oldName;
        result.newName = pairs_[i].newName;
        if (i == finalCount)
            MarkUnanswered(result);
        else
            MarkStopped(result);
    }
    MarkHolders(planned.results);
    planned.kept = RenameHistory::batchOf(
        folder_, folderIdentity_, {planned.results.constData(), size_t(planned.results.size())}, movedInto_);
    return planned;
}
