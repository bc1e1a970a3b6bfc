#pragma once

#include <QString>

#include <optional>

// Reads a number field's text the way the platform's integer reading does: leading spaces (' '
// only), one optional sign, then decimal digits or a hexadecimal form introduced by "$", "x" or "0x"
// (either case). Anything after the digits, or no digits at all, is no number. Decimal must fit a
// 32-bit int; hex is the 32-bit pattern of up to eight significant digits ("$FFFFFFFF" is -1), and
// the sign applies to that pattern.
std::optional<int> SpinValue(const QString& text);
