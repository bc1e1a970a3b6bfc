#include "WildcardPattern.h"

#include <QChar>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// Case folding as the file system compares names: ASCII at once, the rest by Unicode's simple
// folding, which keeps every BMP character in the BMP. A lone surrogate folds to itself, so a unit
// of a pair never equals a character of the BMP.
char32_t foldCase(char32_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c;
    return QChar::toCaseFolded(c);
}

// Whether the units from `text` on fold to `literal`, unit by unit; `text` holds at least as many.
bool foldsTo(const char16_t* text, const std::u16string& literal)
{
    for (size_t j = 0; j < literal.size(); ++j) {
        if (char16_t(foldCase(text[j])) != literal[j])
            return false;
    }
    return true;
}

bool isBmpText(const std::u16string& text)
{
    return std::none_of(text.begin(), text.end(), [](char16_t u) { return QChar::isSurrogate(u); });
}

// The Win32 file search hands the file system an NT expression, not the typed pattern: trailing
// dots and spaces go (the path normalisation does that), "*.*" becomes "*", every "?" becomes the
// DOS question mark, a "." before a "?" or "*" becomes the DOS dot, a "*" before a "." becomes the
// DOS star, and so does a last "*" when the typed pattern ended in a dot.
std::u16string toNtExpression(QStringView pattern)
{
    const bool endsInDot = pattern.endsWith(u'.');
    qsizetype end = pattern.size();
    while (end > 0 && (pattern[end - 1] == u'.' || pattern[end - 1] == u' '))
        --end;
    std::u16string p(pattern.utf16(), size_t(end));
    if (p.empty())
        return p;
    if (p == u"*.*")
        return u"*";
    for (size_t i = 0; i < p.size(); ++i) {
        if (i > 0 && p[i] == u'.' && p[i - 1] == u'*')
            p[i - 1] = u'<';
        if (p[i] == u'?' || p[i] == u'*') {
            if (p[i] == u'?')
                p[i] = u'>';
            if (i > 0 && p[i - 1] == u'.')
                p[i - 1] = u'"';
        }
    }
    if (endsInDot && p.back() == u'*')
        p.back() = u'<';
    return p;
}

} // namespace

WildcardPattern::WildcardPattern(const QString& pattern)
{
    const std::u16string nt = toNtExpression(pattern);
    for (size_t i = 0; i < nt.size(); ++i) {
        char32_t c = nt[i];
        if (QChar::isHighSurrogate(c) && i + 1 < nt.size() && QChar::isLowSurrogate(nt[i + 1])) {
            c = QChar::surrogateToUcs4(nt[i], nt[i + 1]);
            ++i;
        }
        switch (c) {
        case u'*':
            // A run of stars matches what one star matches.
            if (expression_.empty() || expression_.back() != AnyRun)
                expression_.push_back(AnyRun);
            break;
        case u'<':
            expression_.push_back(DosStar);
            break;
        case u'>':
            expression_.push_back(DosQm);
            break;
        case u'"':
            expression_.push_back(DosDot);
            break;
        default:
            expression_.push_back(foldCase(c));
        }
    }

    const auto isWildcard = [](char32_t e) {
        return e >= AnyRun;
    };
    const auto appendLiteral = [this](auto first, auto last) {
        for (auto it = first; it != last; ++it) {
            if (QChar::requiresSurrogates(*it)) {
                literal_ += QChar::highSurrogate(*it);
                literal_ += QChar::lowSurrogate(*it);
            } else {
                literal_ += char16_t(*it);
            }
        }
    };
    const qsizetype n = qsizetype(expression_.size());

    if (n == 0) {
        kind_ = Kind::Nothing;
    } else if (n == 1 && expression_[0] == AnyRun) {
        kind_ = Kind::Everything;
    } else if (n >= 3 && expression_[0] == DosStar && expression_[1] == u'.' &&
               std::none_of(expression_.begin() + 2, expression_.end(),
                            [&](char32_t e) { return isWildcard(e) || e == u'.'; })) {
        appendLiteral(expression_.begin() + 2, expression_.end());
        kind_ = isBmpText(literal_) ? Kind::Extension : Kind::General;
    } else if (n >= 2 && expression_.back() == AnyRun &&
               std::none_of(expression_.begin(), expression_.end() - 1, isWildcard)) {
        appendLiteral(expression_.begin(), expression_.end() - 1);
        kind_ = isBmpText(literal_) ? Kind::Prefix : Kind::General;
    } else {
        kind_ = Kind::General;
    }
    if (kind_ == Kind::General)
        literal_.clear();
    // Every character of the expression that is no wildcard takes one or two units of the name.
    minimumLength_ =
        std::count_if(expression_.begin(), expression_.end(), [](char32_t e) { return e < AnyRun; });
}

QString WildcardPattern::expression() const
{
    QString text;
    for (char32_t e : expression_) {
        switch (e) {
        case AnyRun:
            text += u'*';
            break;
        case DosStar:
            text += u'<';
            break;
        case DosQm:
            text += u'>';
            break;
        case DosDot:
            text += u'"';
            break;
        default:
            text += QChar::fromUcs4(e);
        }
    }
    return text;
}

bool WildcardPattern::matches(QStringView name) const
{
    switch (kind_) {
    case Kind::Nothing:
        return false;
    case Kind::Everything:
        return true;
    case Kind::Extension: {
        const qsizetype start = name.size() - qsizetype(literal_.size());
        return start >= 1 && name[start - 1] == u'.' && foldsTo(name.utf16() + start, literal_);
    }
    case Kind::Prefix:
        return name.size() >= qsizetype(literal_.size()) && foldsTo(name.utf16(), literal_);
    case Kind::General:
        break;
    }
    return matchesGeneral(name);
}

// FsRtlIsNameInExpression's rules, run as a set of expression positions that advances one
// character of the name at a time. The set is kept as a sorted list of the positions alive, not
// as a flag per position, so that a step costs what is alive and not the pattern's length: a
// pasted pattern of a million characters is given up on within a few steps of the name.
bool WildcardPattern::matchesGeneral(QStringView name) const
{
    const qsizetype n = qsizetype(expression_.size());
    if (name.size() < minimumLength_)
        return false;
    const qsizetype lastDot = name.lastIndexOf(u'.');
    QVarLengthArray<qsizetype, 64> current{0};
    QVarLengthArray<qsizetype, 64> passed; // current, with the positions passed over
    QVarLengthArray<qsizetype, 64> next;

    // Appends `to` unless it is there already: positions come in rising order, and a duplicate
    // can only be the last one taken.
    const auto add = [](QVarLengthArray<qsizetype, 64>& list, qsizetype to) {
        if (list.isEmpty() || list.back() < to)
            list.append(to);
    };

    const char16_t* units = name.utf16();
    const qsizetype length = name.size();
    for (qsizetype pos = 0; pos < length;) {
        char32_t c = units[pos];
        qsizetype step = 1;
        if (QChar::isHighSurrogate(c) && pos + 1 < length && QChar::isLowSurrogate(units[pos + 1])) {
            c = QChar::surrogateToUcs4(units[pos], units[pos + 1]);
            step = 2;
        }
        c = foldCase(c);
        const bool dot = c == u'.';

        // Positions that may be passed over without using this character, each run of them once:
        // a position at or below the last one taken was reached by the same run.
        passed.clear();
        for (qsizetype i : current) {
            if (!passed.isEmpty() && i <= passed.back())
                continue;
            passed.append(i);
            while (i < n) {
                const char32_t e = expression_[size_t(i)];
                if (!(e == AnyRun || e == DosStar || (e == DosQm && dot)))
                    break;
                passed.append(++i);
            }
        }

        next.clear();
        for (const qsizetype i : passed) {
            if (i == n)
                continue;
            const char32_t e = expression_[size_t(i)];
            qsizetype to = -1;
            switch (e) {
            case AnyRun:
                to = i;
                break;
            case DosStar:
                // It goes on only while a later dot remains for the rest of the pattern; the
                // name's last dot it may take only as its last character.
                to = (!dot || pos < lastDot) ? i : i + 1;
                break;
            case DosQm:
                if (!dot)
                    to = i + 1;
                break;
            case DosDot:
                if (dot)
                    to = i + 1;
                break;
            default:
                if (e == c)
                    to = i + 1;
            }
            if (to >= 0)
                add(next, to);
        }
        if (next.isEmpty())
            return false;
        std::swap(current, next);
        pos += step;
    }

    // At the end of the name every wildcard may match nothing.
    for (qsizetype i : current) {
        while (i < n && expression_[size_t(i)] >= AnyRun)
            ++i;
        if (i == n)
            return true;
    }
    return false;
}
