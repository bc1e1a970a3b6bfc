/*
 * Paints a caption as segment characters, one fixed-size cell for each UTF-16 unit. The constants
 * at the top fix where each segment lies in a glyph, and glyphRects turns a segment into pixel
 * rectangles, which segmentRects shifts by the cell margin and keeps in a table. Separately, glyph
 * maps a character to a bit mask with one bit per segment. On each repaint the two meet:
 * paintEvent looks up the mask of each character and fills the rectangles of all segments, dim or
 * lit. The caption is the only state an instance holds; geometry and patterns are shared by all
 * instances.
 */
#include "TLMDLEDLabel.h"

#include "AccessibleControls.h"

#include <QAccessible>
#include <QBrush>
#include <QImage>
#include <QPainter>

#include <array>
#include <cmath>

namespace {

using Segment = TLMDLEDLabel::Segment;
using Segments = TLMDLEDLabel::Segments;

const QColor kBackground = Qt::black;
const QColor kLit(0, 255, 0);
const QColor kUnlit(0, 128, 0);

constexpr int kThickness = TLMDLEDLabel::kThickness;
constexpr int kGap = TLMDLEDLabel::kGap;
constexpr int kHalfLength = TLMDLEDLabel::kHalfLength;
constexpr int kBarLength = TLMDLEDLabel::kBarLength;

// Where the segments lie within a glyph, left to right and top to bottom; one gap between
// neighbours. The centre column cannot sit exactly in the middle of an odd bar; it leans left.
constexpr int kLeftX = 0;
// With the present sizes the columns start at x = 0 (left), 3 (bars), 6 (centre) and 13 (right),
// and the rows at y = 0 (top), 3 (upper half), 11 (middle), 14 (lower half) and 22 (bottom).
constexpr int kBarX = kLeftX + kThickness + kGap;
constexpr int kRightX = kBarX + kBarLength + kGap;
// The bar is 9 wide and the column 2, so (9 - 2) / 2 gives 3: three bar pixels remain left of the
// column and four right of it.
constexpr int kCentreX = kBarX + (kBarLength - kThickness) / 2;
constexpr int kTopY = 0;
constexpr int kUpperY = kTopY + kThickness + kGap;
constexpr int kMiddleY = kUpperY + kHalfLength + kGap;
constexpr int kLowerY = kMiddleY + kThickness + kGap;
constexpr int kBottomY = kLowerY + kHalfLength + kGap;
// The glyph with its margins must fill the cell exactly: 13 + 2 = 15 = 19 - 4 across and 22 + 2 =
// 24 = 28 - 4 down. Changing a thickness, length or gap means changing the cell size with it.
static_assert(kRightX + kThickness == TLMDLEDLabel::kCellWidth - 2 * TLMDLEDLabel::kMargin);
static_assert(kBottomY + kThickness == TLMDLEDLabel::kCellHeight - 2 * TLMDLEDLabel::kMargin);

// A diagonal runs down the height of a half-segment, a stroke as wide as a segment is thick,
// from fromX on its first row to toX on its last.
QList<QRect> diagonal(int top, int fromX, int toX)
{
    QList<QRect> rows;
    for (int row = 0; row < kHalfLength; ++row) {
        // Runs from 0 on the first row to 1 on the last, so both ends are hit exactly; this needs
        // kHalfLength above 1. From 2 to 4 over seven rows, x becomes 2, 2, 3, 3, 3, 4, 4.
        const double t = double(row) / (kHalfLength - 1);
        const int x = fromX + int(std::lround((toX - fromX) * t));
        rows.append(QRect(x, top + row, kThickness, 1));
    }
    return rows;
}

// Coordinates here are relative to the glyph, without the cell margin; segmentRects adds that.
QList<QRect> glyphRects(Segment segment)
{
    const int barEnd = kBarX + kBarLength;
    // The halves leave out the centre column, which belongs to the dot: x = 3 to 5 on the left and
    // 8 to 11 on the right, with the dot at 6 and 7.
    const QRect leftHalfTop(kBarX, kTopY, kCentreX - kBarX, kThickness);
    const QRect rightHalfTop(kCentreX + kThickness, kTopY, barEnd - kCentreX - kThickness, kThickness);
    switch (segment) {
    case TLMDLEDLabel::TopBar:
        return {leftHalfTop, rightHalfTop};
    case TLMDLEDLabel::BottomBar:
        return {leftHalfTop.translated(0, kBottomY - kTopY), rightHalfTop.translated(0, kBottomY - kTopY)};
    case TLMDLEDLabel::MiddleBar:
        // Unlike the top and bottom bars this one is whole and covers the middle dot's pixels, so
        // the order of painting decides which of the two shows.
        return {QRect(kBarX, kMiddleY, kBarLength, kThickness)};
    case TLMDLEDLabel::UpperLeft:
        return {QRect(kLeftX, kUpperY, kThickness, kHalfLength)};
    case TLMDLEDLabel::LowerLeft:
        return {QRect(kLeftX, kLowerY, kThickness, kHalfLength)};
    case TLMDLEDLabel::UpperRight:
        return {QRect(kRightX, kUpperY, kThickness, kHalfLength)};
    case TLMDLEDLabel::LowerRight:
        return {QRect(kRightX, kLowerY, kThickness, kHalfLength)};
    case TLMDLEDLabel::UpperCentre:
        return {QRect(kCentreX, kUpperY, kThickness, kHalfLength)};
    case TLMDLEDLabel::LowerCentre:
        return {QRect(kCentreX, kLowerY, kThickness, kHalfLength)};
    case TLMDLEDLabel::UpperLeftDiagonal:
        // The ends are set one thickness in from the columns, so a diagonal touches the side and
        // centre columns without overlapping them.
        return diagonal(kUpperY, kLeftX + kThickness, kCentreX - kThickness);
    case TLMDLEDLabel::UpperRightDiagonal:
        return diagonal(kUpperY, kRightX - kThickness, kCentreX + kThickness);
    case TLMDLEDLabel::LowerLeftDiagonal:
        return diagonal(kLowerY, kCentreX - kThickness, kLeftX + kThickness);
    case TLMDLEDLabel::LowerRightDiagonal:
        return diagonal(kLowerY, kCentreX + kThickness, kRightX - kThickness);
    case TLMDLEDLabel::TopDot:
        return {QRect(kCentreX, kTopY, kThickness, kThickness)};
    case TLMDLEDLabel::MiddleDot:
        return {QRect(kCentreX, kMiddleY, kThickness, kThickness)};
    case TLMDLEDLabel::BottomDot:
        return {QRect(kCentreX, kBottomY, kThickness, kThickness)};
    case TLMDLEDLabel::SegmentCount:
        break;
    }
    return {};
}

// The enumerator's value is its bit position, so reordering the enum is harmless to the patterns,
// but a value of 16 or more would be lost in the 16-bit mask.
constexpr Segments bit(Segment s)
{
    return Segments(1u << s);
}

// Whole strokes: a lit bar lights the dot between its halves too, so that it reads as one line.
constexpr Segments kTop = bit(TLMDLEDLabel::TopBar) | bit(TLMDLEDLabel::TopDot);
constexpr Segments kBottom = bit(TLMDLEDLabel::BottomBar) | bit(TLMDLEDLabel::BottomDot);
constexpr Segments kMiddle = bit(TLMDLEDLabel::MiddleBar);
constexpr Segments kUL = bit(TLMDLEDLabel::UpperLeft);
constexpr Segments kLL = bit(TLMDLEDLabel::LowerLeft);
constexpr Segments kUR = bit(TLMDLEDLabel::UpperRight);
constexpr Segments kLR = bit(TLMDLEDLabel::LowerRight);
constexpr Segments kUC = bit(TLMDLEDLabel::UpperCentre);
constexpr Segments kLC = bit(TLMDLEDLabel::LowerCentre);
constexpr Segments kULD = bit(TLMDLEDLabel::UpperLeftDiagonal);
constexpr Segments kURD = bit(TLMDLEDLabel::UpperRightDiagonal);
constexpr Segments kLLD = bit(TLMDLEDLabel::LowerLeftDiagonal);
constexpr Segments kLRD = bit(TLMDLEDLabel::LowerRightDiagonal);
constexpr Segments kCentre = bit(TLMDLEDLabel::MiddleDot);
constexpr Segments kDot = bit(TLMDLEDLabel::BottomDot);
// The full height of the centre column, both dots included.
constexpr Segments kStem = bit(TLMDLEDLabel::TopDot) | kUC | kCentre | kLC | kDot;
constexpr Segments kRing = kTop | kUR | kLR | kBottom | kLL | kUL;

// Unlit segments: a checkerboard of dim green and black, green where x + y is even.
QBrush unlitBrush()
{
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.setPixelColor(0, 0, kUnlit);
    tile.setPixelColor(1, 1, kUnlit);
    // The two black pixels must be set as well, since a new QImage starts with undefined contents.
    tile.setPixelColor(1, 0, kBackground);
    tile.setPixelColor(0, 1, kBackground);
    return QBrush(tile);
}

} // namespace

TLMDLEDLabel::Segments TLMDLEDLabel::glyph(QChar c)
{
    // Folding to capitals first lets the cases below list capitals only.
    switch (c.toUpper().unicode()) {
    case '0':
        // The stroke from upper right to lower left sets the digit apart from the letter O, which
        // is the bare ring.
        return kRing | kURD | kCentre | kLLD;
    case '1':
        return kUR | kLR;
    case '2':
        return kTop | kUR | kMiddle | kLL | kBottom;
    case '3':
        return kTop | kUR | kMiddle | kLR | kBottom;
    case '4':
        return kUL | kMiddle | kUR | kLR;
    case '5':
    case 'S':
        return kTop | kUL | kMiddle | kLR | kBottom;
    case '6':
        return kTop | kUL | kMiddle | kLL | kLR | kBottom;
    case '7':
        return kTop | kUR | kLR;
    case '8':
        return kRing | kMiddle;
    case '9':
        return kTop | kUL | kUR | kMiddle | kLR | kBottom;
    case 'A':
        return kTop | kUL | kUR | kMiddle | kLL | kLR;
    case 'B':
        // B and D take the centre stem as their upright; with the left edge instead they would
        // have the same masks as 8 and O.
        return kTop | kUR | kLR | kBottom | kMiddle | kStem;
    case 'C':
        return kTop | kUL | kLL | kBottom;
    case 'D':
        return kTop | kUR | kLR | kBottom | kStem;
    case 'E':
        return kTop | kUL | kMiddle | kLL | kBottom;
    case 'F':
        return kTop | kUL | kMiddle | kLL;
    case 'G':
        return kTop | kUL | kLL | kBottom | kLR | kCentre;
    case 'H':
        return kUL | kLL | kUR | kLR | kMiddle;
    case 'I':
        return kTop | kStem | kBottom;
    case 'J':
        return kUR | kLR | kBottom | kLL;
    case 'K':
        return kUL | kLL | kCentre | kURD | kLRD;
    case 'L':
        return kUL | kLL | kBottom;
    case 'M':
        return kUL | kLL | kUR | kLR | kULD | kURD | kCentre;
    case 'N':
        return kUL | kLL | kUR | kLR | kULD | kCentre | kLRD;
    case 'O':
        return kRing;
    case 'P':
        return kTop | kUL | kUR | kMiddle | kLL;
    case 'Q':
        return kRing | kLRD;
    case 'R':
        return kTop | kUL | kUR | kMiddle | kLL | kLRD;
    case 'T':
        return kTop | kStem;
    case 'U':
        return kUL | kLL | kBottom | kUR | kLR;
    case 'V':
        return kUL | kLL | kLLD | kCentre | kURD;
    case 'W':
        return kUL | kLL | kUR | kLR | kLLD | kLRD | kCentre;
    case 'X':
        return kULD | kURD | kLLD | kLRD | kCentre;
    case 'Y':
        return kULD | kURD | kCentre | kLC | kDot;
    case 'Z':
        return kTop | kURD | kCentre | kLLD | kBottom;
    case '-':
        return kMiddle;
    case '+':
        return kMiddle | kUC | kCentre | kLC;
    case '/':
        return kURD | kCentre | kLLD;
    case '\\':
        return kULD | kCentre | kLRD;
    case '*':
        return kULD | kURD | kLLD | kLRD | kUC | kCentre | kLC;
    case '|':
        return kUC | kCentre | kLC;
    case '_':
        return kBottom;
    case '=':
        return kMiddle | kBottom;
    case '.':
        return kDot;
    default:
        // A space ends here too: its cell keeps its width and shows every segment dim.
        return 0;
    }
}

const QList<QRect>& TLMDLEDLabel::segmentRects(Segment segment)
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The argument must be below SegmentCount, as the lookup does not check it.
    static const auto table = [] {
        std::array<QList<QRect>, SegmentCount> rects;
        for (int s = 0; s < SegmentCount; ++s) {
            for (const QRect& r : glyphRects(Segment(s)))
                rects[s].append(r.translated(kMargin, kMargin));
        }
        return rects;
    }();
    return table[segment];
}

TLMDLEDLabel::TLMDLEDLabel(QWidget* parent) : QWidget(parent)
{
    InstallAccessibleControls();
    // Qt then no longer clears the background before painting, so paintEvent has to cover the
    // whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLMDLEDLabel::setCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    // The size hint depends on the caption's length, so a surrounding layout must be told as well
    // as the display repainted.
    updateGeometry();
    update();
    // The caption is the display's name to assistive technology.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QSize TLMDLEDLabel::sizeHint() const
{
    // An empty caption still asks for one cell, 19 x 28, so the display does not collapse to no
    // width; five characters ask for 95 x 28.
    return {int(std::max<qsizetype>(caption_.size(), 1)) * kCellWidth, kCellHeight};
}

void TLMDLEDLabel::paintEvent(QPaintEvent*)
{
    static const QBrush unlit = unlitBrush();
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    // Stops at the first cell that starts beyond the right edge; one that is partly visible is
    // still drawn. At a width of 40 the cells at 0, 19 and 38 are painted.
    for (qsizetype i = 0; i < caption_.size() && i * kCellWidth < width(); ++i) {
        const int cellX = int(i) * kCellWidth;
        const Segments lit = glyph(caption_.at(i));
        // Unlit first, so that a lit segment wins where two overlap (the middle dot on the bar).
        for (bool drawLit : {false, true}) {
            for (int s = 0; s < SegmentCount; ++s) {
                // Each pass takes only the segments whose state matches it, so every segment is
                // filled once per cell.
                if (bool(lit & bit(Segment(s))) != drawLit)
                    continue;
                // The rectangles are moved rather than the painter, which keeps the brush pattern
                // anchored to the widget. Moving the painter would carry the checkerboard along,
                // and with an odd cell width every second cell would have its green and black
                // swapped.
                for (const QRect& r : segmentRects(Segment(s)))
                    p.fillRect(r.translated(cellX, 0), drawLit ? QBrush(kLit) : unlit);
            }
        }
    }
}

#include "moc_TLMDLEDLabel.cpp"
