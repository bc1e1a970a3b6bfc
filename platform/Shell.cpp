/*
 * Hands the address to Qt's desktop services as a URL.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

void DesktopShell::open(const QString& address)
{
    QDesktopServices::openUrl(QUrl(address));
}
