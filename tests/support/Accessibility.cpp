/*
 * Each helper asks Qt for the object's accessible interface and reads or drives it from there;
 * apart from ActionNames' check for missing actions, they expect the object to have the interfaces
 * they use.
 */
#include "Accessibility.h"

QAccessibleInterface* Accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QStringList ActionNames(QObject* object)
{
    QAccessibleActionInterface* actions = Accessible(object)->actionInterface();
    return actions ? actions->actionNames() : QStringList();
}

void PressAction(QObject* object)
{
    Accessible(object)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

QList<QObject*> Related(QObject* object, QAccessible::Relation relation)
{
    QList<QObject*> objects;
    for (const auto& [other, kind] : Accessible(object)->relations(relation))
        objects << other->object();
    return objects;
}
