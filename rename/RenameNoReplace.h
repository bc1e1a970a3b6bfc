#pragma once

#include <QByteArray>

// Moves `oldName` to `newName`, both relative to the folder open as `dirFd`, never replacing an
// existing file: renameat2 with RENAME_NOREPLACE, or RenameByLink where the file system refuses
// that flag. 0 on success, else the errno of the failure.
int RenameNoReplace(int dirFd, const QByteArray& oldName, const QByteArray& newName);

// The same move as a hard link to the new name and an unlink of the old one; the link refuses a
// taken name. When the unlink fails, the new link is taken away again so that the file keeps one
// name, and the unlink's errno is returned.
int RenameByLink(int dirFd, const QByteArray& oldName, const QByteArray& newName);
