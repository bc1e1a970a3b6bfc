#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// One pattern of the file list's mask, matched the way the Windows file search matches a long
// file name: the Win32 conversion of the pattern, then FsRtlIsNameInExpression, ignoring case.
//
// The pattern is the name part only; a folder part is split off by the caller. `<`, `>` and `"`
// in a pattern are the DOS wildcards, as they are for the Windows file search.
class WildcardPattern
{
public:
    explicit WildcardPattern(const QString& pattern);

    bool matches(QStringView name) const;
    bool matchesEverything() const { return kind_ == Kind::Everything; }
    bool matchesNothing() const { return kind_ == Kind::Nothing; }

    // The converted expression, case folded, with the DOS wildcards written as `<`, `>` and `"`:
    // what the Windows file system would be given; for tests and diagnostics.
    QString expression() const;

private:
    enum class Kind {
        Nothing,    // empty once trailing dots and spaces are trimmed
        Everything, // only `*`
        Extension,  // `*.ext`: the name ends with ".ext" and "ext" has no dot or wildcard
        Prefix,     // `abc*`: the name begins with "abc"
        General,
    };

    // An element of the expression: a case-folded code point, or one of the wildcards below,
    // which lie beyond the Unicode range so that no character is taken for them. A plain `?` never
    // reaches the expression: the conversion turns every one into `>`.
    enum : char32_t {
        AnyRun = 0x110000, // `*`
        DosStar,           // `<`: like `*`, but ends at the name's last dot
        DosQm,             // `>`: one character, or none before a dot or the end
        DosDot,            // `"`: a dot, or nothing at the end of the name
    };

    bool matchesGeneral(QStringView name) const;

    Kind kind_ = Kind::Nothing;
    std::vector<char32_t> expression_;
    std::u16string literal_;      // folded ext (without the dot) or prefix for the fast kinds
    qsizetype minimumLength_ = 0; // of a name it may match, in UTF-16 units
};
