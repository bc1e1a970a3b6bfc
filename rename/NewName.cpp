#include "NewName.h"

#include <QFile>

std::optional<QByteArray> PaddedNumber(qint64 number, int digitCount)
{
    // Digits hold no "/", so a padded number longer than a name can be is one path component
    // that no file system accepts: refuse it before building it.
    if (digitCount > kMaxNameBytes)
        return std::nullopt;
    QByteArray text = QByteArray::number(number);
    if (text.size() < digitCount)
        text.prepend(digitCount - text.size(), '0');
    return text;
}

QByteArray WithoutTrailingDotsAndSpaces(QByteArray name)
{
    qsizetype end = name.size();
    while (end > 0 && (name[end - 1] == '.' || name[end - 1] == ' '))
        --end;
    name.truncate(end);
    return name;
}

QByteArray NewName(const QByteArray& prefix, const QByteArray& number, const QByteArray& suffix,
                   const QByteArray& extension)
{
    QByteArray name;
    name.reserve(prefix.size() + number.size() + suffix.size() + 1 + extension.size());
    name.append(prefix).append(number).append(suffix).append('.').append(extension);
    return WithoutTrailingDotsAndSpaces(std::move(name));
}

QByteArray NewName(const QString& prefix, const QByteArray& number, const QString& suffix,
                   const QByteArray& extension)
{
    return NewName(QFile::encodeName(prefix), number, QFile::encodeName(suffix), extension);
}
