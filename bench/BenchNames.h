#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <optional>

// The names of a benchmark folder, one after another: the same sequence every time for the same
// set, so that fresh folders are alike. Every name is different from the others.
// - ascii: letters of both cases, 3 to 12 of them, "_", the running index, ".txt" or ".TXT".
// - cyrillic: the same with letters of U+0410..U+044F, the same lengths.
// - mixed: what a Russian user's folder holds: camera files, documents with spaces, digits and
//   brackets, ё and й, Latin with diacritics, a few names with emoji or Chinese characters.
class BenchNames
{
public:
    enum class Set { Ascii, Cyrillic, Mixed };

    explicit BenchNames(Set set);

    // The name of file `index` (0, 1, 2, … in turn).
    QByteArray next(int index);

    static QString SetName(Set set);
    static std::optional<Set> SetNamed(const QString& name);

private:
    QByteArray nextLetters(int index, char16_t upperA, int letters);
    QByteArray nextMixed(int index);

    Set set_;
    QRandomGenerator random_;
};
