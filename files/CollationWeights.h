#pragma once

#include <QCollator>
#include <QStringView>

#include <algorithm>
#include <array>
#include <compare>
#include <memory>
#include <optional>
#include <vector>

struct UCollator;
struct UCollationElements;

// The weights that a collator gives each character, to compare texts without asking the collator
// for each comparison. QCollator compares case-insensitively by setting ICU's strength to
// secondary: texts are compared by their primary weights (the letters), then by their secondary
// weights (accents); case is the third level and never looked at.
//
// A character's weights are its collation elements when it stands alone: a primary weight of one
// to four bytes and a 16-bit secondary weight each. A text's weights are then its characters'
// weights one after the other, as long as no character takes part in a contraction (Czech "ch"),
// no character reorders with the one before it (combining marks, which canonical normalization
// may move) and the locale's script order is applied to the primaries (Russian puts Cyrillic before
// Latin). Characters for which that cannot be said are left out of the table; a text holding one
// is compared by the collator.
//
// The table is checked against the collator when it is built: all one- and two-character ASCII
// texts at once, and each further block of 256 characters, when it is first met, on its single
// characters and their pairs with a set of probes. Where the two disagree, the block is left out.
// Built blocks are kept; the object is not for use by two threads at once.
// A comparison's result as -1, 0 or 1, as the orders compare it with the collator's.
inline int CompareSign(int compared)
{
    return (compared > 0) - (compared < 0);
}

class CollationWeights
{
public:
    // What one character weighs. Primaries are written as the bytes a sort key has (big-endian,
    // no trailing zeros), which makes the primaries of a text comparable with memcmp.
    struct Character
    {
        static constexpr int kMaxPrimaryBytes = 8;
        static constexpr int kMaxSecondaries = 4;
        bool inTable = false;
        // Every element has the common secondary weight and a primary, or neither: two plain texts
        // with the same primaries weigh the same at the second level too.
        bool plain = true;
        quint8 primaryLength = 0;
        quint8 secondaryCount = 0;
        std::array<quint8, kMaxPrimaryBytes> primary{};
        std::array<quint16, kMaxSecondaries> secondary{};
    };

    // The weights of `collator`'s locale, strength secondary (case ignored), not numeric,
    // punctuation not ignored: the collator the list sorts with.
    explicit CollationWeights(const QCollator& collator);
    ~CollationWeights();
    CollationWeights(const CollationWeights&) = delete;
    CollationWeights& operator=(const CollationWeights&) = delete;

    // Whether every ASCII character is in the table.
    bool hasAscii() const { return asciiInTable_; }

    // The weights of an ASCII character, or nullptr when ASCII is not in the table.
    const Character* ascii(uchar c) const { return asciiInTable_ ? &ascii_[c] : nullptr; }
    // The weights of a character, or nullptr when it is not in the table.
    const Character* of(char16_t c)
    {
        if (c < 0x80)
            return ascii(uchar(c));
        const Page* page = pages_[c >> 8].get();
        if (!page)
            page = buildPage(c >> 8);
        const Character& weights = page->characters[c & 0xff];
        return weights.inTable ? &weights : nullptr;
    }

    // -1, 0 or 1: runs of weights compared one by one, a shorter run of equal weights first.
    template <typename Buffer> static int CompareWeights(const Buffer& a, const Buffer& b)
    {
        const auto c = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }

    // -1, 0 or 1 by the table, or nullopt when a character of either text is not in it.
    std::optional<int> compare(QStringView a, QStringView b);

    // The primary weights of a text, appended to `out`; false when a character is not in the table.
    // `plain` becomes false when a character is not plain.
    template <typename Buffer> bool appendPrimaries(QStringView text, Buffer& out, bool& plain)
    {
        for (QChar c : text) {
            const Character* weights = of(c.unicode());
            if (!weights)
                return false;
            out.append(weights->primary.data(), weights->primaryLength);
            plain = plain && weights->plain;
        }
        return true;
    }
    // The secondary weights of a text that is all in the table, appended to `out`.
    template <typename Buffer> void appendSecondaries(QStringView text, Buffer& out)
    {
        for (QChar c : text) {
            const Character* weights = of(c.unicode());
            out.append(weights->secondary.data(), weights->secondaryCount);
        }
    }

private:
    struct Page
    {
        std::array<Character, 256> characters;
    };

    bool openCollator(const QCollator& collator);
    Character weigh(char16_t c);
    void buildAscii();
    const Page* buildPage(int page);
    struct TextList;
    bool agreesWithCollator(const TextList& texts);

    QCollator collator_;
    UCollator* icu_ = nullptr;
    UCollationElements* elements_ = nullptr;
    bool usable_ = false;    // the collator opened, and compares level by level from the start
    bool reordered_ = false; // the locale moves scripts: primaries take the lead byte of a sort key
    // The lead bytes of reordered primaries by the collation elements' lead bytes: 0 while unknown.
    static constexpr quint16 kUnsureLead = 0x100;
    std::array<quint16, 256> reorderedLeads_{};
    std::array<Character, 128> ascii_{};
    bool asciiInTable_ = false;
    std::array<std::unique_ptr<Page>, 256> pages_;
    // Characters left out for their part in a contraction; found when the first block beyond ASCII
    // is built.
    std::shared_ptr<const std::vector<bool>> inContraction_;
};
