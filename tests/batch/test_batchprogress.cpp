// What a batch and its undo have done so far, told while their thread is still inside a move: the
// moves go through the system's calls on real files, and the test's gate holds one of them as a
// rename the kernel does not give back would.

#include "BatchProgress.h"
#include "DiskFiles.h"
#include "ListedBatch.h"
#include "RenameHistory.h"
#include "SteppedRenameCalls.h"
#include "UndoProgress.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <stop_token>
#include <thread>

namespace {

// How long a test waits for a move to come to the gate; never reached when all is well.
constexpr int kPatience = 10000;

// "old -> new: renamed", "stopped", "unanswered" or the errno, in the order told.
QByteArrayList Told(const QList<RenameResult>& results)
{
    QByteArrayList lines;
    for (const RenameResult& r : results)
        lines.append(r.oldName + " -> " + r.newName + ": " +
                     (r.renamed      ? QByteArray("renamed")
                      : r.stopped    ? QByteArray("stopped")
                      : r.unanswered ? QByteArray("unanswered")
                                     : QByteArray::number(r.error)));
    return lines;
}

QByteArrayList MovedNames(const RenameHistory::Batch& batch)
{
    QByteArrayList names;
    for (const RenameHistory::MovedFile& moved : batch.moved)
        names.append(moved.oldName + " -> " + moved.newName);
    return names;
}

// 300 files, f0.txt to f299.txt, each holding its own name: a run long enough to be read while it
// goes.
QByteArrayList ManyFiles(const QByteArray& folder)
{
    QByteArrayList names;
    for (int i = 0; i < 300; ++i) {
        names.append("f" + QByteArray::number(i) + ".txt");
        WriteFile(folder + '/' + names.last(), names.last());
    }
    return names;
}

// A folder of a.txt to d.txt, each file holding its own name, and the plan "n1.txt" to "n4.txt".
struct Folder
{
    QTemporaryDir dir;
    QByteArray path = QFile::encodeName(dir.path());
    const QByteArrayList names{"a.txt", "b.txt", "c.txt", "d.txt"};

    Folder()
    {
        for (const QByteArray& name : names)
            WriteFile(path + '/' + name, name);
    }

    RenamePlan plan() const { return PlanRename(path, names, QStringLiteral("n"), QString(), 1); }

    // Each file's name with what it holds.
    QByteArrayList contents() const
    {
        QByteArrayList files;
        for (const QByteArray& name : FileNamesIn(path))
            files.append(name + '=' + ReadFile(path + '/' + name).value_or("?"));
        return files;
    }
};

// Lets the gate go and waits for the thread, however the test ended.
struct HeldThread
{
    SteppedRenameCalls& calls;
    std::thread thread;
    ~HeldThread()
    {
        calls.open();
        if (thread.joinable())
            thread.join();
    }
};

// What a run or undo told while it runs: the files done, then the file in hand as not answered,
// then the others as not come to. The count of the files done, or -1 where the results are not so.
qsizetype DoneBeforeTheRest(const QList<RenameResult>& results)
{
    qsizetype done = 0;
    while (done < results.size() && results[done].renamed)
        ++done;
    for (qsizetype i = done; i < results.size(); ++i) {
        const RenameResult& r = results[i];
        if (i == done ? !r.unanswered : !r.stopped)
            return -1;
    }
    return done;
}

} // namespace

class TestBatchProgress : public QObject
{
    Q_OBJECT
private slots:
    // Before the batch has its plan there is nothing to tell: the window waits a little longer.
    void nothingIsToldBeforeThePlan()
    {
        const BatchProgress progress;
        QVERIFY(!progress.soFar());
    }

    // A batch that ends tells the record the very results it gives back, and keeps the same batch.
    void aBatchThatEndsIsRecordedAsItWent()
    {
        Folder folder;
        WriteFile(folder.path + "/n3.txt", "other");
        BatchProgress progress;

        const PlannedRun planned = RunPlanned(folder.plan(), RenameCalls::System(), {}, nullptr, &progress);

        const std::optional<PlannedRun> soFar = progress.soFar();
        QVERIFY(soFar);
        QCOMPARE(Told(soFar->results), Told(planned.results));
        QCOMPARE(soFar->results.at(2).error, EEXIST);
        QCOMPARE(MovedNames(soFar->kept),
                 (QByteArrayList{"a.txt -> n1.txt", "b.txt -> n2.txt", "d.txt -> n4.txt"}));
        QCOMPARE(MovedNames(soFar->kept), MovedNames(planned.kept));
        QCOMPARE(soFar->kept.folder, folder.path);
        QVERIFY(soFar->kept.folderIdentity.isSameObject(planned.kept.folderIdentity));
    }

    // The window may read the record at any moment, also while the run marks its holders and makes
    // the batch kept at its end: every reading tells a whole batch, the files renamed first, then
    // the one in hand, then those stopped, and keeps exactly the files told renamed.
    void aRecordReadWhileItsBatchRunsAndEndsTellsAWholeBatch()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path());
        QByteArrayList names = ManyFiles(path);
        const RenamePlan plan = PlanRename(path, names, QStringLiteral("n"), QString(), 3);
        auto progress = std::make_shared<BatchProgress>();
        std::atomic<bool> ended = false;
        PlannedRun planned;
        std::thread run([&] {
            planned = RunPlanned(plan, RenameCalls::System(), {}, nullptr, progress.get());
            ended = true;
        });
        const auto whole = [&](const PlannedRun& told) {
            const qsizetype renamed = DoneBeforeTheRest(told.results);
            if (told.results.size() != names.size() || renamed < 0)
                return false;
            QByteArrayList moved;
            for (qsizetype i = 0; i < renamed; ++i)
                moved.append(plan.pairs[i].oldName + " -> " + plan.pairs[i].newName);
            return MovedNames(told.kept) == moved;
        };
        bool allWhole = true;
        while (!ended) {
            if (const std::optional<PlannedRun> soFar = progress->soFar())
                allWhole = allWhole && whole(*soFar);
        }
        run.join();

        QVERIFY(allWhole);
        const std::optional<PlannedRun> soFar = progress->soFar();
        QVERIFY(soFar);
        QVERIFY(whole(*soFar));
        QCOMPARE(Told(soFar->results), Told(planned.results));
        QCOMPARE(MovedNames(soFar->kept), MovedNames(planned.kept));
        QCOMPARE(planned.kept.moved.size(), names.size());
    }

    void aBatchLetGoInAMoveIsToldFromWhatItDid_data()
    {
        QTest::addColumn<int>("through");
        QTest::addColumn<QByteArrayList>("told");
        QTest::newRow("held at the first file: nothing moved")
            << 0
            << QByteArrayList{"a.txt -> n1.txt: unanswered", "b.txt -> n2.txt: stopped",
                              "c.txt -> n3.txt: stopped", "d.txt -> n4.txt: stopped"};
        QTest::newRow("held at the third file")
            << 2
            << QByteArrayList{"a.txt -> n1.txt: renamed", "b.txt -> n2.txt: renamed",
                              "c.txt -> n3.txt: unanswered", "d.txt -> n4.txt: stopped"};
        QTest::newRow("held at the last file")
            << 3
            << QByteArrayList{"a.txt -> n1.txt: renamed", "b.txt -> n2.txt: renamed",
                              "c.txt -> n3.txt: renamed", "d.txt -> n4.txt: unanswered"};
    }

    // The move in hand never comes back while the window tells the batch: the files done are told
    // as done and kept to be taken back, the one in hand as not answered, the rest as stopped.
    // The held move ends later, its result dropped; taking the batch back returns what was told.
    void aBatchLetGoInAMoveIsToldFromWhatItDid()
    {
        QFETCH(int, through);
        QFETCH(QByteArrayList, told);
        Folder folder;
        SteppedRenameCalls calls;
        calls.shut();
        calls.letThrough(through);
        std::stop_source stop;
        auto progress = std::make_shared<BatchProgress>();
        const RenamePlan plan = folder.plan();
        HeldThread held{calls, std::thread([&calls, plan, progress, token = stop.get_token()] {
                            RunPlanned(plan, calls, token, nullptr, progress.get());
                        })};
        QVERIFY(calls.waitForStarted(through + 1, kPatience));
        stop.request_stop();

        const std::optional<PlannedRun> soFar = progress->soFar();

        QVERIFY(soFar);
        QCOMPARE(Told(soFar->results), told);
        QCOMPARE(soFar->results.at(through).error, ETIMEDOUT);
        QByteArrayList moved;
        for (int i = 0; i < through; ++i)
            moved.append(folder.names[i] + " -> n" + QByteArray::number(i + 1) + ".txt");
        QCOMPARE(MovedNames(soFar->kept), moved);

        // The held move ends after all, and the run stops after it.
        calls.open();
        held.thread.join();
        QCOMPARE(calls.finished(), through + 1);
        RenameHistory history;
        history.keep(soFar->kept);
        const QList<RenameResult> undone = history.undoLast();
        QCOMPARE(undone.size(), qsizetype(through));
        for (const RenameResult& r : undone)
            QVERIFY(r.renamed);
        // Only the file the disk did not answer for keeps its new name.
        QByteArrayList contents;
        for (const QByteArray& name : folder.names)
            contents.append(name == folder.names[through]
                                ? "n" + QByteArray::number(through + 1) + ".txt=" + name
                                : name + '=' + name);
        std::sort(contents.begin(), contents.end());
        QCOMPARE(folder.contents(), contents);
    }

    // New names that lead into a folder, the batch let go in its third move: the folder they led
    // into was looked at as the first move went there, so that the two files moved are taken back
    // from it; the one the disk did not answer for stays where the held move leaves it.
    void aBatchLetGoAfterMovesIntoAFolderTakesThemBack()
    {
        Folder folder;
        QVERIFY(MakeFolder(folder.path + "/sub"));
        SteppedRenameCalls calls;
        calls.shut();
        calls.letThrough(2);
        std::stop_source stop;
        auto progress = std::make_shared<BatchProgress>();
        const RenamePlan plan = PlanRename(folder.path, folder.names, QStringLiteral("sub/n"), QString(), 1);
        HeldThread held{calls, std::thread([&calls, plan, progress, token = stop.get_token()] {
                            RunPlanned(plan, calls, token, nullptr, progress.get());
                        })};
        QVERIFY(calls.waitForStarted(3, kPatience));
        stop.request_stop();

        const std::optional<PlannedRun> soFar = progress->soFar();

        QVERIFY(soFar);
        QCOMPARE(Told(soFar->results),
                 (QByteArrayList{"a.txt -> sub/n1.txt: renamed", "b.txt -> sub/n2.txt: renamed",
                                 "c.txt -> sub/n3.txt: unanswered", "d.txt -> sub/n4.txt: stopped"}));
        QCOMPARE(MovedNames(soFar->kept), (QByteArrayList{"a.txt -> sub/n1.txt", "b.txt -> sub/n2.txt"}));
        QCOMPARE(soFar->kept.movedInto.keys(), QByteArrayList{"sub"});

        calls.open();
        held.thread.join();
        RenameHistory history;
        history.keep(soFar->kept);
        const QList<RenameResult> undone = history.undoLast();
        QCOMPARE(Told(undone),
                 (QByteArrayList{"sub/n2.txt -> b.txt: renamed", "sub/n1.txt -> a.txt: renamed"}));
        QCOMPARE(FileNamesIn(folder.path + "/sub"), QByteArrayList{"n3.txt"});
        QCOMPARE(ReadFile(folder.path + "/sub/n3.txt").value_or(""), QByteArray("c.txt"));
        QCOMPARE(ReadFile(folder.path + "/a.txt").value_or(""), QByteArray("a.txt"));
        QCOMPARE(ReadFile(folder.path + "/b.txt").value_or(""), QByteArray("b.txt"));
    }

    // An undo held in a move: the files gone back are told so, the one in hand as not answered,
    // the rest stopped; the one in hand and the rest stay kept, and a later undo takes back the
    // rest and finds the one in hand already home, told as not found.
    void anUndoLetGoInAMoveKeepsTheFileInHand()
    {
        Folder folder;
        RenameHistory history;
        history.keep(RunPlanned(folder.plan()).kept);
        std::optional<RenameHistory::Batch> batch = history.takeLast();
        QVERIFY(batch);
        SteppedRenameCalls calls;
        calls.shut();
        calls.letThrough(1);
        std::stop_source stop;
        auto progress = std::make_shared<UndoProgress>(*batch);
        HeldThread held{calls, std::thread([&calls, batch = std::move(*batch), progress,
                                            token = stop.get_token()]() mutable {
                            RunUndo(std::move(batch), calls, token, nullptr, progress.get());
                        })};
        QVERIFY(calls.waitForStarted(2, kPatience));
        stop.request_stop();

        const UndoneBatch soFar = progress->soFar();

        QCOMPARE(Told(soFar.results),
                 (QByteArrayList{"n4.txt -> d.txt: renamed", "n3.txt -> c.txt: unanswered",
                                 "n2.txt -> b.txt: stopped", "n1.txt -> a.txt: stopped"}));
        QCOMPARE(MovedNames(soFar.rest),
                 (QByteArrayList{"a.txt -> n1.txt", "b.txt -> n2.txt", "c.txt -> n3.txt"}));
        QCOMPARE(soFar.rest.folder, folder.path);

        calls.open();
        held.thread.join();
        history.keep(soFar.rest);
        const QList<RenameResult> later = history.undoLast();
        QCOMPARE(Told(later), (QByteArrayList{"n3.txt -> c.txt: " + QByteArray::number(ENOENT),
                                              "n2.txt -> b.txt: renamed", "n1.txt -> a.txt: renamed"}));
        QVERIFY(later.first().sourceMissing);
        QCOMPARE(folder.contents(),
                 (QByteArrayList{"a.txt=a.txt", "b.txt=b.txt", "c.txt=c.txt", "d.txt=d.txt"}));
        QVERIFY(history.isEmpty());
    }

    // As for the batch: every reading while the undo runs and ends tells every file, those gone
    // back first, then the one in hand, then those stopped, and keeps exactly the files not told
    // gone back.
    void aRecordReadWhileItsUndoRunsAndEndsTellsAWholeUndo()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path());
        QByteArrayList names = ManyFiles(path);
        const RenameHistory::Batch batch =
            RunPlanned(PlanRename(path, names, QStringLiteral("n"), QString(), 3)).kept;
        QCOMPARE(batch.moved.size(), names.size());
        auto progress = std::make_shared<UndoProgress>(batch);
        std::atomic<bool> ended = false;
        UndoneBatch undone;
        std::thread run([&] {
            undone = RunUndo(batch, RenameCalls::System(), {}, nullptr, progress.get());
            ended = true;
        });
        const auto whole = [&](const UndoneBatch& told) {
            const qsizetype back = DoneBeforeTheRest(told.results);
            if (told.results.size() != batch.moved.size() || back < 0)
                return false;
            const QList<RenameHistory::MovedFile> left = batch.moved.first(batch.moved.size() - back);
            RenameHistory::Batch rest;
            rest.moved = left;
            return MovedNames(told.rest) == MovedNames(rest);
        };
        bool allWhole = true;
        while (!ended)
            allWhole = allWhole && whole(progress->soFar());
        run.join();

        QVERIFY(allWhole);
        const UndoneBatch soFar = progress->soFar();
        QVERIFY(whole(soFar));
        QCOMPARE(Told(soFar.results), Told(undone.results));
        QVERIFY(soFar.rest.moved.isEmpty());
        std::sort(names.begin(), names.end());
        QCOMPARE(FileNamesIn(path), names);
    }

    // An undo that ends tells the record the very results it gives back, and leaves nothing kept.
    void anUndoThatEndsIsRecordedAsItWent()
    {
        Folder folder;
        const RenameHistory::Batch batch = RunPlanned(folder.plan()).kept;
        WriteFile(folder.path + "/b.txt", "other");
        UndoProgress progress(batch);

        const UndoneBatch undone = RunUndo(batch, RenameCalls::System(), {}, nullptr, &progress);

        const UndoneBatch soFar = progress.soFar();
        QCOMPARE(Told(soFar.results), Told(undone.results));
        QCOMPARE(Told(soFar.results), (QByteArrayList{"n4.txt -> d.txt: renamed", "n3.txt -> c.txt: renamed",
                                                      "n2.txt -> b.txt: " + QByteArray::number(EEXIST),
                                                      "n1.txt -> a.txt: renamed"}));
        QVERIFY(soFar.rest.moved.isEmpty());
    }

    // An undo let go before it came to a file keeps the whole batch.
    void anUndoLetGoAtOnceKeepsEveryFile()
    {
        Folder folder;
        const RenameHistory::Batch batch = RunPlanned(folder.plan()).kept;
        const UndoProgress progress(batch);

        const UndoneBatch soFar = progress.soFar();

        QCOMPARE(Told(soFar.results),
                 (QByteArrayList{"n4.txt -> d.txt: unanswered", "n3.txt -> c.txt: stopped",
                                 "n2.txt -> b.txt: stopped", "n1.txt -> a.txt: stopped"}));
        QCOMPARE(MovedNames(soFar.rest), MovedNames(batch));
    }

    // An undo writes its results over the batch it takes back: a stop part way still tells every
    // file in the undo's order and keeps exactly the files not come to, with what their new names
    // held, for a later undo; a copy of the batch held elsewhere, and the run's results the batch
    // was kept from, stay as they were.
    void anUndoStoppedPartWayOverItsBatchKeepsTheRest_data()
    {
        QTest::addColumn<bool>("recorded"); // through UndoProgress, as the window runs it
        QTest::newRow("undone alone") << false;
        QTest::newRow("undone with its record") << true;
    }
    void anUndoStoppedPartWayOverItsBatchKeepsTheRest()
    {
        QFETCH(bool, recorded);
        Folder folder;
        const PlannedRun planned = RunPlanned(folder.plan());
        const QByteArrayList ran = Told(planned.results);
        RenameHistory::Batch batch = planned.kept;
        const RenameHistory::Batch copy = batch;
        SteppedRenameCalls calls;
        std::stop_source stop;
        calls.stopAfter(2, stop);

        UndoneBatch undone;
        if (recorded) {
            UndoProgress progress(batch);
            undone = RunUndo(std::move(batch), calls, stop.get_token(), nullptr, &progress);
            const UndoneBatch soFar = progress.soFar();
            QCOMPARE(Told(soFar.results), Told(undone.results));
            QCOMPARE(MovedNames(soFar.rest), MovedNames(undone.rest));
        } else {
            undone = RunUndo(std::move(batch), calls, stop.get_token());
        }

        QCOMPARE(Told(undone.results),
                 (QByteArrayList{"n4.txt -> d.txt: renamed", "n3.txt -> c.txt: renamed",
                                 "n2.txt -> b.txt: stopped", "n1.txt -> a.txt: stopped"}));
        QCOMPARE(MovedNames(undone.rest), (QByteArrayList{"a.txt -> n1.txt", "b.txt -> n2.txt"}));
        QCOMPARE(undone.rest.folder, folder.path);
        QCOMPARE(MovedNames(copy), (QByteArrayList{"a.txt -> n1.txt", "b.txt -> n2.txt", "c.txt -> n3.txt",
                                                   "d.txt -> n4.txt"}));
        QCOMPARE(Told(planned.results), ran);

        RenameHistory history;
        history.keep(std::move(undone.rest));
        QCOMPARE(Told(history.undoLast()),
                 (QByteArrayList{"n2.txt -> b.txt: renamed", "n1.txt -> a.txt: renamed"}));
        QCOMPARE(folder.contents(),
                 (QByteArrayList{"a.txt=a.txt", "b.txt=b.txt", "c.txt=c.txt", "d.txt=d.txt"}));
    }

    // A batch whose every file moved is kept as the run's results themselves; one with a file that
    // did not move keeps the moved files alone.
    void aBatchKeepsTheFilesItMoved()
    {
        Folder folder;
        const PlannedRun all = RunPlanned(folder.plan());
        QCOMPARE(MovedNames(all.kept), (QByteArrayList{"a.txt -> n1.txt", "b.txt -> n2.txt",
                                                       "c.txt -> n3.txt", "d.txt -> n4.txt"}));
        QCOMPARE(all.kept.moved.constData(), all.results.constData());
        RenameHistory::Batch back = all.kept;
        QCOMPARE(RenameHistory::undo(back).size(), 4);
        QCOMPARE(Told(all.results).first(), "a.txt -> n1.txt: renamed");

        WriteFile(folder.path + "/n2.txt", "other");
        const PlannedRun some = RunPlanned(folder.plan());
        QCOMPARE(MovedNames(some.kept),
                 (QByteArrayList{"a.txt -> n1.txt", "c.txt -> n3.txt", "d.txt -> n4.txt"}));
        QCOMPARE(Told(some.results).at(1), "b.txt -> n2.txt: " + QByteArray::number(EEXIST));
    }
};

QTEST_GUILESS_MAIN(TestBatchProgress)
#include "test_batchprogress.moc"
