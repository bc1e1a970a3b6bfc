#include "TestFuseMount.h"

#include "DiskFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {

// How long the file system may take to come up, and to end once unmounted.
constexpr int kMountWaitMs = 10000;
constexpr int kEndWaitMs = 5000;

// fusermount3 is in /usr/bin, which a test's PATH may still lack.
QString FindTool(const QString& name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    return found;
}

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

TestFuseMount::TestFuseMount(const Needs& needs)
{
    mount(needs);
}

TestFuseMount::~TestFuseMount()
{
    unmount();
}

QString TestFuseMount::path() const
{
    return mountPoint_;
}

QString TestFuseMount::backing() const
{
    return work_.filePath(QStringLiteral("backing"));
}

void TestFuseMount::holdReadings(const QString& folder)
{
    QString relative = QDir::cleanPath(folder);
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    if (relative.isEmpty())
        relative = QStringLiteral(".");
    if (!heldFolders_.contains(relative))
        heldFolders_ << relative;
    writeControl(QStringLiteral("hold-readings"), QFile::encodeName(heldFolders_.join(u'\n')) + '\n');
}

void TestFuseMount::releaseReadings()
{
    heldFolders_.clear();
    removeControl(QStringLiteral("hold-readings"));
}

int TestFuseMount::readingsHeld() const
{
    return readCounter(QStringLiteral("readings-held"));
}

void TestFuseMount::setRenameDelay(std::chrono::milliseconds delay)
{
    if (delay.count() > 0)
        writeControl(QStringLiteral("rename-delay-ms"), QByteArray::number(qint64(delay.count())) + '\n');
    else
        removeControl(QStringLiteral("rename-delay-ms"));
}

void TestFuseMount::holdRenames()
{
    writeControl(QStringLiteral("hold-renames"), "held\n");
}

void TestFuseMount::failAfterRenames(int renames)
{
    if (renames >= 0)
        writeControl(QStringLiteral("fail-after-renames"),
                     QByteArray::number(renamesFinished() + renames) + '\n');
    else
        removeControl(QStringLiteral("fail-after-renames"));
}

void TestFuseMount::holdRenamesOf(const QString& path)
{
    heldRenames_ << path;
    writeControl(QStringLiteral("hold-renames-of"), QFile::encodeName(heldRenames_.join(u'\n')) + '\n');
}

void TestFuseMount::releaseRenames()
{
    heldRenames_.clear();
    removeControl(QStringLiteral("hold-renames-of"));
    removeControl(QStringLiteral("hold-renames"));
}

int TestFuseMount::renamesStarted() const
{
    return readCounter(QStringLiteral("renames-started"));
}

int TestFuseMount::renamesFinished() const
{
    return readCounter(QStringLiteral("renames-finished"));
}

void TestFuseMount::mount(const Needs& needs)
{
    const QString program = needs.program.isEmpty() ? QStringLiteral(KVILTON_TESTFS) : needs.program;
    if (!QFileInfo(program).isExecutable()) {
        skipReason_ =
            QStringLiteral("the test file system %1 is not built (package libfuse3-dev)").arg(program);
        return;
    }
    const QString device = needs.device.isEmpty() ? QStringLiteral("/dev/fuse") : needs.device;
    if (!QFileInfo::exists(device)) {
        skipReason_ = QStringLiteral("no %1 to mount the test file system with").arg(device);
        return;
    }
    // Without root, libfuse mounts through the set-user-ID fusermount3; root needs it to unmount.
    if (FindTool(QStringLiteral("fusermount3")).isEmpty()) {
        skipReason_ = QStringLiteral("fusermount3 is missing (package fuse3): scripts/install-deps.sh");
        return;
    }
    if (!work_.isValid()) {
        skipReason_ = QStringLiteral("no temporary folder for the test file system: %1").arg(work_.whyNot());
        return;
    }
    const QDir work(work_.path());
    for (const QString& folder :
         {QStringLiteral("backing"), QStringLiteral("control"), QStringLiteral("mnt")}) {
        if (!work.mkdir(folder)) {
            skipReason_ = QStringLiteral("cannot make the folder %1 for the test file system").arg(folder);
            return;
        }
    }
    // The mount table names the mount point by its path without links.
    mountPoint_ = QFileInfo(work.filePath(QStringLiteral("mnt"))).canonicalFilePath();

    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(program, {backing(), work_.filePath(QStringLiteral("control")), mountPoint_,
                             QStringLiteral("-ofsname=kvilton_testfs")});
    const QDeadlineTimer deadline(kMountWaitMs);
    while (!IsMountPoint(mountPoint_)) {
        if (process_.state() == QProcess::NotRunning || process_.waitForFinished(10) ||
            deadline.hasExpired()) {
            process_.kill();
            process_.waitForFinished(kEndWaitMs);
            skipReason_ = QStringLiteral("the test file system could not be mounted: %1")
                              .arg(QString::fromLocal8Bit(process_.readAll()).trimmed());
            return;
        }
    }
    mounted_ = true;
}

void TestFuseMount::unmount()
{
    if (mountPoint_.isEmpty())
        return;
    const bool wasMounted = mounted_;
    // Whatever waits in the file system goes on, so that its users let go of the mount.
    releaseReadings();
    releaseRenames();
    setRenameDelay(std::chrono::milliseconds(0));
    // A working directory inside would keep the mount busy; the file list moves it there.
    if (QDir::currentPath() == mountPoint_ || QDir::currentPath().startsWith(mountPoint_ + u'/'))
        QDir::setCurrent(QDir::rootPath());
    const QString fusermount = FindTool(QStringLiteral("fusermount3"));
    bool unmounted = !IsMountPoint(mountPoint_);
    for (int attempt = 0; attempt < 10 && !unmounted; ++attempt) {
        unmounted = Run(fusermount, {QStringLiteral("-u"), mountPoint_}) || !IsMountPoint(mountPoint_);
        if (!unmounted)
            QThread::msleep(100);
    }
    // Still in use (a thread of the test still inside): gone from the tree at least, so that the
    // folder can go; the file system's end below cuts off whoever is still inside.
    if (!unmounted)
        Run(fusermount, {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint_});
    mounted_ = false;
    // Detached lazily, it ends only when its last user lets go: it is ended instead.
    const bool endedByItself =
        process_.state() == QProcess::NotRunning || process_.waitForFinished(unmounted ? kEndWaitMs : 1000);
    if (!endedByItself) {
        process_.terminate();
        if (!process_.waitForFinished(kEndWaitMs)) {
            process_.kill();
            process_.waitForFinished(kEndWaitMs);
        }
    }
    // What went wrong in it shows beside the test's own output.
    if (wasMounted && endedByItself &&
        (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0))
        qWarning("kvilton_testfs ended with %d: %s", process_.exitCode(),
                 process_.readAll().trimmed().constData());
}

void TestFuseMount::writeControl(const QString& name, const QByteArray& text)
{
    // Written whole and put in place by a rename: the file system never reads half of it.
    QSaveFile file(work_.filePath(QStringLiteral("control/") + name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        qFatal("cannot write the test file system's control file %s", qPrintable(name));
}

void TestFuseMount::removeControl(const QString& name)
{
    const QString file = work_.filePath(QStringLiteral("control/") + name);
    if (QFile::exists(file) && !QFile::remove(file))
        qFatal("cannot remove the test file system's control file %s", qPrintable(name));
}

int TestFuseMount::readCounter(const QString& name) const
{
    QFile file(work_.filePath(QStringLiteral("control/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toInt();
}
