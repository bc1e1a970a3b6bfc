#include "ListedFolder.h"

#include "FileList.h"

#include <QLocale>

void ShowFolder(FileList& list, const QByteArray& folder, const QString& mask)
{
    list.setCollationLocale(QLocale(QLocale::English));
    list.setMask(mask); // not read yet when reading is still off
    list.setReadingEnabled(true);
    const QByteArray before = list.folderBytes();
    list.takePath(FileList::decodeName(folder));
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
