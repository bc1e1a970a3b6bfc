#include "HelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

void DesktopHelpViewer::request(const QString& file, int command, int data)
{
    Q_UNUSED(data);
    if (command != kContents)
        return;
    const QFileInfo info(QDir::current(), file);
    if (info.isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}
