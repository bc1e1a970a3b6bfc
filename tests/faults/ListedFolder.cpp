#include "ListedFolder.h"

#include "FileList.h"

#include <QLocale>

void ShowFolder(FileList& list, const QByteArray& folder, const QString& mask)
{
    list.setCollationLocale(QLocale(QLocale::English));
    // Not read with reading off: a list shown before may stand on a folder that is gone.
    list.setReadingEnabled(false);
    list.setMask(mask);
    list.setReadingEnabled(true);
    const QByteArray before = list.folderBytes();
    list.takePathBytes(folder);
    // Taking a path reads only when the folder changes.
    if (list.folderBytes() == before)
        list.read();
}

QByteArrayList ListedNames(const FileList& list)
{
    QByteArrayList names;
    for (const FileName& name : list.names())
        names.append(name.bytes);
    return names;
}
