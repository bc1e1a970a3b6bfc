/*
 * Closes an error message with a full stop; empty text and "Stop!" pass unchanged.
 */
#include "ErrorText.h"

QString ErrorText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
