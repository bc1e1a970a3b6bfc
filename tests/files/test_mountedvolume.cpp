/*
 * Checks how mounted volumes are read from a kernel mount table, which of them count as holding
 * the user's data, and how a volume finds its label. The first two tests parse the fixed text
 * kTable and pick volumes by index, so its lines must keep their order. The label test builds a
 * small folder of links in a temporary place, turns it into a table by device and looks volumes up
 * in it, so no real disks are touched.
 */
#include "MountedVolume.h"

#include "DiskFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// A mount table as the kernel writes it, with the lines a desktop machine has.
static const char kTable[] =
    "22 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 8:17 / /media/user/USB\\040STICK rw,nosuid shared:40 - vfat /dev/sdb1 rw,uid=1000\n"
    "25 22 8:2 / /boot/efi rw shared:5 - vfat /dev/sda2 rw\n"
    "26 22 7:0 / /snap/core/1 ro shared:7 - squashfs /dev/loop0 ro\n"
    "27 22 0:50 / /mnt/share rw - nfs4 server:/export rw\n"
    "28 22 0:51 / /home/user/phone rw,nosuid - fuse.jmtpfs jmtpfs rw\n"
    "29 22 8:33 / /data rw,relatime - xfs /dev/sdc1 rw\n"
    "30 22 8:34 / /mnt/back\\134slash\\011tab rw - ext4 /dev/sdc2 rw\n"
    "not a line of the table\n";

class TestMountedVolume : public QObject
{
    Q_OBJECT
private slots:
    void parsesTheTable();
    void volumesThatHoldUserData_data();
    void volumesThatHoldUserData();
    void labelsByDevice();
};

void TestMountedVolume::parsesTheTable()
{
    // Ten lines give nine volumes: the last does not have the form of a table line and is left out
    // without spoiling the rest.
    const QList<MountedVolume> volumes = MountedVolume::Parse(kTable);
    QCOMPARE(volumes.size(), 9);
    QCOMPARE(volumes[0].mountPoint, QByteArray("/"));
    QCOMPARE(volumes[0].device, QByteArray("/dev/vda1"));
    QCOMPARE(volumes[0].fileSystem, QByteArray("ext4"));
    // Optional fields before the separator, and escaped spaces, tabs and backslashes.
    QCOMPARE(volumes[2].mountPoint, QByteArray("/media/user/USB STICK"));
    QCOMPARE(volumes[2].fileSystem, QByteArray("vfat"));
    // This line has no optional fields before the separator, and its device is not a path.
    QCOMPARE(volumes[5].device, QByteArray("server:/export"));
    // The table writes special characters as a backslash and three octal digits: 134 is the
    // backslash itself and 011 the tab.
    QCOMPARE(volumes[8].mountPoint, QByteArray("/mnt/back\\slash\ttab"));
}

void TestMountedVolume::volumesThatHoldUserData_data()
{
    // An index into the parsed volumes, counted from 0 as in kTable.
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("holdsUserData");
    QTest::newRow("the root, shown on its own") << 0 << false;
    QTest::newRow("a pseudo file system") << 1 << false;
    QTest::newRow("a USB stick") << 2 << true;
    // It is vfat like the USB stick above, so the file system alone cannot tell the two apart.
    QTest::newRow("the boot partition") << 3 << false;
    QTest::newRow("a snap") << 4 << false;
    QTest::newRow("a network share") << 5 << false;
    QTest::newRow("a phone through FUSE") << 6 << false;
    QTest::newRow("a data disk") << 7 << true;
}

void TestMountedVolume::volumesThatHoldUserData()
{
    QFETCH(int, line);
    QFETCH(bool, holdsUserData);
    QCOMPARE(MountedVolume::Parse(kTable).at(line).holdsUserData(), holdsUserData);
}

// udev's links by label, with the label's unsafe characters written as \xHH.
void TestMountedVolume::labelsByDevice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(MakeFolder(root + "/by-label"));
    // Ordinary files stand in for the device nodes, which is enough for links to point at.
    WriteFile(root + "/sdb1", QByteArray());
    WriteFile(root + "/sdc1", QByteArray());
    // One link is relative, and so counts from by-label, as udev writes them; the other is
    // absolute. The doubled backslash leaves a literal \x20 in the file name, to be decoded to a
    // space.
    QCOMPARE(::symlink("../sdb1", (root + "/by-label/USB\\x20STICK").constData()), 0);
    QCOMPARE(::symlink((root + "/sdc1").constData(), (root + "/by-label/Данные").constData()), 0);

    const QHash<QByteArray, QString> labels = MountedVolume::Labels(root + "/by-label");
    QCOMPARE(labels.size(), 2);
    MountedVolume stick{"/media/stick", root + "/sdb1", "vfat"};
    // A roundabout path to sdc1. It has to be resolved before the lookup, since as plain text it
    // differs from the link's target.
    MountedVolume data{"/data", root + "/by-label/../sdc1", "ext4"};
    // No link points to this device, so its label comes back empty.
    MountedVolume other{"/other", root + "/sdd1", "ext4"};
    QCOMPARE(stick.labelIn(labels), QStringLiteral("USB STICK"));
    QCOMPARE(data.labelIn(labels), QStringLiteral("Данные"));
    QCOMPARE(other.labelIn(labels), QString());
}

QTEST_GUILESS_MAIN(TestMountedVolume)
#include "test_mountedvolume.moc"
