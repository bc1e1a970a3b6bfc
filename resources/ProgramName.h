#pragma once

#include <QString>

// The program's name: the application's title (its taskbar button and the caption of its error
// boxes), the main window's caption and the information window's name row.
inline QString ProgramName()
{
    return QStringLiteral("Квилтон");
}
