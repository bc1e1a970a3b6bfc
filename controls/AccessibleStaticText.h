#pragma once

#include <QAccessibleWidget>

// A control that only shows a text, as assistive technology sees it: static text named by that
// text, which the control hands out through `read`.
class AccessibleStaticText : public QAccessibleWidget
{
public:
    using TextReader = QString (*)(const QWidget* control);

    AccessibleStaticText(QWidget* control, TextReader read);

    QString text(QAccessible::Text t) const override;

private:
    TextReader read_;
};
