/*
 * Returns a new font on each call, sized in pixels so that screen DPI does not scale it.
 */
#include "WindowFont.h"

#include <QFontDatabase>

QFont WindowFont(int pixelSize, bool bold)
{
    // Static, so the font database is asked only on the first call.
    static const QString family = QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))
                                      ? QStringLiteral("MS Sans Serif")
                                      : QStringLiteral("Liberation Sans");
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
