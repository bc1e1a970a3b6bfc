#pragma once

#include <QByteArrayView>

#include <memory>

// The entries of one folder, read in large blocks with the type of each entry that the directory
// read gives, so that telling folders from files needs no look at each entry: only a link, or an
// entry of a file system that gives no type, is looked at (following the link), and only when
// asked. Nothing but the folder itself is touched otherwise, so a hung mount below it holds up
// nothing.
class FolderEntries
{
public:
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
public:
    static constexpr long kBufferSize = 256 * 1024;

private:
    int folderFd_;
    std::unique_ptr<char[]> ownBuffer_;
    char* buffer_;
    long size_;
    long filled_ = 0;
    long at_ = 0;
    int error_ = 0;
    bool ended_ = false;
    QByteArrayView name_;
    unsigned char type_ = 0;
};
