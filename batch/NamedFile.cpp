/*
 * A single statx call fills the record; when it fails, the caller's record keeps its old contents.
 */
#include "NamedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

int NamedFile::At(int dirFd, const char* name, NamedFile& file)
{
    struct statx info;
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &info) != 0)
        return errno;
    // Resets madeHere too, which statx cannot tell.
    file = NamedFile();
    file.identity = IdentityOf(info);
    file.owner = info.stx_uid;
    file.locked = info.stx_attributes & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND);
    file.known = true;
    return 0;
}
