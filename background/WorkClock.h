#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// How long a piece of background work has been at it: the time since its thread began, less the
// time that thread spent waiting for a processor. A thread that waits on a disk goes on counting;
// one that is not yet running, or that a busy machine keeps from running, does not. The thread
// that waits for the work measures with it, so that a short wait means the same on a busy machine
// as on an idle one: a quick reading is never taken for a hung one because the machine was busy.
class WorkClock
{
public:
    using Duration = std::chrono::nanoseconds;

    // Called on the work's own thread, as it begins.
    void begin();

    // The time the work has been at it so far; 0 before it began. Read from another thread.
    Duration worked() const;

private:
    static std::int64_t Now();
    // The time the thread has waited for a processor, from the kernel's scheduler statistics; -1
    // where the kernel does not keep them.
    static std::int64_t WaitedForProcessor(int thread);

    std::atomic<int> thread_{0};
    std::atomic<std::int64_t> began_{0};
    std::atomic<std::int64_t> waitedBefore_{0};
};

// A build with sanitizers runs the work many times slower than the program does: the brief waits
// stretch with it (BackgroundJob::waitBriefly), so that what ends within the wait in the program
// does so there too.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kWorkSlowdown = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr int kWorkSlowdown = 10;
#else
inline constexpr int kWorkSlowdown = 1;
#endif
#else
inline constexpr int kWorkSlowdown = 1;
#endif
