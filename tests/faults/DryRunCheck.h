#pragma once

#include "RenameRun.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QRandomGenerator>
#include <QString>

// What the tests of the batch's dry run share: comparing a prediction with what the batch then
// did, telling whether a folder was written to, and folders made to collide on purpose.

// Empty when the dry run predicted every file as the batch did it: renamed or not, the error and
// whether the file itself was gone, and which later file held a taken name. Else the first file
// that differs, and how.
QString PredictionMismatch(const QList<RenameResult>& predicted, const QList<RenameResult>& outcome);

// Every entry below `root`, and `root` itself, with its kind, size, inode, and its modification and
// change times to the nanosecond: equal stamps before and after mean nothing was created, renamed,
// removed or written. Access times are left out: reading a folder may set them.
QByteArray FolderStamps(const QByteArray& root);

// A small folder whose names collide with the new names on purpose: numbered names, names that
// later files of the list hold, hidden files and folders that hold new names, names too long in
// bytes or in UTF-16 units, characters that disks of other systems refuse, a name that starts with
// a byte order mark, a "/" that leads into subfolders that may be missing or files, through "..",
// "." and a link to a folder, and masks that list a file twice.
class FileList;

struct CollidingFolder
{
    QByteArrayList files;   // listed unless the mask hides them
    QByteArrayList hidden;  // files that are never listed
    QByteArrayList folders; // subfolders, never listed
    QByteArrayList links;   // at most one: where the link "lnk" leads
    QString mask;
    QString prefix;
    QString suffix;
    int digitCount = 1;
    bool caseOnly = false; // made so that a case-insensitive file system sees changes of case only

    static CollidingFolder Generate(QRandomGenerator& random, bool cyrillic = true);
    // Makes it in `folder`, which exists and is empty; each file holds its own name.
    void make(const QByteArray& folder) const;
    QString describe() const;

    // Makes it in `root`/list, shows it in `list`, runs the dry run and then the batch. Empty
    // when the dry run wrote nothing and predicted every file as the batch did it, else what went
    // wrong. `outcome` receives the batch's results. One list serves many folders, as the
    // window's does.
    QString predictThenRun(FileList& list, const QByteArray& root, QList<RenameResult>& outcome) const;
};
