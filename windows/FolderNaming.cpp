#include "FolderNaming.h"

#include "NameText.h"

#include <algorithm>

QString FolderName(const QByteArray& folder)
{
    QByteArray path = folder;
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    if (path == "/" || slash < 0)
        return NameText(path);
    return NameText(path.mid(slash + 1));
}

namespace {

// A folder's name in a line of text: a long one loses its middle, so that the line stays one the
// window can show. The full path goes in the line's tooltip.
constexpr qsizetype kLongestShownName = 40;

QString ShownName(const QByteArray& folder)
{
    const QString name = FolderName(folder);
    if (name.size() <= kLongestShownName)
        return name;
    const qsizetype half = (kLongestShownName - 1) / 2;
    return name.left(half) + QChar(0x2026) + name.right(kLongestShownName - 1 - half);
}

} // namespace

QString PreviewFirstLine(const QList<RenameResult>& predicted, const QByteArray& folder)
{
    const qsizetype renamed =
        std::count_if(predicted.cbegin(), predicted.cend(), [](const RenameResult& r) { return r.renamed; });
    // Done already: the batch finds these files under their new names and counts them renamed.
    const qsizetype named = std::count_if(predicted.cbegin(), predicted.cend(), [](const RenameResult& r) {
        return r.renamed && r.newName == r.oldName;
    });
    return PreviewFirstLine(predicted.size(), renamed, named, folder);
}

QString PreviewFirstLine(qsizetype total, qsizetype renamed, qsizetype named, const QByteArray& folder)
{
    const QString name = ShownName(folder);
    if (total > 0 && named == total)
        return QStringLiteral("Все файлы в папке «%1» (%2) уже носят новые имена.").arg(name).arg(total);
    const QString line = QStringLiteral("Будет переименовано: %1 из %2 в папке «%3»")
                             .arg(renamed - named)
                             .arg(total)
                             .arg(name);
    if (named == 0)
        return line + u'.';
    return line + QStringLiteral("; уже с новыми именами: %1.").arg(named);
}

QString ProgressFolderText(const QByteArray& folder)
{
    return QStringLiteral("Папка «%1»").arg(ShownName(folder));
}

QString FolderNote(const QByteArray& folder)
{
    return QStringLiteral("Папка: %1").arg(NameText(folder));
}
