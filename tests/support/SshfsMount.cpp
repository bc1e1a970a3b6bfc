/*
 * Sets up an sshd on the loopback address, mounts its folder with sshfs and takes both down again.
 * The constructor checks what the machine offers; start() then makes the keys, the configuration
 * and the server, leaving its port in port_, and mount() connects there with the key and
 * known_hosts that start() wrote. A step that fails puts its reason in skipReason_ and leaves
 * mounted_ false. unmount(), run by the destructor, wakes stopped sessions first, then ends the
 * mount, sshfs and the server in that order.
 */
#include "SshfsMount.h"

#include "DiskFiles.h"
#include "ServerProcesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

using namespace ServerProcesses;

// Root needs a folder that nobody can reach, because sshd then runs as that user and reads its
// files there. The first check that fails decides the reason reported.
SshfsMount::SshfsMount(const QStringList& options, const Needs& needs, const QStringList& refused)
    : work_(::geteuid() == 0 ? TemporaryFolder::Reach::Nobody : TemporaryFolder::Reach::Owner)
{
    const QString sshd = needs.server.isEmpty() ? Tool(QStringLiteral("sshd")) : needs.server;
    // Tool() gives an empty path for a missing sshd, so a missing server and one that cannot be
    // executed end up here alike.
    if (!QFileInfo(sshd).isExecutable()) {
        skipReason_ = QStringLiteral("the OpenSSH server %1 is missing (package openssh-server): "
                                     "scripts/install-deps.sh")
                          .arg(sshd.isEmpty() ? QStringLiteral("sshd") : sshd);
        return;
    }
    for (const QString& tool :
         {QStringLiteral("ssh-keygen"), QStringLiteral("sshfs"), QStringLiteral("fusermount3")}) {
        if (Tool(tool).isEmpty()) {
            skipReason_ = QStringLiteral("%1 is missing (packages openssh-server, sshfs, fuse3): "
                                         "scripts/install-deps.sh")
                              .arg(tool);
            return;
        }
    }
    if (::geteuid() == 0 && Tool(QStringLiteral("setpriv")).isEmpty()) {
        skipReason_ = QStringLiteral("setpriv is missing (package util-linux) to run sshd as nobody");
        return;
    }
    const QString device = needs.device.isEmpty() ? QStringLiteral("/dev/fuse") : needs.device;
    if (!QFile::exists(device)) {
        skipReason_ = QStringLiteral("no %1 to mount sshfs with").arg(device);
        return;
    }
    if (!work_.isValid()) {
        skipReason_ = QStringLiteral("no temporary folder for the server: %1").arg(work_.whyNot());
        return;
    }
    // mount() depends on port_ and known_hosts, so it is tried only after start() succeeded. If it
    // fails, the server goes on running until the destructor ends it.
    if (start(sshd, refused) && mount(options))
        mounted_ = true;
}

SshfsMount::~SshfsMount()
{
    unmount();
}

QByteArray SshfsMount::path() const
{
    return work_.bytes() + "/mnt";
}

QByteArray SshfsMount::exported() const
{
    return work_.bytes() + "/export";
}

bool SshfsMount::start(const QString& sshd, const QStringList& refused)
{
    const bool asNobody = ::geteuid() == 0;
    const passwd* user = asNobody ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
    if (!user) {
        skipReason_ = QStringLiteral("no user for the server to log in");
        return false;
    }
    const QString server = work_.filePath(QStringLiteral("server"));
    const QString client = work_.filePath(QStringLiteral("client"));
    QDir work(work_.path());
    if (!work.mkdir(QStringLiteral("server")) || !work.mkdir(QStringLiteral("client")) ||
        !work.mkdir(QStringLiteral("export")) || !work.mkdir(QStringLiteral("mnt"))) {
        skipReason_ = QStringLiteral("cannot make the server's folders");
        return false;
    }
    QString output;
    // ssh-keygen puts the public half beside each private key with .pub added: user_key.pub goes
    // into authorized_keys below, host_key.pub into known_hosts once the port is known.
    if (!Run(Tool(QStringLiteral("ssh-keygen")),
             {"-q", "-t", "ed25519", "-N", "", "-C", "kvilton-test", "-f", server + "/host_key"}, &output) ||
        !Run(Tool(QStringLiteral("ssh-keygen")),
             {"-q", "-t", "ed25519", "-N", "", "-C", "kvilton-test", "-f", client + "/user_key"}, &output)) {
        skipReason_ = QStringLiteral("ssh-keygen failed: %1").arg(output);
        return false;
    }
    // The key lets in SFTP alone: no terminal, no forwarding of any kind.
    const QByteArray userKey = ReadFile(QFile::encodeName(client + "/user_key.pub")).value_or(QByteArray());
    if (userKey.isEmpty() || !WriteText(server + "/authorized_keys", "restrict " + userKey)) {
        skipReason_ = QStringLiteral("cannot write the server's authorized key");
        return false;
    }
    // nobody passes through the run's folder (0711: it cannot list it) to its own two; the user's
    // key stays in the client's folder, which only the test can read.
    if (asNobody &&
        (!ChangeMode(work_.bytes(), 0711) || !GiveToNobody(QFile::encodeName(server)) ||
         !GiveToNobody(QFile::encodeName(server + "/host_key")) ||
         !GiveToNobody(QFile::encodeName(server + "/authorized_keys")) || !GiveToNobody(exported()))) {
        skipReason_ = QStringLiteral("cannot give the server's folders to nobody");
        return false;
    }
    const QByteArray userName(user->pw_name);
    for (int attempt = 0; attempt < kPortTries; ++attempt) {
        port_ = FreePort();
        // Made anew for each attempt because the port is part of it. ForceCommand replaces
        // whatever the client asks for, so the -P list holds for its SFTP sessions: with
        // "hardlink" and "posix-rename" refused, the line reads "ForceCommand internal-sftp -P
        // hardlink,posix-rename".
        const QByteArray config =
            "ListenAddress 127.0.0.1:" + QByteArray::number(port_) +
            "\n"
            "HostKey " +
            QFile::encodeName(server) +
            "/host_key\n"
            "AuthorizedKeysFile " +
            QFile::encodeName(server) +
            "/authorized_keys\n"
            "AuthenticationMethods publickey\n"
            "PasswordAuthentication no\n"
            "KbdInteractiveAuthentication no\n"
            "PermitRootLogin no\n"
            "AllowUsers " +
            userName + "\n" + (asNobody ? "UsePAM yes\n" : "UsePAM no\n") +
            "StrictModes no\n" // the keys are in a temporary folder of the run
            "PidFile none\n"
            "AllowTcpForwarding no\n"
            "AllowAgentForwarding no\n"
            "X11Forwarding no\n"
            "PermitTTY no\n"
            "PrintMotd no\n"
            "Subsystem sftp internal-sftp\n"
            "ForceCommand internal-sftp" +
            (refused.isEmpty() ? QByteArray() : " -P " + refused.join(u',').toLatin1()) +
            "\n"
            "LogLevel ERROR\n";
        if (!WriteText(server + "/sshd_config", config) ||
            (asNobody && !GiveToNobody(QFile::encodeName(server + "/sshd_config")))) {
            skipReason_ = QStringLiteral("cannot write the server's configuration");
            return false;
        }
        // sshd wants its own path absolute, to run itself again for each connection.
        const QStringList command{QFileInfo(sshd).absoluteFilePath(), "-D", "-e", "-f",
                                  server + "/sshd_config"};
        OwnSession(server_);
        // With -D sshd stays in the foreground, so server_ follows the server itself, and with -e
        // it logs to standard error, which is merged here to explain a failed start.
        server_.setProcessChannelMode(QProcess::MergedChannels);
        if (asNobody) {
            // setpriv drops root's ids and groups and then becomes sshd in the same process, so
            // server_.processId() is sshd's own and its sessions are found below it. The "--"
            // keeps sshd's options from being read as setpriv's.
            server_.start(Tool(QStringLiteral("setpriv")),
                          QStringList{"--reuid=" + QString::number(user->pw_uid),
                                      "--regid=" + QString::number(user->pw_gid), "--clear-groups", "--"} +
                              command);
        } else {
            server_.start(command.first(), command.mid(1));
        }
        const QDeadlineTimer deadline(kStartWaitMs);
        // waitForFinished() serves as the pause between two probes and also lets QProcess notice
        // an sshd that gave up early, which ends the wait before the deadline.
        while (!Accepts(port_) && server_.state() != QProcess::NotRunning && !deadline.hasExpired())
            server_.waitForFinished(20);
        // An accepting port is not enough: if another program took it first, sshd ends while the
        // port still answers, so the state is tested too.
        if (server_.state() != QProcess::NotRunning && Accepts(port_)) {
            const QByteArray hostKey = ReadFile(QFile::encodeName(server + "/host_key.pub")).value_or("");
            return WriteText(client + "/known_hosts",
                             "[127.0.0.1]:" + QByteArray::number(port_) + ' ' + hostKey);
        }
        server_.kill();
        server_.waitForFinished(kEndWaitMs);
        // Overwritten by each attempt, so the reason given after the loop is the last one's.
        output = QString::fromLocal8Bit(server_.readAll()).trimmed();
    }
    skipReason_ = QStringLiteral("sshd did not start: %1").arg(output);
    return false;
}

bool SshfsMount::mount(const QStringList& options)
{
    const QString client = work_.filePath(QStringLiteral("client"));
    // Chosen by the same rule as in start(), so that the login name is the one AllowUsers lets in;
    // start() has already found this entry.
    const passwd* user = ::geteuid() == 0 ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
    // Only the run's key and the run's server are trusted; no configuration of the machine's or
    // the user's is read.
    QStringList all{
        "IdentityFile=" + client + "/user_key",          QStringLiteral("IdentitiesOnly=yes"),
        "UserKnownHostsFile=" + client + "/known_hosts", QStringLiteral("GlobalKnownHostsFile=/dev/null"),
        QStringLiteral("StrictHostKeyChecking=yes"),     QStringLiteral("BatchMode=yes")};
    // These are joined with commas into a single -o argument below, so each entry must be one
    // option without a comma of its own.
    all << options;
    const QString where = QFile::decodeName(path());
    OwnSession(sshfs_);
    sshfs_.setProcessChannelMode(QProcess::MergedChannels);
    sshfs_.start(Tool(QStringLiteral("sshfs")),
                 {"-f",
                  QStringLiteral("%1@127.0.0.1:%2")
                      .arg(QString::fromLocal8Bit(user->pw_name), QFile::decodeName(exported())),
                  where, "-p", QString::number(port_), "-F", "/dev/null", "-o", all.join(u',')});
    const QDeadlineTimer deadline(kStartWaitMs);
    while (!IsMountPoint(where)) {
        // With -f sshfs stays in the foreground, so its end before the mount appears means
        // failure. While it runs, waitForFinished(20) times out with false and the mount point is
        // looked at again, until the deadline.
        if (sshfs_.state() == QProcess::NotRunning || sshfs_.waitForFinished(20) || deadline.hasExpired()) {
            sshfs_.kill();
            sshfs_.waitForFinished(kEndWaitMs);
            skipReason_ = QStringLiteral("sshfs could not mount the server's folder: %1")
                              .arg(QString::fromLocal8Bit(sshfs_.readAll()).trimmed());
            return false;
        }
    }
    return true;
}

bool SshfsMount::stopAnswering()
{
    const QList<pid_t> sessions = DescendantsOf(pid_t(server_.processId()));
    // processId() is 0 when the server is not running, so the list counts only after this check;
    // without a session there is nothing to stop.
    if (server_.state() != QProcess::Running || sessions.isEmpty())
        return false;
    // Only the processes below sshd are stopped, not the listening sshd, so a connection made
    // later gets a session that still answers.
    Signal(sessions, SIGSTOP);
    stopped_ = true;
    return true;
}

void SshfsMount::answerAgain()
{
    // The sessions are looked up again rather than remembered, so a process id that has since
    // ended is not signalled.
    if (stopped_ && server_.state() == QProcess::Running)
        Signal(DescendantsOf(pid_t(server_.processId())), SIGCONT);
    stopped_ = false;
}

void SshfsMount::unmount()
{
    // Comes first: requests waiting on a stopped session would keep the mount in use.
    answerAgain();
    const QString where = QFile::decodeName(path());
    // A working directory inside would keep the mount busy; the file list moves it there.
    if (QDir::currentPath() == where || QDir::currentPath().startsWith(where + u'/'))
        QDir::setCurrent(QDir::rootPath());
    const QString fusermount = Tool(QStringLiteral("fusermount3"));
    bool unmounted = !IsMountPoint(where);
    for (int attempt = 0; attempt < 10 && !unmounted; ++attempt) {
        // A failed fusermount3 still counts as done if the mount has gone meanwhile. Ten tries
        // with 100 ms between them give the last users about a second to let go.
        unmounted = Run(fusermount, {"-u", where}) || !IsMountPoint(where);
        if (!unmounted)
            QThread::msleep(100);
    }
    if (!unmounted)
        Run(fusermount, {"-u", "-z", where});
    mounted_ = false;
    // After a real unmount sshfs ends by itself and gets the full wait. Detached lazily, it would
    // live until its last user lets go, so it gets 500 ms before it is terminated.
    if (sshfs_.state() != QProcess::NotRunning && !sshfs_.waitForFinished(unmounted ? kEndWaitMs : 500)) {
        sshfs_.terminate();
        if (!sshfs_.waitForFinished(kEndWaitMs)) {
            sshfs_.kill();
            sshfs_.waitForFinished(kEndWaitMs);
        }
    }
    if (server_.state() != QProcess::NotRunning) {
        // The sessions go before their parent: once sshd has ended, they would no longer be found
        // below it.
        End(DescendantsOf(pid_t(server_.processId())));
        server_.terminate();
        if (!server_.waitForFinished(kEndWaitMs)) {
            server_.kill();
            server_.waitForFinished(kEndWaitMs);
        }
    }
}
