#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>

class TFileListBox;

// The file list as assistive technology sees it: Qt's own list, with its rows and their events,
// and an action that opens the list's menu, as the Menu key does. Qt's interface for item views
// is not public, so this one holds it and hands everything else on to it.
class AccessibleFileListBox : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // `qtList` is Qt's interface for `list`, kept in Qt's cache under an id of its own.
    AccessibleFileListBox(TFileListBox* list, QAccessibleInterface* qtList);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QColor foregroundColor() const override;
    QColor backgroundColor() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;
    void virtual_hook(int id, void* data) override;

    QStringList actionNames() const override;
    QStringList keyBindingsForAction(const QString& actionName) const override;
    void doAction(const QString& actionName) override;

private:
    TFileListBox* list_;
    QAccessibleInterface* qtList_;
};
