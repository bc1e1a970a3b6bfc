#pragma once

#include "RenamePlan.h"
#include "RenameRun.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Renames `names` (bare names in `folder`) in list order to prefix + padded running number +
// suffix + old extension: the plan of PlanRename, run by RunPlan. Never replaces an existing
// file; a failure stays with its file and the batch goes on. One result per name, in order.
QList<RenameResult> RenameBatch(const QByteArray& folder, const QList<QByteArray>& names,
                                const QString& prefix, const QString& suffix, int digitCount);
