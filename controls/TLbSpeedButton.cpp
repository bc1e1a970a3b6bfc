#include "TLbSpeedButton.h"

#include "WindowFont.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>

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
    : QWidget(parent), m_caption(caption), m_lightColor(Qt::red), m_shadowColor(Qt::red)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(WindowFont(11, true));
}

void TLbSpeedButton::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    updateGeometry();
    update();
}

void TLbSpeedButton::setLightColor(const QColor& color)
{
    if (color == m_lightColor)
        return;
    m_lightColor = color;
    update();
}

void TLbSpeedButton::setShadowColor(const QColor& color)
{
    if (color == m_shadowColor)
        return;
    m_shadowColor = color;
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
    return QSize(metrics.horizontalAdvance(m_caption) + 2 * CaptionMargin,
                 qMax(DefaultHeight, metrics.height() + 2 * (PressShift + 4)));
}

void TLbSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();

    for (int row = 0; row < h; ++row)
        painter.fillRect(0, row, w, 1, faceColor(m_lightColor, row, h, m_down));

    // The outer border, then a ring inside it: white normally, the shadow colour while pressed
    // (which makes the border two pixels wide).
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_shadowColor, 0));
    painter.drawRoundedRect(QRect(0, 0, w - 1, h - 1), CornerRadius, CornerRadius);
    painter.setPen(QPen(m_down ? m_shadowColor : Highlight, 0));
    painter.drawRoundedRect(QRect(1, 1, w - 3, h - 3), CornerRadius - 1, CornerRadius - 1);

    const int shift = m_down ? PressShift : 0;
    painter.setPen(CaptionColor);
    painter.setFont(font());
    painter.drawText(rect().translated(shift, shift), Qt::AlignCenter, m_caption);
}

void TLbSpeedButton::setDown(bool down)
{
    if (down == m_down)
        return;
    m_down = down;
    update();
}

void TLbSpeedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setDown(true);
}

void TLbSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_down) {
        event->ignore();
        return;
    }
    if (!rect().contains(event->position().toPoint())) {
        setDown(false);
        return;
    }
    // The handler runs while the button is seen pressed; it may close or delete the window.
    repaint();
    QPointer<TLbSpeedButton> self(this);
    // Up again however the handler ends, also when its error goes on to the default error handler.
    const auto up = qScopeGuard([&] {
        if (self)
            setDown(false);
    });
    emit clicked();
}

void TLbSpeedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press and release of a double click already made the click; the second press
    // does nothing, so a double click is one click.
    event->accept();
}

void TLbSpeedButton::hideEvent(QHideEvent*)
{
    // A press cut short by hiding (the mouse grab goes with it) must not come back drawn pressed.
    setDown(false);
}
