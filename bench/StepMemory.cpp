#include "StepMemory.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QString StepMemory::begin()
{
    // "5" resets the peak resident set size to the current one (proc(5), clear_refs).
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    const bool reset = fd >= 0 && ::write(fd, "5", 1) == 1;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    startKb_ = StatusKb("VmRSS");
    if (!reset)
        return QStringLiteral("cannot reset the peak memory in /proc/self/clear_refs: %1")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    return {};
}

qint64 StepMemory::peakKb() const
{
    return StatusKb("VmHWM");
}

qint64 StepMemory::heldKb() const
{
    return StatusKb("VmRSS");
}

qint64 StepMemory::StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    // The file tells no size: atEnd() would hold at once, readAll() reads to its end.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            // "VmHWM:	   51234 kB"
            bool ok = false;
            const qint64 kb = line.mid(prefix.size()).trimmed().split(' ').first().toLongLong(&ok);
            return ok ? kb : -1;
        }
    }
    return -1;
}
