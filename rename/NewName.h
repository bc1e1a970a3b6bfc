#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Longest name a Linux file system holds, in bytes.
inline constexpr int kMaxNameBytes = 255;

// The decimal text of `number` with zeros in front up to `digitCount` digits. A count of 0 or
// below pads nothing; the number is never shortened. Empty optional when the padded number
// alone could not fit in a file name, so that no oversized text is ever built.
std::optional<QByteArray> PaddedNumber(qint64 number, int digitCount);

// prefix + number + suffix + "." + extension, as bytes, without trailing dots and spaces (the
// name a Windows rename would give: a file without extension gets no final ".").
QByteArray NewName(const QByteArray& prefix, const QByteArray& number, const QByteArray& suffix,
                   const QByteArray& extension);
QByteArray NewName(const QString& prefix, const QByteArray& number, const QString& suffix,
                   const QByteArray& extension);

// `name` without the dots and spaces at the end of its last path component.
QByteArray WithoutTrailingDotsAndSpaces(QByteArray name);
