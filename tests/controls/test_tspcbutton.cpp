/*
 * Checks a bevelled push button through its pixels and its reaction to the mouse. Each test builds
 * its own fixture, a window holding one button, so no pressed state carries over from one to the
 * next. The shade arithmetic is tested by itself, then the place of each shade on the edges,
 * raised and pressed, and the caption's shift by one pixel. The remaining tests send presses,
 * moves, releases and a hide, and watch isDown() together with the count of clicked signals.
 */
#include "TSPCButton.h"

#include "WidgetEvents.h"
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include <QTest>

namespace {

const QColor Orange(255, 153, 0);
// These three are the shades of Orange at contrast 60, written out so that the pixel tests don't
// depend on shadesFor. For the green part, 153: light is 244.8, so 245; dark is 61.2, so 61; mid
// is 107.1, so 107.
const QColor Light(255, 245, 0);
const QColor Dark(102, 61, 0);
const QColor Mid(178, 107, 0);
constexpr int Width = 89;
constexpr int Height = 25;

QColor pixel(const QImage& image, const QPoint& at)
{
    return image.pixelColor(at).toRgb();
}

// The box round the caption's ink: pixels that are none of the button's four colours.
QRect captionBox(const QImage& image)
{
    // Starts out null, and uniting a null rectangle with another gives the other, so the first ink
    // pixel becomes the box. Without any ink the result stays empty, which captionPlacement checks
    // for.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = pixel(image, {x, y});
            // The soft edges of the letters count as ink too, being blends that as a rule match
            // none of the four colours.
            if (c != Orange && c != Light && c != Dark && c != Mid)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

class TestTSPCButton : public QObject
{
    Q_OBJECT
private:
    // The information window's close button, in a window of its own colour.
    struct Fixture
    {
        QWidget window;
        // Must stay below window: members are initialised in the order they are declared, and the
        // button needs its parent. The window also deletes it.
        TSPCButton* button = new TSPCButton(&window);
        Fixture()
        {
            window.resize(200, 100);
            button->setGeometry(20, 30, Width, Height);
            button->setCaption(QStringLiteral("ЗАКРЫТЬ"));
            button->setFaceColor(Orange);
            // With this contrast and the face above, the button is painted in exactly Light, Dark
            // and Mid.
            button->setBorderContrast(60);
        }
    };

private slots:
    void shades_data()
    {
        QTest::addColumn<QColor>("face");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<QColor>("mid");
        // Light is the face times 100 + contrast per cent, capped at 255; dark takes 100 -
        // contrast, mid 100 - contrast div 2. Here a red of 255 gives 408, capped to 255, then
        // 102, and 178.5, which becomes 178.
        QTest::newRow("orange at 60: light capped, mid's 178.5 goes down to the even 178")
            << Orange << 60 << Light << Dark << Mid;
        // 25 gives 27.5 and 22.5, which become 28 and 22; 15 gives 16.5 and 13.5, which become 16
        // and 14. Rounding halves always up, or always away from zero, would fail here.
        QTest::newRow("halves go to the even neighbour, up or down")
            << QColor(25, 15, 35) << 10 << QColor(28, 16, 38) << QColor(22, 14, 32) << QColor(24, 14, 33);
        // 25 div 2 is 12, so mid is 88 per cent and 200 becomes 176. An exact half of 12.5 would
        // give 175.
        QTest::newRow("odd contrast: mid takes the contrast div 2")
            << QColor(200, 100, 50) << 25 << QColor(250, 125, 62) << QColor(150, 75, 38)
            << QColor(176, 88, 44);
        QTest::newRow("white: light stays at 255") << QColor(255, 255, 255) << 60 << QColor(255, 255, 255)
                                                   << QColor(102, 102, 102) << QColor(178, 178, 178);
        QTest::newRow("black stays black")
            << QColor(0, 0, 0) << 60 << QColor(0, 0, 0) << QColor(0, 0, 0) << QColor(0, 0, 0);
        QTest::newRow("no contrast: every shade is the face")
            << QColor(10, 20, 30) << 0 << QColor(10, 20, 30) << QColor(10, 20, 30) << QColor(10, 20, 30);
        QTest::newRow("full contrast: dark is black, mid is half")
            << QColor(100, 51, 3) << 100 << QColor(200, 102, 6) << QColor(0, 0, 0) << QColor(50, 26, 2);
    }
    void shades()
    {
        QFETCH(QColor, face);
        QFETCH(int, contrast);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        QFETCH(QColor, mid);
        const TSPCButton::Shades shades = TSPCButton::shadesFor(face, contrast);
        QCOMPARE(shades.light, light);
        QCOMPARE(shades.dark, dark);
        QCOMPARE(shades.mid, mid);
    }

    void bevel_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        // Pixels count from 0, so the last column is 88 and the last row 24.
        const int r = Width - 1;  // the right edge
        const int b = Height - 1; // the bottom edge
        QTest::newRow("raised: top left corner light") << false << QPoint(0, 0) << Light;
        QTest::newRow("raised: top edge light to the last but one pixel")
            << false << QPoint(r - 1, 0) << Light;
        QTest::newRow("raised: left edge light to the last but one pixel")
            << false << QPoint(0, b - 1) << Light;
        QTest::newRow("raised: dark owns the top right corner") << false << QPoint(r, 0) << Dark;
        QTest::newRow("raised: dark owns the bottom left corner") << false << QPoint(0, b) << Dark;
        QTest::newRow("raised: right edge dark") << false << QPoint(r, 12) << Dark;
        QTest::newRow("raised: bottom edge dark") << false << QPoint(40, b) << Dark;
        QTest::newRow("raised: bottom right corner dark") << false << QPoint(r, b) << Dark;
        QTest::newRow("raised: mid one pixel inside the right edge") << false << QPoint(r - 1, 1) << Mid;
        QTest::newRow("raised: mid one pixel inside the bottom edge") << false << QPoint(1, b - 1) << Mid;
        QTest::newRow("raised: mid inner corner") << false << QPoint(r - 1, b - 1) << Mid;
        QTest::newRow("raised: face inside the top left") << false << QPoint(1, 1) << Orange;
        QTest::newRow("raised: face next to the mid line") << false << QPoint(r - 2, b - 2) << Orange;
        // Pressed is not just raised with the colours swapped. Mid now forms the outer right and
        // bottom edges as well as the inner top and left lines, and the face reaches up to the
        // right and bottom edges with no inner line there.
        QTest::newRow("pressed: top left corner dark") << true << QPoint(0, 0) << Dark;
        QTest::newRow("pressed: top edge dark") << true << QPoint(r - 1, 0) << Dark;
        QTest::newRow("pressed: left edge dark") << true << QPoint(0, b - 1) << Dark;
        QTest::newRow("pressed: mid one pixel inside the top edge") << true << QPoint(r - 1, 1) << Mid;
        QTest::newRow("pressed: mid one pixel inside the left edge") << true << QPoint(1, b - 1) << Mid;
        QTest::newRow("pressed: mid inner corner") << true << QPoint(1, 1) << Mid;
        QTest::newRow("pressed: right edge mid") << true << QPoint(r, 12) << Mid;
        QTest::newRow("pressed: bottom edge mid") << true << QPoint(40, b) << Mid;
        QTest::newRow("pressed: mid owns the top right corner") << true << QPoint(r, 0) << Mid;
        QTest::newRow("pressed: mid owns the bottom left corner") << true << QPoint(0, b) << Mid;
        QTest::newRow("pressed: face from two pixels in") << true << QPoint(2, 2) << Orange;
        QTest::newRow("pressed: face up to the inner right and bottom")
            << true << QPoint(r - 1, b - 1) << Orange;
    }
    void bevel()
    {
        QFETCH(bool, pressed);
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        Fixture f;
        if (pressed) {
            QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(40, 12));
            // A press that did not register fails here, and not later as a puzzling colour
            // mismatch.
            QVERIFY(f.button->isDown());
        }
        QCOMPARE(pixel(f.button->grab().toImage(), at), colour);
    }

    void captionPlacement()
    {
        Fixture f;
        const QRect raised = captionBox(f.button->grab().toImage());
        QVERIFY(!raised.isEmpty());
        // Centred across, give or take the glyphs' side bearings.
        const int leftGap = raised.left();
        // right() is the last ink column, so the gap is counted from column 88; on the left, the
        // column number is the gap itself.
        const int rightGap = Width - 1 - raised.right();
        QVERIFY2(qAbs(leftGap - rightGap) <= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(leftGap).arg(rightGap)));
        // The text line starts at height - height div 2 - text height div 2 - 2.
        const QFontMetrics fm(f.button->font());
        // Both divisions drop the remainder. With a font height of 16 the line starts at 25 - 12 -
        // 8 - 2 = 3.
        const int lineTop = Height - Height / 2 - fm.height() / 2 - 2;
        // Ink rarely fills its line from top to bottom, so the test only asks that it lies within
        // the line.
        QVERIFY(raised.top() >= lineTop);
        QVERIFY(raised.bottom() < lineTop + fm.height());

        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(40, 12));
        const QRect pressed = captionBox(f.button->grab().toImage());
        // Equal rectangles mean that the ink kept its size and moved one pixel right and one down.
        QCOMPARE(pressed, raised.translated(1, 1));
    }

    void clickOnRelease()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QSignalSpy clicked(f.button, &TSPCButton::clicked);
        bool downInHandler = false;
        // isDown() is sampled inside the handler because it is false again once the release is
        // over, when the order could no longer be told.
        connect(f.button, &TSPCButton::clicked, f.button, [&] { downInHandler = f.button->isDown(); });

        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(40, 12));
        QVERIFY(f.button->isDown());
        QCOMPARE(clicked.count(), 0);
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(40, 12));
        QCOMPARE(clicked.count(), 1);
        QVERIFY2(downInHandler, "the handler runs before the raised look comes back");
        QVERIFY(!f.button->isDown());
    }

    void releaseOutsideIsNoClick()
    {
        Fixture f;
        QSignalSpy clicked(f.button, &TSPCButton::clicked);
        SendMouse(f.button, QEvent::MouseButtonPress, {40, 12}, Qt::LeftButton, Qt::LeftButton);
        // The last two arguments are the button that changed and the buttons held: a move changes
        // none while the left one stays down. Column 94 lies beyond the last one, 88.
        SendMouse(f.button, QEvent::MouseMove, {Width + 5, 12}, Qt::NoButton, Qt::LeftButton);
        SendMouse(f.button, QEvent::MouseButtonRelease, {Width + 5, 12}, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!f.button->isDown());
    }

    void leaveAndComeBackWhileHeld()
    {
        Fixture f;
        QSignalSpy clicked(f.button, &TSPCButton::clicked);
        SendMouse(f.button, QEvent::MouseButtonPress, {40, 12}, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(f.button->isDown());
        // Three pixels above the button. While the left button is held, the look follows the
        // pointer: raised outside, pressed again on return, without a new press.
        SendMouse(f.button, QEvent::MouseMove, {40, -3}, Qt::NoButton, Qt::LeftButton);
        QVERIFY(!f.button->isDown());
        // The corner pixel is light when raised and dark when pressed, so it shows that the
        // painting agrees with isDown().
        QCOMPARE(pixel(f.button->grab().toImage(), {0, 0}), Light);
        SendMouse(f.button, QEvent::MouseMove, {41, 13}, Qt::NoButton, Qt::LeftButton);
        QVERIFY(f.button->isDown());
        QCOMPARE(pixel(f.button->grab().toImage(), {0, 0}), Dark);
        SendMouse(f.button, QEvent::MouseButtonRelease, {41, 13}, Qt::LeftButton, Qt::NoButton);
        // Leaving on the way does not cancel the press: only where the release lands decides, and
        // it gives one click.
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!f.button->isDown());
    }

    void hoveringChangesNothing()
    {
        Fixture f;
        const QImage before = f.button->grab().toImage();
        // The same kind of move as in the test above but with no button held, so it must not press
        // the button.
        SendMouse(f.button, QEvent::MouseMove, {40, 12}, Qt::NoButton, Qt::NoButton);
        QVERIFY(!f.button->isDown());
        QCOMPARE(f.button->grab().toImage(), before);
    }

    void onlyTheLeftButtonClicks_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    void onlyTheLeftButtonClicks()
    {
        QFETCH(Qt::MouseButton, button);
        Fixture f;
        QSignalSpy clicked(f.button, &TSPCButton::clicked);
        QTest::mousePress(f.button, button, {}, QPoint(40, 12));
        QVERIFY(!f.button->isDown());
        QTest::mouseRelease(f.button, button, {}, QPoint(40, 12));
        QCOMPARE(clicked.count(), 0);
    }

    void hiddenWhileHeldComesBackRaised()
    {
        Fixture f;
        f.window.show();
        // The window has to be on screen first, since hiding one that was never shown would send
        // the button no hide event.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QSignalSpy clicked(f.button, &TSPCButton::clicked);
        SendMouse(f.button, QEvent::MouseButtonPress, {40, 12}, Qt::LeftButton, Qt::LeftButton);
        f.window.hide();
        f.window.show();
        QVERIFY(!f.button->isDown());
        // The release that was lost with the hiding is no click when it comes late.
        SendMouse(f.button, QEvent::MouseButtonRelease, {40, 12}, Qt::LeftButton, Qt::NoButton);
        // The release lies inside the button, so its position alone would make it a click. What
        // prevents one is that hiding made the button forget the press.
        QCOMPARE(clicked.count(), 0);
    }

    void neverTakesFocus()
    {
        Fixture f;
        QCOMPARE(f.button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(f.button->cursor().shape(), Qt::PointingHandCursor);
        f.window.show();
        // A widget in a window that isn't shown can't hold the focus, and the last check would
        // then prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(40, 12));
        QVERIFY(!f.button->hasFocus());
    }
};

QTEST_MAIN(TestTSPCButton)
#include "test_tspcbutton.moc"
