#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What the new-name builder must give for any pieces:
// - the padded number is the number's digits with zeros in front up to the digit count, or
//   nothing at all when the count is above the longest name;
// - the extension is the text after the old name's last dot, holds no dot, is at most 255
//   characters (a byte that starts no UTF-8 character counts as one), is all of that text when it
//   is short enough, never cuts a character in two, and agrees with the text form for UTF-8 names;
// - the new name is prefix + number + suffix + "." + extension without its trailing dots and
//   spaces, ends in neither, and is no longer than its pieces.
// Empty when all hold, else what did not.
QString CheckNewName(const QByteArray& prefix, const QByteArray& suffix, const QByteArray& oldName,
                     qint64 number, int digitCount);

// The fuzzer's bytes: four bytes of digit count, four of the number (taken as unsigned, plus 1),
// then prefix, suffix and old name, each up to a NUL.
QString CheckNewNameInput(QByteArrayView data);
