#include "DryRun.h"

#include "FileDescriptor.h"
#include "FileSystemRules.h"
#include "FolderFacts.h"
#include "FolderHandle.h"
#include "FolderModel.h"
#include "FolderNamesCache.h"
#include "ListedBatch.h"

#include <QScopeGuard>

#include <algorithm>

#include <cerrno>

// The batch's own run, RenameRun and its chain of RenameNoReplace, through the RenameCalls seam
// against a FolderModel of the plan's folder, whose names FolderNamesCache keeps from one run to
// the next. What a file system takes as a name is FileSystemRules', which RenameRun asks before
// each move in the batch as here.

DryRunner::DryRunner() : cache_(std::make_unique<FolderNamesCache>()) {}

DryRunner::~DryRunner() = default;

void DryRunner::forget()
{
    cache_ = std::make_unique<FolderNamesCache>();
}

QList<RenameResult> DryRunner::run(const RenamePlan& plan, std::stop_token stop)
{
    // One part, the whole plan: its results are the batch's, holders and all.
    QList<RenameResult> results;
    const QList<RenamePair>& pairs = plan.pairs;
    QList<FileName> listed;
    listed.reserve(pairs.size());
    for (const RenamePair& pair : pairs)
        listed.append(FileName(pair.oldName));
    runParts(
        plan.folder, listed, pairs.size(), [&pairs](qsizetype, qsizetype) { return pairs; },
        [&results](qsizetype, QList<RenameResult>&& part) { results = std::move(part); }, stop);
    if (stop.stop_requested())
        return {};
    return results;
}

bool DryRunner::run(const QByteArray& folder, const QList<FileName>& names, const QString& prefix,
                    const QString& suffix, int digitCount, Numbering numbering, const PartTaken& take,
                    std::stop_token stop)
{
    const ListedNames listed{folder, names};
    return runParts(
        folder, names, kPartFiles,
        [&](qsizetype first, qsizetype count) {
            return PlanNames(listed, first, count, prefix, suffix, digitCount, numbering).pairs;
        },
        take, stop);
}

bool DryRunner::runParts(const QByteArray& folderPath, const QList<FileName>& listedNames,
                         qsizetype partFiles, const PartOf& partOf, const PartTaken& take,
                         std::stop_token stop)
{
    // An empty batch opens no folder.
    const qsizetype count = listedNames.size();
    if (count == 0)
        return true;
    FileDescriptor folder = OpenFolderHandle(folderPath);
    int openError = folder.isOpen() ? 0 : errno;
    FolderFacts facts;
    FileSystemRules rules;
    const QList<qsizetype>* listed = nullptr;
    if (folder.isOpen()) {
        facts = FolderFacts::Of(folder.get());
        rules = FileSystemRules::Of(folder.get());
        openError = facts.error;
        if (openError == 0)
            openError = cache_->update(folder.get(), facts, rules.caseSensitive(), stop);
        if (stop.stop_requested())
            return false;
        if (openError == 0)
            listed = &cache_->listedEntries(listedNames);
        else
            folder.reset();
    }
    // A run that fails half way, out of memory, leaves names that no reading holds.
    auto unknown = qScopeGuard([this] { cache_->invalidate(); });
    const QList<qsizetype> none;
    const QList<RenamePair> noPairs;
    FolderModel model(folder.get(), facts, cache_->names(), rules, noPairs, listed ? *listed : none, stop);
    RenameRun run(std::move(folder), model, rules, RenameRun::Identities::NotRecorded, openError);
    for (qsizetype first = 0; first < count && !stop.stop_requested(); first += partFiles) {
        const QList<RenamePair> pairs = partOf(first, std::min(partFiles, count - first));
        model.runPart(pairs, first);
        QList<RenameResult> results = run.run(pairs, stop);
        if (stop.stop_requested())
            break;
        take(first, std::move(results));
    }
    unknown.dismiss();
    // What the renames changed of the names goes; the names as read stay kept.
    cache_->endRun();
    return !stop.stop_requested();
}
