/*
 * Turns an open folder into a set of naming rules and checks names against them. Of reads the file
 * system's magic number and picks a type string from it. One magic number covers the many FUSE
 * drivers, so for those the mount table, and for a block device the disk or udev's record, give a
 * closer type. ForType maps the string to flags, and a flag it does not set keeps its default.
 * refusal then works from those flags and the name alone.
 */
#include "FileSystemRules.h"

#include "FileDescriptor.h"
#include "NameText.h"

#include <QFile>
#include <QList>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// statfs f_type of the file systems told apart by their kernel driver.
constexpr long kExt4Magic = 0xEF53; // also ext2 and ext3, which take names the same way
constexpr long kBtrfsMagic = 0x9123683E;
constexpr long kXfsMagic = 0x58465342;
constexpr long kTmpfsMagic = 0x01021994;
constexpr long kVfatMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kNtfs3Magic = 0x7366746e;
constexpr long kFuseMagic = 0x65735546;

// FS_CASEFOLD_FL: an ext4 folder made to find names in any case.
constexpr unsigned kCasefoldFlag = 0x40000000;

struct MountLine
{
    QByteArray type;   // "fuse.sshfs", "fuseblk"
    QByteArray source; // "/dev/sdb1", "user@host:"
    QByteArray device; // "8:17"
};

// The mount table's line of the mount `id` (statx's mount id).
std::optional<MountLine> MountOf(quint64 id)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The blank after the number keeps mount 36 from matching the line of mount 365.
    const QByteArray prefix = QByteArray::number(id) + ' ';
    for (const QByteArray& line : table.readAll().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        // A varying number of optional fields stands before the lone "-", so type and source are
        // counted from it. In "36 25 8:17 / /mnt rw shared:1 - fuseblk /dev/sdb1 rw" the dash is
        // field 7, the type 8 and the source 9.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 3 || dash < 0 || dash + 2 >= fields.size())
            return std::nullopt;
        return MountLine{fields[dash + 1], fields[dash + 2], fields[2]};
    }
    return std::nullopt;
}

// What a "fuseblk" disk holds, from the signature at the start of its boot sector, or from what
// udev found there when the disk cannot be read by this user.
QByteArray DiskKind(const MountLine& mount)
{
    QFile disk(QFile::decodeName(mount.source));
    if (mount.source.startsWith("/dev/") && disk.open(QIODevice::ReadOnly)) {
        const QByteArray start = disk.read(16);
        // The format's name fills the eight bytes after a three-byte jump instruction, padded with
        // blanks.
        if (start.mid(3, 8) == "EXFAT   ")
            return "exfat-fuse";
        if (start.mid(3, 8) == "NTFS    ")
            return "ntfs-3g";
    }
    QFile udev(QStringLiteral("/run/udev/data/b") + QString::fromLatin1(mount.device));
    if (udev.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : udev.readAll().split('\n')) {
            if (line == "E:ID_FS_TYPE=exfat")
                return "exfat-fuse";
            if (line == "E:ID_FS_TYPE=ntfs")
                return "ntfs-3g";
        }
    }
    return "fuseblk";
}

QByteArray FuseType(int dirFd)
{
    struct statx info;
    // AT_EMPTY_PATH makes statx describe dirFd itself. The call can succeed without filling in the
    // mount id, so its bit in stx_mask is tested as well.
    if (::statx(dirFd, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0 || !(info.stx_mask & STATX_MNT_ID))
        return "fuse";
    const std::optional<MountLine> mount = MountOf(info.stx_mnt_id);
    if (!mount)
        return "fuse";
    if (mount->type == "fuseblk")
        return DiskKind(*mount);
    // "fuse.sshfs" gives "sshfs".
    QByteArray subtype = mount->type.startsWith("fuse.") ? mount->type.mid(5) : mount->type;
    // Renamed because plain "exfat" would get the kernel driver's rules from ForType, which leave
    // noReplaceFlag_ alone.
    if (subtype == "exfat")
        return "exfat-fuse";
    if (subtype == "ntfs")
        return "ntfs-3g";
    return subtype;
}

bool Casefolded(int dirFd)
{
    // ioctl fails on a descriptor opened with O_PATH; opening "." afresh works from either kind.
    // If the open or the ioctl fails, the folder counts as not casefolded.
    const FileDescriptor folder(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    unsigned flags = 0;
    return folder.isOpen() && ::ioctl(folder.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & kCasefoldFlag);
}

bool IsDeviceName(QByteArrayView name)
{
    // The name up to its first dot, as Windows reads it whatever the extension.
    const qsizetype dot = name.indexOf('.');
    // "nul.tar.gz" is cut to "nul" and compared as "NUL".
    const QByteArray stem = (dot < 0 ? name : name.first(dot)).toByteArray().toUpper();
    static const std::array<QByteArrayView, 4> kPlain{"CON", "PRN", "AUX", "NUL"};
    for (const QByteArrayView reserved : kPlain) {
        if (stem == reserved)
            return true;
    }
    // "com1.txt" is reserved, but "COM0" and "COM10" are not: exactly one digit from 1 to 9 must
    // follow.
    return stem.size() == 4 && (stem.startsWith("COM") || stem.startsWith("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

} // namespace

FileSystemRules FileSystemRules::ForType(QByteArrayView type)
{
    FileSystemRules rules;
    rules.type_ = type.toByteArray();
    // Shared by the FAT, exFAT and NTFS branches; each calls it first and then sets what differs.
    const auto otherSystems = [&rules](bool caseSensitive) {
        rules.unit_ = Unit::Utf16;
        rules.caseSensitive_ = caseSensitive;
        rules.windowsCharacters_ = true;
    };
    if (type == "vfat" || type == "exfat") {
        otherSystems(false);
        rules.hardLinks_ = false;
        rules.inodeNumbersLast_ = false;
    } else if (type == "ntfs3") {
        otherSystems(true);
        rules.deviceNames_ = true;
    } else if (type == "ntfs-3g") {
        otherSystems(true);
        rules.deviceNames_ = true;
        rules.noReplaceFlag_ = false;
    } else if (type == "exfat-fuse" || type == "fusefat" || type == "fuseblk") {
        otherSystems(false);
        rules.inodeNumbersLast_ = false;
        rules.noReplaceFlag_ = false;
        rules.hardLinks_ = false;
        rules.asciiOnly_ = type == "fusefat"; // it has no character set for other names
        rules.caseInTwoSteps_ = type == "fusefat";
        rules.modificationTimesLast_ = type != "fusefat";
        // The disk's kind stayed unknown, so case sensitivity is left without a value rather than
        // guessed.
        if (type == "fuseblk")
            rules.caseSensitive_.reset();
    } else if (type == "sshfs" || type == "fuse" || type.startsWith("fuse")) {
        // "fuseblk" and "fusefat" also begin with "fuse", so their branch has to come before this
        // one.
        rules.noReplaceFlag_ = false;
    } else if (type != "ext4" && type != "btrfs" && type != "xfs" && type != "tmpfs") {
        // Unknown: a FUSE file system is named by its subtype.
        rules.noReplaceFlag_ = true;
    }
    return rules;
}

FileSystemRules FileSystemRules::Of(int dirFd)
{
    struct statfs volume;
    if (::fstatfs(dirFd, &volume) != 0)
        return ForType("");
    switch (volume.f_type) {
    case kExt4Magic: {
        FileSystemRules rules = ForType("ext4");
        // ext4 sets case folding folder by folder, so this answer holds for the folder asked
        // about, not the whole volume.
        if (Casefolded(dirFd))
            rules.caseSensitive_ = false;
        return rules;
    }
    case kBtrfsMagic:
        return ForType("btrfs");
    case kXfsMagic:
        return ForType("xfs");
    case kTmpfsMagic:
        return ForType("tmpfs");
    case kVfatMagic:
        return ForType("vfat");
    case kExfatMagic:
        return ForType("exfat");
    case kNtfs3Magic:
        return ForType("ntfs3");
    case kFuseMagic: {
        const QByteArray type = FuseType(dirFd);
        return ForType(type.isEmpty() ? QByteArrayView("fuse") : QByteArrayView(type));
    }
    default:
        // A file system not listed is named by its number in hex, such as "0x6969" for NFS, and
        // ends in ForType's last branch.
        return ForType(QByteArray("0x") + QByteArray::number(qulonglong(volume.f_type), 16));
    }
}

bool FileSystemRules::refusesCharacter(char16_t c) const
{
    if (asciiOnly_ && c >= 0x80)
        return true;
    if (!windowsCharacters_)
        return false;
    if (c < 0x20)
        return true;
    switch (c) {
    case u'"':
    case u'*':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
        return true;
    default:
        return false;
    }
}

// Returns 0 for a name the rules accept, else an errno value. Length is tested first, so a name
// both too long and holding a refused character gives ENAMETOOLONG.
int FileSystemRules::refusal(QByteArrayView name) const
{
    // A name that is not UTF-8 is counted, and looked at, byte for byte.
    const std::optional<QString> text =
        unit_ == Unit::Utf16 && !IsAscii(name) ? DecodedName(name) : std::nullopt;
    // A Cyrillic letter counts as one unit in decoded text but two in bytes. ASCII names skip
    // decoding because both counts agree.
    const qsizetype length = text ? text->size() : name.size();
    if (length > limit_)
        return ENAMETOOLONG;
    if (windowsCharacters_ || asciiOnly_) {
        if (text) {
            for (const QChar c : *text) {
                if (refusesCharacter(c.unicode()))
                    return EINVAL;
            }
        } else {
            for (const char c : name) {
                if (refusesCharacter(char16_t(static_cast<unsigned char>(c))))
                    return EINVAL;
            }
        }
    }
    if (deviceNames_ && IsDeviceName(name))
        return EINVAL;
    return 0;
}
