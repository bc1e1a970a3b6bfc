#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

// Longest name a Linux file system holds, in bytes.
inline constexpr int kMaxNameBytes = 255;

// Room for the longest padded number that can be part of a name.
using NumberBuffer = std::array<char, kMaxNameBytes>;

// The decimal text of `number` with zeros in front up to `digitCount` digits. A count of 0 or
// below pads nothing; the number is never shortened. Empty optional when the padded number
// alone could not fit in a file name, so that no oversized text is ever built. The first form
// writes into `buffer` and gives a view of it, so that a batch builds no number on the heap.
std::optional<QByteArrayView> PaddedNumber(qint64 number, int digitCount, NumberBuffer& buffer);
std::optional<QByteArray> PaddedNumber(qint64 number, int digitCount);

// prefix + number + suffix + "." + extension, as bytes, without trailing dots and spaces (the
// name a Windows rename would give: a file without extension gets no final ".").
QByteArray NewName(QByteArrayView prefix, QByteArrayView number, QByteArrayView suffix,
                   QByteArrayView extension);
// The same written into `room`, which grows as a name needs and is kept from one name to the next,
// and given as a view of it: a batch puts its names into blocks they share (NameBlocks).
QByteArrayView NewName(QByteArray& room, QByteArrayView prefix, QByteArrayView number, QByteArrayView suffix,
                       QByteArrayView extension);

// `name` without the dots and spaces at the end of its last path component.
QByteArray WithoutTrailingDotsAndSpaces(QByteArray name);
