#pragma once

#include "FileName.h"

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QStringView>

#include <array>
#include <vector>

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

    // Sorting the names of a reading: each name is added as it is found, while its bytes are at
    // hand, and the names are made into the list's entries at the end, already in order. Its
    // buffers are kept from one reading to the next, so a reading of a folder the size of the one
    // before allocates nothing but the names themselves.
    class Sorting
    {
    public:
        explicit Sorting(const FileNameOrder& order) : order_(&order) {}
        // Forgets the names added so far.
        void start();
        void add(QByteArrayView bytes, QStringView text);
        qsizetype count() const { return qsizetype(entries_.size()); }
        // Appends the names added since `start`, sorted.
        void appendSorted(QList<FileName>& names);

    private:
        struct Entry
        {
            quint32 bytes;  // offset of the name's bytes in bytes_
            quint32 size;   // of the name's bytes
            quint32 ranks;  // ASCII names: offset in ranks_ of the ranks after the first sixteen
            quint32 length; // ASCII names: how many ranks follow the first sixteen
            qint32 other;   // other names: index in otherTexts_ and otherKeys_; -1 for ASCII names
        };
        // What an ASCII name is sorted by: the first sixteen ranks, which settle most comparisons
        // without looking further, and its entry.
        struct AsciiKey
        {
            quint64 head[2];
            quint32 entry;
        };
        static constexpr int kHeadRanks = 16;

        QByteArrayView bytesOf(const Entry& entry) const;
        int compareAscii(const AsciiKey& a, const AsciiKey& b) const;
        int compareAcross(const Entry& ascii, const Entry& other);

        const FileNameOrder* order_;
        std::vector<Entry> entries_;
        std::vector<char> bytes_;
        std::vector<quint8> ranks_;
        std::vector<QString> otherTexts_; // names that are not plain ASCII, by the collator's keys
        std::vector<QCollatorSortKey> otherKeys_;
        std::vector<AsciiKey> asciiKeys_;
        std::vector<quint32> otherOrder_;
        QString asciiText_; // an ASCII name decoded, to be compared with another name
    };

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
