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
                                            const QList<RenameResult>& results,
                                            QHash<QByteArray, FileSignature> movedInto)
{
    const bool allMoved = std::all_of(results.cbegin(), results.cend(), [](const RenameResult& result) {
        return result.renamed && result.newName != result.oldName;
    });
    if (!allMoved || results.isEmpty() || folder.isEmpty() || !folderIdentity.isKnown())
        return batchOf(folder, folderIdentity,
                       std::span<const RenameResult>(results.constData(), results.size()),
                       std::move(movedInto));
    Batch batch;
    batch.folder = folder;
    batch.folderIdentity = folderIdentity;
    batch.moved = results;
    batch.movedInto = std::move(movedInto);
    return batch;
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
    // The results are written over the files they are of: the list is this batch's own from here.
    RenameResult* files = batch.moved.data();
    const qsizetype count =
        undoFiles(batch, calls, stop, done, [files, &finished](qsizetype index, RenameResult&& result) {
            files[index] = std::move(result);
            if (finished)
                finished(files[index]);
        });
    return endUndo(batch, count);
}

qsizetype RenameHistory::undoFiles(const Batch& batch, const RenameCalls& calls, std::stop_token stop,
                                   std::atomic<qsizetype>* done, const UndoneFile& undone)
{
    const FileDescriptor folder = OpenFolderHandle(batch.folder);
    const FileSystemRules rules = folder.isOpen() ? FileSystemRules::Of(folder.get()) : FileSystemRules();
    const FileSignature::Lasting lasting{rules.inodeNumbersLast(), rules.modificationTimesLast()};
    const bool sameFolder =
        folder.isOpen() && FileSignature::Of(folder.get(), {}, lasting).isSameObject(batch.folderIdentity);
    RenameNoReplace move(folder.get(), RenameNoReplace::Way::Flag, calls);
    move.setCaseInTwoSteps(rules.renamesCaseInTwoSteps());
    QHash<QByteArray, bool> intoSame; // the folders new names led into, looked at once each

    // One file taken back: its result.
    const auto undoOne = [&](const MovedFile& file) {
        RenameResult result;
        result.oldName = file.newName;
        result.newName = file.oldName;
        if (!sameFolder) {
            Refuse(result, true);
            return result;
        }
        const QByteArray into = FolderPart(file.newName);
        if (!into.isEmpty()) {
            auto same = intoSame.find(into);
            if (same == intoSame.end())
                same = intoSame.insert(
                    into, FileSignature::Of(folder.get(), into).isSameObject(batch.movedInto.value(into)));
            if (!*same) {
                Refuse(result, true);
                return result;
            }
        }
        const FileSignature found = FileSignature::Of(folder.get(), file.newName, lasting);
        if (!found.isKnown()) {
            const int error = errno;
            Fail(result, error);
            result.sourceMissing = error == ENOENT;
            return result;
        }
        if (!found.isUnchanged(FileSignature(file.identity, batch.folderIdentity))) {
            Refuse(result, false);
            return result;
        }
        const int error = move(file.newName, file.oldName);
        if (error != 0) {
            Fail(result, error);
            result.unverified = move.lastUnverified();
            return result;
        }
        // Another program may have put a file at the new name between the look and the move: then
        // that file is what moved, and it goes back where it was. Asked by the old name's own
        // spelling, which the moved file now has; a file system that renumbers files as they are
        // looked up keeps the number of a file it has just renamed, which tells there without the
        // fingerprint read again. Moved by a link, on sshfs the file has a new number: there what it
        // was found to be tells.
        const FileSignature moved = FileSignature::Of(folder.get(), file.oldName);
        const bool same = lasting.inodeNumbers ? moved.isSameObject(found) : moved.isSameNumber(found);
        if (!same &&
            !(move.firstWay() == RenameNoReplace::Way::Link && moved.isUnchangedButRenumbered(found))) {
            move(file.oldName, file.newName);
            Refuse(result, false);
            return result;
        }
        result.renamed = true;
        return result;
    };

    // Each file's old name was free the moment it left it; going back in the opposite order
    // finds every one of them free again, unless something else took it meanwhile.
    qsizetype count = 0;
    for (qsizetype i = batch.moved.size() - 1; i >= 0; --i) {
        if (stop.stop_requested())
            break;
        RenameResult result = undoOne(batch.moved[i]);
        ++count;
        // Relaxed: the count is only shown; the results are handed over when the undo has ended.
        if (done)
            done->store(count, std::memory_order_relaxed);
        undone(i, std::move(result));
    }
    return count;
}

QList<RenameResult> RenameHistory::endUndo(Batch& batch, qsizetype count)
{
    // The files not come to: the first `left` moved, kept apart from the results made over them.
    const qsizetype left = std::max<qsizetype>(batch.moved.size() - count, 0);
    QList<MovedFile> rest;
    if (left > 0) {
        rest.reserve(left);
        for (qsizetype i = 0; i < left; ++i)
            rest.append({batch.moved[i].oldName, batch.moved[i].newName, batch.moved[i].identity});
    }
    QList<RenameResult> results = std::move(batch.moved);
    for (qsizetype i = 0; i < left; ++i) {
        RenameResult stopped;
        stopped.oldName = rest[i].newName;
        stopped.newName = rest[i].oldName;
        MarkStopped(stopped);
        results[i] = std::move(stopped);
    }
    // Written over the files from the last moved on: the undo's order is the list's turned round.
    std::reverse(results.begin(), results.end());
    batch.moved = std::move(rest);
    MarkHolders(results);
    return results;
}
