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
    if (folder)
        result.folderGone = true;
    else
        result.otherFile = true;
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
    QHash<QByteArray, FileSignature> movedInto;
    // A run given an open folder has no path to find that folder by again: nothing to look at.
    if (run.folderPath().isEmpty() || !run.folderIdentity().isKnown())
        return {};
    for (const RenameResult& result : results) {
        const QByteArray into = folderLedInto(result);
        if (!into.isEmpty() && !movedInto.contains(into))
            movedInto.insert(into, FileSignature::Of(run.folderHandle(), into));
    }
    return batchOf(run.folderPath(), run.folderIdentity(), results, std::move(movedInto));
}

RenameHistory::Batch RenameHistory::batchOf(const QByteArray& folder, const FileSignature& folderIdentity,
                                            std::span<const RenameResult> results,
                                            QHash<QByteArray, FileSignature> movedInto)
{
    Batch batch;
    // A run given an open folder has no path to find that folder by again.
    if (folder.isEmpty() || !folderIdentity.isKnown())
        return batch;
    const auto moved = [](const RenameResult& result) {
        return result.renamed && result.newName != result.oldName;
    };
    // Made to its size at once: grown move by move, a large batch's record was copied a dozen
    // times, and held once and a half at the last copy.
    const qsizetype count = std::count_if(results.begin(), results.end(), moved);
    if (count == 0)
        return batch;
    batch.moved.reserve(count);
    for (const RenameResult& result : results)
        if (moved(result))
            batch.moved.append({result.oldName, result.newName, result.identity});
    batch.folder = folder;
    batch.folderIdentity = folderIdentity;
    batch.movedInto = std::move(movedInto);
    return batch;
}

QByteArray RenameHistory::folderLedInto(const RenameResult& result)
{
    if (!result.renamed || result.newName == result.oldName)
        return {};
    return FolderPart(result.newName);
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
    QList<RenameResult> results;
    results.reserve(batch.moved.size());
    undoInto(batch, results, calls, stop, done, finished);
    endUndo(batch, results);
    return results;
}

void RenameHistory::undoInto(const Batch& batch, QList<RenameResult>& results, const RenameCalls& calls,
                             std::stop_token stop, std::atomic<qsizetype>* done, const FileFinished& finished)
{
    Q_ASSERT(results.isEmpty() && results.capacity() >= batch.moved.size());
    const FileDescriptor folder = OpenFolderHandle(batch.folder);
    const FileSystemRules rules = folder.isOpen() ? FileSystemRules::Of(folder.get()) : FileSystemRules();
    const FileSignature::Lasting lasting{rules.inodeNumbersLast(), rules.modificationTimesLast()};
    const bool sameFolder =
        folder.isOpen() && FileSignature::Of(folder.get(), {}, lasting).isSameObject(batch.folderIdentity);
    RenameNoReplace move(folder.get(), RenameNoReplace::Way::Flag, calls);
    move.setCaseInTwoSteps(rules.renamesCaseInTwoSteps());
    QHash<QByteArray, bool> intoSame; // the folders new names led into, looked at once each

    // Each file's old name was free the moment it left it; going back in the opposite order
    // finds every one of them free again, unless something else took it meanwhile.
    for (auto it = batch.moved.crbegin(); it != batch.moved.crend(); ++it) {
        if (stop.stop_requested())
            break;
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
}

void RenameHistory::endUndo(Batch& batch, QList<RenameResult>& results)
{
    // The files not come to: the first `left` moved.
    const qsizetype left = std::max<qsizetype>(batch.moved.size() - results.size(), 0);
    for (qsizetype i = left - 1; i >= 0; --i) {
        RenameResult& result = results.emplace_back();
        result.oldName = batch.moved[i].newName;
        result.newName = batch.moved[i].oldName;
        MarkStopped(result);
    }
    // Nothing copied when the undo came to every file: the batch may be shared with a record of it.
    if (left == 0)
        batch.moved = {};
    else
        batch.moved.resize(left);
    MarkHolders(results);
}
