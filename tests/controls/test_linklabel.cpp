/*
 * Checks LinkLabel as a clickable label: its look, which mouse sequences count as a click, its
 * entered and left signals, and the hint shown while the pointer rests on it. Each test builds a
 * Fixture with a shown window, and most send single events straight to the link, so that every
 * step of a sequence can be chosen. The hint tests run on real timers and poll for the result.
 * They share the application's one QToolTip, so each sends a leave before its window goes.
 */
#include "LinkLabel.h"
#include "WidgetEvents.h"
#include "WindowFont.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

class TestLinkLabel : public QObject
{
    Q_OBJECT
private:
    // A shown window with the link and a plain label beside it.
    struct Fixture
    {
        QWidget window;
        LinkLabel* link = new LinkLabel(QStringLiteral("WWW: http://www.example.org"), &window);
        QLabel* other = new QLabel(QStringLiteral("Год: 2002"), &window);
        // Members are initialised in the order they are declared, so the spy has to stand after
        // the link it listens to. It counts from the start, before any event is sent.
        QSignalSpy clicked{link, &LinkLabel::clicked};
        Fixture()
        {
            window.resize(300, 100);
            link->setGeometry(10, 10, 180, 13);
            other->setGeometry(10, 40, 180, 13);
            window.show();
        }
    };

private slots:
    void lookOfALink()
    {
        Fixture f;
        QCOMPARE(f.link->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(f.link->font().underline());
        // A font set whole afterwards, as the windows set theirs, stays underlined.
        f.link->setFont(WindowFont(16));
        QVERIFY(f.link->font().underline());
        // The new size must have arrived too, so the underline cannot be kept by simply ignoring
        // the font.
        QCOMPARE(f.link->font().pixelSize(), 16);
    }

    void click_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<int>("clicks");
        // The link is 180 by 13 pixels. (5, 5) lies on it, (5, 30) is below its last row, 12, and
        // (-3, 5) is left of its first column.
        QTest::newRow("left press and release on the link") << Qt::LeftButton << QPoint(5, 5) << 1;
        QTest::newRow("released below the link") << Qt::LeftButton << QPoint(5, 30) << 0;
        QTest::newRow("released left of the link") << Qt::LeftButton << QPoint(-3, 5) << 0;
        QTest::newRow("right button") << Qt::RightButton << QPoint(5, 5) << 0;
        QTest::newRow("middle button") << Qt::MiddleButton << QPoint(5, 5) << 0;
    }
    void click()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, releaseAt);
        QFETCH(int, clicks);
        Fixture f;
        // The last two arguments are the button that changed and the buttons held afterwards. That
        // is the same button twice for a press, and none held after a release.
        SendMouse(f.link, QEvent::MouseButtonPress, {5, 5}, button, button);
        SendMouse(f.link, QEvent::MouseButtonRelease, releaseAt, button, Qt::NoButton);
        QCOMPARE(f.clicked.count(), clicks);
    }

    void releaseWithoutAPressIsNoClick()
    {
        Fixture f;
        SendMouse(f.link, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(f.clicked.count(), 0);
        // Nor does a press whose release went elsewhere count for a later release.
        SendMouse(f.link, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        // The link ends at row 12, so this release falls outside. It must still use up the press,
        // or the next release at (5, 5) would be counted as a click.
        SendMouse(f.link, QEvent::MouseButtonRelease, {5, 40}, Qt::LeftButton, Qt::NoButton);
        SendMouse(f.link, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(f.clicked.count(), 0);
    }

    void doubleClickIsOneClick()
    {
        Fixture f;
        // What a double click delivers to a widget: press, release, double click, release.
        QTest::mousePress(f.link, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(f.link, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseDClick(f.link, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(f.link, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.clicked.count(), 1);
    }

    void clickWithoutTheMouse()
    {
        Fixture f;
        // The signal must come from the call alone, with no press or position to go by.
        f.link->click();
        QCOMPARE(f.clicked.count(), 1);
    }

    void enterAndLeaveAreTold()
    {
        Fixture f;
        QStringList told;
        connect(f.link, &LinkLabel::entered, this, [&] { told << QStringLiteral("entered"); });
        connect(f.link, &LinkLabel::left, this, [&] { told << QStringLiteral("left"); });
        SendEnter(f.link);
        SendLeave(f.link);
        // The whole list is compared, so a signal told twice or in the wrong order fails as well
        // as a missing one.
        QCOMPARE(told, (QStringList{"entered", "left"}));
        QCOMPARE(f.clicked.count(), 0);
    }

    void hintAfterRestingGoesOnLeaving()
    {
        Fixture f;
        // The numbers are milliseconds: a pause of 100 before the hint appears, then up to 5000 of
        // showing it.
        f.link->setHint(QStringLiteral("Сайт"), 100, 5000);
        SendEnter(f.link);
        // Directly after the enter the pause is still running, so nothing may show yet.
        QVERIFY(!QToolTip::isVisible());
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Сайт"));
        SendLeave(f.link);
        // Polled rather than checked at once, because a tooltip may take a moment to close after
        // it is told to.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void hintGoesByItself()
    {
        Fixture f;
        f.link->setHint(QStringLiteral("Сайт"), 50, 300);
        SendEnter(f.link);
        QTRY_VERIFY(QToolTip::isVisible());
        // No leave has been sent yet, so only the 300 ms limit can have closed the hint.
        QTRY_VERIFY(!QToolTip::isVisible());
        SendLeave(f.link);
    }

    void noHint_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("pressBeforeThePause");
        QTest::newRow("a press before the pause ends") << "Сайт" << true;
        QTest::newRow("a link without a hint") << "" << false;
    }
    void noHint()
    {
        QFETCH(QString, hint);
        QFETCH(bool, pressBeforeThePause);
        Fixture f;
        f.link->setHint(hint, 100, 5000);
        SendEnter(f.link);
        // A right press makes no click, yet it too must call off the waiting hint.
        if (pressBeforeThePause)
            SendMouse(f.link, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
        // 300 ms lies between the pause of 100 and the showing time of 5000, so a hint that had
        // wrongly appeared would still be up at the check.
        QTest::qWait(300); // well past the pause
        QVERIFY(!QToolTip::isVisible());
        SendLeave(f.link);
    }
};

QTEST_MAIN(TestLinkLabel)
#include "test_linklabel.moc"
