#pragma once

#include <QByteArray>

#include <cstdint>
#include <sys/types.h>

// What a name held at one moment, as far as telling that thing apart from another one goes, so that
// taking a batch back can ask whether a name still holds the very file the batch put there.
//
// The device and inode number alone do not tell that: ext4 gives the inode number of a removed
// file to the next file made, and exfat-fuse and fusefat number a file anew each time the kernel
// looks it up after forgetting it, and for each spelling of its name. So the time of birth counts
// too where the file system tells it (ext4, xfs, btrfs, tmpfs), and for a file its size and time
// of modification, which a file written over or made anew at the name changes. Where those
// cannot tell two files apart (a file made anew in the same second with the same size on a file
// system without birth times and with numbers that do not last), the inode number has to: then a
// file that the kernel has renumbered meanwhile counts as another one, which leaves it where it is.
//
// exFAT and FAT number a file anew once the kernel has forgotten it (after a remount, say): on
// them a file is told by what it holds instead, its size and a short fingerprint of its first
// bytes, read when the signature is taken, and where the time of modification lasts, by that
// too (fusefat shows another time after a remount). A folder is told by its number while it is on
// the same mount, and taken for the one at its path once the disk has been mounted anew (which
// the kernel tells from Linux 6.8 on; before, such an undo is refused as of a folder gone).
class PackedSignature;

class FileSignature
{
public:
    // What the file system keeps of a file from one mount to the next.
    struct Lasting
    {
        bool inodeNumbers = true;
        bool modificationTimes = true;
    };

    // Known of nothing: the same as nothing.
    FileSignature() = default;

    // What `name` (relative to the folder open as `dirFd`) holds, a link not followed; with an
    // empty name, the folder itself. Unknown when it cannot be looked at, errno then telling why.
    static FileSignature Of(int dirFd, const QByteArray& name);
    // The same on a file system that keeps only what `lasting` says.
    static FileSignature Of(int dirFd, const QByteArray& name, Lasting lasting);

    bool isKnown() const { return known_; }
    bool isFolder() const;

    // The same file or folder, whatever was done to it: same device, inode number, type and birth.
    bool isSameObject(const FileSignature& other) const;
    // The same device, type and inode number: on a file system whose numbers do not last, the same
    // file only within moments on one mount.
    bool isSameNumber(const FileSignature& other) const;
    // The same file, and not written to since: also the same size and time of modification.
    bool isUnchanged(const FileSignature& other) const;
    // All of that but the inode number: a file moved by a hard link and an unlink where the file
    // system numbers every new name anew (sshfs, through FUSE's library of paths).
    bool isUnchangedButRenumbered(const FileSignature& other) const;

    // The signature of a file (not of a folder's own) as a batch keeps it for each file it moved.
    PackedSignature packed() const;
    // The signature `packed` was made from, of a file in the folder whose signature is `folder`.
    FileSignature(const PackedSignature& packed, const FileSignature& folder);

private:
    // The kernel's own device number is 32 bits, 12 for the major and 20 for the minor: made so
    // from the two halves statx gives, it tells every device apart as dev_t does.
    static uint32_t DeviceNumber(dev_t device);

    // Packed to 56 bytes, the flags beside the device and the type; what a batch keeps of each file
    // it moved is packed further (PackedSignature).
    uint32_t device_ = 0;
    uint16_t type_ = 0; // the S_IFMT bits of the mode
    bool known_ : 1 = false;
    bool hasBirth_ : 1 = false;
    bool inodeNumbersLast_ : 1 = true;
    bool modificationTimesLast_ : 1 = true;
    ino_t inode_ = 0;
    int64_t size_ = 0;
    int64_t modifiedNs_ = 0;
    int64_t bornNs_ = 0;
    uint64_t fingerprint_ = 0; // of the first bytes of a file, where inode numbers do not last
    uint64_t mount_ = 0;       // statx's unique mount id; 0 when not told
};

static_assert(sizeof(FileSignature) == 56, "a signature packs its flags beside the device and the type");

// A file's signature in 40 bytes rather than 56, as a large batch keeps one for every file it moved:
// the mount is left out, since a file is on its folder's mount (a rename does not leave it), and
// where inode numbers do not last a regular file's fingerprint takes the place of its inode number,
// which tells nothing there.
class PackedSignature
{
public:
    PackedSignature() = default;
    bool isKnown() const { return known_; }

private:
    friend class FileSignature;

    uint64_t numberOrFingerprint_ = 0;
    int64_t size_ = 0;
    int64_t modifiedNs_ = 0;
    int64_t bornNs_ = 0;
    uint32_t device_ = 0;
    uint16_t type_ = 0;
    bool known_ : 1 = false;
    bool hasBirth_ : 1 = false;
    bool inodeNumbersLast_ : 1 = true;
    bool modificationTimesLast_ : 1 = true;
};

static_assert(sizeof(PackedSignature) == 40, "a packed signature keeps no mount and one of two numbers");
