#include "RenameBatch.h"

QList<RenameResult> RenameBatch(const QByteArray& folder, const QList<QByteArray>& names,
                                const QString& prefix, const QString& suffix, int digitCount)
{
    return RunPlan(PlanRename(folder, names, prefix, suffix, digitCount));
}
