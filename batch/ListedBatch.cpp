#include "ListedBatch.h"

#include "BatchProgress.h"
#include "UndoProgress.h"

#include "FileList.h"
#include "RenameHistory.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The list read again after its folder has changed, its failure kept as data.
void ReadAgain(FileList& list, ListedBatchOutcome& outcome)
{
    try {
        list.read();
    } catch (...) {
        // Catching everything here lets the caller still get the results of renames already done.
        outcome.readFailure = std::current_exception();
    }
}

} // namespace

ListedNames TakeListed(const FileList& list)
{
    return {list.folderBytes(), list.names()};
}

RenamePlan PlanNames(const ListedNames& listed, const QString& prefix, const QString& suffix, int digitCount,
                     Numbering numbering)
{
    return PlanNames(listed, 0, listed.names.size(), prefix, suffix, digitCount, numbering);
}

RenamePlan PlanNames(const ListedNames& listed, qsizetype first, qsizetype count, const QString& prefix,
                     const QString& suffix, int digitCount, Numbering numbering)
{
    const QList<FileName>& names = listed.names;
    // The part's first file gets the number it has in the whole list.
    return PlanRename(
        listed.folder, count,
        [&names, first](qsizetype i) -> const QByteArray& { return names[first + i].bytes(); }, prefix,
        suffix, digitCount, Numbering{numbering.at(first), numbering.step});
}

PlannedRun RunPlanned(RenamePlan plan, const RenameCalls& calls, std::stop_token stop,
                      std::atomic<qsizetype>* done, BatchProgress* progress)
{
    return RunPlannedResults(plan.folder, PlannedResults(std::move(plan.pairs)), calls, stop, done, progress);
}

QList<RenameResult> PlanResults(const ListedNames& listed, const QString& prefix, const QString& suffix,
                                int digitCount, Numbering numbering)
{
    QList<RenameResult> planned;
    planned.reserve(listed.names.size());
    for (qsizetype first = 0; first < listed.names.size(); first += kPlanPartFiles) {
        const qsizetype count = std::min(kPlanPartFiles, listed.names.size() - first);
        planned.append(PlannedResults(
            PlanNames(listed, first, count, prefix, suffix, digitCount, numbering).pairs));
    }
    return planned;
}

PlannedRun RunPlannedResults(const QByteArray& folder, QList<RenameResult> planned, const RenameCalls& calls,
                             std::stop_token stop, std::atomic<qsizetype>* done, BatchProgress* progress)
{
    if (planned.isEmpty())
        return {};
    // The batch is kept from what the run has done, so that what is moved can be taken back also
    // when the run is let go inside a call that does not come back.
    BatchProgress own;
    BatchProgress& record = progress ? *progress : own;
    // Before the folder is opened: that may wait on the disk too.
    record.begin(std::move(planned));
    RenameRun run(folder, calls);
    return record.run(run, stop, done);
}

ListedBatchOutcome FinishListedBatch(FileList& list, PlannedRun planned, RenameHistory* history)
{
    ListedBatchOutcome outcome;
    outcome.results = std::move(planned.results);
    // Kept before the list is read, so a failed reading cannot cost the undo.
    if (history)
        history->keep(std::move(planned.kept));
    ReadAgain(list, outcome);
    return outcome;
}

UndoneBatch RunUndo(RenameHistory::Batch batch, const RenameCalls& calls, std::stop_token stop,
                    std::atomic<qsizetype>* done, UndoProgress* progress)
{
    if (progress)
        return progress->run(std::move(batch), calls, stop, done);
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
