#pragma once

#include "BackgroundJob.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// "The newest request wins", for work that follows what the user types: each request starts a
// BackgroundJob, and only the newest request's result is shown. A result that ends within a brief
// wait shows at once, as if the work had run on the caller's thread; a later one shows on the
// receiver's thread, unless a newer request has come meanwhile.
//
// A newer request either waits for the running one to end, having told it to stop, when both
// share what the running one holds (`waitsFor`; the preview's kept folder entries serve one run
// at a time), or starts beside it at once, the running one cancelled and let go: `start` is then
// told that the earlier work still runs, so that the new one shares nothing with it.
template <class Request, class Result> class NewestRequest
{
public:
    using Job = BackgroundJob<Result>;
    using Start = std::function<std::shared_ptr<Job>(const Request& request, bool earlierStillRuns)>;
    using WaitsFor = std::function<bool(const Request& running, const Request& next)>;
    using Show = std::function<void(Result result)>;
    // Told when a run has started and not ended within its brief wait.
    using Goes = std::function<void()>;

    // `longest` bounds each brief wait by the clock on the wall (BackgroundJob::waitBriefly).
    NewestRequest(QObject* receiver, Start start, WaitsFor waitsFor, Show show, Goes goesOn,
                  WorkClock::Duration longest)
        : receiver_(receiver), start_(std::move(start)), waitsFor_(std::move(waitsFor)),
          show_(std::move(show)), goesOn_(std::move(goesOn)), longest_(longest)
    {}
    ~NewestRequest() { drop(); }
    NewestRequest(const NewestRequest&) = delete;
    NewestRequest& operator=(const NewestRequest&) = delete;

    // Asks for `request`'s result, waiting for it at most `briefWait` of its own work; true when it
    // was shown before this returns.
    bool request(Request request, WorkClock::Duration briefWait)
    {
        if (job_ && !job_->finished() && waitsFor_(running_, request)) {
            // It ends soon once told to stop (unless a disk holds it); the newest then takes its place.
            job_->cancel();
            pending_ = std::move(request);
            job_->whenFinished(receiver_, std::function<void()>([this] { ended(); }));
            return false;
        }
        return startRun(std::move(request), briefWait);
    }

    // Nothing more is shown of the requests so far; a run still going ends on its own thread.
    void drop()
    {
        pending_.reset();
        if (job_)
            std::exchange(job_, nullptr)->cancel();
        // What a request holds (the preview's: the list's names) goes with it.
        running_ = Request();
    }

    // Whether a request's result is still to come.
    bool waiting() const { return job_ != nullptr; }
    // The newest request whose result is still to come; null when none is.
    const Request* wanted() const { return pending_ ? &*pending_ : job_ ? &running_ : nullptr; }

private:
    bool startRun(Request request, WorkClock::Duration briefWait)
    {
        pending_.reset();
        bool earlierStillRuns = false;
        if (job_) {
            job_->cancel();
            earlierStillRuns = !job_->finished();
        }
        running_ = std::move(request);
        job_ = start_(running_, earlierStillRuns);
        if (job_->waitBriefly(briefWait, longest_)) {
            showRunning();
            return true;
        }
        job_->whenFinished(receiver_, std::function<void()>([this] { ended(); }));
        if (goesOn_)
            goesOn_();
        return false;
    }

    void ended()
    {
        if (pending_) {
            Request next = std::move(*pending_);
            startRun(std::move(next), WorkClock::Duration(0));
            return;
        }
        showRunning();
    }

    void showRunning()
    {
        Result result = std::exchange(job_, nullptr)->take();
        running_ = Request();
        show_(std::move(result));
    }

    QObject* receiver_;
    Start start_;
    WaitsFor waitsFor_;
    Show show_;
    Goes goesOn_;
    WorkClock::Duration longest_;
    std::shared_ptr<Job> job_;       // the run whose result is wanted, until it is shown
    Request running_;                // job_'s request
    std::optional<Request> pending_; // the newest request, waiting for job_ to end
};
