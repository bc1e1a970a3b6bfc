#include "FileSignature.h"

#include "FileIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

int64_t Nanoseconds(const struct statx_timestamp& t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

FileSignature FileSignature::Of(int dirFd, const QByteArray& name)
{
    FileSignature signature;
    if (name.contains('\0')) {
        errno = EINVAL;
        return signature;
    }
    const int flags = AT_SYMLINK_NOFOLLOW | (name.isEmpty() ? AT_EMPTY_PATH : 0);
    struct statx info;
    if (::statx(dirFd, name.constData(), flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return signature;
    // Without the type and the inode number there is nothing to tell a file by.
    if ((info.stx_mask & (STATX_TYPE | STATX_INO)) != (STATX_TYPE | STATX_INO)) {
        errno = ENOTSUP;
        return signature;
    }
    signature.known_ = true;
    signature.type_ = info.stx_mode & S_IFMT;
    const FileIdentity identity = IdentityOf(info);
    signature.device_ = identity.device;
    signature.inode_ = identity.inode;
    signature.size_ = int64_t(info.stx_size);
    signature.modifiedNs_ = Nanoseconds(info.stx_mtime);
    signature.hasBirth_ = (info.stx_mask & STATX_BTIME) != 0;
    if (signature.hasBirth_)
        signature.bornNs_ = Nanoseconds(info.stx_btime);
    return signature;
}

bool FileSignature::isFolder() const
{
    return known_ && type_ == S_IFDIR;
}

bool FileSignature::isSameObject(const FileSignature& other) const
{
    // A birth time told one time and not the other is a doubt, and a doubt is another file.
    return known_ && other.known_ && type_ == other.type_ && device_ == other.device_ &&
           inode_ == other.inode_ && hasBirth_ == other.hasBirth_ && bornNs_ == other.bornNs_;
}

bool FileSignature::isUnchanged(const FileSignature& other) const
{
    return isSameObject(other) && size_ == other.size_ && modifiedNs_ == other.modifiedNs_;
}

bool FileSignature::isUnchangedButRenumbered(const FileSignature& other) const
{
    return known_ && other.known_ && type_ == other.type_ && device_ == other.device_ &&
           inode_ != other.inode_ && hasBirth_ == other.hasBirth_ && bornNs_ == other.bornNs_ &&
           size_ == other.size_ && modifiedNs_ == other.modifiedNs_;
}
