#pragma once

#include <QByteArrayView>

#include <future>
#include <memory>

// The entries of one folder, read in large blocks with the type of each entry that the directory
// read gives, so that telling folders from files needs no look at each entry: only a link, or an
// entry of a file system that gives no type, is looked at (following the link), and only when
// asked. Nothing but the folder itself is touched otherwise, so a hung mount below it holds up
// nothing.
//
// A large folder is read ahead: while the caller goes through one block, the next is read on
// another thread, so the file system's time and the caller's overlap.
class FolderEntries
{
public:
    static constexpr long kBufferSize = 512 * 1024;

    // Reads the folder open as `folderFd`, which stays open and owned by the caller.
    explicit FolderEntries(int folderFd);
    // The same, reading into `buffer` of `size` bytes, which the caller keeps from one reading to
    // the next.
    FolderEntries(int folderFd, char* buffer, long size);
    ~FolderEntries();
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;

    // Moves to the next entry, "." and ".." left out; false at the end or when the read failed.
    bool next();
    // The errno of a failed read; 0 while none failed.
    int error() const { return error_; }

    QByteArrayView name() const { return name_; }
    // Hidden: the name begins with ".".
    bool isHidden() const { return name_.startsWith('.'); }
    // A folder, or a link that leads to one.
    bool isFolder() const;

private:
    struct Block
    {
        long filled; // bytes read; 0 at the end, -1 when the read failed
        int error;
    };
    static Block readBlock(int folderFd, char* into, long size);
    bool nextBlock();

    int folderFd_;
    std::unique_ptr<char[]> ownBuffer_;
    char* block_[2]; // the two halves of the buffer: the one gone through, the one read ahead
    long blockSize_;
    int current_ = 0;
    long filled_ = 0;
    long at_ = 0;
    int error_ = 0;
    bool ended_ = false;
    QByteArrayView name_;
    unsigned char type_ = 0;
    // Last, so that it is waited for before the buffer goes.
    std::future<Block> ahead_;
};
