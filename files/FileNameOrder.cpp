/*
 * Orders file names by collated text first and by raw bytes when the texts tie. A comparison asks
 * the shared weight table first and falls back to the collator when the table gives no answer.
 * Sorting a whole list goes through Sorting, which forwards to a NameSorting engine and runs as
 * start, then one add per name, then appendSorted.
 */
#include "FileNameOrder.h"

#include "CollationWeights.h"
#include "NameSorting.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <utility>

FileNameOrder::FileNameOrder(const QLocale& locale) : collator_(CollationLocale(locale))
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setNumericMode(false);
    collator_.setIgnorePunctuation(false);
    // Built after the collator's options are set, since the weights come from this collator;
    // compareText mixes both, so they must agree.
    weights_ = std::make_shared<CollationWeights>(collator_);
}

// Qt's collator falls back to code-point order in the C locale, which would put every capital
// before every small letter and Cyrillic after Latin in Unicode's order. An English collator is
// ICU's root collation, the language-neutral Unicode order.
QLocale FileNameOrder::CollationLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English);
    return locale;
}

bool FileNameOrder::hasAsciiShortcut() const
{
    return weights_->hasAscii();
}

bool FileNameOrder::comparesByTable(QStringView text) const
{
    // An empty text counts as not compared by the table, matching compareText, which hands it to
    // the collator.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                          [this](QChar c) { return weights_->of(c.unicode()) != nullptr; });
}

int FileNameOrder::compareByCollator(QStringView a, QStringView b) const
{
    return CompareSign(collator_.compare(a, b));
}

int FileNameOrder::compareText(QStringView a, QStringView b) const
{
    // Qt's collator puts an empty text first without asking ICU, even before ignored characters.
    if (!a.isEmpty() && !b.isEmpty()) {
        if (const std::optional<int> byTable = weights_->compare(a, b))
            return *byTable;
    }
    return compareByCollator(a, b);
}

int FileNameOrder::compare(const FileName& a, const FileName& b) const
{
    // Two decoders, because a decoded view lasts only until its decoder takes the next name.
    NameDecoder first;
    NameDecoder second;
    if (const int byText = compareText(a.text(first), b.text(second)))
        return byText;
    // "a.txt" and "A.txt" tie as text, so the bytes decide: 0x61 against 0x41 gives 1, and "A.txt"
    // comes first.
    return CompareBytes(a.bytes(), b.bytes());
}

void FileNameOrder::sort(QList<FileName>& names) const
{
    Sorting sorting(*this);
    sorting.start();
    NameDecoder decoder;
    for (const FileName& name : std::as_const(names))
        sorting.add(name.bytes(), name.text(decoder));
    // appendSorted appends, so names left here would appear twice.
    names.clear();
    sorting.appendSorted(names);
}

int FileNameOrder::CompareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    if (common > 0) {
        if (const int c = std::memcmp(a.data(), b.data(), size_t(common)))
            return CompareSign(c);
    }
    // For "ab" and "abc" the two common bytes match, leaving 0 - 1 = -1.
    return (a.size() > b.size()) - (a.size() < b.size());
}

FileNameOrder::Sorting::Sorting(const FileNameOrder& order) : Sorting(order, false) {}

FileNameOrder::Sorting::Sorting(const FileNameOrder& order, bool byGivenTexts)
    : engine_(std::make_unique<NameSorting>(order, byGivenTexts))
{}

// Defaulted here, where NameSorting is complete, as unique_ptr needs for deleting it. A moved-from
// Sorting has no engine and may only be assigned to or destroyed.
FileNameOrder::Sorting::~Sorting() = default;
FileNameOrder::Sorting::Sorting(Sorting&& other) noexcept = default;
FileNameOrder::Sorting& FileNameOrder::Sorting::operator=(Sorting&& other) noexcept = default;

void FileNameOrder::Sorting::start()
{
    engine_->start();
}

void FileNameOrder::Sorting::add(QByteArrayView bytes, QStringView text)
{
    engine_->add(bytes, text);
}

qsizetype FileNameOrder::Sorting::count() const
{
    return engine_->count();
}

bool FileNameOrder::Sorting::mayTakeEarlier() const
{
    return engine_->mayTakeEarlier();
}

void FileNameOrder::Sorting::appendSorted(QList<FileName>& names, QList<FileName>&& earlier)
{
    engine_->appendSorted(names, std::move(earlier));
}
