#include "DiskFiles.h"
#include "FileList.h"
#include "FolderError.h"
#include "ListedBatch.h"
#include "ListedSteps.h"
#include "RenameHistory.h"
#include "SteppedRenameCalls.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <stop_token>
#include <thread>

namespace {

QByteArrayList Listed(const FileList& list)
{
    QByteArrayList names;
    for (const FileName& name : list.names())
        names.append(name.bytes);
    return names;
}

// "old -> new: renamed", "old -> new: stopped", or the errno, in the order tried.
QByteArrayList Told(const QList<RenameResult>& results)
{
    QByteArrayList lines;
    for (const RenameResult& r : results)
        lines.append(r.oldName + " -> " + r.newName + ": " +
                     (r.renamed   ? QByteArray("renamed")
                      : r.stopped ? QByteArray("stopped")
                                  : QByteArray::number(r.error)));
    return lines;
}

// A list reading a folder of its own, sorted in English, with a mask that finds a1.txt twice.
struct Fixture
{
    QTemporaryDir dir;
    QByteArray folder = QFile::encodeName(dir.path());
    FileList list;

    Fixture()
    {
        for (const QByteArray name : {"b.txt", "a1.txt", "c.doc"})
            WriteFile(folder + '/' + name, name);
        list.setCollationLocale(QLocale(QLocale::English));
        list.setMask(QStringLiteral("*.txt;a*"));
        list.setReadingEnabled(true);
        list.takePath(dir.path());
    }
};

} // namespace

// The main window's batch as one piece: the plan of what the list shows, the run, the re-read.
class TestListedBatch : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(QDir::setCurrent(QDir::tempPath())); }

    // The plan is the list's names in its order, in its folder, and changes nothing.
    void planFollowsTheList()
    {
        Fixture f;
        QCOMPARE(Listed(f.list), (QByteArrayList{"a1.txt", "a1.txt", "b.txt"}));
        f.list.setCurrentIndex(1);

        const RenamePlan plan = PlanListed(f.list, QStringLiteral("n"), QStringLiteral("_x"), 2);

        QCOMPARE(plan.folder, f.list.folderBytes());
        QByteArrayList pairs;
        for (const RenamePair& pair : plan.pairs)
            pairs.append(pair.oldName + " -> " + pair.newName);
        QCOMPARE(pairs, (QByteArrayList{"a1.txt -> n01_x.txt", "a1.txt -> n02_x.txt", "b.txt -> n03_x.txt"}));
        QCOMPARE(FileNamesIn(f.folder), (QByteArrayList{"a1.txt", "b.txt", "c.doc"}));
        QCOMPARE(f.list.currentIndex(), 1);
    }

    // The batch numbers from the first number by the step, in the list's chosen order.
    void runNumbersFromTheFirstByTheStep()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        for (const QByteArray name : {"10.jpg", "2.jpg", "1.jpg"})
            WriteFile(folder + '/' + name, name);
        FileList list;
        list.setCollationLocale(QLocale(QLocale::English));
        list.setReadingEnabled(true);
        list.takePath(dir.path());
        list.setOrder(ListOrder::Numbers);

        const ListedBatchOutcome batch =
            RunListedBatch(list, QStringLiteral("p"), QString(), 2, nullptr, {5, 5});

        QVERIFY(!batch.readFailure);
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"p05.jpg", "p10.jpg", "p15.jpg"}));
        QCOMPARE(ReadFile(folder + "/p05.jpg"), QByteArray("1.jpg"));
        QCOMPARE(ReadFile(folder + "/p10.jpg"), QByteArray("2.jpg"));
        QCOMPARE(ReadFile(folder + "/p15.jpg"), QByteArray("10.jpg"));
    }

    // One result a listed name, then the list shows the folder as it now is, with no selection.
    void runRenamesThenReadsTheListAgain()
    {
        Fixture f;
        f.list.setCurrentIndex(0);

        const ListedBatchOutcome batch = RunListedBatch(f.list, QStringLiteral("n"), QString(), 1);

        QByteArrayList outcome;
        for (const RenameResult& r : batch.results)
            outcome.append(r.oldName + (r.renamed ? " -> " + r.newName : ": " + QByteArray::number(r.error)));
        QCOMPARE(outcome, (QByteArrayList{"a1.txt -> n1.txt", "a1.txt: " + QByteArray::number(ENOENT),
                                          "b.txt -> n3.txt"}));
        QVERIFY(!batch.readFailure);
        QCOMPARE(Listed(f.list), (QByteArrayList{"n1.txt", "n3.txt"}));
        QCOMPARE(f.list.currentIndex(), -1);
        QCOMPARE(FileNamesIn(f.folder), (QByteArrayList{"c.doc", "n1.txt", "n3.txt"}));
    }

    // The list's folder gone before the batch: every file fails, and the re-read's error is kept
    // apart from the results, as data.
    void aFailedReReadIsKeptApart()
    {
        Fixture f;
        QVERIFY(RemoveTree(f.folder));

        const ListedBatchOutcome batch = RunListedBatch(f.list, QStringLiteral("n"), QString(), 1);

        QCOMPARE(batch.results.size(), 3);
        for (const RenameResult& r : batch.results)
            QCOMPARE(r.error, ENOENT);
        QVERIFY(batch.readFailure);
        try {
            std::rethrow_exception(batch.readFailure);
        } catch (const FolderError& e) {
            QCOMPARE(e.operation(), FolderError::Operation::Enter);
            QCOMPARE(e.folder(), f.list.folderBytes());
            QCOMPARE(e.error(), ENOENT);
        } catch (...) {
            QFAIL("the re-read failed with something else than a folder error");
        }
        QCOMPARE(f.list.count(), 0);
    }

    // A batch kept in the history goes back in its own folder while the list shows another, and
    // the list then reads the folder it shows.
    void undoAfterTheListMovedOn()
    {
        Fixture f;
        RenameHistory history;
        RunListedBatch(f.list, QStringLiteral("n"), QString(), 1, &history);
        QCOMPARE(FileNamesIn(f.folder), (QByteArrayList{"c.doc", "n1.txt", "n3.txt"}));
        QTemporaryDir other;
        WriteFile(QFile::encodeName(other.path()) + "/x.txt", "x");
        f.list.takePath(other.path());
        QCOMPARE(Listed(f.list), QByteArrayList{"x.txt"});

        const ListedBatchOutcome undo = UndoLastBatch(f.list, history);

        QByteArrayList told;
        for (const RenameResult& r : undo.results)
            told.append(r.oldName + " -> " + r.newName + (r.renamed ? ": back" : ": stays"));
        QCOMPARE(told, (QByteArrayList{"n3.txt -> b.txt: back", "n1.txt -> a1.txt: back"}));
        QVERIFY(!undo.readFailure);
        QCOMPARE(FileNamesIn(f.folder), (QByteArrayList{"a1.txt", "b.txt", "c.doc"}));
        QCOMPARE(f.list.folderBytes(), QFile::encodeName(other.path()));
        QCOMPARE(Listed(f.list), QByteArrayList{"x.txt"});
        QVERIFY(history.isEmpty());
        QVERIFY(UndoLastBatch(f.list, history).results.isEmpty());
    }

    // The steps as the window takes them, the renames on another thread: a stop during the second
    // file leaves the rest as they were; the history keeps exactly the two moved. Taking it back,
    // stopped during its first file, keeps the other for later.
    void aStoppedBatchIsTakenBackExactly()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArrayList names{"a.txt", "b.txt", "c.txt", "d.txt"};
        for (const QByteArray& name : names)
            WriteFile(folder + '/' + name, name);
        FileList list;
        list.setCollationLocale(QLocale(QLocale::English));
        list.setReadingEnabled(true);
        list.takePath(dir.path());
        RenameHistory history;

        const RenamePlan plan = PlanListed(list, QStringLiteral("n"), QString(), 1);
        SteppedRenameCalls calls;
        std::stop_source stop;
        calls.stopAfter(2, stop);
        std::atomic<qsizetype> done = 0;
        PlannedRun planned;
        std::thread([&] { planned = RunPlanned(plan, calls, stop.get_token(), &done); }).join();
        const ListedBatchOutcome batch = FinishListedBatch(list, std::move(planned), &history);

        QCOMPARE(Told(batch.results),
                 (QByteArrayList{"a.txt -> n1.txt: renamed", "b.txt -> n2.txt: renamed",
                                 "c.txt -> n3.txt: stopped", "d.txt -> n4.txt: stopped"}));
        QCOMPARE(done.load(), qsizetype(2));
        QCOMPARE(Listed(list), (QByteArrayList{"c.txt", "d.txt", "n1.txt", "n2.txt"}));
        QCOMPARE(history.count(), 1);

        std::optional<RenameHistory::Batch> kept = history.takeLast();
        QVERIFY(kept);
        SteppedRenameCalls undoCalls;
        std::stop_source undoStop;
        undoCalls.stopAfter(1, undoStop);
        UndoneBatch undone;
        std::thread([&] { undone = RunUndo(std::move(*kept), undoCalls, undoStop.get_token()); }).join();
        const ListedBatchOutcome undo = FinishUndo(list, history, std::move(undone));

        QCOMPARE(Told(undo.results),
                 (QByteArrayList{"n2.txt -> b.txt: renamed", "n1.txt -> a.txt: stopped"}));
        QCOMPARE(Listed(list), (QByteArrayList{"b.txt", "c.txt", "d.txt", "n1.txt"}));
        QCOMPARE(history.count(), 1);

        QCOMPARE(Told(UndoLastBatch(list, history).results), QByteArrayList{"n1.txt -> a.txt: renamed"});
        QVERIFY(history.isEmpty());
        QCOMPARE(Listed(list), names);
        for (const QByteArray& name : names)
            QCOMPARE(ReadFile(folder + '/' + name).value_or(""), name);
    }
};

QTEST_GUILESS_MAIN(TestListedBatch)
#include "test_listedbatch.moc"
