/*
 * Exercises renaming a file without replacing what already has the new name, by three ways tried
 * in turn: a kernel flag, a hard link followed by an unlink, and an empty claim that is then
 * renamed onto. Each table-driven test has a `_data` slot that fills rows and a slot of the same
 * name that builds a temporary folder for one row, renames, and compares. ScriptedCalls sits
 * between RenameNoReplace and the real system calls: it fails the steps a row lists, passes the
 * others on, and records the order, so that the returned errno, the steps and the resulting folder
 * can be checked together. The later tests leave the script out and ask the real kernel, some of
 * them as another user, since root's rights would hide the refusals they look for.
 */
#include "DiskFiles.h"
#include "FileDescriptor.h"
#include "RenameNoReplace.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <QMap>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Way = RenameNoReplace::Way;
// Lets QTest::addColumn and QFETCH carry a Way in a QVariant. The macro specialises a Qt template,
// so it has to stand at global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(RenameNoReplace::Way)

namespace {

// "step", "step name" or "step#n" (its n-th call) → the errno it fails with.
using Refusals = QMap<QString, int>;
using Aliases = QMap<QByteArray, QByteArray>; // a name → the name whose file it is said to be

// A missing file gives a text of its own and not an empty array, so a comparison can tell "gone"
// from "there but empty".
QByteArray ContentAt(const QByteArray& path)
{
    return ReadFile(path).value_or("(no such file)");
}

// Everything below a folder, as "name=content" for a file and "name/" for a folder, so that an
// empty file or folder left over shows.
QByteArrayList Tree(const QByteArray& folder, const QByteArray& below = {})
{
    // The result is a list compared in order, so the rows' expected lists have to follow the order
    // in which FileNamesIn gives the names.
    QByteArrayList entries;
    for (const QByteArray& name : FileNamesIn(folder)) {
        const QByteArray path = folder + '/' + name;
        // `path` is for the system calls, `shown` is relative to the top folder. For a folder "d"
        // holding "inside", the recursion passes "d/" down and the result is "d/", "d/inside=...".
        const QByteArray shown = below + name;
        struct stat info;
        // lstat does not follow symbolic links, so a link to a folder is not descended into. An
        // entry that cannot be examined falls to the other branch and is still listed.
        if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            entries << shown + '/' << Tree(path, shown + '/');
        else
            entries << shown + '=' + ContentAt(path);
    }
    return entries;
}

// What another program does while the final rename of the claim way fails.
enum class Meddle {
    Nothing,
    ReplaceClaim, // removes the claim and makes a file of its own there
    FillClaim,    // writes into the claim
};

} // namespace

// The unnamed namespace is closed and opened again around this line because the macro must be used
// at global scope.
Q_DECLARE_METATYPE(Meddle)

namespace {

// The real system calls on a temporary folder, except for the steps a case refuses; records
// every step it is asked for. It can also play a file system it cannot mount: a name said to be
// another name's file is a case-insensitive kernel file system.
class ScriptedCalls : public RenameCalls
{
public:
    // Set by the test before the rename. A step with an entry here does not reach the disk; its
    // errno is returned in place of the call.
    Refusals refusals;
    // Consulted by identify() alone: the other steps act on the names as given, so an alias
    // changes which file a name seems to be, not what a rename does.
    Aliases aliases;
    Meddle meddle = Meddle::Nothing;
    // The path of the folder behind dirFd, needed because WriteFile takes a path and not a
    // descriptor. It has to be set wherever `meddle` is not Nothing.
    QByteArray folder; // for the meddling
    // Mutable because the overridden calls are const and yet must record themselves.
    mutable QStringList steps;

    int renameNoReplace(int dirFd, const char* oldName, const char* newName) const override
    {
        // The name a refusal is matched against is the new one, here and in link() and rename().
        // "flag a.new" therefore refuses the file that is to become a.new and lets the next file
        // through.
        return refused("flag", newName,
                       [&] { return RenameCalls::renameNoReplace(dirFd, oldName, newName); });
    }
    int link(int dirFd, const char* oldName, const char* newName) const override
    {
        return refused("link", newName, [&] { return RenameCalls::link(dirFd, oldName, newName); });
    }
    int unlink(int dirFd, const char* name) const override
    {
        // Matched by the name being removed, so "unlink a.txt" fails the removal of the old name
        // while the clean-up of b.txt still goes to the real call.
        return refused("unlink", name, [&] { return RenameCalls::unlink(dirFd, name); });
    }
    int createFile(int dirFd, const char* name, FileIdentity& made) const override
    {
        // A refused creation returns without running the real call, so `made` is left as the
        // caller passed it.
        return refused("createFile", name, [&] { return RenameCalls::createFile(dirFd, name, made); });
    }
    int createFolder(int dirFd, const char* name, FileIdentity& made) const override
    {
        return refused("createFolder", name, [&] { return RenameCalls::createFolder(dirFd, name, made); });
    }
    int removeFolder(int dirFd, const char* name) const override
    {
        return refused("removeFolder", name, [&] { return RenameCalls::removeFolder(dirFd, name); });
    }
    int rename(int dirFd, const char* oldName, const char* newName) const override
    {
        // The meddling has to come after the attempt and before the return: at that moment the
        // claim exists, the rename has failed, and the caller has not yet looked at what it should
        // clean up.
        const int error =
            refused("rename", newName, [&] { return RenameCalls::rename(dirFd, oldName, newName); });
        if (error != 0 && meddle == Meddle::ReplaceClaim) {
            ::unlinkat(dirFd, newName, 0);
            WriteFile(folder + '/' + newName, "another program's");
        } else if (error != 0 && meddle == Meddle::FillClaim) {
            WriteFile(folder + '/' + newName, "written into the claim");
        }
        return error;
    }
    int identify(int dirFd, const char* name, FileIdentity& found) const override
    {
        // A name without an alias stands for itself. With img1.JPG → IMG1.JPG, asking for img1.JPG
        // examines IMG1.JPG, so both spellings give one identity. Refusals are still matched by
        // the name asked for, not by the target.
        const QByteArray target = aliases.value(QByteArray(name), QByteArray(name));
        return refused("identify", name,
                       [&] { return RenameCalls::identify(dirFd, target.constData(), found); });
    }
    int readNames(int dirFd, QByteArrayList& names) const override
    {
        // Listing concerns the whole folder and has no name to match, so rows refuse it by the
        // bare step.
        return refused("readNames", "", [&] { return RenameCalls::readNames(dirFd, names); });
    }
    int mayRemove(int dirFd, const char* name) const override
    {
        return refused("mayRemove", name, [&] { return RenameCalls::mayRemove(dirFd, name); });
    }

private:
    // The one gate through which every overridden call passes. It records the step, looks for a
    // scripted errno, and runs the real call only if there is none.
    template <typename Call> int refused(const char* step, const char* name, Call call) const
    {
        const QString key = QString::fromLatin1(step);
        // Recorded before counting, so the count includes this call and "#n" starts at 1. Clearing
        // `steps` starts the numbering again.
        steps << key;
        const QString nth = key + u'#' + QString::number(steps.count(key));
        const QString named = key + u' ' + QString::fromUtf8(name);
        // From the narrowest key to the widest. With {"rename#2", EBUSY}, the first rename finds
        // none of "rename#1", "rename e" and "rename" and runs for real; the second finds
        // "rename#2" and fails.
        for (const QString& refused : {nth, named, key}) {
            if (refusals.contains(refused))
                return refusals.value(refused);
        }
        return call();
    }
};

} // namespace

class TestRenameNoReplace : public QObject
{
    Q_OBJECT
private slots:
    // Each way, forced from the start, moves a file alike with the real system calls.
    void move_data()
    {
        // The columns are positional: values streamed into a row must come in this order and with
        // exactly these types, which is why the literals below are wrapped in QByteArray.
        QTest::addColumn<Way>("way");
        QTest::addColumn<QByteArray>("oldName");
        QTest::addColumn<QByteArray>("newName");
        QTest::addColumn<bool>("targetTaken");
        QTest::addColumn<int>("error");

        const QList<std::pair<Way, const char*>> ways{
            {Way::Flag, "renameat2"}, {Way::Link, "link and unlink"}, {Way::Claim, "claim and rename"}};
        // Every case is repeated for each way, so a difference in behaviour between the ways shows
        // as one failing row with the way in its title.
        for (const auto& [way, name] : ways) {
            // The init-captures copy `name` and `way` into the lambda because C++17 does not let a
            // lambda capture structured bindings directly.
            const auto row = [&, name = name, way = way](const char* what) -> QTestData& {
                // Returns the open row with its first column filled; the caller streams the other
                // four.
                return QTest::addRow("%s: %s", name, what) << way;
            };
            row("renames") << QByteArray("a.txt") << QByteArray("b.txt") << false << 0;
            row("into a subfolder") << QByteArray("a.txt") << QByteArray("sub/b.txt") << false << 0;
            // The taken name is filled with "keep" by move(), so a replacement would show in the
            // content as well as in the errno.
            row("never replaces") << QByteArray("a.txt") << QByteArray("b.txt") << true << EEXIST;
            row("never replaces in a subfolder")
                << QByteArray("a.txt") << QByteArray("sub/b.txt") << true << EEXIST;
            row("missing file") << QByteArray("gone.txt") << QByteArray("b.txt") << false << ENOENT;
            // "none" is not created by move(), unlike "sub", so the new name has no folder to go
            // into.
            row("missing subfolder") << QByteArray("a.txt") << QByteArray("none/b.txt") << false << ENOENT;
            // The length is given because the constructor would otherwise stop at the NUL: five
            // characters, the NUL and "x" make 7. Passed on as a C string, the name would be cut
            // to "b.txt" and the file would get a name nobody asked for, hence EINVAL.
            row("NUL in the new name") << QByteArray("a.txt") << QByteArray("b.txt\0x", 7) << false << EINVAL;
            row("NUL in the old name") << QByteArray("a.txt\0x", 7) << QByteArray("b.txt") << false << EINVAL;
        }
    }
    void move()
    {
        QFETCH(Way, way);
        QFETCH(QByteArray, oldName);
        QFETCH(QByteArray, newName);
        QFETCH(bool, targetTaken);
        QFETCH(int, error);

        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray where = QFile::encodeName(dir.path());
        QVERIFY(MakeFolder(where + "/sub"));
        WriteFile(where + "/a.txt", "moving");
        if (targetTaken)
            WriteFile(where + '/' + newName, "keep");
        const FileDescriptor folder = OpenFolder(where);
        QVERIFY(folder.isOpen());

        // Given no calls of its own, this object works on the disk directly; `way` makes it start
        // there and not at the flag.
        RenameNoReplace rename(folder.get(), way);
        QCOMPARE(rename(oldName, newName), error);

        if (error == 0) {
            QCOMPARE(ContentAt(where + '/' + newName), QByteArray("moving"));
            QVERIFY(!Exists(where + '/' + oldName));
        } else {
            // Looks at a.txt and not at oldName, since the file on disk is a.txt even in the rows
            // that ask for gone.txt or for a name with a NUL.
            QCOMPARE(ContentAt(where + "/a.txt"), QByteArray("moving"));
            if (targetTaken)
                QCOMPARE(ContentAt(where + '/' + newName), QByteArray("keep"));
            else
                QVERIFY(!Exists(where + '/' + newName)); // no claim left behind
        }
        // One name, not two.
        QCOMPARE(LinkCount(where + '/' + (error == 0 ? newName : QByteArray("a.txt"))), 1);
    }

    // Every branch of the chain, one step refused at a time. `after` is the folder afterwards.
    void chain_data()
    {
        QTest::addColumn<QByteArrayList>("files"); // each holds its name; "x/" is a folder
        QTest::addColumn<Way>("first");
        QTest::addColumn<QByteArray>("oldName");
        QTest::addColumn<QByteArray>("newName");
        QTest::addColumn<Refusals>("refusals");
        QTest::addColumn<Aliases>("aliases");
        QTest::addColumn<Meddle>("meddle");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArrayList>("after");

        const QByteArrayList ab{"a.txt", "b.txt"};
        const QByteArrayList onlyA{"a.txt"};
        // chain() writes each file's own name into it, so "b.txt=a.txt" reads as: the name b.txt
        // now leads to what was a.txt. Content and name together show which file went where.
        const QByteArrayList moved{"b.txt=a.txt"};
        const QByteArrayList kept{"a.txt=a.txt"};
        const QByteArrayList bothKept{"a.txt=a.txt", "b.txt=b.txt"};
        const Aliases none;
        // Fills the columns that are alike in the plain cases, up to and including `meddle`. The
        // caller must still stream `error`, `steps` and `after`, in that order.
        const auto row = [&](const char* name, const QByteArrayList& files, const Refusals& refusals,
                             Way first = Way::Flag) -> QTestData& {
            return QTest::newRow(name) << files << first << QByteArray("a.txt") << QByteArray("b.txt")
                                       << refusals << none << Meddle::Nothing;
        };
        // The full way down for a file when flag and link are both refused. The claim is the empty
        // file that createFile makes under the new name, and the rename then replaces it.
        const QStringList claimed{"flag", "link", "createFile", "rename"};

        // The flag.
        row("the flag renames", onlyA, {}) << 0 << QStringList{"flag"} << moved;
        // Nothing is scripted here: EEXIST comes from the real call, so the temporary folder has
        // to be on a file system that supports the flag.
        row("the flag refuses a taken name", ab, {}) << EEXIST << QStringList{"flag"} << bothKept;
        // EACCES does not mean that the flag is unsupported, so the chain ends after one step.
        // Trying the link as well could hide the real reason.
        row("the flag's other errors are the answer", onlyA, {{"flag", EACCES}})
            << EACCES << QStringList{"flag"} << kept;
        row("a read-only file system stops at the flag", onlyA, {{"flag", EROFS}})
            << EROFS << QStringList{"flag"} << kept;

        // The link, where the flag is refused.
        for (const auto& [refusal, name] :
             {std::pair{EINVAL, "EINVAL"}, {ENOSYS, "ENOSYS"}, {ENOTSUP, "ENOTSUP"}})
            QTest::addRow("flag refused with %s: link and unlink", name)
                << onlyA << Way::Flag << QByteArray("a.txt") << QByteArray("b.txt")
                << Refusals{{"flag", refusal}} << none << Meddle::Nothing << 0
                << QStringList{"flag", "link", "unlink"} << moved;
        // Here the flag's refusal leads on, but the link finds b.txt there. EEXIST from any way is
        // an answer about the name, not a reason to try the next way.
        row("the link refuses a taken name", ab, {{"flag", EINVAL}})
            << EEXIST << QStringList{"flag", "link"} << bothKept;
        // EACCES ends the chain, while EPERM from the same step, in the rows further down, leads
        // on to the claim.
        row("the link's permission error is the answer", onlyA, {{"flag", EINVAL}, {"link", EACCES}})
            << EACCES << QStringList{"flag", "link"} << kept;
        // EINVAL from the flag may mean a missing feature, but EINVAL from the link too is taken
        // as a verdict on the name, so no claim is tried.
        row("a name the file system refuses", onlyA, {{"flag", EINVAL}, {"link", EINVAL}})
            << EINVAL << QStringList{"flag", "link"} << kept;
        // The refusal names a.txt, so the second unlink, that of b.txt, really happens. The answer
        // is the first unlink's errno, although the clean-up after it succeeds.
        row("the unlink fails: the new link goes again", onlyA, {{"flag", EINVAL}, {"unlink a.txt", EACCES}})
            << EACCES << QStringList{"flag", "link", "unlink", "unlink"} << kept;

        // The claim, where hard links are refused too: FUSE exFAT and FAT, and what cannot be
        // mounted here, sshfs without its hard-link extension and phones.
        for (const auto& [refusal, name] :
             {std::pair{EPERM, "EPERM"}, {ENOTSUP, "ENOTSUP"}, {ENOSYS, "ENOSYS"}, {EMLINK, "EMLINK"}})
            QTest::addRow("link refused with %s: claim and rename", name)
                << onlyA << Way::Flag << QByteArray("a.txt") << QByteArray("b.txt")
                << Refusals{{"flag", EINVAL}, {"link", refusal}} << none << Meddle::Nothing << 0 << claimed
                << moved;
        // The creation itself finds b.txt taken. There is no separate check beforehand, which
        // would leave a gap for another program to take the name in.
        row("the claim refuses a taken name", ab, {{"flag", EINVAL}, {"link", EPERM}})
            << EEXIST << QStringList{"flag", "link", "createFile"} << bothKept;
        row("every way refused as unsupported", onlyA,
            {{"flag", EINVAL}, {"link", EPERM}, {"createFile", ENOTSUP}})
            << ENOTSUP << QStringList{"flag", "link", "createFile"} << kept;
        // By itself the link's EPERM only says that links do not work here; passing it on would
        // look like a lack of rights, so the later step's EACCES has to win.
        row("the claim's error is the answer, never the link's EPERM", onlyA,
            {{"flag", EINVAL}, {"link", EPERM}, {"createFile", EACCES}})
            << EACCES << QStringList{"flag", "link", "createFile"} << kept;
        // fusefat says EPERM of a name it cannot hold and of a folder with no room alike; a free
        // name of the same length, made and removed, tells which.
        row("the claim refused with EPERM: the file system does not take the name", onlyA,
            {{"flag", EINVAL}, {"link", EPERM}, {"createFile b.txt", EPERM}})
            << EINVAL << QStringList{"flag", "link", "createFile", "createFile", "identify", "unlink"}
            << kept;
        // Refusing "createFile" without a name fails the free name as well, which gives ENOSPC. In
        // the row before, "createFile b.txt" lets the free name through, so the answer is EINVAL,
        // and identify and unlink take the trial file away again.
        row("the claim refused with EPERM, and so is a free name: no room", onlyA,
            {{"flag", EINVAL}, {"link", EPERM}, {"createFile", EPERM}})
            << ENOSPC << QStringList{"flag", "link", "createFile", "createFile"} << kept;
        // ENOSPC is clear in itself, so no free name is tried: one createFile, not two.
        row("no space for the claim", onlyA, {{"flag", EINVAL}, {"link", EPERM}, {"createFile", ENOSPC}})
            << ENOSPC << QStringList{"flag", "link", "createFile"} << kept;
        // The order identify, then unlink, matters: the name is checked to be still the claim
        // before anything under it is removed. The answer is the rename's EBUSY.
        row("the final rename fails: the claim goes", onlyA,
            {{"flag", EINVAL}, {"link", EPERM}, {"rename", EBUSY}})
            << EBUSY << QStringList{"flag", "link", "createFile", "rename", "identify", "unlink"} << kept;
        // Without an identity there is no proof that b.txt is still the claim, so leaving an empty
        // file behind is preferred to removing somebody's file. "b.txt=" is that leftover, and
        // EBUSY is reported, not the EIO of the clean-up.
        row("the claim's identity cannot be read: it stays", onlyA,
            {{"flag", EINVAL}, {"link", EPERM}, {"rename", EBUSY}, {"identify", EIO}})
            << EBUSY << QStringList{"flag", "link", "createFile", "rename", "identify"}
            << QByteArrayList{"a.txt=a.txt", "b.txt="};
        // sshfs on a server without posix-rename says EPERM of a rename onto the claim: the claim
        // was made and the kernel's rules let the file go, so the file system cannot do it.
        row("the rename onto the claim refused with EPERM, not for the user's rights: unsupported", onlyA,
            {{"flag", EINVAL}, {"link", EPERM}, {"rename", EPERM}})
            << ENOTSUP << QStringList{"flag",      "link",      "createFile", "rename",
                                      "mayRemove", "mayRemove", "identify",   "unlink"}
            << kept;
        // The first mayRemove, for the file to be moved, already settles it, so the claim is not
        // asked about: one mayRemove in the steps where the row before has two.
        row("the rename onto the claim refused with EPERM where the file may not go: no access", onlyA,
            {{"flag", EINVAL}, {"link", EPERM}, {"rename", EPERM}, {"mayRemove a.txt", EPERM}})
            << EPERM << QStringList{"flag", "link", "createFile", "rename", "mayRemove", "identify", "unlink"}
            << kept;
        // The file may go but the claim may not, so both questions are asked before the EPERM is
        // taken for a matter of rights.
        row("the rename onto the claim refused with EPERM where the claim may not go: no access", onlyA,
            {{"flag", EINVAL}, {"link", EPERM}, {"rename", EPERM}, {"mayRemove b.txt", EPERM}})
            << EPERM << QStringList{"flag",      "link",      "createFile", "rename",
                                    "mayRemove", "mayRemove", "identify",   "unlink"}
            << kept;
        // A question that cannot be answered counts as "may not go". The EIO is not passed on; the
        // rename's own EPERM is.
        row("the rename onto the claim refused with EPERM, the file not to be looked at: no access", onlyA,
            {{"flag", EINVAL}, {"link", EPERM}, {"rename", EPERM}, {"mayRemove a.txt", EIO}})
            << EPERM << QStringList{"flag", "link", "createFile", "rename", "mayRemove", "identify", "unlink"}
            << kept;
        // The same decision as further up when the object starts at the claim: flag and link do
        // not appear in the steps, and the result is again ENOTSUP with the claim removed.
        row("the remembered claim way refused with EPERM: unsupported", onlyA, {{"rename", EPERM}},
            Way::Claim)
            << ENOTSUP << QStringList{"createFile", "rename", "mayRemove", "mayRemove", "identify", "unlink"}
            << kept;
        row("the remembered claim way starts with the claim", onlyA, {}, Way::Claim)
            << 0 << QStringList{"createFile", "rename"} << moved;
        row("the remembered link way starts with the link", onlyA, {}, Way::Link)
            << 0 << QStringList{"link", "unlink"} << moved;

        // rename() in ScriptedCalls swaps the claim for another file right after the scripted
        // EBUSY. The steps stop at identify: it finds something other than the claim, so no unlink
        // may follow.
        QTest::newRow("another program's file in place of the claim is never removed")
            << onlyA << Way::Flag << QByteArray("a.txt") << QByteArray("b.txt")
            << Refusals{{"flag", EINVAL}, {"link", EPERM}, {"rename", EBUSY}} << none << Meddle::ReplaceClaim
            << EBUSY << QStringList{"flag", "link", "createFile", "rename", "identify"}
            << QByteArrayList{"a.txt=a.txt", "b.txt=another program's"};
        // Once something has been written into the claim, removing it would lose data, so here too
        // the steps end at identify.
        QTest::newRow("a claim that holds something is never removed")
            << onlyA << Way::Flag << QByteArray("a.txt") << QByteArray("b.txt")
            << Refusals{{"flag", EINVAL}, {"link", EPERM}, {"rename", EBUSY}} << none << Meddle::FillClaim
            << EBUSY << QStringList{"flag", "link", "createFile", "rename", "identify"}
            << QByteArrayList{"a.txt=a.txt", "b.txt=written into the claim"};

        // A listed name that is a folder goes onto a folder claim: a folder replaces only a folder.
        QTest::newRow("a folder onto a folder claim")
            << QByteArrayList{"d/", "d/inside"} << Way::Flag << QByteArray("d") << QByteArray("e")
            << Refusals{{"flag", EINVAL}} << none << Meddle::Nothing << 0
            << QStringList{"flag",     "link",   "createFile",   "rename",
                           "identify", "unlink", "createFolder", "rename"}
            << QByteArrayList{"e/", "e/inside=d/inside"};
        // No refusal of the link is scripted, because the kernel does not hard-link folders and
        // says EPERM. The first rename fails for real, a folder onto a file, and the file claim is
        // unlinked; "rename#2" then fails the attempt onto the folder claim, which has to be
        // removed as a folder.
        QTest::newRow("a folder whose folder claim cannot be renamed onto")
            << QByteArrayList{"d/", "d/inside"} << Way::Flag << QByteArray("d") << QByteArray("e")
            << Refusals{{"flag", EINVAL}, {"rename#2", EBUSY}} << none << Meddle::Nothing << EBUSY
            << QStringList{"flag",   "link",         "createFile", "rename",   "identify",
                           "unlink", "createFolder", "rename",     "identify", "removeFolder"}
            << QByteArrayList{"d/", "d/inside=d/inside"};

        // sshfs without posix-rename refuses a folder onto a file claim with EPERM, not ENOTDIR.
        QTest::newRow("a folder onto a file claim refused with EPERM: unsupported")
            << QByteArrayList{"d/", "d/inside"} << Way::Flag << QByteArray("d") << QByteArray("e")
            << Refusals{{"flag", EINVAL}, {"rename", EPERM}} << none << Meddle::Nothing << ENOTSUP
            << QStringList{"flag",      "link",      "createFile", "rename",
                           "mayRemove", "mayRemove", "identify",   "unlink"}
            << QByteArrayList{"d/", "d/inside=d/inside"};
        // The rights are asked about after the second rename, so the answer turns into ENOTSUP
        // only once the folder claim has been tried. That claim is removed with removeFolder, the
        // first one with unlink.
        QTest::newRow("a folder onto a folder claim refused with EPERM: unsupported")
            << QByteArrayList{"d/", "d/inside"} << Way::Flag << QByteArray("d") << QByteArray("e")
            << Refusals{{"flag", EINVAL}, {"rename#2", EPERM}} << none << Meddle::Nothing << ENOTSUP
            << QStringList{"flag",         "link",   "createFile", "rename",    "identify", "unlink",
                           "createFolder", "rename", "mayRemove",  "mayRemove", "identify", "removeFolder"}
            << QByteArrayList{"d/", "d/inside=d/inside"};

        // A change of case only. The flag here is refused as a case-insensitive file system
        // refuses it: the new spelling is "taken" by the file itself.
        const auto caseRow = [&](const char* name, const QByteArrayList& files, const QByteArray& oldName,
                                 const QByteArray& newName, const Aliases& aliases,
                                 Refusals refusals = {}) -> QTestData& {
            // `refusals` is taken by value so that this entry can be added. The temporary folder
            // tells case apart and would not refuse the new spelling by itself.
            refusals.insert(QStringLiteral("flag"), EEXIST);
            return QTest::newRow(name)
                   << files << Way::Flag << oldName << newName << refusals << aliases << Meddle::Nothing;
        };
        // The alias makes both identify calls report one file, which is enough: the folder's names
        // are not read before the plain rename.
        caseRow("case only, one inode for both spellings (kernel)", {"IMG1.JPG"}, "IMG1.JPG", "img1.JPG",
                {{"img1.JPG", "IMG1.JPG"}})
            << 0 << QStringList{"flag", "identify", "identify", "rename"}
            << QByteArrayList{"img1.JPG=IMG1.JPG"};
        // Without an alias the two identify calls do not find one file, so the listing has to
        // decide. It holds IMG1.JPG and no other spelling, so nothing else can be in the way.
        caseRow("case only, an inode per spelling, the source alone listed (FUSE)", {"IMG1.JPG"}, "IMG1.JPG",
                "img1.JPG", {})
            << 0 << QStringList{"flag", "identify", "identify", "readNames", "rename"}
            << QByteArrayList{"img1.JPG=IMG1.JPG"};
        // Guards against comparing case for ASCII letters alone: the names differ in four Cyrillic
        // letters, each two bytes long in UTF-8.
        caseRow("case only in Cyrillic", {"ФОТО.jpg"}, "ФОТО.jpg", "фото.jpg", {})
            << 0 << QStringList{"flag", "identify", "identify", "readNames", "rename"}
            << QByteArrayList{"фото.jpg=ФОТО.jpg"};
        // Img1.JPG is neither the old nor the new spelling, yet it differs from the new one in
        // case only. It may be the file that holds the name, so a plain rename could replace it
        // and EEXIST stands.
        caseRow("another file listed in another case", {"IMG1.JPG", "Img1.JPG"}, "IMG1.JPG", "img1.JPG", {})
            << EEXIST << QStringList{"flag", "identify", "identify", "readNames"}
            << QByteArrayList{"IMG1.JPG=IMG1.JPG", "Img1.JPG=Img1.JPG"};
        // When the listing fails, nothing shows that the name is free, so the first refusal
        // stands: EEXIST, not the EACCES of the reading.
        caseRow("the folder cannot be read", {"IMG1.JPG"}, "IMG1.JPG", "img1.JPG", {},
                {{"readNames", EACCES}})
            << EEXIST << QStringList{"flag", "identify", "identify", "readNames"}
            << QByteArrayList{"IMG1.JPG=IMG1.JPG"};
        // No refusal is scripted, so EEXIST is the real call's. The exact new spelling is in the
        // listing, which makes it a file of its own.
        QTest::newRow("case only, a case-sensitive file system lists the new spelling")
            << QByteArrayList{"IMG1.JPG", "img1.JPG"} << Way::Flag << QByteArray("IMG1.JPG")
            << QByteArray("img1.JPG") << Refusals{} << none << Meddle::Nothing << EEXIST
            << QStringList{"flag", "identify", "identify", "readNames"}
            << QByteArrayList{"IMG1.JPG=IMG1.JPG", "img1.JPG=img1.JPG"};
        // The Kelvin sign folds to "k" but upper-cases to itself: exFAT and NTFS keep it apart
        // from "K", so the new spelling may well be another file.
        caseRow("names one only by case folding",
                {"\xE2\x84\xAA"
                 "1.jpg"},
                "\xE2\x84\xAA"
                "1.jpg",
                "k1.jpg",
                {{"k1.jpg", "\xE2\x84\xAA"
                            "1.jpg"}})
            << EEXIST << QStringList{"flag"}
            << QByteArrayList{"\xE2\x84\xAA"
                              "1.jpg=\xE2\x84\xAA"
                              "1.jpg"};
        // Neither name is valid UTF-8. Decoded, both stray bytes would turn into the same
        // replacement character and the names would look equal. The alias says that they are one
        // file, yet the steps end at the flag, so the names are ruled out before any file is
        // examined.
        caseRow("names that are not UTF-8 are told apart by their bytes", {"\xC9.jpg"}, "\xC9.jpg",
                "\xE9.jpg", {{"\xE9.jpg", "\xC9.jpg"}})
            << EEXIST << QStringList{"flag"} << QByteArrayList{"\xC9.jpg=\xC9.jpg"};
        // The case rule also applies when the claim finds the name taken. The last step is then a
        // plain rename of the file to its new spelling, with no claim made.
        QTest::newRow("the claim's refusal of a case-only name too")
            << QByteArrayList{"IMG1.JPG"} << Way::Claim << QByteArray("IMG1.JPG") << QByteArray("img1.JPG")
            << Refusals{{"createFile", EEXIST}} << none << Meddle::Nothing << 0
            << QStringList{"createFile", "identify", "identify", "readNames", "rename"}
            << QByteArrayList{"img1.JPG=IMG1.JPG"};
    }
    void chain()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(Way, first);
        QFETCH(QByteArray, oldName);
        QFETCH(QByteArray, newName);
        QFETCH(Refusals, refusals);
        QFETCH(Aliases, aliases);
        QFETCH(Meddle, meddle);
        QFETCH(int, error);
        QFETCH(QStringList, steps);
        QFETCH(QByteArrayList, after);

        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray where = QFile::encodeName(dir.path());
        // Made in list order, so a folder's entry ("d/") must stand before what it holds
        // ("d/inside").
        for (const QByteArray& name : files) {
            if (name.endsWith('/'))
                QVERIFY(MakeFolder(where + '/' + name.chopped(1)));
            else
                WriteFile(where + '/' + name, name);
        }
        const FileDescriptor folder = OpenFolder(where);
        QVERIFY(folder.get() >= 0);
        // Declared before the object that uses it, so that it outlives it. The steps are read from
        // this same object after the rename.
        ScriptedCalls calls;
        calls.refusals = refusals;
        calls.aliases = aliases;
        calls.meddle = meddle;
        calls.folder = where;

        RenameNoReplace rename(folder.get(), first, calls);
        QCOMPARE(rename(oldName, newName), error);

        // The errno is compared first, then the route, then the disk. QCOMPARE leaves the function
        // at the first difference, so a wrong errno is reported without the steps.
        QCOMPARE(calls.steps, steps);
        QCOMPARE(Tree(where), after);
    }

    // Which way the next file starts with, after each of a batch's files. A way is remembered
    // only once it has worked after the flag was refused: a refusal of one name says nothing of
    // the file system.
    void memory_data()
    {
        QTest::addColumn<Refusals>("refusals");
        // Each row's `names`, `errors`, `ways` and `steps` are read by one index in memory(), so
        // the four lists need the same length.
        QTest::addColumn<QByteArrayList>("names"); // renamed in turn, "x" to "x.new"
        QTest::addColumn<QList<int>>("errors");
        QTest::addColumn<QList<Way>>("ways"); // firstWay() after each
        QTest::addColumn<QList<QStringList>>("steps");

        const QStringList flag{"flag"}, link{"link", "unlink"}, claim{"createFile", "rename"};
        // The first file pays for finding the way: flag, link, unlink where links work; flag,
        // link, createFile, rename where they do not.
        const QStringList flagThenLink = flag + link, flagLinkClaim = QStringList{"flag", "link"} + claim;

        QTest::newRow("the flag works: it stays first")
            << Refusals{} << QByteArrayList{"a", "b"} << QList<int>{0, 0} << QList<Way>{Way::Flag, Way::Flag}
            << QList<QStringList>{flag, flag};
        // File "a" goes through flag, link and unlink; "b" and "c" start at the link, without
        // asking for the flag again.
        QTest::newRow("no flag, links: the link is remembered")
            << Refusals{{"flag", EINVAL}} << QByteArrayList{"a", "b", "c"} << QList<int>{0, 0, 0}
            << QList<Way>{Way::Link, Way::Link, Way::Link} << QList<QStringList>{flagThenLink, link, link};
        QTest::newRow("no flag, no links: the claim is remembered")
            << Refusals{{"flag", EINVAL}, {"link", EPERM}} << QByteArrayList{"a", "b", "c"}
            << QList<int>{0, 0, 0} << QList<Way>{Way::Claim, Way::Claim, Way::Claim}
            << QList<QStringList>{flagLinkClaim, claim, claim};
        // EINVAL of a name the file system refuses looks like a missing flag; the next file tries
        // the flag again and it works.
        QTest::newRow("a refused name teaches nothing")
            << Refusals{{"flag a.new", EINVAL}, {"link a.new", EINVAL}} << QByteArrayList{"a", "b"}
            << QList<int>{EINVAL, 0} << QList<Way>{Way::Flag, Way::Flag}
            << QList<QStringList>{{"flag", "link"}, flag};
        // Here all three ways fail for a.new alone. Had the chain remembered how far it got, "b"
        // would start at the claim; its steps show the flag alone.
        QTest::newRow("a name refused by every way teaches nothing")
            << Refusals{{"flag a.new", EINVAL}, {"link a.new", EPERM}, {"createFile a.new", EINVAL}}
            << QByteArrayList{"a", "b"} << QList<int>{EINVAL, 0} << QList<Way>{Way::Flag, Way::Flag}
            << QList<QStringList>{{"flag", "link", "createFile"}, flag};
        // The link's EEXIST does not show that links work here, since none was made, so the first
        // way stays the flag.
        QTest::newRow("a taken name after a refused flag teaches nothing")
            << Refusals{{"flag a.new", EINVAL}, {"link a.new", EEXIST}} << QByteArrayList{"a", "b"}
            << QList<int>{EEXIST, 0} << QList<Way>{Way::Flag, Way::Flag}
            << QList<QStringList>{{"flag", "link"}, flag};
        // A folder is never linked; where links work for files, the next file still links.
        QTest::newRow("a folder on a file system with links")
            << Refusals{{"flag", EINVAL}} << QByteArrayList{"a", "d", "b"} << QList<int>{0, 0, 0}
            << QList<Way>{Way::Link, Way::Link, Way::Link}
            << QList<QStringList>{
                   flagThenLink,
                   {"link", "createFile", "rename", "identify", "unlink", "createFolder", "rename"},
                   link};
        // The claim worked for "d", but the link was refused because "d" is a folder, not because
        // the file system lacks links. So the first way stays Flag, and "a" goes on to find the
        // link.
        QTest::newRow("a folder first does not make the claim the first way")
            << Refusals{{"flag", EINVAL}} << QByteArrayList{"d", "a"} << QList<int>{0, 0}
            << QList<Way>{Way::Flag, Way::Link}
            << QList<QStringList>{
                   {"flag", "link", "createFile", "rename", "identify", "unlink", "createFolder", "rename"},
                   flagThenLink};
    }
    void memory()
    {
        QFETCH(Refusals, refusals);
        QFETCH(QByteArrayList, names);
        QFETCH(QList<int>, errors);
        QFETCH(QList<Way>, ways);
        QFETCH(QList<QStringList>, steps);

        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray where = QFile::encodeName(dir.path());
        for (const QByteArray& name : names) {
            // "d" is the one name that stands for a folder; the others become files holding their
            // own name.
            if (name == "d")
                QVERIFY(MakeFolder(where + "/d"));
            else
                WriteFile(where + '/' + name, name);
        }
        const FileDescriptor folder = OpenFolder(where);
        QVERIFY(folder.get() >= 0);
        ScriptedCalls calls;
        calls.refusals = refusals;
        // One object for all the names of a row, since what it learns is kept inside it. A new one
        // per file would start at the flag every time.
        RenameNoReplace rename(folder.get(), Way::Flag, calls);

        for (qsizetype i = 0; i < names.size(); ++i) {
            // Leaves just this file's steps for the comparison below, and restarts the count
            // behind "#n" refusals.
            calls.steps.clear();
            QCOMPARE(rename(names[i], names[i] + ".new"), errors[i]);
            QCOMPARE(rename.firstWay(), ways[i]);
            QCOMPARE(calls.steps, steps[i]);
        }
    }

    // The rule on its own, as a preview asks it: only a change of case of the file itself.
    void spellingOnly_data()
    {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QByteArray>("oldName");
        QTest::addColumn<QByteArray>("newName");
        QTest::addColumn<bool>("spellingOnly");
        // Equal names are not a change of case: there is nothing to respell.
        QTest::newRow("the same name")
            << QByteArrayList{"a.txt"} << QByteArray("a.txt") << QByteArray("a.txt") << false;
        QTest::newRow("another name")
            << QByteArrayList{"a.txt"} << QByteArray("a.txt") << QByteArray("b.txt") << false;
        QTest::newRow("case only, nothing else listed")
            << QByteArrayList{"a.txt"} << QByteArray("a.txt") << QByteArray("A.TXT") << true;
        QTest::newRow("case only, the new spelling listed")
            << QByteArrayList{"a.txt", "A.TXT"} << QByteArray("a.txt") << QByteArray("A.TXT") << false;
        // The old name has to lead to a file. With an empty folder the names alone would pass, but
        // there is nothing whose spelling could change.
        QTest::newRow("case only, the file gone")
            << QByteArrayList{} << QByteArray("a.txt") << QByteArray("A.TXT") << false;
        QTest::newRow("into a subfolder is never case only")
            << QByteArrayList{"a.txt"} << QByteArray("a.txt") << QByteArray("sub/A.TXT") << false;
        // Full upper-casing turns sharp s into "SS", so comparing upper-cased texts would wrongly
        // make these one name. The literal is split before "e" because that letter is a
        // hexadecimal digit and would be read as part of the \x9F escape.
        QTest::newRow("German sharp s is not SS") << QByteArrayList{"stra\xC3\x9F"
                                                                    "e"}
                                                  << QByteArray("stra\xC3\x9F"
                                                                "e")
                                                  << QByteArray("STRASSE") << false;
    }
    void spellingOnly()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QByteArray, oldName);
        QFETCH(QByteArray, newName);
        QFETCH(bool, spellingOnly);
        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray where = QFile::encodeName(dir.path());
        for (const QByteArray& name : files)
            WriteFile(where + '/' + name, name);
        const FileDescriptor folder = OpenFolder(where);
        // Asked directly, with no rename attempted before, so the function has to decide from the
        // folder and the two names.
        QCOMPARE(SpellingOnly(folder.get(), oldName, newName), spellingOnly);
    }

    // Two spellings that are hard links of one file on a file system that tells case apart: a
    // rename between them would do nothing and say it worked.
    void hardLinksInTwoSpellingsAreTwoNames()
    {
        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray where = QFile::encodeName(dir.path());
        WriteFile(where + "/IMG1.JPG", "one file");
        // A real second link, so both spellings lead to one inode. In the chain row with one inode
        // for both spellings the file has a single link; here it has two, and the answer must be
        // the opposite.
        QCOMPARE(::link((where + "/IMG1.JPG").constData(), (where + "/img1.JPG").constData()), 0);
        const FileDescriptor folder = OpenFolder(where);

        RenameNoReplace rename(folder.get());
        QCOMPARE(rename("IMG1.JPG", "img1.JPG"), EEXIST);
        // Both names must still be there: neither spelling may be dropped on the grounds that they
        // lead to the same file.
        QCOMPARE(FileNamesIn(where), QByteArrayList({"IMG1.JPG", "img1.JPG"}));
    }

    // What the kernel's rules say of taking a name out of its folder, asked of the real system by
    // `nobody`, whom root's rights do not hide them from. The folder is `nobody`'s own unless the
    // row makes it sticky, root's and open to all.
    void mayRemove_data()
    {
        QTest::addColumn<bool>("sticky");
        QTest::addColumn<bool>("nobodys"); // the file is nobody's
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("error");
        QTest::newRow("a file in the user's folder") << false << true << QByteArray("a.txt") << 0;
        QTest::newRow("a file in a subfolder") << false << true << QByteArray("sub/b.txt") << 0;
        QTest::newRow("a name that is not there") << false << true << QByteArray("gone.txt") << ENOENT;
        // In a sticky folder a name may be removed by the owner of the file, the owner of the
        // folder, or a privileged process. Here `nobody` is none of these, so the answer is EPERM
        // although the folder is writable to all.
        QTest::newRow("another's file in a sticky folder") << true << false << QByteArray("a.txt") << EPERM;
        QTest::newRow("the user's file in a sticky folder") << true << true << QByteArray("a.txt") << 0;
        // The file belongs to `nobody`, but removing a name is a change to its folder. "shut" is
        // root's with mode 0755, so write access is missing and the answer is EACCES, not EPERM.
        QTest::newRow("a folder the user may not write to")
            << false << true << QByteArray("shut/c.txt") << EACCES;
    }
    void mayRemove()
    {
        QFETCH(bool, sticky);
        QFETCH(bool, nobodys);
        QFETCH(QByteArray, name);
        QFETCH(int, error);
        TemporaryFolder dir(TemporaryFolder::Reach::Nobody);
        // Where the folder cannot be set up for `nobody`, the test is skipped with the reason and
        // does not fail.
        if (!dir.isValid())
            QSKIP(qPrintable(dir.whyNot()));
        const QByteArray where = QFile::encodeName(dir.path());
        QVERIFY(MakeFolder(where + "/sub"));
        QVERIFY(MakeFolder(where + "/shut"));
        for (const QByteArray file : {"a.txt", "sub/b.txt", "shut/c.txt"}) {
            WriteFile(where + '/' + file, file);
            // The owner is changed only in rows where the file is to be `nobody`'s; otherwise the
            // file stays with the user who runs the test.
            QVERIFY(!nobodys || GiveToNobody(where + '/' + file));
        }
        QVERIFY(GiveToNobody(where + "/sub"));
        QVERIFY(ChangeMode(where + "/shut", 0755)); // root's
        // 01777 is the sticky bit, 01000, on top of full access for everyone. The folder keeps its
        // owner in this branch, because as its owner `nobody` could remove any name in it.
        if (sticky)
            QVERIFY(ChangeMode(where, 01777));
        else
            QVERIFY(GiveToNobody(where));

        // The folder is opened inside the callable, so that opening it, too, is done with
        // `nobody`'s rights.
        const std::optional<QByteArray> output = RunAsNobody([&] {
            const FileDescriptor folder = OpenFolder(where);
            // The errno travels back as text, 0 as "0" and EACCES as "13" on Linux, and the
            // expected value is turned into text in the same way.
            return QByteArray::number(RenameCalls::System().mayRemove(folder.get(), name.constData()));
        });

        // Checked before the dereference below, which would be undefined on an empty optional.
        QVERIFY(output);
        QCOMPARE(*output, QByteArray::number(error));
    }

    // A rename onto the claim that a sticky folder refuses is a matter of rights, as the kernel
    // says: the claim goes, the file keeps its name, and the answer is EPERM.
    void claimInAStickyFolderOfAnother()
    {
        TemporaryFolder dir(TemporaryFolder::Reach::Nobody);
        if (!dir.isValid())
            QSKIP(qPrintable(dir.whyNot()));
        const QByteArray where = QFile::encodeName(dir.path());
        QVERIFY(ChangeMode(where, 01777));
        WriteFile(where + "/a.txt", "moving");

        const std::optional<QByteArray> output = RunAsNobody([&] {
            const FileDescriptor folder = OpenFolder(where);
            // Starts at the claim, so no link is tried. `nobody` can create b.txt in this folder,
            // but taking away the name a.txt, which is another's, is what the sticky bit forbids.
            RenameNoReplace rename(folder.get(), Way::Claim);
            return QByteArray::number(rename("a.txt", "b.txt"));
        });

        QVERIFY(output);
        QCOMPARE(*output, QByteArray::number(EPERM));
        // The whole folder is compared, so an empty b.txt left over would show. The claim belongs
        // to `nobody`, which is why the sticky bit does not prevent its removal.
        QCOMPARE(Tree(where), QByteArrayList{"a.txt=moving"});
    }

    // When the link is made but the old name cannot go, the file must not keep two names. Here
    // the old name sits in a sticky folder of root's, which `nobody` may link from but not unlink
    // in, and the new name in a subfolder of its own.
    void unlinkFailsLeavesOneName()
    {
        TemporaryFolder dir(TemporaryFolder::Reach::Nobody);
        if (!dir.isValid())
            QSKIP(qPrintable(dir.whyNot()));
        const QByteArray where = QFile::encodeName(dir.path());
        QVERIFY(ChangeMode(where, 01777));
        WriteFile(where + "/a.txt", "moving");
        QVERIFY(ChangeMode(where + "/a.txt", 0666)); // so that the kernel lets others link it
        QVERIFY(MakeFolder(where + "/own"));
        // The new link must be removable again. In the sticky folder it would be one more name of
        // another's file and would have to stay; in a folder of its own `nobody` may remove it.
        QVERIFY(GiveToNobody(where + "/own"));

        const std::optional<QByteArray> output = RunAsNobody([&] {
            const FileDescriptor folder = OpenFolder(where);
            // Starts at the link: own/b.txt is made, the unlink of a.txt fails with EPERM, and
            // own/b.txt has to be taken back before that EPERM is returned.
            RenameNoReplace rename(folder.get(), Way::Link);
            return QByteArray::number(rename("a.txt", "own/b.txt"));
        });

        QVERIFY(output);
        QCOMPARE(*output, QByteArray::number(EPERM));
        QCOMPARE(ContentAt(where + "/a.txt"), QByteArray("moving"));
        QVERIFY(!Exists(where + "/own/b.txt"));
        // The count covers names anywhere on the file system, so it would also reveal a second
        // link outside the places checked above.
        QCOMPARE(LinkCount(where + "/a.txt"), 1);
    }
};

// Supplies a main() with a QCoreApplication, so the tests run without a display. The .moc include
// that follows is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRenameNoReplace)
#include "test_renamenoreplace.moc"
