#include "TSPCButton.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

const QColor kCaptionColour = Qt::black;

// num / den rounded to the nearest whole number, halves to the even one; num >= 0, den > 0.
int divideRoundingHalfToEven(int num, int den)
{
    const int quotient = num / den;
    const int twiceRemainder = 2 * (num % den);
    if (twiceRemainder > den || (twiceRemainder == den && quotient % 2 != 0))
        return quotient + 1;
    return quotient;
}

// c·percent/100, rounded, kept within a colour channel.
int scaleChannel(int channel, int percent)
{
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

TSPCButton::TSPCButton(QWidget* parent) : QWidget(parent), face_(palette().color(QPalette::Button))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSPCButton::setCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    updateGeometry();
    update();
}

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
    return {fm.horizontalAdvance(caption_) + 16, fm.height() + 12};
}

void TSPCButton::setDown(bool down)
{
    if (down == down_)
        return;
    down_ = down;
    update();
}

void TSPCButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    const Shades shades = shadesFor(face_, contrast_);
    auto hLine = [&](int x1, int x2, int y, const QColor& c) {
        p.fillRect(x1, y, x2 - x1 + 1, 1, c);
    };
    auto vLine = [&](int x, int y1, int y2, const QColor& c) {
        p.fillRect(x, y1, 1, y2 - y1 + 1, c);
    };

    p.fillRect(rect(), face_);
    // The right and bottom lines are drawn last, so they own the corners they share.
    if (down_) {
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
    const int shift = down_ ? 1 : 0;
    const int left = (w - fm.horizontalAdvance(caption_)) / 2 + shift;
    const int top = h - h / 2 - fm.height() / 2 - 2 + shift;
    p.setPen(kCaptionColour);
    p.drawText(left, top + fm.ascent(), caption_);
}

void TSPCButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    held_ = true;
    setDown(true);
}

void TSPCButton::mouseMoveEvent(QMouseEvent* event)
{
    // The press grabs the mouse, so moves arrive outside the button too.
    if (held_)
        setDown(rect().contains(event->position().toPoint()));
}

void TSPCButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !held_)
        return;
    held_ = false;
    if (rect().contains(event->position().toPoint())) {
        // The handler runs while the button still looks pressed; it may close or delete us.
        const QPointer<TSPCButton> self(this);
        emit clicked();
        if (!self)
            return;
    }
    setDown(false);
}

void TSPCButton::hideEvent(QHideEvent* event)
{
    // A release that comes while hidden never reaches us; show up raised next time.
    held_ = false;
    down_ = false;
    QWidget::hideEvent(event);
}
