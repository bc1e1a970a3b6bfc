/*
 * Wraps the accessibility interface Qt made for a file list and adds one action that opens the
 * list's context menu. Geometry, children, text, role and state are answered by the held
 * interface, so rows stay the objects Qt created. The action methods are where this class has a
 * say: each deals with the menu action itself and passes other names to Qt's action interface,
 * when there is one.
 */
#include "AccessibleFileListBox.h"

#include "TFileListBox.h"

#include <QKeySequence>

AccessibleFileListBox::AccessibleFileListBox(TFileListBox* list, QAccessibleInterface* qtList)
    : list_(list), qtList_(qtList)
{}

bool AccessibleFileListBox::isValid() const
{
    return qtList_->isValid();
}

QObject* AccessibleFileListBox::object() const
{
    return qtList_->object();
}

QWindow* AccessibleFileListBox::window() const
{
    return qtList_->window();
}

QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
AccessibleFileListBox::relations(QAccessible::Relation match) const
{
    return qtList_->relations(match);
}

QAccessibleInterface* AccessibleFileListBox::focusChild() const
{
    return qtList_->focusChild();
}

QAccessibleInterface* AccessibleFileListBox::childAt(int x, int y) const
{
    return qtList_->childAt(x, y);
}

QAccessibleInterface* AccessibleFileListBox::parent() const
{
    return qtList_->parent();
}

QAccessibleInterface* AccessibleFileListBox::child(int index) const
{
    return qtList_->child(index);
}

int AccessibleFileListBox::childCount() const
{
    return qtList_->childCount();
}

int AccessibleFileListBox::indexOfChild(const QAccessibleInterface* child) const
{
    return qtList_->indexOfChild(child);
}

QString AccessibleFileListBox::text(QAccessible::Text t) const
{
    return qtList_->text(t);
}

void AccessibleFileListBox::setText(QAccessible::Text t, const QString& text)
{
    qtList_->setText(t, text);
}

QRect AccessibleFileListBox::rect() const
{
    return qtList_->rect();
}

QAccessible::Role AccessibleFileListBox::role() const
{
    return qtList_->role();
}

QAccessible::State AccessibleFileListBox::state() const
{
    return qtList_->state();
}

QColor AccessibleFileListBox::foregroundColor() const
{
    return qtList_->foregroundColor();
}

QColor AccessibleFileListBox::backgroundColor() const
{
    return qtList_->backgroundColor();
}

void* AccessibleFileListBox::interface_cast(QAccessible::InterfaceType type)
{
    // The action interface has to be this object's, since Qt's would not list the menu action. The
    // cast comes before the conversion to void* because the action base lies at its own address
    // within the object.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return qtList_->interface_cast(type);
}

void AccessibleFileListBox::virtual_hook(int id, void* data)
{
    qtList_->virtual_hook(id, data);
}

QStringList AccessibleFileListBox::actionNames() const
{
    QStringList names;
    if (QAccessibleActionInterface* own = qtList_->actionInterface())
        names = own->actionNames();
    // The menu is offered only while the list is enabled and its policy is CustomContextMenu, so
    // the names can change between calls.
    if (list_ && list_->isEnabled() && list_->contextMenuPolicy() == Qt::CustomContextMenu)
        names << showMenuAction();
    return names;
}

QStringList AccessibleFileListBox::keyBindingsForAction(const QString& actionName) const
{
    // Answered before Qt's interface is asked, whether or not actionNames() currently offers the
    // action.
    if (actionName == showMenuAction())
        return {QKeySequence(Qt::Key_Menu).toString(), QKeySequence(Qt::SHIFT | Qt::Key_F10).toString()};
    if (QAccessibleActionInterface* own = qtList_->actionInterface())
        return own->keyBindingsForAction(actionName);
    return {};
}

void AccessibleFileListBox::doAction(const QString& actionName)
{
    // The menu request ends here and is never forwarded; every other name goes to Qt's interface,
    // or is dropped if that has no actions.
    if (actionName == showMenuAction()) {
        if (list_)
            list_->RequestContextMenu();
        return;
    }
    if (QAccessibleActionInterface* own = qtList_->actionInterface())
        own->doAction(actionName);
}
