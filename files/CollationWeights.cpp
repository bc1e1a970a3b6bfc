#include "CollationWeights.h"

#include <QLocale>
#include <QString>
#include <QVarLengthArray>

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>

namespace {

// The element iterator hands out ICU's 64-bit collation elements as old-style 32-bit halves: the
// first with the primary's upper 16 bits and the secondary's upper byte, a continuation (marked
// 0xc0 in its low byte) with the lower 16 bits and the lower byte.
bool isContinuation(quint32 element)
{
    return (element & 0xc0) == 0xc0;
}

// A few characters that a name often holds, paired with each character of a block to check it.
constexpr char16_t kProbes[] = u"aAzZ09 _-.,()[]~";

// Whether a character can be in the table at all, whatever its weights: not a character that
// canonical reordering could move before the one in front of it (a combining mark), nor a
// noncharacter, to which ICU gives meanings of its own.
bool mayBeInTable(UChar32 c)
{
    return c < 0x10000 && !U16_IS_SURROGATE(c) && !u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT) &&
           u_getIntPropertyValue(c, UCHAR_LEAD_CANONICAL_COMBINING_CLASS) == 0;
}

// The characters that follow another in a contraction (or a prefix rule) of the locale or of the
// root collation, and that character may be in the table: they are left out of it. A contraction's
// first character stays in the table unless an ASCII character follows it there, since ASCII
// stays in the table whatever comes before it. Listing the contractions takes tens of
// milliseconds, so it is done once per locale and process, when a name first holds more than
// ASCII.
std::shared_ptr<const std::vector<bool>> contractionsOf(const UCollator* collator)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const std::vector<bool>>> found;
    UErrorCode status = U_ZERO_ERROR;
    const char* actual = ucol_getLocaleByType(collator, ULOC_ACTUAL_LOCALE, &status);
    const std::string locale = actual ? actual : "";
    const std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<const std::vector<bool>>& known = found[locale];
    if (known)
        return known;

    auto inContraction = std::make_shared<std::vector<bool>>(0x10000, false);
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
    const int32_t items = U_SUCCESS(status) ? uset_getItemCount(contractions) : 0;
    bool complete = U_SUCCESS(status);
    for (int32_t i = 0; i < items && complete; ++i) {
        UChar text[64];
        UChar32 start = 0;
        UChar32 end = 0;
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(contractions, i, &start, &end, text, 64, &itemStatus);
        complete = U_SUCCESS(itemStatus);
        UChar32 first = 0;
        int32_t at = 0;
        if (length > 0)
            U16_NEXT(text, at, length, first);
        if (!complete || at >= length || !mayBeInTable(first))
            continue;
        bool goesOnWithAscii = false;
        while (at < length) {
            UChar32 c = 0;
            U16_NEXT(text, at, length, c);
            if (c < 0x10000)
                (*inContraction)[size_t(c)] = true;
            goesOnWithAscii = goesOnWithAscii || c < 0x80;
        }
        if (goesOnWithAscii)
            (*inContraction)[size_t(first)] = true;
    }
    uset_close(contractions);
    if (!complete)
        inContraction->assign(0x10000, true);
    known = inContraction;
    return known;
}

} // namespace

// Short texts one after another in one buffer, so that tens of thousands cost a few allocations.
struct CollationWeights::TextList
{
    std::vector<char16_t> chars;
    std::vector<quint32> ends;

    void add(std::initializer_list<char16_t> text)
    {
        chars.insert(chars.end(), text);
        ends.push_back(quint32(chars.size()));
    }
    size_t size() const { return ends.size(); }
    QStringView operator[](size_t i) const
    {
        const quint32 start = i == 0 ? 0 : ends[i - 1];
        return QStringView(chars.data() + start, ends[i] - start);
    }
};

CollationWeights::CollationWeights(const QCollator& collator) : collator_(collator)
{
    usable_ = openCollator(collator);
    if (usable_)
        buildAscii();
}

CollationWeights::~CollationWeights()
{
    if (elements_)
        ucol_closeElements(elements_);
    if (icu_)
        ucol_close(icu_);
}

// The same settings QCollator gives ICU. Levels that would make the weights of a text more than its
// characters' weights in a row (French accents compared from the end, a case level) leave the
// table empty.
bool CollationWeights::openCollator(const QCollator& collator)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = collator.locale().bcp47Name().replace('-', '_').toLatin1();
    icu_ = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        icu_ = nullptr;
        return false;
    }
    ucol_setAttribute(icu_, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(icu_, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(icu_, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(icu_, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    const bool oneWay = ucol_getAttribute(icu_, UCOL_FRENCH_COLLATION, &status) == UCOL_OFF &&
                        ucol_getAttribute(icu_, UCOL_CASE_LEVEL, &status) == UCOL_OFF;
    UErrorCode reorderStatus = U_ZERO_ERROR;
    reordered_ = ucol_getReorderCodes(icu_, nullptr, 0, &reorderStatus) > 0;
    const char16_t none = 0;
    elements_ = ucol_openElements(icu_, reinterpret_cast<const UChar*>(&none), 0, &status);
    return U_SUCCESS(status) && oneWay;
}

CollationWeights::Character CollationWeights::weigh(char16_t c)
{
    Character weights;
    UErrorCode status = U_ZERO_ERROR;
    ucol_setText(elements_, reinterpret_cast<const UChar*>(&c), 1, &status);
    std::array<quint32, 8> primaries{};
    std::array<quint16, 8> secondaries{};
    int count = 0;
    for (;;) {
        const qint32 element = ucol_next(elements_, &status);
        if (element == UCOL_NULLORDER || U_FAILURE(status))
            break;
        const quint32 half = quint32(element);
        if (isContinuation(half)) {
            if (count == 0)
                return Character();
            primaries[count - 1] |= half >> 16;
            secondaries[count - 1] |= (half >> 8) & 0xff;
            continue;
        }
        if (count == int(primaries.size()))
            return Character();
        primaries[count] = half & 0xffff0000;
        secondaries[count] = quint16(((half >> 8) & 0xff) << 8);
        ++count;
    }
    if (U_FAILURE(status))
        return Character();

    // A sort key's primaries carry the locale's script order in their lead byte, which moves by
    // whole ranges of leads. A character whose primaries share one lead takes it from its own sort
    // key, and teaches it to the others; one with several leads takes those learnt so far.
    std::array<quint8, 8> leads{};
    if (reordered_) {
        quint32 firstLead = 0;
        bool oneLead = true;
        for (int i = 0; i < count; ++i) {
            if (primaries[i] == 0)
                continue;
            if (firstLead == 0)
                firstLead = primaries[i] >> 24;
            oneLead = oneLead && (primaries[i] >> 24) == firstLead;
        }
        quint8 key[64];
        if (firstLead != 0 && oneLead) {
            if (ucol_getSortKey(icu_, reinterpret_cast<const UChar*>(&c), 1, key, sizeof key) >
                int(sizeof key))
                return Character();
            quint16& learnt = reorderedLeads_[firstLead];
            learnt = (learnt == 0 || learnt == key[0]) ? key[0] : kUnsureLead;
        }
        for (int i = 0; i < count; ++i) {
            if (primaries[i] == 0)
                continue;
            const quint16 lead = oneLead ? key[0] : reorderedLeads_[primaries[i] >> 24];
            if (lead == 0 || lead == kUnsureLead)
                return Character();
            leads[i] = quint8(lead);
        }
    }
    for (int i = 0; i < count; ++i) {
        const quint32 p = primaries[i];
        const quint16 s = secondaries[i];
        if (p != 0) {
            const quint32 weight = reordered_ ? (quint32(leads[i]) << 24) | (p & 0xffffff) : p;
            for (int shift = 24; shift >= 0 && quint8(weight >> shift) != 0; shift -= 8) {
                if (weights.primaryLength == Character::kMaxPrimaryBytes)
                    return Character();
                weights.primary[weights.primaryLength++] = quint8(weight >> shift);
            }
        }
        if (s != 0) {
            if (weights.secondaryCount == Character::kMaxSecondaries)
                return Character();
            weights.secondary[weights.secondaryCount++] = s;
        }
        // ICU's common secondary weight, which every plain letter and digit has.
        constexpr quint16 kCommonSecondary = 0x0500;
        if (!((p != 0 && s == kCommonSecondary) || (p == 0 && s == 0)))
            weights.plain = false;
    }
    weights.inTable = true;
    return weights;
}

void CollationWeights::buildAscii()
{
    for (char16_t c = 0; c < 0x80; ++c)
        ascii_[c] = weigh(c);
    asciiInTable_ = std::all_of(ascii_.begin(), ascii_.end(), [](const Character& w) { return w.inTable; });
    if (!asciiInTable_)
        return;

    // All one- and two-character texts: a contraction or a context rule of the locale among ASCII
    // characters shows up here.
    TextList texts;
    for (char16_t a = 0; a < 0x80; ++a) {
        texts.add({a});
        for (char16_t b = 0; b < 0x80; ++b)
            texts.add({a, b});
    }
    asciiInTable_ = agreesWithCollator(texts);
}

const CollationWeights::Page* CollationWeights::buildPage(int page)
{
    auto built = std::make_unique<Page>();
    const bool surrogates = page >= 0xd8 && page <= 0xdf;
    if (usable_ && !surrogates) {
        if (!inContraction_)
            inContraction_ = contractionsOf(icu_);
        TextList texts;
        std::vector<char16_t> inTable;
        for (int low = 0; low < 0x100; ++low) {
            const char16_t c = char16_t(page << 8 | low);
            if (c < 0x80 || !mayBeInTable(c) || (*inContraction_)[c])
                continue;
            Character weights = weigh(c);
            if (!weights.inTable)
                continue;
            built->characters[low] = weights;
            inTable.push_back(c);
        }
        // The block's characters alone and paired with the probes both ways, and the probes; without
        // ASCII in the table, the characters alone.
        const QStringView probes =
            asciiInTable_ ? QStringView(kProbes, qsizetype(std::size(kProbes)) - 1) : QStringView();
        for (const QChar probe : probes)
            texts.add({probe.unicode()});
        for (const char16_t c : inTable) {
            texts.add({c});
            for (const QChar probe : probes) {
                texts.add({probe.unicode(), c});
                texts.add({c, probe.unicode()});
            }
        }
        pages_[page] = std::move(built);
        if (!agreesWithCollator(texts))
            pages_[page] = std::make_unique<Page>();
    } else {
        pages_[page] = std::move(built);
    }
    return pages_[page].get();
}

// Sorting the texts by the table and checking each neighbour with the collator proves the two
// orders equal on those texts (the collator's order is transitive). Each text is weighed once.
bool CollationWeights::agreesWithCollator(const TextList& texts)
{
    struct Weights
    {
        std::vector<quint8> primaries;
        std::vector<quint16> secondaries;
        void append(const quint8* bytes, qsizetype count)
        {
            primaries.insert(primaries.end(), bytes, bytes + count);
        }
        void append(const quint16* weights, qsizetype count)
        {
            secondaries.insert(secondaries.end(), weights, weights + count);
        }
    };
    Weights weights;
    std::vector<quint32> primaryEnds(texts.size());
    std::vector<quint32> secondaryEnds(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        bool plain = true;
        if (!appendPrimaries(texts[i], weights, plain))
            return false;
        appendSecondaries(texts[i], weights);
        primaryEnds[i] = quint32(weights.primaries.size());
        secondaryEnds[i] = quint32(weights.secondaries.size());
    }
    auto byTable = [&](quint32 a, quint32 b) {
        const auto span = [](const auto& all, const std::vector<quint32>& ends, quint32 i) {
            const auto* begin = all.data() + (i == 0 ? 0 : ends[i - 1]);
            return std::make_pair(begin, all.data() + ends[i]);
        };
        const auto [pa, paEnd] = span(weights.primaries, primaryEnds, a);
        const auto [pb, pbEnd] = span(weights.primaries, primaryEnds, b);
        if (const auto c = std::lexicographical_compare_three_way(pa, paEnd, pb, pbEnd); c != 0)
            return c < 0 ? -1 : 1;
        const auto [sa, saEnd] = span(weights.secondaries, secondaryEnds, a);
        const auto [sb, sbEnd] = span(weights.secondaries, secondaryEnds, b);
        const auto c = std::lexicographical_compare_three_way(sa, saEnd, sb, sbEnd);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    std::vector<quint32> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return byTable(a, b) < 0; });
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        if (byTable(order[i], order[i + 1]) !=
            CompareSign(collator_.compare(texts[order[i]], texts[order[i + 1]])))
            return false;
    }
    return true;
}

std::optional<int> CollationWeights::compare(QStringView a, QStringView b)
{
    QVarLengthArray<quint8, 256> primariesA;
    QVarLengthArray<quint8, 256> primariesB;
    bool plain = true;
    if (!appendPrimaries(a, primariesA, plain) || !appendPrimaries(b, primariesB, plain))
        return std::nullopt;
    if (const int c = CollationWeights::CompareWeights(primariesA, primariesB))
        return c;
    if (plain)
        return 0;
    QVarLengthArray<quint16, 128> secondariesA;
    QVarLengthArray<quint16, 128> secondariesB;
    appendSecondaries(a, secondariesA);
    appendSecondaries(b, secondariesB);
    return CollationWeights::CompareWeights(secondariesA, secondariesB);
}
