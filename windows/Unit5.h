#pragma once

#include "BackgroundJob.h"

#include <QScopeGuard>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class InputLock;
class QLabel;
class QProgressBar;
class QTimer;
class TSPCButton;

// The window "Переименование": how far a batch (or its undo) has come, and "Остановить". The batch
// runs on a BackgroundJob of its own, so that every window goes on painting and answering the
// window manager; the window shows over the main window only when the batch is still running after
// kShowAfter, and goes when it ends. While the batch runs, only this window takes input; the
// handler that started it has returned, and what follows the batch is told from its result.
class TForm5 : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShowAfter{500};
    // The count is read this often: a few times a second, which costs the batch nothing.
    static constexpr std::chrono::milliseconds kUpdateEvery{200};
    // How long Start waits for the batch before it returns: a batch of a few files has ended by
    // then, and is told exactly as a batch on the window's own thread would be, with no event
    // handled between the click and the list read again.
    static constexpr std::chrono::milliseconds kQuickWait{20};
    // How long a stop waits for the call in hand before the batch is told without it. A rename or a
    // look at a file comes back within milliseconds on a working disk, and within a second on a
    // slow card or a distant network folder; one still out two seconds after the stop is taken
    // for one the disk will not answer (a FUSE server that hangs, sshfs whose server is stopped),
    // and the user is not kept waiting longer than he waits for a window that has stopped.
    static constexpr std::chrono::milliseconds kHungGrace{2000};

    // The main window, over which this one shows.
    explicit TForm5(QWidget* mainWindow = nullptr);
    ~TForm5() override;

    QLabel* Label2; // "Папка «…»": the folder of the batch
    QLabel* Label1; // "Переименовано: N из M", "Возвращено: N из M" for an undo
    QProgressBar* ProgressBar1; // N of M
    TSPCButton* SPCButton1;     // "Остановить"

    // The work of a batch of `total` files: it counts the files it has finished in `done`, and
    // ends after the file in hand once `stop` is requested. It runs on another thread and may
    // outlive this window: it holds what it needs itself.
    template <class T> using Work = std::function<T(std::stop_token stop, std::atomic<qsizetype>& done)>;
    // What the work has done so far, for when it is let go in a call that does not come back; none
    // while it has not come to the disk yet. Called on this window's thread while the work may
    // still run.
    template <class T> using SoFar = std::function<std::optional<T>()>;

    // Starts `work` on a thread of its own and returns; `told` is called on this window's thread
    // with what it gives back once it has ended: before Start returns when it ends within
    // kQuickWait, otherwise from the event loop once this window has gone and the input lock with
    // it. batchTold follows `told` either way. The stop (Остановить, Esc, a close) goes through the
    // job's own stop token; the work still gives back its results. A fault the work lets out is
    // thrown where `told` would be called, and batchTold still follows. Not while another runs.
    // With `soFar`, a work still out kHungGrace after the stop is let go: its thread goes on alone
    // until its call comes back, its result dropped, and `told` gets what `soFar` gives.
    template <class T>
    void Start(qsizetype total, Work<T> work, std::function<void(T)> told, SoFar<T> soFar = {})
    {
        Q_ASSERT(!running_);
        auto done = std::make_shared<std::atomic<qsizetype>>(0);
        const auto job = BackgroundJob<T>::start(
            [work = std::move(work), done](std::stop_token stop) { return work(stop, *done); });
        if (job->waitFor(kQuickWait)) {
            const auto after = qScopeGuard([this] { emit batchTold(); });
            told(job->take());
            return;
        }
        // The stop holds the job until End, so that its end still comes here.
        Begin(total, done, [job] { job->stop(); });
        if (soFar)
            letGo_ = [this, job, told, soFar = std::move(soFar)]() -> bool {
                // Its end is on its way here already.
                if (job->finished())
                    return true;
                std::optional<T> partial = soFar();
                if (!partial)
                    return false;
                job->cancel();
                // It may have ended in between: then it is told as it ended.
                T result = job->finished() ? job->take() : std::move(*partial);
                End();
                const auto after = qScopeGuard([this] { emit batchTold(); });
                told(std::move(result));
                return true;
            };
        const std::weak_ptr<BackgroundJob<T>> weak = job;
        job->whenFinished(this, std::function<void()>([this, weak, told = std::move(told)] {
                              const std::shared_ptr<BackgroundJob<T>> ended = weak.lock();
                              End();
                              const auto after = qScopeGuard([this] { emit batchTold(); });
                              told(ended->take());
                          }));
    }

    // What the next Run does, as its count says it ("Переименовано", "Возвращено"), and in which
    // folder (its full path in the tooltip).
    void SetBatch(const QString& counted, const QByteArray& folder);

    // A batch runs beside the windows, from the end of the quick wait until its end comes to be
    // told; the handler that started it has returned.
    bool Running() const { return running_; }
    // The running batch ends after the file in hand; the files after it stay as they are.
    void Stop();

    void SPCButton1Click();

signals:
    // The batch started last has been told (its `told` has returned, or a fault took its place).
    void batchTold();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // A batch that goes on past the quick wait: the lock, the timers and the stop, until End.
    void Begin(qsizetype total, std::shared_ptr<const std::atomic<qsizetype>> done,
               std::function<void()> stop);
    void End();
    void ShowOverMainWindow();
    void UpdateProgress();
    // Once kHungGrace has passed since the stop: lets the work go when it is still out.
    void LetGoIfHung();

    bool running_ = false;
    // While a batch runs: its stop, the count it keeps and the input lock.
    std::function<void()> stopWork_;
    // Lets the work go and tells what it has done; false while it cannot tell yet.
    std::function<bool()> letGo_;
    QTimer* hung_;
    std::shared_ptr<const std::atomic<qsizetype>> done_;
    qsizetype total_ = 0;
    std::unique_ptr<InputLock> lock_;
    QTimer* showing_;
    QTimer* counting_;
    QString counted_ = QStringLiteral("Переименовано");
};
