#include "NewestRequest.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace std::chrono_literals;

namespace {

struct Request
{
    QByteArray folder;
    int number = 0;
};

struct Result
{
    QByteArray folder;
    int number = 0;
};

// The work of each request: held until the gate opens, as a slow disk holds a folder's reading.
// Work that `heedsStop` ends early when told; otherwise it waits for the gate whatever it is told,
// as a system call does.
struct Gate
{
    std::atomic<bool> open = false;
    std::atomic<bool> heedsStop = true;
    std::atomic<int> stoppedEarly = 0;
};

// One preview's worth of requests, without a window: the runs started, the results shown.
struct Requests
{
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    QObject receiver;
    QList<int> started;
    QList<bool> startedBesideAnother;
    QList<int> shown;
    int wentOn = 0;
    NewestRequest<Request, Result> newest{
        &receiver,
        [this](const Request& request, bool earlierStillRuns) {
            started << request.number;
            startedBesideAnother << earlierStillRuns;
            return BackgroundJob<Result>::start([gate = gate, request](std::stop_token stop) {
                while (!gate->open) {
                    if (gate->heedsStop && stop.stop_requested()) {
                        ++gate->stoppedEarly;
                        return Result{request.folder, -request.number};
                    }
                    QThread::msleep(1);
                }
                return Result{request.folder, request.number};
            });
        },
        [](const Request& running, const Request& next) { return running.folder == next.folder; },
        [this](Result result) { shown << result.number; },
        [this] { ++wentOn; },
        10s};
};

} // namespace

// The preview's rule, that the newest keystroke wins, driven without widgets.
class TestNewestRequest : public QObject
{
    Q_OBJECT
private slots:
    // What a request holds goes once its result is shown, or once it is dropped: the preview's
    // requests hold the list's names, which the list may replace meanwhile.
    void aRequestIsLetGoOnceShownOrDropped()
    {
        QObject receiver;
        const auto open = std::make_shared<std::atomic<bool>>(true);
        NewestRequest<std::shared_ptr<int>, int> newest{
            &receiver,
            [open](const std::shared_ptr<int>& request, bool) {
                return BackgroundJob<int>::start([open, value = *request](std::stop_token) {
                    while (!*open)
                        QThread::msleep(1);
                    return value;
                });
            },
            [](const std::shared_ptr<int>&, const std::shared_ptr<int>&) { return false; },
            [](int) {},
            {},
            10s};
        const auto held = std::make_shared<int>(1);
        QVERIFY(newest.request(held, 10s));
        QCOMPARE(held.use_count(), 1);

        *open = false;
        QVERIFY(!newest.request(held, 0ms));
        QVERIFY(held.use_count() > 1);
        newest.drop();
        QCOMPARE(held.use_count(), 1);
        *open = true;
    }

    void aQuickRequestShowsAtOnce()
    {
        Requests r;
        r.gate->open = true;
        QVERIFY(r.newest.request({"/a", 1}, 10s));
        QCOMPARE(r.shown, QList<int>{1});
        QCOMPARE(r.wentOn, 0);
        QVERIFY(!r.newest.waiting());
        QVERIFY(!r.newest.wanted());
    }

    void aSlowRequestShowsWhenItEnds()
    {
        Requests r;
        QVERIFY(!r.newest.request({"/a", 1}, 20ms));
        QCOMPARE(r.wentOn, 1);
        QVERIFY(r.newest.waiting());
        QVERIFY(r.shown.isEmpty());
        r.gate->open = true;
        QTRY_COMPARE(r.shown, QList<int>{1});
        QVERIFY(!r.newest.waiting());
    }

    // Keystrokes in one folder: the running one is told to stop, the newest waits for it and is
    // the only one shown; the requests between are never run.
    void theNewestOfOneFolderWaitsForTheRunningAndAloneShows()
    {
        Requests r;
        r.gate->heedsStop = false;
        QVERIFY(!r.newest.request({"/a", 1}, 20ms));
        QVERIFY(!r.newest.request({"/a", 2}, 20ms));
        QVERIFY(!r.newest.request({"/a", 3}, 20ms));
        QCOMPARE(r.started, QList<int>{1});
        QCOMPARE(r.newest.wanted()->number, 3);
        r.gate->heedsStop = true;
        QTRY_COMPARE(r.started, (QList<int>{1, 3}));
        QCOMPARE(r.gate->stoppedEarly.load(), 1);
        // The first had ended: the third shares what it held.
        QCOMPARE(r.startedBesideAnother, (QList<bool>{false, false}));
        r.gate->open = true;
        QTRY_COMPARE(r.shown, QList<int>{3});
        QTest::qWait(50);
        QCOMPARE(r.shown, QList<int>{3});
    }

    // Another folder starts at once beside the run a disk holds, sharing nothing with it; the
    // held run's result, when it comes, is dropped.
    void anotherFolderStartsAtOnceAndTheHeldResultIsDropped()
    {
        Requests r;
        r.gate->heedsStop = false;
        QVERIFY(!r.newest.request({"/held", 1}, 20ms));
        QVERIFY(!r.newest.request({"/other", 2}, 20ms));
        QCOMPARE(r.started, (QList<int>{1, 2}));
        QCOMPARE(r.startedBesideAnother, (QList<bool>{false, true}));
        QCOMPARE(r.newest.wanted()->number, 2);
        r.gate->open = true;
        QTRY_COMPARE(r.shown, QList<int>{2});
        QTest::qWait(50);
        QCOMPARE(r.shown, QList<int>{2});
    }

    void aDroppedRequestShowsNothing()
    {
        Requests r;
        QVERIFY(!r.newest.request({"/a", 1}, 20ms));
        QVERIFY(!r.newest.request({"/a", 2}, 20ms));
        r.newest.drop();
        QVERIFY(!r.newest.waiting());
        QVERIFY(!r.newest.wanted());
        r.gate->open = true;
        QTest::qWait(50);
        QVERIFY(r.shown.isEmpty());
        QCOMPARE(r.started, QList<int>{1});
    }
};

QTEST_GUILESS_MAIN(TestNewestRequest)
#include "test_newestrequest.moc"
