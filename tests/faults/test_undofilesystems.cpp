#include "ApplicationTestMain.h"
#include "BatchTold.h"
#include "DiskFiles.h"
#include "FaultTexts.h"
#include "FileList.h"
#include "FolderSnapshot.h"
#include "ListedBatch.h"
#include "ListedFolder.h"
#include "ListedSteps.h"
#include "LoopMount.h"
#include "OpenDescriptors.h"
#include "OtherFile.h"
#include "RenameHistory.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TShellTreeView.h"
#include "WidgetEvents.h"
#include "WindowFixture.h"

#include <QAction>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <unistd.h>

namespace {

const QString kExt4 = QStringLiteral("ext4");
const QString kExFat = QStringLiteral("exFAT");
const QString kNtfs = QStringLiteral("NTFS");
const QString kFat = QStringLiteral("FAT");
const QStringList kFileSystems{kExt4, kNtfs, kExFat, kFat};

std::unique_ptr<LoopMount> Mount(const QString& fs)
{
    if (fs == kExt4)
        return std::make_unique<LoopMount>(LoopMount::Kind::Ext4);
    if (fs == kExFat)
        return std::make_unique<LoopMount>(LoopMount::Kind::ExFat);
    // Windows names, as desktops mount NTFS sticks.
    if (fs == kNtfs)
        return std::make_unique<LoopMount>(LoopMount::Kind::Ntfs, QStringList{"windows_names"});
    return std::make_unique<LoopMount>(LoopMount::Kind::Fat);
}

// Each result as "old -> new: renamed" or "old -> new: the reason's flag or errno".
QByteArrayList Told(const QList<RenameResult>& results)
{
    QByteArrayList lines;
    for (const RenameResult& r : results) {
        const QByteArray outcome = r.renamed      ? QByteArray("renamed")
                                   : r.otherFile  ? QByteArray("another file")
                                   : r.folderGone ? QByteArray("folder gone")
                                                  : QByteArray(strerrorname_np(r.error));
        lines << r.oldName + " -> " + r.newName + ": " + outcome;
    }
    return lines;
}

bool Unmount(const QByteArray& where, QString& output)
{
    QProcess umount;
    umount.setProcessChannelMode(QProcess::MergedChannels);
    umount.start(QStringLiteral("umount"), {QFile::decodeName(where)});
    const bool finished = umount.waitForFinished(60000);
    output = QString::fromLocal8Bit(umount.readAll()).trimmed();
    return finished && umount.exitStatus() == QProcess::NormalExit && umount.exitCode() == 0;
}

} // namespace

// Taking batches back on the file systems users rename on, each a small image mounted on a loop
// device: ext4, NTFS through ntfs-3g, exFAT through exfat-fuse and FAT through fusefat, where
// files are told apart by different means (on the FUSE ones, the inode number lasts only while
// the kernel keeps the file in mind). Needs root, loop devices and /dev/fuse; a file system that
// cannot be mounted skips its cases and says why. Every case compares the contents before and
// after.
class TestUndoFileSystems : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> fixture;
    std::map<QString, std::unique_ptr<LoopMount>> mounts;
    int folders = 0;

    LoopMount* mountOf(const QString& fs)
    {
        LoopMount* mount = mounts.at(fs).get();
        return mount->isMounted() ? mount : nullptr;
    }
    // A fresh folder on the mount for each case, holding the list's folder with `files`, each
    // holding its own name.
    QByteArray freshList(const LoopMount& mount, const QByteArrayList& files)
    {
        const QByteArray root = mount.path() + "/case" + QByteArray::number(++folders);
        if (!MakeFolder(root) || !MakeFolder(root + "/list"))
            return {};
        for (const QByteArray& name : files)
            WriteFile(root + "/list/" + name, "list/" + name);
        return root;
    }

private slots:
    void initTestCase()
    {
        // The system's words for the reasons stay the same on every machine.
        std::setlocale(LC_ALL, "C.UTF-8");
        fixture = std::make_unique<WindowFixture>();
        for (const QString& fs : kFileSystems) {
            mounts[fs] = Mount(fs);
            if (!mounts[fs]->isMounted())
                qWarning("%s cases skip: %s", qPrintable(fs), qPrintable(mounts[fs]->skipReason()));
        }
    }
    void cleanupTestCase() { mounts.clear(); }
    void init() { fixture->record(); }

    void roundTrip_data();
    void roundTrip();
    void otherFileStays_data();
    void otherFileStays();
    void folderNotTheSame_data();
    void folderNotTheSame();
    void stickLetGo_data();
    void stickLetGo();
};

void TestUndoFileSystems::roundTrip_data()
{
    QTest::addColumn<QString>("fs");
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QString>("prefix");
    for (const QString& fs : kFileSystems) {
        QTest::addRow("%s: a plain batch", qPrintable(fs))
            << fs << QByteArrayList{"a.txt", "b.txt", "c.doc"} << QStringLiteral("n");
        QTest::addRow("%s: names freed for later files", qPrintable(fs))
            << fs << QByteArrayList{"2.txt", "3.txt", "a.txt"} << QString();
        // fusefat never finishes a rename from "img1.JPG" to "IMG1.JPG": the undo goes through
        // a name of its own there.
        QTest::addRow("%s: a change of case only", qPrintable(fs))
            << fs << QByteArrayList{"IMG1.JPG", "IMG2.JPG"} << QStringLiteral("img");
        QTest::addRow("%s: into a folder below", qPrintable(fs))
            << fs << QByteArrayList{"a.txt", "b.txt"} << QStringLiteral("sub/n");
        // fusefat has no character set for names beyond ASCII.
        if (fs != kFat) {
            QTest::addRow("%s: Cyrillic names", qPrintable(fs))
                << fs << QByteArrayList{"отчёт.txt", "Фото.jpg"} << QStringLiteral("фото_");
        }
    }
}

// Every file gets its old name back with its own content, and nothing else changes.
void TestUndoFileSystems::roundTrip()
{
    QFETCH(QString, fs);
    QFETCH(QByteArrayList, files);
    QFETCH(QString, prefix);
    LoopMount* mount = mountOf(fs);
    if (!mount)
        QSKIP(qPrintable(mounts.at(fs)->skipReason()));
    const QByteArray root = freshList(*mount, files);
    QVERIFY(!root.isEmpty());
    QVERIFY(MakeFolder(root + "/list/sub"));
    FileList list;
    ShowFolder(list, root + "/list");
    const FolderSnapshot before = FolderSnapshot::Take(root);
    RenameHistory history;

    const ListedBatchOutcome batch = RunListedBatch(list, prefix, QString(), 1, &history);
    QCOMPARE(batch.results.size(), files.size());
    for (const RenameResult& r : batch.results)
        QVERIFY2(r.renamed, (r.oldName + " -> " + r.newName + ": " + std::strerror(r.error)).constData());
    QCOMPARE(history.count(), 1);
    const ListedBatchOutcome undo = UndoLastBatch(list, history);

    QByteArrayList expected;
    for (qsizetype i = batch.results.size() - 1; i >= 0; --i)
        expected << batch.results[i].newName + " -> " + batch.results[i].oldName + ": renamed";
    QCOMPARE(Told(undo.results), expected);
    const QString losses = before.lossesAfter(FolderSnapshot::Take(root), "list", {});
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    // Spelled as before, on the file systems that do not tell case apart too.
    QByteArrayList spelled = files;
    spelled << "sub";
    std::sort(spelled.begin(), spelled.end());
    QCOMPARE(FileNamesIn(root + "/list"), spelled);
}

void TestUndoFileSystems::otherFileStays_data()
{
    QTest::addColumn<QString>("fs");
    QTest::addColumn<OtherFile>("how");
    for (const QString& fs : kFileSystems) {
        QTest::addRow("%s: removed and made anew", qPrintable(fs)) << fs << OtherFile::MadeAnew;
        QTest::addRow("%s: another file renamed onto it", qPrintable(fs)) << fs << OtherFile::RenamedOnto;
        // exFAT and FAT make no hard links.
        if (fs == kExt4 || fs == kNtfs)
            QTest::addRow("%s: a hard link of another file", qPrintable(fs)) << fs << OtherFile::HardLink;
    }
}

// Another file at a new name, of the same size and made within the same second, stays where it
// is; the other files go back.
void TestUndoFileSystems::otherFileStays()
{
    QFETCH(QString, fs);
    QFETCH(OtherFile, how);
    LoopMount* mount = mountOf(fs);
    if (!mount)
        QSKIP(qPrintable(mounts.at(fs)->skipReason()));
    const QByteArray root = freshList(*mount, {"a.txt", "b.txt", "c.txt"});
    QVERIFY(!root.isEmpty());
    FileList list;
    ShowFolder(list, root + "/list");
    RenameHistory history;
    RunListedBatch(list, QStringLiteral("n"), QString(), 1, &history);
    QCOMPARE(FileNamesIn(root + "/list"), (QByteArrayList{"n1.txt", "n2.txt", "n3.txt"}));
    QVERIFY(PutOtherFile(how, root + "/list/n2.txt", root + "/spare.txt", "list/X.txt"));
    const FolderSnapshot before = FolderSnapshot::Take(root);

    const ListedBatchOutcome undo = UndoLastBatch(list, history);

    QCOMPARE(Told(undo.results), (QByteArrayList{"n3.txt -> c.txt: renamed", "n2.txt -> b.txt: another file",
                                                 "n1.txt -> a.txt: renamed"}));
    QCOMPARE(ReadFile(root + "/list/n2.txt").value_or(""), QByteArray("list/X.txt"));
    const QString losses = before.lossesAfter(FolderSnapshot::Take(root), "list", undo.results);
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
}

void TestUndoFileSystems::folderNotTheSame_data()
{
    QTest::addColumn<QString>("fs");
    QTest::addColumn<bool>("madeAnew"); // another folder made at its path, with a file of a new name
    for (const QString& fs : kFileSystems) {
        QTest::addRow("%s: moved", qPrintable(fs)) << fs << false;
        QTest::addRow("%s: moved, another made at its path", qPrintable(fs)) << fs << true;
    }
}

// A batch's folder that is not where it was: nothing is moved, wherever it went.
void TestUndoFileSystems::folderNotTheSame()
{
    QFETCH(QString, fs);
    QFETCH(bool, madeAnew);
    LoopMount* mount = mountOf(fs);
    if (!mount)
        QSKIP(qPrintable(mounts.at(fs)->skipReason()));
    const QByteArray root = freshList(*mount, {"a.txt", "b.txt"});
    QVERIFY(!root.isEmpty());
    FileList list;
    ShowFolder(list, root + "/list");
    RenameHistory history;
    RunListedBatch(list, QStringLiteral("n"), QString(), 1, &history);
    // The list moves on, so that its folder is free to go.
    list.takePath(QFile::decodeName(root));
    QVERIFY(::rename((root + "/list").constData(), (root + "/moved").constData()) == 0);
    if (madeAnew) {
        QVERIFY(MakeFolder(root + "/list"));
        WriteFile(root + "/list/n1.txt", "list/a.txt");
    }
    const FolderSnapshot before = FolderSnapshot::Take(root);

    const ListedBatchOutcome undo = UndoLastBatch(list, history);

    QCOMPARE(Told(undo.results),
             (QByteArrayList{"n2.txt -> b.txt: folder gone", "n1.txt -> a.txt: folder gone"}));
    const QString losses = before.lossesAfter(FolderSnapshot::Take(root), {}, {});
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
}

void TestUndoFileSystems::stickLetGo_data()
{
    QTest::addColumn<QString>("fs");
    for (const QString& fs : kFileSystems)
        QTest::newRow(qPrintable(fs)) << fs;
}

// After a batch on a stick and the choice of another folder in the tree, nothing of the program
// holds the stick: it unmounts while the window is open, and the batch, taken back then, is told
// as gone with its folder.
void TestUndoFileSystems::stickLetGo()
{
    QFETCH(QString, fs);
    // A mount of its own, as it goes away.
    const std::unique_ptr<LoopMount> mount = Mount(fs);
    if (!mount->isMounted())
        QSKIP(qPrintable(mount->skipReason()));
    const QByteArray folder = mount->path() + "/photos";
    QVERIFY(MakeFolder(folder));
    for (const QByteArray name : {"a.jpg", "b.jpg"})
        WriteFile(folder + '/' + name, name);
    auto form = fixture->shownForm(folder);
    form->LabeledEdit1->setText(QStringLiteral("u"));
    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QVERIFY(BatchTold(form.get()));
    QCOMPARE(FileNamesIn(folder), (QByteArrayList{"u1.jpg", "u2.jpg"}));
    QVERIFY(form->N2->isEnabled());
    // The list's folder is the working directory: that one is expected to hold it.
    QVERIFY(!HeldBelow(mount->path()).isEmpty());

    form->ShellTreeView1->setCurrentItem(
        ChildNamed(form->ShellTreeView1->topLevelItem(0), QStringLiteral("Домашняя папка")));
    QCOMPARE(form->Files()->folderBytes(), fixture->home());

    QCOMPARE(HeldBelow(mount->path()), QByteArrayList());
    QString output;
    QVERIFY2(Unmount(mount->path(), output), qPrintable(output));
    QVERIFY(form->N2->isEnabled());
    form->N2->trigger();
    QVERIFY(BatchTold(form.get()));
    QCOMPARE(ToldMessages(fixture->messages()),
             QStringList{QStringLiteral("warning: Не возвращено файлов: 2 из 2.\n"
                                        "\n«u2.jpg» → «b.jpg»: папка перемещена или удалена"
                                        "\n«u1.jpg» → «a.jpg»: папка перемещена или удалена")});
}

KVILTON_APPLICATION_TEST_MAIN(TestUndoFileSystems)

#include "test_undofilesystems.moc"
