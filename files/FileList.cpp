#include "FileList.h"

#include "FileDescriptor.h"
#include "FolderError.h"
#include "WildcardPattern.h"

#include <QStringDecoder>
#include <QVarLengthArray>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A decoder per use: stateless, so a name cut in the middle of a character cannot spill into the
// next one, and keeping a leading byte order mark, which is part of the name.
QStringDecoder nameDecoder()
{
    return QStringDecoder(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
}

QByteArray currentDirectory()
{
    QByteArray buffer(4096, Qt::Uninitialized);
    for (;;) {
        if (::getcwd(buffer.data(), size_t(buffer.size())))
            return QByteArray(buffer.constData());
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

// Entering a folder means being able to list it too: a folder that can be passed through but not
// read would only show as an empty list.
bool enterFolder(const QByteArray& path)
{
    const FileDescriptor folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.isOpen() && ::fchdir(folder.get()) == 0;
}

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

} // namespace

// Whatever way a reading ends, the window hears that the names have changed and that the
// selection has gone, and a long reading's hourglass is taken away.
class FileList::ReadingScope
{
public:
    explicit ReadingScope(FileList* list) : list_(list), hadSelection_(list->current_ != -1)
    {
        emit list_->namesAboutToChange();
        list_->names_.clear();
        list_->current_ = -1;
    }
    ~ReadingScope()
    {
        emit list_->namesChanged();
        if (hadSelection_)
            emit list_->currentIndexChanged(-1);
        if (long_)
            emit list_->longReadingFinished();
    }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

    void nameAdded(qsizetype count)
    {
        if (!long_ && count > kShortReading) {
            long_ = true;
            emit list_->longReadingStarted();
        }
    }

private:
    static constexpr qsizetype kShortReading = 100;
    FileList* list_;
    bool hadSelection_;
    bool long_ = false;
};

FileList::FileList(QObject* parent) : QObject(parent), folder_(currentDirectory())
{
    // The working directory can be gone already; the root is the one folder that cannot be.
    if (folder_.isEmpty())
        folder_ = "/";
}

FileList::~FileList() = default;

void FileList::setReadingEnabled(bool enabled)
{
    readingEnabled_ = enabled;
}

bool FileList::readingEnabled() const
{
    return readingEnabled_;
}

void FileList::setCollationLocale(const QLocale& locale)
{
    order_ = FileNameOrder(locale);
}

QLocale FileList::collationLocale() const
{
    return order_.locale();
}

QString FileList::folder() const
{
    return decodeName(folder_);
}

QByteArray FileList::folderBytes() const
{
    return folder_;
}

QString FileList::mask() const
{
    return mask_;
}

const QList<FileName>& FileList::names() const
{
    return names_;
}

int FileList::count() const
{
    return int(names_.size());
}

int FileList::currentIndex() const
{
    return current_;
}

void FileList::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        index = -1;
    if (index == current_)
        return;
    current_ = index;
    emit currentIndexChanged(current_);
}

QByteArray FileList::encodeName(const QString& text)
{
    return text.toUtf8();
}

QString FileList::decodeName(QByteArrayView bytes)
{
    QStringDecoder decoder = nameDecoder();
    return decoder.decode(bytes);
}

void FileList::read()
{
    if (!readingEnabled_)
        return;
    ReadingScope scope(this);
    try {
        readNames(scope);
    } catch (...) {
        names_.clear();
        throw;
    }
}

void FileList::readNames(ReadingScope& scope)
{
    if (::chdir(folder_.constData()) != 0) {
        const int error = errno;
        throw FolderError(FolderError::Operation::Enter, folder_, error);
    }
    const FileDescriptor folder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        const int error = errno;
        throw FolderError(FolderError::Operation::Read, folder_, error);
    }

    // Each pattern in turn, exactly as written: an empty one finds nothing, and a name that two
    // patterns find is listed twice.
    sorting_.start();
    for (const QString& pattern : mask_.split(u';'))
        readPattern(folder.get(), pattern, scope);
    sorting_.appendSorted(names_);
}

void FileList::readPattern(int folderFd, const QString& pattern, ReadingScope& scope)
{
    // A folder part is resolved from the list's folder; its files are listed as bare names.
    const qsizetype slash = pattern.lastIndexOf(u'/');
    const WildcardPattern wildcard(slash < 0 ? pattern : pattern.mid(slash + 1));
    if (wildcard.matchesNothing())
        return;
    QByteArray where = ".";
    if (slash >= 0)
        where = slash == 0 ? QByteArray("/") : encodeName(pattern.left(slash));

    // A folder part that names no readable folder finds nothing, as the file search would.
    const FileDescriptor dir(::openat(folderFd, where.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isOpen())
        return;

    // The entries are read in large blocks into a buffer kept from one reading to the next; a
    // fresh buffer per reading would make the allocator sort through the names just freed.
    if (!directoryBuffer_)
        directoryBuffer_ = std::make_unique<char[]>(kDirectoryBufferSize);
    char* const buffer = directoryBuffer_.get();

    QStringDecoder decoder = nameDecoder();
    QVarLengthArray<char16_t, 512> text;
    const bool everything = wildcard.matchesEverything();
    int error = 0;
    for (;;) {
        const ssize_t filled = ::getdents64(dir.get(), buffer, kDirectoryBufferSize);
        if (filled <= 0) {
            error = filled < 0 ? errno : 0;
            break;
        }
        for (ssize_t at = 0; at < filled;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            // Hidden files; this also passes over "." and "..".
            if (name[0] == '.')
                continue;
            // Folders and links to folders are not listed; a link that leads nowhere is.
            if (entry->d_type == DT_DIR)
                continue;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(dir.get(), name, &st, 0) == 0 && S_ISDIR(st.st_mode))
                    continue;
            }

            const qsizetype length = qsizetype(std::strlen(name));
            text.resize(decoder.requiredSpace(length));
            qsizetype units = 0;
            while (units < length && uchar(name[units]) < 0x80) {
                text[units] = char16_t(uchar(name[units]));
                ++units;
            }
            if (units < length) {
                QChar* const begin = reinterpret_cast<QChar*>(text.data());
                units = decoder.appendToBuffer(begin, QByteArrayView(name, length)) - begin;
            }
            const QStringView view(text.data(), units);
            if (!everything && !wildcard.matches(view))
                continue;

            sorting_.add(QByteArrayView(name, length), view);
            scope.nameAdded(sorting_.count());
        }
    }
    if (error != 0 && slash < 0)
        throw FolderError(FolderError::Operation::Read, folder_, error);
}

void FileList::setMask(const QString& mask)
{
    if (mask == mask_)
        return;
    mask_ = mask;
    read();
}

QByteArray FileList::pathOf(const QByteArray& name) const
{
    return folder_.endsWith('/') ? folder_ + name : folder_ + '/' + name;
}

int FileList::indexOf(const QByteArray& name) const
{
    for (qsizetype i = 0; i < names_.size(); ++i) {
        if (names_[i].bytes == name)
            return int(i);
    }
    return -1;
}

void FileList::takePath(const QString& path)
{
    if (path.isEmpty())
        return;
    const QByteArray target = encodeName(path);
    // Paths compare exactly: on Linux /data/A and /data/a are two folders.
    if (current_ >= 0 && target == pathOf(names_[current_].bytes))
        return;

    // The folder part, and a last part that stays apart when it is a pattern or an existing file;
    // any other last part names a folder, whether or not there is one. A path with no root is
    // resolved against the working directory, which is the list's folder.
    const QByteArray noted = currentDirectory();
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray folderPart = target.left(slash + 1);
    QByteArray lastPart = target.mid(slash + 1);
    const bool pattern = lastPart.contains('*') || lastPart.contains('?');
    if (!lastPart.isEmpty() && !pattern && !isExistingFile(folderPart + lastPart)) {
        folderPart += lastPart;
        lastPart.clear();
    }
    if (!folderPart.startsWith('/'))
        folderPart = (noted.isEmpty() ? folder_ : noted) + '/' + folderPart;
    const QByteArray newFolder = tidyPath(folderPart);

    if (newFolder != folder_) {
        // A folder that cannot be entered leaves the working directory, and so the list, where
        // they were; the list is read all the same.
        (void)::chdir(folder_.constData());
        enterFolder(newFolder);
        const QByteArray entered = currentDirectory();
        if (!entered.isEmpty())
            folder_ = entered;
        read();
    }

    if (lastPart.isEmpty())
        return;
    const QString last = decodeName(lastPart);
    if (pattern) {
        setMask(last);
        return;
    }
    int index = indexOf(lastPart);
    if (index < 0) {
        setMask(last);
        index = indexOf(lastPart);
    }
    if (index >= 0)
        setCurrentIndex(index);
}
