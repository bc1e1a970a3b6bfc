#include "DiskFiles.h"
#include "FolderSnapshot.h"
#include "OpenDescriptors.h"
#include "OtherFile.h"
#include "RenameHistory.h"
#include "RenamePlan.h"
#include "SteppedRenameCalls.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <stop_token>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each result as "old -> new: renamed" or "old -> new: errno", in the order tried.
QByteArrayList Told(const QList<RenameResult>& results)
{
    QByteArrayList lines;
    for (const RenameResult& r : results)
        lines << r.oldName + " -> " + r.newName + ": " +
                     (r.renamed ? QByteArray("renamed") : QByteArray(strerrorname_np(r.error)));
    return lines;
}

struct Folder
{
    QTemporaryDir dir;
    QByteArray root = QFile::encodeName(dir.path());
    QByteArray path = root + "/list";

    explicit Folder(const QByteArrayList& names)
    {
        MakeFolder(path);
        for (const QByteArray& name : names)
            WriteFile(path + '/' + name, "content of " + name);
    }

    // Runs a batch of `names` with `prefix` and one digit, kept in `history`.
    QList<RenameResult> batch(RenameHistory& history, const QByteArrayList& names,
                              const QString& prefix) const
    {
        auto run = std::make_unique<RenameRun>(path);
        const QList<RenameResult> results = run->run(PlanRename(path, names, prefix, QString(), 1).pairs);
        history.remember(std::move(run), results);
        return results;
    }
};

// The real system calls, except that before the first rename without replacing another program
// runs `meddle`.
struct MeddleBeforeFirstMove : RenameCalls
{
    std::function<void()> meddle;
    mutable bool done = false;

    int renameNoReplace(int dirFd, const char* oldName, const char* newName) const override
    {
        if (!done) {
            done = true;
            meddle();
        }
        return RenameCalls::renameNoReplace(dirFd, oldName, newName);
    }
};

} // namespace

// Taking batches back: each in its own folder, last moved first, never replacing a file.
class TestRenameHistory : public QObject
{
    Q_OBJECT
private slots:
    // Every file gets its old name back with its own content, even where an earlier rename of the
    // batch freed a name for a later one.
    void roundTripByContent()
    {
        const QByteArrayList names{"3.txt", "a.txt", "b.txt", "c.doc"};
        Folder folder(names);
        const FolderSnapshot before = FolderSnapshot::Take(folder.root);
        RenameHistory history;
        folder.batch(history, names, QString());
        QCOMPARE(FileNamesIn(folder.path), (QByteArrayList{"1.txt", "2.txt", "3.txt", "4.doc"}));
        QCOMPARE(history.count(), 1);

        const QList<RenameResult> undone = history.undoLast();

        QCOMPARE(Told(undone), (QByteArrayList{"4.doc -> c.doc: renamed", "3.txt -> b.txt: renamed",
                                               "2.txt -> a.txt: renamed", "1.txt -> 3.txt: renamed"}));
        const QString losses = before.lossesAfter(FolderSnapshot::Take(folder.root), "list", {});
        QVERIFY2(losses.isEmpty(), qPrintable(losses));
        QVERIFY(history.isEmpty());
        QVERIFY(history.undoLast().isEmpty());
    }

    // A file whose old name was taken meanwhile, one that is gone and one renamed again stay as
    // they are; the others go back.
    void whatCannotGoBackStays()
    {
        const QByteArrayList names{"a.txt", "b.txt", "c.txt", "d.txt"};
        Folder folder(names);
        RenameHistory history;
        folder.batch(history, names, QStringLiteral("n"));
        WriteFile(folder.path + "/a.txt", "another a.txt");
        QVERIFY(::unlink((folder.path + "/n2.txt").constData()) == 0);
        QVERIFY(::rename((folder.path + "/n3.txt").constData(), (folder.path + "/x.txt").constData()) == 0);

        const QList<RenameResult> undone = history.undoLast();

        QCOMPARE(Told(undone), (QByteArrayList{"n4.txt -> d.txt: renamed", "n3.txt -> c.txt: ENOENT",
                                               "n2.txt -> b.txt: ENOENT", "n1.txt -> a.txt: EEXIST"}));
        QVERIFY(undone[1].sourceMissing && undone[2].sourceMissing);
        QCOMPARE(ReadFile(folder.path + "/a.txt").value_or(""), QByteArray("another a.txt"));
        QCOMPARE(ReadFile(folder.path + "/n1.txt").value_or(""), QByteArray("content of a.txt"));
        QCOMPARE(ReadFile(folder.path + "/d.txt").value_or(""), QByteArray("content of d.txt"));
        QCOMPARE(FileNamesIn(folder.path), (QByteArrayList{"a.txt", "d.txt", "n1.txt", "x.txt"}));
    }

    void folderNotTheSame_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::newRow("moved elsewhere") << QByteArray("moved");
        QTest::newRow("removed") << QByteArray("removed");
        QTest::newRow("moved away, another made at its path") << QByteArray("replaced");
        QTest::newRow("removed, another made at its path") << QByteArray("made anew");
    }

    // The batch's folder is found again by its path: when that is no longer the same folder, no
    // file is moved, wherever the folder went, and each is told.
    void folderNotTheSame()
    {
        QFETCH(QByteArray, how);
        const QByteArrayList names{"a.txt", "b.txt"};
        Folder folder(names);
        RenameHistory history;
        folder.batch(history, names, QStringLiteral("n"));
        const QByteArray moved = folder.root + "/moved";
        if (how == "removed" || how == "made anew")
            QVERIFY(RemoveTree(folder.path));
        else
            QVERIFY(::rename(folder.path.constData(), moved.constData()) == 0);
        if (how == "replaced" || how == "made anew") {
            // Even with files of the batch's new names in it, moved there from the old folder.
            QVERIFY(MakeFolder(folder.path));
            if (how == "replaced")
                QVERIFY(::rename((moved + "/n1.txt").constData(), (folder.path + "/n1.txt").constData()) ==
                        0);
            else
                WriteFile(folder.path + "/n1.txt", "content of a.txt");
        }
        const FolderSnapshot before = FolderSnapshot::Take(folder.root);

        const QList<RenameResult> undone = history.undoLast();

        QCOMPARE(Told(undone), (QByteArrayList{"n2.txt -> b.txt: ESTALE", "n1.txt -> a.txt: ESTALE"}));
        QVERIFY(undone[0].folderGone && undone[1].folderGone);
        QVERIFY(!undone[0].otherFile && !undone[1].otherFile);
        const QString losses = before.lossesAfter(FolderSnapshot::Take(folder.root), "list", {});
        QVERIFY2(losses.isEmpty(), qPrintable(losses));
        QVERIFY(history.isEmpty());
    }

    void otherFileStays_data()
    {
        QTest::addColumn<OtherFile>("how");
        QTest::newRow("removed and made anew") << OtherFile::MadeAnew;
        QTest::newRow("another file renamed onto it") << OtherFile::RenamedOnto;
        QTest::newRow("a hard link of another file") << OtherFile::HardLink;
        QTest::newRow("written over in place") << OtherFile::WrittenInPlace;
    }

    // A new name that holds another file than the one the batch moved there, or the same file
    // written over, keeps it: that file is not moved, and is told. The other files go back.
    void otherFileStays()
    {
        QFETCH(OtherFile, how);
        const QByteArrayList names{"a.txt", "b.txt", "c.txt"};
        Folder folder(names);
        RenameHistory history;
        folder.batch(history, names, QStringLiteral("n"));
        // As long as what the batch moved there, so that the size cannot tell them apart.
        QVERIFY(PutOtherFile(how, folder.path + "/n2.txt", folder.root + "/spare", "content of X.txt"));
        const FolderSnapshot before = FolderSnapshot::Take(folder.root);

        const QList<RenameResult> undone = history.undoLast();

        QCOMPARE(Told(undone), (QByteArrayList{"n3.txt -> c.txt: renamed", "n2.txt -> b.txt: ESTALE",
                                               "n1.txt -> a.txt: renamed"}));
        QVERIFY(undone[1].otherFile && !undone[1].folderGone && !undone[1].sourceMissing);
        QCOMPARE(ReadFile(folder.path + "/n2.txt").value_or(""), QByteArray("content of X.txt"));
        const QString losses = before.lossesAfter(FolderSnapshot::Take(folder.root), "list", undone);
        QVERIFY2(losses.isEmpty(), qPrintable(losses));
        QCOMPARE(FileNamesIn(folder.path), (QByteArrayList{"a.txt", "c.txt", "n2.txt"}));
    }

    // Another program swaps the file at a new name between undo's look and its move: what moved
    // is found not to be the file looked at, and goes back to the new name.
    void otherFileSwappedInBetween()
    {
        const QByteArrayList names{"a.txt", "b.txt"};
        Folder folder(names);
        RenameHistory history;
        folder.batch(history, names, QStringLiteral("n"));
        const QByteArray renamed = folder.path + "/n2.txt";
        const QByteArray kept = folder.root + "/kept.txt";
        MeddleBeforeFirstMove calls;
        calls.meddle = [&] {
            QVERIFY(::rename(renamed.constData(), kept.constData()) == 0);
            WriteFile(renamed, "another file");
        };

        const QList<RenameResult> undone = history.undoLast(calls);

        QVERIFY(calls.done);
        QCOMPARE(Told(undone), (QByteArrayList{"n2.txt -> b.txt: ESTALE", "n1.txt -> a.txt: renamed"}));
        QVERIFY(undone[0].otherFile);
        QCOMPARE(ReadFile(renamed).value_or(""), QByteArray("another file"));
        QCOMPARE(ReadFile(kept).value_or(""), QByteArray("content of b.txt"));
        QCOMPARE(FileNamesIn(folder.path), (QByteArrayList{"a.txt", "n2.txt"}));
    }

    // New names that lead into a folder go back from that folder only while it is the same one:
    // the same files, moved into another folder at its path, stay there.
    void intoAnotherFolder_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("the same folder") << false;
        QTest::newRow("another folder at its path, holding the same files") << true;
    }

    void intoAnotherFolder()
    {
        QFETCH(bool, replaced);
        const QByteArrayList names{"a.txt", "b.txt"};
        Folder folder(names);
        QVERIFY(MakeFolder(folder.path + "/sub"));
        RenameHistory history;
        QCOMPARE(Told(folder.batch(history, names, QStringLiteral("sub/n"))),
                 (QByteArrayList{"a.txt -> sub/n1.txt: renamed", "b.txt -> sub/n2.txt: renamed"}));
        if (replaced) {
            const QByteArray old = folder.path + "/old-sub";
            QVERIFY(::rename((folder.path + "/sub").constData(), old.constData()) == 0);
            QVERIFY(MakeFolder(folder.path + "/sub"));
            for (const QByteArray name : {"/n1.txt", "/n2.txt"})
                QVERIFY(::rename((old + name).constData(), (folder.path + "/sub" + name).constData()) == 0);
        }
        const FolderSnapshot before = FolderSnapshot::Take(folder.root);

        const QList<RenameResult> undone = history.undoLast();

        if (replaced) {
            QCOMPARE(Told(undone),
                     (QByteArrayList{"sub/n2.txt -> b.txt: ESTALE", "sub/n1.txt -> a.txt: ESTALE"}));
            QVERIFY(undone[0].folderGone && undone[1].folderGone);
        } else {
            QCOMPARE(Told(undone),
                     (QByteArrayList{"sub/n2.txt -> b.txt: renamed", "sub/n1.txt -> a.txt: renamed"}));
        }
        const QString losses = before.lossesAfter(FolderSnapshot::Take(folder.root), "list", undone);
        QVERIFY2(losses.isEmpty(), qPrintable(losses));
    }

    // A kept batch holds nothing of its folder open: only the run did, while it ran.
    void noFolderHeld()
    {
        const QByteArrayList names{"a.txt", "b.txt"};
        Folder folder(names);
        RenameHistory history;
        auto run = std::make_unique<RenameRun>(folder.path);
        QCOMPARE(HeldBelow(folder.root).size(), 1);
        history.remember(std::move(run), {});
        QCOMPARE(HeldBelow(folder.root), QByteArrayList());
        folder.batch(history, names, QStringLiteral("n"));
        folder.batch(history, {"n1.txt"}, QStringLiteral("m"));
        QCOMPARE(history.count(), 2);
        QCOMPARE(HeldBelow(folder.root), QByteArrayList());
        QCOMPARE(Told(history.undoLast()), QByteArrayList{"m1.txt -> n1.txt: renamed"});
        QCOMPARE(HeldBelow(folder.root), QByteArrayList());
    }

    // A file renamed by two batches goes back one batch at a time, the later one first.
    void twoBatchesOnOneFile()
    {
        Folder folder({"a.txt", "b.txt"});
        RenameHistory history;
        folder.batch(history, {"a.txt", "b.txt"}, QStringLiteral("n"));
        folder.batch(history, {"n1.txt"}, QStringLiteral("m"));
        QCOMPARE(FileNamesIn(folder.path), (QByteArrayList{"m1.txt", "n2.txt"}));
        QCOMPARE(history.count(), 2);

        QCOMPARE(Told(history.undoLast()), QByteArrayList{"m1.txt -> n1.txt: renamed"});
        QCOMPARE(FileNamesIn(folder.path), (QByteArrayList{"n1.txt", "n2.txt"}));
        QCOMPARE(Told(history.undoLast()),
                 (QByteArrayList{"n2.txt -> b.txt: renamed", "n1.txt -> a.txt: renamed"}));
        QCOMPARE(FileNamesIn(folder.path), (QByteArrayList{"a.txt", "b.txt"}));
    }

    // Only moves are kept: a file that kept its name, and one that failed, are nothing to take
    // back; a batch that moved nothing is not kept at all.
    void onlyMovesAreKept()
    {
        Folder folder({"1.txt", "b.txt", "2.txt"});
        RenameHistory history;
        folder.batch(history, {"1.txt", "b.txt"}, QString()); // 1.txt is its own; 2.txt is taken
        QVERIFY(history.isEmpty());
        folder.batch(history, {"1.txt", "b.txt"}, QStringLiteral("n"));
        QCOMPARE(Told(history.undoLast()),
                 (QByteArrayList{"n2.txt -> b.txt: renamed", "n1.txt -> 1.txt: renamed"}));
    }

    // Past the limit the oldest batches go, so that a long session's record stays small.
    void theOldestGoPastTheLimit()
    {
        Folder folder({"a.txt"});
        RenameHistory history;
        QByteArray name = "a.txt";
        for (int i = 0; i < RenameHistory::kMaxBatches + 5; ++i) {
            const QString prefix = QStringLiteral("n%1_").arg(i);
            folder.batch(history, {name}, prefix);
            name = prefix.toUtf8() + "1.txt";
        }
        QCOMPARE(history.count(), RenameHistory::kMaxBatches);
        while (!history.isEmpty())
            QCOMPARE(history.undoLast().size(), 1);
        // The five oldest batches are forgotten: the file goes back to the name the sixth gave it.
        QCOMPARE(FileNamesIn(folder.path), QByteArrayList{"n4_1.txt"});
    }

    // An undo stopped during a file: that file and those before it go back, the ones not come to
    // keep their new names, are told as stopped, and stay kept as the last batch, which a later
    // undo takes back.
    void aStoppedUndoKeepsTheRest_data()
    {
        QTest::addColumn<int>("stopDuring"); // the move under way when the stop is asked; 0: before
        QTest::addColumn<QByteArrayList>("told");
        QTest::addColumn<QByteArrayList>("namesAfter");
        QTest::newRow("before the first file")
            << 0
            << QByteArrayList{"n4.txt -> d.txt: ECANCELED", "n3.txt -> c.txt: ECANCELED",
                              "n2.txt -> b.txt: ECANCELED", "n1.txt -> a.txt: ECANCELED"}
            << QByteArrayList{"n1.txt", "n2.txt", "n3.txt", "n4.txt"};
        QTest::newRow("during the second file")
            << 2
            << QByteArrayList{"n4.txt -> d.txt: renamed", "n3.txt -> c.txt: renamed",
                              "n2.txt -> b.txt: ECANCELED", "n1.txt -> a.txt: ECANCELED"}
            << QByteArrayList{"c.txt", "d.txt", "n1.txt", "n2.txt"};
        QTest::newRow("during the last file: nothing is left")
            << 4
            << QByteArrayList{"n4.txt -> d.txt: renamed", "n3.txt -> c.txt: renamed",
                              "n2.txt -> b.txt: renamed", "n1.txt -> a.txt: renamed"}
            << QByteArrayList{"a.txt", "b.txt", "c.txt", "d.txt"};
    }
    void aStoppedUndoKeepsTheRest()
    {
        QFETCH(int, stopDuring);
        QFETCH(QByteArrayList, told);
        QFETCH(QByteArrayList, namesAfter);
        const QByteArrayList names{"a.txt", "b.txt", "c.txt", "d.txt"};
        Folder folder(names);
        const FolderSnapshot before = FolderSnapshot::Take(folder.root);
        RenameHistory history;
        folder.batch(history, names, QStringLiteral("n"));
        SteppedRenameCalls calls;
        std::stop_source stop;
        calls.stopAfter(stopDuring, stop);
        std::atomic<qsizetype> done = 0;

        std::optional<RenameHistory::Batch> batch = history.takeLast();
        QVERIFY(batch);
        QVERIFY(history.isEmpty());
        const QList<RenameResult> undone = RenameHistory::undo(*batch, calls, stop.get_token(), &done);

        QCOMPARE(Told(undone), told);
        QCOMPARE(done.load(), qsizetype(stopDuring));
        for (const RenameResult& r : undone)
            QCOMPARE(r.stopped, r.error == ECANCELED);
        QCOMPARE(FileNamesIn(folder.path), namesAfter);
        QCOMPARE(batch->moved.size(), names.size() - stopDuring);
        history.keep(std::move(*batch));
        QCOMPARE(history.count(), stopDuring < int(names.size()) ? 1 : 0);

        // The rest goes back later, and every file has its own content under its old name.
        history.undoLast();
        QVERIFY(history.isEmpty());
        QCOMPARE(FileNamesIn(folder.path), names);
        const QString losses = before.lossesAfter(FolderSnapshot::Take(folder.root), "list", {});
        QVERIFY2(losses.isEmpty(), qPrintable(losses));
    }

    // The roots of /proc and /sys have the same inode number on their own devices: what a
    // signature keeps of the device still tells them apart.
    void signaturesOfTwoFileSystemsWithOneNumber()
    {
        struct stat proc;
        struct stat sys;
        QVERIFY(::stat("/proc", &proc) == 0 && ::stat("/sys", &sys) == 0);
        QCOMPARE(proc.st_ino, sys.st_ino);
        QVERIFY(proc.st_dev != sys.st_dev);
        const FileDescriptor procFolder = OpenFolderHandle("/proc");
        const FileDescriptor sysFolder = OpenFolderHandle("/sys");
        const FileSignature procSignature = FileSignature::Of(procFolder.get(), {});
        const FileSignature sysSignature = FileSignature::Of(sysFolder.get(), {});
        QVERIFY(procSignature.isKnown() && sysSignature.isKnown());
        QVERIFY(procSignature.isSameNumber(FileSignature::Of(procFolder.get(), {})));
        QVERIFY(!procSignature.isSameNumber(sysSignature));
        QVERIFY(!procSignature.isSameObject(sysSignature));
    }

    void signatureByContent_data()
    {
        QTest::addColumn<QByteArray>("after"); // what the file holds when it is looked at again
        QTest::addColumn<bool>("touched");     // its time of modification changed
        QTest::addColumn<bool>("timesLast");
        QTest::addColumn<bool>("same");
        QTest::newRow("untouched") << QByteArray("first bytes") << false << false << true;
        QTest::newRow("its first bytes written over, same size, same time")
            << QByteArray("FIRST bytes") << false << false << false;
        QTest::newRow("grown") << QByteArray("first bytes and more") << false << false << false;
        QTest::newRow("touched where times last") << QByteArray("first bytes") << true << true << false;
        QTest::newRow("touched where times do not last")
            << QByteArray("first bytes") << true << false << true;
    }
    // Where inode numbers do not last (exFAT, FAT), a file is told by its size and first bytes, and
    // by its time of modification where that lasts (fusefat shows another time after a remount).
    void signatureByContent()
    {
        QFETCH(QByteArray, after);
        QFETCH(bool, touched);
        QFETCH(bool, timesLast);
        QFETCH(bool, same);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray path = QFile::encodeName(dir.path());
        WriteFile(path + "/a.txt", "first bytes");
        const FileDescriptor folder = OpenFolderHandle(path);
        const FileSignature::Lasting lasting{false, timesLast};
        const FileSignature before = FileSignature::Of(folder.get(), "a.txt", lasting);
        QVERIFY(before.isKnown());
        struct statx then;
        QVERIFY(::statx(folder.get(), "a.txt", 0, STATX_MTIME, &then) == 0);

        // Written over in place, the same file as far as its number and birth go.
        QFile file(QFile::decodeName(path + "/a.txt"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(after) == after.size() && file.resize(after.size()));
        file.close();
        const struct timespec times[2] = {
            {0, UTIME_OMIT}, {then.stx_mtime.tv_sec + (touched ? 5 : 0), long(then.stx_mtime.tv_nsec)}};
        QVERIFY(::utimensat(folder.get(), "a.txt", times, 0) == 0);
        const FileSignature now = FileSignature::Of(folder.get(), "a.txt", lasting);

        QCOMPARE(now.isUnchanged(before), same);
        QVERIFY(now.isSameNumber(before));
        // As a batch keeps it, packed, and whole again with its folder's signature: the same answer.
        QCOMPARE(now.isUnchanged(FileSignature(before.packed(), FileSignature::Of(folder.get(), {}, lasting))),
                 same);
        // The folder, on the same mount, by its number.
        const FileDescriptor above = OpenFolderHandle(path + "/..");
        QVERIFY(FileSignature::Of(folder.get(), {}, lasting)
                    .isSameObject(FileSignature::Of(folder.get(), {}, lasting)));
        QVERIFY(!FileSignature::Of(folder.get(), {}, lasting)
                     .isSameObject(FileSignature::Of(above.get(), {}, lasting)));
    }
};

QTEST_GUILESS_MAIN(TestRenameHistory)
#include "test_renamehistory.moc"
