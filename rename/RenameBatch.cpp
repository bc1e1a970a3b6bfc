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

RenameResult Failed(const QByteArray& name, int error, const QString& reason)
{
    RenameResult result;
    result.oldName = name;
    result.error = error;
    result.reason = reason;
    return result;
}

QList<RenameResult> FailAll(const QList<QByteArray>& names, int error)
{
    const QString reason = Reason(error);
    QList<RenameResult> results;
    results.reserve(names.size());
    for (const QByteArray& name : names)
        results.append(Failed(name, error, reason));
    return results;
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

QList<RenameResult> RenameBatch(const QByteArray& folder, const QList<QByteArray>& names,
                                const QString& prefix, const QString& suffix, int digitCount)
{
    if (names.isEmpty())
        return {};
    // A count this large gives no name that a file system holds, whatever the number.
    if (!PaddedNumber(1, digitCount))
        return FailAll(names, ENAMETOOLONG);
    const int dirFd = OpenFolder(folder);
    if (dirFd < 0)
        return FailAll(names, errno);

    const QByteArray prefixBytes = QFile::encodeName(prefix);
    const QByteArray suffixBytes = QFile::encodeName(suffix);
    QList<RenameResult> results;
    results.reserve(names.size());
    NumberBuffer numberBuffer;
    RenameNoReplace rename(dirFd);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray& oldName = names[i];
        const QByteArrayView number = PaddedNumber(i + 1, digitCount, numberBuffer).value();
        QByteArray newName = NewName(prefixBytes, number, suffixBytes, ExtensionView(oldName));
        // The flag would refuse a name that is taken by the file itself: a file that is still
        // there already has its new name.
        const int error = newName == oldName ? Presence(dirFd, oldName) : rename(oldName, newName);
        RenameResult& result = results.emplace_back();
        result.oldName = oldName;
        result.newName = std::move(newName);
        result.renamed = error == 0;
        if (error != 0) {
            result.error = error;
            result.reason = Reason(error);
            result.sourceMissing = error == ENOENT && IsGone(dirFd, oldName);
        }
    }
    ::close(dirFd);
    return results;
}
