#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// When two spellings are one name in any case. File systems tell names apart by upper-casing
// (exFAT, NTFS, FAT) or by case folding (casefolded ext4): strictly, two spellings are one name
// when both ways make them equal, so that no file system takes them for two; loosely, when either
// way does, for the search of anything that might hold a name. Names that are not UTF-8 are one
// name only when they are equal byte for byte. Everything that compares names in any case, the
// batch's renames and the preview of them, asks here.

// The two keys a name is compared by; nothing for a name that is not UTF-8.
struct CaseKeys
{
    QString folded;
    QString upper;
};
std::optional<CaseKeys> CaseKeysOf(QByteArrayView name);

// Whether `a` and `b` are one name in any case, strictly or `loose`ly.
bool SameInAnyCase(QByteArrayView a, QByteArrayView b, bool loose);

// The name in another case (upper case, or lower where it is all upper already), for asking a
// file system whether it tells case apart; nothing where the name has no other case or is not
// UTF-8.
std::optional<QByteArray> OtherCaseSpelling(QByteArrayView name);
