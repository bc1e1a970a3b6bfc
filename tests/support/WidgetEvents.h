#pragma once

#include <QEvent>
#include <QPoint>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QTreeWidgetItem;
class QWidget;

// A mouse event as a widget sees it while it holds the mouse, wherever the pointer is.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
               Qt::MouseButtons held);

// The mouse coming onto a widget and going off it, as the window system reports them.
void SendEnter(QWidget* widget);
void SendLeave(QWidget* widget);

// Types text a character at a time as a keyboard sends it, Cyrillic too (QTest::keyClicks types
// Latin-1 alone).
void TypeText(QWidget* widget, const QString& text);

// The child of a tree node shown with `name`, or null.
QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const QString& name);

// The texts a list shows, top to bottom.
QStringList ShownNames(const QAbstractItemView* list);
