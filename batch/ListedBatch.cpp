#include "ListedBatch.h"

#include "FileList.h"
#include "RenameHistory.h"

#include <memory>

namespace {

// The list read again after its folder has changed, its failure kept as data.
void ReadAgain(FileList& list, ListedBatchOutcome& outcome)
{
    try {
        list.read();
    } catch (...) {
        outcome.readFailure = std::current_exception();
    }
}

} // namespace

RenamePlan PlanListed(const FileList& list, const QString& prefix, const QString& suffix, int digitCount,
                      Numbering numbering)
{
    return PlanListed(list.folderBytes(), list.names(), prefix, suffix, digitCount, numbering);
}

RenamePlan PlanListed(const QByteArray& folder, const QList<FileName>& names, const QString& prefix,
                      const QString& suffix, int digitCount, Numbering numbering)
{
    return PlanRename(
        folder, names.size(), [&names](qsizetype i) -> const QByteArray& { return names[i].bytes; }, prefix,
        suffix, digitCount, numbering);
}

ListedBatchOutcome RunListedBatch(FileList& list, const QString& prefix, const QString& suffix,
                                  int digitCount, RenameHistory* history, Numbering numbering)
{
    ListedBatchOutcome outcome;
    const RenamePlan plan = PlanListed(list, prefix, suffix, digitCount, numbering);
    // An empty batch has no folder to open.
    if (!plan.pairs.isEmpty()) {
        auto run = std::make_unique<RenameRun>(plan.folder);
        outcome.results = run->run(plan.pairs);
        if (history)
            history->remember(std::move(run), outcome.results);
    }
    ReadAgain(list, outcome);
    return outcome;
}

ListedBatchOutcome UndoLastBatch(FileList& list, RenameHistory& history)
{
    ListedBatchOutcome outcome;
    if (history.isEmpty())
        return outcome;
    outcome.results = history.undoLast();
    ReadAgain(list, outcome);
    return outcome;
}
