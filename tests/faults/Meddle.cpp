/*
 * Carries out one chosen change on a folder or on a named file in it, and reports whether the
 * system calls it checks succeeded.
 */
#include "Meddle.h"

#include "DiskFiles.h"

#include <cstdio>
#include <unistd.h>

bool ApplyMeddle(Meddle meddle, const QByteArray& folder, const QByteArray& name)
{
    const QByteArray path = folder + '/' + name;
    switch (meddle) {
    case Meddle::Nothing:
        return true;
    case Meddle::RemoveFile:
        return ::unlink(path.constData()) == 0;
    case Meddle::CreateFile:
        WriteFile(path, "made by another program");
        return true;
    case Meddle::MakeFolder:
        // The file goes first, because a folder cannot be made at a taken name.
        if (::unlink(path.constData()) != 0 || !MakeFolder(path))
            return false;
        WriteFile(path + "/inside", "inside");
        return true;
    case Meddle::MoveFolder:
        // For example, /t/list becomes /t/moved.
        return ::rename(folder.constData(), (folder.left(folder.lastIndexOf('/')) + "/moved").constData()) ==
               0;
    case Meddle::RemoveFolder:
        return RemoveTree(folder);
    }
    return false;
}
