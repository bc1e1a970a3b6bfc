#include "RenameNoReplace.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"
#include "NameCase.h"
#include "PathParts.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Result(int returned)
{
    return returned == 0 ? 0 : errno;
}

int Identify(int dirFd, const char* name, FileIdentity& found)
{
    struct stat info;
    if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    found = IdentityOf(info);
    return 0;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.folder == b.folder;
}

// The system calls take C strings: a name holding a NUL byte would silently name another file.
bool HoldsNul(const QByteArray& name)
{
    return name.contains('\0');
}

// The file system does not know RENAME_NOREPLACE (nor, with ENOSYS, the kernel renameat2).
// ENOTSUP is EOPNOTSUPP on Linux.
bool FlagRefused(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

// The file system makes no hard links (FUSE turns a missing link operation into EPERM), or no
// more of them for this file.
bool LinksRefused(int error)
{
    return error == EPERM || error == ENOTSUP || error == ENOSYS || error == EMLINK;
}

// Errors of a disk that fails or goes, after which a step may have been done all the same.
bool DiskFault(int error)
{
    switch (error) {
    case EIO:
    case EUCLEAN: // EFSCORRUPTED
    case ENOTCONN:
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case ESHUTDOWN:
    case ETIMEDOUT:
    case ECONNABORTED:
    case ECONNRESET:
        return true;
    default:
        return false;
    }
}

// How many free names a rename in two steps tries before it gives up.
constexpr int kTemporaryNames = 100;

// A name of this program's own for a file between two steps: "~kv1~" and the file's old name,
// which tells whoever finds it after a crash what it was; where that would be too long for any
// file system, "~kv1~.tmp". Only ASCII is added: FAT without a character set takes it.
QByteArray TemporaryName(const QByteArray& oldName, int attempt)
{
    constexpr qsizetype kLongest = 255; // bytes of UTF-8, never fewer UTF-16 units
    const QByteArray mark = "~kv" + QByteArray::number(attempt) + '~';
    const qsizetype slash = oldName.lastIndexOf('/');
    const QByteArray folder = oldName.left(slash + 1);
    const QByteArray name = oldName.mid(slash + 1);
    return folder + mark + (mark.size() + name.size() <= kLongest ? name : QByteArray(".tmp"));
}

} // namespace

int RenameCalls::renameNoReplace(int dirFd, const char* oldName, const char* newName) const
{
    return Result(::renameat2(dirFd, oldName, dirFd, newName, RENAME_NOREPLACE));
}

int RenameCalls::link(int dirFd, const char* oldName, const char* newName) const
{
    return Result(::linkat(dirFd, oldName, dirFd, newName, 0));
}

int RenameCalls::unlink(int dirFd, const char* name) const
{
    return Result(::unlinkat(dirFd, name, 0));
}

int RenameCalls::createFile(int dirFd, const char* name, FileIdentity& made) const
{
    // mknodat makes the file without opening it: on a FUSE disk no open, flush and release go to
    // the file system between the claim and the rename onto it, which keeps the moment in which a
    // crash leaves the claim behind short. The kernel's FAT and exFAT make no nodes (EPERM): there
    // an exclusive open makes it.
    if (::mknodat(dirFd, name, S_IFREG | 0666, 0) == 0)
        return Identify(dirFd, name, made);
    if (errno != EPERM && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    const int fd = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    struct stat info;
    const int error = Result(::fstat(fd, &info));
    ::close(fd);
    // Without its identity the claim could never be told apart from another program's file: it
    // stays, empty.
    if (error != 0)
        return error;
    made = IdentityOf(info);
    return 0;
}

int RenameCalls::createFolder(int dirFd, const char* name, FileIdentity& made) const
{
    if (::mkdirat(dirFd, name, 0777) != 0)
        return errno;
    return Identify(dirFd, name, made);
}

int RenameCalls::removeFolder(int dirFd, const char* name) const
{
    return Result(::unlinkat(dirFd, name, AT_REMOVEDIR));
}

int RenameCalls::rename(int dirFd, const char* oldName, const char* newName) const
{
    return Result(::renameat(dirFd, oldName, dirFd, newName));
}

int RenameCalls::identify(int dirFd, const char* name, FileIdentity& found) const
{
    return Identify(dirFd, name, found);
}

int RenameCalls::readNames(int dirFd, QByteArrayList& names) const
{
    // The batch's handle may be O_PATH, which cannot be read: a readable one of the same folder.
    const FileDescriptor readable(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!readable.isOpen())
        return errno;
    names.clear();
    FolderEntries entries(readable.get());
    while (entries.next())
        names.append(entries.name().toByteArray());
    return entries.error();
}

int RenameCalls::mayRemove(int dirFd, const char* name) const
{
    const PathParts parts = SplitPath(name);
    const QByteArray folder = parts.inFolder ? parts.folder.toByteArray() : QByteArray(".");
    constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_UID;
    struct statx file, holder;
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, kWanted, &file) != 0 ||
        ::statx(dirFd, folder.constData(), AT_STATX_SYNC_AS_STAT, kWanted, &holder) != 0)
        return errno;
    if (::faccessat(dirFd, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    if ((file.stx_attributes | holder.stx_attributes) & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND))
        return EPERM;
    // In a sticky folder only the owner of a file, or of the folder, moves it (root always).
    const uid_t user = ::geteuid();
    if ((holder.stx_mode & S_ISVTX) && user != 0 && user != holder.stx_uid && user != file.stx_uid)
        return EPERM;
    return 0;
}

const RenameCalls& RenameCalls::System()
{
    // Never destroyed: a batch's thread let go in a call that does not come back may still use it
    // while the program exits.
    static const RenameCalls& calls = *new RenameCalls;
    return calls;
}

RenameNoReplace::RenameNoReplace(int dirFd, Way first, const RenameCalls& calls)
    : dirFd_(dirFd), first_(first), calls_(calls)
{}

int RenameNoReplace::operator()(const QByteArray& oldName, const QByteArray& newName)
{
    unverified_ = false;
    const int error = move(oldName, newName);
    return error != 0 && DiskFault(error) ? verified(oldName, newName, error) : error;
}

int RenameNoReplace::verified(const QByteArray& oldName, const QByteArray& newName, int error)
{
    // A disk that fails may have taken the rename before it failed: the names tell, while they
    // can be looked at.
    FileIdentity found;
    const int atOld = calls_.identify(dirFd_, oldName.constData(), found);
    if (atOld == 0)
        return error; // still at its old name
    if (atOld == ENOENT && calls_.identify(dirFd_, newName.constData(), found) == 0)
        return 0;
    unverified_ = true;
    return error;
}

int RenameNoReplace::move(const QByteArray& oldName, const QByteArray& newName)
{
    if (HoldsNul(oldName) || HoldsNul(newName))
        return EINVAL;
    const char* from = oldName.constData();
    const char* to = newName.constData();
    // Only a call that starts with the flag can learn that the file system refuses the earlier
    // ways: once a later way has worked in this folder, a refusal is about one file.
    const bool probing = first_ == Way::Flag;

    int error = 0;
    if (first_ == Way::Flag) {
        error = calls_.renameNoReplace(dirFd_, from, to);
        if (!FlagRefused(error))
            return error == EEXIST ? taken(oldName, newName) : error;
    }
    if (first_ <= Way::Link) {
        error = calls_.link(dirFd_, from, to);
        if (error == 0) {
            error = unlinkOld(from, to);
            if (error == 0 && probing)
                first_ = Way::Link;
            return error;
        }
        if (!LinksRefused(error))
            return error == EEXIST ? taken(oldName, newName) : error;
    }
    bool ontoFile = false;
    error = byClaim(from, to, ontoFile);
    // A folder cannot be linked on any file system: its refusal tells nothing about this one.
    if (error == 0 && probing && ontoFile)
        first_ = Way::Claim;
    return error == EEXIST ? taken(oldName, newName) : error;
}

int RenameNoReplace::unlinkOld(const char* oldName, const char* newName) const
{
    const int error = calls_.unlink(dirFd_, oldName);
    // The file keeps one name, the one it had.
    if (error != 0)
        calls_.unlink(dirFd_, newName);
    return error;
}

int RenameNoReplace::byClaim(const char* oldName, const char* newName, bool& ontoFile) const
{
    // The exclusive create refuses a taken name as the other ways do; a look followed by a plain
    // rename could replace a file another program made in between.
    FileIdentity claim;
    int error = calls_.createFile(dirFd_, newName, claim);
    // Asked for a name it cannot hold (Cyrillic or ":" on FAT), fusefat says EPERM, and so it
    // does when the folder or the disk has no room for the name's entries. File systems get here
    // only without rename flags and hard links, FUSE ones, where a folder the user may not write
    // to is EACCES, from the kernel or from the file system.
    if (error == EPERM)
        return refusedOrFull(newName);
    if (error != 0)
        return error;
    error = replaceRefused(oldName, newName, calls_.rename(dirFd_, oldName, newName));
    if (error == 0) {
        ontoFile = true;
        return 0;
    }
    if (!removeClaim(newName, claim) || error != ENOTDIR)
        return error;
    // ENOTDIR: the listed name is a folder, which replaces only an empty folder.
    error = calls_.createFolder(dirFd_, newName, claim);
    if (error != 0)
        return error;
    error = replaceRefused(oldName, newName, calls_.rename(dirFd_, oldName, newName));
    if (error != 0)
        removeClaim(newName, claim);
    return error;
}

int RenameNoReplace::replaceRefused(const char* oldName, const char* newName, int error) const
{
    // sshfs on a server without posix-rename@openssh.com (and without -o workaround=rename)
    // renames by SFTP's own rename, which refuses a taken name, and passes that on as EPERM. The
    // claim was just made, so the folder takes new names: where the kernel's rules (a sticky
    // folder, a locked file) do not refuse the move either, the file system cannot rename onto a
    // taken name, which is no matter of the user's rights. Asked while the claim is still there.
    if (error != EPERM)
        return error;
    return calls_.mayRemove(dirFd_, oldName) == 0 && calls_.mayRemove(dirFd_, newName) == 0 ? ENOTSUP : EPERM;
}

int RenameNoReplace::refusedOrFull(const char* newName) const
{
    // A free name of the same length, of characters that every file system takes, needs as many
    // entries: where it cannot be made either, the name is not what is refused.
    const QByteArrayView name(newName);
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArrayView folder = name.first(slash + 1);
    const qsizetype length = name.size() - folder.size();
    for (int attempt = 1; attempt <= kTemporaryNames; ++attempt) {
        QByteArray probe = "~kv" + QByteArray::number(attempt) + '~';
        if (probe.size() < length)
            probe.append(length - probe.size(), 'x');
        probe.prepend(folder.toByteArray());
        FileIdentity made;
        const int error = calls_.createFile(dirFd_, probe.constData(), made);
        if (error == EEXIST)
            continue;
        if (error == 0) {
            removeClaim(probe.constData(), made);
            return EINVAL;
        }
        return error == EPERM ? ENOSPC : error;
    }
    return EINVAL;
}

bool RenameNoReplace::removeClaim(const char* name, const FileIdentity& claim) const
{
    // Asked by the claim's own spelling: some FUSE file systems number one file differently for
    // each spelling. When the claim cannot be recognised it stays: an empty file left over is
    // better than another program's file removed.
    FileIdentity now;
    if (calls_.identify(dirFd_, name, now) != 0 || !SameFile(now, claim))
        return false;
    if (claim.folder)
        return calls_.removeFolder(dirFd_, name) == 0; // only ever removes an empty folder
    return now.emptyFile && calls_.unlink(dirFd_, name) == 0;
}

int RenameNoReplace::taken(const QByteArray& oldName, const QByteArray& newName)
{
    if (!SpellingOnly(dirFd_, oldName, newName, calls_))
        return EEXIST;
    if (caseInTwoSteps_)
        return throughFreeName(oldName, newName);
    return calls_.rename(dirFd_, oldName.constData(), newName.constData());
}

int RenameNoReplace::throughFreeName(const QByteArray& oldName, const QByteArray& newName)
{
    // Neither step only changes case, and each never replaces a file. A name another program
    // holds is passed by for the next.
    for (int attempt = 1; attempt <= kTemporaryNames; ++attempt) {
        const QByteArray temporary = TemporaryName(oldName, attempt);
        int error = move(oldName, temporary);
        if (error == EEXIST)
            continue;
        if (error != 0)
            return error;
        error = move(temporary, newName);
        // The new spelling taken meanwhile: the file goes back to the name it had, or, where
        // that fails too, keeps the temporary one, which says what it was.
        if (error != 0)
            move(temporary, oldName);
        return error;
    }
    return EEXIST;
}

bool SpellingOnly(int dirFd, QByteArrayView oldName, QByteArrayView newName, const RenameCalls& calls)
{
    if (oldName == newName || !SameInAnyCase(oldName, newName, false))
        return false;
    const QByteArray oldBytes = oldName.toByteArray();
    const QByteArray newBytes = newName.toByteArray();
    FileIdentity source, holder;
    if (calls.identify(dirFd, oldBytes.constData(), source) != 0)
        return false;
    // A kernel file system gives one file one inode number, however it is spelled. Two names of
    // one file on a file system that tells case apart would be hard links: a rename between them
    // does nothing at all.
    if (calls.identify(dirFd, newBytes.constData(), holder) == 0 && SameFile(source, holder) &&
        (source.folder || source.links == 1))
        return true;
    // Some FUSE file systems give one file a new inode number for each spelling it is looked up
    // by; there the folder's entries tell. A case-insensitive file system holds no two entries
    // that are one name in different case, and one that tells case apart lists the new spelling.
    QByteArrayList names;
    if (calls.readNames(dirFd, names) != 0)
        return false;
    bool sourceListed = false;
    for (const QByteArray& name : names) {
        if (name == newName)
            return false;
        if (!SameInAnyCase(name, newName, true))
            continue;
        if (name != oldName)
            return false;
        sourceListed = true;
    }
    return sourceListed;
}
