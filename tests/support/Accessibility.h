#pragma once

#include <QAccessible>
#include <QList>
#include <QStringList>

// What assistive technology reads of an object and does with it, through Qt's interfaces.
QAccessibleInterface* Accessible(QObject* object);
QStringList ActionNames(QObject* object); // empty when it has no actions
void PressAction(QObject* object);        // its press action, as a switch or a spoken command runs it
// The objects that `object`'s relations of the kind `relation` point to.
QList<QObject*> Related(QObject* object, QAccessible::Relation relation);
