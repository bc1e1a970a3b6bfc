/*
 * Fills a new folder with empty files for a timing run and deletes it again. The constructor opens
 * the folder once and makes the entries relative to that descriptor, gathering failures in valid_
 * and counting the .txt names as it goes. The destructor goes through RemoveTree, which empties
 * the folder depth first with RemoveEntries and then removes the folder itself.
 */
#include "BenchFolder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool CreateEmptyFile(int dirFd, const QByteArray& name)
{
    const int fd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool RemoveEntries(int dirFd)
{
    // The stream takes over dirFd, and closedir closes both; only when this call fails is the
    // descriptor closed by hand.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    bool removed = true;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (::unlinkat(dirfd(dir), name, 0) == 0)
            continue;
        // Unlinking a directory gives EISDIR on Linux and EPERM by POSIX. Only these two lead to
        // the descent below; after another error the entry stays and the result is false.
        if (errno != EISDIR && errno != EPERM) {
            removed = false;
            continue;
        }
        const int child = ::openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0 || !RemoveEntries(child) || ::unlinkat(dirfd(dir), name, AT_REMOVEDIR) != 0)
            removed = false;
    }
    ::closedir(dir);
    return removed;
}

} // namespace

BenchFolder::BenchFolder(const QByteArray& path, int count, BenchNames::Set names) : path_(path)
{
    if (::mkdir(path.constData(), 0755) != 0)
        return;
    const int dirFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    valid_ = true;
    BenchNames sequence(names);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = sequence.next(i);
        txtCount_ += name.toLower().endsWith(".txt");
        // The call stands left of &&, so one failed file does not keep the later ones from being
        // made.
        valid_ = CreateEmptyFile(dirFd, name) && valid_;
    }
    for (const QByteArray& name : HiddenNames())
        valid_ = CreateEmptyFile(dirFd, name) && valid_;
    valid_ = ::mkdirat(dirFd, SubfolderName().constData(), 0755) == 0 && valid_;
    ::close(dirFd);
}

BenchFolder::~BenchFolder()
{
    RemoveTree(path_);
}

const QByteArrayList& BenchFolder::HiddenNames()
{
    static const QByteArrayList names{".hidden", ".config.txt", ".Trash-notes.TXT"};
    return names;
}

const QByteArray& BenchFolder::SubfolderName()
{
    static const QByteArray name("subfolder.txt");
    return name;
}

bool BenchFolder::RemoveTree(const QByteArray& path)
{
    const int dirFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return errno == ENOENT;
    return RemoveEntries(dirFd) && ::rmdir(path.constData()) == 0;
}
