#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>

// A static text display in segment-LED characters: one cell per character from the top-left
// corner, lit segments lime and the others a dim green checkerboard, on black. What does not fit
// in the box is cut off.
class TLMDLEDLabel : public QWidget
{
    Q_OBJECT
public:
    // A cell and its glyph, in pixels.
    static constexpr int kCellWidth = 19;
    static constexpr int kCellHeight = 28;
    static constexpr int kMargin = 2;     // background around each glyph
    static constexpr int kThickness = 2;  // of every segment
    static constexpr int kBarLength = 9;  // a horizontal bar
    static constexpr int kHalfLength = 7; // a vertical half-segment
    static constexpr int kGap = 1;        // between neighbouring segments

    // The sixteen segments. The top and bottom bars are split in halves around their dots, as a
    // sixteen-segment display has them; a glyph lights both halves together.
    enum Segment : std::uint8_t {
        TopBar,
        UpperRight,
        LowerRight,
        BottomBar,
        LowerLeft,
        UpperLeft,
        MiddleBar,
        UpperCentre,
        LowerCentre,
        UpperLeftDiagonal, // from the top left corner to the centre
        UpperRightDiagonal,
        LowerLeftDiagonal, // from the centre to the bottom left corner
        LowerRightDiagonal,
        TopDot,
        MiddleDot,
        BottomDot,
        SegmentCount
    };
    using Segments = std::uint16_t;
    static_assert(SegmentCount <= 16);

    // The lit segments of a character (letters as capitals); nothing lit for a character
    // the display has no pattern for.
    static Segments glyph(QChar c);
    // The pixels of a segment, relative to its cell's top-left corner.
    static const QList<QRect>& segmentRects(Segment segment);

    explicit TLMDLEDLabel(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};
