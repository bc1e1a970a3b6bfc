#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct RenameResult
{
    QByteArray oldName;         // exact bytes, as listed
    QByteArray newName;         // exact bytes; empty when the name could not be built (too long)
    bool renamed = false;       // also true when the new name is the current one
    int error = 0;              // errno when not renamed
    QString reason;             // the system's own words for `error`
    bool sourceMissing = false; // ENOENT because the listed file itself is gone, not a folder of the new name
};

// Renames `names` (bare names in `folder`) in list order to prefix + padded running number +
// suffix + old extension. Never replaces an existing file; a failure stays with its file and the
// batch goes on. One result per name, in the same order.
QList<RenameResult> RenameBatch(const QByteArray& folder, const QList<QByteArray>& names,
                                const QString& prefix, const QString& suffix, int digitCount);
