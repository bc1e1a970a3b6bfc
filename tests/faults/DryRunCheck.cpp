#include "DryRunCheck.h"

#include "FolderSnapshot.h"

#include "DiskFiles.h"
#include "DryRun.h"
#include "FileList.h"
#include "FileSystemRules.h"
#include "ListedBatch.h"
#include "ListedFolder.h"
#include "ListedSteps.h"

#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Described(const RenameResult& r)
{
    return QStringLiteral("%1 -> %2: renamed %3, error %4, source missing %5, held by %6")
        .arg(Shown(r.oldName), Shown(r.newName))
        .arg(r.renamed)
        .arg(r.error)
        .arg(r.sourceMissing)
        .arg(r.heldBy);
}

void Stamp(const QByteArray& path, const QByteArray& relative, QByteArray& out)
{
    struct statx info;
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info) != 0) {
        out += relative + " missing\n";
        return;
    }
    out += relative + ' ' + QByteArray::number(info.stx_mode, 8) + ' ' + QByteArray::number(info.stx_size) +
           ' ' + QByteArray::number(info.stx_ino) + ' ' + QByteArray::number(info.stx_mtime.tv_sec) + '.' +
           QByteArray::number(info.stx_mtime.tv_nsec) + ' ' + QByteArray::number(info.stx_ctime.tv_sec) +
           '.' + QByteArray::number(info.stx_ctime.tv_nsec) + '\n';
    if (S_ISDIR(info.stx_mode)) {
        for (const QByteArray& name : FileNamesIn(path))
            Stamp(path + '/' + name, relative + '/' + name, out);
    }
}

QByteArray Pick(QRandomGenerator& random, const QByteArrayList& from)
{
    return from[random.bounded(int(from.size()))];
}

QString Pick(QRandomGenerator& random, const QStringList& from)
{
    return from[random.bounded(int(from.size()))];
}

// Whether every file system of the tests holds `name` (a name of a file made beforehand, not a
// new name): the rules of NTFS with Windows names are the strictest of them.
bool MadeEverywhere(const QByteArray& name)
{
    return FileSystemRules::ForType("ntfs-3g").refusal(name) == 0 && name.size() <= 255;
}

// The name the batch gives the file at `position` (from 1) with extension `extension`.
QByteArray Planned(const CollidingFolder& f, int position, const QByteArray& extension)
{
    QByteArray number = QByteArray::number(position);
    while (number.size() < f.digitCount)
        number.prepend('0');
    QByteArray name = f.prefix.toUtf8() + number + f.suffix.toUtf8();
    if (!extension.isEmpty())
        name += '.' + extension;
    return name;
}

} // namespace

QString PredictionMismatch(const QList<RenameResult>& predicted, const QList<RenameResult>& outcome)
{
    if (predicted.size() != outcome.size())
        return QStringLiteral("%1 predicted, %2 done").arg(predicted.size()).arg(outcome.size());
    for (qsizetype i = 0; i < predicted.size(); ++i) {
        const RenameResult& p = predicted[i];
        const RenameResult& o = outcome[i];
        if (p.oldName != o.oldName || p.newName != o.newName || p.renamed != o.renamed ||
            p.error != o.error || p.sourceMissing != o.sourceMissing || p.heldBy != o.heldBy)
            return QStringLiteral("file %1: predicted %2; done %3").arg(i).arg(Described(p), Described(o));
    }
    return {};
}

QByteArray FolderStamps(const QByteArray& root)
{
    QByteArray out;
    Stamp(root, ".", out);
    return out;
}

CollidingFolder CollidingFolder::Generate(QRandomGenerator& random, bool cyrillic)
{
    CollidingFolder f;
    f.digitCount = random.bounded(0, 3);
    const int kind = random.bounded(100);
    if (kind < 4)
        f.prefix = QString(250, u'p') + QStringLiteral("pp"); // every new name too long
    else if (kind < 6)
        f.prefix = QStringLiteral("a") + QChar(u'\0'); // a NUL byte in the name
    else if (kind < 9 && cyrillic)
        f.prefix = QString(125, u'ж'); // too long in bytes from the tenth file on, never in UTF-16 units
    else if (kind < 12)
        f.prefix =
            Pick(random, QStringList{"a:", "q?", "x*y", "COM"}); // refused where Windows reads the disk
    else
        f.prefix =
            Pick(random, QStringList{"", "", "n", "n", "z", "N", "img", ".", "sub/", "../", ".//", "lnk/"});
    if (cyrillic && random.bounded(8) == 0)
        f.prefix = QStringLiteral("фото");
    f.suffix = Pick(random, QStringList{"", "", "", "_x", "/a", "/", "/../same", "/./x"});
    f.mask = Pick(random, QStringList{"*.*", "*.*", "*.txt;n*", "*.txt", "*;*.txt"});

    QByteArrayList pool{"1.txt",  "2.txt",    "3.txt",    "10.txt", "a.txt",  "b.txt",
                        "c",      "d.jpg",    "x.tar.gz", "n1.txt", "N2.txt", "z1.txt",
                        "z2.txt", "img1.jpg", "IMG2.JPG", "1",      "2"};
    if (cyrillic)
        pool << "фото1.txt"
             << "Фото2.txt"
             << "ФОТО3.TXT" << QStringLiteral("\uFEFF1.txt").toUtf8();
    // Names that the batch gives: the files that hold them make chains, cycles and names freed in
    // time or too late.
    for (int position = 1; position <= 6; ++position) {
        const QByteArray extension = Pick(random, QByteArrayList{"txt", "txt", "TXT", "jpg", ""});
        const QByteArray planned = Planned(f, position, extension);
        if (!planned.contains('/') && !planned.contains('\0') && MadeEverywhere(planned))
            pool << planned << planned.toUpper();
    }
    const int count = random.bounded(1, 8);
    while (f.files.size() < count) {
        const QByteArray name = Pick(random, pool);
        if (!name.startsWith('.') && !f.files.contains(name))
            f.files.append(name);
    }
    f.caseOnly = random.bounded(6) == 0;
    if (f.caseOnly) {
        // Listed names that the batch only changes in case: IMG1.JPG becomes img1.JPG.
        f.prefix = QStringLiteral("img");
        f.suffix.clear();
        f.digitCount = 1;
        f.files = {"IMG1.JPG", "IMG2.jpg", "a.jpg"};
        if (random.bounded(2))
            f.files << "IMG3.JPG";
    }
    // Hidden files and folders that hold new names, or stand where a "/" leads.
    for (int position = 1; position <= 4; ++position) {
        const int what = random.bounded(10);
        const QByteArray planned = Planned(f, position, "txt");
        if (!MadeEverywhere(planned))
            continue;
        if (what == 0 && planned.startsWith('.') && !planned.contains('/'))
            f.hidden << planned;
        else if (what == 1 && !planned.contains('/') && !planned.contains('\0') && !f.files.contains(planned))
            f.folders << planned;
        else if (what == 2 && f.suffix.startsWith(u'/'))
            f.folders << QByteArray::number(position);
    }
    if (random.bounded(4) == 0)
        f.hidden << ".hidden";
    if (f.prefix == QStringLiteral("sub/") && random.bounded(2))
        f.folders << "sub";
    if (f.prefix == QStringLiteral("lnk/")) {
        // A link to a folder: the list's own, a subfolder, the one above, or none.
        f.links << Pick(random, QByteArrayList{".", "sub", "..", "missing"});
        f.folders << "sub";
    }
    return f;
}

void CollidingFolder::make(const QByteArray& folder) const
{
    for (const QByteArray& target : links)
        ::symlink(target.constData(), (folder + "/lnk").constData());
    for (const QByteArray& name : folders) {
        if (!files.contains(name))
            MakeFolder(folder + '/' + name);
    }
    for (const QByteArray& name : files + hidden) {
        if (!Exists(folder + '/' + name))
            WriteFile(folder + '/' + name, name);
    }
}

QString CollidingFolder::describe() const
{
    QStringList parts;
    for (const QByteArray& name : files)
        parts << Shown(name);
    return QStringLiteral(
               "files [%1] hidden [%2] folders [%3] link to [%4] mask %5 prefix %6 suffix %7 digits %8")
        .arg(parts.join(u' '), QString::fromUtf8(hidden.join(' ')), QString::fromUtf8(folders.join(' ')),
             QString::fromUtf8(links.join(' ')), mask, Shown(prefix.toUtf8()), Shown(suffix.toUtf8()))
        .arg(digitCount);
}

QString CollidingFolder::predictThenRun(FileList& list, const QByteArray& root,
                                        QList<RenameResult>& outcome) const
{
    const QByteArray folder = root + "/list";
    if (!MakeFolder(folder))
        return QStringLiteral("cannot make the folder");
    make(folder);
    // Its time set an hour back, as a folder's is when the user comes to it, so that a dry runner
    // keeps its entries between runs.
    SetModifiedAt(folder, ModifiedAt(folder) - 3600LL * 1000000000);
    ShowFolder(list, folder, mask);
    const QByteArray stamps = FolderStamps(root);

    const QList<RenameResult> predicted = DryRunner().run(PlanListed(list, prefix, suffix, digitCount));
    // The preview's way: runs for other names first, as while the user types, then for these.
    DryRunner runner;
    runner.run(PlanListed(list, prefix + u'x', suffix, digitCount));
    runner.run(PlanListed(list, prefix, suffix, digitCount + 1));
    const QList<RenameResult> kept = runner.run(PlanListed(list, prefix, suffix, digitCount));

    if (FolderStamps(root) != stamps)
        return QStringLiteral("the dry run changed the folder: ") + describe();
    if (const QString mismatch = PredictionMismatch(kept, predicted); !mismatch.isEmpty())
        return describe() + QStringLiteral("\nafter other runs: ") + mismatch;
    outcome = RunListedBatch(list, prefix, suffix, digitCount).results;
    const QString mismatch = PredictionMismatch(predicted, outcome);
    return mismatch.isEmpty() ? QString() : describe() + u'\n' + mismatch;
}
