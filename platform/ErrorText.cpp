/*
 * Shows error messages in a critical box, finishing the text with a full stop.
 */
#include "ErrorText.h"

#include "ApplicationSettings.h"
#include "MessageBoxes.h"
#include "Platform.h"

#include <QApplication>

QString ErrorText(const QString& message)
{
    // "Disk full" becomes "Disk full."; "Failed!" stays, as "!" sorts before ".".
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowError(const QString& message)
{
    Platform::messageBoxes().critical(QApplication::activeWindow(), ApplicationSettings::current().title(),
                                      ErrorText(message));
}
