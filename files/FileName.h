#pragma once

#include <QByteArray>
#include <QString>
#include <QTypeInfo>

// One listed file: its name exactly as the file system has it, and the same name decoded.
struct FileName
{
    QByteArray bytes; // exact name on disk, used for renaming
    QString text;     // decoded, for showing and matching
};

// Both members may be moved in memory as they are, so a list of names grows without moving each.
Q_DECLARE_TYPEINFO(FileName, Q_RELOCATABLE_TYPE);
