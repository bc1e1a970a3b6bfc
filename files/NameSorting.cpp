#include "NameSorting.h"

#include "CollationWeights.h"
#include "NameBlocks.h"
#include "NameText.h"
#include "SideBySide.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <future>
#include <utility>

namespace {

// The primary weights of one name, written byte by byte: a character has one to a few bytes, and a
// call to copy them would cost more than the copy.
struct PrimaryBuffer
{
    QVarLengthArray<quint8, 2048> bytes;
    qsizetype written = 0;

    void reserve(qsizetype count) { bytes.resize(std::max(bytes.size(), count)); }
    void append(const quint8* weights, qsizetype count)
    {
        for (qsizetype i = 0; i < count; ++i)
            bytes[written + i] = weights[i];
        written += count;
    }
    qsizetype size() const { return written; }
};

// Gives the vectors' memory back, not only their elements.
template <typename... Vectors> void letGo(Vectors&... vectors)
{
    ((vectors = Vectors()), ...);
}

} // namespace

void NameSorting::start()
{
    entries_.clear();
    keys_.clear();
    bytes_.clear();
    texts_.clear();
    primaries_.clear();
    otherTexts_.clear();
    otherKeys_.clear();
    previousHashes_.swap(hashes_);
    hashes_.clear();
    // What a name is sorted by waits while the names come as they came the time before: a folder
    // read again unchanged takes the order found then, and needs none of it.
    deferring_ = !previousHashes_.empty();
    const Sizes expected = expectedSizes();
    entries_.reserve(expected.names);
    hashes_.reserve(expected.names);
    bytes_.reserve(expected.bytes);
    texts_.reserve(expected.texts);
    if (!deferring_)
        reserveKeys();
}

void NameSorting::reserveKeys()
{
    const Sizes expected = expectedSizes();
    keys_.reserve(std::max(entries_.size(), expected.names));
    primaries_.reserve(expected.primaries);
}

NameSorting::Sizes NameSorting::expectedSizes() const
{
    const Sizes& a = before_[0];
    const Sizes& b = before_[1];
    return {std::max(a.names, b.names), std::max(a.bytes, b.bytes), std::max(a.texts, b.texts),
            std::max(a.primaries, b.primaries)};
}

void NameSorting::add(QByteArrayView bytes, QStringView text)
{
    const size_t index = entries_.size();
    const quint32 hash = quint32(qHash(bytes));
    if (deferring_ && !(index < previousHashes_.size() && previousHashes_[index] == hash))
        catchUp();
    hashes_.push_back(hash);

    Entry entry{quint32(bytes_.size()), kNone, 0, 0, 0, 0};
    if (bytes.size() < kLongSize) {
        entry.size = quint16(bytes.size());
    } else {
        entry.size = kLongSize;
        const quint32 size = quint32(bytes.size());
        const char* const sizeBytes = reinterpret_cast<const char*>(&size);
        bytes_.insert(bytes_.end(), sizeBytes, sizeBytes + sizeof(size));
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    // An ASCII name's text is its bytes. Another name's text is its bytes decoded, as the reading
    // decoded them: it is kept only while the name's key waits, and the few comparisons that need
    // it later decode it again. 100,000 Cyrillic names kept 3.7 MB of UTF-16 beside their bytes.
    // A text given in the name's stead (a key made from the name) is always kept.
    const bool ascii = !bytes.isEmpty() && !byGivenTexts_ && order_->weights_->hasAscii() && IsAscii(bytes);
    if (!ascii && (deferring_ || byGivenTexts_)) {
        entry.text = quint32(texts_.size());
        if (text.size() < kLongLength) {
            entry.length = quint16(text.size());
        } else {
            entry.length = kLongLength;
            const quint32 length = quint32(text.size());
            texts_.push_back(char16_t(length >> 16));
            texts_.push_back(char16_t(length & 0xffff));
        }
        texts_.insert(texts_.end(), text.utf16(), text.utf16() + text.size());
    }
    entries_.push_back(entry);
    if (!deferring_)
        makeKey(index, ascii, text);
}

void NameSorting::catchUp()
{
    deferring_ = false;
    // The hashes of the reading before are not looked at again; a huge folder's go at once, before
    // this reading's keys take their room.
    if (previousHashes_.size() > size_t(FileNameOrder::Sorting::kRoomKeptUpTo))
        letGo(previousHashes_);
    reserveKeys();
    // The names that came while the keys waited: ASCII ones, or ones whose texts were kept.
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        const bool ascii = entry.text == kNone;
        makeKey(i, ascii, ascii ? QStringView() : keptTextOf(entry));
    }
}

void NameSorting::makeKey(size_t index, bool ascii, QStringView text)
{
    Entry& entry = entries_[index];
    entry.at = quint32(primaries_.size());
    if (entry.size == 0) {
        makeOther(entry);
        return;
    }

    CollationWeights& weights = *order_->weights_;
    PrimaryBuffer primaries;
    primaries.reserve(std::max(bytesOf(entry).size(), text.size()) *
                      CollationWeights::Character::kMaxPrimaryBytes);
    bool plain = true;
    if (ascii) {
        for (const char c : bytesOf(entry)) {
            const CollationWeights::Character* w = weights.ascii(uchar(c));
            primaries.append(w->primary.data(), w->primaryLength);
            plain = plain && w->plain;
        }
    } else if (!weights.appendPrimaries(text, primaries, plain)) {
        makeOther(entry);
        return;
    }

    // Longer than any file name can be.
    if (primaries.size() > 0xffff) {
        makeOther(entry);
        return;
    }
    Key key{{}, quint32(index), quint16(primaries.size()), plain};
    const qsizetype inHead = std::min<qsizetype>(primaries.size(), kHeadBytes);
    for (qsizetype i = 0; i < inHead; ++i)
        key.head[i / 8] |= quint64(primaries.bytes[i]) << (8 * (7 - i % 8));
    primaries_.insert(primaries_.end(), primaries.bytes.begin() + inHead,
                      primaries.bytes.begin() + key.primaryLength);
    keys_.push_back(key);
}

void NameSorting::makeOther(Entry& entry)
{
    entry.at = quint32(otherTexts_.size());
    entry.other = 1;
    otherTexts_.push_back(textOf(entry, scratch_.decoder).toString());
    otherKeys_.push_back(order_->collator_.sortKey(otherTexts_.back()));
}

QByteArrayView NameSorting::bytesOf(const Entry& entry) const
{
    const char* const at = bytes_.data() + entry.bytes;
    if (entry.size != kLongSize) [[likely]]
        return QByteArrayView(at, entry.size);
    quint32 size;
    std::memcpy(&size, at, sizeof(size));
    return QByteArrayView(at + sizeof(size), size);
}

// The text of a name whose text is kept (entry.text is not kNone).
QStringView NameSorting::keptTextOf(const Entry& entry) const
{
    const char16_t* const at = texts_.data() + entry.text;
    if (entry.length != kLongLength) [[likely]]
        return QStringView(at, entry.length);
    return QStringView(at + 2, (qsizetype(at[0]) << 16) | at[1]);
}

// A name's text: the one kept, or its bytes decoded into a buffer that the next call reuses.
QStringView NameSorting::textOf(const Entry& entry, NameDecoder& decoder) const
{
    if (entry.text != kNone)
        return keptTextOf(entry);
    return decoder.decode(bytesOf(entry));
}

// Every character of a table name had its block built when the name was added: the table is only
// read here, and may be from two threads.
int NameSorting::compareSecondaries(const Entry& a, const Entry& b, Scratch& scratch) const
{
    CollationWeights& weights = *order_->weights_;
    scratch.secondariesA.clear();
    scratch.secondariesB.clear();
    weights.appendSecondaries(textOf(a, scratch.decoder), scratch.secondariesA);
    weights.appendSecondaries(textOf(b, scratch.decoder), scratch.secondariesB);
    return CollationWeights::CompareWeights(scratch.secondariesA, scratch.secondariesB);
}

int NameSorting::compareKeys(const Key& x, const Key& y, Scratch& scratch) const
{
    for (int i = 0; i < kHeadWords; ++i) {
        if (x.head[i] != y.head[i])
            return x.head[i] < y.head[i] ? -1 : 1;
    }
    const Entry& a = entries_[x.entry];
    const Entry& b = entries_[y.entry];
    if (x.primaryLength > kHeadBytes && y.primaryLength > kHeadBytes) {
        const size_t common = std::min(x.primaryLength, y.primaryLength) - kHeadBytes;
        if (const int c = std::memcmp(primaries_.data() + a.at, primaries_.data() + b.at, common))
            return CompareSign(c);
    }
    if (x.primaryLength != y.primaryLength)
        return x.primaryLength < y.primaryLength ? -1 : 1;
    // Equal primaries: plain names weigh the same at the second level too.
    if (!(x.plain && y.plain)) {
        if (const int c = compareSecondaries(a, b, scratch))
            return c;
    }
    return FileNameOrder::CompareBytes(bytesOf(a), bytesOf(b));
}

int NameSorting::compareAcross(const Entry& table, const Entry& other)
{
    if (const int c = order_->compareByCollator(textOf(table, scratch_.decoder), otherTexts_[other.at]))
        return c;
    return FileNameOrder::CompareBytes(bytesOf(table), bytesOf(other));
}

// A large folder's keys are split into parts by keys taken from a sample, and two threads sort the
// parts, each taking the largest one left. Costly names (a camera's, which share a long start) may
// gather in a few parts; with several parts a thread that is done early takes the rest. Two sorted
// halves merged would balance as well, but the merge wants room for half the keys: 20 MB at a
// million files.
void NameSorting::sortKeys()
{
    const auto less = [this](Scratch& scratch) {
        return [this, &scratch](const Key& a, const Key& b) {
            return compareKeys(a, b, scratch) < 0;
        };
    };
    const size_t count = keys_.size();
    if (qsizetype(count) < kNamesWorthAThread) {
        std::sort(keys_.begin(), keys_.end(), less(scratch_));
        return;
    }

    constexpr size_t kParts = 8;
    constexpr size_t kSample = 32 * kParts - 1;
    std::array<Key, kSample> sample;
    for (size_t i = 0; i < kSample; ++i)
        sample[i] = keys_[i * (count / kSample)];
    std::sort(sample.begin(), sample.end(), less(scratch_));
    using Iterator = std::vector<Key>::iterator;
    std::array<Iterator, kParts + 1> bounds;
    bounds.front() = keys_.begin();
    bounds.back() = keys_.end();
    // Parts `first` to `last` (not included) from `begin` to `end`: split at the key between the
    // middle parts, then each side again.
    const auto split = [&](auto& self, Iterator begin, Iterator end, size_t first, size_t last,
                           Scratch& scratch) -> void {
        if (last - first < 2)
            return;
        const size_t middle = (first + last) / 2;
        const Key& between = sample[middle * (kSample + 1) / kParts - 1];
        const Iterator at = std::partition(
            begin, end, [&](const Key& key) { return compareKeys(key, between, scratch) < 0; });
        bounds[middle] = at;
        self(self, begin, at, first, middle, scratch);
        self(self, at, end, middle, last, scratch);
    };
    // Side by side from the first split on; on one thread when no other can be had.
    const auto sideBySide = [](auto work) {
        std::future<void> aside = StartAside(work);
        if (!aside.valid())
            work();
        return aside;
    };
    const size_t half = kParts / 2;
    const Key& between = sample[half * (kSample + 1) / kParts - 1];
    bounds[half] = std::partition(keys_.begin(), keys_.end(),
                                  [&](const Key& key) { return compareKeys(key, between, scratch_) < 0; });
    std::future<void> other = sideBySide([&] {
        Scratch scratch;
        split(split, bounds[half], keys_.end(), half, kParts, scratch);
    });
    split(split, keys_.begin(), bounds[half], 0, half, scratch_);
    if (other.valid())
        other.get();

    std::array<size_t, kParts> order;
    for (size_t i = 0; i < kParts; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return bounds[a + 1] - bounds[a] > bounds[b + 1] - bounds[b]; });
    std::atomic<size_t> next{0};
    const auto sortParts = [&](Scratch& scratch) {
        for (size_t taken; (taken = next.fetch_add(1)) < kParts;) {
            const size_t part = order[taken];
            std::sort(bounds[part], bounds[part + 1], less(scratch));
        }
    };
    other = sideBySide([&] {
        Scratch scratch;
        sortParts(scratch);
    });
    sortParts(scratch_);
    if (other.valid())
        other.get();
}

// A folder read again unchanged gives its names in the same order as the time before, and the
// order found then is the order now: so it proves when each name in it is the earlier list's name
// at the same place, byte for byte. Nothing needs sorting then.
bool NameSorting::sameAsEarlier(const QList<FileName>& earlier) const
{
    const size_t count = entries_.size();
    if (earlier.isEmpty() || size_t(earlier.size()) != count || madeOrder_.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        // The earlier names lie all over the memory: the ones to come are asked for early.
        constexpr size_t kAhead = 16;
        if (i + kAhead < count)
            __builtin_prefetch(earlier.at(qsizetype(i + kAhead)).bytes().constData());
        if (earlier.at(qsizetype(i)).bytes() != bytesOf(entries_[madeOrder_[i]]))
            return false;
    }
    return true;
}

// The names' order, into madeOrder_.
void NameSorting::orderAnew()
{
    otherOrder_.clear();
    for (quint32 i = 0; i < quint32(entries_.size()); ++i) {
        if (entries_[i].other)
            otherOrder_.push_back(i);
    }

    sortKeys();
    std::sort(otherOrder_.begin(), otherOrder_.end(), [this](quint32 a, quint32 b) {
        const Entry& x = entries_[a];
        const Entry& y = entries_[b];
        if (const int c = otherKeys_[x.at].compare(otherKeys_[y.at]))
            return c < 0;
        return FileNameOrder::CompareBytes(bytesOf(x), bytesOf(y)) < 0;
    });

    madeOrder_.clear();
    madeOrder_.reserve(entries_.size());
    const size_t tableCount = keys_.size();
    size_t next = 0;
    auto appendTable = [&](size_t end) {
        for (; next < end; ++next)
            madeOrder_.push_back(keys_[next].entry);
    };
    // Both runs are in the same order. The few names the table leaves out go in where the
    // collator puts them, found by galloping and halving, so that the collator is asked about
    // a few names per such name rather than once per name.
    for (const quint32 o : otherOrder_) {
        const Entry& other = entries_[o];
        auto before = [&](size_t i) {
            return compareAcross(entries_[keys_[i].entry], other) <= 0;
        };
        size_t low = next;
        size_t high = next;
        for (size_t step = 1; high < tableCount && before(high); step *= 2) {
            low = high + 1;
            high = low + step - 1;
        }
        high = std::min(high, tableCount);
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (before(middle))
                low = middle + 1;
            else
                high = middle;
        }
        appendTable(low);
        madeOrder_.push_back(o);
    }
    appendTable(tableCount);
}

void NameSorting::appendSorted(QList<FileName>& names, QList<FileName>&& earlier)
{
    // The names' order first, then the names themselves. The order found the time before can hold
    // only where the names came as they came then: the names are the earlier ones then, byte for
    // byte, and are taken as they are.
    const bool same = deferring_ && sameAsEarlier(earlier);
    if (!same) {
        if (deferring_)
            catchUp();
        orderAnew();
    }
    // Where no key was made (the order found before served), the primaries' size stays unknown.
    before_[1] = before_[0];
    before_[0] = {entries_.size(), bytes_.size(), texts_.size(),
                  keys_.empty() ? before_[1].primaries : primaries_.size()};
    // What the names were sorted by goes before the new list takes its room.
    letGo(keys_, primaries_, otherKeys_, otherTexts_);
    if (same && names.isEmpty()) {
        names = std::move(earlier);
    } else {
        // The earlier names go before the new ones are made (unless a batch still holds them):
        // after a batch hardly any is the same, and the whole list was held twice, old and new.
        QList<FileName>().swap(earlier);
        makeNames(names);
    }
    // The order and the names' hashes stay: a folder read again unchanged is proved against them.
    // The buffers that every reading fills again, the names' bytes, texts and entries, stay too up
    // to kRoomKeptUpTo names: made afresh, their pages cost a reading of 100,000 mixed names some
    // 4 ms, an eighth of it. What only sorting needs went above.
    letGo(otherOrder_);
    if (madeOrder_.size() > size_t(FileNameOrder::Sorting::kRoomKeptUpTo))
        letGo(bytes_, texts_, entries_, previousHashes_);
}

// The names of one reading share blocks of a page or so (NameBlocks), in the list's order.
void NameSorting::makeNames(QList<FileName>& names) const
{
    const size_t count = madeOrder_.size();
    if (count == 0)
        return;
    const qsizetype first = names.size();
    // Reserved first: resize() alone grows a list to the next power of two, and the list keeps
    // that room as long as it lives.
    names.reserve(first + qsizetype(count));
    names.resize(first + qsizetype(count));
    FileName* const out = names.data() + first;
    NameBlocks blocks;
    for (size_t i = 0; i < count; ++i) {
        // The names are read in their new order, all over the buffers: ask for them early.
        constexpr size_t kAhead = 8;
        if (i + 2 * kAhead < count)
            __builtin_prefetch(&entries_[madeOrder_[i + 2 * kAhead]]);
        if (i + kAhead < count)
            __builtin_prefetch(bytes_.data() + entries_[madeOrder_[i + kAhead]].bytes);
        const Entry& entry = entries_[madeOrder_[i]];
        out[i] = FileName(blocks.add(bytesOf(entry)));
    }
}
