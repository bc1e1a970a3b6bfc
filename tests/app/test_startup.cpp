/*
 * Runs the program's real start through Startup() and checks which window is visible when, how
 * long the splash stays, what is gone at the end, and the exit code. The tests reach into a run by
 * hooks in StartupOptions: a hook notes what it sees in local variables, and the checks follow
 * once Startup() has returned. A hook that runs after the main window is shown must also bring
 * about its closing, since that is what ends the run. The first two tests start nothing and check
 * only how the platform is chosen and passed on.
 */
#include "ApplicationTestMain.h"
#include "HelpViewer.h"
#include "HelpWindow.h"
#include "Platform.h"
#include "Recorders.h"
#include "SPLASH.h"
#include "Startup.h"
#include "TApplication.h"
#include "TLbSpeedButton.h"
#include "TestHome.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <stdexcept>

// The start-up order and the splash's minimum time, with short times given by the test.
class TestStartup : public QObject
{
    Q_OBJECT

    TestHome home;
    // Replaced before each test, so counts such as help->closes start afresh and one test's clicks
    // do not show up in the next.
    std::unique_ptr<Recorders> recorders;

    static TApplication& app() { return *TApplication::instance(); }

private slots:
    // Qt Test runs no other test function when this one fails, so nothing starts without a valid
    // home.
    void initTestCase() { QVERIFY(home.isValid()); }

    void init() { recorders = std::make_unique<Recorders>(); }

    void platformChosenFromTheSession_data()
    {
        // The first three columns are what the session gives; an empty "chosen" means that no
        // platform is imposed and Qt decides for itself.
        QTest::addColumn<QByteArray>("qpaPlatform");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("chosen");
        QTest::newRow("an X11 session: left to Qt (X11)")
            << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray();
        // The one row with a choice made for the user: both displays are set and no platform is
        // asked for. Qt tries the names in a list split by semicolons from left to right, so the
        // order in "xcb;wayland" matters.
        QTest::newRow("Wayland with XWayland: XWayland first, native Wayland should it fail")
            << QByteArray() << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("xcb;wayland");
        QTest::newRow("Wayland without XWayland: left to Qt (native)")
            << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray();
        QTest::newRow("Wayland with XWayland, the user chose wayland: kept")
            << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0") << QByteArray();
        QTest::newRow("Wayland with XWayland, the user chose offscreen: kept")
            << QByteArray("offscreen") << QByteArray("wayland-1") << QByteArray(":1") << QByteArray();
        QTest::newRow("no display at all: left to Qt")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    }

    void platformChosenFromTheSession()
    {
        QFETCH(QByteArray, qpaPlatform);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, chosen);
        QCOMPARE(ChoosePlatform({qpaPlatform, waylandDisplay, display}), chosen);
    }

    // The chosen platform reaches Qt as its own option, after the program's arguments.
    void platformArguments()
    {
        char program[] = "kvilton";
        char* argv[] = {program, nullptr};
        // One argument becomes three: the program, "-platform" and its value. The null pointer at
        // index 3 keeps the rule that argv[argc] is null, which code walking the array relies on.
        PlatformArguments chosen(1, argv, "xcb;wayland");
        QCOMPARE(chosen.argc(), 3);
        QCOMPARE(QByteArray(chosen.argv()[0]), QByteArray("kvilton"));
        QCOMPARE(QByteArray(chosen.argv()[1]), QByteArray("-platform"));
        QCOMPARE(QByteArray(chosen.argv()[2]), QByteArray("xcb;wayland"));
        QCOMPARE(chosen.argv()[3], nullptr);
        // With an empty choice no option is added: argc stays 1 and the list ends right after the
        // program's name.
        PlatformArguments none(1, argv, {});
        QCOMPARE(none.argc(), 1);
        QCOMPARE(none.argv()[1], nullptr);
    }

    void splashStaysItsTimeWhenCreationIsQuick()
    {
        // These locals are captured by reference in the hooks; that works because the hooks run
        // inside Startup(), while this function is still active.
        QElapsedTimer clock;
        bool mainHiddenDuringSplash = false;
        bool splashGoneWhenMainShown = false;
        qint64 shownAfter = -1;
        StartupOptions options;
        options.splashMinimumMs = 400;
        // Called when the windows exist but the main one must not be visible yet. SplashForm is
        // tested first, so a missing splash gives false and not a crash.
        options.afterWindowsCreated = [&] {
            mainHiddenDuringSplash = SplashForm && SplashForm->isVisible() && !Form1->isVisible();
        };
        options.afterMainWindowShown = [&] {
            // Read before anything else in the hook, so that the time of the click below is not
            // counted.
            shownAfter = clock.elapsed();
            splashGoneWhenMainShown = SplashForm == nullptr && Form1->isVisible();
            QTest::mouseClick(Form1->LbSpeedButton4, Qt::LeftButton); // ВЫХОД
        };
        // Started right before Startup(), so the 400 ms are measured from the start of the whole
        // run and include the creation of the windows.
        clock.start();
        const int code = Startup(app(), options);
        QCOMPARE(code, 0);
        QVERIFY(mainHiddenDuringSplash);
        QVERIFY(splashGoneWhenMainShown);
        // Only a lower bound: a slow machine may show the window later than 400 ms, but never
        // sooner. The measured time is printed on failure.
        QVERIFY2(shownAfter >= 400, qPrintable(QString::number(shownAfter)));
        QCOMPARE(app().title(), QStringLiteral("Квилтон"));
        QCOMPARE(app().helpFile(), QStringLiteral("help.hlp"));
    }

    void splashGoesRightAfterSlowCreation()
    {
        QElapsedTimer clock;
        qint64 shownAfter = -1;
        StartupOptions options;
        // Half of the 1200 ms that creation takes below, so the minimum has long passed when
        // creation ends and the main window should follow at once. The upper limit of 1750 leaves
        // 550 ms for a slow machine.
        options.splashMinimumMs = 600;
        // Creation that outlasts the splash's time: no events are handled meanwhile.
        options.afterWindowsCreated = [] {
            QThread::msleep(1200);
        };
        options.afterMainWindowShown = [&] {
            shownAfter = clock.elapsed();
            Form1->close();
        };
        clock.start();
        QCOMPARE(Startup(app(), options), 0);
        // Had the splash waited its whole time again after creation, this would be 1800 or more.
        QVERIFY2(shownAfter >= 1200 && shownAfter < 1750, qPrintable(QString::number(shownAfter)));
    }

    void closingTheMainWindowWithInformationOpenEndsTheProgram()
    {
        bool infoShown = false;
        StartupOptions options;
        options.splashMinimumMs = 50;
        options.afterMainWindowShown = [&] {
            QTest::mouseClick(Form1->LbSpeedButton3, Qt::LeftButton); // О ПРОГРАММЕ
            // Noted before the close, because both window pointers are null by the time Startup()
            // returns.
            infoShown = Form2 && Form2->isVisible();
            Form1->close();
        };
        QCOMPARE(Startup(app(), options), 0);
        QVERIFY(infoShown);
        QVERIFY(Form1 == nullptr && Form2 == nullptr);
    }

    // The viewer is told to close once, when the message loop has ended.
    void theHelpViewerIsToldToCloseAtTheEnd()
    {
        // Starts at -1 so that a hook that never ran cannot pass for the expected count of 0.
        int closesWhileRunning = -1;
        StartupOptions options;
        options.splashMinimumMs = 50;
        options.afterMainWindowShown = [&] {
            QTest::mouseClick(Form1->LbSpeedButton2, Qt::LeftButton); // ПОМОЩЬ
            closesWhileRunning = recorders->help->closes;
            Form1->close();
        };
        QCOMPARE(Startup(app(), options), 0);
        QCOMPARE(recorders->help->requests.size(), 1);
        QCOMPARE(closesWhileRunning, 0);
        QCOMPARE(recorders->help->closes, 1);
    }

    void theHelpWindowGoesWithTheProgram()
    {
        auto owned = std::make_unique<DesktopHelpViewer>();
        // Ownership moves to Platform in the next line, so this plain pointer is the test's only
        // way to the viewer. It is used again after Startup(), which needs the viewer to outlive
        // the run.
        DesktopHelpViewer* viewer = owned.get();
        Platform::setHelpViewer(std::move(owned));
        // A QPointer turns null when its object is destroyed, so isNull() after the run shows that
        // the window was deleted and not merely hidden. helpShown proves that it was there in the
        // first place.
        QPointer<HelpWindow> help;
        bool helpShown = false;
        StartupOptions options;
        options.splashMinimumMs = 50;
        options.afterMainWindowShown = [&] {
            QTest::mouseClick(Form1->LbSpeedButton2, Qt::LeftButton); // ПОМОЩЬ
            help = viewer->window();
            helpShown = help && help->isVisible();
            QTest::mouseClick(Form1->LbSpeedButton4, Qt::LeftButton); // ВЫХОД
        };
        QCOMPARE(Startup(app(), options), 0);
        QVERIFY(helpShown);
        QVERIFY(help.isNull());
        QVERIFY(viewer->window() == nullptr);
    }

    // The help window is no main window: closing it leaves the program running.
    void closingTheHelpWindowLeavesTheProgramRunning()
    {
        auto owned = std::make_unique<DesktopHelpViewer>();
        DesktopHelpViewer* viewer = owned.get();
        Platform::setHelpViewer(std::move(owned));
        bool stillRunning = false;
        StartupOptions options;
        options.splashMinimumMs = 50;
        options.afterMainWindowShown = [&] {
            QTest::mouseClick(Form1->LbSpeedButton2, Qt::LeftButton); // ПОМОЩЬ
            viewer->window()->close();
            // Had closing the help window ended the message loop, this timer would not fire and
            // stillRunning would stay false. With Form1 as its context the call is also dropped if
            // that window is destroyed first.
            QTimer::singleShot(100, Form1, [&] {
                stillRunning = Form1->isVisible();
                Form1->close();
            });
        };
        QCOMPARE(Startup(app(), options), 0);
        QVERIFY(stillRunning);
    }

    void anErrorInStartupDestroysTheSplashAndEndsWithOne()
    {
        QPointer<TSplashForm> splash;
        StartupOptions options;
        options.splashMinimumMs = 50;
        // Throws while the splash exists and before the main window is shown, so no hook is needed
        // to close anything.
        options.afterWindowsCreated = [&] {
            splash = SplashForm;
            throw std::runtime_error("сбой при запуске");
        };
        // The exception leaves Startup() and RunGuarded turns it into the exit code 1. Both the
        // splash object and the global pointer to it must be gone by then.
        const int code = RunGuarded([&] { return Startup(app(), options); });
        QCOMPARE(code, 1);
        QVERIFY(splash.isNull());
        QVERIFY(SplashForm == nullptr);
    }
};

KVILTON_APPLICATION_TEST_MAIN(TestStartup)

#include "test_startup.moc"
