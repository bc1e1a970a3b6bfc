#include "PaintedButton.h"

#include "AccessibleControls.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>

#include <utility>

PaintedButton::PaintedButton(QWidget* parent) : QAbstractButton(parent)
{
    InstallAccessibleControls();
    setFocusPolicy(Qt::NoFocus);
    setCheckable(false);
    setAutoRepeat(false);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintedButton::setCaption(const QString& caption)
{
    setText(caption);
    // setText makes a mnemonic of an ampersand; these buttons have none.
    setShortcut(QKeySequence());
}

void PaintedButton::pressAndClick()
{
    setDown(true);
    // The handlers run without going back to the event loop: paint the pressed look now, so that
    // it is on the screen while they run.
    repaint();
    const QPointer<PaintedButton> self(this);
    // A hold let go by one handler leaves the button pressed for the handlers after it.
    const bool outer = std::exchange(clicking_, true);
    const auto raise = qScopeGuard([&] {
        if (!self)
            return;
        clicking_ = outer;
        setDown(holding_ || clicking_);
    });
    emit clicked();
}

void PaintedButton::holdDown()
{
    holding_ = true;
    setDown(true);
}

void PaintedButton::releaseHold()
{
    if (!std::exchange(holding_, false))
        return;
    // A press of the mouse going on keeps its own look until its move or release, a click until
    // its handlers have run.
    if (!held_ && !clicking_)
        setDown(false);
}

// The press, move and release are handled here whole: QAbstractButton's own release clears the
// pressed look before the handlers run.
void PaintedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    held_ = true;
    setDown(true);
}

void PaintedButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!held_) {
        event->ignore();
        return;
    }
    // The press grabs the mouse, so moves arrive from outside the button too.
    setDown(holding_ || hitButton(event->position().toPoint()));
}

void PaintedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !held_) {
        event->ignore();
        return;
    }
    held_ = false;
    if (hitButton(event->position().toPoint()))
        pressAndClick();
    else
        setDown(holding_);
}

void PaintedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press and release of a double click made the click; the second press does
    // nothing, so a double click is one click.
    event->accept();
}

void PaintedButton::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

void PaintedButton::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
}

void PaintedButton::hideEvent(QHideEvent* event)
{
    // The mouse grab goes with the hiding, and the release with it.
    held_ = false;
    holding_ = false;
    setDown(false);
    QAbstractButton::hideEvent(event);
}

#include "moc_PaintedButton.cpp"
