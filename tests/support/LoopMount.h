#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A small file system of a kind users rename on, made in an image file, attached to a loop
// device (fusefat reads the image itself) and mounted below a temporary folder for the life of
// the object; unmounted and detached again when it goes, however the test ended. Needs root, loop
// devices and, for the FUSE kinds, /dev/fuse: where one of them is missing, skipReason() says
// which, for the test to skip.
class LoopMount
{
public:
    enum class Kind {
        Ext4,  // the kernel's: renameat2 with RENAME_NOREPLACE
        ExFat, // exfat-fuse: no rename flags, no hard links, case-insensitive
        Ntfs,  // ntfs-3g: no rename flags, hard links
        Fat,   // fusefat: no rename flags, no hard links, case-insensitive, no Cyrillic
        Fat16, // the same on FAT16, whose root folder has room for 512 entries only
    };

    // `options` go to the mount as "-o" options.
    explicit LoopMount(Kind kind, const QStringList& options = {});
    ~LoopMount();
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    bool isMounted() const { return mounted_; }
    QString skipReason() const { return skipReason_; }
    QByteArray path() const; // the mounted file system's root
    QString name() const;    // for messages: "exFAT (exfat-fuse)"

    // Mounts it again read-only or writable, where the kind allows (ext4); false when it failed.
    bool remount(bool readOnly);
    // Unmounts it and mounts it again, as a stick pulled out and put back: FUSE file systems
    // number their files anew. False when it failed.
    bool mountAgain();

private:
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr);
    bool mount(const QStringList& options);
    void unmount();

    Kind kind_;
    QTemporaryDir work_;
    QString device_;
    QStringList options_;
    bool mounted_ = false;
    QString skipReason_;
};
