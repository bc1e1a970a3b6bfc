/*
 * Walks real folders through an open descriptor and compares the entries with what was put there.
 * The loop is the same throughout: next() moves to an entry, name(), isFolder() and isHidden()
 * describe the current one, and once next() has returned false, error() tells the end of the
 * folder, 0, from a failed read. The tests open the descriptor and close it themselves after the
 * walk.
 */
#include "FolderEntries.h"

#include "DiskFiles.h"
#include "TemporaryFolder.h"

#include <QTest>

#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Every entry of a folder, by name, with whether it counts as a folder.
std::map<QByteArray, bool> entriesOf(const QByteArray& folder, int* error = nullptr)
{
    // Keyed by raw bytes, so names that are not UTF-8 compare exactly and the order in which the
    // kernel lists entries does not matter. If the folder cannot be opened, the map is empty and
    // *error is left as it was.
    std::map<QByteArray, bool> found;
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return found;
    FolderEntries entries(fd);
    while (entries.next())
        found[entries.name().toByteArray()] = entries.isFolder();
    if (error)
        *error = entries.error();
    ::close(fd);
    return found;
}

} // namespace

class TestFolderEntries : public QObject
{
    Q_OBJECT
private slots:
    void typesOfEntries();
    void hiddenEntriesAreMarked();
    void manyEntriesAcrossBlocks();
    void readThatFailsGivesItsError();
};

// Folders by the type the directory read gives; links by what they lead to.
void TestFolderEntries::typesOfEntries()
{
    TemporaryFolder dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(MakeFolder(root + "/folder"));
    WriteFile(root + "/file.txt", "x");
    WriteFile(root + "/\xff\xfe not UTF-8", "x");
    QCOMPARE(::symlink("folder", (root + "/link to folder").constData()), 0);
    QCOMPARE(::symlink("file.txt", (root + "/link to file").constData()), 0);
    // Neither of these two links can be followed: one target does not exist, and "knot" leads to
    // itself, which ends in ELOOP. Both must still be listed, as entries that are not folders, and
    // must not end the walk.
    QCOMPARE(::symlink("nowhere", (root + "/dangling").constData()), 0);
    QCOMPARE(::symlink("knot", (root + "/knot").constData()), 0);

    const std::map<QByteArray, bool> expected{
        {"folder", true},         {"file.txt", false},     {"\xff\xfe not UTF-8", false},
        {"link to folder", true}, {"link to file", false}, {"dangling", false},
        {"knot", false},
    };
    QCOMPARE(entriesOf(root), expected);
}

void TestFolderEntries::hiddenEntriesAreMarked()
{
    TemporaryFolder dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(MakeFolder(root + "/.hidden folder"));
    WriteFile(root + "/.hidden", "x");
    WriteFile(root + "/shown", "x");
    const int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    FolderEntries entries(fd);
    std::map<QByteArray, bool> hidden;
    while (entries.next())
        hidden[entries.name().toByteArray()] = entries.isHidden();
    ::close(fd);
    // "." and ".." are not entries.
    QCOMPARE(hidden,
             (std::map<QByteArray, bool>{{".hidden folder", true}, {".hidden", true}, {"shown", false}}));
}

// More entries than one block of the read holds.
void TestFolderEntries::manyEntriesAcrossBlocks()
{
    TemporaryFolder dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    // Long names fill the read's buffer sooner: 3000 names of 201 to 204 bytes come to over
    // 600,000 bytes, while each stays under the usual limit of 255.
    const QByteArray longPart(200, 'n');
    for (int i = 0; i < 3000; ++i)
        WriteFile(root + "/" + longPart + QByteArray::number(i), QByteArray());
    QVERIFY(MakeFolder(root + "/sub"));
    // Starts at a value no successful walk gives, so the check for 0 also fails if the folder
    // could not be opened and nothing was stored.
    int error = -1;
    const std::map<QByteArray, bool> found = entriesOf(root, &error);
    QCOMPARE(error, 0);
    QCOMPARE(found.size(), size_t(3001));
    QCOMPARE(found.at("sub"), true);
    QCOMPARE(found.at(longPart + "2999"), false);
}

void TestFolderEntries::readThatFailsGivesItsError()
{
    TemporaryFolder dir;
    QVERIFY(dir.isValid());
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("file")));
    WriteFile(file, "x");
    // Opened without O_DIRECTORY on purpose: with it, open itself would fail. This way the
    // descriptor is good and ENOTDIR first arises when the entries are read.
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    FolderEntries entries(fd);
    QVERIFY(!entries.next());
    QCOMPARE(entries.error(), ENOTDIR);
    ::close(fd);
}

QTEST_GUILESS_MAIN(TestFolderEntries)
#include "test_folderentries.moc"
