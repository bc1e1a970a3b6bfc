#pragma once

#include "FileName.h"

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QStringView>

#include <array>

// The list's order: the locale's case-insensitive text order, not numeric. In the C locale a
// language-neutral Unicode order (ICU's root collation, as an English collator gives it) is used
// instead of code points. Names whose texts collate equal are ordered by their bytes, so the
// order is total and does not depend on the order the names arrived in.
//
// Sorting a large folder with QCollator alone is slow, so names of plain ASCII are compared by a
// table of per-character ranks taken from the same collator. The table is checked against the
// collator when it is built (all one- and two-character ASCII texts, which shows up contractions
// such as Czech "ch"); where it disagrees, every comparison goes to the collator.
class FileNameOrder
{
public:
    explicit FileNameOrder(const QLocale& locale = QLocale::system());

    // The locale whose collation is used.
    QLocale locale() const { return collator_.locale(); }
    // Whether ASCII names are compared by the rank table.
    bool hasAsciiShortcut() const { return asciiShortcut_; }

    // -1, 0 or 1: the collation alone, so texts that differ only in case compare equal.
    int compareText(QStringView a, QStringView b) const;
    // -1, 0 or 1: the list's full order, the texts' collation and then the bytes.
    int compare(const FileName& a, const FileName& b) const;

    void sort(QList<FileName>& names) const;

private:
    static QLocale collationLocale(const QLocale& locale);
    void buildRanks();
    bool ranksAgreeWithCollator() const;
    int compareAsciiRanks(QStringView a, QStringView b) const;
    int compareByCollator(QStringView a, QStringView b) const;

    QCollator collator_;
    std::array<quint8, 128> rank_{}; // 0: ignored by the collation (most control characters)
    bool asciiShortcut_ = false;
};
