#include "BatchReport.h"

#include "FileList.h"
#include "FolderError.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr int kListed = 10;

} // namespace

QString FailureReason(const RenameResult& result)
{
    switch (result.error) {
    case EEXIST:
    case ENOTEMPTY:
        return QStringLiteral("имя уже занято");
    case ENOENT:
        return result.sourceMissing ? QStringLiteral("файл не найден") : QStringLiteral("нет такой папки");
    case ENOTDIR:
        return QStringLiteral("нет такой папки");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет доступа");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя");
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
