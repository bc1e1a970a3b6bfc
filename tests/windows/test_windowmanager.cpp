#include "ApplicationTestMain.h"
#include "PanelView.h"
#include "Recorders.h"
#include "TLbSpeedButton.h"
#include "TestHome.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

// How long the window manager may take to act on what it was asked.
constexpr int kWindowManagerTime = 5000;

PanelView::Window windowOf(const QWidget* widget)
{
    return PanelView::Window(widget->winId());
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
