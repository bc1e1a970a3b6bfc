/*
 * Runs the list's folder readings and path lookups as background jobs, and lets the caller wait
 * briefly for them before going on. A caller opens a SharedWait, starts a job, and either takes
 * its result when the wait says it ended or leaves a callback to be run on the receiver's thread.
 * All waits draw on one budget, waitLeft_ and waitEnds_, which waitShortly uses up. A job pointer
 * is set while its work is on its way or its result not yet taken, and the waiting, callback and
 * taking calls need it set.
 */
#include "ReadingQueue.h"

#include "BackgroundJob.h"
#include "ReadingProgress.h"
#include "TakenPath.h"

#include <algorithm>
#include <utility>

ReadingQueue::SharedWait::SharedWait(ReadingQueue& queue) : queue_(queue)
{
    // Only the outermost wait fills the budget; a nested one goes on with what is left. Before the
    // first SharedWait nothing has been granted, so a wait then has no time at all.
    if (queue_.sharedWaitDepth_++ == 0) {
        queue_.waitLeft_ = kShortWait;
        queue_.waitEnds_ = std::chrono::steady_clock::now() + kLongestWait;
    }
}

ReadingQueue::SharedWait::~SharedWait()
{
    --queue_.sharedWaitDepth_;
}

ReadingQueue::ReadingQueue(QObject* receiver, std::function<void()> longReading)
    : receiver_(receiver), progress_(std::make_shared<ReadingProgress>())
{
    // Only for the reading waited for; one that was applied or dropped meanwhile is over.
    QObject::connect(
        progress_.get(), &ReadingProgress::longReading, receiver_,
        [this, longReading = std::move(longReading)](unsigned reading) {
            // The signal is queued, so by the time it arrives its reading may have been taken,
            // which leaves readingJob_ null, or replaced, which has raised the number.
            if (reading == readingNumber_ && readingJob_)
                longReading();
        },
        Qt::QueuedConnection);
}

ReadingQueue::~ReadingQueue()
{
    // The work on its way goes on alone, if it can, only until it looks whether it is still wanted.
    if (readingJob_)
        readingJob_->cancel();
    if (takingJob_)
        takingJob_->cancel();
}

void ReadingQueue::setReadingHook(std::function<void(const QByteArray&)> hook)
{
    readingHook_ = std::move(hook);
}

template <class Job> bool ReadingQueue::waitShortly(Job& job)
{
    // Held at zero once the deadline has passed, so that a negative time is never handed on.
    const auto longest =
        std::max(waitEnds_ - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration(0));
    const bool ended = job.waitBriefly(waitLeft_, longest);
    // Charges the work's own time, not the time by the clock: a job that worked 40 ms of 60 leaves
    // 20 for the next. The min keeps the budget from falling below zero.
    waitLeft_ -= std::min(waitLeft_, std::chrono::duration_cast<std::chrono::nanoseconds>(job.worked()));
    return ended;
}

void ReadingQueue::startReading(std::shared_ptr<FolderReading> reading)
{
    const unsigned number = ++readingNumber_;
    // Holds the progress object by shared ownership and not the queue, so the reading's thread can
    // still emit after the queue is gone.
    reading->onLongReading = [progress = progress_, number] {
        emit progress->longReading(number);
    };
    readingJob_ = ReadingJob::start([reading, hook = readingHook_](std::stop_token stop) {
        if (hook)
            hook(reading->folder);
        return reading->run(stop);
    });
}

bool ReadingQueue::waitForReading()
{
    return waitShortly(*readingJob_);
}

void ReadingQueue::whenReadingFinished(std::function<void()> done)
{
    readingJob_->whenFinished(receiver_, std::move(done));
}

FolderReading::Result ReadingQueue::takeReading()
{
    // Moved out first, so the queue holds no reading even when take() throws.
    const std::shared_ptr<ReadingJob> job = std::move(readingJob_);
    return job->take();
}

bool ReadingQueue::startTaking(const QByteArray& target, const QByteArray& base, const QByteArray& folder)
{
    takingJob_ = TakingJob::start(
        [target, base, folder](std::stop_token) { return TakenPath::Look(target, base, folder); });
    return waitShortly(*takingJob_);
}

void ReadingQueue::whenTakingFinished(std::function<void(TakenPath)> done)
{
    takingJob_->whenFinished(receiver_, [this, done = std::move(done)](TakenPath taken) {
        // Let go before `done` runs, so that hasTaking() is already false there and a new lookup
        // started by it is not cleared afterwards.
        takingJob_.reset();
        done(std::move(taken));
    });
}

TakenPath ReadingQueue::takeTaking()
{
    return std::exchange(takingJob_, nullptr)->take();
}

bool ReadingQueue::hasTaking() const
{
    return bool(takingJob_);
}

bool ReadingQueue::drop()
{
    // Noted before the pointer is reset; a dropped path lookup alone gives false.
    const bool reading = bool(readingJob_);
    if (readingJob_) {
        readingJob_->cancel();
        readingJob_.reset();
    }
    if (takingJob_) {
        takingJob_->cancel();
        takingJob_.reset();
    }
    return reading;
}

#include "moc_ReadingProgress.cpp"
