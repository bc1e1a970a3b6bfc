#pragma once

#include <QString>

// The text of an error box: a "." is added when the last character sorts after ".".
QString ErrorText(const QString& message);
