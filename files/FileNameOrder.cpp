#include "FileNameOrder.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <numeric>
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

int compareBytes(const QByteArray& a, const QByteArray& b)
{
    return sign(a.compare(b));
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
            return (j < b.size()) - (i < a.size());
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
    const qsizetype count = names.size();
    if (count < 2)
        return;

    // ASCII names: their rank strings in one buffer; the first eight ranks also packed into a
    // number, which settles most comparisons without touching the buffer.
    struct AsciiKey
    {
        quint64 head;
        quint32 offset; // of the ranks after the first eight
        quint32 length; // how many ranks follow the first eight
        qsizetype index;
    };
    std::vector<AsciiKey> ascii;
    std::vector<quint8> ranks;
    // Other names: by the collator's sort keys, computed once each.
    std::vector<qsizetype> other;
    std::vector<QCollatorSortKey> otherKeys;

    ascii.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray& bytes = names[i].bytes;
        if (!asciiShortcut_ || !isAscii(bytes)) {
            other.push_back(i);
            otherKeys.push_back(collator_.sortKey(names[i].text));
            continue;
        }
        quint64 head = 0;
        int inHead = 0;
        const size_t tailStart = ranks.size();
        for (char c : bytes) {
            const quint8 r = rank_[uchar(c)];
            if (r == 0)
                continue;
            if (inHead < 8) {
                head |= quint64(r) << (8 * (7 - inHead));
                ++inHead;
            } else {
                ranks.push_back(r);
            }
        }
        ascii.push_back({head, quint32(tailStart), quint32(ranks.size() - tailStart), i});
    }

    const auto byAscii = [&](const AsciiKey& a, const AsciiKey& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const quint32 common = std::min(a.length, b.length);
        if (common > 0) {
            if (const int c = std::memcmp(ranks.data() + a.offset, ranks.data() + b.offset, common))
                return c < 0;
        }
        if (a.length != b.length)
            return a.length < b.length;
        return names[a.index].bytes < names[b.index].bytes;
    };
    std::sort(ascii.begin(), ascii.end(), byAscii);

    std::vector<size_t> otherOrder(other.size());
    std::iota(otherOrder.begin(), otherOrder.end(), size_t(0));
    std::sort(otherOrder.begin(), otherOrder.end(), [&](size_t a, size_t b) {
        if (const int c = otherKeys[a].compare(otherKeys[b]))
            return c < 0;
        return names[other[a]].bytes < names[other[b]].bytes;
    });

    // Both runs are in the same order; merging them asks the collator at most once per name.
    QList<FileName> sorted;
    sorted.reserve(count);
    size_t a = 0;
    size_t o = 0;
    while (a < ascii.size() || o < otherOrder.size()) {
        bool takeAscii = o == otherOrder.size();
        if (a < ascii.size() && o < otherOrder.size()) {
            const FileName& x = names[ascii[a].index];
            const FileName& y = names[other[otherOrder[o]]];
            int c = compareByCollator(x.text, y.text);
            if (c == 0)
                c = compareBytes(x.bytes, y.bytes);
            takeAscii = c <= 0;
        }
        if (takeAscii)
            sorted.push_back(std::move(names[ascii[a++].index]));
        else
            sorted.push_back(std::move(names[other[otherOrder[o++]]]));
    }
    names.swap(sorted);
}
