/*
 * Asks the kernel about one open folder in turn: statx for identity, owner and flags, fstatvfs for
 * a read-only volume, faccessat for the effective user's rights. When statx fails or finds no
 * folder, only `error` is set.
 */
#include "FolderFacts.h"

#include "FileIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

FolderFacts FolderFacts::Of(int dirFd)
{
    FolderFacts facts;
    struct statx info;
    if (::statx(dirFd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_MNT_ID, &info) !=
        0) {
        facts.error = errno;
        return facts;
    }
    if (!S_ISDIR(info.stx_mode)) {
        facts.error = ENOTDIR;
        return facts;
    }
    const FileIdentity identity = IdentityOf(info);
    facts.device = identity.device;
    facts.inode = identity.inode;
    // Without a mount id the device number stands in, which two bind mounts of one disk share.
    facts.mount = (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : quint64(facts.device);
    facts.sticky = info.stx_mode & S_ISVTX;
    facts.owner = info.stx_uid;
    facts.appendOnly = info.stx_attributes & STATX_ATTR_APPEND;
    // 5 seconds and 7 nanoseconds become 5000000007; without the mask bit `modified` stays empty,
    // which is not the same as 0.
    if (info.stx_mask & STATX_MTIME)
        facts.modified = qint64(info.stx_mtime.tv_sec) * 1000000000 + info.stx_mtime.tv_nsec;
    struct statvfs volume;
    facts.readOnly = ::fstatvfs(dirFd, &volume) == 0 && (volume.f_flag & ST_RDONLY);
    // Write and search permission are what removing and adding a name take; an immutable folder
    // refuses both, to its owner too.
    if (!facts.readOnly) {
        if (info.stx_attributes & STATX_ATTR_IMMUTABLE)
            facts.writeError = EPERM;
        else if (::faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS) != 0 && errno != EROFS)
            facts.writeError = errno;
    }
    return facts;
}
