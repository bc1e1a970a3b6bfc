#pragma once

#include "FileSignature.h"
#include "RenameNoReplace.h"
#include "RenamePlan.h"
#include "RenameRun.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <deque>
#include <memory>

// The batches of this run of the program that moved files, the last one on top, for taking them
// back. Each keeps its folder's path and what that folder was, and for each file it moved the old
// and new name and what the new name held right after the move. No folder is held open between
// batches, so that a stick renamed on can be ejected once the list shows another folder. Kept in
// memory only: the record goes when the program ends; past kMaxBatches the oldest batch is
// forgotten.
class RenameHistory
{
public:
    static constexpr int kMaxBatches = 100;

    RenameHistory();
    ~RenameHistory();
    RenameHistory(const RenameHistory&) = delete;
    RenameHistory& operator=(const RenameHistory&) = delete;

    // Keeps the batch that `run` ran with these results, when it moved a file; a file whose new
    // name was its old one did not move. The run, and with it its folder, is let go.
    void remember(std::unique_ptr<RenameRun> run, const QList<RenameResult>& results);

    bool isEmpty() const { return batches_.empty(); }
    int count() const { return int(batches_.size()); }

    // Takes the last batch back and forgets it. Its folder is opened again by its path; when that
    // is no longer the same folder (moved, removed, made anew), no file is moved and each is
    // reported with `folderGone`. Else each file it moved goes from its new name to its old one,
    // last moved first, never replacing a file, and only while the new name still holds the very
    // file the batch left there, not written to since; a new name that led into another folder
    // only while that is the same folder too. Another file at the name stays where it is
    // (`otherFile`), as does a file that cannot go back (its old name taken meanwhile, the file
    // gone). One result per file, in that order, with the batch's new name as the old one; empty
    // when nothing is kept. `calls` are the system calls of the moves.
    QList<RenameResult> undoLast(const RenameCalls& calls = RenameCalls::System());

private:
    struct MovedFile
    {
        QByteArray oldName;
        QByteArray newName;
        FileSignature identity; // what the new name held right after the move
    };
    struct Batch
    {
        QByteArray folder;
        FileSignature folderIdentity;
        QList<MovedFile> moved; // in the order they were moved
        // The folders that new names with a "/" led into, by their path from the batch's folder.
        QHash<QByteArray, FileSignature> movedInto;
    };

    std::deque<Batch> batches_;
};
