#include "FileSignature.h"

#include "FileIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

int64_t Nanoseconds(const struct statx_timestamp& t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// STATX_MNT_ID_UNIQUE (Linux 6.8): a mount's id that is never given to another mount, as the
// plain one is once that mount is gone.
constexpr unsigned kUniqueMountId = 0x4000;

// How many of a file's first bytes its fingerprint reads: one read of one page.
constexpr size_t kFingerprintBytes = 4096;

// FNV-1a of the first bytes of the file `name`, or nullopt when it cannot be read.
std::optional<uint64_t> Fingerprint(int dirFd, const char* name)
{
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char bytes[kFingerprintBytes];
    const ssize_t length = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    if (length < 0)
        return std::nullopt;
    uint64_t hash = 14695981039346656037ull;
    for (ssize_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    return hash;
}

} // namespace

FileSignature FileSignature::Of(int dirFd, const QByteArray& name)
{
    return Of(dirFd, name, Lasting{});
}

FileSignature FileSignature::Of(int dirFd, const QByteArray& name, Lasting lasting)
{
    FileSignature signature;
    if (name.contains('\0')) {
        errno = EINVAL;
        return signature;
    }
    const int flags = AT_SYMLINK_NOFOLLOW | (name.isEmpty() ? AT_EMPTY_PATH : 0);
    struct statx info;
    if (::statx(dirFd, name.constData(), flags, STATX_BASIC_STATS | STATX_BTIME | kUniqueMountId, &info) != 0)
        return signature;
    // Without the type and the inode number there is nothing to tell a file by.
    if ((info.stx_mask & (STATX_TYPE | STATX_INO)) != (STATX_TYPE | STATX_INO)) {
        errno = ENOTSUP;
        return signature;
    }
    signature.known_ = true;
    signature.type_ = uint16_t(info.stx_mode & S_IFMT);
    const FileIdentity identity = IdentityOf(info);
    signature.device_ = DeviceNumber(identity.device);
    signature.inode_ = identity.inode;
    signature.size_ = int64_t(info.stx_size);
    signature.modifiedNs_ = Nanoseconds(info.stx_mtime);
    signature.hasBirth_ = (info.stx_mask & STATX_BTIME) != 0;
    if (signature.hasBirth_)
        signature.bornNs_ = Nanoseconds(info.stx_btime);
    signature.inodeNumbersLast_ = lasting.inodeNumbers;
    signature.modificationTimesLast_ = lasting.modificationTimes;
    signature.mount_ = (info.stx_mask & kUniqueMountId) ? info.stx_mnt_id : 0;
    if (!lasting.inodeNumbers && signature.type_ == S_IFREG && !name.isEmpty()) {
        // A file that cannot be read cannot be told from another one: unknown.
        const std::optional<uint64_t> fingerprint = Fingerprint(dirFd, name.constData());
        if (!fingerprint)
            return FileSignature();
        signature.fingerprint_ = *fingerprint;
    }
    return signature;
}

uint32_t FileSignature::DeviceNumber(dev_t device)
{
    const uint32_t majorNumber = major(device);
    const uint32_t minorNumber = minor(device);
    return (minorNumber & 0xff) | (majorNumber << 8) | ((minorNumber & ~0xffu) << 12);
}

// Where inode numbers do not last, a regular file is told by its fingerprint, not by its number.
PackedSignature FileSignature::packed() const
{
    PackedSignature packed;
    const bool byContent = !inodeNumbersLast_ && type_ == S_IFREG;
    packed.numberOrFingerprint_ = byContent ? fingerprint_ : inode_;
    packed.size_ = size_;
    packed.modifiedNs_ = modifiedNs_;
    packed.bornNs_ = bornNs_;
    packed.device_ = device_;
    packed.type_ = type_;
    packed.known_ = known_;
    packed.hasBirth_ = hasBirth_;
    packed.inodeNumbersLast_ = inodeNumbersLast_;
    packed.modificationTimesLast_ = modificationTimesLast_;
    return packed;
}

FileSignature::FileSignature(const PackedSignature& packed, const FileSignature& folder)
    : device_(packed.device_),
      type_(packed.type_),
      known_(packed.known_),
      hasBirth_(packed.hasBirth_),
      inodeNumbersLast_(packed.inodeNumbersLast_),
      modificationTimesLast_(packed.modificationTimesLast_),
      size_(packed.size_),
      modifiedNs_(packed.modifiedNs_),
      bornNs_(packed.bornNs_),
      mount_(folder.mount_)
{
    if (!inodeNumbersLast_ && type_ == S_IFREG)
        fingerprint_ = packed.numberOrFingerprint_;
    else
        inode_ = packed.numberOrFingerprint_;
}

bool FileSignature::isFolder() const
{
    return known_ && type_ == S_IFDIR;
}

bool FileSignature::isSameObject(const FileSignature& other) const
{
    // A birth time told one time and not the other is a doubt, and a doubt is another file.
    if (!known_ || !other.known_ || type_ != other.type_ || hasBirth_ != other.hasBirth_ ||
        bornNs_ != other.bornNs_)
        return false;
    if (inodeNumbersLast_ && other.inodeNumbersLast_)
        return device_ == other.device_ && inode_ == other.inode_;
    if (inodeNumbersLast_ != other.inodeNumbersLast_)
        return false;
    // Mounted anew (another mount id), a FUSE disk may have another device number too, and every
    // number is new: a folder is taken for the one at its path, its files are told by content.
    const bool sameMount = mount_ != 0 && mount_ == other.mount_ && device_ == other.device_;
    if (type_ == S_IFREG)
        return (sameMount || mount_ != other.mount_) && size_ == other.size_ &&
               fingerprint_ == other.fingerprint_;
    return sameMount ? inode_ == other.inode_ : mount_ != other.mount_;
}

bool FileSignature::isSameNumber(const FileSignature& other) const
{
    return known_ && other.known_ && type_ == other.type_ && device_ == other.device_ &&
           inode_ == other.inode_;
}

bool FileSignature::isUnchanged(const FileSignature& other) const
{
    const bool timesLast = modificationTimesLast_ && other.modificationTimesLast_;
    return isSameObject(other) && size_ == other.size_ && (!timesLast || modifiedNs_ == other.modifiedNs_);
}

bool FileSignature::isUnchangedButRenumbered(const FileSignature& other) const
{
    return known_ && other.known_ && type_ == other.type_ && device_ == other.device_ &&
           inode_ != other.inode_ && hasBirth_ == other.hasBirth_ && bornNs_ == other.bornNs_ &&
           size_ == other.size_ && modifiedNs_ == other.modifiedNs_;
}
