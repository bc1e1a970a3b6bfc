#pragma once

#include <QLocale>

// The list's order: the locale's case-insensitive text order, not numeric. In the C locale a
// language-neutral Unicode order is used instead of code points.
class FileNameOrder
{
public:
    explicit FileNameOrder(const QLocale& locale = QLocale::system());
    // filled in by the implementation
};
