#include "BatchReport.h"

#include "FileList.h"
#include "FolderError.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr int kListed = 10;

// A ":" on an NTFS mount with Windows names, a Cyrillic name on a FAT mount without a character
// set.
QString NameRefused()
{
    return QStringLiteral("файловая система не принимает такое имя");
}

} // namespace

QString FailureReason(const RenameResult& result)
{
    switch (result.error) {
    case EEXIST:
    case ENOTEMPTY:
        return QStringLiteral("имя уже занято");
    case ENOENT:
        if (result.sourceMissing)
            return QStringLiteral("файл не найден");
        // The file is there, and so is its folder, which the new name stays in: FUSE exFAT says
        // ENOENT of a name it does not take.
        if (!result.newName.isEmpty() && !result.newName.contains('/'))
            return NameRefused();
        return QStringLiteral("нет такой папки");
    case ENOTDIR:
        return QStringLiteral("нет такой папки");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет доступа");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя");
    case EINVAL:
        return NameRefused();
    case EROFS:
        return QStringLiteral("диск только для чтения");
    case ENOSPC:
        return QStringLiteral("на диске нет места");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл занят");
    // Only when every way of renaming without replacing was refused.
    case ENOTSUP:
    case ENOSYS:
        return QStringLiteral("файловая система не поддерживает такое переименование");
    default:
        return result.reason;
    }
}

QString BatchFailureText(const QList<RenameResult>& results)
{
    QList<const RenameResult*> failed;
    for (const RenameResult& r : results) {
        if (!r.renamed)
            failed.append(&r);
    }
    if (failed.isEmpty())
        return {};

    QString text =
        QStringLiteral("Не переименовано файлов: %1 из %2.\n").arg(failed.size()).arg(results.size());
    for (qsizetype i = 0; i < failed.size() && i < kListed; ++i) {
        const RenameResult& r = *failed[i];
        const QString oldName = QString::fromUtf8(r.oldName);
        text += r.newName.isEmpty() ? QStringLiteral("\n«%1»: %2").arg(oldName, FailureReason(r))
                                    : QStringLiteral("\n«%1» → «%2»: %3")
                                          .arg(oldName, QString::fromUtf8(r.newName), FailureReason(r));
    }
    if (failed.size() > kListed)
        text += QStringLiteral("\nи ещё %1").arg(failed.size() - kListed);
    return text;
}

QString FolderFailureText(const FolderError& error)
{
    const QString text = error.operation() == FolderError::Operation::Enter
                             ? QStringLiteral("Не удаётся перейти в папку \"%1\": %2")
                             : QStringLiteral("Не удаётся прочитать папку \"%1\": %2");
    return text.arg(FileList::decodeName(error.folder()),
                    QString::fromLocal8Bit(std::strerror(error.error())));
}
