#include "Recorders.h"
#include "Startup.h"
#include "TApplication.h"
#include "TSpinEdit.h"
#include "TestHome.h"
#include "Unit1.h"
#include "Unit4.h"
#include "WindowPlacement.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

constexpr int kCompositorTime = 10000;

// Whether a window is on the screen as the compositor has it.
bool Exposed(const QWidget* window)
{
    return window->windowHandle() && window->windowHandle()->isExposed();
}

} // namespace

// The program on a Wayland session, started as main() starts it: weston's headless compositor
// with XWayland (tests/support/under-weston.sh), the platform left to the program (through
// XWayland) or chosen by the user as "wayland" (natively).
class TestWayland : public QObject
{
    Q_OBJECT

    const SessionEnvironment session;
    std::unique_ptr<TestHome> home;

public:
    explicit TestWayland(SessionEnvironment started) : session(std::move(started)) {}

private slots:
    void initTestCase()
    {
        QVERIFY2(!session.waylandDisplay.isEmpty(), "run under tests/support/under-weston.sh");
        home = std::make_unique<TestHome>();
        QVERIFY(home->isValid());
    }

    void cleanupTestCase() { home.reset(); }

    // Left to the program, a session with XWayland runs through it; the user's choice stands.
    void platformAsChosen()
    {
        if (session.qpaPlatform.isEmpty())
            QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        else
            QCOMPARE(QGuiApplication::platformName().toUtf8(), session.qpaPlatform);
    }

    // A real start: the main window comes on the screen; the numbering window opens with its title
    // whole, Esc closes it, and the keyboard goes back to the main window where the compositor gives
    // any window the keyboard.
    void startsAndItsWindowsWork()
    {
        const Recorders recorders;
        bool checked = false;
        bool noKeyboard = false;
        StartupOptions options;
        options.splashMinimumMs = 0;
        options.afterMainWindowShown = [&] {
            const auto closing = qScopeGuard([] { Form1->close(); });
            QTRY_VERIFY_WITH_TIMEOUT(Exposed(Form1), kCompositorTime);
            Form1->N12->trigger();
            TForm4* numbering = Form1->Form4;
            QTRY_VERIFY_WITH_TIMEOUT(Exposed(numbering), kCompositorTime);
            if (OnNativeWayland()) {
                // Qt draws the title bar: its title stands in the middle with the window's buttons
                // (three of 18 pixels and 5 between, 8 from the edge, 5 of frame) on either side.
                QFont bold = QGuiApplication::font();
                bold.setBold(true);
                const int buttons = 3 * (18 + 5) + 8 + 5;
                const int title = QFontMetrics(bold).horizontalAdvance(numbering->windowTitle());
                QVERIFY2(
                    numbering->width() >= title + 2 * buttons,
                    qPrintable(QStringLiteral("%1 for a title of %2").arg(numbering->width()).arg(title)));
            }
            // The compositor gives the keyboard where it has one (a seat) to give.
            numbering->activateWindow();
            const bool keyboard = QTest::qWaitFor([&] { return numbering->isActiveWindow(); }, 3000);
            // Esc as the window takes it; the key's release would reach the field's input method,
            // which Qt's Wayland client asks of a seat that a compositor without one lacks.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(numbering, &escape);
            QVERIFY(!numbering->isVisible());
            // Natively the program gives it back; through XWayland that is the X window manager's
            // (weston's takes no client's request for it).
            if (keyboard && OnNativeWayland())
                QTRY_VERIFY_WITH_TIMEOUT(Form1->isActiveWindow(), kCompositorTime);
            else if (!keyboard)
                noKeyboard = true;
            checked = true;
        };
        QCOMPARE(Startup(*TApplication::instance(), options), 0);
        QVERIFY(checked);
        if (noKeyboard)
            QSKIP("the compositor gave no window the keyboard (it has no seat): the focus after the "
                  "numbering window was not followed");
    }
};

int main(int argc, char** argv)
{
    // As main() starts the program: the platform chosen from the session first.
    const SessionEnvironment session = SessionEnvironment::current();
    PlatformArguments arguments(argc, argv, ChoosePlatform(session));
    TApplication app(arguments.argc(), arguments.argv());
    TestWayland test(session);
    return QTest::qExec(&test, arguments.argc(), arguments.argv());
}

#include "test_wayland.moc"
