#include "ListedBatch.h"

#include "FileList.h"
#include "RenameHistory.h"

#include <functional>
#include <memory>
#include <optional>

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
    return PlanNames(TakeListed(list), prefix, suffix, digitCount, numbering);
}

ListedNames TakeListed(const FileList& list)
{
    return {list.folderBytes(), list.names()};
}

RenamePlan PlanNames(const ListedNames& listed, const QString& prefix, const QString& suffix, int digitCount,
                     Numbering numbering)
{
    const QList<FileName>& names = listed.names;
    return PlanRename(
        listed.folder, names.size(), [&names](qsizetype i) -> const QByteArray& { return names[i].bytes; },
        prefix, suffix, digitCount, numbering);
}

ListedBatchOutcome RunListedBatch(FileList& list, const QString& prefix, const QString& suffix,
                                  int digitCount, RenameHistory* history, Numbering numbering)
{
    return FinishListedBatch(list, RunPlanned(PlanListed(list, prefix, suffix, digitCount, numbering)),
                             history);
}

namespace {

// `dropPlan` lets the plan's pairs go between the renames and the record: the results hold each
// name the record needs, shared with the pairs.
PlannedRun RunPairs(const RenamePlan& plan, const RenameCalls& calls, std::stop_token stop,
                    std::atomic<qsizetype>* done, const std::function<void()>& dropPlan)
{
    PlannedRun planned;
    if (plan.pairs.isEmpty())
        return planned;
    RenameRun run(plan.folder, calls);
    planned.results = run.run(plan.pairs, stop, done);
    if (dropPlan)
        dropPlan();
    planned.kept = RenameHistory::batchOf(run, planned.results);
    return planned;
}

} // namespace

PlannedRun RunPlanned(const RenamePlan& plan, const RenameCalls& calls, std::stop_token stop,
                      std::atomic<qsizetype>* done)
{
    return RunPairs(plan, calls, stop, done, {});
}

PlannedRun RunPlanned(RenamePlan&& plan, const RenameCalls& calls, std::stop_token stop,
                      std::atomic<qsizetype>* done)
{
    return RunPairs(plan, calls, stop, done, [&plan] { plan.pairs = {}; });
}

ListedBatchOutcome FinishListedBatch(FileList& list, PlannedRun planned, RenameHistory* history)
{
    ListedBatchOutcome outcome;
    outcome.results = std::move(planned.results);
    if (history)
        history->keep(std::move(planned.kept));
    ReadAgain(list, outcome);
    return outcome;
}

ListedBatchOutcome UndoLastBatch(FileList& list, RenameHistory& history)
{
    std::optional<RenameHistory::Batch> batch = history.takeLast();
    if (!batch)
        return {};
    return FinishUndo(list, history, RunUndo(std::move(*batch)));
}

UndoneBatch RunUndo(RenameHistory::Batch batch, const RenameCalls& calls, std::stop_token stop,
                    std::atomic<qsizetype>* done)
{
    UndoneBatch undone;
    undone.results = RenameHistory::undo(batch, calls, stop, done);
    undone.rest = std::move(batch);
    return undone;
}

ListedBatchOutcome FinishUndo(FileList& list, RenameHistory& history, UndoneBatch undone)
{
    ListedBatchOutcome outcome;
    outcome.results = std::move(undone.results);
    history.keep(std::move(undone.rest));
    ReadAgain(list, outcome);
    return outcome;
}
