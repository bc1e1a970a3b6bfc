#include "DiskFiles.h"
#include "FileDescriptor.h"
#include "FolderNames.h"
#include "TemporaryFolder.h"

#include <QTest>

#include <cerrno>
#include <stop_token>
#include <sys/stat.h>

namespace {

// A folder of the test's own holding `names`, and its handle as the dry run holds it.
struct Folder
{
    TemporaryFolder dir;
    FileDescriptor handle;

    explicit Folder(const QByteArrayList& names)
    {
        for (const QByteArray& name : names)
            WriteFile(dir.bytes() + '/' + name, name);
        handle = OpenFolder(dir.bytes());
    }
};

} // namespace

// A folder's names as the batch meets them: read once, then changed by the run's calls in memory
// only, and looked up by their bytes, or by any spelling where case does not count.
class TestFolderNames : public QObject
{
    Q_OBJECT
private slots:
    void readNamesAreFoundAndOthersAreFree()
    {
        Folder folder({"a.txt", "b.txt", ".hidden"});
        FolderNames names;
        QCOMPARE(names.read(folder.handle.get(), true), 0);
        QCOMPARE(names.entryCount(), 3);
        QCOMPARE(names.presentNames().size(), 3);
        for (const QByteArray name : {"a.txt", "b.txt", ".hidden"}) {
            const qsizetype entry = names.find(name);
            QVERIFY2(entry >= 0, name.constData());
            QCOMPARE(names.find(name, names.prefetch(name)), entry);
        }
        qsizetype exact = 0;
        QCOMPARE(names.find("c.txt", &exact), FolderNames::kNone);
        QCOMPARE(exact, FolderNames::kNone);
        QCOMPARE(names.find("A.TXT"), FolderNames::kNone); // case counts here
    }

    // What an entry leads to is looked at once, on the disk, and then kept with it.
    void anEntryLeadsToItsFile()
    {
        Folder folder({"a.txt"});
        FolderNames names;
        QCOMPARE(names.read(folder.handle.get(), true), 0);
        struct stat info;
        QCOMPARE(::stat((folder.dir.bytes() + "/a.txt").constData(), &info), 0);
        NamedFile file;
        QCOMPARE(names.file(names.find("a.txt"), "a.txt", file), 0);
        QVERIFY(file.known);
        QCOMPARE(file.identity.inode, info.st_ino);
        QCOMPARE(file.identity.device, info.st_dev);
        QVERIFY(!file.identity.folder);
        QVERIFY(!file.locked);
    }

    // A name taken away is free; given back to its entry, it leads to the file it was given; and
    // forgetting the run brings the names as read back, each to its own file.
    void changesOfARunAreForgotten()
    {
        Folder folder({"a.txt", "b.txt"});
        FolderNames names;
        QCOMPARE(names.read(folder.handle.get(), true), 0);
        const qsizetype a = names.find("a.txt");
        const qsizetype b = names.find("b.txt");
        NamedFile fileA, fileB;
        QCOMPARE(names.file(a, "a.txt", fileA), 0);
        QCOMPARE(names.file(b, "b.txt", fileB), 0);

        // b.txt moved away, a.txt moved onto its name.
        names.remove(b);
        QCOMPARE(names.find("b.txt"), FolderNames::kNone);
        qsizetype exact = FolderNames::kNone;
        QCOMPARE(names.find("b.txt", &exact), FolderNames::kNone);
        QCOMPARE(exact, b);
        names.remove(a);
        names.add("b.txt", exact, fileA, false);
        NamedFile now;
        QCOMPARE(names.file(names.find("b.txt"), "b.txt", now), 0);
        QCOMPARE(now.identity.inode, fileA.identity.inode);
        QCOMPARE(names.find("a.txt"), FolderNames::kNone);
        QCOMPARE(names.presentNames(), QByteArrayList{"b.txt"});

        QVERIFY(names.forgetRenames());
        QCOMPARE(names.find("a.txt"), a);
        QCOMPARE(names.find("b.txt"), b);
        QCOMPARE(names.file(b, "b.txt", now), 0);
        QCOMPARE(now.identity.inode, fileB.identity.inode);
        QCOMPARE(names.entryCount(), 2);
    }

    // A new name that no listed name is is looked up by nobody later in the run, and is not kept;
    // one that a listed name is, is kept, and so is any name given with `always`.
    void aNewNameIsKeptOnlyWhereALookupCanAskForIt_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("always");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a new name no file is listed by") << QByteArray("n1.txt") << false << false;
        QTest::newRow("the listed name of a file that is gone") << QByteArray("gone.txt") << false << true;
        QTest::newRow("a name given always") << QByteArray("n1.txt") << true << true;
    }
    void aNewNameIsKeptOnlyWhereALookupCanAskForIt()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, always);
        QFETCH(bool, kept);
        Folder folder({"a.txt"});
        FolderNames names;
        QCOMPARE(names.read(folder.handle.get(), true), 0);
        const QByteArrayList listed{"a.txt", "gone.txt", QByteArray("nul\0byte", 8)};
        QCOMPARE(names.entriesOf(listed),
                 (QList<qsizetype>{names.find("a.txt"), FolderNames::kNone, FolderNames::kNulInName}));
        const qsizetype a = names.find("a.txt");
        NamedFile file;
        QCOMPARE(names.file(a, "a.txt", file), 0);
        qsizetype exact = 0;
        QCOMPARE(names.find(name, &exact), FolderNames::kNone);
        names.remove(a);
        names.add(name, exact, file, always);

        QCOMPARE(names.entryCount(), kept ? 2 : 1);
        QCOMPARE(names.find(name) != FolderNames::kNone, kept);
        QCOMPARE(names.findListed("a.txt", a), FolderNames::kNone);
        QVERIFY(names.forgetRenames());
        QCOMPARE(names.entryCount(), 1);
        QCOMPARE(names.findListed("a.txt", a), a);
        QCOMPARE(names.find(name), FolderNames::kNone);
    }

    // Where the file system does not tell case apart, every spelling finds the entry, and such a
    // folder's changes cannot be forgotten: it is read again instead.
    void withoutCaseAnySpellingFindsTheName()
    {
        Folder folder({"Readme.txt", "файл.txt"});
        FolderNames names;
        QCOMPARE(names.read(folder.handle.get(), false), 0);
        const qsizetype readme = names.find("Readme.txt");
        QVERIFY(readme >= 0);
        QCOMPARE(names.find("README.TXT"), readme);
        QCOMPARE(names.find("readme.txt"), readme);
        const qsizetype cyrillic = names.find("файл.txt");
        QCOMPARE(names.find("ФАЙЛ.TXT"), cyrillic);
        qsizetype exact = 0;
        QCOMPARE(names.find("README.TXT", &exact), readme);
        QCOMPARE(exact, FolderNames::kNone); // no entry is spelled so
        names.remove(readme);
        QCOMPARE(names.find("README.TXT"), FolderNames::kNone);
        QVERIFY(!names.forgetRenames());
    }

    // Where the rules cannot say, a look at another spelling of a name tells: this folder tells
    // case apart, as the test's own temporary folder does.
    void aLookTellsWhetherCaseCounts()
    {
        Folder folder({"Readme.txt"});
        if (Exists(folder.dir.bytes() + "/README.TXT"))
            QSKIP("the temporary folder's file system does not tell case apart");
        FolderNames names;
        QCOMPARE(names.read(folder.handle.get(), std::nullopt), 0);
        QCOMPARE(names.find("README.TXT"), FolderNames::kNone);
        QVERIFY(names.forgetRenames());
    }

    void aReadingToldToStopEnds()
    {
        Folder folder({"a.txt"});
        std::stop_source stop;
        stop.request_stop();
        FolderNames names;
        QCOMPARE(names.read(folder.handle.get(), true, stop.get_token()), ECANCELED);
    }

    void aFolderThatCannotBeReadSaysWhy()
    {
        FolderNames names;
        QCOMPARE(names.read(-1, true), EBADF);
    }
};

QTEST_GUILESS_MAIN(TestFolderNames)
#include "test_foldernames.moc"
