#include "ListedBatch.h"

#include "FileList.h"

RenamePlan PlanListed(const FileList& list, const QString& prefix, const QString& suffix, int digitCount)
{
    QList<QByteArray> names;
    names.reserve(list.count());
    for (const FileName& name : list.names())
        names.append(name.bytes);
    return PlanRename(list.folderBytes(), names, prefix, suffix, digitCount);
}

ListedBatchOutcome RunListedBatch(FileList& list, const QString& prefix, const QString& suffix,
                                  int digitCount)
{
    ListedBatchOutcome outcome;
    outcome.results = RunPlan(PlanListed(list, prefix, suffix, digitCount));
    try {
        list.read();
    } catch (...) {
        outcome.readFailure = std::current_exception();
    }
    return outcome;
}
