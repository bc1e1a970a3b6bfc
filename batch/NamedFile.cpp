#include "NamedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

int NamedFile::At(int dirFd, const char* name, NamedFile& file)
{
    struct statx info;
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &info) != 0)
        return errno;
    file = NamedFile();
    file.identity.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    file.identity.inode = info.stx_ino;
    file.identity.links = info.stx_nlink;
    file.identity.folder = S_ISDIR(info.stx_mode);
    file.identity.emptyFile = S_ISREG(info.stx_mode) && info.stx_size == 0;
    file.owner = info.stx_uid;
    file.locked = info.stx_attributes & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND);
    file.known = true;
    return 0;
}
