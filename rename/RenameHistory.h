#pragma once

#include "FileSignature.h"
#include "RenameNoReplace.h"
#include "RenamePlan.h"
#include "RenameRun.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>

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

    // A file the batch moved: the run's result for it, of which its two names and `identity`, what
    // the new name held right after the move, are kept. The run's results are then the batch as
    // kept when every file moved, shared rather than copied, and an undo writes its results over
    // the files it took back, so that a large batch is not held twice.
    using MovedFile = RenameResult;
    // One batch as it is kept. It holds no folder open and shares nothing with the history, so
    // that it can be taken back on another thread.
    struct Batch
    {
        QByteArray folder;
        FileSignature folderIdentity;
        QList<MovedFile> moved; // in the order they were moved
        // The folders that new names with a "/" led into, by their path from the batch's folder.
        QHash<QByteArray, FileSignature> movedInto;
    };

    // undoLast in three steps, so that the middle one can run on another thread (keep is the
    // third). The last batch,
    // taken off the history; none when nothing is kept.
    std::optional<Batch> takeLast();
    // Takes `batch` back as undoLast does. `done`, when given, counts the files finished so far;
    // `stop` is looked at before each file: once it is requested, the file in hand is finished,
    // and the files not come to are left where they are, with `stopped` results, and kept in
    // `batch`, which holds nothing else afterwards. `finished`, when given, is called with each
    // file's result once it is final.
    static QList<RenameResult> undo(Batch& batch, const RenameCalls& calls = RenameCalls::System(),
                                    std::stop_token stop = {}, std::atomic<qsizetype>* done = nullptr,
                                    const FileFinished& finished = {});
    // undo in two steps, so that another thread can read the results as they are made, with no
    // copy. Each file of `batch`, from the last moved on, is taken back and its result handed to
    // `undone` with its index in `batch.moved`, once final; the caller writes it over that file, so
    // that `batch` is then the files not come to followed by the results, last result first. Gives
    // the number of files come to. `batch.moved[index]` is not read after it has been handed.
    using UndoneFile = std::function<void(qsizetype index, RenameResult&& result)>;
    static qsizetype undoFiles(const Batch& batch, const RenameCalls& calls, std::stop_token stop,
                               std::atomic<qsizetype>* done, const UndoneFile& undone);
    // The end of undo, after undoFiles came to `count` files: one result per file in `batch`, in
    // the undo's order, the files not come to with `stopped` results, made in the list of `batch`;
    // `batch` keeps the files not come to, nothing else.
    static QList<RenameResult> endUndo(Batch& batch, qsizetype count);
    // Keeps `batch` as the last batch, when it moved a file: a batch made by batchOf, or what a
    // stopped undo left of one, to be taken back later.
    void keep(Batch batch);
    // remember in two steps, so that the first can run on another thread: the batch that `run` ran
    // with these results, as remember keeps it.
    static Batch batchOf(const RenameRun& run, const QList<RenameResult>& results);
    // The same from the first results of a run in `folder` (what it was when opened) and the
    // folders its new names led into, looked at as the run went (folderLedInto): a batch can then
    // be kept from what a run has done so far. Made once, to its size.
    static Batch batchOf(const QByteArray& folder, const FileSignature& folderIdentity,
                         std::span<const RenameResult> results, QHash<QByteArray, FileSignature> movedInto);
    // The same from a whole run's results, which are the batch's list themselves, shared, when
    // every file moved.
    static Batch batchOf(const QByteArray& folder, const FileSignature& folderIdentity,
                         const QList<RenameResult>& results, QHash<QByteArray, FileSignature> movedInto);
    // The folder, by its path from the batch's folder, that `result`'s new name led a moved file
    // into; empty for a bare name or a file not moved.
    static QByteArray folderLedInto(const RenameResult& result);

private:
    std::deque<Batch> batches_;
};
