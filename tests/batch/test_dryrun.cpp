#include "DiskFiles.h"
#include "DryRun.h"
#include "DryRunCheck.h"
#include "FileList.h"
#include "ListedBatch.h"
#include "ListedFolder.h"
#include "ListedSteps.h"
#include "TemporaryFolder.h"
#include "TestFuseMount.h"

#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <stop_token>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

const QByteArray kList = "list"; // the list's folder below the test's root

// Each file as "old -> new: what happens", in list order; a taken name held by a later file of the
// list that gives it up names that file.
QStringList Told(const QList<RenameResult>& results)
{
    QStringList lines;
    for (const RenameResult& r : results) {
        QString line = QString::fromUtf8(r.oldName + " -> " + r.newName + ": ");
        if (r.renamed)
            line += QStringLiteral("renamed");
        else
            line += QString::fromLatin1(strerrorname_np(r.error)) +
                    (r.sourceMissing ? QStringLiteral(" (file gone)") : QString());
        if (r.heldBy >= 0)
            line += QStringLiteral(", held by ") + QString::fromUtf8(results[r.heldBy].oldName);
        lines << line;
    }
    return lines;
}

// A root folder of the test's own with the list's folder in it, removed by the names' bytes.
struct Root
{
    TemporaryFolder dir;
    QByteArray path;
    QByteArray folder;

    explicit Root(TemporaryFolder::Reach reach = TemporaryFolder::Reach::Owner)
        : dir(reach), path(dir.bytes()), folder(path + '/' + kList)
    {
        if (dir.isValid())
            MakeFolder(folder);
    }
    ~Root() { QDir::setCurrent(QDir::tempPath()); }
};

// Sets or clears chattr's flags of `path` (FS_IMMUTABLE_FL, FS_APPEND_FL); 0 or the errno.
int SetFlags(const QByteArray& path, unsigned flags)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    unsigned now = 0;
    int error = ::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0 ? 0 : errno;
    if (error == 0) {
        now = (now & ~unsigned(FS_IMMUTABLE_FL | FS_APPEND_FL)) | flags;
        error = ::ioctl(fd, FS_IOC_SETFLAGS, &now) == 0 ? 0 : errno;
    }
    ::close(fd);
    return error;
}

} // namespace

// The preview's prediction: what the batch will do, file by file, told before it runs, from the
// folder as it is; and nothing written while telling it.
class TestDryRun : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(QDir::setCurrent(QDir::tempPath())); }

    void cases_data();
    void cases();
    void predictionEqualsOutcome();
    void keptBetweenRuns_data();
    void keptBetweenRuns();
    void folderGone();
    void nulByteInAListedName();
    void withoutPermission_data();
    void withoutPermission();
    void throughLinks_data();
    void throughLinks();
    void lockedFilesAndFolders_data();
    void lockedFilesAndFolders();
    void stoppedWhileAFolderIsRead_data();
    void stoppedWhileAFolderIsRead();
};

void TestDryRun::cases_data()
{
    QTest::addColumn<QByteArrayList>("files");   // in the list's folder, listed with "*.*"
    QTest::addColumn<QByteArrayList>("hidden");  // hidden files there
    QTest::addColumn<QByteArrayList>("folders"); // subfolders there
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QStringList>("told");

    const QString all = QStringLiteral("*.*");
    const auto row = [&](const char* name, const QByteArrayList& files, const QString& prefix,
                         const QStringList& told) {
        QTest::newRow(name) << files << QByteArrayList{} << QByteArrayList{} << all << prefix << QString()
                            << 1 << told;
    };
    row("a name held by a later file that is renamed later", {"a.txt", "b.txt", "z1.txt"}, "z",
        {"a.txt -> z1.txt: EEXIST, held by z1.txt", "b.txt -> z2.txt: renamed", "z1.txt -> z3.txt: renamed"});
    row("a name freed by an earlier rename", {"3.txt", "a.txt", "b.txt"}, "",
        {"3.txt -> 1.txt: renamed", "a.txt -> 2.txt: renamed", "b.txt -> 3.txt: renamed"});
    row("a file whose new name is its own", {"1.txt", "b.txt"}, "",
        {"1.txt -> 1.txt: renamed", "b.txt -> 2.txt: renamed"});
    row("a change of case only, where case counts", {"IMG1.JPG"}, "img", {"IMG1.JPG -> img1.JPG: renamed"});
    row("a new name of 256 bytes", {"a.txt"}, QString(251, u'p'),
        {"a.txt -> " + QString(251, u'p') + "1.txt: ENAMETOOLONG"});
    row("a NUL byte in the prefix", {"a.txt"}, QStringLiteral("a") + QChar(u'\0'),
        {QStringLiteral("a.txt -> a") + QChar(u'\0') + "1.txt: EINVAL"});
    row("a prefix that leads back into the folder", {"a.txt", "b.txt", "2.txt"}, "../list/",
        {"2.txt -> ../list/1.txt: renamed", "a.txt -> ../list/2.txt: renamed",
         "b.txt -> ../list/3.txt: renamed"});

    QTest::newRow("a hidden file holds a name")
        << QByteArrayList{"a.txt", "b.txt"} << QByteArrayList{".1.txt"} << QByteArrayList{} << all << "."
        << "" << 1 << QStringList{"a.txt -> .1.txt: EEXIST", "b.txt -> .2.txt: renamed"};
    QTest::newRow("a folder holds a name")
        << QByteArrayList{"a.txt", "b.txt"} << QByteArrayList{} << QByteArrayList{"n2.txt"} << all << "n"
        << "" << 1 << QStringList{"a.txt -> n1.txt: renamed", "b.txt -> n2.txt: EEXIST"};
    QTest::newRow("a later file that holds a name but keeps it")
        << QByteArrayList{"a.txt", "z1.txt"} << QByteArrayList{} << QByteArrayList{"z2.txt"} << all << "z"
        << "" << 1 << QStringList{"a.txt -> z1.txt: EEXIST", "z1.txt -> z2.txt: EEXIST"};
    QTest::newRow("a padded number longer than any name")
        << QByteArrayList{"a.txt"} << QByteArrayList{} << QByteArrayList{} << all << ""
        << "" << 300 << QStringList{"a.txt -> : ENAMETOOLONG"};
    QTest::newRow("a file listed twice")
        << QByteArrayList{"a.txt", "b.txt"} << QByteArrayList{} << QByteArrayList{} << "*.txt;a*"
        << "n"
        << "" << 1
        << QStringList{"a.txt -> n1.txt: renamed", "a.txt -> n2.txt: ENOENT (file gone)",
                       "b.txt -> n3.txt: renamed"};
    QTest::newRow("a \"/\" into a subfolder that is there, and one that is not")
        << QByteArrayList{"a.txt", "b.txt"} << QByteArrayList{} << QByteArrayList{"1"} << all << ""
        << "/a" << 1 << QStringList{"a.txt -> 1/a.txt: renamed", "b.txt -> 2/a.txt: ENOENT"};
    QTest::newRow("a \"/\" into a file")
        << QByteArrayList{"a.txt", "1"} << QByteArrayList{} << QByteArrayList{} << "*.txt"
        << ""
        << "/a" << 1 << QStringList{"a.txt -> 1/a.txt: ENOTDIR"};
    QTest::newRow("a closing \"/\" onto a folder and onto a free name")
        << QByteArrayList{"a", "b"} << QByteArrayList{} << QByteArrayList{"1"} << all << ""
        << "/" << 1 << QStringList{"a -> 1/: EEXIST", "b -> 2/: ENOTDIR"};
    // Two paths of one name: the folder a new name lands in is known by what it is, not by its text.
    QTest::newRow("two subfolders and \"..\" lead to one name")
        << QByteArrayList{"a.txt", "b.txt"} << QByteArrayList{} << QByteArrayList{"1", "2"} << all << ""
        << "/../same" << 1
        << QStringList{"a.txt -> 1/../same.txt: renamed", "b.txt -> 2/../same.txt: EEXIST"};
    QTest::newRow("\".\" and a repeated \"/\" lead back to the file's own name")
        << QByteArrayList{"1.txt", "a.txt"} << QByteArrayList{} << QByteArrayList{} << all << ".//"
        << "" << 1 << QStringList{"1.txt -> .//1.txt: EEXIST", "a.txt -> .//2.txt: renamed"};
    QTest::newRow("a name that starts with a byte order mark is another name")
        << QByteArrayList{"a.txt"} << QByteArrayList{QStringLiteral("\uFEFF1.txt").toUtf8()}
        << QByteArrayList{} << "a.txt"
        << ""
        << "" << 1 << QStringList{"a.txt -> 1.txt: renamed"};
}

// Each case as the dry run tells it, and as the batch then does it.
void TestDryRun::cases()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QByteArrayList, hidden);
    QFETCH(QByteArrayList, folders);
    QFETCH(QString, mask);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(int, digits);
    QFETCH(QStringList, told);
    Root root;
    for (const QByteArray& name : folders)
        QVERIFY(MakeFolder(root.folder + '/' + name));
    for (const QByteArray& name : files + hidden)
        WriteFile(root.folder + '/' + name, name);
    FileList list;
    ShowFolder(list, root.folder, mask);

    const QList<RenameResult> predicted = DryRunner().run(PlanListed(list, prefix, suffix, digits));
    QCOMPARE(Told(predicted), told);

    const ListedBatchOutcome batch = RunListedBatch(list, prefix, suffix, digits);
    QCOMPARE(Told(batch.results), told);
}

// Many small folders made to collide, from a fixed seed: the dry run, then the real batch, file by
// file the same; and the dry run writes nothing, not even a time.
void TestDryRun::predictionEqualsOutcome()
{
    QRandomGenerator random(20261215);
    constexpr int kFolders = 600;
    int renamed = 0, failed = 0, held = 0, gone = 0, tooLong = 0, refused = 0;
    FileList list;
    for (int round = 0; round < kFolders; ++round) {
        const CollidingFolder generated = CollidingFolder::Generate(random);
        QTemporaryDir dir;
        QList<RenameResult> outcome;
        const QString wrong = generated.predictThenRun(list, QFile::encodeName(dir.path()), outcome);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("folder %1: %2").arg(round).arg(wrong)));
        for (const RenameResult& r : outcome) {
            renamed += r.renamed;
            failed += !r.renamed;
            held += r.heldBy >= 0;
            gone += r.sourceMissing;
            tooLong += r.error == ENAMETOOLONG;
            refused += r.error == EINVAL;
        }
    }
    // The folders met every kind of case, not only the easy one.
    QVERIFY2(renamed > 300 && failed > 300 && held > 10 && gone > 20 && tooLong > 10 && refused > 10,
             qPrintable(QStringLiteral("renamed %1, failed %2, held %3, gone %4, too long %5, refused %6")
                            .arg(renamed)
                            .arg(failed)
                            .arg(held)
                            .arg(gone)
                            .arg(tooLong)
                            .arg(refused)));
}

// What changes between two runs of one runner, as between two keystrokes in the preview.
enum class Between {
    Nothing,
    FileMade,        // a file made that holds a new name of the second run
    FolderRemoved,   // a subfolder removed that held one
    FolderReplaced,  // another folder made at the list's folder's path
    WithinClockStep, // a file made, and the folder's time left as it was
};

void TestDryRun::keptBetweenRuns_data()
{
    QTest::addColumn<Between>("between");
    QTest::addColumn<bool>("timeLongAgo"); // of the folder when first read
    QTest::addColumn<QStringList>("told");

    const QString gone = QStringLiteral("z1.txt -> y3.txt: ENOENT (file gone)");
    QTest::newRow("other names, the names of the run before forgotten")
        << Between::Nothing << true
        << QStringList{"a.txt -> y1.txt: renamed", "b.txt -> y2.txt: EEXIST", gone};
    QTest::newRow("a file made that holds a new name")
        << Between::FileMade << true
        << QStringList{"a.txt -> y1.txt: EEXIST", "b.txt -> y2.txt: EEXIST", gone};
    QTest::newRow("a folder removed that held a new name")
        << Between::FolderRemoved << true
        << QStringList{"a.txt -> y1.txt: renamed", "b.txt -> y2.txt: renamed", gone};
    QTest::newRow("another folder at the same path")
        << Between::FolderReplaced << true
        << QStringList{"a.txt -> y1.txt: ENOENT (file gone)", "b.txt -> y2.txt: ENOENT (file gone)", gone};
    // File systems keep a folder's time in steps: a second change within the step of the first
    // leaves it as it was.
    QTest::newRow("a file made within the clock's step")
        << Between::WithinClockStep << false
        << QStringList{"a.txt -> y1.txt: EEXIST", "b.txt -> y2.txt: EEXIST", gone};
}

// A runner kept from one run to the next predicts as a fresh one would: it forgets the renames of
// the run before, and reads the folder again when it has changed. The first run, with prefix "z",
// gives "z1.txt" to a.txt, the name of a listed file gone since the list read it, which that run
// then finds there and cannot move on; the second, with prefix "y", must not find it.
void TestDryRun::keptBetweenRuns()
{
    QFETCH(Between, between);
    QFETCH(bool, timeLongAgo);
    QFETCH(QStringList, told);
    Root root;
    for (const QByteArray name : {"a.txt", "b.txt", "z1.txt"})
        WriteFile(root.folder + '/' + name, name);
    QVERIFY(MakeFolder(root.folder + "/y2.txt"));
    QVERIFY(MakeFolder(root.folder + "/z3.txt"));
    FileList list;
    ShowFolder(list, root.folder);
    QVERIFY(::unlink((root.folder + "/z1.txt").constData()) == 0);
    const long long readTime = ModifiedAt(root.folder) - (timeLongAgo ? 3600LL * 1000000000 : 0);
    QVERIFY(SetModifiedAt(root.folder, readTime));

    DryRunner runner;
    const RenamePlan first = PlanListed(list, QStringLiteral("z"), QString(), 1); // its names stay
    QCOMPARE(Told(runner.run(first)), (QStringList{"a.txt -> z1.txt: renamed", "b.txt -> z2.txt: renamed",
                                                   "z1.txt -> z3.txt: EEXIST"}));
    switch (between) {
    case Between::Nothing:
        break;
    case Between::FileMade:
        WriteFile(root.folder + "/y1.txt", "y1");
        break;
    case Between::FolderRemoved:
        QVERIFY(::rmdir((root.folder + "/y2.txt").constData()) == 0);
        break;
    case Between::FolderReplaced:
        QVERIFY(::rename(root.folder.constData(), (root.path + "/before").constData()) == 0);
        QVERIFY(MakeFolder(root.folder));
        QVERIFY(SetModifiedAt(root.folder, readTime));
        break;
    case Between::WithinClockStep:
        WriteFile(root.folder + "/y1.txt", "y1");
        QVERIFY(SetModifiedAt(root.folder, readTime));
        break;
    }
    const RenamePlan second = PlanListed(list, QStringLiteral("y"), QString(), 1);

    const QList<RenameResult> predicted = runner.run(second);

    QCOMPARE(Told(predicted), told);
    QCOMPARE(PredictionMismatch(predicted, DryRunner().run(second)), QString());
}

// The list's folder gone: every file fails as the batch fails, with no new name.
void TestDryRun::folderGone()
{
    Root root;
    WriteFile(root.folder + "/a.txt", "a");
    WriteFile(root.folder + "/b.txt", "b");
    FileList list;
    ShowFolder(list, root.folder);
    QVERIFY(RemoveTree(root.folder));

    const QList<RenameResult> predicted =
        DryRunner().run(PlanListed(list, QStringLiteral("n"), QString(), 1));

    QCOMPARE(Told(predicted), (QStringList{"a.txt -> : ENOENT", "b.txt -> : ENOENT"}));
    const ListedBatchOutcome batch = RunListedBatch(list, QStringLiteral("n"), QString(), 1);
    QCOMPARE(PredictionMismatch(predicted, batch.results), QString());
}

// No file has such a name; a plan can all the same. A runner that keeps what it looked up tells it
// again on the next run.
void TestDryRun::nulByteInAListedName()
{
    Root root;
    WriteFile(root.folder + "/b.txt", "b");
    const RenamePlan plan{root.folder, {{QByteArray("a\0b.txt", 7), "n1.txt"}, {"b.txt", "n2.txt"}}};
    DryRunner runner;
    const QList<RenameResult> first = runner.run(plan);
    const QList<RenameResult> second = runner.run(plan);

    QCOMPARE(Told(first), (QStringList{QStringLiteral("a") + QChar(u'\0') + "b.txt -> n1.txt: EINVAL",
                                       "b.txt -> n2.txt: renamed"}));
    QCOMPARE(Told(second), Told(first));
    QCOMPARE(PredictionMismatch(first, RenameRun(plan.folder).run(plan.pairs)), QString());
}

// Root may change any folder: without the right to, as `nobody` in a child process.
void TestDryRun::withoutPermission_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<QStringList>("told");
    // gone.txt is listed from another folder: there is no such file in the list's.
    QTest::newRow("a folder others may only read")
        << 0755u
        << QStringList{"a.txt -> n1.txt: EACCES", "b.txt -> n2.txt: EEXIST",
                       "gone.txt -> n3.txt: ENOENT (file gone)"};
    QTest::newRow("a sticky folder with another user's files")
        << 01777u
        << QStringList{"a.txt -> n1.txt: EPERM", "b.txt -> n2.txt: EEXIST",
                       "gone.txt -> n3.txt: ENOENT (file gone)"};
}

void TestDryRun::withoutPermission()
{
    QFETCH(unsigned, mode);
    QFETCH(QStringList, told);
    Root root(TemporaryFolder::Reach::Nobody);
    if (!root.dir.isValid())
        QSKIP(qPrintable(root.dir.whyNot()));
    QVERIFY(ChangeMode(root.path, 0755));
    for (const QByteArray name : {"a.txt", "b.txt", "n2.txt"})
        WriteFile(root.folder + '/' + name, name);
    QVERIFY(MakeFolder(root.path + "/elsewhere"));
    WriteFile(root.path + "/elsewhere/gone.txt", "gone.txt");
    QVERIFY(ChangeMode(root.folder, mode));

    const std::optional<QByteArray> answer = RunAsNobody([&] {
        FileList list;
        ShowFolder(list, root.folder, QStringLiteral("a*;b*;../elsewhere/*"));
        const QList<RenameResult> predicted =
            DryRunner().run(PlanListed(list, QStringLiteral("n"), QString(), 1));
        const ListedBatchOutcome batch = RunListedBatch(list, QStringLiteral("n"), QString(), 1);
        return (Told(predicted).join(u'\n') + u'\0' + PredictionMismatch(predicted, batch.results)).toUtf8();
    });
    QVERIFY(answer);
    const QList<QByteArray> parts = answer->split('\0');
    QCOMPARE(parts.size(), 2);
    QCOMPARE(QString::fromUtf8(parts[1]), QString());
    QCOMPARE(QString::fromUtf8(parts[0]).split(u'\n'), told);
}

void TestDryRun::throughLinks_data()
{
    QTest::addColumn<QByteArray>("link"); // made in the list's folder as "lnk"
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("told");
    // The list's folder holds a.txt, b.txt and 2.txt, and a subfolder "sub" holding 1.txt.
    QTest::newRow("a link to the list's own folder")
        << QByteArray(".") << "lnk/"
        << QStringList{"2.txt -> lnk/1.txt: renamed", "a.txt -> lnk/2.txt: renamed",
                       "b.txt -> lnk/3.txt: renamed"};
    QTest::newRow("a link to a subfolder")
        << QByteArray("sub") << "lnk/"
        << QStringList{"2.txt -> lnk/1.txt: EEXIST", "a.txt -> lnk/2.txt: renamed",
                       "b.txt -> lnk/3.txt: renamed"};
    QTest::newRow("a link to the parent, back down")
        << QByteArray("..") << "lnk/list/"
        << QStringList{"2.txt -> lnk/list/1.txt: renamed", "a.txt -> lnk/list/2.txt: renamed",
                       "b.txt -> lnk/list/3.txt: renamed"};
    QTest::newRow("a link that leads nowhere")
        << QByteArray("missing") << "lnk/"
        << QStringList{"2.txt -> lnk/1.txt: ENOENT", "a.txt -> lnk/2.txt: ENOENT",
                       "b.txt -> lnk/3.txt: ENOENT"};
}

// A "/" through a link to a folder leads where the link leads, as the batch's rename goes.
void TestDryRun::throughLinks()
{
    QFETCH(QByteArray, link);
    QFETCH(QString, prefix);
    QFETCH(QStringList, told);
    Root root;
    for (const QByteArray name : {"a.txt", "b.txt", "2.txt"})
        WriteFile(root.folder + '/' + name, name);
    QVERIFY(MakeFolder(root.folder + "/sub"));
    WriteFile(root.folder + "/sub/1.txt", "sub");
    QCOMPARE(::symlink(link.constData(), (root.folder + "/lnk").constData()), 0);
    FileList list;
    ShowFolder(list, root.folder, QStringLiteral("*.txt"));

    const QList<RenameResult> predicted = DryRunner().run(PlanListed(list, prefix, QString(), 1));
    QCOMPARE(Told(predicted), told);
    const ListedBatchOutcome batch = RunListedBatch(list, prefix, QString(), 1);
    QCOMPARE(PredictionMismatch(predicted, batch.results), QString());
}

void TestDryRun::lockedFilesAndFolders_data()
{
    QTest::addColumn<QByteArray>("locked"); // below the list's folder; "." for the folder itself
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("an immutable file") << QByteArray("a.txt") << unsigned(FS_IMMUTABLE_FL)
                                       << QStringList{"a.txt -> n1.txt: EPERM", "b.txt -> n2.txt: renamed"};
    QTest::newRow("an append-only file") << QByteArray("b.txt") << unsigned(FS_APPEND_FL)
                                         << QStringList{"a.txt -> n1.txt: renamed", "b.txt -> n2.txt: EPERM"};
    QTest::newRow("an immutable folder") << QByteArray(".") << unsigned(FS_IMMUTABLE_FL)
                                         << QStringList{"a.txt -> n1.txt: EPERM", "b.txt -> n2.txt: EPERM"};
    QTest::newRow("an append-only folder") << QByteArray(".") << unsigned(FS_APPEND_FL)
                                           << QStringList{"a.txt -> n1.txt: EPERM", "b.txt -> n2.txt: EPERM"};
}

// Files and folders that chattr made immutable or append-only refuse the batch, root's too; the
// preview says so before.
void TestDryRun::lockedFilesAndFolders()
{
    QFETCH(QByteArray, locked);
    QFETCH(unsigned, flags);
    QFETCH(QStringList, told);
    Root root;
    WriteFile(root.folder + "/a.txt", "a");
    WriteFile(root.folder + "/b.txt", "b");
    FileList list;
    ShowFolder(list, root.folder);
    const QByteArray path = root.folder + '/' + locked;
    if (const int error = SetFlags(path, flags); error != 0)
        QSKIP(qPrintable(QStringLiteral("the flags cannot be set here: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(error)))));
    struct Unlock
    {
        QByteArray path;
        ~Unlock() { SetFlags(path, 0); }
    } unlock{path};

    const QList<RenameResult> predicted =
        DryRunner().run(PlanListed(list, QStringLiteral("n"), QString(), 1));
    QCOMPARE(Told(predicted), told);
    const ListedBatchOutcome batch = RunListedBatch(list, QStringLiteral("n"), QString(), 1);
    QCOMPARE(PredictionMismatch(predicted, batch.results), QString());
}

void TestDryRun::stoppedWhileAFolderIsRead_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("keptBefore");
    QTest::newRow("the list's folder, read for the first time") << QStringLiteral("f") << false;
    QTest::newRow("a folder that a new name leads into, the list's folder kept")
        << QStringLiteral("f/1") << true;
}

// A run told to stop while a folder's reading holds it ends once the reading goes on, with no
// results; the next run of the same runner gives what a whole run gives, and where the list's
// folder was kept before, it is still kept: that run does not read it again.
void TestDryRun::stoppedWhileAFolderIsRead()
{
    QFETCH(QString, held);
    QFETCH(bool, keptBefore);
    TestFuseMount mount;
    if (!mount.skipReason().isEmpty())
        QSKIP(qPrintable(mount.skipReason()));
    const QByteArray backing = QFile::encodeName(mount.backing()) + "/f";
    QVERIFY(MakeFolder(backing));
    for (const QByteArray name : {"a.txt", "b.txt"})
        WriteFile(backing + '/' + name, name);
    // The new names "1/n.txt" and "2/n.txt" lead into these.
    for (const QByteArray sub : {"1", "2"}) {
        QVERIFY(MakeFolder(backing + '/' + sub));
        WriteFile(backing + '/' + sub + "/x", "x");
    }
    // Changed long ago, so that the runner may keep what it read of the folder.
    QVERIFY(SetModifiedAt(backing, ModifiedAt(backing) - 3600LL * 1000000000));
    const RenamePlan plan = PlanRename(QFile::encodeName(mount.path()) + "/f",
                                       QByteArrayList{"a.txt", "b.txt"}, QString(), QStringLiteral("/n"), 1);
    const QStringList whole{"a.txt -> 1/n.txt: renamed", "b.txt -> 2/n.txt: renamed"};

    DryRunner runner;
    if (keptBefore)
        QCOMPARE(Told(runner.run(plan)), whole);
    const int heldBefore = mount.readingsHeld();
    mount.holdReadings(held);
    std::stop_source stop;
    auto stopped = std::async(std::launch::async, [&] { return runner.run(plan, stop.get_token()); });
    // Declared after the run, so that a failure lets the reading go before the run is waited for.
    const auto release = qScopeGuard([&] { mount.releaseReadings(); });
    QTRY_VERIFY(mount.readingsHeld() > heldBefore);
    stop.request_stop();
    mount.releaseReadings();
    QCOMPARE(Told(stopped.get()), QStringList());

    if (keptBefore)
        mount.holdReadings(QStringLiteral("f"));
    auto next = std::async(std::launch::async, [&] { return runner.run(plan); });
    const auto releaseAgain = qScopeGuard([&] { mount.releaseReadings(); });
    QVERIFY2(next.wait_for(std::chrono::seconds(30)) == std::future_status::ready,
             "the next run waits for a reading of the list's folder");
    QCOMPARE(Told(next.get()), whole);
}

QTEST_GUILESS_MAIN(TestDryRun)
#include "test_dryrun.moc"
