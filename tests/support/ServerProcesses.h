#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// What the network fixtures (SshfsMount, GvfsSmbMount) share: the system's tools, a free port on
// the loopback address, and the processes a server or a session started, found by their parent
// or by a mark in their environment, so that they can be stopped, let go on and ended without
// touching anyone else's.
namespace ServerProcesses {

// How long a server or a mount may take to come up, and to end.
constexpr int kStartWaitMs = 15000;
constexpr int kEndWaitMs = 5000;
// Another program may take a free port before the server binds it: tried again with another.
constexpr int kPortTries = 3;

// Starts `process` in a session of its own, so that a server ending its process group (as smbd does)
// or a signal to a session's group never reaches the test and CTest; and ended with the test, should
// the test itself end without its destructors (a crash, CTest's timeout).
void OwnSession(QProcess& process);
// Only the latter, for a program that makes a session of its own (smbd).
void EndsWithTheTest(QProcess& process);

// Writes `text` as the whole of the file at `path`.
bool WriteText(const QString& path, const QByteArray& text);

// The path of a tool in the PATH or in the system's folders (sbin, libexec), empty when missing.
QString Tool(const QString& name, const QStringList& alsoIn = {});

// A TCP port on 127.0.0.1 that nothing listens on right now; 0 when none was found.
quint16 FreePort();
// Whether something accepts connections on 127.0.0.1:`port`.
bool Accepts(quint16 port);

// Every process below `pid` (children, their children, ...), not `pid` itself.
QList<pid_t> DescendantsOf(pid_t pid);
// Every process whose environment holds `variable`=`value`: what a session's bus started.
QList<pid_t> MarkedWith(const QByteArray& variable, const QByteArray& value);
// Sends `signal` to each; those already gone are passed over.
void Signal(const QList<pid_t>& pids, int signal);
// Ends each: SIGCONT (a stopped one cannot end), SIGTERM, and SIGKILL for those still there after
// a short while.
void End(const QList<pid_t>& pids);

// Runs a program to its end (at most `timeoutMs`) with `input` on its standard input; true when it
// ended with 0. `output` gets its standard output and error together.
bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr,
         const QByteArray& input = {}, const QProcessEnvironment& environment = {}, int timeoutMs = 30000);

} // namespace ServerProcesses
