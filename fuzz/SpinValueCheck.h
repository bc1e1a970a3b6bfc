#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The number field's reading done the plain way: strip the spaces, the sign and the base's prefix,
// drop leading zeros, and read the digits that are left only when few enough of them remain.
std::optional<int> ReferenceSpinValue(const QString& text);

// SpinValue agrees with the reference, and a value it reads, written out in decimal or as "$" and
// hex digits, reads back as itself. Empty when all hold, else what did not.
QString CheckSpinValue(const QString& text);

// The fuzzer's bytes as the field's text: a flag byte (bit 0: raw UTF-16 instead of UTF-8), then
// the text.
QString CheckSpinValueInput(QByteArrayView data);
