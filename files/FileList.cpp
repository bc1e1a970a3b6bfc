#include "FileList.h"

#include "DateTaken.h"
#include "FileDescriptor.h"
#include "FolderEntries.h"
#include "FolderError.h"
#include "NameDecoder.h"
#include "NameText.h"
#include "NumberOrderKey.h"
#include "SideBySide.h"
#include "WildcardPattern.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <numeric>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

// One pattern of the mask, split at its last "/": the folder it searches, resolved from the
// list's folder, and the wildcard for the names there.
struct PatternParts
{
    QByteArray where; // "." for the list's own folder
    bool ownFolder;   // no folder part was written
    WildcardPattern wildcard;
};

PatternParts splitPattern(const QString& pattern)
{
    const qsizetype slash = pattern.lastIndexOf(u'/');
    if (slash < 0)
        return {".", true, WildcardPattern(pattern)};
    const QByteArray where = slash == 0 ? QByteArray("/") : NameBytes(pattern.left(slash));
    return {where, false, WildcardPattern(pattern.mid(slash + 1))};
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
        // The new names go into the room of the list before last, which the reading before left.
        QList<FileName> old = std::exchange(list_->names_, std::move(list_->room_));
        list_->current_ = -1;
        // Read again in the same folder, most names are the same: they are taken into the new
        // list rather than made anew. Another folder's go while this one is read, on another
        // thread when they are many.
        if (list_->namesFolder_ == list_->folder_) {
            earlier_ = std::move(old);
        } else if (old.size() >= kNamesWorthAThread) {
            // Where no thread can be had they go here and now.
            freeing_ = StartAside([names = std::move(old)]() mutable { names = {}; });
        }
    }
    ~ReadingScope()
    {
        oldNamesFreed();
        // What the new list did not take goes; the room stays for the next reading, but for a
        // huge list's, which would only add to what a reading holds at once.
        earlier_.clear();
        if (earlier_.capacity() <= FileNameOrder::Sorting::kRoomKeptUpTo)
            list_->room_ = std::move(earlier_);
        emit list_->namesChanged();
        if (hadSelection_)
            emit list_->currentIndexChanged(-1);
        if (long_)
            emit list_->longReadingFinished();
    }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

    // The names of the reading before, when they were of the same folder; the new list takes those
    // that it has too.
    QList<FileName>& earlier() { return earlier_; }

    // Before the new names are made, so that they take the memory of the old ones.
    void oldNamesFreed()
    {
        if (freeing_.valid())
            freeing_.get();
    }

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
    QList<FileName> earlier_;
    std::future<void> freeing_;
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
    // Building an order checks its weights against the collator: not again for the same locale.
    if (locale == order_.locale())
        return;
    order_ = FileNameOrder(locale);
    // The names read are in the other order: the next reading makes its own.
    namesFolder_.clear();
}

QLocale FileList::collationLocale() const
{
    return order_.locale();
}

void FileList::setOrder(ListOrder order)
{
    if (order == listOrder_ && byHand_.isEmpty())
        return;
    // The sorting of the order left goes with what it holds: only one is kept between readings.
    if (order == ListOrder::Numbers && listOrder_ != ListOrder::Numbers)
        sorting_ = FileNameOrder::Sorting(order_);
    else if (order != ListOrder::Numbers && listOrder_ == ListOrder::Numbers)
        numberSorting_ = FileNameOrder::Sorting(order_, true);
    listOrder_ = order;
    forgetOrderByHand();
    readKeepingSelection();
}

ListOrder FileList::order() const
{
    return listOrder_;
}

void FileList::setReversed(bool reversed)
{
    if (reversed == reversed_ && byHand_.isEmpty())
        return;
    reversed_ = reversed;
    forgetOrderByHand();
    readKeepingSelection();
}

bool FileList::reversed() const
{
    return reversed_;
}

void FileList::readKeepingSelection()
{
    const QByteArray selected = current_ >= 0 ? names_[current_].bytes : QByteArray();
    read();
    if (!selected.isNull())
        setCurrentIndex(indexOf(selected));
}

bool FileList::moveName(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return false;
    emit nameAboutToMove(from, to);
    names_.move(from, to);
    namesByName_ = false;
    namesByNumbers_ = false;
    namesByNameReversed_ = false;
    byHand_.clear();
    byHand_.reserve(names_.size());
    for (const FileName& name : std::as_const(names_))
        byHand_.append(name.bytes);
    // The selection goes with the name; the names between shift by one place.
    const int selected = current_;
    if (current_ == from)
        current_ = to;
    else if (from < current_ && current_ <= to)
        --current_;
    else if (to <= current_ && current_ < from)
        ++current_;
    emit nameMoved(from, to);
    if (current_ != selected)
        emit currentIndexChanged(current_);
    return true;
}

bool FileList::hasOrderByHand() const
{
    return !byHand_.isEmpty();
}

void FileList::forgetOrderByHand()
{
    byHand_.clear();
}

bool FileList::lacksDateTaken(int index) const
{
    return index >= 0 && index < count() && !undated_.isEmpty() && undated_.contains(names_[index].bytes);
}

QString FileList::folder() const
{
    return NameText(folder_);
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

void FileList::read()
{
    if (!readingEnabled_)
        return;
    ReadingScope scope(this);
    try {
        readNames(scope);
    } catch (...) {
        names_.clear();
        namesByName_ = true;
        namesByNumbers_ = true;
        namesByNameReversed_ = false;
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

    namesFolder_ = folder_;
    // Each pattern in turn, exactly as written: an empty one finds nothing, and a name that two
    // patterns find is listed twice.
    sorting().start();
    for (const QString& pattern : mask_.split(u';'))
        readPattern(folder.get(), pattern, scope);
    scope.oldNamesFreed();
    if (listOrder_ == ListOrder::Numbers) {
        // The sorting holds keys as texts: a name it makes comes without one, and its own text is
        // made here. The earlier names serve when they were in this order too.
        numberSorting_.appendSorted(names_, namesByNumbers_ ? std::move(scope.earlier()) : QList<FileName>());
        NameDecoder decoder;
        for (FileName& name : names_) {
            if (name.text.isNull())
                name.text = decoder.decode(name.bytes).toString();
        }
    } else {
        // The earlier names serve only when they were in the same order as the new ones, or in
        // that order turned round.
        QList<FileName> earlier;
        if (namesByName_ || namesByNameReversed_)
            earlier = std::move(scope.earlier());
        if (namesByNameReversed_)
            std::reverse(earlier.begin(), earlier.end());
        sorting_.appendSorted(names_, std::move(earlier));
    }
    arrange(folder.get());
}

FileNameOrder::Sorting& FileList::sorting()
{
    return listOrder_ == ListOrder::Numbers ? numberSorting_ : sorting_;
}

// The names, sorted by text, put in the chosen order, turned round, and in the order by hand: each
// by a sort that keeps the order of names that tie, so that these stay in the order before.
void FileList::arrange(int folderFd)
{
    undated_.clear();
    const bool byKey =
        listOrder_ == ListOrder::Modified || listOrder_ == ListOrder::Size || listOrder_ == ListOrder::Taken;
    namesByName_ = listOrder_ == ListOrder::Name && !reversed_ && byHand_.isEmpty();
    namesByNumbers_ = listOrder_ == ListOrder::Numbers && !reversed_ && byHand_.isEmpty();
    namesByNameReversed_ = listOrder_ == ListOrder::Name && reversed_ && byHand_.isEmpty();
    if (!byKey && !reversed_ && byHand_.isEmpty())
        return;
    const qsizetype count = names_.size();
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    if (byKey) {
        std::vector<qint64> keys(static_cast<size_t>(count), 0);
        std::vector<std::optional<qint64>> taken;
        if (listOrder_ == ListOrder::Taken)
            taken = DatesTaken(folder_, count,
                               [this](qsizetype i) -> const QByteArray& { return names_[i].bytes; });
        for (qsizetype i = 0; i < count; ++i) {
            if (!taken.empty() && taken[size_t(i)]) {
                keys[size_t(i)] = *taken[size_t(i)];
                continue;
            }
            // A name a pattern found in another folder is not in this one: it counts as oldest and
            // smallest. A link counts as the file it leads to.
            struct stat st;
            if (::fstatat(folderFd, names_[i].bytes.constData(), &st, 0) == 0)
                keys[size_t(i)] =
                    listOrder_ == ListOrder::Size ? qint64(st.st_size) : qint64(st.st_mtim.tv_sec);
            if (listOrder_ == ListOrder::Taken)
                undated_.insert(names_[i].bytes);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
    }
    if (reversed_)
        std::reverse(order.begin(), order.end());
    if (!byHand_.isEmpty()) {
        QHash<QByteArray, qsizetype> place;
        place.reserve(byHand_.size());
        for (qsizetype i = 0; i < byHand_.size(); ++i)
            place.insert(byHand_[i], i);
        // The names the order by hand does not know come after the others.
        const qsizetype unknown = byHand_.size();
        std::vector<qsizetype> placeOf(static_cast<size_t>(count));
        for (qsizetype i = 0; i < count; ++i)
            placeOf[size_t(i)] = place.value(names_[i].bytes, unknown);
        std::stable_sort(order.begin(), order.end(), [&placeOf](qsizetype a, qsizetype b) {
            return placeOf[size_t(a)] < placeOf[size_t(b)];
        });
    }
    QList<FileName> arranged;
    arranged.reserve(count);
    for (const qsizetype i : order)
        arranged.append(std::move(names_[i]));
    names_ = std::move(arranged);
}

void FileList::readPattern(int folderFd, const QString& pattern, ReadingScope& scope)
{
    // A folder part is resolved from the list's folder; its files are listed as bare names.
    const PatternParts parts = splitPattern(pattern);
    if (parts.wildcard.matchesNothing())
        return;
    // A folder part that names no readable folder finds nothing, as the file search would.
    const FileDescriptor dir(::openat(folderFd, parts.where.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isOpen())
        return;

    NameDecoder decoder;
    const bool everything = parts.wildcard.matchesEverything();
    // Hidden files and folders, links to folders included, are not listed; a link that leads
    // nowhere is.
    FolderEntries entries(dir.get(), directoryBuffer(), FolderEntries::kBufferSize);
    while (entries.next()) {
        if (entries.isHidden() || entries.isFolder())
            continue;
        const QByteArrayView name = entries.name();
        const QStringView text = decoder.decode(name);
        if (!everything && !parts.wildcard.matches(text))
            continue;
        if (listOrder_ == ListOrder::Numbers) {
            NumberOrderKey(text, numberKey_);
            numberSorting_.add(name, numberKey_);
        } else {
            sorting_.add(name, text);
        }
        scope.nameAdded(sorting().count());
    }
    const int error = entries.error();
    // Another folder that fails half way is the pattern's matter, as its absence is.
    if (error != 0 && parts.ownFolder)
        throw FolderError(FolderError::Operation::Read, folder_, error);
}

char* FileList::directoryBuffer()
{
    // Kept from one reading to the next: a fresh buffer per reading would make the allocator sort
    // through the names just freed.
    if (!directoryBuffer_)
        directoryBuffer_ = std::make_unique<char[]>(FolderEntries::kBufferSize);
    return directoryBuffer_.get();
}

void FileList::setMask(const QString& mask)
{
    if (mask == mask_)
        return;
    mask_ = mask;
    forgetOrderByHand();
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

// A path taken apart: the folder it names, and a last part kept apart when it is a wildcard
// pattern or names an existing file.
struct FileList::PathParts
{
    QByteArray folder;
    QByteArray lastPart; // empty when the whole path names the folder
    bool pattern = false;
};

void FileList::takePath(const QString& path)
{
    takePathBytes(NameBytes(path));
}

void FileList::takePathBytes(const QByteArray& target)
{
    if (target.isEmpty())
        return;
    // Paths compare exactly: on Linux /data/A and /data/a are two folders.
    if (current_ >= 0 && target == pathOf(names_[current_].bytes))
        return;
    const PathParts parts = splitPath(target);
    if (parts.folder != folder_)
        moveTo(parts.folder);
    takeLastPart(parts);
}

FileList::PathParts FileList::splitPath(const QByteArray& target) const
{
    // Any last part that is neither a pattern nor an existing file names a folder, whether or not
    // there is one. A path with no root is resolved against the working directory, which is the
    // list's folder.
    const QByteArray workingDirectory = currentDirectory();
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray folderPart = target.left(slash + 1);
    PathParts parts;
    parts.lastPart = target.mid(slash + 1);
    parts.pattern = parts.lastPart.contains('*') || parts.lastPart.contains('?');
    if (!parts.lastPart.isEmpty() && !parts.pattern && !isExistingFile(folderPart + parts.lastPart)) {
        folderPart += parts.lastPart;
        parts.lastPart.clear();
    }
    if (!folderPart.startsWith('/'))
        folderPart = (workingDirectory.isEmpty() ? folder_ : workingDirectory) + '/' + folderPart;
    parts.folder = tidyPath(folderPart);
    return parts;
}

void FileList::moveTo(const QByteArray& folder)
{
    // A folder that cannot be entered leaves the working directory, and so the list, where they
    // were; the list is read all the same.
    (void)::chdir(folder_.constData());
    enterFolder(folder);
    const QByteArray entered = currentDirectory();
    if (!entered.isEmpty() && entered != folder_) {
        folder_ = entered;
        forgetOrderByHand();
    }
    read();
}

void FileList::takeLastPart(const PathParts& parts)
{
    if (parts.lastPart.isEmpty())
        return;
    const QString last = NameText(parts.lastPart);
    if (parts.pattern) {
        setMask(last);
        return;
    }
    int index = indexOf(parts.lastPart);
    if (index < 0) {
        setMask(last);
        index = indexOf(parts.lastPart);
    }
    if (index >= 0)
        setCurrentIndex(index);
}
