#pragma once

#include "FileName.h"
#include "RenamePlan.h"
#include "RenameRun.h"

#include <QList>
#include <QString>

#include <exception>

class FileList;
class RenameHistory;

// The batch of the main window's EXECUTE button, without the window: the names the list shows,
// taken once in its order, planned, renamed one after the other, and the list read again. The
// window runs it, and the tests drive the same code.

// The first step on its own: the plan for the names `list` shows now, in its order and folder.
RenamePlan PlanListed(const FileList& list, const QString& prefix, const QString& suffix, int digitCount,
                      Numbering numbering = {});
// The same for names the list showed in `folder`, kept apart from it: they may be planned on another
// thread while the list goes on.
RenamePlan PlanListed(const QByteArray& folder, const QList<FileName>& names, const QString& prefix,
                      const QString& suffix, int digitCount, Numbering numbering = {});

struct ListedBatchOutcome
{
    QList<RenameResult> results; // one per file, in the order tried
    // Why the list could not read its folder again afterwards, if it could not: kept apart from
    // the results, so that they can be told before this is thrown on.
    std::exception_ptr readFailure;
};

// Plans and runs the batch of `list`, then reads the list again. With a history, the batch is kept
// there to be taken back.
ListedBatchOutcome RunListedBatch(FileList& list, const QString& prefix, const QString& suffix,
                                  int digitCount, RenameHistory* history = nullptr, Numbering numbering = {});

// Takes the last batch of `history` back in its own folder, then reads the list again, whatever
// folder it shows. No results when there was nothing to take back.
ListedBatchOutcome UndoLastBatch(FileList& list, RenameHistory& history);
