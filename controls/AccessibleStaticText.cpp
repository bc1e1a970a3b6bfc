/*
 * Gives the control's own text as its accessible name unless the widget has an explicit one; other
 * requests go to QAccessibleWidget.
 */
#include "AccessibleStaticText.h"

#include <QWidget>

AccessibleStaticText::AccessibleStaticText(QWidget* control, TextReader read)
    : QAccessibleWidget(control, QAccessible::StaticText), read_(read)
{}

QString AccessibleStaticText::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return read_(widget());
    return QAccessibleWidget::text(t);
}
