/*
 * Checks work that runs on a thread of its own and the ways its result comes back: by waiting and
 * take(), or by a call that whenFinished() delivers through the event loop. The work gets a stop
 * token, which it may heed or ignore, and the tests cover both, along with receivers that are gone
 * and work that never ends. Where a call must not come, the test lets the event loop run for
 * another 50 ms, so that a wrong late call has the chance to show itself.
 */
#include "BackgroundJob.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <stdexcept>

#include <unistd.h>

using namespace std::chrono_literals;

class TestBackgroundJob : public QObject
{
    Q_OBJECT
private slots:
    void quickWorkIsTakenAfterAWait();
    void whatTheWorkThrowsIsThrownByTake();
    void whenFinishedCallsOnTheContextsThread();
    void aJobThatEndedAlreadyStillCallsWhenFinished();
    void cancelTellsTheWorkAndDropsTheCall();
    void aGoneContextIsNotCalled();
    void aLaterWhenFinishedTakesThePlaceOfAnEarlier();
    void workThatNeverEndsHoldsNobody();
    void aBriefWaitTakesQuickWork();
    void aBriefWaitGoesOnByTheWorksOwnClock();
    void theResultIsHandedToTheReceiver();
    void aNewerJobsResultIsTakenAndTheLateOneDropped();
    void stopTellsTheWorkAndStillHandsItsResult();
    void aGoneReceiverIsNotHandedTheResult();
};

void TestBackgroundJob::quickWorkIsTakenAfterAWait()
{
    auto job = BackgroundJob<int>::start([](std::stop_token) { return 42; });
    // The 10 s are only a limit for a broken run; the wait returns true as soon as the work has
    // ended.
    QVERIFY(job->waitFor(10s));
    QVERIFY(job->finished());
    QCOMPARE(job->take(), 42);
}

void TestBackgroundJob::whatTheWorkThrowsIsThrownByTake()
{
    // The return type is written out because a lambda that only throws would be taken to return
    // void, which does not fit a job of int.
    auto job =
        BackgroundJob<int>::start([](std::stop_token) -> int { throw std::runtime_error("disk gone"); });
    QVERIFY(job->waitFor(10s));
    // The exception was thrown on the work's thread; it is kept with the job and thrown again on
    // the thread that calls take().
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, job->take());
}

void TestBackgroundJob::whenFinishedCallsOnTheContextsThread()
{
    QThread* workThread = nullptr;
    auto job = BackgroundJob<int>::start([&workThread](std::stop_token) {
        workThread = QThread::currentThread();
        // Gives the test time to register its call while the work still runs; the next test covers
        // the opposite order.
        QThread::msleep(50);
        return 1;
    });
    QObject context;
    QThread* calledOn = nullptr;
    int calls = 0;
    job->whenFinished(&context, [&] {
        calledOn = QThread::currentThread();
        ++calls;
    });
    // Runs the event loop until the count is right, which a queued call needs in order to arrive.
    QTRY_COMPARE(calls, 1);
    QCOMPARE(calledOn, QThread::currentThread());
    QVERIFY(workThread != QThread::currentThread());
    QCOMPARE(job->take(), 1);
    // Called once only, however long the loop goes on.
    QTest::qWait(50);
    QCOMPARE(calls, 1);
}

void TestBackgroundJob::aJobThatEndedAlreadyStillCallsWhenFinished()
{
    auto job = BackgroundJob<int>::start([](std::stop_token) { return 7; });
    QVERIFY(job->waitFor(10s));
    QObject context;
    int calls = 0;
    job->whenFinished(&context, [&] { ++calls; });
    // Queued, never from inside whenFinished.
    QCOMPARE(calls, 0);
    QTRY_COMPARE(calls, 1);
}

void TestBackgroundJob::cancelTellsTheWorkAndDropsTheCall()
{
    // Atomic because the work's thread writes it while the test's thread reads it.
    std::atomic<bool> sawStop = false;
    auto job = BackgroundJob<int>::start([&sawStop](std::stop_token stop) {
        // Nothing but the stop ends this loop, so the work's end proves that cancel() reached it.
        while (!stop.stop_requested())
            QThread::msleep(1);
        sawStop = true;
        return 0;
    });
    QObject context;
    int calls = 0;
    job->whenFinished(&context, [&] { ++calls; });
    job->cancel();
    // A cancelled job can still be waited for: cancel() drops the call but not the job's end.
    QVERIFY(job->waitFor(10s));
    QVERIFY(sawStop);
    QVERIFY(job->cancelled());
    QTest::qWait(50);
    QCOMPARE(calls, 0);
}

void TestBackgroundJob::aGoneContextIsNotCalled()
{
    auto job = BackgroundJob<int>::start([](std::stop_token) {
        QThread::msleep(50);
        return 0;
    });
    int calls = 0;
    {
        // Lives only to the end of this block, while the work is still in its 50 ms sleep, so the
        // context is gone when the job wants to call.
        QObject context;
        job->whenFinished(&context, [&] { ++calls; });
    }
    QVERIFY(job->waitFor(10s));
    QTest::qWait(50);
    QCOMPARE(calls, 0);
}

void TestBackgroundJob::aLaterWhenFinishedTakesThePlaceOfAnEarlier()
{
    auto job = BackgroundJob<int>::start([](std::stop_token) { return 0; });
    // The job has ended before either call is registered, so the first registration may already
    // have its call queued. The second must replace it even then.
    QVERIFY(job->waitFor(10s));
    QObject context;
    int first = 0;
    int second = 0;
    job->whenFinished(&context, [&] { ++first; });
    job->whenFinished(&context, [&] { ++second; });
    QTRY_COMPARE(second, 1);
    QTest::qWait(50);
    QCOMPARE(first, 0);
}

void TestBackgroundJob::workThatNeverEndsHoldsNobody()
{
    // A read that waits for ever, as on a mount whose server is gone: the job is let go, and the
    // test program still ends (its thread is never joined).
    int ends[2];
    // The writing end stays open and nothing is written, so the read gets neither a byte nor an
    // end of file. Closing that end would let the work finish and spoil the test.
    QCOMPARE(pipe(ends), 0);
    const int readEnd = ends[0];
    auto job = BackgroundJob<int>::start([readEnd](std::stop_token) {
        char byte;
        return int(read(readEnd, &byte, 1));
    });
    QVERIFY(!job->waitFor(20ms));
    QObject context;
    job->whenFinished(&context, [] { QFAIL("a read that never ends ended"); });
    // The read does not look at the token, so cancel() cannot end it. The reset that follows has
    // to return all the same, without waiting for the thread.
    job->cancel();
    job.reset();
}

void TestBackgroundJob::aBriefWaitTakesQuickWork()
{
    auto job = BackgroundJob<int>::start([](std::stop_token) { return 5; });
    // The wall's bound is far: only the work's end can end this wait with true.
    QVERIFY(job->waitBriefly(10s, 60s));
    QCOMPARE(job->take(), 5);
}

void TestBackgroundJob::aBriefWaitGoesOnByTheWorksOwnClock()
{
    // A read that waits on a pipe, as one waits on a disk: its waiting counts as the work's time,
    // so the brief wait ends by the work's clock, long before the wall's bound.
    int ends[2];
    QCOMPARE(pipe(ends), 0);
    const int readEnd = ends[0];
    auto job = BackgroundJob<int>::start([readEnd](std::stop_token) {
        char byte;
        return int(read(readEnd, &byte, 1));
    });
    // The first time is measured on the work's own clock, the second on the wall's. With 20 ms
    // against 600 s, a quick return can only come from the work's clock, and worked() confirms
    // that it reached 20 ms.
    QVERIFY(!job->waitBriefly(20ms, 600s));
    QVERIFY(job->worked() >= 20ms);
    QVERIFY(!job->finished());
    // One byte lets the read return 1, which is the result that take() gives below. The pipe is
    // closed only after the work has ended.
    QCOMPARE(write(ends[1], "x", 1), 1);
    QVERIFY(job->waitFor(10s));
    QCOMPARE(job->take(), 1);
    close(ends[0]);
    close(ends[1]);
}

void TestBackgroundJob::theResultIsHandedToTheReceiver()
{
    auto job = BackgroundJob<QString>::start([](std::stop_token) {
        QThread::msleep(20);
        return QStringLiteral("read");
    });
    QObject receiver;
    QStringList handed;
    // A call that takes a parameter is handed the result itself, so take() is not needed here.
    job->whenFinished(&receiver, [&](QString result) { handed << result; });
    QTRY_COMPARE(handed, QStringList{"read"});
}

// An owner that starts newer work cancels the older: of two readings, only the newer's result comes,
// also when the older ends after it.
void TestBackgroundJob::aNewerJobsResultIsTakenAndTheLateOneDropped()
{
    std::atomic<bool> olderMayEnd = false;
    QObject receiver;
    QStringList handed;
    auto older = BackgroundJob<QString>::start([&olderMayEnd](std::stop_token) {
        // As a disk that holds the call: the stop is not looked at.
        while (!olderMayEnd)
            QThread::msleep(1);
        return QStringLiteral("older");
    });
    older->whenFinished(&receiver, [&](QString result) { handed << result; });
    // Drops the older job's call before the newer one starts. Its thread goes on, held by
    // olderMayEnd.
    older->cancel();
    auto newer = BackgroundJob<QString>::start([](std::stop_token) { return QStringLiteral("newer"); });
    newer->whenFinished(&receiver, [&](QString result) { handed << result; });
    QTRY_COMPARE(handed, QStringList{"newer"});
    olderMayEnd = true;
    // The older work has now really ended, after the newer result was shown; the wait that follows
    // would bring its late result if it were still delivered.
    QVERIFY(older->waitFor(10s));
    QTest::qWait(50);
    QCOMPARE(handed, QStringList{"newer"});
}

void TestBackgroundJob::stopTellsTheWorkAndStillHandsItsResult()
{
    auto job = BackgroundJob<QString>::start([](std::stop_token stop) {
        while (!stop.stop_requested())
            QThread::msleep(1);
        return QStringLiteral("stopped after the file in hand");
    });
    QObject receiver;
    QStringList handed;
    job->whenFinished(&receiver, [&](QString result) { handed << result; });
    // Shows that the work does not end by itself, so the result below is owed to stop().
    QVERIFY(!job->waitFor(20ms));
    job->stop();
    QTRY_COMPARE(handed, QStringList{"stopped after the file in hand"});
    // True after stop() as well as after cancel(): it tells that the work was asked to stop, not
    // that its result was dropped.
    QVERIFY(job->cancelled());
}

void TestBackgroundJob::aGoneReceiverIsNotHandedTheResult()
{
    // Holds the work until the receiver is destroyed, so the order is certain and does not hang on
    // a sleep.
    std::atomic<bool> mayEnd = false;
    auto job = BackgroundJob<int>::start([&mayEnd](std::stop_token) {
        while (!mayEnd)
            QThread::msleep(1);
        return 3;
    });
    int handed = 0;
    {
        QObject receiver;
        job->whenFinished(&receiver, [&](int) { ++handed; });
    }
    mayEnd = true;
    QVERIFY(job->waitFor(10s));
    QTest::qWait(50);
    QCOMPARE(handed, 0);
}

// Makes a QCoreApplication without a GUI: enough for the event loop that queued calls need, with
// no display required.
QTEST_GUILESS_MAIN(TestBackgroundJob)
#include "test_backgroundjob.moc"
