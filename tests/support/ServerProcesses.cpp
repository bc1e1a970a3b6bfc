/*
 * Starts, probes and ends the processes around a test's servers, with what Linux tells in /proc.
 * Processes are found by descent or by a variable in their environment; the second way also finds
 * daemons that have left their parent. Both give a list taken at one moment, which Signal and End
 * work on, so a process started later is not in it. Run is for tools that finish by themselves,
 * while the two process modifiers are for a QProcess the caller keeps.
 */
#include "ServerProcesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ServerProcesses {

namespace {

// The parent of each process, from /proc/PID/stat (the name in parentheses may hold spaces).
QList<std::pair<pid_t, pid_t>> Parents()
{
    QList<std::pair<pid_t, pid_t>> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this open; it is left out.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The last parenthesis ends the name, which may hold one itself. In "42 (a) b) S 7 ..."
        // the text from end + 2 on is "S 7 ...", so fields[0] is the state and fields[1] the
        // parent, 7.
        const qsizetype end = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(end + 2).split(' ');
        if (end > 0 && fields.size() > 1)
            parents.append({pid, pid_t(fields[1].toInt())});
    }
    return parents;
}

bool Alive(pid_t pid)
{
    // Signal 0 sends nothing and only checks; EPERM means that the process exists but belongs to
    // another user. A process that has ended counts as alive until its parent has reaped it.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

void OwnSession(QProcess& process)
{
    // Runs in the child between fork and exec, where little more than plain system calls is
    // allowed. The new session takes the child out of the test's process group, so Ctrl+C in the
    // terminal does not reach it.
    process.setChildProcessModifier([] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
}

// The signal comes when the thread that started the process ends, and children the process forks
// do not inherit it. A QProcess holds one modifier, so this and OwnSession replace each other.
void EndsWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QString Tool(const QString& name, const QStringList& alsoIn)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) {
        found = QStandardPaths::findExecutable(
            name, alsoIn + QStringList{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                       QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    }
    return found;
}

// Nothing reserves the port once the socket is closed, so the server should be started soon after.
// 0 means failure.
quint16 FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // the kernel picks one that is free
    socklen_t size = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool Accepts(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

// Goes down level by level through one reading of /proc: with 10 the parent of 11 and 11 of 12,
// asking for 10 gives 11, 12. The process itself is not in the result.
QList<pid_t> DescendantsOf(pid_t pid)
{
    const QList<std::pair<pid_t, pid_t>> parents = Parents();
    QList<pid_t> found;
    QList<pid_t> next{pid};
    while (!next.isEmpty()) {
        const pid_t parent = next.takeFirst();
        for (const auto& [child, itsParent] : parents) {
            if (itsParent == parent && !found.contains(child)) {
                found.append(child);
                next.append(child);
            }
        }
    }
    return found;
}

QList<pid_t> MarkedWith(const QByteArray& variable, const QByteArray& value)
{
    const QByteArray mark = variable + '=' + value;
    QList<pid_t> found;
    for (const auto& [pid, parent] : Parents()) {
        // The test may carry the mark itself and must not end up in a list meant for End().
        if (pid == ::getpid())
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        // Entries are compared whole, so "A=1" does not match "A=10". Processes whose environment
        // may not be read are passed over.
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(mark))
            found.append(pid);
    }
    return found;
}

void Signal(const QList<pid_t>& pids, int signal)
{
    for (const pid_t pid : pids)
        ::kill(pid, signal);
}

void End(const QList<pid_t>& pids)
{
    // A stopped process does not act on SIGTERM until it goes on, so SIGCONT comes first.
    Signal(pids, SIGCONT);
    Signal(pids, SIGTERM);
    const QDeadlineTimer deadline(3000);
    const auto anyAlive = [&pids] {
        for (const pid_t pid : pids) {
            if (Alive(pid))
                return true;
        }
        return false;
    };
    while (anyAlive() && !deadline.hasExpired())
        QThread::msleep(20);
    // Whatever outlived the 3 seconds is killed; for those already gone the call merely fails.
    Signal(pids, SIGKILL);
}

bool Run(const QString& program, const QStringList& arguments, QString* output, const QByteArray& input,
         const QProcessEnvironment& environment, int timeoutMs)
{
    QProcess process;
    OwnSession(process);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // An empty environment means that the program inherits the test's own.
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return false;
    if (!input.isEmpty())
        process.write(input);
    // Gives the program an end of input, without which a tool that reads to the end would wait
    // until the timeout.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(timeoutMs);
    // The output up to the kill is still handed out below, but the result is false.
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace ServerProcesses
