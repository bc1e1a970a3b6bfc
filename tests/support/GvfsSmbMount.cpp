/*
 * Brings up a real SMB share on the loopback address and mounts it through gvfs, so that tests can
 * work on a folder behind its FUSE bridge. The constructor first checks for the needed rights,
 * tools and device, then runs startServer, startSession and mount in that order, as each uses what
 * the one before set up: the port and password, then the session's environment. The first step
 * that fails leaves its words in skipReason_ and mounted_ stays false. Between mounting and
 * unmounting, stopAnswering and answerAgain pause and resume the server processes behind the
 * share. unmount takes everything down from the client's side to the server's, and the destructor
 * calls it.
 */
#include "GvfsSmbMount.h"

#include "DiskFiles.h"
#include "ServerProcesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <unistd.h>

using namespace ServerProcesses;

namespace {

constexpr int kMountWaitMs = 60000;
// Serves as the folder's name below work_, the section in smb.conf, the last part of the SMB
// address and the text looked for in the bridge, so these stay in step.
constexpr char kShare[] = "share";
constexpr char kUser[] = "kvilton"; // the share's user, `nobody` to the system
// Marks every process of the run's session bus, so that exactly those are ended.
constexpr char kSessionMark[] = "KVILTON_TEST_GVFS_SESSION";
// The gvfs daemons are helper programs outside the usual PATH, so they are looked for in these
// folders.
const QStringList kLibexec{QStringLiteral("/usr/libexec"), QStringLiteral("/usr/lib/gvfs")};

// A password for the run: 24 letters and digits from the system's random source.
QByteArray FreshPassword()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray password;
    // sizeof counts the closing NUL, so 63 - 1 = 62 is the bound and the index runs from 0 to 61,
    // the last digit. Having no line break or space matters too: the password is handed to
    // smbpasswd and gio as one line of input.
    for (int i = 0; i < 24; ++i)
        password += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)];
    return password;
}

} // namespace

// The checks come before any process is started, so a machine that lacks something is told which
// piece it is and has nothing to take down.
GvfsSmbMount::GvfsSmbMount(const Needs& needs) : work_(TemporaryFolder::Reach::Nobody)
{
    if (::geteuid() != 0) {
        skipReason_ = QStringLiteral("smbd serves a share only as root");
        return;
    }
    // A server named in needs takes the place of the one found by Tool. An empty path is not
    // executable either, and the message then falls back to the plain name smbd.
    const QString smbd = needs.server.isEmpty() ? Tool(QStringLiteral("smbd")) : needs.server;
    if (!QFileInfo(smbd).isExecutable()) {
        skipReason_ = QStringLiteral("the SMB server %1 is missing (package samba): scripts/install-deps.sh")
                          .arg(smbd.isEmpty() ? QStringLiteral("smbd") : smbd);
        return;
    }
    for (const QString& tool : {QStringLiteral("smbpasswd"), QStringLiteral("dbus-daemon"),
                                QStringLiteral("gio"), QStringLiteral("fusermount3")}) {
        if (Tool(tool).isEmpty()) {
            skipReason_ =
                QStringLiteral("%1 is missing (packages samba, dbus-daemon, libglib2.0-bin, fuse3): "
                               "scripts/install-deps.sh")
                    .arg(tool);
            return;
        }
    }
    // These are only looked for here; none is started by this code directly, since gvfs comes up
    // through the session's bus when gio asks for it.
    for (const QString& daemon :
         {QStringLiteral("gvfsd"), QStringLiteral("gvfsd-fuse"), QStringLiteral("gvfsd-smb")}) {
        if (Tool(daemon, kLibexec).isEmpty()) {
            skipReason_ = QStringLiteral("%1 is missing (packages gvfs-daemons, gvfs-fuse, gvfs-backends): "
                                         "scripts/install-deps.sh")
                              .arg(daemon);
            return;
        }
    }
    const QString device = needs.device.isEmpty() ? QStringLiteral("/dev/fuse") : needs.device;
    if (!QFile::exists(device)) {
        skipReason_ = QStringLiteral("no %1 for gvfs's FUSE bridge").arg(device);
        return;
    }
    if (!work_.isValid()) {
        skipReason_ = QStringLiteral("no temporary folder for the share: %1").arg(work_.whyNot());
        return;
    }
    // The chain stops at the first failure, which keeps that step's reason. What the earlier steps
    // started goes on running until unmount.
    if (startServer(smbd) && startSession() && mount())
        mounted_ = true;
}

GvfsSmbMount::~GvfsSmbMount()
{
    // Also right after a setup that stopped halfway, because unmount asks each process for its
    // state before ending it.
    unmount();
}

QByteArray GvfsSmbMount::exported() const
{
    return work_.bytes() + "/" + kShare;
}

QByteArray GvfsSmbMount::bridge() const
{
    // gvfs puts its bridge in the folder "gvfs" below XDG_RUNTIME_DIR, which startSession sets to
    // work_'s "run".
    return work_.bytes() + "/run/gvfs";
}

bool GvfsSmbMount::startServer(const QString& smbd)
{
    const QString samba = work_.filePath(QStringLiteral("samba"));
    QDir work(work_.path());
    for (const QString& folder : {QStringLiteral("samba"), QString::fromLatin1(kShare), QStringLiteral("run"),
                                  QStringLiteral("home")}) {
        // mkdir also fails for a folder that is already there, so the server can be set up only
        // once in the same work_.
        if (!work.mkdir(folder)) {
            skipReason_ = QStringLiteral("cannot make the folder %1 for the share").arg(folder);
            return false;
        }
    }
    for (const char* folder : {"private", "lock", "state", "cache", "pid", "log"})
        QDir(samba).mkdir(QString::fromLatin1(folder));
    // nobody passes through the run's folder (0711: it cannot list it) to the share's.
    if (!ChangeMode(work_.bytes(), 0711) || !GiveToNobody(exported()) || !ChangeMode(exported(), 0755) ||
        !ChangeMode(QFile::encodeName(work_.filePath(QStringLiteral("run"))), 0700)) {
        skipReason_ = QStringLiteral("cannot give the share's folder to nobody");
        return false;
    }
    // The client logs in as kvilton and Samba turns that into nobody, the system user who owns the
    // exported folder and the only one in "valid users".
    if (!WriteText(samba + "/users.map", QByteArray("nobody = ") + kUser + '\n')) {
        skipReason_ = QStringLiteral("cannot write the share's user map");
        return false;
    }
    // Made once for all tries and kept in the object, because mount() has to give gio the same
    // password later.
    password_ = FreshPassword();
    const QByteArray& password = password_;
    QString output;
    // A port found free can be taken by another process before smbd binds it, so each try picks a
    // port anew and writes the configuration again with it.
    for (int attempt = 0; attempt < kPortTries; ++attempt) {
        port_ = FreePort();
        const QByteArray s = QFile::encodeName(samba);
        // Everything Samba keeps is in the run's folder; only the loopback address, only SMB2 and
        // later, no NetBIOS, no printers, no guests.
        const QByteArray config = "[global]\n"
                                  "smb ports = " +
                                  QByteArray::number(port_) +
                                  "\n"
                                  "interfaces = 127.0.0.1\n"
                                  "bind interfaces only = yes\n"
                                  "server role = standalone server\n"
                                  "passdb backend = tdbsam:" +
                                  s + "/private/passdb.tdb\nprivate dir = " + s +
                                  "/private\nlock directory = " + s + "/lock\nstate directory = " + s +
                                  "/state\ncache directory = " + s + "/cache\npid directory = " + s +
                                  "/pid\nncalrpc dir = " + s + "/state/ncalrpc\nlog file = " + s +
                                  "/log/smbd.log\nusername map = " + s +
                                  "/users.map\n"
                                  "log level = 0\n"
                                  "disable netbios = yes\n"
                                  "load printers = no\n"
                                  "printcap name = /dev/null\n"
                                  "disable spoolss = yes\n"
                                  "map to guest = never\n"
                                  "restrict anonymous = 2\n"
                                  "server min protocol = SMB2\n"
                                  "[" +
                                  kShare + "]\npath = " + exported() +
                                  "\n"
                                  "read only = no\n"
                                  "valid users = nobody\n";
        if (!WriteText(samba + "/smb.conf", config)) {
            skipReason_ = QStringLiteral("cannot write the share's configuration");
            return false;
        }
        // Must follow the writing of smb.conf, which tells smbpasswd where the user database is.
        // Once is enough: the later tries change only the port, and the database stays. The
        // password goes in twice because smbpasswd asks for it to be repeated.
        if (attempt == 0 &&
            !Run(Tool(QStringLiteral("smbpasswd")), {"-c", samba + "/smb.conf", "-s", "-a", "nobody"},
                 &output, password + '\n' + password + '\n')) {
            skipReason_ = QStringLiteral("smbpasswd could not make the share's user: %1").arg(output);
            return false;
        }
        // smbd makes a session of its own (and ends its process group as it ends).
        EndsWithTheTest(server_);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        // In the foreground smbd stays the child that QProcess started, so its state and process
        // id can be relied on later, when its descendants are looked up.
        server_.start(smbd, {"-s", samba + "/smb.conf", "--foreground", "--debug-stdout"});
        const QDeadlineTimer deadline(kStartWaitMs);
        // Ends when the port answers, smbd has ended or the time is up. The short wait both paces
        // the loop and lets QProcess notice an end, as no event loop runs here.
        while (!Accepts(port_) && server_.state() != QProcess::NotRunning && !deadline.hasExpired())
            server_.waitForFinished(20);
        // An answering port alone is not enough: if smbd ended because the port was taken, the one
        // answering is somebody else.
        if (server_.state() != QProcess::NotRunning && Accepts(port_))
            return true;
        server_.kill();
        server_.waitForFinished(kEndWaitMs);
        // Replaced at each failed try, so the reason below quotes the last one.
        output = QString::fromLocal8Bit(server_.readAll()).trimmed();
    }
    skipReason_ = QStringLiteral("smbd did not start: %1").arg(output);
    return false;
}

bool GvfsSmbMount::startSession()
{
    // The session's own runtime folder and home: gvfs's bridge and its caches go there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without this, gio and gvfs could reach the session of the user who runs the tests and mount
    // the share there.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), work_.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("HOME"), work_.filePath(QStringLiteral("home")));
    // Child processes inherit the environment, so whatever the bus starts carries this mark. Its
    // value is the run's own folder, which tells this run's processes from those of another run at
    // the same time.
    environment.insert(QString::fromLatin1(kSessionMark), work_.path());
    // The volume monitors (udisks, phones, cameras) have nothing to do with a share.
    environment.insert(QStringLiteral("GVFS_REMOTE_VOLUME_MONITOR_IGNORE"), QStringLiteral("1"));
    session_ = environment;

    OwnSession(bus_);
    bus_.setProcessEnvironment(environment);
    // Kept apart because the address is read from standard output, where a warning would spoil it;
    // standard error supplies the reason if the start fails.
    bus_.setProcessChannelMode(QProcess::SeparateChannels);
    bus_.start(Tool(QStringLiteral("dbus-daemon")),
               {"--session", "--nofork", "--nopidfile",
                "--address=unix:path=" + work_.filePath(QStringLiteral("bus")), "--print-address=1"});
    QByteArray address;
    const QDeadlineTimer deadline(kStartWaitMs);
    // The address may arrive in pieces, and only the line break shows that it is complete.
    while (!address.contains('\n') && bus_.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        bus_.waitForReadyRead(100);
        address += bus_.readAllStandardOutput();
    }
    if (!address.contains('\n')) {
        skipReason_ = QStringLiteral("the session's D-Bus did not start: %1")
                          .arg(QString::fromLocal8Bit(bus_.readAllStandardError()).trimmed());
        return false;
    }
    // Known only now, so it goes into session_ and not into the environment the bus was started
    // with. The gio calls are given session_ and find this bus by it.
    session_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(address.trimmed()));
    return true;
}

bool GvfsSmbMount::mount()
{
    // smbd's own helpers are there by now; a process of smbd's that comes later serves the share.
    QThread::msleep(200);
    // Has to be noted before gio connects, as sessionProcesses() takes these away from the later
    // descendants. With 11 and 12 noted here and 11, 12 and 20 found later, 20 is the one serving
    // the share.
    serverHelpers_ = DescendantsOf(pid_t(server_.processId()));
    // gio asks for the user, the domain and the password, one line each.
    const QString address =
        QStringLiteral("smb://127.0.0.1:%1/%2").arg(port_).arg(QString::fromLatin1(kShare));
    QString output;
    if (!Run(Tool(QStringLiteral("gio")), {"mount", address}, &output,
             QByteArray(kUser) + "\nWORKGROUP\n" + password_ + '\n', session_, kMountWaitMs)) {
        skipReason_ = QStringLiteral("gio could not mount %1: %2").arg(address, output);
        return false;
    }
    const QString bridgeFolder = QFile::decodeName(bridge());
    const QDeadlineTimer deadline(kStartWaitMs);
    // The share can appear in the bridge a little after gio has returned, so it is looked for
    // every 50 ms. Names are read only once something is mounted there; before that the folder is
    // just an ordinary one.
    while (path_.isEmpty() && !deadline.hasExpired()) {
        if (IsMountPoint(bridgeFolder)) {
            for (const QByteArray& name : FileNamesIn(bridge())) {
                if (name.startsWith("smb-share:") && name.contains("share=" + QByteArray(kShare)))
                    path_ = bridge() + '/' + name;
            }
        }
        if (path_.isEmpty())
            QThread::msleep(50);
    }
    if (path_.isEmpty()) {
        skipReason_ = QStringLiteral("gvfs's FUSE bridge shows no share in %1").arg(bridgeFolder);
        return false;
    }
    return true;
}

// Makes the share hang instead of fail: a process halted by SIGSTOP keeps its connections open, so
// the client waits for an answer. False, with nothing halted, when the server is not running or no
// process serves the share yet.
bool GvfsSmbMount::stopAnswering()
{
    const QList<pid_t> sessions = sessionProcesses();
    if (server_.state() != QProcess::Running || sessions.isEmpty())
        return false;
    Signal(sessions, SIGSTOP);
    stopped_ = true;
    return true;
}

// Does nothing unless stopAnswering() halted something, so unmount can call it in any case.
void GvfsSmbMount::answerAgain()
{
    if (stopped_)
        Signal(sessionProcesses(), SIGCONT);
    stopped_ = false;
}

QList<pid_t> GvfsSmbMount::sessionProcesses() const
{
    QList<pid_t> sessions;
    for (const pid_t pid : DescendantsOf(pid_t(server_.processId()))) {
        if (!serverHelpers_.contains(pid))
            sessions.append(pid);
    }
    return sessions;
}

void GvfsSmbMount::unmount()
{
    // Comes first, because gio would wait on a halted server, and a halted process does not act on
    // a request to end until it is continued.
    answerAgain();
    const QString where = QFile::decodeName(bridge());
    // A current folder inside the mount would keep it busy and hold up the unmounting.
    if (QDir::currentPath() == where || QDir::currentPath().startsWith(where + u'/'))
        QDir::setCurrent(QDir::rootPath());
    // gio reaches gvfs over this bus, so the share is unmounted while the bus still runs, and the
    // bus ends after its clients.
    if (bus_.state() != QProcess::NotRunning) {
        if (mounted_) {
            Run(Tool(QStringLiteral("gio")),
                {"mount", "-u",
                 QStringLiteral("smb://127.0.0.1:%1/%2").arg(port_).arg(QString::fromLatin1(kShare))},
                nullptr, {}, session_, kEndWaitMs * 4);
        }
        // gvfsd, its bridge and its backends: every process the session's bus started.
        QList<pid_t> session = MarkedWith(kSessionMark, work_.bytes());
        // The bus carries the mark as well. It is left out here and ended through its QProcess
        // below, asked first and killed if it takes too long.
        session.removeAll(pid_t(bus_.processId()));
        End(session);
        bus_.terminate();
        if (!bus_.waitForFinished(kEndWaitMs)) {
            bus_.kill();
            bus_.waitForFinished(kEndWaitMs);
        }
    }
    mounted_ = false;
    // The bridge unmounts itself as it ends; one that was cut off is let go here.
    if (IsMountPoint(where))
        Run(Tool(QStringLiteral("fusermount3")), {"-u", "-z", where});
    // The server goes last, after its client is gone. Its descendants are gathered while it still
    // runs: once it has ended, those left over get another parent and can no longer be found
    // through it.
    if (server_.state() != QProcess::NotRunning) {
        End(DescendantsOf(pid_t(server_.processId())));
        server_.terminate();
        if (!server_.waitForFinished(kEndWaitMs)) {
            server_.kill();
            server_.waitForFinished(kEndWaitMs);
        }
    }
}
