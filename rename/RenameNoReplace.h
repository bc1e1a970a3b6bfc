#pragma once

#include "NameCase.h"
#include "RenameCalls.h"

#include <QByteArray>
#include <QByteArrayView>

// Moves a file of one folder to a new name, never replacing an existing file, on every file
// system a user renames on. Three ways, tried in this order:
//   Flag:  renameat2 with RENAME_NOREPLACE;
//   Link:  where the file system refuses the flag, a hard link to the new name (which refuses a
//          taken name), then an unlink of the old one;
//   Claim: where it also refuses hard links (FUSE exFAT and FAT, sshfs without the extension,
//          phones), the new name is claimed with an exclusive create and the file renamed onto
//          the claim. A claim that the rename did not replace is removed only while it is still
//          the empty file made here. A file system that cannot rename onto a taken name either
//          (sshfs on a server without posix-rename) makes the move fail with ENOTSUP.
// One object serves one batch in one folder: it remembers the first way worth trying, so that a
// large batch on such a file system does not pay for two refused calls per file. A way is
// remembered only once it worked after the earlier ways were refused, since some refusals are
// about one name and not about the file system (EINVAL is also what a file system says of a
// name it does not take).
class RenameNoReplace
{
public:
    enum class Way { Flag, Link, Claim };

    // `dirFd` must stay open as long as the object is used.
    explicit RenameNoReplace(int dirFd, Way first = Way::Flag,
                             const RenameCalls& calls = RenameCalls::System());

    // 0 when `oldName` now has `newName`, else the errno of the step that stopped it: EEXIST when
    // the new name is taken by another file, ENOTSUP when the file system takes none of the ways.
    // A name that differs only in case and is "taken" by the file itself (SpellingOnly) is renamed.
    int operator()(const QByteArray& oldName, const QByteArray& newName);

    // The way the next file starts with.
    Way firstWay() const { return first_; }

    // Where the file system hangs in a rename that only changes case (fusefat): such a rename
    // goes through a free name of this program's own ("~kv1~" and the old name), in two steps.
    void setCaseInTwoSteps(bool twoSteps) { caseInTwoSteps_ = twoSteps; }

    // Whether the last call failed on a disk fault (EIO, a disk gone) and what the two names hold
    // could not be looked at afterwards: the move may have been done. A failed step that the
    // names show done counts as done.
    bool lastUnverified() const { return unverified_; }

private:
    int move(const QByteArray& oldName, const QByteArray& newName);
    int verified(const QByteArray& oldName, const QByteArray& newName, int error);
    int throughFreeName(const QByteArray& oldName, const QByteArray& newName);
    int unlinkOld(const char* oldName, const char* newName) const;
    int byClaim(const char* oldName, const char* newName, bool& ontoFile) const;
    int replaceRefused(const char* oldName, const char* newName, int error) const;
    int refusedOrFull(const char* newName) const;
    bool removeClaim(const char* name, const FileIdentity& claim) const;
    int taken(const QByteArray& oldName, const QByteArray& newName);

    int dirFd_;
    Way first_;
    const RenameCalls& calls_;
    bool caseInTwoSteps_ = false;
    bool unverified_ = false;
};

// Whether a rename from `oldName` to `newName` (both relative to the folder open as `dirFd`) only
// changes the spelling of one file: the names differ only in case and the new one, which a
// case-insensitive file system reports as taken, is held by the file itself. Then the rename
// replaces nothing. False whenever that cannot be told for sure, so that no other file is
// replaced on the strength of it.
bool SpellingOnly(int dirFd, QByteArrayView oldName, QByteArrayView newName,
                  const RenameCalls& calls = RenameCalls::System());
