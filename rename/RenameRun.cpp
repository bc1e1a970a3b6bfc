#include "RenameRun.h"

#include "PathParts.h"
#include "RenameNoReplace.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace {

// Told only after a failure, to say which of the two names ENOENT was about; the rename itself
// never depends on it.
bool IsGone(const RenameCalls& calls, int dirFd, const QByteArray& name)
{
    FileIdentity found;
    return !name.contains('\0') && calls.identify(dirFd, name.constData(), found) == ENOENT;
}

// Whether a listed name still names something. Asked only when the new name is the old one, where
// no rename runs that could tell.
int Presence(const RenameCalls& calls, int dirFd, const QByteArray& name)
{
    if (name.contains('\0'))
        return EINVAL;
    FileIdentity found;
    return calls.identify(dirFd, name.constData(), found);
}

} // namespace

RenameRun::RenameRun(const QByteArray& folder) : RenameRun(folder, RenameCalls::System()) {}

RenameRun::RenameRun(const QByteArray& folder, const RenameCalls& calls)
    : folderPath_(folder), folder_(OpenFolderHandle(folder)), openError_(folder_.isOpen() ? 0 : errno),
      calls_(calls), rules_(folder_.isOpen() ? FileSystemRules::Of(folder_.get()) : FileSystemRules()),
      move_(folder_.get(), RenameNoReplace::Way::Flag, calls)
{
    if (folder_.isOpen())
        folderIdentity_ =
            FileSignature::Of(folder_.get(), {}, {rules_.inodeNumbersLast(), rules_.modificationTimesLast()});
}

RenameRun::RenameRun(FileDescriptor folder)
    : folder_(std::move(folder)), calls_(RenameCalls::System()),
      rules_(folder_.isOpen() ? FileSystemRules::Of(folder_.get()) : FileSystemRules()), move_(folder_.get())
{
    if (!folder_.isOpen())
        openError_ = EBADF;
}

RenameRun::RenameRun(FileDescriptor folder, const RenameCalls& calls, const FileSystemRules& rules,
                     Identities identities, int openError)
    : folder_(std::move(folder)), calls_(calls), identities_(identities), rules_(rules),
      move_(folder_.get(), RenameNoReplace::Way::Flag, calls)
{
    if (!folder_.isOpen())
        openError_ = openError != 0 ? openError : EBADF;
}

QList<RenameResult> PlannedResults(QList<RenamePair> pairs)
{
    QList<RenameResult> planned;
    planned.reserve(pairs.size());
    // Read, not moved from: pairs still shared with the caller were copied whole to be moved from.
    for (const RenamePair& pair : std::as_const(pairs))
        planned.append({pair.oldName, pair.newName, {}});
    return planned;
}

QList<RenameResult> RenameRun::run(const QList<RenamePair>& pairs, std::stop_token stop,
                                   std::atomic<qsizetype>* done, const FileFinished& finished)
{
    QList<RenameResult> results = PlannedResults(pairs);
    const qsizetype count = runOver(results, stop, done, [&](qsizetype index, RenameResult&& result) {
        results[index] = std::move(result);
        if (finished)
            finished(results[index]);
    });
    EndOver(results, count);
    return results;
}

qsizetype RenameRun::runOver(const QList<RenameResult>& planned, std::stop_token stop,
                             std::atomic<qsizetype>* done, const PairRun& ran)
{
    move_.setCaseInTwoSteps(rules_.renamesCaseInTwoSteps());
    qsizetype count = 0;
    for (; count < planned.size(); ++count) {
        if (stop.stop_requested())
            break;
        calls_.atPair(count);
        RenameResult result = runOne(planned[count].oldName, planned[count].newName);
        if (done)
            done->store(count + 1, std::memory_order_relaxed);
        ran(count, std::move(result));
    }
    return count;
}

RenameResult RenameRun::runOne(const QByteArray& oldName, const QByteArray& newName)
{
    RenameResult result;
    result.oldName = oldName;
    int error = 0;
    if (newName.isEmpty()) {
        error = ENAMETOOLONG;
    } else if (!folder_.isOpen()) {
        error = openError_;
    } else {
        result.newName = newName;
        // The flag would refuse a name that is taken by the file itself: a file that is still
        // there already has its new name. The file system judges the new name's last part: a
        // "/" typed into it leads into folders.
        if (newName == oldName)
            error = Presence(calls_, folder_.get(), oldName);
        else if ((error = rules_.refusal(SplitPath(newName).last)) == 0) {
            error = move_(oldName, newName);
            result.unverified = error != 0 && move_.lastUnverified();
        }
        result.sourceMissing = error == ENOENT && IsGone(calls_, folder_.get(), oldName);
        // At once, so that a file put at the name later is not taken for the one moved here.
        if (error == 0 && newName != oldName && identities_ == Identities::Recorded)
            result.identity = FileSignature::Of(folder_.get(), newName,
                                                {rules_.inodeNumbersLast(), rules_.modificationTimesLast()})
                                  .packed();
    }
    result.renamed = error == 0;
    result.error = error;
    return result;
}

void EndOver(QList<RenameResult>& results, qsizetype count)
{
    for (qsizetype i = count; i < results.size(); ++i)
        MarkStopped(results[i]);
    MarkHolders(results);
}

void MarkStopped(RenameResult& result)
{
    result.renamed = false;
    result.stopped = true;
    result.error = ECANCELED;
}

void MarkUnanswered(RenameResult& result)
{
    result.renamed = false;
    result.stopped = false;
    result.error = ETIMEDOUT;
    result.unanswered = true;
}

void MarkHolders(QList<RenameResult>& results)
{
    const auto taken = [](const RenameResult& r) {
        return !r.renamed && r.error == EEXIST;
    };
    if (std::none_of(results.cbegin(), results.cend(), taken))
        return;
    // The files moved away, by the name they left, in run order: a name can be left more than once
    // when a file moved onto it in between.
    QHash<QByteArrayView, QList<int>> leftAt;
    for (int i = 0; i < int(results.size()); ++i) {
        const RenameResult& r = results[i];
        if (r.renamed && r.newName != r.oldName)
            leftAt[QByteArrayView(r.oldName)].append(i);
    }
    for (int i = 0; i < int(results.size()); ++i) {
        RenameResult& r = results[i];
        r.heldBy = -1;
        if (!taken(r))
            continue;
        const auto moved = leftAt.constFind(QByteArrayView(r.newName));
        if (moved == leftAt.cend())
            continue;
        const auto later = std::upper_bound(moved->cbegin(), moved->cend(), i);
        if (later != moved->cend())
            r.heldBy = *later;
    }
}
