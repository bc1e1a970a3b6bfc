// The network folders' fixtures: the server's folder really is what the mount shows, the server
// really stops answering when told, a missing piece is named as the reason to skip, and nothing
// of a fixture is left once it goes, however it went: no mount, no process, no folder.

#include "DiskFiles.h"
#include "GvfsSmbMount.h"
#include "ServerProcesses.h"
#include "SshfsMount.h"

#include <QFile>
#include <QTest>

#include <algorithm>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace {

const QString kSshfs = QStringLiteral("sshfs");
const QString kSmb = QStringLiteral("smb");

bool Alive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

// Either fixture, behind one face.
class AnyNetworkMount
{
public:
    AnyNetworkMount(const QString& kind, const QString& device = {}, const QString& server = {})
    {
        if (kind == kSshfs)
            ssh_ = std::make_unique<SshfsMount>(QStringList{}, SshfsMount::Needs{device, server});
        else
            smb_ = std::make_unique<GvfsSmbMount>(GvfsSmbMount::Needs{device, server});
    }
    bool isMounted() const { return ssh_ ? ssh_->isMounted() : smb_->isMounted(); }
    QString skipReason() const { return ssh_ ? ssh_->skipReason() : smb_->skipReason(); }
    QByteArray path() const { return ssh_ ? ssh_->path() : smb_->path(); }
    QByteArray exported() const { return ssh_ ? ssh_->exported() : smb_->exported(); }
    // Where the FUSE mount is: sshfs's mount point, or gvfs's bridge.
    QByteArray mountPoint() const { return ssh_ ? ssh_->path() : smb_->bridge(); }
    QByteArray runFolder() const { return ssh_ ? ssh_->runFolder() : smb_->runFolder(); }
    qint64 serverProcessId() const { return ssh_ ? ssh_->serverProcessId() : smb_->serverProcessId(); }
    bool stopAnswering() { return ssh_ ? ssh_->stopAnswering() : smb_->stopAnswering(); }
    void answerAgain() { ssh_ ? ssh_->answerAgain() : smb_->answerAgain(); }

private:
    std::unique_ptr<SshfsMount> ssh_;
    std::unique_ptr<GvfsSmbMount> smb_;
};

class TestNetworkMounts : public QObject
{
    Q_OBJECT
private slots:
    void serverFolderShown_data() { kinds(); }
    void serverFolderShown();
    void stopsAnswering_data() { kinds(); }
    void stopsAnswering();
    void nothingLeft_data();
    void nothingLeft();
    void missingPieceNamed_data();
    void missingPieceNamed();

private:
    void kinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sshfs") << kSshfs;
        QTest::newRow("smb") << kSmb;
    }
};

// What is written through the mount is in the server's folder, and the other way round.
void TestNetworkMounts::serverFolderShown()
{
    QFETCH(QString, kind);
    AnyNetworkMount mount(kind);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.skipReason()));
    WriteFile(mount.path() + "/through-the-mount.txt", "client");
    QCOMPARE(ReadFile(mount.exported() + "/through-the-mount.txt").value_or(""), QByteArray("client"));
    QVERIFY(MakeFolder(mount.exported() + "/made-on-the-server"));
    WriteFile(mount.exported() + "/made-on-the-server/a.txt", "server");
    QCOMPARE(ReadFile(mount.path() + "/made-on-the-server/a.txt").value_or(""), QByteArray("server"));
}

// A look at a name the mount has not seen waits while the server is stopped, and comes once it
// answers again.
void TestNetworkMounts::stopsAnswering()
{
    QFETCH(QString, kind);
    AnyNetworkMount mount(kind);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.skipReason()));
    WriteFile(mount.exported() + "/later.txt", "later");
    QVERIFY(mount.stopAnswering());
    std::atomic<bool> looked{false};
    std::thread look([&] {
        struct stat info;
        ::stat((mount.path() + "/later.txt").constData(), &info);
        looked = true;
    });
    QTest::qWait(500);
    const bool lookedWhileStopped = looked;
    mount.answerAgain();
    look.join();
    QVERIFY(!lookedWhileStopped);
    QVERIFY(looked);
}

void TestNetworkMounts::nothingLeft_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("stopped"); // the server does not answer when the fixture goes
    for (const QString& kind : {kSshfs, kSmb}) {
        QTest::addRow("%s: after use", qPrintable(kind)) << kind << false;
        QTest::addRow("%s: with the server stopped", qPrintable(kind)) << kind << true;
    }
}

// Once the fixture goes: nothing mounted, the server and every process it started ended, the
// run's folder removed.
void TestNetworkMounts::nothingLeft()
{
    QFETCH(QString, kind);
    QFETCH(bool, stopped);
    QByteArray mountPoint, runFolder;
    qint64 server = 0;
    QList<pid_t> serverProcesses;
    {
        AnyNetworkMount mount(kind);
        if (!mount.isMounted())
            QSKIP(qPrintable(mount.skipReason()));
        WriteFile(mount.path() + "/a.txt", "a");
        mountPoint = mount.mountPoint();
        runFolder = mount.runFolder();
        server = mount.serverProcessId();
        serverProcesses = ServerProcesses::DescendantsOf(pid_t(server));
        QVERIFY(IsMountPoint(QFile::decodeName(mountPoint)));
        QVERIFY(Alive(server));
        QVERIFY(!serverProcesses.isEmpty());
        if (stopped)
            QVERIFY(mount.stopAnswering());
    }
    QVERIFY(!IsMountPoint(QFile::decodeName(mountPoint)));
    QVERIFY(!Exists(runFolder));
    QVERIFY(!Alive(server));
    // The server's children are ended with it; their own parents take a moment to reap them.
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(serverProcesses.cbegin(), serverProcesses.cend(),
                                          [](pid_t pid) {
                                              QFile status(QStringLiteral("/proc/%1/status").arg(pid));
                                              return status.open(QIODevice::ReadOnly) &&
                                                     !status.readAll().contains("State:\tZ");
                                          }),
                             5000);
}

void TestNetworkMounts::missingPieceNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("named"); // in the reason
    const QString noDevice = QStringLiteral("/dev/kvilton-no-fuse");
    const QString noServer = QStringLiteral("/nonexistent/kvilton-no-server");
    for (const QString& kind : {kSshfs, kSmb}) {
        QTest::addRow("%s: no FUSE device", qPrintable(kind)) << kind << noDevice << QString() << noDevice;
        QTest::addRow("%s: no server", qPrintable(kind)) << kind << QString() << noServer << noServer;
    }
}

// Where a piece is missing the fixture mounts nothing and says which piece, for the test to skip.
void TestNetworkMounts::missingPieceNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, device);
    QFETCH(QString, server);
    QFETCH(QString, named);
    {
        // Only where everything else is here can the reason be about the missing piece.
        AnyNetworkMount complete(kind);
        if (!complete.isMounted())
            QSKIP(qPrintable(complete.skipReason()));
    }
    AnyNetworkMount mount(kind, device, server);
    QVERIFY(!mount.isMounted());
    QVERIFY2(mount.skipReason().contains(named), qPrintable(mount.skipReason()));
}

QTEST_GUILESS_MAIN(TestNetworkMounts)

#include "test_networkmounts.moc"
