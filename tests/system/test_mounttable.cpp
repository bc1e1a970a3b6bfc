/*
 * Tests the reading of the kernel's mount table in two ways. Fixed lines go through Parse and
 * Unescape, which need no real mounts, and every expected field is spelled out. Then the live
 * table is searched by the mount id that statx reports for a folder, so two independent sources in
 * the kernel have to agree. The live tests skip themselves where statx gives no id, where a chroot
 * hides the mount, or where binding a folder is not permitted.
 */
#include "MountTable.h"

#include "DiskFiles.h"
#include "TemporaryFolder.h"

#include <QTest>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(MountEntry)

namespace {

// This process's mount id of `path`, 0 where statx does not tell it.
quint64 MountIdOf(const QByteArray& path)
{
    // The mask has to be checked even when the call succeeds, because a kernel that does not know
    // STATX_MNT_ID leaves the bit unset and the id field is then meaningless. Flags of 0 follow a
    // link, so the id is that of the mount its target is on.
    struct statx info;
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_MNT_ID, &info) != 0 || !(info.stx_mask & STATX_MNT_ID))
        return 0;
    return info.stx_mnt_id;
}

// A folder bound (mount --bind) to another for the life of the object; undone however the test
// ends.
class BindMount
{
public:
    // Failure is recorded and not reported from here, so that the test can skip with the reason.
    // errno is read straight after mount, before another call can change it.
    BindMount(const QByteArray& from, const QByteArray& onto) : onto_(onto)
    {
        if (::mount(from.constData(), onto.constData(), nullptr, MS_BIND, nullptr) == 0)
            bound_ = true;
        else
            whyNot_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~BindMount()
    {
        // MNT_DETACH takes the mount out of the tree at once even if something still uses it,
        // where a plain unmount would fail with EBUSY and leave it behind.
        if (bound_)
            ::umount2(onto_.constData(), MNT_DETACH);
    }
    // A copy would unmount the same path a second time when destroyed.
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool isBound() const { return bound_; }
    QString whyNot() const { return whyNot_; }

private:
    QByteArray onto_;
    bool bound_ = false;
    QString whyNot_;
};

} // namespace

class TestMountTable : public QObject
{
    Q_OBJECT
private slots:
    void readsALine_data();
    void readsALine();
    void leavesOutWhatIsNoLine_data();
    void leavesOutWhatIsNoLine();
    void unescapes_data();
    void unescapes();
    void keepsTheTablesOrder();
    void findsThisProcesssMounts();
    void readsABindMountWithEscapedNames();
};

void TestMountTable::readsALine_data()
{
    // The fields in a line are the mount id, the parent's id, the device, the root, the mount
    // point and the options, then any number of optional fields up to a lone "-", and after it the
    // type, the source and further options. Since the optional part varies from none to four here,
    // the type and source can only be found from the separator and not by a fixed position.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<MountEntry>("expected");

    QTest::newRow("the root, one optional field")
        << QByteArray("22 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw,errors=remount-ro")
        << MountEntry{22, 1, "254:1", "/", "/", "ext4", "/dev/vda1"};
    QTest::newRow("no optional field")
        << QByteArray("31 22 0:27 / /run/user/1000 rw,nosuid,nodev - tmpfs tmpfs rw,size=1612336k")
        << MountEntry{31, 22, "0:27", "/", "/run/user/1000", "tmpfs", "tmpfs"};
    QTest::newRow("several optional fields")
        << QByteArray(
               "45 30 8:17 / /mnt/copy rw shared:7 master:3 propagate_from:2 unbindable - xfs /dev/sdb1 rw")
        << MountEntry{45, 30, "8:17", "/", "/mnt/copy", "xfs", "/dev/sdb1"};
    // The doubled backslash is C++ spelling; the line itself holds \040, the kernel's octal form
    // of a space. Without that escape the space would split the mount point into two fields.
    QTest::newRow("a space in the mount point")
        << QByteArray(
               "24 22 8:17 / /media/user/USB\\040STICK rw,nosuid shared:40 - vfat /dev/sdb1 rw,uid=1000")
        << MountEntry{24, 22, "8:17", "/", "/media/user/USB STICK", "vfat", "/dev/sdb1"};
    QTest::newRow("a tab in the mount point")
        << QByteArray("25 22 8:18 / /mnt/a\\011b rw - ext4 /dev/sdb2 rw")
        << MountEntry{25, 22, "8:18", "/", "/mnt/a\tb", "ext4", "/dev/sdb2"};
    QTest::newRow("a line end in the mount point")
        << QByteArray("26 22 8:19 / /mnt/first\\012second rw - ext4 /dev/sdb3 rw")
        << MountEntry{26, 22, "8:19", "/", "/mnt/first\nsecond", "ext4", "/dev/sdb3"};
    QTest::newRow("a backslash in the mount point")
        << QByteArray("27 22 8:20 / /mnt/back\\134slash rw - ext4 /dev/sdb4 rw")
        << MountEntry{27, 22, "8:20", "/", "/mnt/back\\slash", "ext4", "/dev/sdb4"};
    QTest::newRow("every escape at once, one after the other")
        << QByteArray("28 22 8:21 / /mnt/\\040\\011\\012\\134 rw - ext4 /dev/sdb5 rw")
        << MountEntry{28, 22, "8:21", "/", "/mnt/ \t\n\\", "ext4", "/dev/sdb5"};
    QTest::newRow("a bind mount of a folder with a space")
        << QByteArray(
               "40 22 254:1 /home/user/My\\040Files /srv/shared rw,relatime shared:1 - ext4 /dev/vda1 rw")
        << MountEntry{40, 22, "254:1", "/home/user/My Files", "/srv/shared", "ext4", "/dev/vda1"};
    QTest::newRow("a FUSE subtype, a source with a space")
        << QByteArray("52 22 0:48 / /home/user/remote rw,nosuid,nodev,relatime - fuse.sshfs "
                      "user@host:/home/user/my\\040files rw,user_id=1000,group_id=1000")
        << MountEntry{
               52, 22, "0:48", "/", "/home/user/remote", "fuse.sshfs", "user@host:/home/user/my files"};
    QTest::newRow("a FUSE disk")
        << QByteArray("60 22 8:33 / /media/user/Disk rw,nosuid,nodev shared:300 - fuseblk /dev/sdc1 "
                      "rw,user_id=0,group_id=0,allow_other,blksize=4096")
        << MountEntry{60, 22, "8:33", "/", "/media/user/Disk", "fuseblk", "/dev/sdc1"};
    QTest::newRow("a source that is a name, with a space")
        << QByteArray("61 22 0:50 / /mnt/box rw - fuse.rclone my\\040box: rw")
        << MountEntry{61, 22, "0:50", "/", "/mnt/box", "fuse.rclone", "my box:"};
}

void TestMountTable::readsALine()
{
    QFETCH(QByteArray, line);
    QFETCH(MountEntry, expected);
    // The line end is added as the table has it. Other tests pass a last line without one, so both
    // forms must be read.
    const QList<MountEntry> mounts = MountTable::Parse(line + '\n');
    QCOMPARE(mounts.size(), 1);
    const MountEntry& mount = mounts.front();
    QCOMPARE(mount.id, expected.id);
    QCOMPARE(mount.parentId, expected.parentId);
    QCOMPARE(mount.device, expected.device);
    QCOMPARE(mount.root, expected.root);
    QCOMPARE(mount.mountPoint, expected.mountPoint);
    QCOMPARE(mount.type, expected.type);
    QCOMPARE(mount.source, expected.source);
}

void TestMountTable::leavesOutWhatIsNoLine_data()
{
    // Such a line must give no entry at all instead of one with empty or shifted fields. The row
    // cut after the separator still has a type but no source, which is already too little.
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("an empty line") << QByteArray("");
    QTest::newRow("no separator") << QByteArray("22 1 254:1 / / rw,relatime shared:1 ext4 /dev/vda1 rw");
    QTest::newRow("cut after the separator") << QByteArray("22 1 254:1 / / rw shared:1 - ext4");
    QTest::newRow("too few fields before the separator") << QByteArray("22 1 254:1 / - ext4 /dev/vda1 rw");
    QTest::newRow("a mount id that is no number") << QByteArray("x 1 254:1 / / rw - ext4 /dev/vda1 rw");
    QTest::newRow("text") << QByteArray("not a line of the table");
}

void TestMountTable::leavesOutWhatIsNoLine()
{
    QFETCH(QByteArray, line);
    QVERIFY(MountTable::Parse(line).isEmpty());
}

void TestMountTable::unescapes_data()
{
    // An escape is a backslash and exactly three octal digits; anything else stays as written, so
    // \04 and \089 come back unchanged. Each escape gives one byte and not one character: \320 is
    // 3*64 + 2*8 = 208, or 0xD0, and \224 is 148, or 0x94, which together make a single Cyrillic
    // letter in UTF-8.
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("nothing escaped") << QByteArray("/mnt/data") << QByteArray("/mnt/data");
    QTest::newRow("a space") << QByteArray("a\\040b") << QByteArray("a b");
    QTest::newRow("a byte beyond ASCII") << QByteArray("\\320\\224") << QByteArray("\xd0\x94");
    QTest::newRow("a backslash not followed by three octal digits")
        << QByteArray("a\\04") << QByteArray("a\\04");
    QTest::newRow("a backslash and a digit that is not octal") << QByteArray("\\089") << QByteArray("\\089");
    QTest::newRow("a backslash at the end") << QByteArray("a\\") << QByteArray("a\\");
    // The text must be decoded in one pass. \134 becomes a backslash and the digits 040 after it
    // stay digits; a second pass would take the result for an escape and turn it into a space.
    QTest::newRow("an escaped backslash before digits") << QByteArray("\\134040") << QByteArray("\\040");
}

void TestMountTable::unescapes()
{
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, text);
    QCOMPARE(MountTable::Unescape(field), text);
}

void TestMountTable::keepsTheTablesOrder()
{
    // The ids run 22, 24, 23, so sorting by id would show. The bad line in the middle has to be
    // dropped without ending the parse or disturbing its neighbours.
    const QList<MountEntry> mounts = MountTable::Parse("22 1 254:1 / / rw - ext4 /dev/vda1 rw\n"
                                                       "not a line\n"
                                                       "24 22 0:21 / /proc rw - proc proc rw\n"
                                                       "23 22 0:22 / /sys rw - sysfs sysfs rw");
    QCOMPARE(mounts.size(), 3);
    QCOMPARE(mounts[0].mountPoint, QByteArray("/"));
    QCOMPARE(mounts[1].mountPoint, QByteArray("/proc"));
    QCOMPARE(mounts[2].mountPoint, QByteArray("/sys"));
}

// The mount a folder is on, by its id, is in this process's own table, and holds the folder.
void TestMountTable::findsThisProcesssMounts()
{
    const TemporaryFolder folder;
    QVERIFY(folder.isValid());
    const quint64 id = MountIdOf(folder.bytes());
    if (id == 0)
        QSKIP("statx tells no mount id here");
    const std::optional<MountEntry> mount = MountTable::Find(id);
    // A chroot's table lists no mount above its root, whose folders are then on none it shows.
    const QList<MountEntry> all = MountTable::Read();
    // Skips only when both are true: the id was not found and no listed mount is at "/". If a root
    // mount is listed, a missing id is a real failure and falls to the QVERIFY below.
    if (!mount &&
        std::none_of(all.begin(), all.end(), [](const MountEntry& m) { return m.mountPoint == "/"; }))
        QSKIP("this process's mount table shows no mount at its root (a chroot)");
    QVERIFY(mount);
    QCOMPARE(mount->id, id);
    QVERIFY(!mount->type.isEmpty());
    char real[PATH_MAX];
    // The table holds paths with links resolved, so the folder's path must be resolved too before
    // the two can be compared. realpath requires a buffer of at least PATH_MAX bytes when it is
    // given one.
    QVERIFY(::realpath(folder.bytes().constData(), real));
    const QByteArray path(real);
    // The slash is added so that a mount at /mnt/a does not seem to hold /mnt/ab. "/" needs its
    // own case, because with a slash added it would be "//", with which no resolved path begins.
    QVERIFY2(mount->mountPoint == "/" || path == mount->mountPoint ||
                 path.startsWith(mount->mountPoint + '/'),
             (path + " is not on " + mount->mountPoint).constData());
    bool listed = false;
    for (const MountEntry& each : MountTable::Read())
        listed = listed || each.id == id;
    QVERIFY(listed);
    // 0 is what MountIdOf returns for "not known", so it must never match an entry.
    QVERIFY(!MountTable::Find(0));
}

// The kernel's own table, for a mount whose mount point and root hold every character it escapes.
void TestMountTable::readsABindMountWithEscapedNames()
{
    const TemporaryFolder folder;
    QVERIFY(folder.isValid());
    char real[PATH_MAX];
    QVERIFY(::realpath(folder.bytes().constData(), real));
    const QByteArray base(real);
    // Between them the two names hold a space, a backslash, a tab and a line end. The source
    // folder's name shows up in the entry's root field and the target's in its mount point, so
    // both fields are tested for unescaping.
    const QByteArray from = base + "/my files\\with\ttab";
    const QByteArray onto = base + "/bound here\nand there";
    QVERIFY(MakeFolder(from));
    QVERIFY(MakeFolder(onto));
    // Declared after the temporary folder and so destroyed before it: the mount is undone first,
    // on every way out of the function, including a failed check or a skip.
    const BindMount bound(from, onto);
    if (!bound.isBound())
        QSKIP(qPrintable(QStringLiteral("no bind mount here (needs root): %1").arg(bound.whyNot())));
    const quint64 id = MountIdOf(onto);
    if (id == 0)
        QSKIP("statx tells no mount id here");

    const std::optional<MountEntry> mount = MountTable::Find(id);
    QVERIFY(mount);
    QCOMPARE(mount->mountPoint, onto);
    // The root is the folder's path within its own file system, which ends as the path here does.
    QVERIFY2(mount->root.endsWith("/my files\\with\ttab"), mount->root.constData());
    // A bind mount shows the same file system at a second place, so its type must equal that of
    // the mount the base folder is on, whatever that is on this machine.
    const std::optional<MountEntry> under = MountTable::Find(MountIdOf(base));
    QVERIFY(under);
    QCOMPARE(mount->type, under->type);
}

QTEST_GUILESS_MAIN(TestMountTable)

#include "test_mounttable.moc"
