#pragma once

#include "FileName.h"
#include "FileNameOrder.h"
#include "NameDecoder.h"

#include <QByteArrayView>
#include <QCollator>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <vector>

// The engine of FileNameOrder::Sorting: the names of a reading added one by one into flat buffers
// (their bytes, the primary weights of each, and the texts that the weights are yet to be made from
// or that stand in a name's stead), sorted by keys of those weights on two threads, and made into
// the list's names at the end, in blocks they share (makeNames). See FileNameOrder::Sorting for
// what it keeps between readings.
class NameSorting
{
public:
    NameSorting(const FileNameOrder& order, bool byGivenTexts) : order_(&order), byGivenTexts_(byGivenTexts)
    {}

    void start();
    void add(QByteArrayView bytes, QStringView text);
    qsizetype count() const { return qsizetype(entries_.size()); }
    bool mayTakeEarlier() const { return deferring_; }
    void appendSorted(QList<FileName>& names, QList<FileName>&& earlier);

private:
    static constexpr quint32 kNone = 0xffffffff;
    // A name's size (15 bits) and its text's length (16) are kept in its entry: a folder's names
    // hold 1024 bytes at most (255 on most file systems), and a key made from one four times its
    // text at most. A longer one, which only a caller's own names can be, has kLongSize or
    // kLongLength there and its size written in 32 bits before its bytes, or its length before
    // its text.
    static constexpr quint16 kLongSize = 0x7fff;
    static constexpr quint16 kLongLength = 0xffff;
    struct Entry
    {
        quint32 bytes;     // offset of the name's bytes in bytes_ (of their size first, for a long one)
        quint32 text;      // offset of the name's text in texts_; kNone: the text is the bytes decoded
        quint32 at;        // table names: offset in primaries_ of the bytes after the head;
                           // other names: index in otherTexts_ and otherKeys_
        quint16 size : 15; // of the name's bytes
        quint16 other : 1; // not in the table: sorted by the collator's key
        quint16 length;    // of the text
    };
    // A million names' entries are made afresh for every reading and stand at its peak.
    static_assert(sizeof(Entry) == 16);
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
    QStringView keptTextOf(const Entry& entry) const;
    // What a comparison writes on the side; one for each thread that compares.
    struct Scratch
    {
        NameDecoder decoder; // a name's text, decoded from its bytes where it is not kept
        QVarLengthArray<quint16, 256> secondariesA;
        QVarLengthArray<quint16, 256> secondariesB;
    };

    QStringView textOf(const Entry& entry, NameDecoder& decoder) const;
    void makeKey(size_t index, bool ascii, QStringView text);
    void makeOther(Entry& entry);
    void catchUp();
    void reserveKeys();
    int compareKeys(const Key& a, const Key& b, Scratch& scratch) const;
    int compareSecondaries(const Entry& a, const Entry& b, Scratch& scratch) const;
    void sortKeys();
    int compareAcross(const Entry& table, const Entry& other);
    bool sameAsEarlier(const QList<FileName>& earlier) const;
    void makeNames(QList<FileName>& names) const;
    void orderAnew();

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
    // A hash of each name's bytes as it came, of this reading and the one before: while they agree
    // name by name, no name's key is made (deferring_).
    std::vector<quint32> hashes_;
    std::vector<quint32> previousHashes_;
    bool deferring_ = false;
    // The sizes of the two readings before, the larger of which the next one most likely stays
    // within (a mask changed back and forth reads two sizes in turn): its buffers are made to them
    // at once rather than grown by doubling, which held the old and the new buffer at once and
    // copied one into the other. Room made and not written to takes no memory.
    struct Sizes
    {
        size_t names = 0;
        size_t bytes = 0;
        size_t texts = 0;
        size_t primaries = 0;
    };
    Sizes expectedSizes() const;
    Sizes before_[2];
    bool byGivenTexts_ = false;
    Scratch scratch_;
};
