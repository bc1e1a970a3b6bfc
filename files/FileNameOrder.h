#pragma once

#include "FileName.h"

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QStringView>
#include <QVarLengthArray>

#include <memory>
#include <vector>

class CollationWeights;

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

    // Sorting the names of a reading: each name is added as it is found, while its bytes are at
    // hand, and the names are made into the list's entries at the end, already in order. Its
    // buffers are kept from one reading to the next, so a reading of a folder the size of the one
    // before allocates nothing but the names themselves; past kRoomKeptUpTo names they go as soon
    // as they have served, each before the next is needed, so that a huge folder's reading holds
    // less at once.
    class Sorting
    {
    public:
        // About 130 bytes a name: 26 MB kept at most.
        static constexpr qsizetype kRoomKeptUpTo = 200000;

        explicit Sorting(const FileNameOrder& order) : order_(&order) {}
        // With `byGivenTexts`, every name is sorted by the text it is added with, an ASCII name's
        // too, which otherwise is its bytes: a key made from the name can then stand for its text.
        // The names made then have no text (those taken from an earlier list keep theirs).
        Sorting(const FileNameOrder& order, bool byGivenTexts) : order_(&order), byGivenTexts_(byGivenTexts)
        {}
        // Forgets the names added so far.
        void start();
        void add(QByteArrayView bytes, QStringView text);
        qsizetype count() const { return qsizetype(entries_.size()); }
        // Appends the names added since `start`, sorted. Names of `earlier`, a list in the same
        // order, are taken from it where they are the same rather than made anew.
        void appendSorted(QList<FileName>& names, QList<FileName>&& earlier = {});

    private:
        static constexpr quint32 kNone = 0xffffffff;
        struct Entry
        {
            quint32 bytes;     // offset of the name's bytes in bytes_
            quint32 size;      // of the name's bytes
            quint32 text;      // offset of the name's text in texts_; kNone: the text is the ASCII bytes
            quint32 length;    // of the text
            quint32 primaries; // table names: offset in primaries_ of the bytes after the head
            quint32 other;     // other names: index in otherTexts_ and otherKeys_; kNone for table names
        };
        // What a table name is sorted by: the first 24 bytes of its primary weights, which settle
        // most comparisons without looking further (a camera's names share their first twenty),
        // their full length, and its entry.
        static constexpr int kHeadWords = 3;
        static constexpr int kHeadBytes = 8 * kHeadWords;
        struct Key
        {
            quint64 head[kHeadWords];
            quint32 entry;
            quint16 primaryLength;
            bool plain;
        };

        QByteArrayView bytesOf(const Entry& entry) const;
        // What a comparison writes on the side; one for each thread that compares.
        struct Scratch
        {
            QString asciiText; // an ASCII name decoded, to be compared by the collator
            QVarLengthArray<quint16, 256> secondariesA;
            QVarLengthArray<quint16, 256> secondariesB;
        };

        QStringView textOf(const Entry& entry, QString& asciiText) const;
        void makeKey(size_t index);
        void makeOther(Entry& entry);
        void catchUp();
        int compareKeys(const Key& a, const Key& b, Scratch& scratch) const;
        int compareSecondaries(const Entry& a, const Entry& b, Scratch& scratch) const;
        void sortKeys();
        int compareAcross(const Entry& table, const Entry& other);
        void findEarlier(const QList<FileName>& earlier);
        bool sameAsEarlier(const QList<FileName>& earlier) const;
        void orderAnew();
        QString takeText(const Entry& entry);

        const FileNameOrder* order_;
        std::vector<Entry> entries_;
        std::vector<char> bytes_;
        std::vector<char16_t> texts_;
        std::vector<quint8> primaries_;
        std::vector<Key> keys_;
        std::vector<QString> otherTexts_; // names that are not in the table, by the collator's keys
        std::vector<QCollatorSortKey> otherKeys_;
        std::vector<quint32> otherOrder_;
        std::vector<quint32> madeOrder_; // the entries in the list's order
        std::vector<quint32> earlierOf_; // for each of them, the same name in the earlier list, or kNone
        // A hash of each name's bytes as it came, of this reading and the one before: while they agree
        // name by name, no name's key is made (deferring_).
        std::vector<quint32> hashes_;
        std::vector<quint32> previousHashes_;
        bool deferring_ = false;
        bool byGivenTexts_ = false;
        Scratch scratch_;
    };

private:
    int compareByCollator(QStringView a, QStringView b) const;

    QCollator collator_;
    std::shared_ptr<CollationWeights> weights_;
};
