// kvilton_testfs: a FUSE file system for the tests that passes every call on to a backing folder,
// and whose readings and renames a test can make wait, as a slow card or a hung network folder
// makes them wait.
//
//   kvilton_testfs BACKING CONTROL MOUNTPOINT [FUSE OPTION...]
//
// The test steers it through small files in the folder CONTROL, read at each call they concern
// (written whole by rename, so a call never sees half a file):
//   hold-readings     one folder a line, relative to the root ("." is the root): opening and
//                     reading that folder waits while its line is there
//   hold-renames      while it exists, every rename waits
//   hold-renames-of   one path a line, relative to the root: a rename of that file (its old
//                     name) waits while its line is there
//   rename-delay-ms   every rename waits that many milliseconds first (counted from its start
//                     while it waits, so a shorter delay or none ends the wait)
//   fail-after-renames  a count of renames-finished: the rename that finds that many finished is
//                     done and answered EIO, and from then on every call is EIO, as a disk
//                     that dies; while the file exists
// and the file system tells it in files of the same folder:
//   readings-held     how many openings and readings of a folder met a hold
//   renames-started   how many renames reached the file system
//   renames-finished  how many of them have ended (done or failed)
// It runs in the foreground and multithreaded, so that a waiting call holds up no other; it ends
// when it is unmounted, or when the process that started it ends.

#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

// A waiting call looks at its control file this often.
enum { kHoldPollMs = 5 };
// A held folder that is read again and again (a window that keeps trying) must not use up the
// threads that the other calls are served by. The idle threads are named too: libfuse 3.14 warns
// at every start when they are left unset.
static const char kMaxThreads[] = "-omax_threads=128";
static const char kMaxIdleThreads[] = "-omax_idle_threads=16";

static int backingFd = -1;
static int controlFd = -1;

static pthread_mutex_t countersLock = PTHREAD_MUTEX_INITIALIZER;
static unsigned long readingsHeld;
static unsigned long renamesStarted;
static unsigned long renamesFinished;

// The backing path of a path below the mount point: relative to the backing folder's handle.
static const char* Relative(const char* path)
{
    while (*path == '/')
        ++path;
    return *path ? path : ".";
}

static void SleepMs(long ms)
{
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// The text of a control file, or -1 when there is none.
static ssize_t ReadControl(const char* name, char* text, size_t size)
{
    int fd = openat(controlFd, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t length = read(fd, text, size - 1);
    close(fd);
    if (length < 0)
        return -1;
    text[length] = '\0';
    return length;
}

static int ControlExists(const char* name)
{
    return faccessat(controlFd, name, F_OK, 0) == 0;
}

// Writes a count whole: into a file of this thread's own, then renamed over the old one.
static void WriteCounter(const char* name, unsigned long value)
{
    char temporary[64];
    snprintf(temporary, sizeof temporary, ".%s.%lu", name, (unsigned long)pthread_self());
    int fd = openat(controlFd, temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char text[32];
    int length = snprintf(text, sizeof text, "%lu\n", value);
    int written = write(fd, text, (size_t)length) == length;
    close(fd);
    if (!written || renameat(controlFd, temporary, controlFd, name) != 0)
        unlinkat(controlFd, temporary, 0);
}

static void Count(const char* name, unsigned long* counter)
{
    pthread_mutex_lock(&countersLock);
    WriteCounter(name, ++*counter);
    pthread_mutex_unlock(&countersLock);
}

// Whether `path` is a line of the control file `name`.
static int Listed(const char* name, const char* path)
{
    char text[8192];
    if (ReadControl(name, text, sizeof text) < 0)
        return 0;
    size_t length = strlen(path);
    for (char* line = text; *line;) {
        char* end = strchrnul(line, '\n');
        if ((size_t)(end - line) == length && strncmp(line, path, length) == 0)
            return 1;
        line = *end ? end + 1 : end;
    }
    return 0;
}

static void WaitWhileReadingHeld(const char* path)
{
    const char* folder = Relative(path);
    if (!Listed("hold-readings", folder))
        return;
    Count("readings-held", &readingsHeld);
    while (Listed("hold-readings", folder))
        SleepMs(kHoldPollMs);
}

static void WaitBeforeRename(const char* from)
{
    Count("renames-started", &renamesStarted);
    while (ControlExists("hold-renames") || Listed("hold-renames-of", Relative(from)))
        SleepMs(kHoldPollMs);
    // The delay is read again while it runs, so that a test may shorten or end it.
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        char text[32];
        long delay = ReadControl("rename-delay-ms", text, sizeof text) > 0 ? strtol(text, NULL, 10) : 0;
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long waited = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
        if (waited >= delay)
            return;
        SleepMs(delay - waited < kHoldPollMs ? delay - waited : kHoldPollMs);
    }
}

// The count of renames after which the disk is dead, or -1.
static long FailAfter(void)
{
    char text[32];
    return ReadControl("fail-after-renames", text, sizeof text) > 0 ? strtol(text, NULL, 10) : -1;
}

static unsigned long FinishedRenames(void)
{
    pthread_mutex_lock(&countersLock);
    unsigned long finished = renamesFinished;
    pthread_mutex_unlock(&countersLock);
    return finished;
}

// Whether the disk has died: every call but those on open files answers EIO.
static int Dead(void)
{
    long after = FailAfter();
    return after >= 0 && FinishedRenames() > (unsigned long)after;
}

static int Result(int status)
{
    return status < 0 ? -errno : 0;
}

static void* Init(struct fuse_conn_info* connection, struct fuse_config* config)
{
    (void)connection;
    // Every call reaches the file system, so that what a test changes in the backing folder shows
    // at once, and a hold is met on every reading.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    // The backing folder's inode numbers, which stay with a file through renames, as a disk's do.
    config->use_ino = 1;
    config->readdir_ino = 1;
    // An unlinked file that is still open goes at once: no ".fuse_hidden" names in listings.
    config->hard_remove = 1;
    return NULL;
}

static int GetAttr(const char* path, struct stat* status, struct fuse_file_info* file)
{
    if (Dead())
        return -EIO;
    if (file)
        return Result(fstat((int)file->fh, status));
    return Result(fstatat(backingFd, Relative(path), status, AT_SYMLINK_NOFOLLOW));
}

static int Access(const char* path, int mode)
{
    if (Dead())
        return -EIO;
    return Result(faccessat(backingFd, Relative(path), mode, 0));
}

static int ReadLink(const char* path, char* target, size_t size)
{
    ssize_t length = readlinkat(backingFd, Relative(path), target, size - 1);
    if (length < 0)
        return -errno;
    target[length] = '\0';
    return 0;
}

static int OpenDir(const char* path, struct fuse_file_info* file)
{
    if (Dead())
        return -EIO;
    WaitWhileReadingHeld(path);
    int fd = openat(backingFd, Relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    file->fh = (uint64_t)fd;
    return 0;
}

static int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                   struct fuse_file_info* file, enum fuse_readdir_flags flags)
{
    (void)offset;
    (void)flags;
    WaitWhileReadingHeld(path);
    // The whole folder in one go (offset 0 throughout): the library keeps it for the reads that
    // follow. A handle of its own, so that the opened one stays at its start.
    int fd = openat((int)file->fh, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR* folder = fdopendir(fd);
    if (!folder) {
        int error = errno;
        close(fd);
        return -error;
    }
    int error = 0;
    for (;;) {
        errno = 0;
        struct dirent* entry = readdir(folder);
        if (!entry) {
            error = errno;
            break;
        }
        struct stat status;
        memset(&status, 0, sizeof status);
        status.st_ino = entry->d_ino;
        status.st_mode = (mode_t)DTTOIF(entry->d_type);
        if (fill(buffer, entry->d_name, &status, 0, 0))
            break;
    }
    closedir(folder);
    return -error;
}

static int ReleaseDir(const char* path, struct fuse_file_info* file)
{
    (void)path;
    close((int)file->fh);
    return 0;
}

static int MakeDir(const char* path, mode_t mode)
{
    if (Dead())
        return -EIO;
    return Result(mkdirat(backingFd, Relative(path), mode));
}

static int RemoveDir(const char* path)
{
    return Result(unlinkat(backingFd, Relative(path), AT_REMOVEDIR));
}

static int Unlink(const char* path)
{
    if (Dead())
        return -EIO;
    return Result(unlinkat(backingFd, Relative(path), 0));
}

static int SymLink(const char* target, const char* path)
{
    return Result(symlinkat(target, backingFd, Relative(path)));
}

static int Link(const char* from, const char* to)
{
    if (Dead())
        return -EIO;
    return Result(linkat(backingFd, Relative(from), backingFd, Relative(to), 0));
}

static int Rename(const char* from, const char* to, unsigned int flags)
{
    WaitBeforeRename(from);
    long after = FailAfter();
    unsigned long finished = FinishedRenames();
    int result = -EIO;
    // RENAME_NOREPLACE and RENAME_EXCHANGE reach the backing folder as they were asked for. The
    // rename the disk dies in is done before it fails.
    if (after < 0 || finished <= (unsigned long)after) {
        int status = renameat2(backingFd, Relative(from), backingFd, Relative(to), flags);
        result = after >= 0 && finished == (unsigned long)after ? -EIO : Result(status);
    }
    Count("renames-finished", &renamesFinished);
    return result;
}

static int ChangeMode(const char* path, mode_t mode, struct fuse_file_info* file)
{
    if (file)
        return Result(fchmod((int)file->fh, mode));
    return Result(fchmodat(backingFd, Relative(path), mode, 0));
}

static int ChangeOwner(const char* path, uid_t user, gid_t group, struct fuse_file_info* file)
{
    if (file)
        return Result(fchown((int)file->fh, user, group));
    return Result(fchownat(backingFd, Relative(path), user, group, AT_SYMLINK_NOFOLLOW));
}

static int Truncate(const char* path, off_t size, struct fuse_file_info* file)
{
    if (file)
        return Result(ftruncate((int)file->fh, size));
    int fd = openat(backingFd, Relative(path), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    int result = Result(ftruncate(fd, size));
    close(fd);
    return result;
}

static int SetTimes(const char* path, const struct timespec times[2], struct fuse_file_info* file)
{
    if (file)
        return Result(futimens((int)file->fh, times));
    return Result(utimensat(backingFd, Relative(path), times, AT_SYMLINK_NOFOLLOW));
}

static int Create(const char* path, mode_t mode, struct fuse_file_info* file)
{
    if (Dead())
        return -EIO;
    int fd = openat(backingFd, Relative(path), file->flags | O_CLOEXEC, mode);
    if (fd < 0)
        return -errno;
    file->fh = (uint64_t)fd;
    return 0;
}

static int Open(const char* path, struct fuse_file_info* file)
{
    if (Dead())
        return -EIO;
    int fd = openat(backingFd, Relative(path), file->flags | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    file->fh = (uint64_t)fd;
    return 0;
}

static int Read(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* file)
{
    (void)path;
    ssize_t length = pread((int)file->fh, buffer, size, offset);
    return length < 0 ? -errno : (int)length;
}

static int Write(const char* path, const char* buffer, size_t size, off_t offset, struct fuse_file_info* file)
{
    (void)path;
    ssize_t length = pwrite((int)file->fh, buffer, size, offset);
    return length < 0 ? -errno : (int)length;
}

static int StatFs(const char* path, struct statvfs* status)
{
    (void)path;
    return Result(fstatvfs(backingFd, status));
}

static int Release(const char* path, struct fuse_file_info* file)
{
    (void)path;
    close((int)file->fh);
    return 0;
}

static int Fsync(const char* path, int dataOnly, struct fuse_file_info* file)
{
    (void)path;
    return Result(dataOnly ? fdatasync((int)file->fh) : fsync((int)file->fh));
}

static const struct fuse_operations kOperations = {
    .init = Init,
    .getattr = GetAttr,
    .access = Access,
    .readlink = ReadLink,
    .opendir = OpenDir,
    .readdir = ReadDir,
    .releasedir = ReleaseDir,
    .mkdir = MakeDir,
    .rmdir = RemoveDir,
    .unlink = Unlink,
    .symlink = SymLink,
    .link = Link,
    .rename = Rename,
    .chmod = ChangeMode,
    .chown = ChangeOwner,
    .truncate = Truncate,
    .utimens = SetTimes,
    .create = Create,
    .open = Open,
    .read = Read,
    .write = Write,
    .statfs = StatFs,
    .release = Release,
    .fsync = Fsync,
};

int main(int argc, char* argv[])
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s BACKING CONTROL MOUNTPOINT [FUSE OPTION...]\n", argv[0]);
        return 2;
    }
    // Never left behind by the test that started it, however that test ended.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        return 1;

    backingFd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (backingFd < 0) {
        fprintf(stderr, "%s: the backing folder %s: %s\n", argv[0], argv[1], strerror(errno));
        return 1;
    }
    controlFd = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (controlFd < 0) {
        fprintf(stderr, "%s: the control folder %s: %s\n", argv[0], argv[2], strerror(errno));
        return 1;
    }
    // The mount point and the caller's options go to libfuse, in the foreground: the test's
    // process owns this one.
    char** arguments = calloc((size_t)argc + 3, sizeof *arguments);
    if (!arguments)
        return 1;
    int count = 0;
    arguments[count++] = argv[0];
    arguments[count++] = (char*)"-f";
    arguments[count++] = (char*)kMaxThreads;
    arguments[count++] = (char*)kMaxIdleThreads;
    for (int i = 3; i < argc; ++i)
        arguments[count++] = argv[i];
    int status = fuse_main(count, arguments, &kOperations, NULL);
    free(arguments);
    close(controlFd);
    close(backingFd);
    return status;
}
