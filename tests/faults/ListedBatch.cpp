/*
 * Sets up a file list on one folder, passes its names to the rename batch in list order, and reads
 * the list again afterwards.
 */
#include "ListedBatch.h"

#include <QLocale>

#include <stdexcept>

ListedBatch::ListedBatch(const QByteArray& folder, const QString& mask)
{
    list_.setCollationLocale(QLocale(QLocale::English));
    list_.setMask(mask); // not read yet: reading is still off
    list_.setReadingEnabled(true);
    const QByteArray before = list_.folderBytes();
    list_.takePath(FileList::decodeName(folder));
    // Taking a path reads only when the folder changes.
    if (list_.folderBytes() == before)
        list_.read();
}

QByteArrayList ListedBatch::listed() const
{
    QByteArrayList names;
    for (const FileName& name : list_.names())
        names.append(name.bytes);
    return names;
}

QList<RenameResult> ListedBatch::execute(const QString& prefix, const QString& suffix, int digitCount)
{
    const QList<RenameResult> results =
        RenameBatch(list_.folderBytes(), listed(), prefix, suffix, digitCount);
    // Cleared on each call, so the error always belongs to the latest re-read.
    readError.clear();
    try {
        // The renames are already done here, so a failed read must not cost the caller their
        // results.
        list_.read();
    } catch (const std::exception& e) {
        readError = QString::fromLocal8Bit(e.what());
    }
    return results;
}
