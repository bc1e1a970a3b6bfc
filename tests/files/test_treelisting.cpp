#include "TreeListing.h"

#include "DiskFiles.h"
#include "TemporaryFolder.h"

#include <QTest>

#include <unistd.h>

namespace {

QStringList TextsOf(const QList<TreeListing::Entry>& entries)
{
    QStringList texts;
    for (const TreeListing::Entry& entry : entries)
        texts << entry.text;
    return texts;
}

QByteArrayList PathsOf(const QList<TreeListing::Entry>& entries)
{
    QByteArrayList paths;
    for (const TreeListing::Entry& entry : entries)
        paths << entry.path;
    return paths;
}

} // namespace

// What the folder tree lists below a node, without the tree.
class TestTreeListing : public QObject
{
    Q_OBJECT
private slots:
    void subfoldersOnly();
    void subfoldersInTheOrderShown();
    void subfoldersByTheirBytes_data();
    void subfoldersByTheirBytes();
    void aFolderThatCannotBeRead();
    void volumes();
};

// Folders and links to folders; no files, no hidden folders, no links that lead nowhere or to files.
void TestTreeListing::subfoldersOnly()
{
    const TemporaryFolder folder;
    QVERIFY(folder.isValid());
    const QByteArray root = folder.bytes();
    QVERIFY(MakeFolder(root + "/photos"));
    QVERIFY(MakeFolder(root + "/.config"));
    WriteFile(root + "/notes.txt", "text");
    QCOMPARE(::symlink("photos", (root + "/to photos").constData()), 0);
    QCOMPARE(::symlink("notes.txt", (root + "/to notes").constData()), 0);
    QCOMPARE(::symlink("nowhere", (root + "/dangling").constData()), 0);

    const QList<TreeListing::Entry> found = TreeListing::Subfolders(root);
    QCOMPARE(TextsOf(found), QStringList({QStringLiteral("photos"), QStringLiteral("to photos")}));
    QCOMPARE(PathsOf(found), QByteArrayList({root + "/photos", root + "/to photos"}));
}

// As a file manager shows them: case aside, numbers by their value.
void TestTreeListing::subfoldersInTheOrderShown()
{
    const TemporaryFolder folder;
    QVERIFY(folder.isValid());
    const QByteArray root = folder.bytes();
    for (const char* name : {"Beta", "alpha", "10", "9", "Gamma 2", "gamma 10"})
        QVERIFY(MakeFolder(root + '/' + name));

    QCOMPARE(TextsOf(TreeListing::Subfolders(root)),
             QStringList({QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("alpha"),
                          QStringLiteral("Beta"), QStringLiteral("Gamma 2"), QStringLiteral("gamma 10")}));
}

void TestTreeListing::subfoldersByTheirBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("Cyrillic") << QByteArray("Фото") << QStringLiteral("Фото");
    QTest::newRow("bytes that are not UTF-8") << QByteArray("old\xff") << QStringLiteral("old\uFFFD");
    QTest::newRow("a character beyond the basic plane")
        << QByteArray("\xf0\x9f\x93\xb7") << QString::fromUtf8("\xf0\x9f\x93\xb7");
}

// The path is the name's own bytes, the text its decoding; a folder given with a "/" at its end is
// not given a second.
void TestTreeListing::subfoldersByTheirBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, text);
    const TemporaryFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(MakeFolder(folder.bytes() + '/' + name));

    for (const QByteArray& given : {folder.bytes(), folder.bytes() + '/'}) {
        const QList<TreeListing::Entry> found = TreeListing::Subfolders(given);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].text, text);
        QCOMPARE(found[0].path, folder.bytes() + '/' + name);
    }
}

void TestTreeListing::aFolderThatCannotBeRead()
{
    const TemporaryFolder folder;
    QVERIFY(folder.isValid());
    WriteFile(folder.bytes() + "/file", "");
    QVERIFY(TreeListing::Subfolders(folder.bytes() + "/missing").isEmpty());
    QVERIFY(TreeListing::Subfolders(folder.bytes() + "/file").isEmpty());
}

// The root first, then the volumes that hold a user's data, by label where there is one.
void TestTreeListing::volumes()
{
    const QList<MountedVolume> mounted =
        MountedVolume::Parse("22 1 254:1 / / rw - ext4 /dev/vda1 rw\n"
                             "23 22 0:21 / /proc rw - proc proc rw\n"
                             "24 22 8:17 / /media/user/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
                             "25 22 8:2 / /boot/efi rw - vfat /dev/sda2 rw\n"
                             "29 22 8:33 / /data rw - xfs /dev/sdc1 rw\n"
                             "30 22 8:34 / /mnt/\xd0\x94\xff rw - ext4 /dev/sdc2 rw\n");
    const QHash<QByteArray, QString> labels{{"/dev/sdc1", QStringLiteral("Данные")}};

    const QList<TreeListing::Entry> found = TreeListing::Volumes(mounted, labels);
    QCOMPARE(TextsOf(found), QStringList({QStringLiteral("/"), QStringLiteral("/media/user/USB STICK"),
                                          QStringLiteral("Данные"), QStringLiteral("/mnt/Д\uFFFD")}));
    QCOMPARE(PathsOf(found), QByteArrayList({"/", "/media/user/USB STICK", "/data", "/mnt/\xd0\x94\xff"}));
    // This machine's own: the root always first.
    QCOMPARE(TreeListing::Volumes().value(0).path, QByteArray("/"));
}

QTEST_GUILESS_MAIN(TestTreeListing)

#include "test_treelisting.moc"
