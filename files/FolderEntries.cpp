/*
 * Walks an open folder by filling a block with getdents64 and stepping through the records packed
 * in it. next() refills the block once it is used up, and isFolder() judges the entry that next()
 * last stopped at. The name points into the block, so it holds only until next() is called again.
 */
#include "FolderEntries.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

FolderEntries::FolderEntries(int folderFd)
    : folderFd_(folderFd), ownBuffer_(std::make_unique<char[]>(kBufferSize)), buffer_(ownBuffer_.get()),
      size_(kBufferSize)
{}

FolderEntries::FolderEntries(int folderFd, char* buffer, long size)
    : folderFd_(folderFd), buffer_(buffer), size_(size)
{}

FolderEntries::~FolderEntries() = default;

bool FolderEntries::next()
{
    for (;;) {
        if (at_ >= filled_) {
            // Once the end or a failure is met the folder is not read again, so error_ keeps its
            // value.
            if (ended_)
                return false;
            const ssize_t filled = ::getdents64(folderFd_, buffer_, size_t(size_));
            if (filled <= 0) {
                error_ = filled < 0 ? errno : 0;
                ended_ = true;
                return false;
            }
            filled_ = filled;
            at_ = 0;
        }
        const auto* entry = reinterpret_cast<const dirent64*>(buffer_ + at_);
        // Records differ in length, so each gives the way to the next; moving on here lets the
        // skip of "." and ".." below simply continue.
        at_ += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        name_ = QByteArrayView(name, qsizetype(std::strlen(name)));
        type_ = entry->d_type;
        return true;
    }
}

bool FolderEntries::isFolder() const
{
    if (type_ == DT_DIR)
        return true;
    if (type_ != DT_LNK && type_ != DT_UNKNOWN)
        return false;
    // With no flags fstatat follows a link; one that leads nowhere fails here and so counts as no
    // folder.
    struct stat st;
    return ::fstatat(folderFd_, name_.data(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}
