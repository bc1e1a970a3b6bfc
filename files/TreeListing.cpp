/*
 * Builds the folder tree's entries either from one open folder, filtered and then sorted, or from
 * the mount table in the order it is given. Both ways pair a text for display with the path's raw
 * bytes, so decoding a name never alters the path used to reach it.
 */
#include "TreeListing.h"

#include "FileDescriptor.h"
#include "FileNameOrder.h"
#include "FolderEntries.h"
#include "NameDecoder.h"
#include "NameText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

#include <fcntl.h>

QList<TreeListing::Entry> TreeListing::Subfolders(const QByteArray& folder)
{
    QList<Entry> found;
    const FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        return found;
    // The root already ends in a slash: "/" gives "/usr", not "//usr".
    const QByteArray base = folder.endsWith('/') ? folder : folder + '/';
    FolderEntries entries(fd.get());
    NameDecoder decoder;
    while (entries.next()) {
        if (!entries.isHidden() && entries.isFolder())
            found.append(
                {decoder.decode(entries.name()).toString(), QByteArray(base).append(entries.name())});
    }
    QCollator collator(FileNameOrder::CollationLocale(QLocale::system()));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // Names differing only in case, such as "Docs" and "docs", compare equal, and std::sort leaves
    // their order unspecified.
    std::sort(found.begin(), found.end(),
              [&](const Entry& a, const Entry& b) { return collator.compare(a.text, b.text) < 0; });
    return found;
}

QList<TreeListing::Entry> TreeListing::Volumes()
{
    return Volumes(MountedVolume::Read(), MountedVolume::Labels());
}

QList<TreeListing::Entry> TreeListing::Volumes(const QList<MountedVolume>& volumes,
                                               const QHash<QByteArray, QString>& labels)
{
    // The root is put in before the loop, so the result is never empty, even without mounts.
    QList<Entry> found{{QStringLiteral("/"), QByteArray("/")}};
    for (const MountedVolume& volume : volumes) {
        if (!volume.holdsUserData())
            continue;
        const QString label = volume.labelIn(labels);
        found.append({label.isEmpty() ? NameText(volume.mountPoint) : label, volume.mountPoint});
    }
    return found;
}
