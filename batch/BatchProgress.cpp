#include "BatchProgress.h"

void BatchProgress::begin(QList<RenameResult> planned)
{
    std::lock_guard lock(mutex_);
    // The one list of the batch's plan and results: the run writes each result over its pair.
    results_ = std::move(planned);
    files_ = results_.data();
    begun_ = true;
}

PlannedRun BatchProgress::run(RenameRun& run, std::stop_token stop, std::atomic<qsizetype>* done)
{
    {
        std::lock_guard lock(mutex_);
        folder_ = run.folderPath();
        folderIdentity_ = run.folderIdentity();
    }
    const qsizetype count =
        run.runOver(results_, stop, done, [this, &run](qsizetype index, RenameResult&& result) {
            finished(run, index, std::move(result));
        });
    // The holders are marked in results the window's thread may be reading.
    std::lock_guard lock(mutex_);
    EndOver(results_, count);
    PlannedRun planned;
    // Shared with what is told, not copied; and when every file moved, the kept batch is these
    // results too.
    planned.kept = RenameHistory::batchOf(folder_, folderIdentity_, results_, std::move(movedInto_));
    planned.results = results_;
    ended_ = planned;
    return planned;
}

void BatchProgress::finished(const RenameRun& run, qsizetype index, RenameResult&& result)
{
    // Looked at right after the move, as the batch's folder was when it was opened. Only this
    // thread adds to the table.
    const QByteArray into = RenameHistory::folderLedInto(result);
    const bool newFolder = !into.isEmpty() && !movedInto_.contains(into);
    const FileSignature identity = newFolder ? FileSignature::Of(run.folderHandle(), into) : FileSignature();
    std::lock_guard lock(mutex_);
    if (newFolder)
        movedInto_.insert(into, identity);
    files_[index] = std::move(result);
    ++final_;
}

std::optional<PlannedRun> BatchProgress::soFar() const
{
    std::lock_guard lock(mutex_);
    if (ended_)
        return ended_;
    if (!begun_)
        return std::nullopt;
    PlannedRun planned;
    planned.results.reserve(results_.size());
    for (qsizetype i = 0; i < final_; ++i)
        planned.results.append(results_[i]);
    // The files not come to hold their pairs' names still.
    for (qsizetype i = final_; i < results_.size(); ++i) {
        RenameResult& result = planned.results.emplace_back();
        result.oldName = results_[i].oldName;
        result.newName = results_[i].newName;
        if (i == final_)
            MarkUnanswered(result);
        else
            MarkStopped(result);
    }
    MarkHolders(planned.results);
    planned.kept = RenameHistory::batchOf(
        folder_, folderIdentity_, {planned.results.constData(), size_t(planned.results.size())}, movedInto_);
    return planned;
}
