#include "InputLock.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

InputLock* current = nullptr;

// What the user does to a window. Painting, showing, the window manager's messages and timers
// are not among them: they keep the windows alive.
bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

} // namespace

InputLock::InputLock(QWidget* open) : open_(open)
{
    Q_ASSERT(!current);
    current = this;
    qApp->installEventFilter(this);
}

InputLock::~InputLock()
{
    qApp->removeEventFilter(this);
    current = nullptr;
}

bool InputLock::Refuses(const QObject* object)
{
    return current && !current->isOpen(object);
}

bool InputLock::isOpen(const QObject* object) const
{
    if (!open_ || !object)
        return false;
    if (object->isWidgetType())
        return static_cast<const QWidget*>(object)->window() == open_;
    // A window's events reach its QWindow before its widgets.
    if (object->isWindowType())
        return object == open_->windowHandle();
    // A shortcut goes to its action.
    if (const auto* action = qobject_cast<const QAction*>(object))
        return isOpen(action->parent());
    return false;
}

bool InputLock::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsInput(event->type()))
        return false;
    // A key passes the window and then the widget with the focus: told twice, which does no harm.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        emit escapePressed();
    return !isOpen(watched);
}

#include "moc_InputLock.cpp"
