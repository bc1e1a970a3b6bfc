/*
 * Turns a path into an O_PATH folder descriptor that is closed across an exec.
 */
#include "FolderHandle.h"

#include <cerrno>
#include <fcntl.h>

FileDescriptor OpenFolderHandle(const QByteArray& folder)
{
    if (folder.contains('\0')) {
        errno = EINVAL;
        return FileDescriptor();
    }
    return FileDescriptor(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}
