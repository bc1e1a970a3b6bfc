#include "BatchReport.h"

#include "FolderError.h"
#include "NameText.h"

#include <algorithm>
#include <cerrno>
#include <cstring> // strerrorname_np

namespace {

constexpr int kListed = 10;

// A ":" on an NTFS mount with Windows names, a Cyrillic name on a FAT mount without a character
// set.
QString NameRefused()
{
    return QStringLiteral("файловая система не принимает такое имя");
}

} // namespace

QString ErrorReason(int error)
{
    switch (error) {
    case 0:
        return {};
    case EEXIST:
    case ENOTEMPTY:
        return QStringLiteral("имя уже занято");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("нет такой папки");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет доступа");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя");
    // EILSEQ: a name that is not in the file system's character set (the kernel's exFAT, NTFS).
    case EINVAL:
    case EILSEQ:
        return NameRefused();
    case EROFS:
        return QStringLiteral("диск только для чтения");
    case ENOSPC:
        return QStringLiteral("на диске нет места");
    case EDQUOT:
        return QStringLiteral("исчерпана квота на диске");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл занят");
    // Only when every way of renaming without replacing was refused.
    case ENOTSUP:
    case ENOSYS:
        return QStringLiteral("файловая система не поддерживает такое переименование");
    case EIO:
        return QStringLiteral("ошибка чтения или записи на диске");
    case EUCLEAN: // EFSCORRUPTED of ext4, xfs and btrfs
        return QStringLiteral("файловая система на диске повреждена");
    // A stick pulled out, a FUSE file system whose program has ended.
    case ENOTCONN:
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case ESHUTDOWN:
        return QStringLiteral("диск отключён");
    case ETIMEDOUT:
        return QStringLiteral("диск не отвечает");
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
        return QStringLiteral("нет связи с сервером");
    case ESTALE:
        return QStringLiteral("папка изменена другим компьютером");
    case EXDEV:
        return QStringLiteral("новое имя ведёт на другой диск");
    case EISDIR:
        return QStringLiteral("на этом месте папка");
    case ELOOP:
        return QStringLiteral("слишком много символических ссылок в пути");
    case EMLINK:
        return QStringLiteral("слишком много ссылок на файл");
    case EFBIG:
    case EOVERFLOW:
        return QStringLiteral("файл слишком велик для этой файловой системы");
    case ENOMEM:
        return QStringLiteral("не хватает памяти");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case EAGAIN:
    case EINTR:
        return QStringLiteral("система прервала переименование");
    case ENOKEY:
    case EKEYEXPIRED:
    case EKEYREVOKED:
        return QStringLiteral("папка зашифрована, а ключ к ней не введён");
    case EBADF:
        return QStringLiteral("папка больше не открыта");
    case ECANCELED:
        return QStringLiteral("переименование остановлено");
    default:
        break;
    }
    // Never the system's own text, which follows the locale: its code, for whoever is asked.
    const char* name = strerrorname_np(error);
    return QStringLiteral("ошибка системы %1").arg(name ? QString::fromLatin1(name) : QString::number(error));
}

QString FailureReason(const RenameResult& result)
{
    if (result.stopped)
        return QStringLiteral("переименование остановлено");
    // The file in hand when a stop let go of a rename the disk did not give back.
    if (result.unanswered)
        return QStringLiteral("диск не отвечает");
    // Only when a batch is taken back: what is there is not what the batch left.
    if (result.folderGone)
        return QStringLiteral("папка перемещена или удалена");
    if (result.otherFile)
        return QStringLiteral("на этом месте уже другой файл");
    if (result.unverified)
        return QStringLiteral("не удалось проверить (%1)").arg(ErrorReason(result.error));
    if (result.error == ENOENT) {
        if (result.sourceMissing)
            return QStringLiteral("файл не найден");
        // The file is there, and so is its folder, which the new name stays in: FUSE exFAT says
        // ENOENT of a name it does not take.
        if (!result.newName.isEmpty() && !result.newName.contains('/'))
            return NameRefused();
    }
    return ErrorReason(result.error);
}

QString BatchFailureReason(const QList<RenameResult>& results, qsizetype index)
{
    const RenameResult& result = results[index];
    if (result.heldBy < 0)
        return FailureReason(result);
    const RenameResult& holder = results[result.heldBy];
    return QStringLiteral("имя было занято файлом «%1», который позже стал «%2»")
        .arg(NameText(holder.oldName), NameText(holder.newName));
}

QString PredictedFailureReason(const QList<RenameResult>& predicted, qsizetype index)
{
    const RenameResult& result = predicted[index];
    if (result.heldBy < 0)
        return FailureReason(result);
    const RenameResult& holder = predicted[result.heldBy];
    return QStringLiteral("имя занято файлом «%1», который станет «%2»")
        .arg(NameText(holder.oldName), NameText(holder.newName));
}

namespace {

// The form of both messages: a first line that counts, up to ten failures with their names and
// reasons, then how many more. Files whose fate a failing disk hid are counted apart, as not known
// to be where they were. The files a stop left untouched come last in a line of their own, which
// is never cut: they follow one another in the list, so the first of them and their number say
// which they are.
QString FailureList(const QString& firstLine, const QList<RenameResult>& results)
{
    QList<qsizetype> failed;
    qsizetype unverified = 0;
    qsizetype firstStopped = -1;
    qsizetype stopped = 0;
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (results[i].stopped) {
            if (stopped++ == 0)
                firstStopped = i;
        } else if (!results[i].renamed) {
            failed.append(i);
            unverified += results[i].unverified ? 1 : 0;
        }
    }
    if (failed.isEmpty() && stopped == 0)
        return {};

    const auto pair = [&results](qsizetype i) {
        const RenameResult& r = results[i];
        const QString oldName = NameText(r.oldName);
        return r.newName.isEmpty() ? QStringLiteral("«%1»").arg(oldName)
                                   : QStringLiteral("«%1» → «%2»").arg(oldName, NameText(r.newName));
    };
    const qsizetype known = failed.size() - unverified + stopped;
    QString text;
    if (known > 0)
        text = firstLine.arg(known).arg(results.size()) + u'\n';
    if (unverified > 0)
        text +=
            QStringLiteral("Не удалось проверить файлов: %1 из %2.\n").arg(unverified).arg(results.size());
    for (qsizetype i = 0; i < failed.size() && i < kListed; ++i)
        text += QStringLiteral("\n%1: %2").arg(pair(failed[i]), BatchFailureReason(results, failed[i]));
    if (failed.size() > kListed)
        text += QStringLiteral("\nи ещё %1").arg(failed.size() - kListed);
    if (stopped > 0) {
        const QString more =
            stopped > 1 ? QStringLiteral(" и ещё %1 после него").arg(stopped - 1) : QString();
        text +=
            QStringLiteral("\n%1%2: %3").arg(pair(firstStopped), more, FailureReason(results[firstStopped]));
    }
    return text;
}

} // namespace

QString BatchFailureText(const QList<RenameResult>& results)
{
    return FailureList(QStringLiteral("Не переименовано файлов: %1 из %2."), results);
}

QString UndoFailureText(const QList<RenameResult>& results)
{
    return FailureList(QStringLiteral("Не возвращено файлов: %1 из %2."), results);
}

QString FolderFailureText(const FolderError& error)
{
    const QString text = error.operation() == FolderError::Operation::Enter
                             ? QStringLiteral("Не удаётся перейти в папку \"%1\": %2")
                             : QStringLiteral("Не удаётся прочитать папку \"%1\": %2");
    QString reason;
    switch (error.error()) {
    case ENOENT:
        reason = QStringLiteral("папка не найдена");
        break;
    case ENOTDIR:
        reason = QStringLiteral("это не папка");
        break;
    default:
        reason = ErrorReason(error.error());
    }
    return text.arg(NameText(error.folder()), reason);
}
