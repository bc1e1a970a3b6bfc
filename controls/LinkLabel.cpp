#include "LinkLabel.h"

#include "AccessibleControls.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QToolTip>

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    // Before the text: setting it tells assistive technology, which may ask for this control's
    // interface there and then and keeps the first one it gets.
    InstallAccessibleControls();
    setText(text);
    setCursor(Qt::PointingHandCursor);
    underline();
    hintPause_.setSingleShot(true);
    connect(&hintPause_, &QTimer::timeout, this, &LinkLabel::showHint);
}

void LinkLabel::setHint(const QString& hint, int pauseMs, int shownMs)
{
    hint_ = hint;
    hintPause_.setInterval(pauseMs);
    hintShownMs_ = shownMs;
}

void LinkLabel::click()
{
    emit clicked();
}

void LinkLabel::underline()
{
    if (font().underline())
        return;
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void LinkLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A window that sets the link's font sets it whole; the underline stays.
    if (event->type() == QEvent::FontChange)
        underline();
}

void LinkLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    emit entered();
    if (!hint_.isEmpty())
        hintPause_.start();
}

void LinkLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    endHint();
    emit left();
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    endHint();
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The press grabs the mouse, so the release comes here wherever it happens.
    const bool onTheLink = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (onTheLink)
        click();
}

void LinkLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press and release of a double click made the click; the second press does
    // nothing, so a double click is one click.
    endHint();
    event->accept();
}

void LinkLabel::showHint()
{
    hintShown_ = true;
    QToolTip::showText(QCursor::pos(), hint_, this, QRect(), hintShownMs_);
}

void LinkLabel::endHint()
{
    hintPause_.stop();
    if (hintShown_) {
        hintShown_ = false;
        QToolTip::hideText();
    }
}

#include "moc_LinkLabel.cpp"
