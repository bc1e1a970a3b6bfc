#include "FolderEntries.h"

#include "SideBySide.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

FolderEntries::FolderEntries(int folderFd) : FolderEntries(folderFd, nullptr, kBufferSize) {}

FolderEntries::FolderEntries(int folderFd, char* buffer, long size)
    : folderFd_(folderFd), blockSize_(size / 2)
{
    if (!buffer) {
        ownBuffer_ = std::make_unique<char[]>(size_t(size));
        buffer = ownBuffer_.get();
    }
    block_[0] = buffer;
    block_[1] = buffer + blockSize_;
}

FolderEntries::~FolderEntries() = default;

FolderEntries::Block FolderEntries::readBlock(int folderFd, char* into, long size)
{
    const ssize_t filled = ::getdents64(folderFd, into, size_t(size));
    return {long(filled), filled < 0 ? errno : 0};
}

bool FolderEntries::nextBlock()
{
    Block block{};
    if (ahead_.valid()) {
        block = ahead_.get();
        current_ = 1 - current_;
    } else {
        block = readBlock(folderFd_, block_[current_], blockSize_);
    }
    if (block.filled <= 0) {
        error_ = block.filled < 0 ? block.error : 0;
        ended_ = true;
        return false;
    }
    filled_ = block.filled;
    at_ = 0;
    // A full block means that more may follow: the next is read while this one is gone through. A
    // small folder's one block leaves room, and its reading ends with one more call. Where no
    // thread can be had, the next block is read when it is needed.
    if (filled_ > blockSize_ / 2) {
        ahead_ = StartAside([folderFd = folderFd_, into = block_[1 - current_], size = blockSize_] {
            return readBlock(folderFd, into, size);
        });
    }
    return true;
}

bool FolderEntries::next()
{
    for (;;) {
        if (at_ >= filled_) {
            if (ended_ || !nextBlock())
                return false;
        }
        const auto* entry = reinterpret_cast<const dirent64*>(block_[current_] + at_);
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
    struct stat st;
    return ::fstatat(folderFd_, name_.data(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}
