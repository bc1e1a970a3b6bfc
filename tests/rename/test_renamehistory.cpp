#include "DiskFiles.h"
#include "FolderSnapshot.h"
#include "RenameHistory.h"
#include "RenamePlan.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <memory>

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

    // The batch's folder is held open: renamed in between, the files still go back there.
    void folderMovedMeanwhile()
    {
        const QByteArrayList names{"a.txt", "b.txt"};
        Folder folder(names);
        RenameHistory history;
        folder.batch(history, names, QStringLiteral("n"));
        const QByteArray moved = folder.root + "/moved";
        QVERIFY(::rename(folder.path.constData(), moved.constData()) == 0);

        QCOMPARE(Told(history.undoLast()),
                 (QByteArrayList{"n2.txt -> b.txt: renamed", "n1.txt -> a.txt: renamed"}));
        QCOMPARE(FileNamesIn(moved), names);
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

    // Each batch holds its folder open: the oldest go past the limit, so that the program never
    // runs out of descriptors.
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
};

QTEST_GUILESS_MAIN(TestRenameHistory)
#include "test_renamehistory.moc"
