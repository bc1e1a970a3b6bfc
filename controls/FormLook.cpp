/*
 * Sets the common colours, font and placement of windows, labels and fields. Each colour helper
 * copies the widget's palette, changes the roles it cares about and sets the copy back, so the
 * other roles keep their values. The functions hold no state, and the label and window helpers
 * build on the simpler ones.
 */
#include "FormLook.h"

#include "WindowFont.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void SetFormLook(QWidget* form)
{
    form->setFont(WindowFont());
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, kFormColor);
    form->setPalette(palette);
    // A child widget paints its Window colour only with this set.
    form->setAutoFillBackground(true);
}

void SetFormLook(QWidget* form, const QSize& clientSize)
{
    SetFormLook(form);
    form->setFixedSize(clientSize);
}

void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize frame = window->frameGeometry().size();
    // A frame 1000 wide on a screen 800 wide would start at (800 - 1000) / 2 = -100; the maximum
    // makes that 0, so its left edge stays visible.
    window->move(area.left() + std::max(0, (area.width() - frame.width()) / 2),
                 area.top() + std::max(0, (area.height() - frame.height()) / 2));
}

void SetTextColor(QWidget* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void SetFieldColors(QWidget* field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
}

void NameByLabel(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    // Qt's item views take no name from their label; they are given its text.
    if (qobject_cast<QAbstractItemView*>(control))
        control->setAccessibleName(label->text());
}

void PlaceLabel(QLabel* label, const QRect& geometry, const QFont& font, const QColor& color)
{
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(font);
    if (color.isValid())
        SetTextColor(label, color);
}
