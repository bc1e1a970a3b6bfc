/*
 * Looks up file system rules by three routes: from the mount table's type, from the rules' own
 * type name, and from an open folder descriptor. The first two are driven by tables of rows, the
 * third by a real temporary folder. The routes are tied together by feeding the type one of them
 * reports back into the lookup by name, which must lead to the same kind. A new kind therefore
 * needs a type name that can be looked up again.
 */
#include "FileSystemRules.h"

#include "TemporaryFolder.h"

#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// Lets QTest carry the enum in a data column; it has to stand at global scope and before the first
// addColumn or QFETCH that uses it.
Q_DECLARE_METATYPE(FileSystemKind)

class TestFileSystemKind : public QObject
{
    Q_OBJECT
private slots:
    void fromAMountsType_data();
    void fromAMountsType();
    void byTheNameItIsGiven_data();
    void byTheNameItIsGiven();
    void ofAFolder();
};

// The mount table's type of a mount, as the kernel writes it, to the kind and the name the rules
// give it.
void TestFileSystemKind::fromAMountsType_data()
{
    // The type column is the rules' own name, which may differ from the mount's: "fuse.exfat"
    // becomes "exfat-fuse", so that it is not mistaken for the kernel's "exfat". Other FUSE
    // subtypes just lose their "fuse." prefix, as "fuse.rclone" becomes "rclone".
    QTest::addColumn<QByteArray>("mountType");
    QTest::addColumn<FileSystemKind>("kind");
    QTest::addColumn<QByteArray>("type");
    using enum FileSystemKind;
    QTest::newRow("ext4") << QByteArray("ext4") << Ext4 << QByteArray("ext4");
    QTest::newRow("btrfs") << QByteArray("btrfs") << Btrfs << QByteArray("btrfs");
    QTest::newRow("xfs") << QByteArray("xfs") << Xfs << QByteArray("xfs");
    QTest::newRow("tmpfs") << QByteArray("tmpfs") << Tmpfs << QByteArray("tmpfs");
    QTest::newRow("a container's root") << QByteArray("overlay") << Overlay << QByteArray("overlay");
    QTest::newRow("vfat, the kernel's") << QByteArray("vfat") << Vfat << QByteArray("vfat");
    QTest::newRow("exfat, the kernel's") << QByteArray("exfat") << Exfat << QByteArray("exfat");
    QTest::newRow("ntfs3, the kernel's") << QByteArray("ntfs3") << Ntfs3 << QByteArray("ntfs3");
    QTest::newRow("exFAT through FUSE") << QByteArray("fuse.exfat") << ExfatFuse << QByteArray("exfat-fuse");
    QTest::newRow("NTFS through FUSE") << QByteArray("fuse.ntfs") << Ntfs3g << QByteArray("ntfs-3g");
    QTest::newRow("FAT through FUSE") << QByteArray("fuse.fusefat") << Fusefat << QByteArray("fusefat");
    QTest::newRow("sshfs") << QByteArray("fuse.sshfs") << Sshfs << QByteArray("sshfs");
    QTest::newRow("a FUSE disk, its disk not looked at")
        << QByteArray("fuseblk") << Fuseblk << QByteArray("fuseblk");
    QTest::newRow("FUSE without a subtype") << QByteArray("fuse") << Fuse << QByteArray("fuse");
    QTest::newRow("FUSE with an empty subtype") << QByteArray("fuse.") << Fuse << QByteArray("fuse");
    QTest::newRow("a FUSE subtype that begins with fuse")
        << QByteArray("fuse.fuseiso") << Fuse << QByteArray("fuseiso");
    QTest::newRow("a FUSE subtype of no known kind")
        << QByteArray("fuse.rclone") << Other << QByteArray("rclone");
    QTest::newRow("a network file system of no known kind")
        << QByteArray("nfs4") << Other << QByteArray("nfs4");
    QTest::newRow("nothing") << QByteArray("") << Other << QByteArray("");
}

void TestFileSystemKind::fromAMountsType()
{
    QFETCH(QByteArray, mountType);
    QFETCH(FileSystemKind, kind);
    QFETCH(QByteArray, type);
    const FileSystemRules rules = FileSystemRules::ForMount(mountType);
    QCOMPARE(rules.kind(), kind);
    QCOMPARE(rules.type(), type);
    // The rules of a kind are the same however it was found.
    const FileSystemRules named = FileSystemRules::ForType(type);
    // This round trip sets a demand on the names. "fuse.fuseiso" gives kind Fuse and type
    // "fuseiso", so looking up "fuseiso" by name has to give Fuse as well, though no rule names it
    // exactly.
    QCOMPARE(named.kind(), kind);
    QCOMPARE(named.unit(), rules.unit());
    QCOMPARE(named.caseSensitive(), rules.caseSensitive());
    QCOMPARE(named.takesNoReplaceFlag(), rules.takesNoReplaceFlag());
    QCOMPARE(named.takesHardLinks(), rules.takesHardLinks());
}

void TestFileSystemKind::byTheNameItIsGiven_data()
{
    // Here the input is taken as the rules' name and not as a mount type, and type() must return
    // it unchanged. "fuse.sshfs" shows the difference: ForMount cuts it to "sshfs" and finds
    // Sshfs, while ForType keeps the whole text and finds only the general Fuse.
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<FileSystemKind>("kind");
    using enum FileSystemKind;
    QTest::newRow("a kernel's driver") << QByteArray("ext4") << Ext4;
    QTest::newRow("a FUSE one, named as the rules name it") << QByteArray("exfat-fuse") << ExfatFuse;
    QTest::newRow("the kernel's exfat is not the FUSE one") << QByteArray("exfat") << Exfat;
    QTest::newRow("the mount table's FUSE type is not a name") << QByteArray("fuse.sshfs") << Fuse;
    QTest::newRow("statfs's number of one not known") << QByteArray("0x1234") << Other;
    QTest::newRow("names are told apart in case") << QByteArray("EXT4") << Other;
}

void TestFileSystemKind::byTheNameItIsGiven()
{
    QFETCH(QByteArray, type);
    QFETCH(FileSystemKind, kind);
    QCOMPARE(FileSystemRules::ForType(type).kind(), kind);
    QCOMPARE(FileSystemRules::ForType(type).type(), type);
}

// The tests' own folder is on a file system the rules name; its kind is the one of that name.
void TestFileSystemKind::ofAFolder()
{
    const TemporaryFolder folder;
    QVERIFY(folder.isValid());
    // O_PATH is enough here, since the descriptor only has to identify the folder. It is closed
    // before the checks because a failing QVERIFY returns from the function at once and would
    // leave it open.
    const int fd = ::open(folder.bytes().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const FileSystemRules rules = FileSystemRules::Of(fd);
    ::close(fd);
    QVERIFY(!rules.type().isEmpty());
    QCOMPARE(rules.kind(), FileSystemRules::ForType(rules.type()).kind());
}

QTEST_GUILESS_MAIN(TestFileSystemKind)

#include "test_filesystemkind.moc"
