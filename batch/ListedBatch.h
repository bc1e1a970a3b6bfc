#pragma once

#include "FileName.h"
#include "RenameHistory.h"
#include "RenamePlan.h"
#include "RenameRun.h"

#include <QList>
#include <QString>

#include <atomic>
#include <exception>
#include <memory>
#include <stop_token>

class BatchProgress;
class FileList;
class UndoProgress;

// The batch of the main window's EXECUTE button, without the window: the names the list shows,
// taken once in its order, planned, renamed one after the other, and the list read again. The
// window runs it, and the tests drive the same code.

// What the list shows now, taken at once: its folder and its names in its order. Taking it copies
// nothing (the names are shared until the list changes them), and it may be planned from on
// another thread while the list goes on, so that a large list's plan never holds the window.
struct ListedNames
{
    QByteArray folder;
    QList<FileName> names;
};
ListedNames TakeListed(const FileList& list);
RenamePlan PlanNames(const ListedNames& listed, const QString& prefix, const QString& suffix, int digitCount,
                     Numbering numbering = {});
// The part of that plan of the `count` files from the one at `first` on, numbered as in the whole.
RenamePlan PlanNames(const ListedNames& listed, qsizetype first, qsizetype count, const QString& prefix,
                     const QString& suffix, int digitCount, Numbering numbering = {});

struct ListedBatchOutcome
{
    QList<RenameResult> results; // one per file, in the order tried
    // Why the list could not read its folder again afterwards, if it could not: kept apart from
    // the results, so that they can be told before this is thrown on.
    std::exception_ptr readFailure;
};

// A batch and its undo in steps, so that the renames can run on another thread beside the window:
// the middle step touches neither the list nor the history, and holds nothing of the window's.
// `done` and `stop` follow and stop the renames as RenameRun::run tells; `progress`, when given,
// is told each file's result as soon as it is final, so that the window can tell the batch without
// waiting for a rename that does not come back.

// The renames of a planned batch, in its folder, through `calls`, and the batch as the history
// keeps it (its folder let go already).
struct PlannedRun
{
    RenameHistory::Batch kept; // moved nothing for an empty plan, which has no folder to open
    QList<RenameResult> results;
};
// The plan is let go, when given away, before the batch is made at the end: a large plan's pairs
// are not held beside its results and the batch.
PlannedRun RunPlanned(RenamePlan plan, const RenameCalls& calls = RenameCalls::System(),
                      std::stop_token stop = {}, std::atomic<qsizetype>* done = nullptr,
                      BatchProgress* progress = nullptr);
// The plan of PlanNames made as the results the run writes over (RenameRun::runOver), each
// holding its file's two names and nothing else yet, planned a part of kPlanPartFiles at a time:
// a large batch's plan is never held beside its results.
inline constexpr qsizetype kPlanPartFiles = 4096;
QList<RenameResult> PlanResults(const ListedNames& listed, const QString& prefix, const QString& suffix,
                                int digitCount, Numbering numbering = {});
// RunPlanned for such a plan of files in `folder`.
PlannedRun RunPlannedResults(const QByteArray& folder, QList<RenameResult> planned,
                             const RenameCalls& calls = RenameCalls::System(), std::stop_token stop = {},
                             std::atomic<qsizetype>* done = nullptr, BatchProgress* progress = nullptr);
// Keeps the batch in `history`, when given, and reads the list again.
ListedBatchOutcome FinishListedBatch(FileList& list, PlannedRun planned, RenameHistory* history);

// A batch taken back: what it left of the batch (the files a stop left where they are) and one
// result per file.
struct UndoneBatch
{
    RenameHistory::Batch rest;
    QList<RenameResult> results;
};
UndoneBatch RunUndo(RenameHistory::Batch batch, const RenameCalls& calls = RenameCalls::System(),
                    std::stop_token stop = {}, std::atomic<qsizetype>* done = nullptr,
                    UndoProgress* progress = nullptr);
// Keeps what a stop left of the batch in `history`, to be taken back later, and reads the list
// again.
ListedBatchOutcome FinishUndo(FileList& list, RenameHistory& history, UndoneBatch undone);
