#pragma once

#include "WorkClock.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

// Raised from the job's own thread when its work has ended; the job's owner hears it through a
// queued connection to an object of its own, which Qt drops if that object is gone by then. The
// signal's object belongs to no thread, so that the last owner of the job may delete it from
// either side.
class BackgroundSignal : public QObject
{
    Q_OBJECT
public:
    BackgroundSignal();

signals:
    void finished();
};

// The one shape of work beside the window, for what may wait on a disk: a folder on a slow card or
// a network mount whose server is gone can keep a system call waiting for ever. The work runs on a
// thread of its own with its own clock (WorkClock); the thread that started it may wait for it a
// brief while (waitBriefly) and take the result at once, as a quick disk allows, or go on and be
// handed the result later on a receiver's thread (whenFinished), a call Qt drops when the
// receiver is gone. One stop token tells the work to end early: stop() still hands over what it
// gives back, cancel() drops it too, as an owner does that has a newer job in its place.
//
// The thread is never joined, so that neither the window nor the program's exit waits for it;
// what the work needs, it holds itself (by value or by shared pointer). The work reports its
// failures in what it gives back: an exception it lets out is a fault, kept for take().
template <class T> class BackgroundJob : public std::enable_shared_from_this<BackgroundJob<T>>
{
    struct Private
    {};

public:
    // The work is told through its stop token when the job is stopped; it may end early then.
    using Work = std::function<T(std::stop_token)>;

    BackgroundJob(Private, Work work) : work_(std::move(work)) {}

    // Starts `work` on a new thread.
    static std::shared_ptr<BackgroundJob> start(Work work)
    {
        auto job = std::make_shared<BackgroundJob>(Private{}, std::move(work));
        std::thread([job] { job->runWork(); }).detach();
        return job;
    }

    // Waits at most `timeout` by the clock on the wall for the work to end; true when it has.
    bool waitFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, timeout, [this] { return finished_; });
    }

    // The brief wait of a window's thread: until the work has ended, has been at it for `work` by
    // its own clock, or `longest` has passed, whichever comes first; true when it has ended. The
    // longest wait bounds what a machine too busy to run the work can hold the caller. Under
    // sanitizers both stretch as the work does (kWorkSlowdown).
    bool waitBriefly(WorkClock::Duration work, WorkClock::Duration longest)
    {
        work *= kWorkSlowdown;
        longest *= kWorkSlowdown;
        // How often the clock is looked at: the job's end wakes the wait at once.
        constexpr std::chrono::milliseconds kLook{2};
        const auto ends = std::chrono::steady_clock::now() + longest;
        for (;;) {
            if (waitFor(kLook))
                return true;
            if (clock_.worked() >= work || std::chrono::steady_clock::now() >= ends)
                return finished();
        }
    }

    // How long the work has been at it, by its own clock.
    WorkClock::Duration worked() const { return clock_.worked(); }

    bool finished() const
    {
        std::lock_guard lock(mutex_);
        return finished_;
    }

    // What the work gave back, once it has ended; rethrows what it let out. Once only.
    T take()
    {
        std::lock_guard lock(mutex_);
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
        T result = std::move(*result_);
        result_.reset();
        return result;
    }

    // Calls `done` on `receiver`'s thread once the work has ended (queued, also when it has ended
    // already), unless the job is cancelled first or `receiver` is gone by then. One call only: a
    // later one takes the place of an earlier. `done` is let go once called; until then it must
    // not hold the job, which would then hold itself.
    void whenFinished(QObject* receiver, std::function<void()> done)
    {
        std::lock_guard lock(mutex_);
        QObject::disconnect(connection_);
        const unsigned generation = ++generation_;
        done_ = std::move(done);
        const std::weak_ptr<BackgroundJob> weak = this->weak_from_this();
        connection_ = QObject::connect(
            &signal_, &BackgroundSignal::finished, receiver,
            [weak, generation] {
                if (const std::shared_ptr<BackgroundJob> job = weak.lock())
                    job->deliver(generation);
            },
            Qt::QueuedConnection);
        if (finished_)
            emit signal_.finished();
    }

    // The same, handing `done` what the work gave back.
    void whenFinished(QObject* receiver, std::function<void(T)> done)
    {
        // The job is held weakly: the call must not keep it alive.
        const std::weak_ptr<BackgroundJob> weak = this->weak_from_this();
        whenFinished(receiver, std::function<void()>([weak, done = std::move(done)] {
                         if (const std::shared_ptr<BackgroundJob> job = weak.lock())
                             done(job->take());
                     }));
    }

    // Tells the work to end early; what it gives back is still handed over.
    void stop() { stop_.request_stop(); }

    // Tells the work to stop and drops the call of whenFinished: nothing more is heard of the
    // job. The work may still be in a system call that waits; its result is then dropped.
    void cancel()
    {
        stop_.request_stop();
        std::lock_guard lock(mutex_);
        QObject::disconnect(connection_);
        ++generation_;
        done_ = nullptr;
    }

    bool cancelled() const { return stop_.stop_requested(); }

private:
    // A call queued for an earlier whenFinished, or before a cancel, finds another generation.
    void deliver(unsigned generation)
    {
        std::function<void()> done;
        {
            std::lock_guard lock(mutex_);
            if (generation != generation_ || !finished_)
                return;
            done = std::move(done_);
            done_ = nullptr;
        }
        if (done)
            done();
    }

    void runWork()
    {
        clock_.begin();
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result.emplace(work_(stop_.get_token()));
        } catch (...) {
            error = std::current_exception();
        }
        // What the work captured goes now, on this thread, not with the last owner of the job.
        work_ = nullptr;
        std::lock_guard lock(mutex_);
        result_ = std::move(result);
        error_ = error;
        finished_ = true;
        ended_.notify_all();
        emit signal_.finished();
    }

    Work work_;
    WorkClock clock_;
    std::stop_source stop_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool finished_ = false;
    std::optional<T> result_;
    std::exception_ptr error_;
    BackgroundSignal signal_;
    QMetaObject::Connection connection_;
    unsigned generation_ = 0;
    std::function<void()> done_;
};
