/*
 * Spells out expected message texts as literals, and flattens recorded boxes into strings to
 * compare.
 */
#include "FaultTexts.h"

#include "Recorders.h"

#include <QFile>

#include <cerrno>
#include <cstring>

QString FailureText(int failed, int of, const QStringList& lines)
{
    return QStringLiteral("Не переименовано файлов: %1 из %2.\n\n").arg(failed).arg(of) + lines.join(u'\n');
}

QString FolderGoneText(const QByteArray& folder)
{
    // One call fills both places, so a "%2" in the folder's name stays literal.
    return QStringLiteral("Не удаётся перейти в папку \"%1\": %2.")
        .arg(QFile::decodeName(folder), QStringLiteral("папка не найдена"));
}

QStringList ToldMessages(const RecordingMessageBoxes& boxes)
{
    QStringList told;
    for (const MessageRecord& m : boxes.shown) {
        // An entry of its own before the message's, so one box can give two.
        if (m.title != QStringLiteral("Квилтон"))
            told << QStringLiteral("wrong title: ") + m.title;
        told << m.kind + QStringLiteral(": ") + m.text;
    }
    return told;
}
