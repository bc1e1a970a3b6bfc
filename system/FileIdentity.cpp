/*
 * Fills an identity from the struct alone, with no system call.
 */
#include "FileIdentity.h"

#include <sys/sysmacros.h>

FileIdentity IdentityOf(const struct stat& info)
{
    FileIdentity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.links = info.st_nlink;
    identity.folder = S_ISDIR(info.st_mode);
    // The type counts too: a pipe or a device also reports size 0.
    identity.emptyFile = S_ISREG(info.st_mode) && info.st_size == 0;
    return identity;
}

FileIdentity IdentityOf(const struct statx& info)
{
    FileIdentity identity;
    // statx gives the device in two halves; stat's dev_t is the two made one.
    identity.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    // These fields hold only if the caller's statx mask asked for inode, links, type and size.
    identity.inode = info.stx_ino;
    identity.links = info.stx_nlink;
    identity.folder = S_ISDIR(info.stx_mode);
    identity.emptyFile = S_ISREG(info.stx_mode) && info.stx_size == 0;
    return identity;
}
