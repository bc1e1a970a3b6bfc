/*
 * Builds Qt events by hand and delivers them with sendEvent(), which comes back once the widget
 * has handled them, so that a test can check the outcome on its next line. Two further helpers
 * read back what a tree or a list shows.
 */
#include "WidgetEvents.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidgetItem>
#include <QWidget>

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void SendEnter(QWidget* widget)
{
    const QPointF at(2, 2);
    QEnterEvent enter(at, at, QPointF(widget->mapToGlobal(at.toPoint())));
    QCoreApplication::sendEvent(widget, &enter);
}

void SendLeave(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

void TypeText(QWidget* widget, const QString& text)
{
    for (QChar ch : text) {
        // No key code fits every letter, so the event's text alone carries the character.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &release);
    }
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const QString& name)
{
    // A null item gives null; only direct children are compared, by their first column, and the
    // first match wins.
    for (int i = 0; item && i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == name)
            return item->child(i);
    }
    return nullptr;
}

QStringList ShownNames(const QAbstractItemView* list)
{
    QStringList names;
    const QAbstractItemModel* model = list->model();
    for (int i = 0; i < model->rowCount(); ++i)
        names << model->index(i, 0).data().toString();
    return names;
}
