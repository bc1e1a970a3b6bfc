/*
 * Checks TLbSpeedButton at two levels: the static turningRow() and faceColor() as plain
 * arithmetic, and the widget itself by its grabbed pixels and its answers to synthetic mouse and
 * key events. normalLook() takes faceColor() as its measure for the painted rows, so when both
 * fail, look into faceRows() first. Tests that need a widget build their own Fixture, so no button
 * state passes from one to the next. A slot ending in _data feeds its rows to the slot of the same
 * name through QFETCH. Looks are grabbed without showing the window, while the tests on focus,
 * shortcuts, hiding and window-system clicks show it and wait first.
 */
#include "TLbSpeedButton.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Both sizes are odd, so there is one exact middle pixel: 129 / 2 = 64 and 23 / 2 = 11. The row
// numbers expected below (5 and 6) belong to this height and must change with it.
constexpr int Width = 129;
constexpr int Height = 23;
const QColor Light(0, 84, 227); // an active-caption blue
const QColor Shadow(Qt::black);
const QColor White(Qt::white);

// QColor's == compares the colour spec as well as the components, so the pixel is brought to RGB
// before it is held against the constants.
QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).toRgb();
}

// The box round the caption's black pixels, well inside the border and the ring.
QRect captionBox(const QImage& image)
{
    // A null QRect joined with another gives that other, so the box starts at the first black
    // pixel found and stays empty if there is none. Only pure black counts, not the greys of
    // smoothed glyph edges. The margins keep out the border, which is black too in the fixture's
    // colours and two pixels thick when pressed.
    QRect box;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            if (pixel(image, x, y) == QColor(Qt::black))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TestLbSpeedButton : public QObject
{
    Q_OBJECT
private:
    // A window with a line edit (which holds the focus) and the button.
    struct Fixture
    {
        // Declared first because the two children take its address as their parent. It also owns
        // them: its destructor deletes whichever children still exist.
        QWidget window;
        QLineEdit* edit = new QLineEdit(&window);
        TLbSpeedButton* button = new TLbSpeedButton(QStringLiteral("ВЫПОЛНИТЬ"), &window);
        Fixture()
        {
            window.resize(200, 100);
            edit->setGeometry(10, 10, 120, 21);
            button->setGeometry(10, 50, Width, Height);
            button->setLightColor(Light);
            button->setShadowColor(Shadow);
        }
    };

    // grab() renders the widget at the moment of the call, shown or not, so each image reflects
    // the state the button is in right then.
    QImage grabbed(TLbSpeedButton* button) { return button->grab().toImage(); }

private slots:
    void faceRows_data()
    {
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("whiteRow");
        QTest::newRow("normal turns white at row 5") << false << 5;
        QTest::newRow("pressed turns white one row lower") << true << 6;
    }
    void faceRows()
    {
        QFETCH(bool, down);
        QFETCH(int, whiteRow);
        // The end rows must be exactly the light colour and the turning row exactly white in both
        // states. Pressing shifts only where the turn falls, from row 5 to row 6.
        QCOMPARE(TLbSpeedButton::turningRow(Height, down), whiteRow);
        QCOMPARE(TLbSpeedButton::faceColor(Light, 0, Height, down), Light);
        QCOMPARE(TLbSpeedButton::faceColor(Light, whiteRow, Height, down), White);
        QCOMPARE(TLbSpeedButton::faceColor(Light, Height - 1, Height, down), Light);
        // Each band moves steadily from one end colour to the other.
        for (int row = 1; row < Height; ++row) {
            const QColor above = TLbSpeedButton::faceColor(Light, row - 1, Height, down);
            const QColor here = TLbSpeedButton::faceColor(Light, row, Height, down);
            // The turning row still belongs to the rising band: with whiteRow 5, row 5 is compared
            // upward with row 4, and row 6 is the first that may fall back. Equal neighbours pass,
            // as rounding can give two rows the same colour.
            if (row <= whiteRow)
                QVERIFY2(here.red() >= above.red() && here.green() >= above.green(),
                         qPrintable(QString::number(row)));
            else
                QVERIFY2(here.red() <= above.red() && here.green() <= above.green(),
                         qPrintable(QString::number(row)));
        }
        // Halfway up the top band the colour is halfway between.
        const QColor mid = TLbSpeedButton::faceColor(QColor(0, 0, 0), 2, 16, false);
        // Half of 255 is 127.5, so expecting 128 pins the rounding as well as the slope.
        QCOMPARE(mid, QColor(128, 128, 128));
    }

    void normalLook()
    {
        Fixture f;
        const QImage image = grabbed(f.button);
        // The image is measured in device pixels, so this, and the coordinates below, hold at a
        // device pixel ratio of 1.
        QCOMPARE(image.size(), QSize(Width, Height));
        const int x = Width - 12; // right of the caption
        // Border in the shadow colour all round, the white ring inside it.
        QCOMPARE(pixel(image, x, 0), Shadow);
        QCOMPARE(pixel(image, x, Height - 1), Shadow);
        QCOMPARE(pixel(image, 0, Height / 2), Shadow);
        QCOMPARE(pixel(image, Width - 1, Height / 2), Shadow);
        QCOMPARE(pixel(image, x, 1), White);
        QCOMPARE(pixel(image, x, Height - 2), White);
        QCOMPARE(pixel(image, 1, Height / 2), White);
        QCOMPARE(pixel(image, Width - 2, Height / 2), White);
        // The face: light at the top and bottom edges (seen in the corners the rounded border
        // leaves out), white at row 5, and the gradient's rows in between.
        QCOMPARE(pixel(image, 0, 0), Light);
        QCOMPARE(pixel(image, 0, Height - 1), Light);
        QCOMPARE(pixel(image, Width - 1, 0), Light);
        QCOMPARE(pixel(image, x, 5), White);
        // Rows 0 and 22 are border and rows 1 and 21 are ring, which leaves rows 2 to 20 for the
        // gradient.
        for (int row = 2; row < Height - 2; ++row)
            QCOMPARE(pixel(image, x, row), TLbSpeedButton::faceColor(Light, row, Height, false));
        // The rows next to the ring must not be white. This shows that the white at rows 1 and 21
        // is a ring one pixel wide and not part of the face.
        QVERIFY(pixel(image, x, 2) != White);
        QVERIFY(pixel(image, x, Height - 3) != White);
    }

    void pressedLook()
    {
        Fixture f;
        // Taken before the press, to serve both as the caption's starting place and as the look
        // that must come back after the release.
        const QImage normal = grabbed(f.button);
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(Width / 2, Height / 2));
        QVERIFY(f.button->isDown());
        const QImage pressed = grabbed(f.button);
        const int x = Width - 12;
        // Two-pixel border in the shadow colour.
        for (int ring = 0; ring < 2; ++ring) {
            // With ring 0 and 1 this covers rows 0, 1, 21 and 22 and columns 0, 1, 127 and 128, so
            // the shadow colour now lies where normalLook() finds the white ring.
            QCOMPARE(pixel(pressed, x, ring), Shadow);
            QCOMPARE(pixel(pressed, x, Height - 1 - ring), Shadow);
            QCOMPARE(pixel(pressed, ring, Height / 2), Shadow);
            QCOMPARE(pixel(pressed, Width - 1 - ring, Height / 2), Shadow);
        }
        // The turning row moved down by one.
        QCOMPARE(pixel(pressed, x, 6), White);
        QVERIFY(pixel(pressed, x, 5) != White);
        // The caption moved one right and one down.
        const QRect before = captionBox(normal);
        const QRect after = captionBox(pressed);
        // Makes sure black caption pixels were found at all. Otherwise the comparison of the boxes
        // would say nothing about the text.
        QVERIFY(!before.isEmpty());
        QCOMPARE(after, before.translated(1, 1));

        QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(Width / 2, Height / 2));
        QVERIFY(!f.button->isDown());
        // Compares the whole image, so any trace of the pressed border, gradient or caption shift
        // left after the release fails here.
        QCOMPARE(grabbed(f.button), normal);
    }

    void captionCentredAndBold()
    {
        Fixture f;
        // The middle pixel is (64, 11), so centres from 63 to 65 across and from 10 to 12 down
        // pass. A failure prints the centre that was found.
        const QRect box = captionBox(grabbed(f.button));
        // Centred to within a pixel either way.
        QVERIFY2(qAbs(box.center().x() - Width / 2) <= 1, qPrintable(QString::number(box.center().x())));
        QVERIFY2(qAbs(box.center().y() - Height / 2) <= 1, qPrintable(QString::number(box.center().y())));
        QVERIFY(f.button->font().bold());
        QCOMPARE(f.button->font().pixelSize(), 11);
    }

    void colourChangesRepaint()
    {
        Fixture f;
        f.button->setLightColor(QColor(Qt::red));
        f.button->setShadowColor(QColor(Qt::red));
        // The fixture has already set other colours, so this also shows that a second setting
        // replaces the first. The corner pixel shows the light colour and the top edge the shadow
        // colour.
        const QImage image = grabbed(f.button);
        QCOMPARE(pixel(image, 0, 0), QColor(Qt::red));
        QCOMPARE(pixel(image, Width - 12, 0), QColor(Qt::red));
        QCOMPARE(f.button->lightColor(), QColor(Qt::red));
        QCOMPARE(f.button->shadowColor(), QColor(Qt::red));
    }

    void click_data()
    {
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<int>("clicks");
        // The button covers 0 to 128 across and 0 to 22 down. So (126, 20) is still on it, (134,
        // 11) is past its right edge and (64, -1) is one pixel above it.
        QTest::newRow("released over it") << QPoint(Width - 3, Height - 3) << 1;
        QTest::newRow("released outside to the right") << QPoint(Width + 5, Height / 2) << 0;
        QTest::newRow("released above") << QPoint(Width / 2, -1) << 0;
    }
    void click()
    {
        QFETCH(QPoint, releaseAt);
        QFETCH(int, clicks);
        Fixture f;
        QSignalSpy spy(f.button, &TLbSpeedButton::clicked);
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
        // No move comes between press and release, so the position carried by the release itself
        // has to decide whether it is a click.
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, releaseAt);
        QCOMPARE(spy.count(), clicks);
        QVERIFY(!f.button->isDown());
    }

    void otherButtonsDoNothing_data()
    {
        QTest::addColumn<Qt::MouseButton>("mouseButton");
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    void otherButtonsDoNothing()
    {
        QFETCH(Qt::MouseButton, mouseButton);
        Fixture f;
        QSignalSpy spy(f.button, &TLbSpeedButton::clicked);
        QTest::mousePress(f.button, mouseButton, {}, QPoint(5, 5));
        // Looked at between press and release, since a button that went down wrongly could be up
        // again by the end.
        QVERIFY(!f.button->isDown());
        QTest::mouseRelease(f.button, mouseButton, {}, QPoint(5, 5));
        QCOMPARE(spy.count(), 0);
    }

    void doubleClickIsOneClick()
    {
        Fixture f;
        QSignalSpy spy(f.button, &TLbSpeedButton::clicked);
        // What a double click delivers to a widget: press, release, double click, release.
        const QPoint at(10, 10);
        QTest::mousePress(f.button, Qt::LeftButton, {}, at);
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, at);
        QTest::mouseDClick(f.button, Qt::LeftButton, {}, at);
        // The double-click event must not press the button. The release after it then has no press
        // to complete, and the count stays at 1.
        QVERIFY(!f.button->isDown());
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, at);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!f.button->isDown());
    }

    void doubleClickThroughTheWindow()
    {
        // The same through the window system, which makes the double click from two quick clicks.
        Fixture f;
        // windowHandle() is null until the window has been created natively, so showing it has to
        // come before the events sent to it below.
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QSignalSpy spy(f.button, &TLbSpeedButton::clicked);
        // Positions sent to the window handle are in window coordinates: the button's corner (10,
        // 50) plus (10, 10) gives (20, 60).
        QTest::mouseDClick(f.window.windowHandle(), Qt::LeftButton, {},
                           f.button->geometry().topLeft() + QPoint(10, 10));
        QCOMPARE(spy.count(), 1);
        QVERIFY(!f.button->isDown());
        // A later, separate click counts again.
        QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {},
                          f.button->geometry().topLeft() + QPoint(10, 10));
        QCOMPARE(spy.count(), 2);
    }

    void handlerSeesPressedLook()
    {
        Fixture f;
        bool downInHandler = false;
        QColor ringInHandler;
        connect(f.button, &TLbSpeedButton::clicked, this, [&] {
            downInHandler = f.button->isDown();
            // Row 1 tells the two looks apart: shadow colour while pressed, white ring when
            // normal. Grabbing inside the handler shows what is drawn at that moment, beyond what
            // isDown() reports.
            ringInHandler = pixel(grabbed(f.button), Width - 12, 1);
        });
        QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(downInHandler);
        QCOMPARE(ringInHandler, Shadow);
        QVERIFY(!f.button->isDown());
        QCOMPARE(pixel(grabbed(f.button), Width - 12, 1), White);
    }

    void handlerMayDeleteTheButton()
    {
        Fixture f;
        // The button is destroyed inside its own signal, so the code that emits clicked must not
        // touch its members afterwards. Here f.button dangles from then on and only the QPointer
        // may be asked. The window does not delete it twice, as a destroyed child leaves its
        // parent's list.
        connect(f.button, &TLbSpeedButton::clicked, this, [&] { delete f.button; });
        QPointer<TLbSpeedButton> watch(f.button);
        QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(watch.isNull());
    }

    void focusStaysWhereItWas()
    {
        Fixture f;
        QCOMPARE(f.button->focusPolicy(), Qt::NoFocus);
        f.window.show();
        QApplication::setActiveWindow(&f.window);
        // hasFocus() is true only in the active window, so activation has to be waited for before
        // the edit is given the focus.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.edit->setFocus();
        QTRY_VERIFY(f.edit->hasFocus());
        QSignalSpy spy(f.button, &TLbSpeedButton::clicked);
        QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(spy.count(), 1);
        QVERIFY(f.edit->hasFocus());
        QCOMPARE(QApplication::focusWidget(), f.edit);
        // Tab does not stop on it either.
        QTest::keyClick(f.edit, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != f.button);
    }

    void handCursorAndNoMnemonic()
    {
        Fixture f;
        QCOMPARE(f.button->cursor().shape(), Qt::PointingHandCursor);
        // An ampersand is shown as it stands, and Alt with the letter after it does nothing.
        f.button->setCaption(QStringLiteral("&Go"));
        QSignalSpy spy(f.button, &TLbSpeedButton::clicked);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // The key goes to the window because a mnemonic would be a window-wide shortcut. A Qt
        // button given "&Go" as its text would react to Alt+G.
        QTest::keyClick(&f.window, Qt::Key_G, Qt::AltModifier);
        QCOMPARE(spy.count(), 0);
        QVERIFY(f.button->sizeHint().width() >
                QFontMetrics(f.button->font()).horizontalAdvance(QStringLiteral("Go")));
    }

    void hiddenWhilePressedComesBackNormal()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(f.button->isDown());
        f.button->hide();
        // Asked while the button is still hidden, so the press must end with the hiding itself and
        // not at the next show.
        QVERIFY(!f.button->isDown());
    }
};

// Supplies a main() that creates the QApplication widgets need and runs the private slots. Because
// the Q_OBJECT class lives in a .cpp file, its moc output is included after it.
QTEST_MAIN(TestLbSpeedButton)
#include "test_lbspeedbutton.moc"
