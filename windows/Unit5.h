#pragma once

#include "BackgroundJob.h"

#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

class QLabel;
class QProgressBar;
class TSPCButton;

// The window "Переименование": how far a batch (or its undo) has come, and "Остановить". The batch
// runs on a thread of its own while the main window's handler waits for it here, so that every
// window goes on painting and answering the window manager; the window shows over the main window
// only when the batch is still running after kShowAfter, and goes when it ends. While the batch
// runs, only this window takes input.
class TForm5 : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShowAfter{500};
    // The count is read this often: a few times a second, which costs the batch nothing.
    static constexpr std::chrono::milliseconds kUpdateEvery{200};
    // How long the handler waits for the batch before it takes events: a batch of a few files has
    // ended by then, and is told exactly as a batch on the window's own thread would be, with no
    // event handled between the click and the list read again.
    static constexpr std::chrono::milliseconds kQuickWait{20};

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

    // Runs `work` on a thread of its own and returns what it gives back (rethrows what it throws)
    // once it has ended, handling events meanwhile. Not while another runs.
    template <class T> T Run(qsizetype total, Work<T> work)
    {
        Q_ASSERT(!running_);
        auto done = std::make_shared<std::atomic<qsizetype>>(0);
        std::stop_source stop;
        const auto job = BackgroundJob<T>::start([work = std::move(work), done, token = stop.get_token()](
                                                     std::stop_token) { return work(token, *done); });
        if (!job->waitFor(kQuickWait)) {
            // Only to wake the wait when the work ends.
            job->whenFinished(this, [] {});
            Wait(total, *done, stop, [&job] { return job->finished(); });
        }
        return job->take();
    }

    // What the next Run does, as its count says it ("Переименовано", "Возвращено"), and in which
    // folder (its full path in the tooltip).
    void SetBatch(const QString& counted, const QByteArray& folder);

    // A batch runs, and the handler that started it waits.
    bool Running() const { return running_; }
    // The running batch ends after the file in hand; the files after it stay as they are.
    void Stop();

    void SPCButton1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Wait(qsizetype total, const std::atomic<qsizetype>& done, std::stop_source stop,
              const std::function<bool()>& finished);
    void ShowOverMainWindow();
    void UpdateProgress();

    bool running_ = false;
    std::stop_source stop_{std::nostopstate};
    const std::atomic<qsizetype>* done_ = nullptr;
    qsizetype total_ = 0;
    QString counted_ = QStringLiteral("Переименовано");
};
