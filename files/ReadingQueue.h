#pragma once

#include "FolderReading.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <memory>

template <class T> class BackgroundJob;
class QObject;
class ReadingProgress;
struct TakenPath;

// The file list's work beside the window: a reading of its folder or a path taken, each as
// background work, one at a time. A newer one cancels the one before, whose result is dropped
// then; one that ends within the brief wait is taken at once, a later one is handed back on the
// receiver's thread. The readings that one call of the list's caller makes share one brief wait.
class ReadingQueue
{
public:
    // How long in all one call waits for its readings before it goes on without them: the time
    // they have been at it, not counting what they waited for a processor on a busy machine, and
    // at most kLongestWait by the clock.
    static constexpr std::chrono::milliseconds kShortWait{60};
    static constexpr std::chrono::milliseconds kLongestWait{1500};

    // Results that come late, and a reading's growing long, are handed over on `receiver`'s
    // thread, and not once it is gone; `longReading` is told only of the reading on its way.
    ReadingQueue(QObject* receiver, std::function<void()> longReading);
    ~ReadingQueue();
    ReadingQueue(const ReadingQueue&) = delete;
    ReadingQueue& operator=(const ReadingQueue&) = delete;

    // The readings one call makes share one brief wait: a path taken, its folder read and the
    // mask its last part makes, read again, hold the caller no longer than one.
    class SharedWait
    {
    public:
        explicit SharedWait(ReadingQueue& queue);
        ~SharedWait();
        SharedWait(const SharedWait&) = delete;
        SharedWait& operator=(const SharedWait&) = delete;

    private:
        ReadingQueue& queue_;
    };

    // Called on a reading's own thread, with the folder, before the folder is opened.
    void setReadingHook(std::function<void(const QByteArray& folder)> hook);

    // Starts `reading` as the newest one; throws when no thread can be had.
    void startReading(std::shared_ptr<FolderReading> reading);
    // Waits for the reading on its way for what is left of the shared wait; true when it ended.
    bool waitForReading();
    // Calls `done` once the reading on its way ends, unless a newer one takes its place first.
    void whenReadingFinished(std::function<void()> done);
    // The result of the reading that ended; rethrows a fault of its thread. The queue lets it go.
    FolderReading::Result takeReading();

    // Starts looking up the path `target` (from `base`, the list being on `folder`) and waits for
    // it for what is left of the shared wait; true when it ended.
    bool startTaking(const QByteArray& target, const QByteArray& base, const QByteArray& folder);
    // Hands the path looked up to `done` once it ends, unless a newer one takes its place first.
    void whenTakingFinished(std::function<void(TakenPath)> done);
    // The path that was looked up, once it ended.
    TakenPath takeTaking();
    bool hasTaking() const;

    // Cancels what is on its way, its result dropped; true when that was a reading.
    bool drop();

private:
    using ReadingJob = BackgroundJob<FolderReading::Result>;
    using TakingJob = BackgroundJob<TakenPath>;

    template <class Job> bool waitShortly(Job& job);

    QObject* receiver_;
    std::shared_ptr<ReadingJob> readingJob_;
    std::shared_ptr<TakingJob> takingJob_;
    // Each reading's number: the progress of an older one is not the newest's.
    unsigned readingNumber_ = 0;
    std::shared_ptr<ReadingProgress> progress_;
    std::function<void(const QByteArray&)> readingHook_;
    // How long the caller may still wait, by the work's clock and at most by the wall's, shared by
    // the readings that one call makes (SharedWait).
    std::chrono::nanoseconds waitLeft_{0};
    std::chrono::steady_clock::time_point waitEnds_;
    int sharedWaitDepth_ = 0;
};
