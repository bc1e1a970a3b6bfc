/*
 * Turns the text of /proc/self/mountinfo into mount entries. Read and Find each read the table
 * afresh and pass it to Parse, which splits it into lines and fields and has Unescape decode the
 * text ones. Nothing is kept between calls, so a result is a snapshot that later mounts do not
 * change. A table that cannot be opened gives empty text, and so no mounts.
 */
#include "MountTable.h"

#include <QFile>

namespace {

QByteArray ReadTable()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    return table.readAll();
}

} // namespace

QByteArray MountTable::Unescape(QByteArrayView field)
{
    const auto isOctal = [&field](qsizetype k) {
        return field[k] >= '0' && field[k] <= '7';
    };
    QByteArray text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The bound on i + 3 keeps a backslash near the end from reading past the field; it is
        // then copied as it stands. For \040 the sum is 0 * 64 + 4 * 8 + 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            text += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// A line: mount id, parent id, major:minor, root, mount point, options, optional fields ending
// with "-", file system type, source, super options. The fields are split at spaces, which the
// kernel escapes within a field.
QList<MountEntry> MountTable::Parse(QByteArrayView table)
{
    QList<MountEntry> mounts;
    for (const QByteArray& line : table.toByteArray().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf(QByteArray("-"));
        // Six fixed fields come before the "-", so its index is at least 6; the empty piece after
        // the last line end gives -1 and is skipped.
        if (separator < 6 || separator + 2 >= fields.size())
            continue;
        bool idRead = false;
        bool parentRead = false;
        MountEntry mount;
        mount.id = fields[0].toULongLong(&idRead);
        mount.parentId = fields[1].toULongLong(&parentRead);
        if (!idRead || !parentRead)
            continue;
        mount.device = fields[2];
        mount.root = Unescape(fields[3]);
        mount.mountPoint = Unescape(fields[4]);
        mount.type = Unescape(fields[separator + 1]);
        mount.source = Unescape(fields[separator + 2]);
        mounts.append(std::move(mount));
    }
    return mounts;
}

QList<MountEntry> MountTable::Read()
{
    return Parse(ReadTable());
}

std::optional<MountEntry> MountTable::Find(quint64 id)
{
    for (MountEntry& mount : Parse(ReadTable())) {
        if (mount.id == id)
            return std::move(mount);
    }
    return std::nullopt;
}
