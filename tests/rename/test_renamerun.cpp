#include "DiskFiles.h"
#include "FileDescriptor.h"
#include "RenameRun.h"
#include "SteppedRenameCalls.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stop_token>

namespace {

// "old → new" for each renamed result, "old: errno" for each failed one, in order.
QByteArrayList Outcome(const QList<RenameResult>& results)
{
    QByteArrayList lines;
    for (const RenameResult& r : results)
        lines.append(r.renamed ? r.oldName + " -> " + r.newName
                               : r.oldName + ": " + QByteArray::number(r.error));
    return lines;
}

// A folder of its own below a temporary one, so that it can be renamed and removed.
struct Folder
{
    QTemporaryDir dir;
    QByteArray parent = QFile::encodeName(dir.path());
    QByteArray path = parent + "/list";

    explicit Folder(const QByteArrayList& files)
    {
        MakeFolder(path);
        for (const QByteArray& name : files)
            WriteFile(path + '/' + name, "content of " + name);
    }
};

// The system's calls, noting each pair the run says it is at.
class PairsToldCalls : public RenameCalls
{
public:
    void atPair(qsizetype index) const override { told.append(index); }
    mutable QList<qsizetype> told;
};

} // namespace

// A run over pairs of any kind, not only a batch's plan: in their order, never replacing a file,
// in the folder it holds open.
class TestRenameRun : public QObject
{
    Q_OBJECT
private slots:
    // A batch's renamed pairs, turned round and run last first, give every file its name back,
    // also when the first pair could only go after the second had moved.
    void reversePairsPutTheNamesBack()
    {
        Folder folder({"3.txt", "a.txt", "b.txt"});
        RenameRun run(folder.path);
        const QList<RenamePair> pairs{{"3.txt", "1.txt"}, {"a.txt", "2.txt"}, {"b.txt", "3.txt"}};
        QCOMPARE(Outcome(run.run(pairs)),
                 (QByteArrayList{"3.txt -> 1.txt", "a.txt -> 2.txt", "b.txt -> 3.txt"}));

        QList<RenamePair> back;
        for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
            back.append({it->newName, it->oldName});
        QCOMPARE(Outcome(run.run(back)),
                 (QByteArrayList{"3.txt -> b.txt", "2.txt -> a.txt", "1.txt -> 3.txt"}));

        QCOMPARE(FileNamesIn(folder.path), (QByteArrayList{"3.txt", "a.txt", "b.txt"}));
        QCOMPARE(ReadFile(folder.path + "/3.txt"), QByteArray("content of 3.txt"));
        QCOMPARE(ReadFile(folder.path + "/b.txt"), QByteArray("content of b.txt"));
    }

    // The run holds its folder, not its path: renamed or moved meanwhile, the folder is still the
    // one its names are resolved in.
    void theFolderIsHeldWhereverItGoes_data()
    {
        QTest::addColumn<bool>("openedByTheCaller");
        QTest::newRow("opened by the run") << false;
        QTest::newRow("opened by the caller and handed over") << true;
    }
    void theFolderIsHeldWhereverItGoes()
    {
        QFETCH(bool, openedByTheCaller);
        Folder folder({"a.txt"});
        RenameRun run = openedByTheCaller ? RenameRun(OpenFolder(folder.path)) : RenameRun(folder.path);
        const QByteArray moved = folder.parent + "/moved";
        QVERIFY(std::rename(folder.path.constData(), moved.constData()) == 0);
        WriteFile(folder.parent + "/a.txt", "not the list's");

        QCOMPARE(Outcome(run.run({{"a.txt", "1.txt"}})), QByteArrayList{"a.txt -> 1.txt"});

        QCOMPARE(FileNamesIn(moved), QByteArrayList{"1.txt"});
        QCOMPARE(ReadFile(folder.parent + "/a.txt"), QByteArray("not the list's"));
    }

    // Nothing is tried where the folder is not open, and no new name is reported; a pair without
    // a new name fails for its own reason first.
    void noFolder_data()
    {
        QTest::addColumn<bool>("handedNone");
        QTest::addColumn<int>("error");
        QTest::newRow("a path that names no folder") << false << ENOENT;
        QTest::newRow("a descriptor that holds none") << true << EBADF;
    }
    void noFolder()
    {
        QFETCH(bool, handedNone);
        QFETCH(int, error);
        RenameRun run =
            handedNone ? RenameRun(FileDescriptor()) : RenameRun(QByteArray("/nonexistent/folder"));

        const QList<RenameResult> results = run.run({{"a.txt", "1.txt"}, {"b.txt", {}}, {"c", "3"}});

        QCOMPARE(Outcome(results), (QByteArrayList{"a.txt: " + QByteArray::number(error),
                                                   "b.txt: " + QByteArray::number(ENAMETOOLONG),
                                                   "c: " + QByteArray::number(error)}));
        for (const RenameResult& r : results) {
            QVERIFY(r.newName.isEmpty());
            QVERIFY(!r.sourceMissing);
        }
    }

    // Each failure carries the system's words for its own errno, however the reasons alternate.
    void eachFailureHasItsOwnReason()
    {
        Folder folder({"a.txt", "b.txt", "taken"});
        RenameRun run(folder.path);

        const QList<RenameResult> results = run.run(
            {{"a.txt", "taken"}, {"gone", "x"}, {"b.txt", "taken"}, {"a.txt", "1.txt"}, {"b.txt", {}}});

        QCOMPARE(Outcome(results), (QByteArrayList{"a.txt: " + QByteArray::number(EEXIST),
                                                   "gone: " + QByteArray::number(ENOENT),
                                                   "b.txt: " + QByteArray::number(EEXIST), "a.txt -> 1.txt",
                                                   "b.txt: " + QByteArray::number(ENAMETOOLONG)}));
        QVERIFY(results[1].sourceMissing);
        QCOMPARE(FileNamesIn(folder.path), (QByteArrayList{"1.txt", "b.txt", "taken"}));
    }

    // A stop is looked at between files: the file in hand is finished, the files after it keep
    // their names and are told as not come to, and the count says how far the run came.
    void stopEndsTheRunAfterTheFileInHand_data()
    {
        QTest::addColumn<int>("stopDuring"); // the move under way when the stop is asked; 0: before the run
        QTest::addColumn<int>("renamed");
        QTest::newRow("before the first file") << 0 << 0;
        QTest::newRow("during the first file") << 1 << 1;
        QTest::newRow("during the third of five") << 3 << 3;
        QTest::newRow("during the last file: none is left") << 5 << 5;
    }
    void stopEndsTheRunAfterTheFileInHand()
    {
        QFETCH(int, stopDuring);
        QFETCH(int, renamed);
        const QByteArrayList names{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
        Folder folder(names);
        QList<RenamePair> pairs;
        for (qsizetype i = 0; i < names.size(); ++i)
            pairs.append({names[i], "n" + QByteArray::number(i + 1) + ".txt"});
        SteppedRenameCalls calls;
        std::stop_source stop;
        calls.stopAfter(stopDuring, stop);
        std::atomic<qsizetype> done = 0;
        RenameRun run(folder.path, calls);

        const QList<RenameResult> results = run.run(pairs, stop.get_token(), &done);

        QCOMPARE(results.size(), pairs.size());
        QCOMPARE(done.load(), qsizetype(renamed));
        QCOMPARE(calls.finished(), renamed);
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            const RenameResult& r = results[i];
            const bool reached = i < renamed;
            QCOMPARE(r.oldName, pairs[i].oldName);
            QCOMPARE(r.newName, pairs[i].newName);
            QCOMPARE(r.renamed, reached);
            QCOMPARE(r.stopped, !reached);
            QCOMPARE(r.error, reached ? 0 : ECANCELED);
            QCOMPARE(r.identity.isKnown(), reached);
            const QByteArray now = reached ? pairs[i].newName : pairs[i].oldName;
            QCOMPARE(ReadFile(folder.path + '/' + now).value_or(""), "content of " + names[i]);
        }
        QCOMPARE(FileNamesIn(folder.path).size(), names.size());
    }

    // The calls are told each pair before it is tried, in order, also a pair refused without a
    // call; none after a stop.
    void theCallsAreToldEachPair_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("a whole run") << false;
        QTest::newRow("a run stopped before it began") << true;
    }
    void theCallsAreToldEachPair()
    {
        QFETCH(bool, stopped);
        Folder folder({"a.txt", "b.txt"});
        PairsToldCalls calls;
        std::stop_source stop;
        if (stopped)
            stop.request_stop();
        RenameRun run(OpenFolder(folder.path), calls, FileSystemRules::Of(OpenFolder(folder.path).get()),
                      RenameRun::Identities::Recorded);

        const QList<RenameResult> results =
            run.run({{"a.txt", "1.txt"}, {"b.txt", {}}, {"gone", "x"}, {"b.txt", "b.txt"}}, stop.get_token());

        QCOMPARE(calls.told, stopped ? QList<qsizetype>{} : (QList<qsizetype>{0, 1, 2, 3}));
        QCOMPARE(Outcome(results).size(), 4);
        QCOMPARE(FileNamesIn(folder.path),
                 stopped ? (QByteArrayList{"a.txt", "b.txt"}) : (QByteArrayList{"1.txt", "b.txt"}));
    }

    // Whether each moved file's identity is noted is the run's option: a run against a model of
    // the folder has nothing real to note.
    void identitiesAreNotedWhereTheRunIsToldTo_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::newRow("recorded") << true;
        QTest::newRow("not recorded") << false;
    }
    void identitiesAreNotedWhereTheRunIsToldTo()
    {
        QFETCH(bool, recorded);
        Folder folder({"a.txt"});
        const FileDescriptor handle = OpenFolder(folder.path);
        RenameRun run(OpenFolder(folder.path), RenameCalls::System(), FileSystemRules::Of(handle.get()),
                      recorded ? RenameRun::Identities::Recorded : RenameRun::Identities::NotRecorded);

        const QList<RenameResult> results = run.run({{"a.txt", "1.txt"}});

        QVERIFY(results[0].renamed);
        QCOMPARE(results[0].identity.isKnown(), recorded);
        QCOMPARE(FileSignature(results[0].identity, run.folderIdentity())
                     .isUnchanged(FileSignature::Of(handle.get(), "1.txt")),
                 recorded);
    }

    // Without a stop the count follows every pair, failed ones too.
    void theCountFollowsEveryPair()
    {
        Folder folder({"a.txt", "b.txt", "taken"});
        RenameRun run(folder.path);
        std::atomic<qsizetype> done = 0;

        const QList<RenameResult> results =
            run.run({{"a.txt", "taken"}, {"gone", "x"}, {"b.txt", "1.txt"}}, {}, &done);

        QCOMPARE(done.load(), qsizetype(3));
        QCOMPARE(Outcome(results), (QByteArrayList{"a.txt: " + QByteArray::number(EEXIST),
                                                   "gone: " + QByteArray::number(ENOENT), "b.txt -> 1.txt"}));
        for (const RenameResult& r : results)
            QVERIFY(!r.stopped);
    }
};

QTEST_GUILESS_MAIN(TestRenameRun)
#include "test_renamerun.moc"
