/*
 * Holds moves at a gate built on one mutex and one condition variable: move() waits while passes_
 * is 0, then makes the call without the lock, so the test's thread can steer and count meanwhile.
 */
#include "SteppedRenameCalls.h"

#include <chrono>

void SteppedRenameCalls::shut()
{
    std::lock_guard lock(mutex_);
    passes_ = 0;
}

void SteppedRenameCalls::letThrough(int count)
{
    {
        std::lock_guard lock(mutex_);
        // An open gate is left alone: adding 1 to -1 would give 0 and shut it.
        if (passes_ >= 0)
            passes_ += count;
    }
    changed_.notify_all();
}

void SteppedRenameCalls::open()
{
    {
        std::lock_guard lock(mutex_);
        passes_ = -1;
    }
    changed_.notify_all();
}

int SteppedRenameCalls::started() const
{
    std::lock_guard lock(mutex_);
    return started_;
}

int SteppedRenameCalls::finished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

bool SteppedRenameCalls::waitForStarted(int count, int ms) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return started_ >= count; });
}

int SteppedRenameCalls::move(Move, const std::function<int()>& make) const
{
    {
        std::unique_lock lock(mutex_);
        ++started_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return passes_ != 0; });
        if (passes_ > 0)
            --passes_;
    }
    const int error = make();
    int count = 0;
    {
        // Counted whatever `error` is, so failed moves are finished ones too.
        std::lock_guard lock(mutex_);
        count = ++finished_;
    }
    changed_.notify_all();
    if (afterMove)
        afterMove(count);
    return error;
}

void SteppedRenameCalls::stopAfter(int moves, std::stop_source& stop)
{
    if (moves == 0)
        stop.request_stop();
    // Holds `stop` by reference, so it must outlive the moves; this replaces any earlier
    // afterMove.
    afterMove = [&stop, moves](int finished) {
        if (finished == moves)
            stop.request_stop();
    };
}
