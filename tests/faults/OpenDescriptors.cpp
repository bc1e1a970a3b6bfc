/*
 * Finds what this process holds at or below a folder by reading its own links under /proc, first
 * the working directory, then each descriptor.
 */
#include "OpenDescriptors.h"

#include <dirent.h>
#include <unistd.h>

namespace {

QByteArray LinkTarget(const QByteArray& link)
{
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    // readlink adds no terminator, so the buffer is cut to the returned length.
    return length < 0 ? QByteArray() : target.left(length);
}

bool Below(const QByteArray& path, const QByteArray& folder)
{
    // The added slash keeps /t/list2 from counting as below /t/list.
    return path == folder || path.startsWith(folder + '/');
}

} // namespace

QByteArrayList HeldBelow(const QByteArray& folder)
{
    QByteArrayList held;
    const QByteArray cwd = LinkTarget("/proc/self/cwd");
    if (Below(cwd, folder))
        held.append("cwd -> " + cwd);
    DIR* fds = ::opendir("/proc/self/fd");
    // Returned as an entry, so a failed look is not mistaken for nothing held.
    if (!fds)
        return {"/proc/self/fd cannot be read"};
    while (const dirent* entry = ::readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray target = LinkTarget(QByteArray("/proc/self/fd/") + entry->d_name);
        if (Below(target, folder))
            held.append(QByteArray(entry->d_name) + " -> " + target);
    }
    ::closedir(fds);
    return held;
}
