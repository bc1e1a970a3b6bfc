#include "ApplicationTestMain.h"
#include "PanelView.h"
#include "Recorders.h"
#include "SPLASH.h"
#include "Startup.h"
#include "TLbSpeedButton.h"
#include "TestHome.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// How long the window manager may take to act on what it was asked.
constexpr int kWindowManagerTime = 5000;

PanelView::Window windowOf(const QWidget* widget)
{
    return PanelView::Window(widget->winId());
}

// Waits for the window manager without handling any of the program's events, as start-up does
// while the splash is up: the window manager is another process and needs none of them.
void waitWithoutEvents(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < kWindowManagerTime)
        QThread::msleep(20);
}

} // namespace

// The windows on a real X display under a window manager (openbox), seen as a panel sees them.
// CTest runs this under tests/support/under-openbox.sh.
class TestWindowManager : public QObject
{
    Q_OBJECT

    TestHome home;
    std::unique_ptr<Recorders> recorders;
    PanelView panel;

    static TApplication& app() { return *TApplication::instance(); }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(panel.isConnected());
        QVERIFY(panel.windowManagerRuns());
    }

    void init() { recorders = std::make_unique<Recorders>(); }

    // The program's taskbar entry is the splash's while the splash is up; it goes when the splash's
    // hiding begins, while the splash still waits out its time on the screen, and comes back with
    // the main window.
    void taskbarEntryDuringTheSplash()
    {
        PanelView::Window splash = 0;
        QList<PanelView::Window> whileUp;
        QString titleWhileUp;
        QRect placeWhileUp;
        QList<QByteArray> typesWhileUp;
        QList<PanelView::Window> whileWaiting{0};
        QList<QByteArray> statesWhileWaiting;
        bool splashOnScreenWhileWaiting = false;
        QList<PanelView::Window> withTheMainWindow;
        PanelView::Window mainWindow = 0;
        bool splashGone = false;
        StartupOptions options;
        // Long enough for the window manager to act on the hiding while the splash waits.
        options.splashMinimumMs = 2000;
        options.afterWindowsCreated = [&] {
            splash = windowOf(SplashForm);
            waitWithoutEvents([&] { return !panel.taskbarEntries().isEmpty(); });
            whileUp = panel.taskbarEntries();
            titleWhileUp = panel.title(splash);
            placeWhileUp = panel.place(splash);
            typesWhileUp = panel.windowTypes(splash);
            // The first event handled once the hiding has begun.
            QTimer::singleShot(0, [&] {
                waitWithoutEvents([&] { return panel.taskbarEntries().isEmpty(); });
                whileWaiting = panel.taskbarEntries();
                statesWhileWaiting = panel.states(splash);
                splashOnScreenWhileWaiting =
                    SplashForm && SplashForm->isVisible() && panel.clients().contains(splash);
            });
        };
        options.afterMainWindowShown = [&] {
            mainWindow = windowOf(Form1);
            (void)QTest::qWaitFor([&] { return !panel.taskbarEntries().isEmpty(); }, kWindowManagerTime);
            withTheMainWindow = panel.taskbarEntries();
            splashGone = !panel.clients().contains(splash);
            Form1->close();
        };
        QCOMPARE(Startup(app(), options), 0);
        QCOMPARE(whileUp, QList<PanelView::Window>{splash});
        QCOMPARE(titleWhileUp, QStringLiteral("Квилтон"));
        // As an ordinary window it is still where it puts itself: in the middle of the screen.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(placeWhileUp, QRect(QPoint((screen.width() - 470) / 2, (screen.height() - 191) / 2),
                                     QSize(470, 191)));
        QVERIFY(typesWhileUp.contains("_NET_WM_WINDOW_TYPE_NORMAL"));
        QVERIFY(!typesWhileUp.contains("_NET_WM_WINDOW_TYPE_SPLASH"));
        QCOMPARE(whileWaiting, QList<PanelView::Window>{});
        QVERIFY(statesWhileWaiting.contains("_NET_WM_STATE_SKIP_TASKBAR"));
        QVERIFY(splashOnScreenWhileWaiting);
        QCOMPARE(withTheMainWindow, QList<PanelView::Window>{mainWindow});
        QVERIFY(splashGone);
    }

    // О ПРОГРАММЕ brings the information window back when the window manager has minimised it,
    // where it was, in front and active. (Openbox minimises the main window with it, as it does
    // with every window and those transient for it, and brings both back.)
    void aboutRestoresTheMinimisedInformationWindow()
    {
        TForm1 form1;
        Form1 = &form1;
        TForm2* form2 = new TForm2(&form1);
        Form2 = form2;
        const auto forget = qScopeGuard([] {
            Form2 = nullptr;
            Form1 = nullptr;
        });
        form1.show();
        QVERIFY(QTest::qWaitForWindowActive(&form1));
        QTest::mouseClick(form1.LbSpeedButton3, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(form2));
        QTRY_COMPARE_WITH_TIMEOUT(panel.activeWindow(), windowOf(form2), kWindowManagerTime);
        const QPoint left = form2->pos();

        panel.askToMinimise(windowOf(form2));
        QTRY_VERIFY_WITH_TIMEOUT(form2->isMinimized(), kWindowManagerTime);
        QVERIFY(panel.states(windowOf(form2)).contains("_NET_WM_STATE_HIDDEN"));

        QTest::mouseClick(form1.LbSpeedButton3, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.states(windowOf(form2)).contains("_NET_WM_STATE_HIDDEN"),
                                 kWindowManagerTime);
        QTRY_VERIFY_WITH_TIMEOUT(!form2->isMinimized(), kWindowManagerTime);
        QTRY_COMPARE_WITH_TIMEOUT(panel.activeWindow(), windowOf(form2), kWindowManagerTime);
        QVERIFY(form2->isActiveWindow());
        QCOMPARE(form2->pos(), left);
    }
};

KVILTON_APPLICATION_TEST_MAIN(TestWindowManager)
#include "test_windowmanager.moc"
