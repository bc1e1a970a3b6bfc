/*
 * Runs the same rename calls against a model held in memory and against the kernel, and compares
 * what they report. In the first test, a data row names one call; the model makes it first, then
 * the system does, and both the error and the names that resolve afterwards must agree. The model
 * has to go first, because the system's turn changes the disk. The second test passes a batch of
 * pairs to RenameRun with the model in place of the system, then inspects the FolderNames object
 * that the model changed.
 */
#include "DiskFiles.h"
#include "DryRunCheck.h"
#include "FileDescriptor.h"
#include "FolderModel.h"
#include "RenameRun.h"
#include "TemporaryFolder.h"

#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// Files a and b, a folder d holding x, an empty folder e.
void MakeFolderOfCases(const QByteArray& root)
{
    WriteFile(root + "/a", "a");
    WriteFile(root + "/b", "b");
    // Has to exist before x can be written into it. The names c and gone are left out on purpose,
    // as the free names of the cases.
    MakeFolder(root + "/d");
    WriteFile(root + "/d/x", "x");
    MakeFolder(root + "/e");
}

// The names a call may have changed, and those it may have reached through.
const QByteArrayList kLookedAt{"a", "b", "c", "d", "e", "gone", "d/x", "d/y", "c/x"};

// Picks the member by its name in the data row. The result is 0 or the error number itself, not -1
// with errno set. Calls that take one name ignore `two`, which their rows leave empty.
int Call(const RenameCalls& calls, int dirFd, const QByteArray& call, const QByteArray& one,
         const QByteArray& two)
{
    FileIdentity identity;
    if (call == "renameNoReplace")
        return calls.renameNoReplace(dirFd, one.constData(), two.constData());
    if (call == "rename")
        return calls.rename(dirFd, one.constData(), two.constData());
    if (call == "link")
        return calls.link(dirFd, one.constData(), two.constData());
    if (call == "unlink")
        return calls.unlink(dirFd, one.constData());
    if (call == "removeFolder")
        return calls.removeFolder(dirFd, one.constData());
    if (call == "createFile")
        return calls.createFile(dirFd, one.constData(), identity);
    if (call == "createFolder")
        return calls.createFolder(dirFd, one.constData(), identity);
    if (call == "identify")
        return calls.identify(dirFd, one.constData(), identity);
    if (call == "mayRemove")
        return calls.mayRemove(dirFd, one.constData());
    // Ends the whole test program, so a mistyped call in a row cannot pass as an ordinary result;
    // it also does not return, so no value is needed after it.
    qFatal("no call %s", call.constData());
}

// Whether each looked-at name leads anywhere, by `calls`.
QByteArrayList Present(const RenameCalls& calls, int dirFd)
{
    QByteArrayList present;
    // Any error counts as absent, whichever it is: once a has moved to c, a gives ENOENT and c/x
    // gives ENOTDIR. The result keeps the order of kLookedAt, so two lists compare without
    // sorting.
    for (const QByteArray& name : kLookedAt) {
        FileIdentity found;
        if (calls.identify(dirFd, name.constData(), found) == 0)
            present.append(name);
    }
    return present;
}

QByteArray Errno(int error)
{
    // A failed comparison then prints EEXIST rather than a bare number.
    return error == 0 ? QByteArray("0") : QByteArray(strerrorname_np(error));
}

} // namespace

// The system in memory, as the batch's calls meet it: each call gives what the kernel gives, and
// afterwards the names lead where they lead on the disk after the same call; the disk itself is
// never written.
class TestFolderModel : public QObject
{
    Q_OBJECT
private slots:
    void eachCallAsTheKernelAnswersIt_data()
    {
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<QByteArray>("one");
        QTest::addColumn<QByteArray>("two");
        QTest::addColumn<int>("error");
        // QTest checks each streamed value against its column's type, so the literals are turned
        // into QByteArray here, once for the whole table.
        const auto row = [](const char* name, const char* call, const char* one, const char* two, int error) {
            QTest::newRow(name) << QByteArray(call) << QByteArray(one) << QByteArray(two) << error;
        };
        row("move: to a free name", "renameNoReplace", "a", "c", 0);
        row("move: to a taken name", "renameNoReplace", "a", "b", EEXIST);
        row("move: to its own name", "renameNoReplace", "a", "a", EEXIST);
        row("move: a file that is not there", "renameNoReplace", "gone", "c", ENOENT);
        row("move: into a subfolder", "renameNoReplace", "a", "d/y", 0);
        row("move: onto a name in a subfolder", "renameNoReplace", "a", "d/x", EEXIST);
        row("move: into a folder that is not there", "renameNoReplace", "a", "c/x", ENOENT);
        // Unlike c in the row before, b exists but is no folder, so the path fails with ENOTDIR
        // instead of ENOENT.
        row("move: through a file", "renameNoReplace", "a", "b/x", ENOTDIR);
        row("move: out of a subfolder", "renameNoReplace", "d/x", "c", 0);
        row("move: onto the folder above", "renameNoReplace", "a", "..", EEXIST);
        // Only the move of the folder itself: the names below a moved folder are not followed.
        row("move: a folder", "renameNoReplace", "e", "c", 0);
        // The trailing slash demands a folder, and a is a file, so the move fails even though c is
        // free.
        row("move: a file named as a folder", "renameNoReplace", "a", "c/", ENOTDIR);
        // Plain rename replaces its target: a is gone afterwards and b still resolves, where
        // renameNoReplace gives EEXIST for the same two names.
        row("rename: onto a file", "rename", "a", "b", 0);
        row("rename: a file onto a folder", "rename", "a", "d", EISDIR);
        row("rename: a folder onto a file", "rename", "d", "a", ENOTDIR);
        // The folder e is empty, but it is the target that must be: d holds x, so it cannot be
        // replaced.
        row("rename: onto a folder that holds a file", "rename", "e", "d", ENOTEMPTY);
        row("link: to a free name", "link", "a", "c", 0);
        row("link: to a taken name", "link", "a", "b", EEXIST);
        row("link: a folder", "link", "d", "c", EPERM);
        row("unlink: a file", "unlink", "a", "", 0);
        // Linux answers EISDIR here, where POSIX names EPERM.
        row("unlink: a folder", "unlink", "d", "", EISDIR);
        row("unlink: a name that is free", "unlink", "gone", "", ENOENT);
        row("remove folder: one that holds a file", "removeFolder", "d", "", ENOTEMPTY);
        row("remove folder: a file", "removeFolder", "a", "", ENOTDIR);
        row("create file: at a free name", "createFile", "c", "", 0);
        row("create file: at a taken name", "createFile", "a", "", EEXIST);
        row("create folder: at a free name", "createFolder", "c", "", 0);
        row("create folder: at a taken name", "createFolder", "d", "", EEXIST);
        row("identify: a name in a subfolder", "identify", "d/x", "", 0);
        row("identify: a free name", "identify", "gone", "", ENOENT);
        row("may remove: a file", "mayRemove", "a", "", 0);
        row("may remove: a name in a subfolder", "mayRemove", "d/x", "", 0);
        row("may remove: a free name", "mayRemove", "gone", "", ENOENT);
    }
    void eachCallAsTheKernelAnswersIt()
    {
        QFETCH(QByteArray, call);
        QFETCH(QByteArray, one);
        QFETCH(QByteArray, two);
        QFETCH(int, error);
        // Made anew for each row, so what the system call changes on disk does not reach the next
        // row.
        TemporaryFolder dir;
        const QByteArray root = dir.bytes();
        MakeFolderOfCases(root);
        const FileDescriptor folder = OpenFolder(root);
        const FolderFacts facts = FolderFacts::Of(folder.get());
        QCOMPARE(facts.error, 0);
        const FileSystemRules rules = FileSystemRules::Of(folder.get());
        FolderNames names;
        // Must follow MakeFolderOfCases, since the names are taken from the disk at this point.
        QCOMPARE(names.read(folder.get(), rules.caseSensitive()), 0);
        const QList<RenamePair> pairs;
        const QList<qsizetype> listed;
        // With no pairs and no listed names, the model must still keep a new name: after a moves
        // to c, Present has to find c.
        const FolderModel model(folder.get(), facts, names, rules, pairs, listed);
        const QByteArray before = FolderStamps(root);

        QCOMPARE(Errno(Call(model, folder.get(), call, one, two)), Errno(error));
        // Gathered while the disk is still as laid out, because an entry's file may be looked at
        // there when first asked for. The stamps are compared after this, so these lookups are
        // covered by the check too.
        const QByteArrayList modelled = Present(model, folder.get());
        QCOMPARE(FolderStamps(root), before);

        QCOMPARE(Errno(Call(RenameCalls::System(), folder.get(), call, one, two)), Errno(error));
        QCOMPARE(modelled, Present(RenameCalls::System(), folder.get()));
    }

    // The run tells the model each pair it comes to, also those it refuses without a call: the new
    // name of the pair after any number of those is known as that pair's, and so it is not kept
    // as a name that a later file could ask for, unless a listed name is the same.
    void thePairAfterPairsWithoutACallIsKnown_data()
    {
        QTest::addColumn<int>("silent");
        QTest::addColumn<QByteArray>("newName");
        QTest::addColumn<bool>("kept");
        QTest::newRow("first of the run") << 0 << QByteArray("n.txt") << false;
        QTest::newRow("after 63 pairs without a call") << 63 << QByteArray("n.txt") << false;
        QTest::newRow("after 64 pairs without a call") << 64 << QByteArray("n.txt") << false;
        QTest::newRow("after 1000 pairs without a call") << 1000 << QByteArray("n.txt") << false;
        // The old names run from x0 to x999, so x5 is listed, yet no such file exists: the move
        // succeeds and its new name is kept.
        QTest::newRow("after 1000, to a listed name") << 1000 << QByteArray("x5") << true;
    }
    void thePairAfterPairsWithoutACallIsKnown()
    {
        QFETCH(int, silent);
        QFETCH(QByteArray, newName);
        QFETCH(bool, kept);
        TemporaryFolder dir;
        const QByteArray root = dir.bytes();
        WriteFile(root + "/a.txt", "a");
        QList<RenamePair> pairs;
        QByteArrayList listedNames;
        // Gone since the list was read, and with no new name: refused before any call.
        for (int i = 0; i < silent; ++i)
            pairs.append({"x" + QByteArray::number(i), QByteArray()});
        // The one pair that can succeed comes last, so the model meets it after `silent` refusals.
        pairs.append({"a.txt", newName});
        for (const RenamePair& pair : std::as_const(pairs))
            listedNames.append(pair.oldName);
        const FileDescriptor folder = OpenFolder(root);
        const FolderFacts facts = FolderFacts::Of(folder.get());
        const FileSystemRules rules = FileSystemRules::Of(folder.get());
        FolderNames names;
        QCOMPARE(names.read(folder.get(), true), 0);
        // Needs the names already read: a.txt gives its entry, while the x names, absent from the
        // folder, give kNone.
        const QList<qsizetype> listed = names.entriesOf(listedNames);
        const FolderModel model(folder.get(), facts, names, rules, pairs, listed);

        const QList<RenameResult> results =
            RenameRun(OpenFolder(root), model, rules, RenameRun::Identities::NotRecorded).run(pairs);

        QCOMPARE(results.size(), pairs.size());
        QVERIFY(results.back().renamed);
        for (int i = 0; i < silent; ++i)
            QCOMPARE(results[i].error, ENAMETOOLONG);
        // A name taken away keeps its entry, so a.txt still counts as one; x5 adds a second, and
        // n.txt adds none.
        QCOMPARE(names.entryCount(), kept ? 2 : 1);
        QCOMPARE(names.find("a.txt"), FolderNames::kNone);
        // The run reported a.txt as renamed, but that happened in `names` alone; the file on disk
        // keeps its name.
        QCOMPARE(FileNamesIn(root), QByteArrayList{"a.txt"});
    }
};

// Starts a QCoreApplication, so no display is needed. The moc include has to follow the class, as
// a Q_OBJECT class defined in a .cpp gets its meta-object code that way.
QTEST_GUILESS_MAIN(TestFolderModel)
#include "test_foldermodel.moc"
