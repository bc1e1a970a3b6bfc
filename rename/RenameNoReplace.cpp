#include "RenameNoReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The system calls take C strings: a name holding a NUL byte would silently name another file.
bool HoldsNul(const QByteArray& name)
{
    return name.contains('\0');
}

} // namespace

int RenameNoReplace(int dirFd, const QByteArray& oldName, const QByteArray& newName)
{
    if (HoldsNul(oldName) || HoldsNul(newName))
        return EINVAL;
    if (::renameat2(dirFd, oldName.constData(), dirFd, newName.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    // EINVAL or ENOSYS: the file system or the kernel does not know the flag.
    if (error != EINVAL && error != ENOSYS)
        return error;
    return RenameByLink(dirFd, oldName, newName);
}

int RenameByLink(int dirFd, const QByteArray& oldName, const QByteArray& newName)
{
    if (HoldsNul(oldName) || HoldsNul(newName))
        return EINVAL;
    if (::linkat(dirFd, oldName.constData(), dirFd, newName.constData(), 0) != 0)
        return errno;
    if (::unlinkat(dirFd, oldName.constData(), 0) != 0) {
        const int error = errno;
        ::unlinkat(dirFd, newName.constData(), 0);
        return error;
    }
    return 0;
}
