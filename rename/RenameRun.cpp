#include "RenameRun.h"

#include "RenameNoReplace.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The folder as a handle for the *at calls, so that every name is resolved against it and not
// against whatever the working directory is by then.
FileDescriptor OpenFolder(const QByteArray& folder)
{
    if (folder.contains('\0')) {
        errno = EINVAL;
        return FileDescriptor();
    }
    return FileDescriptor(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Told only after a failure, to say which of the two names ENOENT was about; the rename itself
// never depends on it.
bool IsGone(int dirFd, const QByteArray& name)
{
    struct stat info;
    return ::fstatat(dirFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// Whether a listed name still names something. Asked only when the new name is the old one, where
// no rename runs that could tell.
int Presence(int dirFd, const QByteArray& name)
{
    if (name.contains('\0'))
        return EINVAL;
    struct stat info;
    return ::fstatat(dirFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

} // namespace

RenameRun::RenameRun(const QByteArray& folder)
    : folderPath_(folder), folder_(OpenFolder(folder)), openError_(folder_.isOpen() ? 0 : errno),
      move_(folder_.get())
{
    if (folder_.isOpen())
        folderIdentity_ = FileSignature::Of(folder_.get(), {});
}

RenameRun::RenameRun(FileDescriptor folder) : folder_(std::move(folder)), move_(folder_.get())
{
    if (!folder_.isOpen())
        openError_ = EBADF;
}

QList<RenameResult> RenameRun::run(const QList<RenamePair>& pairs)
{
    QList<RenameResult> results;
    results.reserve(pairs.size());
    for (const RenamePair& pair : pairs) {
        RenameResult& result = results.emplace_back();
        result.oldName = pair.oldName;
        int error = 0;
        if (pair.newName.isEmpty()) {
            error = ENAMETOOLONG;
        } else if (!folder_.isOpen()) {
            error = openError_;
        } else {
            result.newName = pair.newName;
            // The flag would refuse a name that is taken by the file itself: a file that is still
            // there already has its new name.
            error = pair.newName == pair.oldName ? Presence(folder_.get(), pair.oldName)
                                                 : move_(pair.oldName, pair.newName);
            result.sourceMissing = error == ENOENT && IsGone(folder_.get(), pair.oldName);
            // At once, so that a file put at the name later is not taken for the one moved here.
            if (error == 0 && pair.newName != pair.oldName)
                result.identity = FileSignature::Of(folder_.get(), pair.newName);
        }
        result.renamed = error == 0;
        if (error != 0) {
            result.error = error;
            result.reason = reason(error);
        }
    }
    MarkHolders(results);
    return results;
}

const QString& RenameRun::reason(int error)
{
    if (error != reasonError_) {
        reasonError_ = error;
        reason_ = QString::fromLocal8Bit(std::strerror(error));
    }
    return reason_;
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

QList<RenameResult> RunPlan(const RenamePlan& plan)
{
    // An empty batch has no folder to open.
    if (plan.pairs.isEmpty())
        return {};
    return RenameRun(plan.folder).run(plan.pairs);
}
