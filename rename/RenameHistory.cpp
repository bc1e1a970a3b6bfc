#include "RenameHistory.h"

#include "PathParts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

// The folder part of a new name that leads into another folder; empty for a bare name.
QByteArray FolderPart(const QByteArray& name)
{
    return SplitPath(name).folder.toByteArray();
}

void Fail(RenameResult& result, int error)
{
    result.renamed = false;
    result.error = error;
}

// Not moved because what is there is not what the batch left: the file system said nothing wrong.
void Refuse(RenameResult& result, bool folder)
{
    Fail(result, ESTALE);
    (folder ? result.folderGone : result.otherFile) = true;
}

} // namespace

RenameHistory::RenameHistory() = default;
RenameHistory::~RenameHistory() = default;

void RenameHistory::remember(std::unique_ptr<RenameRun> run, const QList<RenameResult>& results)
{
    if (run)
        keep(batchOf(*run, results));
}

RenameHistory::Batch RenameHistory::batchOf(const RenameRun& run, const QList<RenameResult>& results)
{
    Batch batch;
    // Made to its size at once: grown move by move, a large batch's record was copied a dozen
    // times, and held once and a half at the last copy (heaptrack: 25 MB for 100,000 files).
    batch.moved.reserve(std::count_if(results.begin(), results.end(), [](const RenameResult& result) {
        return result.renamed && result.newName != result.oldName;
    }));
    for (const RenameResult& result : results)
        addMoved(batch, run, result);
    return batch;
}

void RenameHistory::addMoved(Batch& batch, const RenameRun& run, const RenameResult& result)
{
    // A run given an open folder has no path to find that folder by again.
    if (run.folderPath().isEmpty() || !run.folderIdentity().isKnown())
        return;
    if (!result.renamed || result.newName == result.oldName)
        return;
    batch.moved.append({result.oldName, result.newName, result.identity});
    const QByteArray into = FolderPart(result.newName);
    if (!into.isEmpty() && !batch.movedInto.contains(into))
        batch.movedInto.insert(into, FileSignature::Of(run.folderHandle(), into));
    if (batch.folder.isEmpty()) {
        batch.folder = run.folderPath();
        batch.folderIdentity = run.folderIdentity();
    }
}

QList<RenameResult> RenameHistory::undoLast(const RenameCalls& calls)
{
    std::optional<Batch> batch = takeLast();
    if (!batch)
        return {};
    QList<RenameResult> results = undo(*batch, calls);
    keep(std::move(*batch));
    return results;
}

std::optional<RenameHistory::Batch> RenameHistory::takeLast()
{
    if (batches_.empty())
        return std::nullopt;
    Batch batch = std::move(batches_.back());
    batches_.pop_back();
    return batch;
}

void RenameHistory::keep(Batch batch)
{
    if (batch.moved.isEmpty())
        return;
    batches_.push_back(std::move(batch));
    if (batches_.size() > size_t(kMaxBatches))
        batches_.pop_front();
}

QList<RenameResult> RenameHistory::undo(Batch& batch, const RenameCalls& calls, std::stop_token stop,
                                        std::atomic<qsizetype>* done, const FileFinished& finished)
{
    const FileDescriptor folder = OpenFolderHandle(batch.folder);
    const FileSystemRules rules = folder.isOpen() ? FileSystemRules::Of(folder.get()) : FileSystemRules();
    const FileSignature::Lasting lasting{rules.inodeNumbersLast(), rules.modificationTimesLast()};
    const bool sameFolder =
        folder.isOpen() && FileSignature::Of(folder.get(), {}, lasting).isSameObject(batch.folderIdentity);
    RenameNoReplace move(folder.get(), RenameNoReplace::Way::Flag, calls);
    move.setCaseInTwoSteps(rules.renamesCaseInTwoSteps());
    QHash<QByteArray, bool> intoSame; // the folders new names led into, looked at once each

    QList<RenameResult> results;
    results.reserve(batch.moved.size());
    // Each file's old name was free the moment it left it; going back in the opposite order
    // finds every one of them free again, unless something else took it meanwhile.
    qsizetype left = batch.moved.size(); // the files not come to: the first `left` moved
    for (auto it = batch.moved.crbegin(); it != batch.moved.crend(); ++it) {
        if (stop.stop_requested())
            break;
        --left;
        // Relaxed: the count is only shown; the results are handed over when the undo has ended.
        if (done)
            done->store(results.size(), std::memory_order_relaxed);
        // The file before is done with: its result is final.
        if (finished && !results.isEmpty())
            finished(results.constLast());
        RenameResult& result = results.emplace_back();
        result.oldName = it->newName;
        result.newName = it->oldName;
        if (!sameFolder) {
            Refuse(result, true);
            continue;
        }
        const QByteArray into = FolderPart(it->newName);
        if (!into.isEmpty()) {
            auto same = intoSame.find(into);
            if (same == intoSame.end())
                same = intoSame.insert(
                    into, FileSignature::Of(folder.get(), into).isSameObject(batch.movedInto.value(into)));
            if (!*same) {
                Refuse(result, true);
                continue;
            }
        }
        const FileSignature found = FileSignature::Of(folder.get(), it->newName, lasting);
        if (!found.isKnown()) {
            const int error = errno;
            Fail(result, error);
            result.sourceMissing = error == ENOENT;
            continue;
        }
        if (!found.isUnchanged(it->identity)) {
            Refuse(result, false);
            continue;
        }
        const int error = move(it->newName, it->oldName);
        if (error != 0) {
            Fail(result, error);
            result.unverified = move.lastUnverified();
            continue;
        }
        // Another program may have put a file at the new name between the look and the move: then
        // that file is what moved, and it goes back where it was. Asked by the old name's own
        // spelling, which the moved file now has; a file system that renumbers files as they are
        // looked up keeps the number of a file it has just renamed, which tells there without the
        // fingerprint read again. Moved by a link, on sshfs the file has a new number: there what it
        // was found to be tells.
        const FileSignature moved = FileSignature::Of(folder.get(), it->oldName);
        const bool same = lasting.inodeNumbers ? moved.isSameObject(found) : moved.isSameNumber(found);
        if (!same &&
            !(move.firstWay() == RenameNoReplace::Way::Link && moved.isUnchangedButRenumbered(found))) {
            move(it->oldName, it->newName);
            Refuse(result, false);
            continue;
        }
        result.renamed = true;
    }
    if (done)
        done->store(results.size(), std::memory_order_relaxed);
    if (finished && !results.isEmpty())
        finished(results.constLast());
    for (qsizetype i = left - 1; i >= 0; --i) {
        RenameResult& result = results.emplace_back();
        result.oldName = batch.moved[i].newName;
        result.newName = batch.moved[i].oldName;
        MarkStopped(result);
    }
    batch.moved.resize(left);
    MarkHolders(results);
    return results;
}
