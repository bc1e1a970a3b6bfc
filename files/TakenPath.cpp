#include "TakenPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isExistingFile(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Duplicate slashes, "." parts and a closing slash do not change which folder a path names.
QByteArray tidyPath(const QByteArray& path)
{
    QByteArray tidy;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        tidy += '/';
        tidy += part;
    }
    return tidy.isEmpty() ? QByteArray("/") : tidy;
}

// The path of an open folder as the working directory would report it once entered.
QByteArray pathOf(int fd)
{
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t size = ::readlink(link.constData(), buffer.data(), size_t(buffer.size()));
    if (size <= 0 || size >= buffer.size() || buffer.front() != '/')
        return {};
    buffer.truncate(size);
    return buffer;
}

} // namespace

TakenPath TakenPath::Look(const QByteArray& target, const QByteArray& base, const QByteArray& listFolder)
{
    // Any last part that is neither a pattern nor an existing file names a folder, whether or not
    // there is one.
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray folderPart = target.left(slash + 1);
    TakenPath taken;
    taken.lastPart = target.mid(slash + 1);
    taken.pattern = taken.lastPart.contains('*') || taken.lastPart.contains('?');
    if (!taken.lastPart.isEmpty() && !taken.pattern && !isExistingFile(folderPart + taken.lastPart)) {
        folderPart += taken.lastPart;
        taken.lastPart.clear();
    }
    if (!folderPart.startsWith('/'))
        folderPart = base + '/' + folderPart;
    taken.folder = tidyPath(folderPart);
    if (taken.folder == listFolder)
        return taken;

    // Entering a folder means being able to list it too: a folder that can be passed through but
    // not read would only show as an empty list.
    FileDescriptor folder(::open(taken.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen() || ::faccessat(folder.get(), ".", X_OK, AT_EACCESS) != 0)
        return taken;
    taken.enteredPath = pathOf(folder.get());
    if (taken.enteredPath.isEmpty())
        taken.enteredPath = taken.folder;
    taken.entered = std::move(folder);
    return taken;
}
