#pragma once

#include <QString>

// The text of an error box: a "." is added when the last character sorts after ".".
QString ErrorText(const QString& message);

// The error box: `message` in the application's title over the active window. The windows show a
// failure they are told of this way, and the application object what escapes a handler.
void ShowError(const QString& message);
