#pragma once

#include <QByteArray>
#include <QMetaType>

// What another program does to the list's folder between the list's reading and ВЫПОЛНИТЬ.
enum class Meddle {
    Nothing,
    RemoveFile,   // the named listed file
    CreateFile,   // a file at the given name, a target of the batch
    MakeFolder,   // the named listed file becomes a folder with a file "inside" in it
    MoveFolder,   // the list's folder is renamed to "moved" beside it
    RemoveFolder, // the list's folder goes with its files
};
Q_DECLARE_METATYPE(Meddle)

// Does it to `folder` (whose parent is the test's root); false when the system refused.
bool ApplyMeddle(Meddle meddle, const QByteArray& folder, const QByteArray& name);
