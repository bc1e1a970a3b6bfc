/*
 * Wraps the POSIX file calls on raw path bytes for tests, with failures reported through return
 * values, except that WriteFile ends the program. Reading and writing go through two loops that
 * handle partial transfers and interrupted calls, and RunAsNobody uses the same loops to carry a
 * child's output over a pipe. Open descriptors are owned by FileDescriptor, so early returns close
 * them.
 */
#include "DiskFiles.h"

#include "FileDescriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// write may take fewer bytes than offered, so the rest is offered again from where it stopped; an
// empty buffer succeeds without a call.
bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

QByteArray ReadAll(int fd)
{
    QByteArray all;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return all;
        all.append(buffer, got);
    }
}

} // namespace

// Existing content is cut to nothing first; mode 0644, less the umask, applies only when the file
// is created. A failure aborts through qFatal, so callers need no check.
void WriteFile(const QByteArray& path, const QByteArray& content)
{
    const FileDescriptor file(::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.isOpen())
        qFatal("cannot create %s", path.constData());
    if (!WriteAll(file.get(), content.constData(), content.size()))
        qFatal("cannot write %s", path.constData());
}

std::optional<QByteArray> ReadFile(const QByteArray& path)
{
    const FileDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        return std::nullopt;
    return ReadAll(file.get());
}

// lstat looks at the entry itself, so a symbolic link counts as existing even when its target is
// gone.
bool Exists(const QByteArray& path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

// A folder that cannot be opened gives an empty list, the same as an empty folder.
QByteArrayList FileNamesIn(const QByteArray& folder)
{
    QByteArrayList names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool MakeFolder(const QByteArray& path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

bool ChangeMode(const QByteArray& path, unsigned mode)
{
    return ::chmod(path.constData(), mode) == 0;
}

// Follows symbolic links, unlike Exists and LinkCount. 1 s and 500000000 ns give 1500000000.
long long ModifiedAt(const QByteArray& path)
{
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return -1;
    return info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
}

bool SetModifiedAt(const QByteArray& path, long long nanoseconds)
{
    // The first entry is the access time, left as it is by UTIME_OMIT; the second splits the value
    // back, 1500000000 into 1 s and 500000000 ns.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)}};
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

bool GiveToNobody(const QByteArray& path)
{
    const passwd* nobody = ::getpwnam("nobody");
    return nobody && ::chown(path.constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

int LinkCount(const QByteArray& path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 ? int(info.st_nlink) : -1;
}

std::optional<QByteArray> RunAsNobody(const std::function<QByteArray()>& work)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return std::nullopt;
    // The ids are copied out because getpwnam returns a static record that later lookups may
    // overwrite.
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    FileDescriptor reading(pipeFds[0]);
    FileDescriptor writing(pipeFds[1]);
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        // The child only writes; its copy of the reading end is not needed.
        reading.reset();
        // Groups first: after setuid there is no right left to change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        if (::geteuid() != uid)
            ::_exit(2);
        // The child never returns into the test program, whatever its work throws: it would run
        // the rest of the tests as nobody while the parent waits for it.
        try {
            const QByteArray output = work();
            ::_exit(WriteAll(writing.get(), output.constData(), output.size()) ? 0 : 3);
        } catch (...) {
            ::_exit(4);
        }
    }
    writing.reset(); // so that the reading ends when the child's end closes
    // Read to the end before waiting: a child with more output than the pipe holds would block in
    // write while the parent blocked in waitpid.
    const QByteArray output = ReadAll(reading.get());
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal or any exit code but 0 discards whatever was read, so partial output is
    // never returned.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

bool RemoveTree(const QByteArray& path)
{
    const auto remove = [](const char* entry, const struct stat*, int type, FTW*) {
        return type == FTW_DP ? ::rmdir(entry) : ::unlink(entry);
    };
    // FTW_DEPTH visits a folder after its contents, when rmdir can succeed; FTW_PHYS keeps links
    // from being followed, so a link is unlinked and its target stays. The walk keeps at most 16
    // descriptors open and stops at the first failed removal.
    return ::nftw(path.constData(), remove, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

FileDescriptor OpenFolder(const QByteArray& path)
{
    return FileDescriptor(::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool IsMountPoint(const QString& path)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    const QByteArray where = QFile::encodeName(path);
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The fifth field of a mountinfo line is the mount point. The size check also skips the
        // empty piece after the last newline.
        if (fields.size() > 4 && fields[4] == where)
            return true;
    }
    return false;
}
