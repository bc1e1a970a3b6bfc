#pragma once

#include "TemporaryFolder.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>

// The test file system (kvilton_testfs) mounted over a fresh backing folder for the life of the
// object: every call passes through to the backing folder, and the test can make the readings of
// a folder or the renames wait, as a slow card or a hung network folder does. Where it cannot be
// mounted here (no /dev/fuse, no kvilton_testfs, no right to mount), skipReason() says why, for
// the test to skip. The destructor releases every hold, unmounts (lazily where the mount is still
// in use) and removes the folders, however the test ended; the file system's process ends with
// it.
class TestFuseMount
{
public:
    // What it needs from the machine; a test of the fixture itself names others that are missing.
    struct Needs
    {
        QString device;  // empty: /dev/fuse
        QString program; // empty: the kvilton_testfs that was built
    };

    explicit TestFuseMount(const Needs& needs = {});
    ~TestFuseMount();
    TestFuseMount(const TestFuseMount&) = delete;
    TestFuseMount& operator=(const TestFuseMount&) = delete;

    QString skipReason() const { return skipReason_; }
    bool isMounted() const { return mounted_; }
    QString path() const;    // the mounted file system's root
    QString backing() const; // the folder it passes through to

    // Opening and reading `folder` (relative to the root; "" or "." is the root) waits until
    // released. The listing of its entries' names is held; a look at one of them is not.
    void holdReadings(const QString& folder);
    void releaseReadings();
    // How many openings and readings of a folder have met a hold so far.
    int readingsHeld() const;

    // Every rename waits this long before it is done.
    void setRenameDelay(std::chrono::milliseconds delay);
    // Every rename waits until released.
    void holdRenames();
    // A rename of the file `path` (relative to the root, its old name) waits until released, as
    // one the kernel never gives back does.
    void holdRenamesOf(const QString& path);
    void releaseRenames(); // both holds
    // After `renames` more renames have ended, the next one is done and answered EIO, and every
    // call after it is EIO, as on a disk that dies; a negative count brings the disk back.
    void failAfterRenames(int renames);
    // How many renames have reached the file system, and how many of them have ended.
    int renamesStarted() const;
    int renamesFinished() const;

    // The file system's process while it runs, 0 otherwise.
    qint64 processId() const { return process_.processId(); }

private:
    void mount(const Needs& needs);
    void unmount();
    void writeControl(const QString& name, const QByteArray& text);
    void removeControl(const QString& name);
    int readCounter(const QString& name) const;

    TemporaryFolder work_;
    QString mountPoint_;
    QStringList heldFolders_;
    QStringList heldRenames_;
    QProcess process_;
    bool mounted_ = false;
    QString skipReason_;
};
