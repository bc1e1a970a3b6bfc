#include "DiskFiles.h"
#include "FileDescriptor.h"
#include "FolderNamesCache.h"
#include "TemporaryFolder.h"

#include <QTest>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

constexpr long long kHour = 3600LL * 1000000000;

long long Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The folder's names as the cache holds them after an update.
QByteArrayList Held(FolderNamesCache& cache, const QByteArray& folder)
{
    const FileDescriptor handle = OpenFolder(folder);
    const FolderFacts facts = FolderFacts::Of(handle.get());
    if (cache.update(handle.get(), facts, true, {}) != 0)
        return {"(not read)"};
    QByteArrayList names = cache.names().presentNames();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// What the dry run keeps of its folder from one run to the next: the names as read, while the
// folder's identity and modification time say they are still its names.
class TestFolderNamesCache : public QObject
{
    Q_OBJECT
private slots:
    // `changedAgo` is how long before the first reading the folder last changed; a file is then
    // added and the folder's time put back, as a second change within one step of a coarse clock
    // leaves it.
    void keptWhileTheFolderTimeCanTell_data()
    {
        QTest::addColumn<long long>("changedAgo");
        QTest::addColumn<bool>("timeMoves");
        QTest::addColumn<bool>("kept");
        QTest::newRow("changed an hour before: kept") << kHour << false << true;
        QTest::newRow("changed an hour before, changed since: read again") << kHour << true << false;
        QTest::newRow("changed just before: read again, the time cannot tell") << 0LL << false << false;
    }
    void keptWhileTheFolderTimeCanTell()
    {
        QFETCH(long long, changedAgo);
        QFETCH(bool, timeMoves);
        QFETCH(bool, kept);
        TemporaryFolder dir;
        const QByteArray folder = dir.bytes();
        WriteFile(folder + "/a.txt", "a");
        const long long before = Now() - changedAgo;
        QVERIFY(SetModifiedAt(folder, before));
        FolderNamesCache cache;
        QCOMPARE(Held(cache, folder), QByteArrayList{"a.txt"});

        WriteFile(folder + "/b.txt", "b");
        QVERIFY(SetModifiedAt(folder, timeMoves ? before + 1 : before));

        QCOMPARE(Held(cache, folder), kept ? QByteArrayList{"a.txt"} : (QByteArrayList{"a.txt", "b.txt"}));
    }

    // A run's changes go once it has ended; what was read stays kept. Another folder, or a cache
    // told to let go, is read anew.
    void aRunsChangesGoTheReadingStays()
    {
        TemporaryFolder dir;
        const QByteArray folder = dir.bytes() + "/one";
        const QByteArray other = dir.bytes() + "/two";
        QVERIFY(MakeFolder(folder));
        QVERIFY(MakeFolder(other));
        WriteFile(folder + "/a.txt", "a");
        WriteFile(other + "/z.txt", "z");
        QVERIFY(SetModifiedAt(folder, Now() - kHour));
        FolderNamesCache cache;
        QCOMPARE(Held(cache, folder), QByteArrayList{"a.txt"});

        cache.names().remove(cache.names().find("a.txt"));
        cache.endRun();
        QCOMPARE(Held(cache, folder), QByteArrayList{"a.txt"});

        const long long unchanged = ModifiedAt(folder);
        WriteFile(folder + "/b.txt", "b");
        QVERIFY(SetModifiedAt(folder, unchanged));
        QCOMPARE(Held(cache, folder), QByteArrayList{"a.txt"});
        cache.invalidate();
        QCOMPARE(Held(cache, folder), (QByteArrayList{"a.txt", "b.txt"}));
        QCOMPARE(Held(cache, other), QByteArrayList{"z.txt"});
    }

    // Each listed name's entry, found again when the list's names change.
    void listedEntriesFollowTheList()
    {
        TemporaryFolder dir;
        const QByteArray folder = dir.bytes();
        WriteFile(folder + "/a.txt", "a");
        WriteFile(folder + "/b.txt", "b");
        FolderNamesCache cache;
        QCOMPARE(Held(cache, folder), (QByteArrayList{"a.txt", "b.txt"}));
        const qsizetype a = cache.names().find("a.txt");
        const qsizetype b = cache.names().find("b.txt");

        QCOMPARE(cache.entriesOf({{"a.txt", "1"}, {"b.txt", "2"}}), (QList<qsizetype>{a, b}));
        QCOMPARE(cache.entriesOf({{"a.txt", "x"}, {"b.txt", "y"}}), (QList<qsizetype>{a, b}));
        QCOMPARE(cache.entriesOf({{"b.txt", "1"}, {"c.txt", "2"}}),
                 (QList<qsizetype>{b, FolderNames::kNone}));
        QCOMPARE(cache.entriesOf({{"b.txt", "1"}}), QList<qsizetype>{b});
    }

    // The list's names are kept as the list has them, not copied: the same names read again take
    // the place of those before, which may go, and a listed name that is no entry is looked for
    // by the names kept.
    void listedNamesReadAgain()
    {
        TemporaryFolder dir;
        const QByteArray folder = dir.bytes();
        WriteFile(folder + "/a.txt", "a");
        FolderNamesCache cache;
        QCOMPARE(Held(cache, folder), QByteArrayList{"a.txt"});
        const qsizetype a = cache.names().find("a.txt");
        const auto listed = [](const char* gone) {
            // Bytes of their own, as a reading of the list makes them.
            return QList<FileName>{FileName(QByteArray("a.txt").append(QByteArray())),
                                   FileName(QByteArray(gone).append(QByteArray()))};
        };
        auto before = std::make_unique<QList<FileName>>(listed("gone.txt"));
        QCOMPARE(cache.listedEntries(*before), (QList<qsizetype>{a, FolderNames::kNone}));
        const QList<FileName> again = listed("gone.txt");
        QCOMPARE(cache.listedEntries(again), (QList<qsizetype>{a, FolderNames::kNone}));
        before.reset();

        // A rename onto the listed name that is no entry keeps it, for that file to find.
        qsizetype exact = FolderNames::kNone;
        QCOMPARE(cache.names().find("gone.txt", &exact), FolderNames::kNone);
        cache.names().add("gone.txt", exact, NamedFile(), false);
        QVERIFY(cache.names().find("gone.txt") >= 0);
        QCOMPARE(cache.listedEntries(listed("other.txt")), (QList<qsizetype>{a, FolderNames::kNone}));
    }

    void mayChangeUnseen_data()
    {
        QTest::addColumn<long long>("sinceChange");
        QTest::addColumn<bool>("unseen");
        QTest::newRow("read as it changed") << 0LL << true;
        QTest::newRow("read within a FAT step of two seconds") << 1'999'999'999LL << true;
        QTest::newRow("read two seconds after") << 2'000'000'000LL << true;
        QTest::newRow("read later than any step") << 2'000'000'001LL << false;
    }
    void mayChangeUnseen()
    {
        QFETCH(long long, sinceChange);
        QFETCH(bool, unseen);
        const qint64 modified = 1'700'000'000LL * 1000000000;
        const qint64 readAt = modified + sinceChange;
        const timespec at{time_t(readAt / 1000000000), long(readAt % 1000000000)};
        QCOMPARE(FolderNamesCache::MayChangeUnseen(modified, at), unseen);
    }
};

QTEST_GUILESS_MAIN(TestFolderNamesCache)
#include "test_foldernamescache.moc"
