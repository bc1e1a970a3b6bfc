#pragma once

#include "MountedVolume.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// What the folder tree lists below a node, read without a window: the folders in a folder, or the
// computer's volumes. Run on a reading's own thread; nothing here touches a widget.
class TreeListing
{
public:
    // A node to show: its text, and its path exactly as the file system has it.
    struct Entry
    {
        QString text;
        QByteArray path;
    };

    // The folders in `folder`, hidden ones left out; links that lead to folders are folders to the
    // user. In the order a file manager shows folders in: the list's collation, but numbers by
    // value. Only the folder itself is read (and the targets of links in it), so a hung mount
    // elsewhere, even one mounted in this folder, does not hold it up. None when it cannot be read.
    static QList<Entry> Subfolders(const QByteArray& folder);

    // The computer's volumes: the root first, then each mounted volume that holds a user's data, by
    // its label or else its mount point. From the kernel's mount table and udev's labels: no
    // mounted volume is asked anything.
    static QList<Entry> Volumes();
    // The same, of the mounts `volumes` and the labels `labels` (as MountedVolume gives them).
    static QList<Entry> Volumes(const QList<MountedVolume>& volumes,
                                const QHash<QByteArray, QString>& labels);
};
