#pragma once

#include <QByteArray>
#include <QString>

// One listed file: its name exactly as the file system has it, and the same name decoded.
struct FileName
{
    QByteArray bytes; // exact name on disk, used for renaming
    QString text;     // decoded, for showing and matching
};
