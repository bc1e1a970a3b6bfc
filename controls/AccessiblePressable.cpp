#include "AccessiblePressable.h"

#include "InputLock.h"

#include <QTimer>
#include <QWidget>

AccessiblePressable::AccessiblePressable(QWidget* control, QAccessible::Role role, Press press)
    : QAccessibleWidget(control, role), press_(press)
{}

QStringList AccessiblePressable::actionNames() const
{
    return {pressAction()};
}

void AccessiblePressable::doAction(const QString& actionName)
{
    QWidget* control = widget();
    if (actionName != pressAction() || !control->isEnabled() || !control->isVisible() ||
        InputLock::Refuses(control))
        return;
    // Run from the event loop, as the mouse's click runs from an event: the assistive technology's
    // call is answered at once, and whatever the click starts (a long batch, a message box) never
    // holds that call until it times out. With the control as the context, nothing runs when the
    // control has gone first; nor when it is hidden or disabled by then, or a running batch keeps
    // its window from the user.
    QTimer::singleShot(0, control, [control, press = press_] {
        if (control->isEnabled() && control->isVisible() && !InputLock::Refuses(control))
            press(control);
    });
}

QStringList AccessiblePressable::keyBindingsForAction(const QString&) const
{
    return {};
}
