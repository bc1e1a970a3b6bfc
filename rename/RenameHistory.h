#pragma once

#include "RenamePlan.h"
#include "RenameRun.h"

#include <QList>

#include <deque>
#include <memory>

// The batches of this run of the program that moved files, the last one on top, for taking them
// back. Each keeps its run, and with it its folder held open, so that a batch is taken back in its
// own folder whatever folder the list shows by then and wherever that folder has been moved; and
// the old and new name of each file it moved. Kept in memory only: the record goes when the
// program ends. An open folder costs a descriptor, of which a process has a limited number: past
// kMaxBatches the oldest batch is forgotten.
class RenameHistory
{
public:
    static constexpr int kMaxBatches = 100;

    RenameHistory();
    ~RenameHistory();
    RenameHistory(const RenameHistory&) = delete;
    RenameHistory& operator=(const RenameHistory&) = delete;

    // Keeps the batch that `run` ran with these results, when it moved a file; a file whose new
    // name was its old one did not move.
    void remember(std::unique_ptr<RenameRun> run, const QList<RenameResult>& results);

    bool isEmpty() const { return batches_.empty(); }
    int count() const { return int(batches_.size()); }

    // Takes the last batch back and forgets it: each file it moved goes from its new name to its
    // old one, last moved first, by the same run, which never replaces a file. A file that cannot
    // go back (its old name taken meanwhile, the file gone or renamed again) stays as it is. One
    // result per file, in that order, with the batch's new name as the old one; empty when nothing
    // is kept.
    QList<RenameResult> undoLast();

private:
    struct Batch
    {
        std::unique_ptr<RenameRun> run;
        QList<RenamePair> moved; // in the order they were moved
    };

    std::deque<Batch> batches_;
};
