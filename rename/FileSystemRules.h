#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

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
    // "sshfs", "fuseblk" (a FUSE disk of another system not told apart). Any other type: 255
    // bytes, case told apart, nothing refused beyond what every Linux name refuses.
    static FileSystemRules ForType(QByteArrayView type);
    // The rules of the file system of the folder open as `dirFd`; a casefolded ext4 folder does
    // not tell case apart.
    static FileSystemRules Of(int dirFd);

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
