#pragma once

#include <QAccessibleWidget>

class PaintedButton;

// A painted button as assistive technology sees it: a push button named by its caption, with one
// action, press, that clicks it as the mouse does (the handlers run while it is drawn pressed).
// It is never focusable and has no key bindings, as it has no keyboard access.
class AccessiblePaintedButton : public QAccessibleWidget
{
public:
    explicit AccessiblePaintedButton(PaintedButton* button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    PaintedButton* button() const;
};
