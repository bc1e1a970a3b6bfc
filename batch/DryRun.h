#pragma once

#include "FileName.h"
#include "RenamePlan.h"
#include "RenameRun.h"

#include <QList>

#include <functional>
#include <memory>
#include <stop_token>

class FolderNamesCache;

// What running a plan now would do, file by file, without doing it: the results that the batch
// (RenameRun) would give, worked out by the batch's own code run against a model of the folders
// it touches: the plan folder's entries as they are now (hidden files and folders hold names
// too), what each name leads to, the folders a "/" in a new name leads to (known by their
// identity, so that "..", "." and links lead where the batch's rename leads), and the rules of
// the file system (FileSystemRules). The folders are only read and looked up in: nothing is
// renamed, created or written. What the model cannot know without trying is left out: a full
// disk, a busy file, and what another program does in between.
//
// Dry runs come one after the other, as the preview makes them while the user types: what a run
// read of its folder is kept for the next run in the same folder, and read again when the folder
// has changed since (its modification time tells) or had changed too shortly before for that time
// to tell. A runner serves one run at a time: the preview runs it off the window's thread, one job
// after the other.
class DryRunner
{
public:
    DryRunner();
    ~DryRunner();

    // When `stop` is requested, the run ends before its next file (or within its reading of the
    // folder) and gives no results; what was kept of the folder stays kept.
    QList<RenameResult> run(const RenamePlan& plan, std::stop_token stop = {});

    // The same run for the batch of the listed `names` in `folder` as PlanNames plans it, planned
    // and run a part of kPartFiles files at a time, each part's results handed to `take` with the
    // place of its first file as soon as the part is run: neither the whole plan nor its whole
    // results are ever held. A result's `heldBy` tells only of the files of its own part
    // (MarkHolders over what is kept of all parts tells the rest). False when stopped: what was
    // taken is not the whole run.
    using PartTaken = std::function<void(qsizetype first, QList<RenameResult>&& results)>;
    bool run(const QByteArray& folder, const QList<FileName>& names, const QString& prefix,
             const QString& suffix, int digitCount, Numbering numbering, const PartTaken& take,
             std::stop_token stop = {});
    // Few enough that a part's pairs and results stay in the heap, where the next part's reuse them.
    static constexpr qsizetype kPartFiles = 512;
    // Lets go of what was kept: the next run reads its folder.
    void forget();

private:
    using PartOf = std::function<QList<RenamePair>(qsizetype first, qsizetype count)>;
    bool runParts(const QByteArray& folder, const QList<FileName>& listed, qsizetype partFiles,
                  const PartOf& partOf, const PartTaken& take, std::stop_token stop);

    std::unique_ptr<FolderNamesCache> cache_;
};
