#include "RenameRun.h"

#include "RenameNoReplace.h"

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
    : folder_(OpenFolder(folder)), openError_(folder_.isOpen() ? 0 : errno), move_(folder_.get())
{}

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
        }
        result.renamed = error == 0;
        if (error != 0) {
            result.error = error;
            result.reason = reason(error);
        }
    }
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

QList<RenameResult> RunPlan(const RenamePlan& plan)
{
    // An empty batch has no folder to open.
    if (plan.pairs.isEmpty())
        return {};
    return RenameRun(plan.folder).run(plan.pairs);
}
