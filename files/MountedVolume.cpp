/*
 * Turns mount table entries into volumes, tells which hold a user's data and finds their labels.
 * Labels keys each decoded label by its device's real path, and labelIn resolves a volume's device
 * the same way before the lookup, so that different links to one device meet on one key.
 */
#include "MountedVolume.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"
#include "MountTable.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>

namespace {

// udev writes unsafe characters of a label as \xHH.
QString unescapeHex(const QByteArray& name)
{
    QByteArray text;
    for (qsizetype i = 0; i < name.size(); ++i) {
        bool ok = false;
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const int value = name.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                text += char(value);
                i += 3;
                continue;
            }
        }
        text += name[i];
    }
    // Decoded only once all bytes are together, as one character may span several escapes:
    // "\xc3\xa9" is a single "é".
    return QString::fromUtf8(text);
}

QByteArray realPath(const QByteArray& path)
{
    char resolved[PATH_MAX];
    // A source that cannot be resolved, such as a bare name, stands as it is.
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : path;
}

} // namespace

bool MountedVolume::holdsUserData() const
{
    // The root is compared whole, since every absolute mount point begins with "/".
    if (mountPoint == "/" || !device.startsWith("/dev/") || fileSystem == "squashfs")
        return false;
    return !mountPoint.startsWith("/boot") && !mountPoint.startsWith("/snap");
}

QString MountedVolume::labelIn(const QHash<QByteArray, QString>& labels) const
{
    return labels.value(realPath(device));
}

QList<MountedVolume> MountedVolume::From(const QList<MountEntry>& mounts)
{
    QList<MountedVolume> volumes;
    volumes.reserve(mounts.size());
    for (const MountEntry& mount : mounts)
        volumes.append({mount.mountPoint, mount.source, mount.type});
    return volumes;
}

QList<MountedVolume> MountedVolume::Parse(QByteArrayView table)
{
    return From(MountTable::Parse(table));
}

QList<MountedVolume> MountedVolume::Read()
{
    return From(MountTable::Read());
}

QHash<QByteArray, QString> MountedVolume::Labels(const QByteArray& folder)
{
    QHash<QByteArray, QString> labels;
    const FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isOpen())
        return labels;
    FolderEntries entries(dir.get());
    while (entries.next()) {
        if (entries.isHidden())
            continue;
        const QByteArray name = entries.name().toByteArray();
        // When two links lead to one device, the label read last replaces the other.
        labels.insert(realPath(folder + '/' + name), unescapeHex(name));
    }
    return labels;
}
