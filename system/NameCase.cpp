/*
 * Compares names by two keys, case folded and upper case, both made from the decoded text, and
 * finds another spelling of a name by changing its case.
 */
#include "NameCase.h"

#include "NameText.h"

std::optional<CaseKeys> CaseKeysOf(QByteArrayView name)
{
    const std::optional<QString> text = DecodedName(name);
    if (!text)
        return std::nullopt;
    return CaseKeys{text->toCaseFolded(), text->toUpper()};
}

bool SameInAnyCase(QByteArrayView a, QByteArrayView b, bool loose)
{
    // Both ways agree on ASCII letters, and nothing else in ASCII has case.
    if (IsAscii(a) && IsAscii(b))
        return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
    const std::optional<CaseKeys> keysA = CaseKeysOf(a);
    const std::optional<CaseKeys> keysB = CaseKeysOf(b);
    if (!keysA || !keysB)
        return false;
    const bool folded = keysA->folded == keysB->folded;
    const bool upper = keysA->upper == keysB->upper;
    // The dotless i (U+0131) and "i" share the upper case "I" but fold apart: one name loosely,
    // two strictly.
    return loose ? folded || upper : folded && upper;
}

std::optional<QByteArray> OtherCaseSpelling(QByteArrayView name)
{
    const std::optional<QString> text = DecodedName(name);
    if (!text)
        return std::nullopt;
    QString other = text->toUpper();
    if (other == *text)
        other = text->toLower();
    // A name such as "12" is the same in upper and lower case, so it gives nothing.
    if (other == *text)
        return std::nullopt;
    return NameBytes(other);
}
