/*
 * Problems are gathered in one process-wide list while the timings go on, so a failed step still
 * gives a figure and the caller looks at Problems() at the end. CommandMs reports there both a
 * command that cannot start and one that ends badly. MedianOf takes the times its callback
 * returns, leaving warm-up and checks outside the figure.
 */
#include "BenchRun.h"

#include "FileList.h"
#include "Measurements.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace BenchRun {

namespace {

QStringList problems;

} // namespace

void Problem(const QString& text)
{
    problems.append(text);
}

const QStringList& Problems()
{
    return problems;
}

double ElapsedMs(const QElapsedTimer& timer)
{
    // Keeps the fraction: 1,500,000 ns gives 1.5.
    return timer.nsecsElapsed() / 1e6;
}

double MedianOf(int rounds, const std::function<double()>& round)
{
    QList<double> times;
    for (int i = 0; i < rounds; ++i)
        times.append(round());
    return Measurements::Median(times);
}

double CommandMs(const QByteArrayList& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // argv needs writable char pointers; these copies own the bytes and must outlive the spawn.
    QByteArrayList copies = arguments;
    std::vector<char*> argv;
    for (QByteArray& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    // The error comes back as the return value, so strerror gets that and not errno.
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    const QString name = QString::fromLocal8Bit(arguments.first());
    if (spawned != 0) {
        Problem(
            QStringLiteral("cannot start %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(spawned))));
        return 0;
    }
    int status = 0;
    // A signal may interrupt the wait; without the retry, status would be read before the child
    // ended.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const double ms = ElapsedMs(timer);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Problem(QStringLiteral("%1 failed").arg(name));
    return ms;
}

void WaitForReading(const FileList& list)
{
    // The 50 ms bounds one pass, not the whole wait.
    while (list.isReading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace BenchRun
