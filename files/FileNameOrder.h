#pragma once

#include "FileName.h"

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QStringView>

#include <memory>

class CollationWeights;
class NameSorting;

// The list's order: the locale's case-insensitive text order, not numeric. In the C locale a
// language-neutral Unicode order (ICU's root collation, as an English collator gives it) is used
// instead of code points. Names whose texts collate equal are ordered by their bytes, so the
// order is total and does not depend on the order the names arrived in.
//
// Sorting a large folder with QCollator alone is slow, so names are compared by a table of the
// collator's own per-character weights (CollationWeights), which is checked against the collator
// as it is built. A name holding a character that the table leaves out (a contraction of the
// locale, a combining mark, an emoji) is sorted by the collator's sort key instead.
//
// Copies share the table, which grows as names meet new blocks of characters: an order and its
// copies are for one thread at a time.
class FileNameOrder
{
public:
    explicit FileNameOrder(const QLocale& locale = QLocale::system());

    // Where names are ordered for a user of `locale`: the locale itself, or English in the C locale,
    // where Qt's collator would fall back to code-point order.
    static QLocale CollationLocale(const QLocale& locale);

    // The locale whose collation is used.
    QLocale locale() const { return collator_.locale(); }
    // Whether ASCII names are compared by the table.
    bool hasAsciiShortcut() const;
    // Whether a text is compared by the table rather than by the collator.
    bool comparesByTable(QStringView text) const;

    // -1, 0 or 1: the collation alone, so texts that differ only in case compare equal.
    int compareText(QStringView a, QStringView b) const;
    // -1, 0 or 1: the list's full order, the texts' collation and then the bytes.
    int compare(const FileName& a, const FileName& b) const;

    void sort(QList<FileName>& names) const;

    // -1, 0 or 1: the bytes compared as unsigned, a shorter name first where one starts the other.
    static int CompareBytes(QByteArrayView a, QByteArrayView b);

    // Sorting the names of a reading: each name is added as it is found, while its bytes are at
    // hand, and the names are made into the list's entries at the end, already in order. What only
    // sorting needs (the keys, the weights) goes as soon as the order is found; the buffers that
    // every reading fills (the names' bytes, texts and entries) are kept for the next reading up
    // to kRoomKeptUpTo names, and go after a larger one; each is made at once to the size the
    // readings before had, not grown. The order found and a hash of each name stay, to prove a
    // folder read again unchanged. The engine itself is NameSorting, apart, so that what includes
    // this header does not take in its buffers and its ways.
    class Sorting
    {
    public:
        // Up to this many names a reading keeps its buffers (some 40 bytes a name) and the room of
        // the list before (24 bytes a name) for the next one; a huge folder's would only add to
        // what a reading holds at once.
        static constexpr qsizetype kRoomKeptUpTo = 200000;

        explicit Sorting(const FileNameOrder& order);
        // With `byGivenTexts`, every name is sorted by the text it is added with, an ASCII name's
        // too, which otherwise is its bytes: a key made from the name can then stand for its text.
        Sorting(const FileNameOrder& order, bool byGivenTexts);
        ~Sorting();
        Sorting(Sorting&& other) noexcept;
        Sorting& operator=(Sorting&& other) noexcept;

        // Forgets the names added so far.
        void start();
        void add(QByteArrayView bytes, QStringView text);
        qsizetype count() const;
        // Whether the names added so far came as they came the reading before, so that the list
        // then may still be taken as the new one (appendSorted's `earlier`); once not, it is of no
        // more use to this reading.
        bool mayTakeEarlier() const;
        // Appends the names added since `start`, sorted. `earlier`, the list before of the same
        // folder in the same order, is let go before the new names are made; when it holds the
        // very names found, in the order found, it is taken as the new list instead.
        void appendSorted(QList<FileName>& names, QList<FileName>&& earlier = {});

    private:
        std::unique_ptr<NameSorting> engine_;
    };

private:
    friend class NameSorting;

    int compareByCollator(QStringView a, QStringView b) const;

    QCollator collator_;
    std::shared_ptr<CollationWeights> weights_;
};
