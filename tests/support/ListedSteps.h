#pragma once

#include "ListedBatch.h"

// The main window's batch and undo as the tests drive them without a window: the same steps the
// window takes (TakeListed, PlanNames, RunPlanned and FinishListedBatch; RunUndo and FinishUndo),
// one after the other on the test's own thread.

// The plan for the names `list` shows now, in its order and folder.
RenamePlan PlanListed(const FileList& list, const QString& prefix, const QString& suffix, int digitCount,
                      Numbering numbering = {});

// Plans and runs the batch of `list`, then reads the list again. With a history, the batch is kept
// there to be taken back.
ListedBatchOutcome RunListedBatch(FileList& list, const QString& prefix, const QString& suffix,
                                  int digitCount, RenameHistory* history = nullptr, Numbering numbering = {});

// Takes the last batch of `history` back in its own folder, then reads the list again, whatever
// folder it shows. No results when there was nothing to take back.
ListedBatchOutcome UndoLastBatch(FileList& list, RenameHistory& history);
