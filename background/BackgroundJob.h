#pragma once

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

// Work that runs on a thread of its own, for what may wait on a disk: a folder on a slow card or
// a network mount whose server is gone can keep a system call waiting for ever. The thread is
// never joined, so that neither the window nor the program's exit waits for it; what the work
// needs, it holds itself (by value or by shared pointer). The thread that started the job may
// wait for it a short while and take the result at once, as a quick disk allows, or go on and be
// told when it ends.
template <class T> class BackgroundJob : public std::enable_shared_from_this<BackgroundJob<T>>
{
    struct Private
    {};

public:
    // The work is told through its stop token when the job is cancelled; it may end early then.
    using Work = std::function<T(std::stop_token)>;

    BackgroundJob(Private, Work work) : work_(std::move(work)) {}

    // Starts `work` on a new thread.
    static std::shared_ptr<BackgroundJob> start(Work work)
    {
        auto job = std::make_shared<BackgroundJob>(Private{}, std::move(work));
        std::thread([job] { job->runWork(); }).detach();
        return job;
    }

    // Waits at most `timeout` for the work to end; true when it has.
    bool waitFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, timeout, [this] { return finished_; });
    }

    bool finished() const
    {
        std::lock_guard lock(mutex_);
        return finished_;
    }

    // What the work gave back, once it has ended; rethrows what it threw. Once only.
    T take()
    {
        std::lock_guard lock(mutex_);
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
        T result = std::move(*result_);
        result_.reset();
        return result;
    }

    // Calls `done` on `context`'s thread once the work has ended (queued, also when it has ended
    // already), unless the job is cancelled first or `context` is gone by then. One call only: a
    // later one takes the place of an earlier. `done` is let go once called; until then it must
    // not hold the job, which would then hold itself.
    void whenFinished(QObject* context, std::function<void()> done)
    {
        std::lock_guard lock(mutex_);
        QObject::disconnect(connection_);
        const unsigned generation = ++generation_;
        done_ = std::move(done);
        const std::weak_ptr<BackgroundJob> weak = this->weak_from_this();
        connection_ = QObject::connect(
            &signal_, &BackgroundSignal::finished, context,
            [weak, generation] {
                if (const std::shared_ptr<BackgroundJob> job = weak.lock())
                    job->deliver(generation);
            },
            Qt::QueuedConnection);
        if (finished_)
            emit signal_.finished();
    }

    // Tells the work to stop and drops the call of whenFinished. The work may still be in a system
    // call that waits; its result is then dropped.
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
