/*
 * Formats an image file and mounts it under a temporary folder by running the system's own tools
 * as child processes. The constructor goes from the checks through image, formatting and loop
 * device to the mount, and a step that fails ends it early with mounted_ still false. What differs
 * between the kinds comes from one table, looked up again where it is needed. The destructor takes
 * mount and device down in reverse order, also after a constructor that stopped halfway; the
 * temporary folder, a member, goes after that.
 */
#include "LoopMount.h"

#include "DiskFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {

// Set with resize(), which writes no data, so where the temporary folder's file system has sparse
// files the image takes up disk space only as it is filled.
constexpr qint64 kImageBytes = 64 * 1024 * 1024;

// The system's tools live in sbin, which a test's PATH need not hold.
QString Tool(const QString& name)
{
    // PATH wins over the fixed folders; an empty result means that the tool is in neither, which
    // the constructor turns into a skip reason.
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                      QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    return found;
}

struct KindTools
{
    QString name;
    QString make;
    QStringList makeArguments; // the image's path follows
    QString mount;             // device and mount point follow
    QString package;
};

KindTools ToolsOf(LoopMount::Kind kind)
{
    switch (kind) {
    case LoopMount::Kind::Ext4:
        return {QStringLiteral("ext4"),
                QStringLiteral("mkfs.ext4"),
                {QStringLiteral("-q"), QStringLiteral("-F")},
                QStringLiteral("mount"),
                QStringLiteral("e2fsprogs")};
    case LoopMount::Kind::ExFat:
        return {QStringLiteral("exFAT (exfat-fuse)"),
                QStringLiteral("mkfs.exfat"),
                {},
                QStringLiteral("mount.exfat-fuse"),
                QStringLiteral("exfatprogs, exfat-fuse")};
    case LoopMount::Kind::Ntfs:
        // -F makes mkntfs accept a plain file where it expects a block device, and -f is its quick
        // format, without zeroing the volume.
        return {QStringLiteral("NTFS (ntfs-3g)"),
                QStringLiteral("mkntfs"),
                {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-f")},
                QStringLiteral("ntfs-3g"),
                QStringLiteral("ntfs-3g")};
    case LoopMount::Kind::Fat16:
        // For mkfs.fat, -F takes the width of the FAT; it does not force anything, as it does for
        // ext4 and NTFS.
        return {QStringLiteral("FAT16 (fusefat)"),
                QStringLiteral("mkfs.fat"),
                {QStringLiteral("-F"), QStringLiteral("16")},
                QStringLiteral("fusefat"),
                QStringLiteral("dosfstools, fusefat")};
    case LoopMount::Kind::Fat:
        return {QStringLiteral("FAT (fusefat)"),
                QStringLiteral("mkfs.fat"),
                {QStringLiteral("-F"), QStringLiteral("32")},
                QStringLiteral("fusefat"),
                QStringLiteral("dosfstools, fusefat")};
    }
    return {};
}

// fusefat reads the image itself.
bool ReadsImage(LoopMount::Kind kind)
{
    return kind == LoopMount::Kind::Fat || kind == LoopMount::Kind::Fat16;
}

} // namespace

LoopMount::LoopMount(Kind kind, const QStringList& options) : kind_(kind)
{
    const KindTools tools = ToolsOf(kind);
    if (::geteuid() != 0) {
        skipReason_ = QStringLiteral("mounting %1 needs root").arg(tools.name);
        return;
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
        skipReason_ = QStringLiteral("no loop devices (/dev/loop-control) to mount %1").arg(tools.name);
        return;
    }
    if (kind != Kind::Ext4 && !QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        skipReason_ = QStringLiteral("no /dev/fuse to mount %1").arg(tools.name);
        return;
    }
    // Looked up before anything is made, so that a missing tool leaves nothing behind. The list is
    // the same for all kinds, so the fusefat kinds ask for losetup too, though they attach no
    // device.
    for (const QString& tool :
         {tools.make, tools.mount, QStringLiteral("losetup"), QStringLiteral("umount")}) {
        if (Tool(tool).isEmpty()) {
            skipReason_ = QStringLiteral("%1 is missing (packages %2, util-linux): scripts/install-deps.sh")
                              .arg(tool, tools.package);
            return;
        }
    }
    if (!work_.isValid()) {
        skipReason_ = QStringLiteral("no temporary folder for the image");
        return;
    }
    const QString image = work_.filePath(QStringLiteral("image"));
    QFile file(image);
    // The image must have its full length before the formatting tool runs, since the tool takes
    // the size of the file system from it.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(kImageBytes)) {
        skipReason_ = QStringLiteral("cannot make the image file");
        return;
    }
    file.close();
    QString output;
    if (!run(tools.make, tools.makeArguments + QStringList{image}, &output)) {
        skipReason_ = QStringLiteral("%1 failed: %2").arg(tools.make, output);
        return;
    }
    // exfat-fuse wants a block device ("Block device required" with -o loop): attach one. Other
    // developers' tests take loop devices too; a device taken in between is tried again.
    for (int attempt = 0; !ReadsImage(kind) && attempt < 5 && device_.isEmpty(); ++attempt) {
        // -f picks the first free device and --show prints its name, such as "/dev/loop3" and a
        // line break, which trimmed() cuts off. That name is what the mount and the later
        // detaching go by.
        if (run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image}, &output))
            device_ = output.trimmed();
        else
            QThread::msleep(100);
    }
    if (!ReadsImage(kind) && device_.isEmpty()) {
        skipReason_ = QStringLiteral("no loop device could be attached: %1").arg(output);
        return;
    }
    // Kept for mountAgain(), which mounts with the same options.
    options_ = options;
    // When this fails the device is still attached; the destructor detaches it, because unmount()
    // looks at device_ apart from mounted_.
    if (!QDir(work_.path()).mkdir(QStringLiteral("mnt")) || !mount(options))
        return;
    mounted_ = true;
}

LoopMount::~LoopMount()
{
    unmount();
}

QByteArray LoopMount::path() const
{
    return QFile::encodeName(work_.filePath(QStringLiteral("mnt")));
}

QString LoopMount::name() const
{
    return ToolsOf(kind_).name;
}

// Changes the flags of the mount in place, so mounted_ stays true; readOnly gives "mount -o
// remount,ro" and the mount point. options_ is not touched, so a later mountAgain() comes back
// with the constructor's options, not with the state set here.
bool LoopMount::remount(bool readOnly)
{
    if (kind_ != Kind::Ext4 || !mounted_)
        return false;
    const QString options =
        QStringLiteral("remount,") + (readOnly ? QStringLiteral("ro") : QStringLiteral("rw"));
    return run(QStringLiteral("mount"), {QStringLiteral("-o"), options, QFile::decodeName(path())});
}

// The device stays attached in between, so the files are still there afterwards. A failed umount
// leaves mounted_ true; a failed mount makes it false and sets skipReason_.
bool LoopMount::mountAgain()
{
    if (!mounted_)
        return false;
    const QString where = QFile::decodeName(path());
    // A working directory inside the mount would make umount fail as busy. The added slash keeps a
    // neighbour such as "mnt2" from counting as inside "mnt".
    if (QDir::currentPath() == where || QDir::currentPath().startsWith(where + u'/'))
        QDir::setCurrent(QDir::rootPath());
    if (!run(QStringLiteral("umount"), {where}))
        return false;
    mounted_ = mount(options_);
    return mounted_;
}

// Waits up to 60 seconds; a program that cannot start, crashes, runs longer or returns a code
// other than 0 counts as failed. The output, errors included, is filled in on failure too, since
// the skip reasons quote it.
bool LoopMount::run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Tool(program), arguments);
    const bool finished = process.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool LoopMount::mount(const QStringList& options)
{
    const KindTools tools = ToolsOf(kind_);
    QStringList arguments;
    QStringList allOptions = options;
    if (kind_ == Kind::Ext4)
        arguments << QStringLiteral("-t") << QStringLiteral("ext4");
    if (ReadsImage(kind_))
        allOptions.prepend(QStringLiteral("rw+")); // fusefat mounts read-only unless told
    // With no options of the caller's, FAT gets "-o rw+" and the other kinds get no -o at all.
    if (!allOptions.isEmpty())
        arguments << QStringLiteral("-o") << allOptions.join(u',');
    const QString where = QFile::decodeName(path());
    arguments << (ReadsImage(kind_) ? work_.filePath(QStringLiteral("image")) : device_) << where;
    QString output;
    // An exit code of 0 is not enough: if the folder were not a mount point, tests would work on
    // the file system of the temporary folder without noticing.
    if (!run(tools.mount, arguments, &output) || !IsMountPoint(where)) {
        skipReason_ = QStringLiteral("%1 could not be mounted: %2").arg(tools.name, output.trimmed());
        return false;
    }
    return true;
}

void LoopMount::unmount()
{
    const QString where = QFile::decodeName(path());
    // A working directory inside would keep the mount busy; the file list moves it there.
    if (QDir::currentPath() == where || QDir::currentPath().startsWith(where + u'/'))
        QDir::setCurrent(QDir::rootPath());
    // The second condition also catches a mount that is there although mount() reported a failure.
    if (mounted_ || IsMountPoint(where)) {
        bool unmounted = false;
        for (int attempt = 0; attempt < 20 && !unmounted; ++attempt) {
            // A umount that fails still counts as done when the folder is no longer a mount point.
            // The pauses between the tries add up to 2 seconds at most.
            unmounted = run(QStringLiteral("umount"), {where}) || !IsMountPoint(where);
            if (!unmounted)
                QThread::msleep(100);
        }
        // Gone from the tree at least, so that the temporary folder can go; the system finishes
        // it when the last user lets go.
        if (!unmounted)
            run(QStringLiteral("umount"), {QStringLiteral("-l"), where});
        mounted_ = false;
    }
    if (!device_.isEmpty()) {
        // A FUSE daemon may hold the device for a moment after the unmount; a busy device is
        // detached when it is let go.
        run(QStringLiteral("losetup"), {QStringLiteral("-d"), device_});
        // Forgotten, so that another call does not detach a device that may belong to someone else
        // by then.
        device_.clear();
    }
}
