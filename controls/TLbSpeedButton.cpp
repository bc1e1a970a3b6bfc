#include "TLbSpeedButton.h"

#include "WindowFont.h"

#include <QPainter>

namespace {

constexpr int DefaultHeight = 23;
// Room left and right of the caption in the size hint.
constexpr int CaptionMargin = 12;
// The border's rounded corners: a 6 x 6 ellipse, so a radius of 3 pixels.
constexpr qreal CornerRadius = 3;
// Pressing shifts the caption and the gradient's turning row by this much.
constexpr int PressShift = 1;
const QColor Highlight = Qt::white;
const QColor CaptionColor = Qt::black;

int blend(int from, int to, int step, int steps)
{
    // Rounded to the nearest whole value; steps is never 0 (callers guard it).
    return from + ((to - from) * 2 * step + (to > from ? steps : -steps)) / (2 * steps);
}

QColor blend(const QColor& from, const QColor& to, int step, int steps)
{
    return QColor(blend(from.red(), to.red(), step, steps), blend(from.green(), to.green(), step, steps),
                  blend(from.blue(), to.blue(), step, steps));
}

} // namespace

TLbSpeedButton::TLbSpeedButton(const QString& caption, QWidget* parent)
    : PaintedButton(parent), lightColor_(Qt::red), shadowColor_(Qt::red)
{
    setCaption(caption);
    setFont(WindowFont(11, true));
}

void TLbSpeedButton::setLightColor(const QColor& color)
{
    if (color == lightColor_)
        return;
    lightColor_ = color;
    update();
}

void TLbSpeedButton::setShadowColor(const QColor& color)
{
    if (color == shadowColor_)
        return;
    shadowColor_ = color;
    update();
}

int TLbSpeedButton::turningRow(int height, bool down)
{
    // A quarter of the way down: row 5 of a 23-pixel button, one lower while pressed.
    return height / 4 + (down ? PressShift : 0);
}

QColor TLbSpeedButton::faceColor(const QColor& light, int row, int height, bool down)
{
    // Light at the top edge, white at the turning row, light again at the bottom edge, each band
    // a straight blend.
    const int turn = turningRow(height, down);
    const int bottom = height - 1;
    if (row <= 0 || row >= bottom)
        return light.toRgb();
    if (row <= turn)
        return blend(light.toRgb(), Highlight, row, turn);
    return blend(Highlight, light.toRgb(), row - turn, bottom - turn);
}

QSize TLbSpeedButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(caption()) + 2 * CaptionMargin,
                 qMax(DefaultHeight, metrics.height() + 2 * (PressShift + 4)));
}

void TLbSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const bool down = isDown();

    for (int row = 0; row < h; ++row)
        painter.fillRect(0, row, w, 1, faceColor(lightColor_, row, h, down));

    // The outer border, then a ring inside it: white normally, the shadow colour while pressed
    // (which makes the border two pixels wide).
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(shadowColor_, 0));
    painter.drawRoundedRect(QRect(0, 0, w - 1, h - 1), CornerRadius, CornerRadius);
    painter.setPen(QPen(down ? shadowColor_ : Highlight, 0));
    painter.drawRoundedRect(QRect(1, 1, w - 3, h - 3), CornerRadius - 1, CornerRadius - 1);

    const int shift = down ? PressShift : 0;
    painter.setPen(CaptionColor);
    painter.setFont(font());
    painter.drawText(rect().translated(shift, shift), Qt::AlignCenter, caption());
}

#include "moc_TLbSpeedButton.cpp"
