#pragma once

#include "FileDescriptor.h"

#include <QByteArray>

// A path the file list is to take, looked up on the disk: the folder it names, and a last part
// kept apart when it is a wildcard pattern or names an existing file. Looking it up waits on the
// disk, so the list does it on a thread of its own; it touches nothing of the process's (the
// working directory is the list's to set, with the folder handle it gives back).
struct TakenPath
{
    QByteArray folder;
    QByteArray lastPart; // empty when the whole path names the folder
    bool pattern = false;
    // The folder, open, when it is not `listFolder` and could be entered, with its path as the
    // system reports it (links resolved).
    FileDescriptor entered;
    QByteArray enteredPath;

    // `target` without a leading "/" is taken from `base`, the working directory.
    static TakenPath Look(const QByteArray& target, const QByteArray& base, const QByteArray& listFolder);
};
