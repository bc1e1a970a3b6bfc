#pragma once

#include "FileList.h"
#include "RenameBatch.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A batch driven the way the main window drives it: the list's names in list order, the rename,
// then the list's re-read, without a window.
class ListedBatch
{
public:
    // A list on `folder` with `mask`, sorted in English so that no test depends on the machine.
    ListedBatch(const QByteArray& folder, const QString& mask = QStringLiteral("*.*"));

    FileList& list() { return list_; }
    QByteArrayList listed() const;

    // Renames what the list shows, then reads the list again; the re-read's error, if it fails,
    // is kept in readError.
    QList<RenameResult> execute(const QString& prefix, const QString& suffix, int digitCount);

    QString readError;

private:
    FileList list_;
};
