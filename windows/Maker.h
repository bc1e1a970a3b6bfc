#pragma once

#include <QString>

// Who made the program and where to find him: read by the information window and the splash.
// Kept short enough for the label boxes they stand in (the e-mail row is 118 px wide at 11 px).
namespace Maker {

inline QString fullName()
{
    return QStringLiteral("Илья Дронов");
}

inline QString email()
{
    return QStringLiteral("id@example.org");
}

// The personal site: the information window's first web link and the splash's link.
inline QString homeSite()
{
    return QStringLiteral("http://www.example.org");
}

inline QString homeSiteHint()
{
    return QStringLiteral("Сайт обо всём, что связано с компьютерами: от статей до программ и игр.");
}

inline QString labSite()
{
    return QStringLiteral("http://lab.example.com");
}

inline QString labSiteHint()
{
    return QStringLiteral("Сайт лаборатории программирования «Бинар»");
}

inline QString legalNotice()
{
    return QStringLiteral("© 2002 Дронов. Все права защищены.");
}

} // namespace Maker
