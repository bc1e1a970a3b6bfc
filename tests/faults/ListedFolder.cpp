#include "ListedFolder.h"

#include "FileList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>

#include <stdexcept>
#include <sys/stat.h>

void ShowFolder(FileList& list, const QByteArray& folder, const QString& mask)
{
    list.setCollationLocale(QLocale(QLocale::English));
    // Not read with reading off: a list shown before may stand on a folder that is gone.
    list.setReadingEnabled(false);
    list.setMask(mask);
    list.setReadingEnabled(true);
    const QByteArray before = list.folderBytes();
    list.takePathBytes(folder);
    WaitForReading(list);
    // A folder the list cannot enter leaves it where it was, and a batch would then rename the
    // files of that folder: the case stops here instead.
    struct stat wanted, shown;
    if (::stat(folder.constData(), &wanted) != 0 || ::stat(list.folderBytes().constData(), &shown) != 0 ||
        wanted.st_dev != shown.st_dev || wanted.st_ino != shown.st_ino)
        throw std::runtime_error("the list could not enter " + folder.toStdString() + ", it stays in " +
                                 list.folderBytes().toStdString());
    // Taking a path reads only when the folder changes.
    if (list.folderBytes() == before) {
        list.read();
        WaitForReading(list);
    }
}

void WaitForReading(const FileList& list)
{
    while (list.isReading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

QByteArrayList ListedNames(const FileList& list)
{
    QByteArrayList names;
    for (const FileName& name : list.names())
        names.append(name.bytes());
    return names;
}
