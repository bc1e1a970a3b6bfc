/*
 * Turns the kernel's mount table into volumes and finds their labels. Read() loads the table and
 * passes it to Parse(), which splits each line into fields and undoes the escapes in the paths.
 * Labels() works apart from these: it keys each label by the real path of its entry, the same form
 * labelIn() gives a device before looking it up.
 */
#include "MountedVolume.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"

#include <QFile>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>

namespace {

// The table writes a space, a tab, a line end and a backslash in a path as \040, \011, \012, \134.
QByteArray unescapeOctal(QByteArrayView field)
{
    QByteArray text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype k) {
            return field[k] >= '0' && field[k] <= '7';
        };
        // A backslash without three octal digits after it stays as it is. "\040" gives 0 * 64 + 4
        // * 8 + 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            text += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// udev writes unsafe characters of a label as \xHH.
QString unescapeHex(const QByteArray& name)
{
    QByteArray text;
    for (qsizetype i = 0; i < name.size(); ++i) {
        bool ok = false;
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const int value = name.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                // Bytes are gathered first and decoded as UTF-8 only at the end, since one
                // character may be spread over several escapes.
                text += char(value);
                i += 3;
                continue;
            }
        }
        text += name[i];
    }
    return QString::fromUtf8(text);
}

QByteArray realPath(const QByteArray& path)
{
    char resolved[PATH_MAX];
    // A path that cannot be resolved is used as written, so a lookup still has a key.
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : path;
}

} // namespace

bool MountedVolume::holdsUserData() const
{
    if (mountPoint == "/" || !device.startsWith("/dev/") || fileSystem == "squashfs")
        return false;
    return !mountPoint.startsWith("/boot") && !mountPoint.startsWith("/snap");
}

QString MountedVolume::labelIn(const QHash<QByteArray, QString>& labels) const
{
    return labels.value(realPath(device));
}

// A line: mount id, parent id, major:minor, root, mount point, options, optional fields, "-",
// file system, source, super options.
QList<MountedVolume> MountedVolume::Parse(QByteArrayView table)
{
    QList<MountedVolume> volumes;
    for (const QByteArray& line : table.toByteArray().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf(QByteArray("-"));
        // The number of optional fields varies, so what follows them is found from the "-". Six
        // fields come before them: with none, "-" is at 6, the file system at 7 and the source at
        // 8.
        if (fields.size() < 5 || separator < 6 || separator + 2 >= fields.size())
            continue;
        volumes.append(
            {unescapeOctal(fields[4]), unescapeOctal(fields[separator + 2]), fields[separator + 1]});
    }
    return volumes;
}

QList<MountedVolume> MountedVolume::Read()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    return Parse(table.readAll());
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
        // When two entries lead to the same device, the one read later replaces the other.
        labels.insert(realPath(folder + '/' + name), unescapeHex(name));
    }
    return labels;
}
