#pragma once

#include "AccessiblePressable.h"

class PaintedButton;

// A painted button as assistive technology sees it: a push button named by its caption, shown
// pressed while it is, never focusable; pressing it clicks it as the mouse does (the handlers run
// while it is drawn pressed).
class AccessiblePaintedButton : public AccessiblePressable
{
public:
    explicit AccessiblePaintedButton(PaintedButton* button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

private:
    PaintedButton* button() const;
};
