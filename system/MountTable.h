#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// One line of the kernel's mount table (/proc/self/mountinfo), its text fields unescaped: the
// kernel writes a space, a tab, a line end and a backslash in them as \040, \011, \012 and \134.
struct MountEntry
{
    quint64 id = 0; // the mount id, as statx's STATX_MNT_ID gives it
    quint64 parentId = 0;
    QByteArray device; // major:minor, "8:17"
    QByteArray root;   // the folder of the file system that is mounted, "/" for the whole
    QByteArray mountPoint;
    QByteArray type;   // "ext4", "fuse.sshfs", "fuseblk"
    QByteArray source; // a device node, a server's share, or a name: "/dev/sdb1", "user@host:"
};

// The one reader of the mount table. Reading it asks no mounted file system anything, so a hung
// network mount cannot hold it up.
class MountTable
{
public:
    // The mounts of a mount table's text, in its order; lines that cannot be read are left out.
    static QList<MountEntry> Parse(QByteArrayView table);
    // The mounts of this process's mount table; none when it cannot be read.
    static QList<MountEntry> Read();
    // This process's mount of id `id`.
    static std::optional<MountEntry> Find(quint64 id);

    // A field as the table writes it, its octal escapes (a backslash and three octal digits)
    // turned back into the bytes they stand for.
    static QByteArray Unescape(QByteArrayView field);
};
