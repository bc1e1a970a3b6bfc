/*
 * Drives TSplashForm through its controls and events, checking its look, its minimum time on the
 * screen and its web link. A test passes Long when the timer must still be running at its checks,
 * and Short when the timer has to run out during the test. The tests of the wait share one device:
 * a zero-delay timer is queued just before hide(), so its callback can run only if hide() itself
 * handles events. Addresses opened by a click are read back from the Recorders object created at
 * the start of such a test.
 */
#include "CubePicture.h"
#include "LinkLabel.h"
#include "Maker.h"
#include "Recorders.h"
#include "SPLASH.h"
#include "TLMDLEDLabel.h"
#include "TextInk.h"
#include "WindowFont.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

const QColor Orange(255, 153, 0);
const QColor Black(0, 0, 0);
const QColor Lime(0, 255, 0);
const QColor Maroon(128, 0, 0);
constexpr int Long = 60000; // a minimum time that no test waits out
constexpr int Short = 150;

// An unknown name gives nullptr, which rows() turns into a failed check before it touches the
// label.
QLabel* labelNamed(TSplashForm& splash, const QString& name)
{
    const QList<std::pair<QString, QLabel*>> labels = {
        {QStringLiteral("Label1"), splash.Label1},
        {QStringLiteral("Label2"), splash.Label2},
        {QStringLiteral("Label3"), splash.Label3},
        {QStringLiteral("Label4"), splash.Label4},
    };
    for (const auto& [labelName, label] : labels) {
        if (labelName == name)
            return label;
    }
    return nullptr;
}

// A failed QVERIFY here leaves only this helper: the test is marked as failed, but its caller goes
// on with the next line.
void showSplash(TSplashForm& splash)
{
    splash.show();
    splash.repaint();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
}

} // namespace

class TestSplash : public QObject
{
    Q_OBJECT
private slots:
    void window()
    {
        TSplashForm splash(Long);
        QVERIFY(splash.isWindow());
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        // An ordinary window, so that panels give it the program's taskbar entry (the test under
        // a window manager shows that).
        QCOMPARE(splash.windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QCOMPARE(splash.windowTitle(), QStringLiteral("Квилтон"));
        QVERIFY(!splash.windowIcon().isNull());
        QCOMPARE(splash.size(), QSize(470, 191));
        QCOMPARE(splash.minimumSize(), splash.maximumSize());
        QVERIFY(!splash.testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(splash.font().pixelSize(), 11);
        const QRect screen = splash.screen()->geometry();
        // Halves round down: on a 1920 by 1080 screen at the origin the window stands at (725,
        // 444). Adding left() and top() keeps this right for a screen that starts elsewhere.
        QCOMPARE(splash.pos(), QPoint(screen.left() + (screen.width() - 470) / 2,
                                      screen.top() + (screen.height() - 191) / 2));
    }

    void pictures()
    {
        TSplashForm splash(Long);
        QCOMPARE(splash.Image1->geometry(), QRect(0, 0, 470, 191));
        QCOMPARE(splash.Image2->geometry(), QRect(2, 2, 180, 185));
        QCOMPARE(splash.Image2->pixmap().toImage(), CubePicture(QSize(180, 185)));

        // grab() renders the window with its children into a pixmap, so the window need not be
        // shown.
        const QImage image = splash.grab().toImage();
        auto at = [&](int x, int y) {
            return image.pixelColor(x, y).toRgb();
        };
        // The one-pixel black frame round the orange field.
        for (const QPoint& p : {QPoint(0, 0), QPoint(235, 0), QPoint(469, 0), QPoint(0, 95), QPoint(469, 95),
                                QPoint(0, 190), QPoint(235, 190), QPoint(469, 190)})
            QCOMPARE(at(p.x(), p.y()), Black);
        // These are the corners just inside the frame of the 470 by 191 window; a frame two pixels
        // wide would turn them black.
        QCOMPARE(at(1, 1), Orange);
        QCOMPARE(at(468, 189), Orange);
        QCOMPARE(at(250, 120), Orange);
        // The LED display, black with the L's upper left segment lit.
        QCOMPARE(at(277, 137), Black);
        QCOMPARE(at(277 + 2, 137 + 5), Lime);
    }

    void ledDisplay()
    {
        TSplashForm splash(Long);
        QCOMPARE(splash.LMDLEDLabel1->geometry(), QRect(277, 137, 185, 30));
        QCOMPARE(splash.LMDLEDLabel1->caption(), QStringLiteral("LOADING..."));
    }

    void rows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("link");
        QTest::addColumn<QColor>("colour"); // invalid: the window-text colour
        QTest::newRow("maker's name")
            << "Label1" << QRect(176, 6, 286, 24) << Maker::fullName() << 20 << true << false << Black;
        QTest::newRow("web address") << "Label3" << QRect(230, 46, 160, 20) << QUrl(Maker::homeSite()).host()
                                     << 16 << false << true << QColor();
        QTest::newRow("year") << "Label4" << QRect(302, 78, 32, 13) << "2002 г" << 11 << false << false
                              << QColor();
        QTest::newRow("legal notice")
            << "Label2" << QRect(258, 170, 204, 13) << Maker::legalNotice() << 11 << false << false << Maroon;
    }
    void rows()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(bool, link);
        QFETCH(QColor, colour);
        TSplashForm splash(Long);
        const QLabel* label = labelNamed(splash, name);
        QVERIFY(label);
        QCOMPARE(label->geometry(), geometry);
        QCOMPARE(label->text(), text);
        // Guards the data: with an empty expected text, an empty label would pass both the
        // comparison above and the ink check below.
        QVERIFY(!text.isEmpty());
        QCOMPARE(label->font().family(), WindowFont().family());
        QCOMPARE(label->font().pixelSize(), pixelSize);
        QCOMPARE(label->font().bold(), bold);
        QCOMPARE(label->font().underline(), link);
        QCOMPARE(label->cursor().shape(), link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 colour.isValid() ? colour : QApplication::palette().color(QPalette::WindowText));
        // The text's ink fits its box, so nothing of it is cut off.
        QVERIFY2(InkRight(text, label->font()) < geometry.width(), qPrintable(text));
    }

    void timerStartsWithTheWindow_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("interval");
        QTest::newRow("default minimum time") << -1 << 3500;
        QTest::newRow("given minimum time") << 1234 << 1234;
    }
    void timerStartsWithTheWindow()
    {
        QFETCH(int, given);
        QFETCH(int, interval);
        // A negative value selects the constructor without an argument, so the -1 row tests the
        // default of 3500 ms.
        const std::unique_ptr<TSplashForm> splash(given < 0 ? new TSplashForm : new TSplashForm(given));
        // The window has not been shown yet, so the minimum time counts from construction, not
        // from show().
        QVERIFY(splash->Timer1->isActive());
        QVERIFY(splash->Timer1->isSingleShot());
        QCOMPARE(splash->Timer1->timerType(), Qt::PreciseTimer); // never early: the time is a minimum
        QCOMPARE(splash->Timer1->interval(), interval);
        QVERIFY(!splash->FormCloseQuery());
    }

    void closeRefusedWhileTheTimerRuns()
    {
        TSplashForm splash(Long);
        showSplash(splash);
        QVERIFY(!splash.close());
        QVERIFY(splash.isVisible());
        // A close request from outside, as the window manager's close command sends it.
        QCloseEvent request;
        QCoreApplication::sendEvent(&splash, &request);
        // A QCloseEvent starts out accepted, so a false flag here means that the window refused it
        // explicitly.
        QVERIFY(!request.isAccepted());
        QVERIFY(splash.isVisible());
    }

    void closeAllowedOnceTheTimerHasTicked()
    {
        TSplashForm splash(Short);
        showSplash(splash);
        // Runs the event loop until the single-shot timer has fired, which is what makes it
        // inactive.
        QTRY_VERIFY(!splash.Timer1->isActive());
        QVERIFY(splash.FormCloseQuery());
        QVERIFY(splash.close());
        QVERIFY(!splash.isVisible());
    }

    void hidingWaitsForTheTimer()
    {
        Recorders recorders;
        TSplashForm splash(Short);
        showSplash(splash);
        bool shownDuringWait = false;
        bool timerRanDuringWait = false;
        // Nothing between this line and hide() runs the event loop, so the callback runs inside
        // the wait. If hide() returned at once, both flags would stay false. The window must also
        // be exposed within Short, or the timer would have stopped already.
        QTimer::singleShot(0, &splash, [&] {
            shownDuringWait = splash.isVisible();
            timerRanDuringWait = splash.Timer1->isActive();
        });
        splash.hide();
        QVERIFY2(shownDuringWait, "the window stays on the screen while it waits");
        QVERIFY(timerRanDuringWait);
        QVERIFY(!splash.Timer1->isActive());
        QVERIFY(!splash.isVisible());
    }

    void hidingAfterTheTimerDoesNotWait()
    {
        TSplashForm splash(Short);
        showSplash(splash);
        QTRY_VERIFY(!splash.Timer1->isActive());
        bool handledEvents = false;
        // Here the queued callback must not run: the flag is read before the test returns to the
        // event loop.
        QTimer::singleShot(0, &splash, [&] { handledEvents = true; });
        splash.hide();
        QVERIFY(!splash.isVisible());
        QVERIFY2(!handledEvents, "no wait, so no events handled on the way");
    }

    void clickDuringTheWaitOpensTheAddress()
    {
        Recorders recorders;
        TSplashForm splash(Short);
        showSplash(splash);
        QStringList openedDuringWait;
        bool stillWaiting = false;
        QTimer::singleShot(0, &splash, [&] {
            QTest::mouseClick(splash.Label3, Qt::LeftButton, {}, QPoint(5, 5));
            // Copied inside the callback, so an address opened only after the wait would not
            // count. The last check of the test then shows that the end of the wait opened nothing
            // more.
            openedDuringWait = recorders.shell->opened;
            stillWaiting = splash.isVisible() && splash.Timer1->isActive();
        });
        splash.hide();
        QCOMPARE(openedDuringWait, QStringList{Maker::homeSite()});
        QVERIFY2(stillWaiting, "the click does not end the wait");
        QVERIFY(!splash.Timer1->isActive());
        QVERIFY(!splash.isVisible());
        QCOMPARE(recorders.shell->opened, QStringList{Maker::homeSite()});
    }

    void onlyALeftClickOpens()
    {
        Recorders recorders;
        TSplashForm splash(Long);
        showSplash(splash);
        QTest::mouseClick(splash.Label3, Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(recorders.shell->opened.isEmpty());
        QTest::mouseClick(splash.Label4, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(recorders.shell->opened.isEmpty());
        // The handler is called directly. One address in the list afterwards is its own, since the
        // two clicks above added none.
        splash.Label3Click();
        QCOMPARE(recorders.shell->opened, QStringList{Maker::homeSite()});
    }

    void startUpSequence()
    {
        // On the heap because the test deletes it itself, to see that destruction clears the
        // global SplashForm pointer.
        auto* splash = new TSplashForm(Short);
        SplashForm = splash;
        splash->show();
        splash->repaint();
        // No event loop runs between show() and this call, so hide() alone has to keep the window
        // up until the timer ends.
        splash->hide();
        QVERIFY(!splash->Timer1->isActive());
        delete splash;
        QCOMPARE(SplashForm, nullptr);
    }
};

// The .moc include below has to stay: a Q_OBJECT class defined in a .cpp file gets its meta-object
// code compiled through it.
QTEST_MAIN(TestSplash)
#include "test_splash.moc"
