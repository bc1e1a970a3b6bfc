/*
 * Runs a batch or an undo as nested calls on the caller's thread, so that each step works on what
 * the one before it returned.
 */
#include "ListedSteps.h"

RenamePlan PlanListed(const FileList& list, const QString& prefix, const QString& suffix, int digitCount,
                      Numbering numbering)
{
    return PlanNames(TakeListed(list), prefix, suffix, digitCount, numbering);
}

ListedBatchOutcome RunListedBatch(FileList& list, const QString& prefix, const QString& suffix,
                                  int digitCount, RenameHistory* history, Numbering numbering)
{
    return FinishListedBatch(list, RunPlanned(PlanListed(list, prefix, suffix, digitCount, numbering)),
                             history);
}

ListedBatchOutcome UndoLastBatch(FileList& list, RenameHistory& history)
{
    std::optional<RenameHistory::Batch> batch = history.takeLast();
    // With nothing to take back, neither RunUndo nor FinishUndo is called and the list stays as it
    // is.
    if (!batch)
        return {};
    return FinishUndo(list, history, RunUndo(std::move(*batch)));
}
