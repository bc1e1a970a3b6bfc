#pragma once

#include <QByteArray>
#include <QMetaType>

// What another program does to a renamed file's new name between the batch and its undo.
enum class OtherFile {
    MadeAnew,       // removed, and a file of the same size made at the name
    RenamedOnto,    // another file of the same size renamed onto the name
    HardLink,       // removed, and a hard link of another file made at the name
    WrittenInPlace, // opened at the name and written over, with the same size
};

// Puts another file at `path`, holding `content`; `spare` is a free name beside it. False when a
// step failed.
bool PutOtherFile(OtherFile how, const QByteArray& path, const QByteArray& spare, const QByteArray& content);

Q_DECLARE_METATYPE(OtherFile)
