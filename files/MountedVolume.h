#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

struct MountEntry;

// A mounted file system as the kernel's mount table (/proc/self/mountinfo, read by MountTable)
// lists it, as the folder tree shows it among the computer's volumes.
struct MountedVolume
{
    QByteArray mountPoint;
    QByteArray device; // the mount's source: a device node, a server's share, or a name
    QByteArray fileSystem;

    // A volume that holds a user's data: a device's file system, not the system's own mounts
    // (the root, /boot, snaps) nor the pseudo file systems, network shares and FUSE mounts.
    bool holdsUserData() const;
    // The volume's label among `labels` (as Labels gives them); empty when it has none.
    QString labelIn(const QHash<QByteArray, QString>& labels) const;

    // The mounts of a mount table's text, in its order; lines that cannot be read are left out.
    static QList<MountedVolume> Parse(QByteArrayView table);
    // The mounts of this process's mount table.
    static QList<MountedVolume> Read();
    // The volume labels that udev lists in `folder`, by the device they name (its real path).
    static QHash<QByteArray, QString> Labels(const QByteArray& folder = "/dev/disk/by-label");

private:
    static QList<MountedVolume> From(const QList<MountEntry>& mounts);
};
