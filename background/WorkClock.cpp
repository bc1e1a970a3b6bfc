/*
 * Measures a thread's elapsed time less its waits for a processor. On the work's thread, begin
 * stores two starting values and then the thread id; worked, called elsewhere, reads the id first
 * and subtracts. Without kernel statistics the result is plain elapsed time.
 */
#include "WorkClock.h"

#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

void WorkClock::begin()
{
    const int thread = int(::syscall(SYS_gettid));
    waitedBefore_.store(WaitedForProcessor(thread), std::memory_order_relaxed);
    began_.store(Now(), std::memory_order_relaxed);
    // Stored last, with release, so that a reader who sees the id also sees both starting values.
    thread_.store(thread, std::memory_order_release);
}

WorkClock::Duration WorkClock::worked() const
{
    const int thread = thread_.load(std::memory_order_acquire);
    if (thread == 0)
        return Duration(0);
    std::int64_t worked = Now() - began_.load(std::memory_order_relaxed);
    const std::int64_t before = waitedBefore_.load(std::memory_order_relaxed);
    const std::int64_t waited = WaitedForProcessor(thread);
    // With 50 ms elapsed and waits of 5 ms at the start and 25 ms now, 30 ms remain; a -1 from
    // either reading skips this.
    if (before >= 0 && waited >= before)
        worked -= waited - before;
    // The wait is read after the clock, so it can slightly exceed the elapsed time.
    return Duration(worked > 0 ? worked : 0);
}

std::int64_t WorkClock::Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t WorkClock::WaitedForProcessor(int thread)
{
    // "time on the processor, time waiting for one, time slices", in nanoseconds.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", thread);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    const ssize_t size = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (size <= 0)
        return -1;
    text[size] = '\0';
    unsigned long long onProcessor = 0;
    unsigned long long waiting = 0;
    if (std::sscanf(text, "%llu %llu", &onProcessor, &waiting) != 2)
        return -1;
    return std::int64_t(waiting);
}
