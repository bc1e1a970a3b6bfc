#include "FileSystemRules.h"

#include "FileDescriptor.h"
#include "MountTable.h"
#include "NameText.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// statfs's f_type of a FUSE file system, whichever it is: the mount table's subtype tells.
constexpr long kFuseMagic = 0x65735546;

// FS_CASEFOLD_FL: an ext4 folder made to find names in any case.
constexpr unsigned kCasefoldFlag = 0x40000000;

using Unit = FileSystemRules::Unit;

// A kind of file system: how the system names it, and what it takes as a name. A row leaves out
// what is as on ext4 (names of 255 bytes, case told apart, the kernel's no-replace flag, hard links).
struct KindRow
{
    FileSystemKind kind;
    const char* name;             // as FileSystemRules::type() names it
    long magic = 0;               // statfs's f_type of its kernel driver; 0 for none
    const char* fuseSubtype = ""; // its FUSE mount's subtype where that is not its name
    Unit unit = Unit::Bytes;
    std::optional<bool> caseSensitive = true;
    bool noReplaceFlag = true;
    bool hardLinks = true;
    bool windowsCharacters = false;
    bool deviceNames = false;
    bool asciiOnly = false;
    bool caseInTwoSteps = false;
    bool inodeNumbersLast = true;
    bool modificationTimesLast = true;
};

using enum FileSystemKind;
constexpr KindRow kKinds[] = {
    {.kind = Ext4, .name = "ext4", .magic = 0xEF53},
    {.kind = Btrfs, .name = "btrfs", .magic = 0x9123683E},
    {.kind = Xfs, .name = "xfs", .magic = 0x58465342},
    {.kind = Tmpfs, .name = "tmpfs", .magic = 0x01021994},
    {.kind = Overlay, .name = "overlay", .magic = 0x794C7630},
    {.kind = Vfat,
     .name = "vfat",
     .magic = 0x4d44,
     .unit = Unit::Utf16,
     .caseSensitive = false,
     .hardLinks = false,
     .windowsCharacters = true,
     .inodeNumbersLast = false},
    {.kind = Exfat,
     .name = "exfat",
     .magic = 0x2011BAB0,
     .unit = Unit::Utf16,
     .caseSensitive = false,
     .hardLinks = false,
     .windowsCharacters = true,
     .inodeNumbersLast = false},
    {.kind = Ntfs3,
     .name = "ntfs3",
     .magic = 0x7366746e,
     .unit = Unit::Utf16,
     .windowsCharacters = true,
     .deviceNames = true},
    {.kind = Ntfs3g,
     .name = "ntfs-3g",
     .fuseSubtype = "ntfs",
     .unit = Unit::Utf16,
     .noReplaceFlag = false,
     .windowsCharacters = true,
     .deviceNames = true},
    {.kind = ExfatFuse,
     .name = "exfat-fuse",
     .fuseSubtype = "exfat",
     .unit = Unit::Utf16,
     .caseSensitive = false,
     .noReplaceFlag = false,
     .hardLinks = false,
     .windowsCharacters = true,
     .inodeNumbersLast = false},
    // It has no character set for names beyond ASCII, waits for ever on its own lock in a rename
    // that only changes case, and shows another time of modification after a remount.
    {.kind = Fusefat,
     .name = "fusefat",
     .unit = Unit::Utf16,
     .caseSensitive = false,
     .noReplaceFlag = false,
     .hardLinks = false,
     .windowsCharacters = true,
     .asciiOnly = true,
     .caseInTwoSteps = true,
     .inodeNumbersLast = false,
     .modificationTimesLast = false},
    {.kind = Fuseblk,
     .name = "fuseblk",
     .unit = Unit::Utf16,
     .caseSensitive = std::nullopt,
     .noReplaceFlag = false,
     .hardLinks = false,
     .windowsCharacters = true,
     .inodeNumbersLast = false},
    // sshfs refuses the flag (EINVAL) and links only through the server's hardlink@openssh.com
    // (EPERM without it, or with -o disable_hardlink); -o workaround=rename only changes a rename
    // onto a taken name on servers without posix-rename@openssh.com.
    {.kind = Sshfs, .name = "sshfs", .noReplaceFlag = false},
    // Samba's own disk decides the length (bytes on Linux, UTF-16 on Windows: bytes is the
    // stricter); gvfsd-fuse keeps RENAME_NOREPLACE (EEXIST) and makes no links (EPERM).
    {.kind = GvfsSmb,
     .name = "gvfs-smb",
     .caseSensitive = false,
     .hardLinks = false,
     .windowsCharacters = true},
    {.kind = Fuse, .name = "fuse", .noReplaceFlag = false},
    {.kind = Other, .name = ""},
};

// A kind added without its row does not build.
constexpr bool EveryKindHasItsRow()
{
    for (int kind = 0; kind <= int(Other); ++kind) {
        bool found = false;
        for (const KindRow& row : kKinds)
            found = found || int(row.kind) == kind;
        if (!found)
            return false;
    }
    return kKinds[std::size(kKinds) - 1].kind == Other;
}
static_assert(EveryKindHasItsRow(), "each FileSystemKind has one row in kKinds, Other's last");

const KindRow& RowOf(FileSystemKind kind)
{
    for (const KindRow& row : kKinds) {
        if (row.kind == kind)
            return row;
    }
    return kKinds[std::size(kKinds) - 1];
}

// The kind FileSystemRules names `type`; a FUSE file system named by a subtype of no known kind
// that begins with "fuse" is one of FUSE's own.
FileSystemKind KindNamed(QByteArrayView type)
{
    for (const KindRow& row : kKinds) {
        if (type == row.name)
            return row.kind;
    }
    return type.startsWith("fuse") ? Fuse : Other;
}

// What a "fuseblk" disk holds, from the signature at the start of its boot sector, or from what
// udev found there when the disk cannot be read by this user.
FileSystemKind DiskKind(const MountEntry& mount)
{
    QFile disk(QFile::decodeName(mount.source));
    if (mount.source.startsWith("/dev/") && disk.open(QIODevice::ReadOnly)) {
        const QByteArray start = disk.read(16);
        if (start.mid(3, 8) == "EXFAT   ")
            return ExfatFuse;
        if (start.mid(3, 8) == "NTFS    ")
            return Ntfs3g;
    }
    QFile udev(QStringLiteral("/run/udev/data/b") + QString::fromLatin1(mount.device));
    if (udev.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : udev.readAll().split('\n')) {
            if (line == "E:ID_FS_TYPE=exfat")
                return ExfatFuse;
            if (line == "E:ID_FS_TYPE=ntfs")
                return Ntfs3g;
        }
    }
    return Fuseblk;
}

// gvfs's FUSE bridge holds every mount of the session in a folder of its own, named after the
// backend and its server: "smb-share:server=…,share=…". The folder's path below the bridge tells
// which one `dirFd` is in.
bool InGvfsSmbShare(int dirFd, const MountEntry& mount)
{
    const QByteArray point = mount.mountPoint.endsWith('/') ? mount.mountPoint : mount.mountPoint + '/';
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(dirFd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    const QByteArray path = length > 0 ? QByteArray(target, length) : QByteArray();
    return path.startsWith(point) && path.mid(point.size()).startsWith("smb-share:");
}

bool Casefolded(int dirFd)
{
    const FileDescriptor folder(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    unsigned flags = 0;
    return folder.isOpen() && ::ioctl(folder.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & kCasefoldFlag);
}

bool IsDeviceName(QByteArrayView name)
{
    // The name up to its first dot, as Windows reads it whatever the extension.
    const qsizetype dot = name.indexOf('.');
    const QByteArray stem = (dot < 0 ? name : name.first(dot)).toByteArray().toUpper();
    static const std::array<QByteArrayView, 4> kPlain{"CON", "PRN", "AUX", "NUL"};
    for (const QByteArrayView reserved : kPlain) {
        if (stem == reserved)
            return true;
    }
    return stem.size() == 4 && (stem.startsWith("COM") || stem.startsWith("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

} // namespace

FileSystemRules FileSystemRules::ForKind(FileSystemKind kind, QByteArrayView type)
{
    const KindRow& row = RowOf(kind);
    FileSystemRules rules;
    rules.kind_ = kind;
    rules.type_ = type.toByteArray();
    rules.unit_ = row.unit;
    rules.caseSensitive_ = row.caseSensitive;
    rules.noReplaceFlag_ = row.noReplaceFlag;
    rules.hardLinks_ = row.hardLinks;
    rules.windowsCharacters_ = row.windowsCharacters;
    rules.deviceNames_ = row.deviceNames;
    rules.asciiOnly_ = row.asciiOnly;
    rules.caseInTwoSteps_ = row.caseInTwoSteps;
    rules.inodeNumbersLast_ = row.inodeNumbersLast;
    rules.modificationTimesLast_ = row.modificationTimesLast;
    return rules;
}

FileSystemRules FileSystemRules::ForType(QByteArrayView type)
{
    return ForKind(KindNamed(type), type);
}

FileSystemRules FileSystemRules::ForMount(QByteArrayView type)
{
    if (!type.startsWith("fuse."))
        return ForType(type);
    // A FUSE file system is named by its subtype.
    const QByteArrayView subtype = type.sliced(5);
    if (subtype.isEmpty())
        return ForType("fuse");
    for (const KindRow& row : kKinds) {
        if (subtype == row.fuseSubtype)
            return ForKind(row.kind, row.name);
    }
    return ForType(subtype);
}

FileSystemRules FileSystemRules::Of(int dirFd)
{
    struct statfs volume;
    if (::fstatfs(dirFd, &volume) != 0)
        return ForType("");
    if (volume.f_type == kFuseMagic) {
        struct statx info;
        if (::statx(dirFd, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0 || !(info.stx_mask & STATX_MNT_ID))
            return ForType("fuse");
        const std::optional<MountEntry> mount = MountTable::Find(info.stx_mnt_id);
        if (!mount)
            return ForType("fuse");
        if (mount->type == "fuseblk") {
            const FileSystemKind kind = DiskKind(*mount);
            return ForKind(kind, RowOf(kind).name);
        }
        if (mount->type == "fuse.gvfsd-fuse" && InGvfsSmbShare(dirFd, *mount))
            return ForKind(GvfsSmb, RowOf(GvfsSmb).name);
        return ForMount(mount->type);
    }
    for (const KindRow& row : kKinds) {
        if (row.magic == 0 || row.magic != volume.f_type)
            continue;
        FileSystemRules rules = ForKind(row.kind, row.name);
        if (row.kind == Ext4 && Casefolded(dirFd))
            rules.caseSensitive_ = false;
        return rules;
    }
    return ForType(QByteArray("0x") + QByteArray::number(qulonglong(volume.f_type), 16));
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

int FileSystemRules::refusal(QByteArrayView name) const
{
    // A name that is not UTF-8 is counted, and looked at, byte for byte.
    const std::optional<QString> text =
        unit_ == Unit::Utf16 && !IsAscii(name) ? DecodedName(name) : std::nullopt;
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
