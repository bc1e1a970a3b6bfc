/*
 * Reads a folder tree into a map from relative path to content, and checks a batch by replaying
 * its renames on such a map. The recursive walk fills the map. The check first compares the sorted
 * contents of two snapshots, then applies the reported renames in order to a copy of the earlier
 * map and compares that copy with the later one, path by path.
 */
#include "FolderSnapshot.h"

#include "DiskFiles.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

QString Shown(const QByteArray& bytes)
{
    // A newline becomes %0A and a percent sign %25; the encoded text is pure ASCII, so the Latin-1
    // conversion loses nothing.
    return QString::fromLatin1(bytes.toPercentEncoding("/ -_."));
}

FolderSnapshot FolderSnapshot::Take(const QByteArray& root)
{
    FolderSnapshot snapshot;
    snapshot.root_ = root;
    snapshot.add({});
    return snapshot;
}

void FolderSnapshot::add(const QByteArray& relative)
{
    const QByteArray folder = relative.isEmpty() ? root_ : root_ + '/' + relative;
    for (const QByteArray& name : FileNamesIn(folder)) {
        const QByteArray path = folder + '/' + name;
        // Keys never start with a slash; below() returns paths in the same form, so its results
        // can be looked up directly.
        const QByteArray key = relative.isEmpty() ? name : relative + '/' + name;
        struct stat info;
        // lstat does not follow links, so a link to a folder above cannot make the walk endless.
        if (::lstat(path.constData(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            // Only files and links get keys, so an empty folder leaves no trace in the snapshot.
            add(key);
        } else if (S_ISLNK(info.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlink(path.constData(), target, sizeof target);
            files_.insert(key, "link to " + QByteArray(target, length > 0 ? length : 0));
        } else {
            files_.insert(key, ReadFile(path).value_or(QByteArray()));
        }
    }
}

QList<QByteArray> FolderSnapshot::contents() const
{
    QList<QByteArray> all = files_.values();
    // The map yields values in path order, which a rename changes; sorting makes the lists
    // comparable and is what set_difference needs.
    std::sort(all.begin(), all.end());
    return all;
}

QByteArray FolderSnapshot::below(const QByteArray& folder, const QByteArray& name) const
{
    QByteArray path;
    if (name.startsWith('/')) {
        if (!name.startsWith(root_ + '/'))
            return {};
        path = name.mid(root_.size() + 1);
    } else {
        path = folder.isEmpty() ? name : folder + '/' + name;
    }
    // Resolved as text, without asking the disk: folder "list" with name "../a//b" gives "a/b",
    // and a ".." above the root gives an empty result.
    QByteArrayList parts;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.isEmpty())
                return {};
            parts.removeLast();
        } else {
            parts.append(part);
        }
    }
    return parts.join('/');
}

QString FolderSnapshot::lossesAfter(const FolderSnapshot& after, const QByteArray& folder,
                                    const QList<RenameResult>& results) const
{
    const QList<QByteArray> was = contents();
    const QList<QByteArray> is = after.contents();
    // Duplicates count: a content held twice before and once after is reported as one lost.
    if (was != is) {
        QList<QByteArray> lost, extra;
        std::set_difference(was.begin(), was.end(), is.begin(), is.end(), std::back_inserter(lost));
        std::set_difference(is.begin(), is.end(), was.begin(), was.end(), std::back_inserter(extra));
        return QStringLiteral("contents changed: %1 lost (first: %2), %3 extra (first: %4)")
            .arg(lost.size())
            .arg(Shown(lost.value(0)))
            .arg(extra.size())
            .arg(Shown(extra.value(0)));
    }

    // The tree as the results say it should be: each reported rename moves a file, or a folder
    // with everything in it, and nothing else moves.
    QMap<QByteArray, QByteArray> expected = files_;
    for (const RenameResult& result : results) {
        if (!result.renamed || result.newName == result.oldName)
            continue;
        const QByteArray from = below(folder, result.oldName);
        const QByteArray to = below(folder, result.newName);
        if (from.isEmpty() || to.isEmpty())
            return QStringLiteral("%1 was renamed out of the test's folder").arg(Shown(result.oldName));
        // Entries leave the map before they return under new names, so the loop below cannot meet
        // one it has just moved.
        QMap<QByteArray, QByteArray> moved;
        if (const auto file = expected.find(from); file != expected.end()) {
            moved.insert(to, file.value());
            expected.erase(file);
        }
        // The slash keeps "ab/x" out when "a" is renamed. Keys are sorted, so everything inside
        // the folder is one run; with "a" renamed to "b", "a/x" becomes "b/x".
        const QByteArray inside = from + '/';
        for (auto it = expected.lowerBound(inside); it != expected.end() && it.key().startsWith(inside);) {
            moved.insert(to + it.key().mid(from.size()), it.value());
            it = expected.erase(it);
        }
        if (moved.isEmpty())
            return QStringLiteral("%1 was reported renamed, but it was not there").arg(Shown(from));
        for (auto it = moved.cbegin(); it != moved.cend(); ++it)
            expected.insert(it.key(), it.value());
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!after.holds(it.key()))
            return QStringLiteral("%1 is missing").arg(Shown(it.key()));
        if (after.contentAt(it.key()) != it.value())
            return QStringLiteral("%1 holds %2 instead of %3")
                .arg(Shown(it.key()), Shown(after.contentAt(it.key())), Shown(it.value()));
    }
    // The loop above sees only expected paths; this one finds paths that exist only afterwards.
    for (auto it = after.files().cbegin(); it != after.files().cend(); ++it) {
        if (!expected.contains(it.key()))
            return QStringLiteral("%1 appeared").arg(Shown(it.key()));
    }
    return {};
}
