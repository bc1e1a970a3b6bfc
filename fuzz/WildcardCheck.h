#pragma once

#include <QByteArrayView>
#include <QString>

// What must hold for any pattern and name, whatever they are:
// - "*" and "*.*" match every name;
// - the matcher agrees with a plain rule-by-rule reference (pattern conversion, then the rules of
//   each wildcard, tried at every split of the name);
// - a pattern without wildcards that does not end in a dot or space matches exactly the names
//   equal to it once case is folded, and the two may swap places;
// - folding the case of the name or of the pattern changes nothing.
// Empty when all hold, else what did not.
QString CheckWildcard(const QString& pattern, const QString& name);

// The fuzzer's bytes as a pattern and a name: a flag byte (bit 0: both are raw UTF-16 instead of
// UTF-8), two bytes of the pattern's length in bytes, the pattern, then the name.
QString CheckWildcardInput(QByteArrayView data);
