/*
 * Paints a bevelled button by hand: each paint derives three shades from the face colour and
 * contrast, fills the face, lays the edge lines over it and writes the caption last. The shades
 * are not stored, so a setter only records its value and asks for a repaint. While the button is
 * down, the top and left edges turn dark and the caption moves one pixel right and down.
 */
#include "TSPCButton.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

const QColor kCaptionColour = Qt::black;

// num / den rounded to the nearest whole number, halves to the even one; num >= 0, den > 0.
int divideRoundingHalfToEven(int num, int den)
{
    // 250 / 100 leaves a tie on the even quotient 2 and stays 2; 350 / 100 ties on 3 and goes up
    // to 4.
    const int quotient = num / den;
    const int twiceRemainder = 2 * (num % den);
    if (twiceRemainder > den || (twiceRemainder == den && quotient % 2 != 0))
        return quotient + 1;
    return quotient;
}

// c·percent/100, rounded, kept within a colour channel.
int scaleChannel(int channel, int percent)
{
    // A contrast above 100 makes the percent negative; raising it to 0 keeps the division's num >=
    // 0 and gives black.
    return std::clamp(divideRoundingHalfToEven(channel * std::max(percent, 0), 100), 0, 255);
}

QColor scaleColour(const QColor& colour, int percent)
{
    return QColor(scaleChannel(colour.red(), percent), scaleChannel(colour.green(), percent),
                  scaleChannel(colour.blue(), percent));
}

} // namespace

TSPCButton::Shades TSPCButton::shadesFor(const QColor& face, int contrast)
{
    // c ± c·k/100 is c·(100 ± k)/100: one rounding of the exact value.
    return {scaleColour(face, 100 + contrast), scaleColour(face, 100 - contrast),
            scaleColour(face, 100 - contrast / 2)};
}

TSPCButton::TSPCButton(QWidget* parent) : PaintedButton(parent), face_(palette().color(QPalette::Button)) {}

void TSPCButton::setFaceColor(const QColor& face)
{
    if (face == face_)
        return;
    face_ = face;
    update();
}

void TSPCButton::setBorderContrast(int contrast)
{
    if (contrast == contrast_)
        return;
    contrast_ = contrast;
    update();
}

QSize TSPCButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(caption()) + 16, fm.height() + 12};
}

void TSPCButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    const bool down = isDown();
    const Shades shades = shadesFor(face_, contrast_);
    // Both end pixels are included, hence the + 1 in the length.
    auto hLine = [&](int x1, int x2, int y, const QColor& c) {
        p.fillRect(x1, y, x2 - x1 + 1, 1, c);
    };
    auto vLine = [&](int x, int y1, int y2, const QColor& c) {
        p.fillRect(x, y1, 1, y2 - y1 + 1, c);
    };

    p.fillRect(rect(), face_);
    // The right and bottom lines are drawn last, so they own the corners they share.
    if (down) {
        hLine(0, w - 1, 0, shades.dark);
        vLine(0, 0, h - 1, shades.dark);
        hLine(1, w - 2, 1, shades.mid);
        vLine(1, 1, h - 2, shades.mid);
        vLine(w - 1, 0, h - 1, shades.mid);
        hLine(0, w - 1, h - 1, shades.mid);
    } else {
        hLine(0, w - 1, 0, shades.light);
        vLine(0, 0, h - 1, shades.light);
        vLine(w - 2, 1, h - 2, shades.mid);
        hLine(1, w - 2, h - 2, shades.mid);
        vLine(w - 1, 0, h - 1, shades.dark);
        hLine(0, w - 1, h - 1, shades.dark);
    }

    const QFontMetrics fm(font());
    const int shift = down ? 1 : 0;
    const int left = (w - fm.horizontalAdvance(caption())) / 2 + shift;
    // With h 25 and a font height of 13: 25 - 12 - 6 - 2 = 5, before the shift.
    const int top = h - h / 2 - fm.height() / 2 - 2 + shift;
    p.setPen(kCaptionColour);
    p.drawText(left, top + fm.ascent(), caption());
}

#include "moc_TSPCButton.cpp"
