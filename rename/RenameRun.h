#pragma once

#include "FileDescriptor.h"
#include "FileSignature.h"
#include "FileSystemRules.h"
#include "FolderHandle.h"
#include "RenameNoReplace.h"
#include "RenamePlan.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <stop_token>

// Packed to 96 bytes, as a large batch keeps one for each of its files: the flags as bits beside
// the errno, which is small, and the moved file's signature packed.
struct RenameResult
{
    QByteArray oldName; // exact bytes, as listed
    QByteArray newName; // exact bytes; empty when nothing was tried: no name, no folder
    // After a move: what the new name held right after it, for taking the move back; whole again
    // with the signature of the run's folder (FileSignature(identity, folder)).
    PackedSignature identity;
    int error : 24 = 0;       // errno when not renamed
    bool renamed : 1 = false; // also true when the new name is the current one
    // ENOENT because the listed file itself is gone, not a folder of the new name.
    bool sourceMissing : 1 = false;
    // When a move was taken back: the name held another file than the one the batch left there,
    // or the folder of the batch, or the one its new name led into, is no longer where it was.
    bool otherFile : 1 = false;
    bool folderGone : 1 = false;
    // Not tried: the run was stopped before it came to this file (with ECANCELED).
    bool stopped : 1 = false;
    // Failed on a disk fault, after which the names could not be looked at: it may have moved.
    bool unverified : 1 = false;
    // The file in hand when a stopped run was let go with a call of the disk not back (with
    // ETIMEDOUT): whether it moved, the disk has not said.
    bool unanswered : 1 = false;
    // When the new name was taken by a file of the same run that was moved away later: the index of
    // that file's result. -1 otherwise.
    int heldBy = -1;
};

static_assert(sizeof(RenameResult) == 96, "a result packs its flags beside its errno");

// Marks `result` as one that a stopped run never came to.
void MarkStopped(RenameResult& result);
// Marks `result` as the file in hand of a run let go while the disk did not answer.
void MarkUnanswered(RenameResult& result);

// Called on a run's thread with each file's result as soon as it is final, in the order of the
// results, so that another thread can tell the run from what it has done so far while the run is
// still inside a call that does not come back.
using FileFinished = std::function<void(const RenameResult& result)>;

// Marks each result that failed on a taken name held by a file of the same list moved away later
// in the run: its `heldBy` is that file's result. The later file held the name when its old name
// is the taken name byte for byte; a holder of another spelling on a case-insensitive file system
// is not told.
void MarkHolders(QList<RenameResult>& results);

// A plan as the results a run writes over (RenameRun::runOver): each holds its pair's two names
// and nothing else yet.
QList<RenameResult> PlannedResults(QList<RenamePair> pairs);
// The end of RenameRun::runOver, which came to the first `count` of `results`: the rest get
// `stopped` results, and the holders are marked.
void EndOver(QList<RenameResult>& results, qsizetype count);

// Moves files from their old to their new names in one folder, pair after pair in the order
// given, never replacing a file; a failure stays with its pair and the run goes on. A run holds
// its folder open from start to end, so that every name is resolved in the same folder whatever
// happens to its path, and it may run again there later; what it learns about the folder's file
// system belongs to it, and lasts as long as the batch.
class RenameRun
{
public:
    // Opens `folder`. When it cannot be opened, every pair fails with the reason, and no new name
    // is given in the results.
    explicit RenameRun(const QByteArray& folder);
    // The same with the moves made through `calls`, which must do what the system does (a test
    // may slow them down or count them).
    RenameRun(const QByteArray& folder, const RenameCalls& calls);
    // Works in a folder that is open already, wherever it may be by now.
    explicit RenameRun(FileDescriptor folder);
    // Whether each moved file's identity is taken from the folder after its move, for taking the
    // move back: only where the moves are real, not played against a model of the folder.
    enum class Identities { Recorded, NotRecorded };
    // The same through `calls`, by `rules` (the preview's model of the folder and its file system's
    // rules). When `folder` is not open, every pair fails with `openError`.
    RenameRun(FileDescriptor folder, const RenameCalls& calls, const FileSystemRules& rules,
              Identities identities, int openError = 0);

    // One result per pair, in the same order. A pair with no new name fails with ENAMETOOLONG
    // without a look at the disk, and so does a new name that the folder's file system refuses
    // (FileSystemRules), with its errno; a pair whose new name is its old name counts as done
    // when the file is there.
    // Before each pair, its calls are told its index (RenameCalls::atPair).
    // Another thread may follow the run: `done`, when given, counts the pairs finished so far, and
    // `stop` is looked at before each pair: once it is requested, the file in hand is finished and
    // every pair after it is left as it is, its result `stopped`. `finished`, when given, is
    // called with each pair's result once it is final (the `heldBy` of MarkHolders comes only with
    // the whole run).
    QList<RenameResult> run(const QList<RenamePair>& pairs, std::stop_token stop = {},
                            std::atomic<qsizetype>* done = nullptr, const FileFinished& finished = {});
    // run over a plan made as results: `planned` holds each file's old and new name as a pair
    // would, and nothing else. Each file's result is handed to `ran` with its index once final, for
    // the caller to write over its pair (which is not read again), so that a large batch's plan is
    // not held beside its results. Gives the number of pairs come to; EndOver then marks the rest.
    using PairRun = std::function<void(qsizetype index, RenameResult&& result)>;
    qsizetype runOver(const QList<RenameResult>& planned, std::stop_token stop, std::atomic<qsizetype>* done,
                      const PairRun& ran);

    // The folder as it was given (empty when the run was given an open folder), and what it was
    // when it was opened.
    const QByteArray& folderPath() const { return folderPath_; }
    const FileSignature& folderIdentity() const { return folderIdentity_; }
    // The open folder, -1 when it could not be opened.
    int folderHandle() const { return folder_.get(); }

private:
    // One pair's rename, with its result.
    RenameResult runOne(const QByteArray& oldName, const QByteArray& newName);

    QByteArray folderPath_;
    FileDescriptor folder_;
    int openError_ = 0;
    FileSignature folderIdentity_;
    const RenameCalls& calls_;
    Identities identities_ = Identities::Recorded;
    FileSystemRules rules_; // of the folder's file system: what it takes as a name
    // Made after the folder is open; remembers which way of renaming the folder's file system takes.
    RenameNoReplace move_;
};
