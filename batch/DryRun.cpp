#include "DryRun.h"

#include "FileDescriptor.h"
#include "FileSystemRules.h"
#include "FolderFacts.h"
#include "FolderHandle.h"
#include "FolderModel.h"
#include "FolderNamesCache.h"

#include <QScopeGuard>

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
    // An empty batch opens no folder.
    if (plan.pairs.isEmpty())
        return {};
    FileDescriptor folder = OpenFolderHandle(plan.folder);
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
            return {};
        if (openError == 0)
            listed = &cache_->entriesOf(plan.pairs);
        else
            folder.reset();
    }
    // A run that fails half way, out of memory, leaves names that no reading holds.
    auto unknown = qScopeGuard([this] { cache_->invalidate(); });
    const QList<qsizetype> none;
    const FolderModel model(folder.get(), facts, cache_->names(), rules, plan.pairs, listed ? *listed : none,
                            stop);
    QList<RenameResult> results =
        RenameRun(std::move(folder), model, rules, RenameRun::Identities::NotRecorded, openError)
            .run(plan.pairs, stop);
    unknown.dismiss();
    // Forgotten while the results still hold the names that the renames gave.
    cache_->endRun();
    if (stop.stop_requested())
        return {};
    return results;
}
