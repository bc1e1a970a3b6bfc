#include "AccessiblePaintedButton.h"

#include "AccessibleControls.h"
#include "PaintedButton.h"

AccessiblePaintedButton::AccessiblePaintedButton(PaintedButton* button)
    : QAccessibleWidget(button, QAccessible::Button)
{}

PaintedButton* AccessiblePaintedButton::button() const
{
    return static_cast<PaintedButton*>(widget());
}

QString AccessiblePaintedButton::text(QAccessible::Text t) const
{
    // The caption as it stands: it makes no mnemonic, so an ampersand in it is a character.
    if (t == QAccessible::Name && button()->accessibleName().isEmpty())
        return button()->caption();
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessiblePaintedButton::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = button()->isDown();
    return state;
}

QStringList AccessiblePaintedButton::actionNames() const
{
    return {pressAction()};
}

void AccessiblePaintedButton::doAction(const QString& actionName)
{
    if (actionName != pressAction() || !button()->isEnabled() || !button()->isVisible())
        return;
    PaintedButton* pressed = button();
    RunActionLater(pressed, [pressed] { pressed->pressAndClick(); });
}

QStringList AccessiblePaintedButton::keyBindingsForAction(const QString&) const
{
    return {};
}
