#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The file systems whose rules for names are known, each told apart by its kernel driver (statfs)
// or, for FUSE, by the mount table's subtype. To add one: a value here (before Other), and its row
// in kKinds (FileSystemRules.cpp), which names it and holds its rules; a rule of its own is a
// column there. A value without its row does not build.
enum class FileSystemKind {
    Ext4, // also ext2 and ext3, which take names the same way
    Btrfs,
    Xfs,
    Tmpfs,
    Overlay, // the layers of a container's root: Linux's own rules, as for one not known
    Vfat,
    Exfat,
    Ntfs3,
    Ntfs3g,
    ExfatFuse,
    Fusefat,
    Sshfs,
    GvfsSmb, // an SMB share through gvfs's FUSE bridge, told from its folder below the bridge
    Fuseblk, // a FUSE disk of another system, not told apart
    Fuse,    // any other FUSE file system whose subtype begins with "fuse", or that has none
    Other,   // not known: Linux's own rules
};

// What the file system a folder is on takes as a name, known beforehand from the system itself:
// its type from statfs, and for FUSE the mount table's subtype (or, for "fuseblk", the disk's
// own signature). The batch refuses by these rules what the file system would refuse, so that
// its reasons and the preview's are one.
class FileSystemRules
{
public:
    enum class Unit { Bytes, Utf16 };

    // The rules of the file system named `type` as FileSystemRules::Of names them: "ext4",
    // "btrfs", "xfs", "tmpfs", "vfat", "exfat", "ntfs3", "ntfs-3g", "exfat-fuse", "fusefat",
    // "sshfs", "gvfs-smb" (a share through gvfs's FUSE bridge), "fuseblk" (a FUSE disk of another
    // system not told apart). Any other type: 255 bytes, case told apart, nothing refused beyond
    // what every Linux name refuses.
    static FileSystemRules ForType(QByteArrayView type);
    // The rules of a mount of the mount table's `type` ("ext4", "fuse.sshfs", "fuse.exfat"), as
    // far as the type tells: a "fuseblk" mount's disk is not looked at.
    static FileSystemRules ForMount(QByteArrayView type);
    // The rules of the file system of the folder open as `dirFd`; a casefolded ext4 folder does
    // not tell case apart.
    static FileSystemRules Of(int dirFd);

    FileSystemKind kind() const { return kind_; }
    const QByteArray& type() const { return type_; }
    Unit unit() const { return unit_; }
    int limit() const { return limit_; } // of a name's length, in `unit`
    // Whether two names that differ only in case are two names; unknown for a disk of another
    // system that could not be told apart (exFAT does not, NTFS does).
    std::optional<bool> caseSensitive() const { return caseSensitive_; }
    // Whether a rename may be asked not to replace (RENAME_NOREPLACE), and whether hard links are
    // made: the kernel's own file systems take the flag, FUSE ones mostly do not.
    bool takesNoReplaceFlag() const { return noReplaceFlag_; }
    bool takesHardLinks() const { return hardLinks_; }
    // Whether a rename that only changes a name's case must go through another name: fusefat
    // waits for ever on its own lock in such a rename.
    bool renamesCaseInTwoSteps() const { return caseInTwoSteps_; }
    // Whether a file keeps its inode number, and its time of modification as shown, once the
    // kernel has forgotten it (a remount): exFAT and FAT number files anew, fusefat shows
    // another time.
    bool inodeNumbersLast() const { return inodeNumbersLast_; }
    bool modificationTimesLast() const { return modificationTimesLast_; }

    // 0 when the file system takes `name`, the last part of a path; else the errno it gives:
    // ENAMETOOLONG for a name too long in its unit, EINVAL for a character or a name it refuses.
    int refusal(QByteArrayView name) const;
    // Whether `c` (a character of a name, as UTF-16) is refused.
    bool refusesCharacter(char16_t c) const;

private:
    static FileSystemRules ForKind(FileSystemKind kind, QByteArrayView type);

    FileSystemKind kind_ = FileSystemKind::Other;
    QByteArray type_;
    Unit unit_ = Unit::Bytes;
    int limit_ = 255;
    std::optional<bool> caseSensitive_ = true;
    bool noReplaceFlag_ = true;
    bool hardLinks_ = true;
    bool caseInTwoSteps_ = false;
    bool inodeNumbersLast_ = true;
    bool modificationTimesLast_ = true;
    bool windowsCharacters_ = false; // refuses " * : < > ? \ | and control characters
    bool deviceNames_ = false;       // refuses CON, PRN, AUX, NUL, COM1-9 and LPT1-9, with any extension
    bool asciiOnly_ = false;         // keeps no names beyond ASCII
};
