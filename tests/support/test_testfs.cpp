// The tests' own FUSE file system and its fixture: it passes everything through to its backing
// folder, its holds and delays really keep a call waiting (and no other), and the fixture leaves
// nothing behind however the mount is still in use.

#include "TestFuseMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {

// A path as the system calls take it. Where a call uses constData() of the result directly, the
// temporary lives until that call returns; a path needed for longer is kept in a QByteArray of its
// own.
QByteArray Bytes(const QString& path)
{
    return QFile::encodeName(path);
}

// WriteOnly creates the file or empties one already there, so afterwards it holds the new contents
// alone. It is closed, and so flushed, before the caller goes on to look at it from the other
// side.
bool WriteFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A file that does not open gives a marker that no test writes as contents, so a missing file can
// be compared like any other outcome; an empty file gives an empty array.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}

// The names of a folder as the directory read gives them, each with its type letter, or the
// error as "errno N".
QStringList ReadFolder(const QString& path)
{
    DIR* folder = ::opendir(Bytes(path).constData());
    if (!folder)
        return {QStringLiteral("errno %1").arg(errno)};
    QStringList names;
    while (const dirent* entry = ::readdir(folder)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == u"." || name == u"..")
            continue;
        // The type is the one in the directory entry itself, with no stat to correct it, so a
        // listing that passes on a wrong or unknown type shows it here.
        const char type = entry->d_type == DT_DIR   ? 'd'
                          : entry->d_type == DT_LNK ? 'l'
                          : entry->d_type == DT_REG ? 'f'
                                                    : '?';
        names << name + u' ' + QLatin1Char(type);
    }
    ::closedir(folder);
    // readdir() promises no order. Sorting goes by character code, which puts Latin names before
    // Cyrillic ones: "inner d", "link l", "а.txt f". Expected lists have to be written in that
    // order.
    names.sort();
    return names;
}

// The fifth field of a mountinfo line is the mount point, hence index 4. The piece after the last
// line break is empty and has one field, so the size check passes over it.
bool MountListed(const QString& path)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    const QByteArray where = Bytes(path);
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && fields[4] == where)
            return true;
    }
    return false;
}

// Signal 0 delivers nothing and only asks whether the process is there. An id of 0 must be kept
// out, since kill() would take it for the caller's own process group and succeed. A process that
// has ended but was not yet waited for still counts as alive.
bool ProcessAlive(qint64 id)
{
    return id > 0 && ::kill(pid_t(id), 0) == 0;
}

// Work on a thread of its own that a hold keeps waiting. However the case ends, the holds are let
// go before the thread is joined, so that a failed check never leaves it waiting for ever.
class HeldWork
{
public:
    // The thread starts within the initializer list, when mount_ and done_ are already in place
    // because members are built in the order they are declared. done_ is set after the work has
    // returned, so whoever sees done() true may read what the work wrote.
    HeldWork(TestFuseMount& mount, std::function<void()> work)
        : mount_(mount), thread_([this, work = std::move(work)] {
              work();
              done_ = true;
          })
    {}
    // This body runs before the members go, so the thread's join comes after it. It lets go every
    // kind of wait, as the object does not know which one its work has met. The mount has to
    // outlive the object, so declare it first.
    ~HeldWork()
    {
        mount_.releaseReadings();
        mount_.releaseRenames();
        mount_.setRenameDelay(std::chrono::milliseconds(0));
    }
    bool done() const { return done_; }

private:
    TestFuseMount& mount_;
    // Atomic, since the test's thread polls it while the worker sets it.
    std::atomic<bool> done_ = false;
    std::jthread thread_; // last: joined after the holds are let go
};

} // namespace

// Each case builds a fixture of its own, so counters can be compared with exact numbers and no
// case meets another's files. A slot ending in _data fills the rows of the slot named before the
// ending, which QTest then runs once per row.
class TestTestFs : public QObject
{
    Q_OBJECT

private slots:
    void passesThrough();
    void renameFlags_data();
    void renameFlags();
    void changesInTheBackingShowAtOnce();
    void heldReadingWaitsAlone_data();
    void heldReadingWaitsAlone();
    void renameDelayWaits();
    void heldRenamesWait();
    void endsWhileStillInUse_data();
    void endsWhileStillInUse();
    void skipsWithItsReason_data();
    void skipsWithItsReason();
};

// A macro because QSKIP and QVERIFY return from the function they stand in, and because the mount
// must be a local of the test, unmounted on every way out. A mount that failed without giving a
// reason is a failure, not a skip.
#define MOUNT_OR_SKIP(mount)                                                                                 \
    TestFuseMount mount;                                                                                     \
    if (!mount.skipReason().isEmpty())                                                                       \
        QSKIP(qPrintable(mount.skipReason()));                                                               \
    QVERIFY(mount.isMounted())

// The steps build on each other: one file is written as а.txt, linked as б.txt, renamed to в.txt,
// then changed and removed. Most are done through the mount and looked at in the backing folder,
// so an answer that the mount merely remembers would not pass.
void TestTestFs::passesThrough()
{
    MOUNT_OR_SKIP(mount);
    const QDir root(mount.path());
    const QDir backing(mount.backing());

    QVERIFY(root.mkdir(QStringLiteral("sub")));
    QVERIFY(QFileInfo(backing.filePath(QStringLiteral("sub"))).isDir());
    QVERIFY(WriteFile(root.filePath(QStringLiteral("sub/а.txt")), "первый"));
    QCOMPARE(ReadFile(backing.filePath(QStringLiteral("sub/а.txt"))), QByteArray("первый"));
    // The target is relative and so is resolved from the link's own folder: it leads to а.txt
    // beside it, in the mount and in the backing alike.
    QVERIFY(::symlink("а.txt", Bytes(root.filePath(QStringLiteral("sub/link"))).constData()) == 0);
    QCOMPARE(QFileInfo(backing.filePath(QStringLiteral("sub/link"))).symLinkTarget(),
             backing.filePath(QStringLiteral("sub/а.txt")));
    QCOMPARE(ReadFile(root.filePath(QStringLiteral("sub/link"))), QByteArray("первый"));
    QVERIFY(root.mkdir(QStringLiteral("sub/inner")));
    QCOMPARE(ReadFolder(root.filePath(QStringLiteral("sub"))),
             (QStringList{QStringLiteral("inner d"), QStringLiteral("link l"), QStringLiteral("а.txt f")}));

    // A hard link is the same file under two names, with the backing's inode number.
    QVERIFY(::link(Bytes(root.filePath(QStringLiteral("sub/а.txt"))).constData(),
                   Bytes(root.filePath(QStringLiteral("sub/б.txt"))).constData()) == 0);
    struct stat linked, original, underneath;
    QVERIFY(::stat(Bytes(root.filePath(QStringLiteral("sub/б.txt"))).constData(), &linked) == 0);
    QVERIFY(::stat(Bytes(root.filePath(QStringLiteral("sub/а.txt"))).constData(), &original) == 0);
    QVERIFY(::stat(Bytes(backing.filePath(QStringLiteral("sub/а.txt"))).constData(), &underneath) == 0);
    QCOMPARE(linked.st_ino, original.st_ino);
    QCOMPARE(original.st_ino, underneath.st_ino);
    QCOMPARE(original.st_nlink, nlink_t(2));

    // Renamed, it keeps its contents and its inode number.
    QVERIFY(::rename(Bytes(root.filePath(QStringLiteral("sub/а.txt"))).constData(),
                     Bytes(root.filePath(QStringLiteral("sub/в.txt"))).constData()) == 0);
    QVERIFY(!QFileInfo::exists(backing.filePath(QStringLiteral("sub/а.txt"))));
    QCOMPARE(ReadFile(backing.filePath(QStringLiteral("sub/в.txt"))), QByteArray("первый"));
    struct stat renamed;
    QVERIFY(::stat(Bytes(root.filePath(QStringLiteral("sub/в.txt"))).constData(), &renamed) == 0);
    QCOMPARE(renamed.st_ino, original.st_ino);

    // Mode, times and size.
    const QByteArray file = Bytes(root.filePath(QStringLiteral("sub/в.txt")));
    QVERIFY(::chmod(file.constData(), 0600) == 0);
    // Each of these Cyrillic letters takes two bytes in UTF-8, so four bytes leave the first two
    // letters, "пе".
    QVERIFY(::truncate(file.constData(), 4) == 0);
    // The access time comes first, the modification time second. They are set after the
    // truncation, which would itself move the modification time to now.
    const timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    QVERIFY(::utimensat(AT_FDCWD, file.constData(), times, 0) == 0);
    QVERIFY(::stat(Bytes(backing.filePath(QStringLiteral("sub/в.txt"))).constData(), &underneath) == 0);
    // The mask drops the bits for the kind of file and leaves the permissions.
    QCOMPARE(underneath.st_mode & 07777, mode_t(0600));
    QCOMPARE(underneath.st_mtim.tv_sec, time_t(1200000000));
    QCOMPARE(underneath.st_size, off_t(4));
    QCOMPARE(ReadFile(root.filePath(QStringLiteral("sub/в.txt"))), QByteArray("пе"));

    // An exclusive create refuses a taken name.
    const int claim = ::open(Bytes(root.filePath(QStringLiteral("sub/б.txt"))).constData(),
                             O_WRONLY | O_CREAT | O_EXCL, 0644);
    // Kept at once, since close() and the checks may change errno.
    const int claimError = errno;
    if (claim >= 0)
        ::close(claim);
    QCOMPARE(claim, -1);
    QCOMPARE(claimError, EEXIST);

    struct statvfs space;
    QVERIFY(::statvfs(Bytes(mount.path()).constData(), &space) == 0);
    QVERIFY(space.f_blocks > 0);

    // From the inside out, as rmdir() refuses a folder that still has entries. The backing folder
    // must then be empty, hidden names included, so that the file system leaves nothing of its own
    // there.
    QVERIFY(::unlink(Bytes(root.filePath(QStringLiteral("sub/link"))).constData()) == 0);
    QVERIFY(::unlink(Bytes(root.filePath(QStringLiteral("sub/б.txt"))).constData()) == 0);
    QVERIFY(::unlink(Bytes(root.filePath(QStringLiteral("sub/в.txt"))).constData()) == 0);
    QVERIFY(::rmdir(Bytes(root.filePath(QStringLiteral("sub/inner"))).constData()) == 0);
    QVERIFY(::rmdir(Bytes(root.filePath(QStringLiteral("sub"))).constData()) == 0);
    QCOMPARE(QDir(mount.backing()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestTestFs::renameFlags_data()
{
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<bool>("targetBefore");
    QTest::addColumn<QString>("meanwhile"); // done in the backing folder while the rename waits
    // 0 for success, otherwise the errno of the failed rename.
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("sourceAfter");
    QTest::addColumn<QByteArray>("targetAfter");

    // Variables of the columns' own types, because QTest stops on a value of another type: the
    // flag constants are plain ints, and the column is unsigned.
    const unsigned plain = 0, noReplace = RENAME_NOREPLACE, exchange = RENAME_EXCHANGE;
    const QByteArray gone("<cannot open>"), source("source"), target("target"), other("other");
    // With `nothing`, an empty string, the rename is not held at all.
    const QString nothing, take = QStringLiteral("take target"), remove = QStringLiteral("remove target");
    QTest::newRow("plain onto a free name") << plain << false << nothing << 0 << gone << source;
    QTest::newRow("plain replaces a taken name") << plain << true << nothing << 0 << gone << source;
    QTest::newRow("plain replaces a name taken while it waited")
        << plain << false << take << 0 << gone << source;
    QTest::newRow("no-replace onto a free name") << noReplace << false << nothing << 0 << gone << source;
    QTest::newRow("no-replace refuses a taken name")
        << noReplace << true << nothing << EEXIST << source << target;
    // Past the kernel's own look at the name: only the flag passed on keeps the other file.
    QTest::newRow("no-replace refuses a name taken while it waited")
        << noReplace << false << take << EEXIST << source << other;
    QTest::newRow("exchange swaps two files") << exchange << true << nothing << 0 << target << source;
    // A failed exchange changes nothing: the source keeps its contents and the target is still
    // missing.
    QTest::newRow("exchange needs both") << exchange << false << nothing << ENOENT << source << gone;
    QTest::newRow("exchange needs both, one gone while it waited")
        << exchange << true << remove << ENOENT << source << gone;
}

void TestTestFs::renameFlags()
{
    QFETCH(unsigned, flags);
    QFETCH(bool, targetBefore);
    QFETCH(QString, meanwhile);
    QFETCH(int, error);
    QFETCH(QByteArray, sourceAfter);
    QFETCH(QByteArray, targetAfter);
    MOUNT_OR_SKIP(mount);
    const QDir root(mount.path());
    const QDir backing(mount.backing());
    QVERIFY(WriteFile(root.filePath(QStringLiteral("source")), "source"));
    if (targetBefore)
        QVERIFY(WriteFile(root.filePath(QStringLiteral("target")), "target"));

    const QByteArray from = Bytes(root.filePath(QStringLiteral("source")));
    const QByteArray to = Bytes(root.filePath(QStringLiteral("target")));
    int status = -1, statusError = 0;
    // Held before the thread starts; otherwise the rename could be over before the backing folder
    // is changed.
    if (!meanwhile.isEmpty())
        mount.holdRenames();
    {
        // The inner block ends the thread before `status` and `statusError` are read. They are
        // declared outside it, so they outlive the thread that writes them.
        HeldWork renaming(mount, [&] {
            status = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags);
            statusError = errno;
        });
        if (!meanwhile.isEmpty()) {
            // From here the rename waits inside the file system. The change is made in the backing
            // folder because the kernel keeps the mount's folder locked for the rename, and a
            // create or remove through the mount would wait behind it.
            QTRY_COMPARE(mount.renamesStarted(), 1);
            if (meanwhile == u"take target")
                QVERIFY(WriteFile(backing.filePath(QStringLiteral("target")), "other"));
            else
                QVERIFY(QFile::remove(backing.filePath(QStringLiteral("target"))));
            mount.releaseRenames();
        }
        QTRY_VERIFY(renaming.done());
    }
    // errno means something only after a failure, so a success is compared as 0.
    QCOMPARE(status == 0 ? 0 : statusError, error);
    QCOMPARE(ReadFile(backing.filePath(QStringLiteral("source"))), sourceAfter);
    QCOMPARE(ReadFile(backing.filePath(QStringLiteral("target"))), targetAfter);
    // Compared with each other and not with 1: where the target is taken or missing from the
    // start, the kernel can refuse the rename by itself, and it then never reaches the file
    // system.
    QCOMPARE(mount.renamesFinished(), mount.renamesStarted());
}

// The looks before each change matter as much as those after it. The kernel can remember a
// listing, a file, or that a name is missing, and only a name already asked for could give an old
// answer.
void TestTestFs::changesInTheBackingShowAtOnce()
{
    MOUNT_OR_SKIP(mount);
    const QDir root(mount.path());
    QCOMPARE(ReadFolder(mount.path()), QStringList());
    // Asks for the missing name first, so that a remembered "not there" would hide the file made
    // next.
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("late"))));
    QVERIFY(WriteFile(QDir(mount.backing()).filePath(QStringLiteral("late")), "1"));
    QCOMPARE(ReadFolder(mount.path()), QStringList{QStringLiteral("late f")});
    QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("late"))));
    QVERIFY(QFile::remove(QDir(mount.backing()).filePath(QStringLiteral("late"))));
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("late"))));
    QCOMPARE(ReadFolder(mount.path()), QStringList());
}

void TestTestFs::heldReadingWaitsAlone_data()
{
    // `held` builds the path that the test reads, `asked` is the same folder as spelled for
    // holdReadings(). For the root `held` is empty, and the path is the mount's with a slash after
    // it.
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("asked"); // as holdReadings() is given it
    QTest::addColumn<QString>("other"); // a folder read meanwhile

    QTest::newRow("a folder") << QStringLiteral("a") << QStringLiteral("a") << QStringLiteral("b");
    // Reading the parent meanwhile shows that a hold does not spread upwards; the root's row shows
    // the same for a folder below.
    QTest::newRow("a folder two down, asked with slashes")
        << QStringLiteral("a/deep") << QStringLiteral("/a/deep/") << QStringLiteral("a");
    QTest::newRow("the root") << QString() << QStringLiteral(".") << QStringLiteral("a");
}

void TestTestFs::heldReadingWaitsAlone()
{
    QFETCH(QString, held);
    QFETCH(QString, asked);
    QFETCH(QString, other);
    MOUNT_OR_SKIP(mount);
    const QDir root(mount.path());
    // "a" comes before "a/deep", since mkdir() makes one level only. Each folder gets a file named
    // after it: "in a", "in deep" and "in b".
    for (const QString& folder : {QStringLiteral("a"), QStringLiteral("a/deep"), QStringLiteral("b")}) {
        QVERIFY(root.mkdir(folder));
        QVERIFY(
            WriteFile(root.filePath(folder + QStringLiteral("/in ") + QFileInfo(folder).fileName()), "x"));
    }

    mount.holdReadings(asked);
    // Written by the thread and read only once done() is true; declared before `reading`, so that
    // it is still there if a failed check ends the case early.
    QStringList heldNames;
    const QString heldPath = mount.path() + u'/' + held;
    HeldWork reading(mount, [&] { heldNames = ReadFolder(heldPath); });
    // Waits until the reading has met the hold. Without this, done() could be false merely because
    // the thread had not yet begun.
    QTRY_COMPARE(mount.readingsHeld(), 1);

    // Meanwhile the rest of the file system answers: another folder, and a file in the held one.
    QStringList otherNames{QStringLiteral("in ") + QFileInfo(other).fileName() + QStringLiteral(" f")};
    if (other == u"a")
        otherNames.prepend(QStringLiteral("deep d"));
    QCOMPARE(ReadFolder(root.filePath(other)), otherNames);
    // In the first row this file lies in the held folder itself.
    QVERIFY(QFileInfo(root.filePath(QStringLiteral("a/in a"))).isFile());
    QVERIFY(!reading.done());

    mount.releaseReadings();
    QTRY_VERIFY(reading.done());
    // The held call must end with a real listing: no empty one, and no error passed off as a
    // result.
    QVERIFY(!heldNames.isEmpty());
    QVERIFY(!heldNames.first().startsWith(u"errno"));
    // Still 1: going on after the release is not counted as another hold.
    QCOMPARE(mount.readingsHeld(), 1);
    // Released, the folder reads at once again.
    QCOMPARE(ReadFolder(heldPath), heldNames);
    QCOMPARE(mount.readingsHeld(), 1);
}

// Shows that a new delay also reaches a rename that is already waiting, not just those that come
// later.
void TestTestFs::renameDelayWaits()
{
    MOUNT_OR_SKIP(mount);
    const QDir root(mount.path());
    QVERIFY(WriteFile(root.filePath(QStringLiteral("old")), "file"));
    // Long enough never to end by itself here: the case shortens it.
    mount.setRenameDelay(std::chrono::minutes(10));
    int status = -1;
    HeldWork renaming(mount, [&] {
        status = ::rename(Bytes(root.filePath(QStringLiteral("old"))).constData(),
                          Bytes(root.filePath(QStringLiteral("new"))).constData());
    });
    // Once started, the rename can be caught in the middle: it is counted as begun but not as
    // ended, and the backing folder still has the old name.
    QTRY_COMPARE(mount.renamesStarted(), 1);
    QCOMPARE(mount.renamesFinished(), 0);
    QVERIFY(QFileInfo::exists(QDir(mount.backing()).filePath(QStringLiteral("old"))));
    QVERIFY(!renaming.done());

    // QTRY_VERIFY waits five seconds unless told otherwise, far less than ten minutes, so a file
    // system that read the delay once at the start would fail here.
    mount.setRenameDelay(std::chrono::milliseconds(1));
    QTRY_VERIFY(renaming.done());
    QCOMPARE(status, 0);
    QCOMPARE(mount.renamesFinished(), 1);
    QCOMPARE(ReadFile(QDir(mount.backing()).filePath(QStringLiteral("new"))), QByteArray("file"));
}

void TestTestFs::heldRenamesWait()
{
    MOUNT_OR_SKIP(mount);
    const QDir root(mount.path());
    const QDir backing(mount.backing());
    // In two folders: the kernel lets one rename at a time into a folder (it locks the folder), so
    // that a second rename there, and a listing of it, wait for the first whatever the file system.
    QVERIFY(root.mkdir(QStringLiteral("x")));
    QVERIFY(root.mkdir(QStringLiteral("y")));
    QVERIFY(WriteFile(root.filePath(QStringLiteral("x/1")), "one"));
    QVERIFY(WriteFile(root.filePath(QStringLiteral("y/2")), "two"));
    mount.holdRenames();
    const auto renameTo = [&](const QString& from, const QString& to) {
        return ::rename(Bytes(root.filePath(from)).constData(), Bytes(root.filePath(to)).constData());
    };
    // Each thread writes a variable of its own. Both start at -1, so a rename that never returned
    // cannot pass for a success.
    int first = -1, second = -1;
    // Destroyed in reverse order, but the destructor of either lets all renames go, so neither
    // join waits for the other object.
    HeldWork firstRename(mount, [&] { first = renameTo(QStringLiteral("x/1"), QStringLiteral("x/один")); });
    HeldWork secondRename(mount, [&] { second = renameTo(QStringLiteral("y/2"), QStringLiteral("y/два")); });
    // Both wait side by side, and neither moved its file; other calls go on.
    QTRY_COMPARE(mount.renamesStarted(), 2);
    QCOMPARE(mount.renamesFinished(), 0);
    // The root is listed, not x or y, which the kernel keeps locked for the waiting renames.
    QCOMPARE(ReadFolder(mount.path()), (QStringList{QStringLiteral("x d"), QStringLiteral("y d")}));
    QVERIFY(QFileInfo::exists(backing.filePath(QStringLiteral("x/1"))));
    QVERIFY(QFileInfo::exists(backing.filePath(QStringLiteral("y/2"))));
    QVERIFY(!firstRename.done());
    QVERIFY(!secondRename.done());

    // One release has to let both go, not just the first in line.
    mount.releaseRenames();
    QTRY_VERIFY(firstRename.done() && secondRename.done());
    QCOMPARE(first, 0);
    QCOMPARE(second, 0);
    QCOMPARE(mount.renamesFinished(), 2);
    QCOMPARE(ReadFile(backing.filePath(QStringLiteral("x/один"))), QByteArray("one"));
    QCOMPARE(ReadFile(backing.filePath(QStringLiteral("y/два"))), QByteArray("two"));
}

void TestTestFs::endsWhileStillInUse_data()
{
    // The text chooses the branch in the test; the working directory is its last, the plain else.
    QTest::addColumn<QString>("use");

    QTest::newRow("a reading still held") << QStringLiteral("held reading");
    QTest::newRow("a rename still held") << QStringLiteral("held rename");
    QTest::newRow("a file still open") << QStringLiteral("open file");
    QTest::newRow("the working directory inside") << QStringLiteral("working directory");
}

// As a failed check leaves it: the fixture goes with its file system still in use, and still the
// mount, its folders and its process go.
void TestTestFs::endsWhileStillInUse()
{
    QFETCH(QString, use);
    // The working directory belongs to the whole process, so it is kept here and put back for the
    // cases that follow.
    const QString workingDirectory = QDir::currentPath();
    // Copied out of the fixture, as they are checked after it has gone.
    QString mountPoint, backing;
    qint64 process = 0;
    int openFile = -1;
    std::atomic<bool> workDone = false;
    std::jthread work; // joined after the fixture went: the fixture must let it go by itself
    {
        MOUNT_OR_SKIP(mount);
        mountPoint = mount.path();
        backing = mount.backing();
        process = mount.processId();
        QVERIFY(ProcessAlive(process));
        const QDir root(mount.path());
        QVERIFY(root.mkdir(QStringLiteral("sub")));
        QVERIFY(WriteFile(root.filePath(QStringLiteral("sub/file")), "x"));
        if (use == u"held reading") {
            mount.holdReadings(QStringLiteral("sub"));
            // A plain thread and not a HeldWork, whose destructor would release the hold and so
            // hide whether the fixture does. The path is captured by value because `root` goes
            // with the block while the thread may still run.
            work = std::jthread([&, path = root.filePath(QStringLiteral("sub"))] {
                ReadFolder(path);
                workDone = true;
            });
            // The block must not end before the call is really waiting, or there would be nothing
            // for the destructor to let go.
            QTRY_COMPARE(mount.readingsHeld(), 1);
        } else if (use == u"held rename") {
            mount.holdRenames();
            work = std::jthread([&, from = Bytes(root.filePath(QStringLiteral("sub/file"))),
                                 to = Bytes(root.filePath(QStringLiteral("sub/moved")))] {
                ::rename(from.constData(), to.constData());
                workDone = true;
            });
            QTRY_COMPARE(mount.renamesStarted(), 1);
        } else if (use == u"open file") {
            // An open file makes an ordinary unmount fail as busy, and so does a working directory
            // inside, in the branch below; these two rows need the lazy unmount.
            openFile = ::open(Bytes(root.filePath(QStringLiteral("sub/file"))).constData(), O_RDONLY);
            QVERIFY(openFile >= 0);
        } else {
            QVERIFY(QDir::setCurrent(root.filePath(QStringLiteral("sub"))));
        }
    }
    // The fixture has gone by now. The join returns only if its destructor let the waiting call
    // go; whether that call succeeded does not matter here.
    if (work.joinable()) {
        work.join();
        QVERIFY(workDone);
    }
    // Closed only now, so that the file was open all through the unmounting.
    if (openFile >= 0)
        ::close(openFile);
    // The process still stands in the detached folder, but the old path must no longer be given
    // for it.
    if (use == u"working directory")
        QVERIFY(QDir::currentPath() != mountPoint + QStringLiteral("/sub"));
    // Put back before the checks below, each of which can end the case.
    QDir::setCurrent(workingDirectory);
    // A lazily unmounted file system leaves this list at once, even while something still uses it.
    QVERIFY(!MountListed(mountPoint));
    QVERIFY(!QFileInfo::exists(mountPoint));
    QVERIFY(!QFileInfo::exists(backing));
    // As an ended process that nobody waited for still answers, this also asks that the fixture
    // has collected it.
    QVERIFY(!ProcessAlive(process));
}

void TestTestFs::skipsWithItsReason_data()
{
    // An empty device or program leaves the fixture its default. `reason` is only a part of the
    // expected text, since the fixture may add details to it.
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no device") << QStringLiteral("/dev/no-fuse-here") << QString()
                               << QStringLiteral("no /dev/no-fuse-here");
    QTest::newRow("no program") << QString() << QStringLiteral("/nonexistent/kvilton_testfs")
                                << QStringLiteral("/nonexistent/kvilton_testfs is not built");
    // This program is there and can be started, so it passes the look for a missing one, but it
    // ends at once with a failure and mounts nothing.
    QTest::newRow("a program that cannot mount")
        << QString() << QStringLiteral("/bin/false") << QStringLiteral("could not be mounted");
}

void TestTestFs::skipsWithItsReason()
{
    QFETCH(QString, device);
    QFETCH(QString, program);
    QFETCH(QString, reason);
    // The row that names its own device needs no real one and runs on every machine; the others
    // would get the reason about the device instead of the one they expect.
    if (device.isEmpty() && !QFileInfo::exists(QStringLiteral("/dev/fuse")))
        QSKIP("no /dev/fuse: the fixture stops at that before it tries the program");
    TestFuseMount mount({device, program});
    QVERIFY2(mount.skipReason().contains(reason), qPrintable(mount.skipReason()));
    QVERIFY(!mount.isMounted());
    // QProcess gives 0 when nothing is running, so a failed mount has left no process behind.
    QCOMPARE(mount.processId(), qint64(0));
}

// Runs with a QCoreApplication alone, so the tests need no display.
QTEST_GUILESS_MAIN(TestTestFs)
#include "test_testfs.moc"
