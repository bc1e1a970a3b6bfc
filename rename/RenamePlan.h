#pragma once

#include "Numbering.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// One file of a batch: the name it has and the name it is to get, as exact bytes, both bare names
// in the plan's folder (a new name may lead elsewhere through a "/" typed into it).
struct RenamePair
{
    QByteArray oldName;
    QByteArray newName; // empty when no file system could hold it
};

// What a batch is to do, worked out before anything is done: its folder and, in list order, each
// file's old and new name. Building it touches no file.
struct RenamePlan
{
    QByteArray folder;
    QList<RenamePair> pairs;
};

// The plan for `names`, bare names in `folder` in list order: the i-th becomes prefix + its number
// (numbering.first + i * numbering.step; i+1 by default) padded with zeros to `digitCount` digits +
// suffix + its old extension; a number longer than the count keeps all its digits. A count of 0 or below pads
// nothing. A count too large for any name leaves every new name empty, and no name is built.
RenamePlan PlanRename(const QByteArray& folder, const QList<QByteArray>& names, const QString& prefix,
                      const QString& suffix, int digitCount, Numbering numbering = {});
// The same for names kept elsewhere, the i-th given by `nameAt(i)` for i from 0 to `count` - 1:
// they are not gathered into a list first.
RenamePlan PlanRename(const QByteArray& folder, qsizetype count,
                      const std::function<const QByteArray&(qsizetype)>& nameAt, const QString& prefix,
                      const QString& suffix, int digitCount, Numbering numbering = {});

// The new name PlanRename gives `oldName` at `index` (from 0) of its list; empty as there.
QByteArray PlannedNewName(const QByteArray& oldName, qsizetype index, const QString& prefix,
                          const QString& suffix, int digitCount, Numbering numbering = {});
