#include "WildcardCheck.h"

#include "FuzzInput.h"
#include "WildcardPattern.h"

#include <QChar>

#include <algorithm>

#include <vector>

namespace {

// Tokens of the reference: a folded code point, or a wildcard beyond the Unicode range.
enum : char32_t {
    AnyRun = 0x110000,
    DosStar,
    DosQm,
    DosDot,
};

std::vector<char32_t> CodePoints(const QString& text)
{
    std::vector<char32_t> points;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            points.push_back(c.unicode());
        }
    }
    return points;
}

char32_t Folded(char32_t c)
{
    return QChar::toCaseFolded(c);
}

// Each code point folded on its own; lone surrogates stay as they are.
QString FoldedText(const QString& text)
{
    QString out;
    for (char32_t c : CodePoints(text)) {
        const char32_t f = Folded(c);
        if (QChar::requiresSurrogates(f)) {
            out += QChar(QChar::highSurrogate(f));
            out += QChar(QChar::lowSurrogate(f));
        } else {
            out += QChar(char16_t(f));
        }
    }
    return out;
}

bool IsWildcard(char32_t c)
{
    return c == u'*' || c == u'?' || c == u'<' || c == u'>' || c == u'"';
}

// The pattern as the Win32 file search hands it on: trailing dots and spaces go, "*.*" is "*",
// each "?" is the DOS question mark, a "." before "?" or "*" is the DOS dot, a "*" before a "." is
// the DOS star, and so is a last "*" of a pattern that ended in a dot. Empty: matches nothing.
std::vector<char32_t> Tokens(const QString& pattern)
{
    std::vector<char32_t> p = CodePoints(pattern);
    const bool endsInDot = !p.empty() && p.back() == u'.';
    while (!p.empty() && (p.back() == u'.' || p.back() == u' '))
        p.pop_back();
    if (p == std::vector<char32_t>{u'*', u'.', u'*'})
        return {AnyRun};
    std::vector<char32_t> tokens;
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t next = i + 1 < p.size() ? p[i + 1] : 0;
        switch (p[i]) {
        case u'?':
        case u'>':
            tokens.push_back(DosQm);
            break;
        case u'<':
            tokens.push_back(DosStar);
            break;
        case u'"':
            tokens.push_back(DosDot);
            break;
        case u'*':
            tokens.push_back(next == u'.' ? char32_t(DosStar) : char32_t(AnyRun));
            break;
        case u'.':
            tokens.push_back(next == u'?' || next == u'*' ? char32_t(DosDot) : char32_t(u'.'));
            break;
        default:
            tokens.push_back(Folded(p[i]));
        }
    }
    if (endsInDot && !tokens.empty() && tokens.back() == AnyRun)
        tokens.back() = DosStar;
    return tokens;
}

// Whether tokens[t..] can match name[n..], for every t and n, from the ends backwards. Each
// wildcard may match nothing at the end of the name; "*" takes any run; the DOS star takes any run
// that does not go past the name's last dot, which it may take as its last character; the DOS
// question mark takes one character other than a dot, and is passed over at a dot or the end; the
// DOS dot takes a dot, or nothing at the end.
bool ReferenceMatches(const std::vector<char32_t>& tokens, const std::vector<char32_t>& name)
{
    if (tokens.empty())
        return false;
    const size_t T = tokens.size(), N = name.size();
    qsizetype lastDot = -1;
    for (size_t i = 0; i < N; ++i) {
        if (name[i] == u'.')
            lastDot = qsizetype(i);
    }
    std::vector<char> dp((T + 1) * (N + 1), 0);
    const auto at = [&](size_t t, size_t n) -> char& {
        return dp[t * (N + 1) + n];
    };
    at(T, N) = 1;
    for (size_t t = T; t-- > 0;) {
        for (size_t n = N + 1; n-- > 0;) {
            const bool end = n == N;
            const char32_t c = end ? 0 : Folded(name[n]);
            const bool dot = !end && c == u'.';
            bool ok = false;
            switch (tokens[t]) {
            case AnyRun:
                ok = at(t + 1, n) || (!end && at(t, n + 1));
                break;
            case DosStar:
                ok = at(t + 1, n) ||
                     (!end && ((!dot || qsizetype(n) < lastDot) ? at(t, n + 1) : at(t + 1, n + 1)));
                break;
            case DosQm:
                ok = (!end && !dot && at(t + 1, n + 1)) || ((end || dot) && at(t + 1, n));
                break;
            case DosDot:
                ok = (dot && at(t + 1, n + 1)) || (end && at(t + 1, n));
                break;
            default:
                ok = !end && c == tokens[t] && at(t + 1, n + 1);
            }
            at(t, n) = ok;
        }
    }
    return at(0, 0);
}

// Work for the reference grows with pattern × name; longer inputs, far beyond any real pattern and
// name, are checked by the other rules only, so that the fuzzer spends its time on many inputs.
constexpr size_t kReferenceCells = 1 << 16;

bool Matches(const QString& pattern, const QString& name)
{
    return WildcardPattern(pattern).matches(name);
}

QString Shown(const QString& text)
{
    QString shown;
    for (QChar c : text)
        shown += c.unicode() >= 0x20 && c.unicode() < 0x7F
                     ? QString(c)
                     : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return u'"' + shown + u'"';
}

} // namespace

QString CheckWildcard(const QString& pattern, const QString& name)
{
    const QString what = QStringLiteral(" (pattern %1, name %2)").arg(Shown(pattern), Shown(name));
    if (!Matches(QStringLiteral("*"), name) || !Matches(QStringLiteral("*.*"), name))
        return QStringLiteral("\"*\" or \"*.*\" does not match") + what;

    const bool matched = Matches(pattern, name);
    const std::vector<char32_t> tokens = Tokens(pattern);
    const std::vector<char32_t> points = CodePoints(name);
    if ((tokens.size() + 1) * (points.size() + 1) <= kReferenceCells &&
        matched != ReferenceMatches(tokens, points))
        return QStringLiteral("the matcher says %1, the reference the opposite").arg(matched) + what;

    if (Matches(pattern, FoldedText(name)) != matched)
        return QStringLiteral("folding the name's case changes the result") + what;
    if (Matches(FoldedText(pattern), name) != matched)
        return QStringLiteral("folding the pattern's case changes the result") + what;

    const auto literal = [](const QString& text) {
        return !text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u' ') &&
               std::none_of(text.begin(), text.end(), [](QChar c) { return IsWildcard(c.unicode()); });
    };
    if (literal(pattern)) {
        if (!Matches(pattern, pattern))
            return QStringLiteral("a pattern without wildcards does not match itself") + what;
        if (matched != (FoldedText(pattern) == FoldedText(name)))
            return QStringLiteral("a pattern without wildcards does not match just its folded equals") + what;
        if (literal(name) && Matches(name, pattern) != matched)
            return QStringLiteral("pattern and name do not swap places") + what;
    }
    return {};
}

QString CheckWildcardInput(QByteArrayView data)
{
    FuzzInput input(data);
    const bool raw = input.takeByte() & 1;
    const int patternBytes = input.takeByte() << 8 | input.takeByte();
    const QString pattern = FuzzInput::text(input.takeBytes(patternBytes), raw);
    const QString name = FuzzInput::text(input.takeRest(), raw);
    return CheckWildcard(pattern, name);
}
