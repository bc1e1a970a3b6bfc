#pragma once

#include "RenameRun.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// A path's bytes in a test's message, whatever they are: percent-encoded but for the plain ones.
QString Shown(const QByteArray& bytes);

// Everything a folder tree holds, file by file: the path below the root and the bytes it holds.
// A link is kept as its target, a folder by its files. Taken before and after a batch, two
// snapshots tell whether any content went missing, turned up twice or ended up in the wrong file.
class FolderSnapshot
{
public:
    static FolderSnapshot Take(const QByteArray& root);

    const QMap<QByteArray, QByteArray>& files() const { return files_; }
    QByteArray contentAt(const QByteArray& relativePath) const { return files_.value(relativePath); }
    bool holds(const QByteArray& relativePath) const { return files_.contains(relativePath); }

    // The contents, sorted: equal lists mean that nothing was lost and nothing was duplicated.
    QList<QByteArray> contents() const;

    // Empty when, after a batch, the tree holds every content exactly once and is this snapshot
    // with the renames that the results report applied in order, and nothing else changed: each
    // renamed file carries what its old name held, each file that was not renamed is as it was.
    // Else what went wrong. `folder` is the list's folder below the root ("" for the root
    // itself); the results' names are relative to it, or absolute.
    QString lossesAfter(const FolderSnapshot& after, const QByteArray& folder,
                        const QList<RenameResult>& results) const;

private:
    void add(const QByteArray& relative);
    // A result's name as a path below the root; empty when it leads out of the root.
    QByteArray below(const QByteArray& folder, const QByteArray& name) const;

    QByteArray root_;
    QMap<QByteArray, QByteArray> files_;
};
