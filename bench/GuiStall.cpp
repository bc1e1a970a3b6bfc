#include "GuiStall.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {

// How long the loop runs on after the outcome.
constexpr qint64 kAfterOutcomeNs = 100'000'000;

} // namespace

GuiStall::Result GuiStall::Measure(const std::function<void()>& step, const std::function<bool()>& ended,
                                   std::chrono::milliseconds timeout)
{
    Result result;
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    qint64 endedAt = -1;

    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
        if (endedAt < 0 && ended())
            endedAt = now;
        if (endedAt >= 0 && now - endedAt >= kAfterOutcomeNs) {
            result.ended = true;
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

    clock.start();
    tick.start();
    limit.start(timeout);
    // Queued: the step runs from the loop, as a click or a key that the window system delivers.
    QMetaObject::invokeMethod(&loop, step, Qt::QueuedConnection);
    loop.exec();
    longest = std::max(longest, clock.nsecsElapsed() - lastTick);
    result.longestMs = longest / 1e6;
    return result;
}
