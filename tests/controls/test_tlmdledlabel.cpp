/*
 * Grabs the LED label as an image and compares its pixels with what the segment rectangles and
 * glyph masks call for. A helper works out the expected colour of a pixel from those two tables,
 * which serves for whole captions and for cells with nothing lit. Other tests check the tables
 * themselves, the cut at the widget's edges and when a new caption causes a repaint. The label is
 * laid out as a row of cells 19 wide and 28 high, starting at the top left corner.
 */
#include "TLMDLEDLabel.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QSet>
#include <QTest>

namespace {

const QColor Lime(0, 255, 0);
const QColor Green(0, 128, 0);
const QColor Black(0, 0, 0);
const QColor Orange(255, 153, 0);
constexpr int BoxWidth = 185; // the splash window's display
constexpr int BoxHeight = 30;

using Segment = TLMDLEDLabel::Segment;

QColor pixel(const QImage& image, int x, int y)
{
    // QColor's == compares the colour model as well as the values, so both sides have to be RGB.
    return image.pixelColor(x, y).toRgb();
}

QImage shown(const QString& caption, const QSize& size = {BoxWidth, BoxHeight})
{
    TLMDLEDLabel led;
    led.resize(size);
    led.setCaption(caption);
    // grab() renders the widget on request, so the label need not be shown first.
    return led.grab().toImage();
}

QRegion segmentRegion(Segment segment)
{
    // Joined into one region so that callers can test a segment as a single shape; a diagonal
    // consists of seven rectangles.
    QRegion region;
    for (const QRect& r : TLMDLEDLabel::segmentRects(segment))
        region += r;
    return region;
}

// What a cell should look like: lit segments lime, the other segments a checkerboard of green
// (where x + y is even) and black, everything else black.
QColor expectedColour(TLMDLEDLabel::Segments lit, int cellX, int x, int y)
{
    // Segment rectangles are relative to their cell. Only x needs shifting, as the cells stand in
    // a single row from y = 0.
    const QPoint inCell(x - cellX, y);
    bool inUnlit = false;
    for (int s = 0; s < TLMDLEDLabel::SegmentCount; ++s) {
        if (!segmentRegion(Segment(s)).contains(inCell))
            continue;
        // A lit segment settles the colour at once, while an unlit one is only noted, because a
        // later segment may cover the same pixel and be lit. This matters for the middle dot,
        // which lies on the middle bar: if either is lit, the shared pixels are lime.
        if (lit & (1u << s))
            return Lime;
        inUnlit = true;
    }
    // The checkerboard follows image coordinates, not those of the cell. As cells are 19 wide, the
    // pattern flips from one cell to the next: pixel 5, 2 of the second cell is 24, 2 in the
    // image, and 26 is even, so it is green although 5 + 2 is odd.
    if (inUnlit)
        return (x + y) % 2 == 0 ? Green : Black;
    return Black;
}

int countColour(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    // bottom() and right() are the last row and column inside the rectangle, hence <= in both
    // loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += pixel(image, x, y) == colour;
    return count;
}

} // namespace

class TestTLMDLEDLabel : public QObject
{
    Q_OBJECT
private slots:
    void blackBoxAndCellGrid()
    {
        const QImage image = shown(QStringLiteral("LOADING..."));
        QCOMPARE(image.size(), QSize(BoxWidth, BoxHeight));
        for (int x = 0; x < BoxWidth; ++x) {
            // Two pixels above each glyph; below the cells, the box's last two rows.
            for (int y : {0, 1, 26, 27, 28, 29})
                QCOMPARE(pixel(image, x, y), Black);
        }
        // Two pixels on each side of every glyph: cells are 19 wide with no gap between them.
        for (int cell = 0; cell < 9; ++cell) {
            // Nine whole cells take 9 * 19 = 171 columns. The tenth has only 14 of its 19 columns
            // inside the box, so its right margin is out of reach and the loop stops before it.
            for (int dx : {0, 1, 17, 18})
                for (int y = 0; y < BoxHeight; ++y)
                    QCOMPARE(pixel(image, cell * 19 + dx, y), Black);
        }
    }

    void everyCellFollowsItsGlyph()
    {
        const QString caption = QStringLiteral("LOADING...");
        const QImage image = shown(caption);
        for (int y = 0; y < BoxHeight; ++y) {
            for (int x = 0; x < BoxWidth; ++x) {
                // The last column gives 184 / 19 = 9, the tenth and last character. A shorter
                // caption would make at(cell) run past its end.
                const int cell = x / TLMDLEDLabel::kCellWidth;
                const QColor expected = y < TLMDLEDLabel::kCellHeight
                                            ? expectedColour(TLMDLEDLabel::glyph(caption.at(cell)),
                                                             cell * TLMDLEDLabel::kCellWidth, x, y)
                                            : Black;
                // QVERIFY2 rather than QCOMPARE, so that a failure says which pixel was wrong.
                QVERIFY2(pixel(image, x, y) == expected,
                         qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
            }
        }
    }

    // These coordinates are written out by hand. A wrong glyph mask or rectangle would mislead the
    // label and expectedColour alike and pass the test above, but it fails here.
    void knownPixels_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("L: upper left half lit, first row") << "L" << QPoint(2, 5) << Lime;
        QTest::newRow("L: upper left half lit, 2 px thick, 7th row") << "L" << QPoint(3, 11) << Lime;
        QTest::newRow("L: above the half is background") << "L" << QPoint(2, 4) << Black;
        QTest::newRow("L: below the half is background") << "L" << QPoint(2, 12) << Black;
        QTest::newRow("L: lower left half lit") << "L" << QPoint(2, 22) << Lime;
        QTest::newRow("L: bottom bar lit at its left end") << "L" << QPoint(5, 24) << Lime;
        // Column 8 of this row belongs to the bottom dot, not to the bottom bar: the "." test
        // lights it, and segmentGeometry allows the two no overlap. L therefore needs both
        // segments lit to get an unbroken bar.
        QTest::newRow("L: bottom bar lit through its centre") << "L" << QPoint(8, 25) << Lime;
        QTest::newRow("L: bottom bar lit at its right end, 9 px on") << "L" << QPoint(13, 25) << Lime;
        QTest::newRow("L: left of the bottom bar is background") << "L" << QPoint(4, 24) << Black;
        QTest::newRow("L: right of the bottom bar is background") << "L" << QPoint(14, 24) << Black;
        QTest::newRow("L: top bar unlit, green where x + y is even") << "L" << QPoint(6, 2) << Green;
        QTest::newRow("L: top bar unlit, black beside it") << "L" << QPoint(7, 2) << Black;
        QTest::newRow("L: top bar unlit, black below the green") << "L" << QPoint(6, 3) << Black;
        QTest::newRow("L: upper right half unlit, green") << "L" << QPoint(15, 5) << Green;
        QTest::newRow("L: upper right half unlit, black") << "L" << QPoint(16, 5) << Black;
        QTest::newRow("O: top bar lit through the dot") << "O" << QPoint(9, 3) << Lime;
        QTest::newRow("O: right half lit") << "O" << QPoint(16, 16) << Lime;
        QTest::newRow("A: middle bar lit") << "A" << QPoint(9, 13) << Lime;
        QTest::newRow("second cell starts 19 px on") << "OL" << QPoint(21, 22) << Lime;
        QTest::newRow("second cell's top bar unlit") << "OL" << QPoint(24, 2) << Green;
    }
    void knownPixels()
    {
        QFETCH(QString, caption);
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        QCOMPARE(pixel(shown(caption), at.x(), at.y()), colour);
    }

    void dotTakesAWholeCell()
    {
        const QImage image = shown(QStringLiteral(".A"));
        const QRect firstCell(0, 0, 19, 28);
        // Four lime pixels in the whole cell, together with the four named below, mean that the
        // dot is exactly 2 by 2 and nothing else is lit.
        QCOMPARE(countColour(image, firstCell, Lime), 4);
        for (const QPoint& p : {QPoint(8, 24), QPoint(9, 24), QPoint(8, 25), QPoint(9, 25)})
            QCOMPARE(pixel(image, p.x(), p.y()), Lime);
        QCOMPARE(pixel(image, 19 + 2, 5), Lime); // the A's upper left, in the next cell
        QCOMPARE(TLMDLEDLabel::glyph(QLatin1Char('.')),
                 TLMDLEDLabel::Segments(1u << TLMDLEDLabel::BottomDot));
    }

    void unknownCharacterIsAnUnlitCell_data()
    {
        QTest::addColumn<QString>("character");
        QTest::newRow("hash") << "#";
        QTest::newRow("at sign") << "@";
        QTest::newRow("Cyrillic letter") << "Ж";
    }
    void unknownCharacterIsAnUnlitCell()
    {
        QFETCH(QString, character);
        // The widget is exactly one cell, so the counts and the loops below cover the entire
        // image.
        const QImage image = shown(character, {19, 28});
        QCOMPARE(countColour(image, image.rect(), Lime), 0);
        // Keeps the loop below from passing on nothing: without any segment rectangles it would
        // accept a plain black cell.
        QVERIFY(countColour(image, image.rect(), Green) > 0);
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 19; ++x)
                QCOMPARE(pixel(image, x, y), expectedColour(0, 0, x, y));
    }

    void lettersShowAsCapitals()
    {
        QCOMPARE(shown(QStringLiteral("loading...")), shown(QStringLiteral("LOADING...")));
    }

    void cutOffAtTheBoxEdges()
    {
        // The label sits in a larger window because a grab of the label alone could not show paint
        // outside its bounds. Orange is none of the label's colours, so a stray pixel would lower
        // the counts below.
        QWidget window;
        window.resize(220, 40);
        QPalette palette;
        palette.setColor(QPalette::Window, Orange);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        // The window is the parent and deletes the label when the test ends.
        auto* led = new TLMDLEDLabel(&window);
        led->setGeometry(0, 0, BoxWidth, BoxHeight);
        led->setCaption(QStringLiteral("LOADING..."));
        const QImage image = window.grab().toImage();
        // The tenth cell, at 171, reaches the box's last column: its unlit middle bar shows there.
        QCOMPARE(pixel(image, 184, 14), Green);
        // Column 184 is 13 within the tenth cell, the last column of the middle bar. 184 + 14 =
        // 198 is even and gives green, 184 + 13 = 197 is odd and gives black.
        QCOMPARE(pixel(image, 184, 13), Black);
        // Nothing of it beyond the box.
        QCOMPARE(countColour(image, QRect(BoxWidth, 0, 220 - BoxWidth, 40), Orange), (220 - BoxWidth) * 40);
        QCOMPARE(countColour(image, QRect(0, BoxHeight, 220, 40 - BoxHeight), Orange),
                 220 * (40 - BoxHeight));
    }

    void repaintsOnlyWhenTheCaptionChanges()
    {
        struct PaintCounter : QObject
        {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                paints += event->type() == QEvent::Paint;
                // Returning false passes the event on, so the label still paints as usual.
                return false;
            }
        };
        TLMDLEDLabel led;
        led.resize(BoxWidth, BoxHeight);
        led.setCaption(QStringLiteral("LOADING..."));
        led.show();
        QVERIFY(QTest::qWaitForWindowExposed(&led));
        PaintCounter counter;
        led.installEventFilter(&counter);
        // Delivers paints left over from showing the window, so that after the reset only those
        // caused by the captions below are counted.
        QCoreApplication::processEvents();
        counter.paints = 0;

        led.setCaption(QStringLiteral("LOADING..."));
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);

        led.setCaption(QStringLiteral("READY"));
        // The paint may take more than one pass of the event loop, so this waits for it. It asks
        // for more than zero because the system may add paints of its own.
        QTRY_VERIFY(counter.paints > 0);
        QCOMPARE(led.caption(), QStringLiteral("READY"));
    }

    void segmentGeometry()
    {
        const QRect glyphArea(2, 2, 15, 24); // the cell less 2 px of background on every side
        QRegion all;
        for (int s = 0; s < TLMDLEDLabel::SegmentCount; ++s) {
            const QRegion region = segmentRegion(Segment(s));
            QVERIFY(!region.isEmpty());
            QVERIFY2(glyphArea.contains(region.boundingRect()), qPrintable(QString::number(s)));
            // Only the middle dot lies on another segment: the middle bar runs through it.
            if (s != TLMDLEDLabel::MiddleDot) {
                QVERIFY2(!all.intersects(region), qPrintable(QString::number(s)));
                // Collects the segments so far, so each new one is checked against all those
                // before it and every pair meets once.
                all += region;
            }
        }
        // Bars 9 px long (the top and bottom ones are two halves and their dot), 2 px thick.
        QCOMPARE(segmentRegion(TLMDLEDLabel::TopBar) + segmentRegion(TLMDLEDLabel::TopDot),
                 QRegion(5, 2, 9, 2));
        // The bar is centred in the cell both ways: 5 + 9 + 5 = 19 columns and 13 + 2 + 13 = 28
        // rows.
        QCOMPARE(segmentRegion(TLMDLEDLabel::MiddleBar), QRegion(5, 13, 9, 2));
        QCOMPARE(segmentRegion(TLMDLEDLabel::BottomBar) + segmentRegion(TLMDLEDLabel::BottomDot),
                 QRegion(5, 24, 9, 2));
        QVERIFY(segmentRegion(TLMDLEDLabel::MiddleBar)
                    .contains(segmentRegion(TLMDLEDLabel::MiddleDot).boundingRect()));
        // Vertical halves 7 px long and 2 px thick.
        for (Segment s : {TLMDLEDLabel::UpperLeft, TLMDLEDLabel::LowerLeft, TLMDLEDLabel::UpperRight,
                          TLMDLEDLabel::LowerRight, TLMDLEDLabel::UpperCentre, TLMDLEDLabel::LowerCentre})
            QCOMPARE(segmentRegion(s).boundingRect().size(), QSize(2, 7));
        // Diagonals: a 2 px stroke on each of 7 rows, moving sideways.
        for (Segment s : {TLMDLEDLabel::UpperLeftDiagonal, TLMDLEDLabel::UpperRightDiagonal,
                          TLMDLEDLabel::LowerLeftDiagonal, TLMDLEDLabel::LowerRightDiagonal}) {
            const QList<QRect>& rows = TLMDLEDLabel::segmentRects(s);
            QCOMPARE(rows.size(), 7);
            for (const QRect& row : rows)
                QCOMPARE(row.size(), QSize(2, 1));
            // Compares the two ends only, so neighbouring rows may start in the same column as
            // long as the stroke leans over its length.
            QVERIFY(rows.first().left() != rows.last().left());
        }
    }

    void glyphsTellCharactersApart()
    {
        // A set drops duplicates, so a size of 26 means no two letters share a mask. Digits get a
        // set of their own: a digit may look like a letter, and only O and 0 are compared across
        // the two.
        QSet<TLMDLEDLabel::Segments> letters;
        for (char16_t c = u'A'; c <= u'Z'; ++c) {
            const auto segments = TLMDLEDLabel::glyph(QChar(c));
            QVERIFY2(segments != 0, qPrintable(QString(QChar(c))));
            letters.insert(segments);
            QCOMPARE(TLMDLEDLabel::glyph(QChar(c).toLower()), segments);
        }
        QCOMPARE(letters.size(), 26);
        QSet<TLMDLEDLabel::Segments> digits;
        for (char16_t c = u'0'; c <= u'9'; ++c) {
            QVERIFY(TLMDLEDLabel::glyph(QChar(c)) != 0);
            digits.insert(TLMDLEDLabel::glyph(QChar(c)));
        }
        QCOMPARE(digits.size(), 10);
        QVERIFY(TLMDLEDLabel::glyph(QLatin1Char('O')) != TLMDLEDLabel::glyph(QLatin1Char('0')));
        // A space is an empty mask, the same one the unknown-character test expects to see drawn.
        QCOMPARE(TLMDLEDLabel::glyph(QLatin1Char(' ')), TLMDLEDLabel::Segments(0));
    }
};

// Widgets need a QApplication, so the QTEST_GUILESS_MAIN that suffices for plain string tests
// won't do here.
QTEST_MAIN(TestTLMDLEDLabel)
#include "test_tlmdledlabel.moc"
