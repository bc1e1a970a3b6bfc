/*
 * Builds small trees in temporary folders and compares what two system calls say about the same
 * name, then tries to open a folder handle on several kinds of path. QTest calls each _data slot
 * first and then runs its test once per row, with QFETCH reading the row's columns by name. Every
 * row makes its own temporary folder, so rows share no files and may run in any order.
 */
#include "FileIdentity.h"
#include "FolderHandle.h"

#include "DiskFiles.h"
#include "TemporaryFolder.h"

#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// What stat and statx tell of one name is one identity, and a folder's handle opens as the batch
// needs it.
class TestFileIdentity : public QObject
{
    Q_OBJECT
private slots:
    void statAndStatxAgree_data();
    void statAndStatxAgree();
    void folderHandle_data();
    void folderHandle();
};

void TestFileIdentity::statAndStatxAgree_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("emptyFile");
    QTest::addColumn<int>("links");
    // The last column is the hard link count. file.txt has 2 because the test gives it a second
    // name, and an empty folder has 2 where the file system counts its name in the parent and its
    // own "." entry. The symbolic link leads to a folder but must not be reported as one.
    QTest::newRow("a file") << QByteArray("file.txt") << false << false << 2;
    QTest::newRow("an empty file") << QByteArray("empty") << false << true << 1;
    QTest::newRow("a folder") << QByteArray("folder") << true << false << 2;
    QTest::newRow("a link, not followed") << QByteArray("link") << false << false << 1;
}

void TestFileIdentity::statAndStatxAgree()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, folder);
    QFETCH(bool, emptyFile);
    QFETCH(int, links);
    const TemporaryFolder dir;
    QVERIFY(dir.isValid());
    const QByteArray root = dir.bytes();
    WriteFile(root + "/file.txt", "text");
    QCOMPARE(::link((root + "/file.txt").constData(), (root + "/second name").constData()), 0);
    WriteFile(root + "/empty", "");
    QVERIFY(MakeFolder(root + "/folder"));
    QCOMPARE(::symlink("folder", (root + "/link").constData()), 0);

    const QByteArray path = root + '/' + name;
    // Both calls must leave the last link unfollowed, lstat by nature and statx by
    // AT_SYMLINK_NOFOLLOW; otherwise the "link" row would compare the link with its target. statx
    // gives the device as separate major and minor numbers, so equal devices also show that they
    // are joined as st_dev is.
    struct stat byStat;
    QCOMPARE(::lstat(path.constData(), &byStat), 0);
    struct statx byStatx;
    QCOMPARE(::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &byStatx), 0);
    const FileIdentity a = IdentityOf(byStat);
    const FileIdentity b = IdentityOf(byStatx);
    QCOMPARE(b.device, a.device);
    QCOMPARE(b.inode, a.inode);
    QCOMPARE(b.links, a.links);
    QCOMPARE(a.device, byStat.st_dev);
    QCOMPARE(a.inode, byStat.st_ino);
    QCOMPARE(a.folder, folder);
    QCOMPARE(b.folder, folder);
    QCOMPARE(a.emptyFile, emptyFile);
    QCOMPARE(b.emptyFile, emptyFile);
    QCOMPARE(int(a.links), links);
}

void TestFileIdentity::folderHandle_data()
{
    // The NUL row passes its length, 6 + 1 + 11 = 18 bytes, because a QByteArray made from the
    // bare literal would end at the NUL.
    QTest::addColumn<QByteArray>("relative");
    QTest::addColumn<int>("error");
    QTest::newRow("a folder") << QByteArray("folder") << 0;
    QTest::newRow("a link to a folder") << QByteArray("link") << 0;
    QTest::newRow("a file") << QByteArray("file") << ENOTDIR;
    QTest::newRow("nothing") << QByteArray("missing") << ENOENT;
    // Cut at the NUL, the path would name another folder, one that is there.
    QTest::newRow("a NUL byte") << QByteArray("folder\0/../missing", 18) << EINVAL;
}

void TestFileIdentity::folderHandle()
{
    QFETCH(QByteArray, relative);
    QFETCH(int, error);
    const TemporaryFolder dir;
    QVERIFY(dir.isValid());
    const QByteArray root = dir.bytes();
    QVERIFY(MakeFolder(root + "/folder"));
    WriteFile(root + "/folder/inside", "x");
    WriteFile(root + "/file", "x");
    QCOMPARE(::symlink("folder", (root + "/link").constData()), 0);

    // Cleared so that an errno left by the setup cannot pass for the reason the open failed. It is
    // read below only when the handle is not open.
    errno = 0;
    const FileDescriptor handle = OpenFolderHandle(root + '/' + relative);
    QCOMPARE(handle.isOpen() ? 0 : errno, error);
    if (!handle.isOpen())
        return;
    // A handle for the *at calls, which finds names in the folder and reads nothing itself.
    QCOMPARE(::faccessat(handle.get(), "inside", F_OK, 0), 0);
    // A descriptor opened with O_PATH refuses read with EBADF, even on a folder, where an ordinary
    // one would give EISDIR.
    char byte;
    QCOMPARE(::read(handle.get(), &byte, 1), ssize_t(-1));
    QCOMPARE(errno, EBADF);
    QVERIFY(::fcntl(handle.get(), F_GETFD) & FD_CLOEXEC);
}

QTEST_GUILESS_MAIN(TestFileIdentity)

#include "test_fileidentity.moc"
