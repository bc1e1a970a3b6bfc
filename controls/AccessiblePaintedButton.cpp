#include "AccessiblePaintedButton.h"

#include "PaintedButton.h"

AccessiblePaintedButton::AccessiblePaintedButton(PaintedButton* button)
    : AccessiblePressable(button, QAccessible::Button,
                          [](QWidget* control) { static_cast<PaintedButton*>(control)->pressAndClick(); })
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
    return AccessiblePressable::text(t);
}

QAccessible::State AccessiblePaintedButton::state() const
{
    QAccessible::State state = AccessiblePressable::state();
    state.pressed = button()->isDown();
    return state;
}
