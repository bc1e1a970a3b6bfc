#include "FileNameOrder.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    if (common > 0) {
        if (const int c = std::memcmp(a.data(), b.data(), size_t(common)))
            return sign(c);
    }
    return (a.size() > b.size()) - (a.size() < b.size());
}

} // namespace

FileNameOrder::FileNameOrder(const QLocale& locale) : collator_(collationLocale(locale))
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setNumericMode(false);
    collator_.setIgnorePunctuation(false);
    buildRanks();
    asciiShortcut_ = ranksAgreeWithCollator();
}

// Qt's collator falls back to code-point order in the C locale, which would put every capital
// before every small letter and Cyrillic after Latin in Unicode's order. An English collator is
// ICU's root collation, the language-neutral Unicode order.
QLocale FileNameOrder::collationLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English);
    return locale;
}

void FileNameOrder::buildRanks()
{
    // A character the collation ignores leaves a text equal to the text without it. The test text
    // must not be empty: Qt's collator puts an empty text first without asking ICU.
    const QString base = QStringLiteral("a");
    std::vector<char16_t> kept;
    for (char16_t c = 0; c < 0x80; ++c) {
        if (collator_.compare(base + QChar(c), base) != 0)
            kept.push_back(c);
    }
    std::stable_sort(kept.begin(), kept.end(), [this](char16_t a, char16_t b) {
        return collator_.compare(QStringView(&a, 1), QStringView(&b, 1)) < 0;
    });
    quint8 rank = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i == 0 || collator_.compare(QStringView(&kept[i - 1], 1), QStringView(&kept[i], 1)) != 0)
            ++rank;
        rank_[kept[i]] = rank;
    }
}

// The table stands for the collator only if every ASCII character weighs the same wherever it
// stands. Sorting all one- and two-character texts by the table and checking each neighbour
// with the collator proves the two orders equal on those texts (the collator's order is
// transitive); a contraction or a context rule of the locale would show up here.
bool FileNameOrder::ranksAgreeWithCollator() const
{
    std::vector<QString> texts;
    texts.reserve(0x80 + 0x80 * 0x80);
    for (char16_t a = 0; a < 0x80; ++a) {
        texts.emplace_back(QChar(a));
        for (char16_t b = 0; b < 0x80; ++b) {
            const QChar pair[] = {QChar(a), QChar(b)};
            texts.emplace_back(pair, 2);
        }
    }
    std::sort(texts.begin(), texts.end(),
              [this](const QString& a, const QString& b) { return compareAsciiRanks(a, b) < 0; });
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        if (compareByCollator(texts[i], texts[i + 1]) != compareAsciiRanks(texts[i], texts[i + 1]))
            return false;
    }
    return true;
}

int FileNameOrder::compareAsciiRanks(QStringView a, QStringView b) const
{
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        while (i < a.size() && rank_[a[i].unicode()] == 0)
            ++i;
        while (j < b.size() && rank_[b[j].unicode()] == 0)
            ++j;
        if (i == a.size() || j == b.size())
            return int(i < a.size()) - int(j < b.size());
        const int ra = rank_[a[i].unicode()];
        const int rb = rank_[b[j].unicode()];
        if (ra != rb)
            return ra < rb ? -1 : 1;
        ++i;
        ++j;
    }
}

int FileNameOrder::compareByCollator(QStringView a, QStringView b) const
{
    return sign(collator_.compare(a, b));
}

int FileNameOrder::compareText(QStringView a, QStringView b) const
{
    if (asciiShortcut_ && isAscii(a) && isAscii(b))
        return compareAsciiRanks(a, b);
    return compareByCollator(a, b);
}

int FileNameOrder::compare(const FileName& a, const FileName& b) const
{
    if (const int byText = compareText(a.text, b.text))
        return byText;
    return compareBytes(a.bytes, b.bytes);
}

void FileNameOrder::sort(QList<FileName>& names) const
{
    Sorting sorting(*this);
    sorting.start();
    for (const FileName& name : std::as_const(names))
        sorting.add(name.bytes, name.text);
    names.clear();
    sorting.appendSorted(names);
}

void FileNameOrder::Sorting::start()
{
    entries_.clear();
    asciiKeys_.clear();
    bytes_.clear();
    ranks_.clear();
    otherTexts_.clear();
    otherKeys_.clear();
}

void FileNameOrder::Sorting::add(QByteArrayView bytes, QStringView text)
{
    const quint32 index = quint32(entries_.size());
    Entry entry{quint32(bytes_.size()), quint32(bytes.size()), quint32(ranks_.size()), 0, -1};
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    if (!order_->asciiShortcut_ || !isAscii(bytes)) {
        entry.other = qint32(otherTexts_.size());
        otherTexts_.push_back(text.toString());
        otherKeys_.push_back(order_->collator_.sortKey(otherTexts_.back()));
        entries_.push_back(entry);
        return;
    }
    AsciiKey key{{0, 0}, index};
    int inHead = 0;
    for (char c : bytes) {
        const quint8 r = order_->rank_[uchar(c)];
        if (r == 0)
            continue;
        if (inHead < kHeadRanks) {
            key.head[inHead / 8] |= quint64(r) << (8 * (7 - inHead % 8));
            ++inHead;
        } else {
            ranks_.push_back(r);
        }
    }
    entry.length = quint32(ranks_.size() - entry.ranks);
    entries_.push_back(entry);
    asciiKeys_.push_back(key);
}

QByteArrayView FileNameOrder::Sorting::bytesOf(const Entry& entry) const
{
    return QByteArrayView(bytes_.data() + entry.bytes, entry.size);
}

int FileNameOrder::Sorting::compareAscii(const AsciiKey& x, const AsciiKey& y) const
{
    if (x.head[0] != y.head[0])
        return x.head[0] < y.head[0] ? -1 : 1;
    if (x.head[1] != y.head[1])
        return x.head[1] < y.head[1] ? -1 : 1;
    const Entry& a = entries_[x.entry];
    const Entry& b = entries_[y.entry];
    const quint32 common = std::min(a.length, b.length);
    if (common > 0) {
        if (const int c = std::memcmp(ranks_.data() + a.ranks, ranks_.data() + b.ranks, common))
            return sign(c);
    }
    if (a.length != b.length)
        return a.length < b.length ? -1 : 1;
    return compareBytes(bytesOf(a), bytesOf(b));
}

int FileNameOrder::Sorting::compareAcross(const Entry& ascii, const Entry& other)
{
    asciiText_ = QString::fromLatin1(bytesOf(ascii));
    if (const int c = order_->compareByCollator(asciiText_, otherTexts_[size_t(other.other)]))
        return c;
    return compareBytes(bytesOf(ascii), bytesOf(other));
}

void FileNameOrder::Sorting::appendSorted(QList<FileName>& names)
{
    otherOrder_.clear();
    for (quint32 i = 0; i < quint32(entries_.size()); ++i) {
        if (entries_[i].other >= 0)
            otherOrder_.push_back(i);
    }

    std::sort(asciiKeys_.begin(), asciiKeys_.end(),
              [this](const AsciiKey& a, const AsciiKey& b) { return compareAscii(a, b) < 0; });
    std::sort(otherOrder_.begin(), otherOrder_.end(), [this](quint32 a, quint32 b) {
        const Entry& x = entries_[a];
        const Entry& y = entries_[b];
        if (const int c = otherKeys_[size_t(x.other)].compare(otherKeys_[size_t(y.other)]))
            return c < 0;
        return compareBytes(bytesOf(x), bytesOf(y)) < 0;
    });

    // Both runs are in the same order; merging them asks the collator at most once per name.
    names.reserve(names.size() + count());
    size_t a = 0;
    size_t o = 0;
    while (a < asciiKeys_.size() || o < otherOrder_.size()) {
        bool takeAscii = o == otherOrder_.size();
        if (a < asciiKeys_.size() && o < otherOrder_.size())
            takeAscii = compareAcross(entries_[asciiKeys_[a].entry], entries_[otherOrder_[o]]) <= 0;
        if (takeAscii) {
            // The names are read in their new order, all over the buffers: ask for them early.
            constexpr size_t kAhead = 8;
            if (a + 2 * kAhead < asciiKeys_.size())
                __builtin_prefetch(&entries_[asciiKeys_[a + 2 * kAhead].entry]);
            if (a + kAhead < asciiKeys_.size())
                __builtin_prefetch(bytes_.data() + entries_[asciiKeys_[a + kAhead].entry].bytes);
            const QByteArrayView bytes = bytesOf(entries_[asciiKeys_[a++].entry]);
            names.push_back(FileName{bytes.toByteArray(), QString::fromLatin1(bytes)});
        } else {
            const Entry& entry = entries_[otherOrder_[o++]];
            names.push_back(
                FileName{bytesOf(entry).toByteArray(), std::move(otherTexts_[size_t(entry.other)])});
        }
    }
}
