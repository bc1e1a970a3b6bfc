#include "DiskFiles.h"
#include "FileList.h"
#include "FolderError.h"
#include "ListedBatch.h"
#include "ListedSteps.h"
#include "NameText.h"
#include "RenameHistory.h"
#include "SideBySide.h"
#include "SteppedRenameCalls.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <stop_token>
#include <thread>

namespace {

QByteArrayList Listed(const FileList& list)
{
    QByteArrayList names;
    for (const FileName& name : list.names())
        names.append(name.bytes());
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

// Each listed name's text is its bytes decoded: a name whose bytes went with another owner would
// show another's text, or none.
QByteArrayList MismatchedTexts(const FileList& list)
{
    QByteArrayList wrong;
    for (const FileName& name : list.names()) {
        if (name.text() != NameText(name.bytes()))
            wrong.append(name.bytes());
    }
    return wrong;
}

// A folder of `count` files a1.txt, a2.txt, ... and three whose names are Cyrillic, mixed and not
// UTF-8 at all.
QByteArrayList MakeFiles(const QByteArray& folder, int count)
{
    QByteArrayList names{"фото 1.jpg", "Отчёт report.txt", "bad\xff\xfename.txt"};
    for (int i = 1; i <= count; ++i)
        names.append("a" + QByteArray::number(i) + ".txt");
    for (const QByteArray& name : names)
        WriteFile(folder + '/' + name, name);
    return names;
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

    void namesSharedWithAFinishedBatch_data()
    {
        QTest::addColumn<int>("files");
        QTest::newRow("a few names") << 3;
        // The earlier list's names are freed beside the reading from this many on.
        QTest::newRow("names enough to be freed on a thread aside") << int(kNamesWorthAThread) + 10;
    }

    // As the window runs a batch: the names taken from the list, handed to the work, planned and
    // renamed on another thread that lets them go. The results, the history and the list read
    // again share the names' bytes; every one of them still holds its own names after the list is
    // read again, in the same folder (where the names that stayed are proved against the earlier
    // list) and after a round through another folder, and the batch still goes back by them.
    void namesSharedWithAFinishedBatch()
    {
        QFETCH(int, files);
        TemporaryFolder dir;
        const QByteArray folder = dir.bytes();
        MakeFiles(folder, files);
        FileList list;
        list.setCollationLocale(QLocale(QLocale::English));
        list.setReadingEnabled(true);
        list.takePath(dir.path());
        QTRY_VERIFY(!list.isReading());
        const QByteArrayList listed = Listed(list);
        QCOMPARE(listed.size(), files + 3);
        RenameHistory history;

        ListedNames taken = TakeListed(list);
        std::function<PlannedRun()> work = [names = std::move(taken)] {
            return RunPlanned(PlanNames(names, QStringLiteral("n"), QString(), 1));
        };
        QVERIFY(taken.names.isEmpty());
        PlannedRun planned;
        std::thread([&] {
            planned = work();
            work = nullptr;
        }).join();
        const ListedBatchOutcome batch = FinishListedBatch(list, std::move(planned), &history);

        QVERIFY(!batch.readFailure);
        QCOMPARE(batch.results.size(), listed.size());
        QByteArrayList newNames;
        for (qsizetype i = 0; i < batch.results.size(); ++i) {
            const RenameResult& r = batch.results[i];
            QCOMPARE(r.oldName, listed[i]);
            QVERIFY(r.renamed);
            newNames.append(r.newName);
        }
        std::sort(newNames.begin(), newNames.end());
        QByteArrayList shown = Listed(list);
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, newNames);
        QCOMPARE(FileNamesIn(folder), newNames);
        QCOMPARE(MismatchedTexts(list), QByteArrayList());

        // Read again in the same folder, with another mask and back, and through another folder.
        list.read();
        list.setMask(QStringLiteral("n1*"));
        list.setMask(QStringLiteral("*.*"));
        TemporaryFolder other;
        WriteFile(other.bytes() + "/x.txt", "x");
        list.takePath(other.path());
        list.takePath(dir.path());
        QTRY_VERIFY(!list.isReading());
        shown = Listed(list);
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, newNames);
        QCOMPARE(MismatchedTexts(list), QByteArrayList());
        for (qsizetype i = 0; i < batch.results.size(); ++i)
            QCOMPARE(batch.results[i].oldName, listed[i]);

        const ListedBatchOutcome undo = UndoLastBatch(list, history);
        QCOMPARE(undo.results.size(), listed.size());
        for (const RenameResult& r : undo.results)
            QVERIFY2(r.renamed, r.oldName.constData());
        QByteArrayList originals = listed;
        std::sort(originals.begin(), originals.end());
        QCOMPARE(FileNamesIn(folder), originals);
        QCOMPARE(Listed(list), listed);
        QCOMPARE(MismatchedTexts(list), QByteArrayList());
    }

    // The plan made as the results the run writes over, a part at a time, is the plan PlanNames
    // makes, across the parts' ends too, and runs as that plan does, a stop part way included.
    void aPlanMadeAsResultsIsThePlan()
    {
        ListedNames listed{"/nowhere", {}};
        for (qsizetype i = 0; i < 2 * kPlanPartFiles + 5; ++i)
            listed.names.append(FileName("f" + QByteArray::number(i) + (i % 2 ? ".txt" : "")));
        const RenamePlan plan = PlanNames(listed, QStringLiteral("p"), QStringLiteral("s"), 6, {3, 2});
        const QList<RenameResult> planned =
            PlanResults(listed, QStringLiteral("p"), QStringLiteral("s"), 6, {3, 2});
        QCOMPARE(planned.size(), plan.pairs.size());
        for (qsizetype i = 0; i < planned.size(); ++i) {
            QCOMPARE(planned[i].oldName, plan.pairs[i].oldName);
            QCOMPARE(planned[i].newName, plan.pairs[i].newName);
            QVERIFY(!planned[i].renamed && planned[i].error == 0 && !planned[i].identity.isKnown());
        }

        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        ListedNames files{folder, {}};
        for (const QByteArray name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            WriteFile(folder + '/' + name, name);
            files.names.append(FileName(name));
        }
        SteppedRenameCalls calls;
        std::stop_source stop;
        calls.stopAfter(2, stop);
        const PlannedRun ran = RunPlannedResults(
            folder, PlanResults(files, QStringLiteral("n"), QString(), 1), calls, stop.get_token());
        QCOMPARE(Told(ran.results), (QByteArrayList{"a.txt -> n1.txt: renamed", "b.txt -> n2.txt: renamed",
                                                    "c.txt -> n3.txt: stopped", "d.txt -> n4.txt: stopped"}));
        QCOMPARE(ran.kept.moved.size(), 2);
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"c.txt", "d.txt", "n1.txt", "n2.txt"}));
        QVERIFY(RunPlannedResults(folder, {}).results.isEmpty());
    }

    // A plan given away runs as one kept: the same results and a record the batch goes back by.
    void aPlanGivenAwayRunsAsAKeptOne()
    {
        Fixture f;
        const QByteArrayList before = FileNamesIn(f.folder);
        const RenamePlan kept = PlanListed(f.list, QStringLiteral("n"), QString(), 1);
        RenamePlan givenAway = kept;

        const PlannedRun planned = RunPlanned(std::move(givenAway));

        QCOMPARE(Told(planned.results), (QByteArrayList{"a1.txt -> n1.txt: renamed",
                                                        "a1.txt -> n2.txt: " + QByteArray::number(ENOENT),
                                                        "b.txt -> n3.txt: renamed"}));
        QCOMPARE(kept.pairs.size(), 3);
        QCOMPARE(planned.kept.moved.size(), 2);
        RenameHistory history;
        history.keep(planned.kept);
        UndoLastBatch(f.list, history);
        QCOMPARE(FileNamesIn(f.folder), before);
    }

    // The batch goes back in its folder when the list has moved to another one in the meantime and
    // let go of the names the batch shared with it, many of them, freed on a thread aside.
    void undoAfterTheListMovedToAFolderOfManyNames()
    {
        TemporaryFolder dir;
        const QByteArray folder = dir.bytes();
        const QByteArrayList names = MakeFiles(folder, int(kNamesWorthAThread) + 10);
        FileList list;
        list.setCollationLocale(QLocale(QLocale::English));
        list.setReadingEnabled(true);
        list.takePath(dir.path());
        RenameHistory history;
        RunListedBatch(list, QStringLiteral("n"), QString(), 1, &history);
        TemporaryFolder other;
        const QByteArray otherFolder = other.bytes();
        const QByteArrayList otherNames = MakeFiles(otherFolder, 5);
        list.takePath(other.path());
        QTRY_VERIFY(!list.isReading());
        QCOMPARE(list.count(), otherNames.size());

        const ListedBatchOutcome undo = UndoLastBatch(list, history);

        QCOMPARE(undo.results.size(), names.size());
        for (const RenameResult& r : undo.results)
            QVERIFY2(r.renamed, r.oldName.constData());
        QByteArrayList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(FileNamesIn(folder), sorted);
        QCOMPARE(ReadFile(folder + "/a7.txt"), QByteArray("a7.txt"));
        QCOMPARE(list.folderBytes(), otherFolder);
        QByteArrayList shown = Listed(list);
        std::sort(shown.begin(), shown.end());
        QByteArrayList expected = otherNames;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(shown, expected);
        QCOMPARE(MismatchedTexts(list), QByteArrayList());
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
