#include "DiskFiles.h"
#include "FileDescriptor.h"
#include "RenameNoReplace.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray ContentAt(const QByteArray& path)
{
    return ReadFile(path).value_or("(no such file)");
}

FileDescriptor OpenFolder(const QByteArray& path)
{
    return FileDescriptor(::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

class TestRenameNoReplace : public QObject
{
    Q_OBJECT
private slots:
    // Both ways of moving a file behave alike; the link way is what file systems without
    // RENAME_NOREPLACE get.
    void move_data()
    {
        QTest::addColumn<bool>("byLink");
        QTest::addColumn<QByteArray>("oldName");
        QTest::addColumn<QByteArray>("newName");
        QTest::addColumn<bool>("targetTaken");
        QTest::addColumn<int>("error");

        for (const bool byLink : {false, true}) {
            const char* way = byLink ? "link and unlink" : "renameat2";
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", way, what) << byLink;
            };
            row("renames") << QByteArray("a.txt") << QByteArray("b.txt") << false << 0;
            row("into a subfolder") << QByteArray("a.txt") << QByteArray("sub/b.txt") << false << 0;
            row("never replaces") << QByteArray("a.txt") << QByteArray("b.txt") << true << EEXIST;
            row("never replaces in a subfolder")
                << QByteArray("a.txt") << QByteArray("sub/b.txt") << true << EEXIST;
            row("missing file") << QByteArray("gone.txt") << QByteArray("b.txt") << false << ENOENT;
            row("missing subfolder") << QByteArray("a.txt") << QByteArray("none/b.txt") << false << ENOENT;
            row("NUL in the new name") << QByteArray("a.txt") << QByteArray("b.txt\0x", 7) << false << EINVAL;
            row("NUL in the old name") << QByteArray("a.txt\0x", 7) << QByteArray("b.txt") << false << EINVAL;
        }
    }
    void move()
    {
        QFETCH(bool, byLink);
        QFETCH(QByteArray, oldName);
        QFETCH(QByteArray, newName);
        QFETCH(bool, targetTaken);
        QFETCH(int, error);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray where = QFile::encodeName(dir.path());
        QVERIFY(MakeFolder(where + "/sub"));
        WriteFile(where + "/a.txt", "moving");
        if (targetTaken)
            WriteFile(where + '/' + newName, "keep");
        const FileDescriptor folder = OpenFolder(where);
        QVERIFY(folder.isOpen());

        const auto move = byLink ? RenameByLink : RenameNoReplace;
        QCOMPARE(move(folder.get(), oldName, newName), error);

        if (error == 0) {
            QCOMPARE(ContentAt(where + '/' + newName), QByteArray("moving"));
            QVERIFY(!Exists(where + '/' + oldName));
        } else {
            QCOMPARE(ContentAt(where + "/a.txt"), QByteArray("moving"));
            if (targetTaken)
                QCOMPARE(ContentAt(where + '/' + newName), QByteArray("keep"));
        }
        // One name, not two.
        QCOMPARE(LinkCount(where + '/' + (error == 0 ? newName : QByteArray("a.txt"))), 1);
    }

    // When the link is made but the old name cannot go, the file must not keep two names. Here
    // the old name sits in a sticky folder of root's, which `nobody` may link from but not unlink
    // in, and the new name in a subfolder of its own.
    void unlinkFailsLeavesOneName()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to give the files to another user");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray where = QFile::encodeName(dir.path());
        QVERIFY(ChangeMode(where, 01777));
        WriteFile(where + "/a.txt", "moving");
        QVERIFY(ChangeMode(where + "/a.txt", 0666)); // so that the kernel lets others link it
        QVERIFY(MakeFolder(where + "/own"));
        QVERIFY(GiveToNobody(where + "/own"));

        const std::optional<QByteArray> output = RunAsNobody([&] {
            const FileDescriptor folder = OpenFolder(where);
            return QByteArray::number(RenameByLink(folder.get(), "a.txt", "own/b.txt"));
        });

        QVERIFY(output);
        QCOMPARE(*output, QByteArray::number(EPERM));
        QCOMPARE(ContentAt(where + "/a.txt"), QByteArray("moving"));
        QVERIFY(!Exists(where + "/own/b.txt"));
        QCOMPARE(LinkCount(where + "/a.txt"), 1);
    }
};

QTEST_GUILESS_MAIN(TestRenameNoReplace)
#include "test_renamenoreplace.moc"
