#include "ApplicationTestMain.h"
#include "BatchReport.h"
#include "DiskFiles.h"
#include "FileList.h"
#include "FolderSnapshot.h"
#include "ListedBatch.h"
#include "ListedFolder.h"
#include "ListedSteps.h"
#include "LoopMount.h"
#include "OtherFile.h"
#include "RenameHistory.h"
#include "TestFuseMount.h"

#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Each result as "old -> new: renamed" or "old -> new: the reason's flag or errno".
QByteArrayList Told(const QList<RenameResult>& results)
{
    QByteArrayList lines;
    for (const RenameResult& r : results) {
        const QByteArray outcome = r.renamed      ? QByteArray("renamed")
                                   : r.otherFile  ? QByteArray("another file")
                                   : r.folderGone ? QByteArray("folder gone")
                                   : r.unverified ? QByteArray("unverified ") + strerrorname_np(r.error)
                                                  : QByteArray(strerrorname_np(r.error));
        lines << r.oldName + " -> " + r.newName + ": " + outcome;
    }
    return lines;
}

// Makes empty files named `stem` and a number in `folder` until the file system takes no more;
// the errno it then gives (fusefat: EPERM), or 0 when it never refused.
int FillWithFiles(const QByteArray& folder, const QByteArray& stem)
{
    for (int i = 0; i < 100000; ++i) {
        const QByteArray name = folder + '/' + stem + QByteArray::number(i);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno;
        ::close(fd);
    }
    return 0;
}

// Writes one file until the disk is full; the errno it then gives.
int FillDisk(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    const QByteArray block(1 << 20, '\0');
    int error = 0;
    while (error == 0) {
        if (::write(fd, block.constData(), size_t(block.size())) < 0)
            error = errno;
    }
    ::close(fd);
    return error;
}

QByteArrayList Names(const char* pattern, int count)
{
    QByteArrayList names;
    for (int i = 1; i <= count; ++i)
        names << QByteArray(pattern).replace('#', QByteArray::number(i));
    return names;
}

} // namespace

Q_DECLARE_METATYPE(LoopMount::Kind)

// What a disk does to a batch and its undo: FAT through fusefat (FAT16 and FAT32), exFAT through
// exfat-fuse, each a small image on a loop device, and the tests' own FUSE file system for a disk
// that starts answering EIO. Needs root, loop devices and /dev/fuse; a file system that cannot be
// mounted skips its cases and says why. Every case compares the contents before and after.
class TestDiskFaults : public QObject
{
    Q_OBJECT

private slots:
    void caseOnly_data();
    void caseOnly();
    void fullFat_data();
    void fullFat();
    void undoAfterRemount_data();
    void undoAfterRemount();
    void diskDiesMidBatch();
};

void TestDiskFaults::caseOnly_data()
{
    QTest::addColumn<LoopMount::Kind>("kind");
    QTest::newRow("FAT16") << LoopMount::Kind::Fat16;
    QTest::newRow("FAT32") << LoopMount::Kind::Fat;
}

// fusefat waits for ever in a rename that only changes case: the batch goes through names of its
// own, and so does its undo; nothing of those names is left.
void TestDiskFaults::caseOnly()
{
    QFETCH(LoopMount::Kind, kind);
    LoopMount mount(kind);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.skipReason()));
    const QByteArray folder = mount.path() + "/photos";
    QVERIFY(MakeFolder(folder));
    const QByteArrayList files = Names("img_000#.jpg", 9);
    for (const QByteArray& name : files)
        WriteFile(folder + '/' + name, name);
    FileList list;
    ShowFolder(list, folder);
    const FolderSnapshot before = FolderSnapshot::Take(folder);
    RenameHistory history;

    const ListedBatchOutcome batch = RunListedBatch(list, QStringLiteral("IMG_000"), QString(), 1, &history);

    QByteArrayList renamed;
    for (qsizetype i = 0; i < files.size(); ++i)
        renamed << files[i] + " -> IMG_000" + QByteArray::number(i + 1) + ".jpg: renamed";
    QCOMPARE(Told(batch.results), renamed);
    QCOMPARE(FileNamesIn(folder), Names("IMG_000#.jpg", 9));
    for (const QByteArray& name : Names("IMG_000#.jpg", 9))
        QCOMPARE(ReadFile(folder + '/' + name).value_or(""), name.toLower());

    const ListedBatchOutcome undo = UndoLastBatch(list, history);

    QCOMPARE(undo.results.size(), files.size());
    for (const RenameResult& r : undo.results)
        QVERIFY2(r.renamed, (r.oldName + ": " + strerrorname_np(r.error)).constData());
    QCOMPARE(FileNamesIn(folder), files);
    const QString losses = before.lossesAfter(FolderSnapshot::Take(folder), {}, {});
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
}

void TestDiskFaults::fullFat_data()
{
    QTest::addColumn<LoopMount::Kind>("kind");
    QTest::addColumn<bool>("fullDisk"); // else a root folder without room for more entries
    QTest::newRow("FAT16: a full root folder") << LoopMount::Kind::Fat16 << false;
    QTest::newRow("FAT32: a full disk") << LoopMount::Kind::Fat << true;
}

// fusefat says EPERM when a folder has no room left, as it does of a name it cannot hold: the user
// is told the disk is full, not that the name is refused, and nothing moves.
void TestDiskFaults::fullFat()
{
    QFETCH(LoopMount::Kind, kind);
    QFETCH(bool, fullDisk);
    LoopMount mount(kind);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.skipReason()));
    // FAT16's root has a fixed number of entries; FAT32's folders grow while the disk has room.
    const QByteArray folder = fullDisk ? mount.path() + "/list" : mount.path();
    if (fullDisk)
        QVERIFY(MakeFolder(folder));
    for (const QByteArray name : {"a.txt", "b.txt"})
        WriteFile(folder + '/' + name, name);
    if (fullDisk)
        QCOMPARE(FillDisk(mount.path() + "/filler.bin"), EPERM);
    // Names of mixed case, each taking a long-name entry as the new names do.
    QCOMPARE(FillWithFiles(folder, "Filler_"), EPERM);
    FileList list;
    ShowFolder(list, folder, QStringLiteral("?.txt"));
    const FolderSnapshot before = FolderSnapshot::Take(folder);

    const ListedBatchOutcome batch =
        RunListedBatch(list, QStringLiteral("A_longer_new_name_"), QString(), 1, nullptr);

    QCOMPARE(Told(batch.results), (QByteArrayList{"a.txt -> A_longer_new_name_1.txt: ENOSPC",
                                                  "b.txt -> A_longer_new_name_2.txt: ENOSPC"}));
    QCOMPARE(BatchFailureText(batch.results),
             QStringLiteral("Не переименовано файлов: 2 из 2.\n"
                            "\n«a.txt» → «A_longer_new_name_1.txt»: на диске нет места"
                            "\n«b.txt» → «A_longer_new_name_2.txt»: на диске нет места"));
    const QString losses = before.lossesAfter(FolderSnapshot::Take(folder), {}, {});
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    QCOMPARE(FolderSnapshot::Take(folder).files().keys(), before.files().keys());
}

void TestDiskFaults::undoAfterRemount_data()
{
    QTest::addColumn<LoopMount::Kind>("kind");
    QTest::addColumn<bool>("savedOver"); // another program saves a file over one new name meanwhile
    for (const auto& [kind, name] : {std::pair{LoopMount::Kind::ExFat, "exFAT"},
                                     {LoopMount::Kind::Fat, "FAT32"},
                                     {LoopMount::Kind::Fat16, "FAT16"}}) {
        QTest::addRow("%s: nothing changed", name) << kind << false;
        QTest::addRow("%s: a file saved over one name", name) << kind << true;
    }
}

// Mounted anew, exFAT and FAT number their files anew: the undo tells each file by what it holds,
// and takes back every file the batch left, but one saved over meanwhile.
void TestDiskFaults::undoAfterRemount()
{
    QFETCH(LoopMount::Kind, kind);
    QFETCH(bool, savedOver);
    LoopMount mount(kind);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.skipReason()));
    const QByteArray folder = mount.path() + "/list";
    QVERIFY(MakeFolder(folder));
    // Of one size, so that only what they hold tells them apart.
    for (const QByteArray name : {"a.txt", "b.txt", "c.txt"})
        WriteFile(folder + '/' + name, "file " + name);
    RenameHistory history;
    {
        FileList list;
        ShowFolder(list, folder);
        RunListedBatch(list, QStringLiteral("n"), QString(), 1, &history);
        list.takePath(QStringLiteral("/"));
    }
    QCOMPARE(FileNamesIn(folder), (QByteArrayList{"n1.txt", "n2.txt", "n3.txt"}));
    if (savedOver)
        QVERIFY(PutOtherFile(OtherFile::WrittenInPlace, folder + "/n2.txt", folder + "/spare", "FILE B.TXT"));
    QVERIFY(mount.mountAgain());
    // The numbers go out as files are looked up: others first, then these in another order.
    QVERIFY(MakeFolder(mount.path() + "/elsewhere"));
    for (const QByteArray name : {"x1", "x2", "x3", "x4"})
        WriteFile(mount.path() + "/elsewhere/" + name, name);
    for (const QByteArray name : {"n3.txt", "n1.txt", "n2.txt"})
        QVERIFY(Exists(folder + '/' + name));

    FileList list;
    ShowFolder(list, folder);
    const FolderSnapshot before = FolderSnapshot::Take(folder);
    const ListedBatchOutcome undo = UndoLastBatch(list, history);

    QCOMPARE(Told(undo.results),
             (QByteArrayList{"n3.txt -> c.txt: renamed",
                             savedOver ? "n2.txt -> b.txt: another file" : "n2.txt -> b.txt: renamed",
                             "n1.txt -> a.txt: renamed"}));
    const QString losses = before.lossesAfter(FolderSnapshot::Take(folder), {}, undo.results);
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
}

// A disk that answers EIO from the fifth rename on, which it did all the same: the four before are
// renamed, and the files whose names could not be looked at afterwards are told as not verified,
// never as left where they were.
void TestDiskFaults::diskDiesMidBatch()
{
    TestFuseMount fuse;
    if (!fuse.isMounted())
        QSKIP(qPrintable(fuse.skipReason()));
    const QByteArray folder = QFile::encodeName(fuse.path()) + "/list";
    QVERIFY(MakeFolder(folder));
    const QByteArrayList files = Names("f#.txt", 6);
    for (const QByteArray& name : files)
        WriteFile(folder + '/' + name, name);
    FileList list;
    ShowFolder(list, folder);
    fuse.failAfterRenames(4);

    const ListedBatchOutcome batch = RunListedBatch(list, QStringLiteral("n"), QString(), 1, nullptr);
    fuse.failAfterRenames(-1);

    QCOMPARE(Told(batch.results),
             (QByteArrayList{"f1.txt -> n1.txt: renamed", "f2.txt -> n2.txt: renamed",
                             "f3.txt -> n3.txt: renamed", "f4.txt -> n4.txt: renamed",
                             "f5.txt -> n5.txt: unverified EIO", "f6.txt -> n6.txt: unverified EIO"}));
    QCOMPARE(
        BatchFailureText(batch.results),
        QStringLiteral("Не удалось проверить файлов: 2 из 6.\n"
                       "\n«f5.txt» → «n5.txt»: не удалось проверить (ошибка чтения или записи на диске)"
                       "\n«f6.txt» → «n6.txt»: не удалось проверить (ошибка чтения или записи на диске)"));
    // The disk took the fifth rename before it failed; nothing was lost.
    QCOMPARE(FileNamesIn(folder),
             (QByteArrayList{"f6.txt", "n1.txt", "n2.txt", "n3.txt", "n4.txt", "n5.txt"}));
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(ReadFile(folder + "/n" + QByteArray::number(i) + ".txt").value_or(""),
                 "f" + QByteArray::number(i) + ".txt");
}

KVILTON_APPLICATION_TEST_MAIN(TestDiskFaults)

#include "test_diskfaults.moc"
