#pragma once

#include <QAccessibleWidget>

// A control that assistive technology presses: one action, press, which runs what a click with the
// mouse runs, and only while the control is enabled and shown. No key bindings: these controls have
// no keyboard access.
class AccessiblePressable : public QAccessibleWidget
{
public:
    using Press = void (*)(QWidget* control);

    AccessiblePressable(QWidget* control, QAccessible::Role role, Press press);

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    Press press_;
};
