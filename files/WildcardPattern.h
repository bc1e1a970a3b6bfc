#pragma once

#include <QString>
#include <QStringView>

// One pattern of the file list's mask, matched the way the Windows file search matches a long
// file name: the Win32 conversion of the pattern, then FsRtlIsNameInExpression, ignoring case.
class WildcardPattern
{
public:
    explicit WildcardPattern(const QString& pattern);

    bool matches(QStringView name) const;
    bool matchesEverything() const;

private:
    // filled in by the implementation
};
