#include "RenameBatch.h"

#include "ExtractExtension.h"
#include "NewName.h"
#include "RenameNoReplace.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void Fail(RenameResult& result, int error, const QString& reason)
{
    result.renamed = false;
    result.error = error;
    result.reason = reason;
}

void FailAll(QList<RenameResult>& results, int error)
{
    const QString reason = Reason(error);
    for (RenameResult& result : results)
        Fail(result, error, reason);
}

// The folder as a handle for the *at calls, so that every name is resolved against it and not
// against whatever the working directory is by then. -1 with errno set when it cannot be opened.
int OpenFolder(const QByteArray& folder)
{
    if (folder.contains('\0')) {
        errno = EINVAL;
        return -1;
    }
    return ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Told only after a failure, to say which of the two names ENOENT was about; the rename itself
// never depends on it.
bool IsGone(int dirFd, const QByteArray& name)
{
    struct stat info;
    return ::fstatat(dirFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

} // namespace

QList<RenameResult> RenameBatch(const QByteArray& folder, const QList<QByteArray>& names,
                                const QString& prefix, const QString& suffix, int digitCount)
{
    QList<RenameResult> results;
    results.reserve(names.size());
    for (const QByteArray& name : names)
        results.append(RenameResult{name, {}, false, 0, {}});
    if (results.isEmpty())
        return results;

    // A count this large gives no name that a file system holds, whatever the number.
    if (!PaddedNumber(1, digitCount)) {
        FailAll(results, ENAMETOOLONG);
        return results;
    }

    const int dirFd = OpenFolder(folder);
    if (dirFd < 0) {
        FailAll(results, errno);
        return results;
    }

    const QByteArray prefixBytes = QFile::encodeName(prefix);
    const QByteArray suffixBytes = QFile::encodeName(suffix);
    for (qsizetype i = 0; i < results.size(); ++i) {
        RenameResult& result = results[i];
        const QByteArray number = PaddedNumber(i + 1, digitCount).value();
        result.newName = NewName(prefixBytes, number, suffixBytes, ExtractExtension(result.oldName));
        // The flag would refuse a name that is taken by the file itself; it already has its name.
        if (result.newName == result.oldName) {
            result.renamed = true;
            continue;
        }
        if (const int error = RenameNoReplace(dirFd, result.oldName, result.newName)) {
            Fail(result, error, Reason(error));
            result.sourceMissing = error == ENOENT && IsGone(dirFd, result.oldName);
        } else {
            result.renamed = true;
        }
    }
    ::close(dirFd);
    return results;
}
