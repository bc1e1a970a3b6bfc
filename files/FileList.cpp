#include "FileList.h"

#include "FolderError.h"
#include "NameText.h"
#include "TakenPath.h"

#include <algorithm>
#include <cerrno>
#include <utility>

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

} // namespace

// Whatever way a reading is applied, the window hears that the names have changed, that the
// selection has gone and that the list is no longer reading, and a long reading's hourglass is
// taken away, also when a receiver of one of these throws.
class FileList::ReadingScope
{
public:
    // A reading applied late tells of the change anew: the list was shown empty meanwhile.
    ReadingScope(FileList* list, bool late) : list_(list)
    {
        if (late)
            emit list_->namesAboutToChange();
    }
    ~ReadingScope()
    {
        emit list_->namesChanged();
        if (std::exchange(list_->hadSelection_, false))
            emit list_->currentIndexChanged(-1);
        if (std::exchange(list_->longAnnounced_, false))
            emit list_->longReadingFinished();
        if (std::exchange(list_->reading_, false))
            emit list_->readingChanged(false);
    }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

    // The hourglass of a reading that grew long, when the list has not shown it yet.
    void longReading(bool grewLong)
    {
        if (grewLong && !list_->longAnnounced_) {
            list_->longAnnounced_ = true;
            emit list_->longReadingStarted();
        }
    }

private:
    FileList* list_;
};

FileList::FileList(QObject* parent)
    : QObject(parent), folder_(currentDirectory()),
      locale_(FileNameOrder::CollationLocale(QLocale::system())),
      tools_(std::make_shared<FolderReading::Tools>(locale_)), queue_(this, [this] { announceLongReading(); })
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
    const QLocale collation = FileNameOrder::CollationLocale(locale);
    if (collation == locale_)
        return;
    locale_ = collation;
    tools_ = std::make_shared<FolderReading::Tools>(locale_);
    // The names read are in the other order: the next reading makes its own.
    namesFolder_.clear();
}

QLocale FileList::collationLocale() const
{
    return locale_;
}

void FileList::setOrder(ListOrder order)
{
    if (order == listOrder_ && byHand_.isEmpty())
        return;
    // The sorting of the order left goes with what it holds: only one is kept between readings.
    if (tools_)
        tools_->keepSortingOf(order);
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
    const QByteArray selected = current_ >= 0 ? names_[current_].bytes() : QByteArray();
    tell(startReading([this, selected]() -> Failure {
        if (!selected.isNull())
            setCurrentIndex(indexOf(selected));
        return {};
    }));
}

void FileList::tell(const Failure& failure)
{
    if (failure)
        emit readingFailed(*failure);
}

bool FileList::moveName(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return false;
    emit nameAboutToMove(from, to);
    names_.move(from, to);
    namesOrder_ = {std::nullopt, false};
    byHand_.clear();
    byHand_.reserve(names_.size());
    for (const FileName& name : std::as_const(names_))
        byHand_.append(name.bytes());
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
    return index >= 0 && index < count() && !undated_.isEmpty() && undated_.contains(names_[index].bytes());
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
    if (const Failure failure = startReading({}))
        throw *failure;
}

void FileList::readAgain()
{
    tell(startReading({}));
}

bool FileList::isReading() const
{
    return reading_;
}

void FileList::setReadingHook(std::function<void(const QByteArray&)> hook)
{
    queue_.setReadingHook(std::move(hook));
}

FileList::Failure FileList::startReading(std::function<Failure()> then)
{
    if (!readingEnabled_)
        return then ? then() : Failure();
    // A path on its way reads its folder, with the mask and the order of then, once it is found.
    if (queue_.hasTaking())
        return {};
    ReadingQueue::SharedWait wait(queue_);
    dropPending();
    hadSelection_ = hadSelection_ || current_ != -1;
    emit namesAboutToChange();

    auto reading = std::make_shared<FolderReading>();
    reading->folder = folder_;
    reading->mask = mask_;
    reading->locale = locale_;
    reading->order = listOrder_;
    reading->reversed = reversed_;
    reading->byHand = byHand_;
    reading->tools = std::move(tools_);
    // The names of the reading before serve when they are of the same folder: when the folder
    // has not changed, they are the new list, in the order found then.
    QList<FileName> previous = names_.isEmpty() ? std::move(parked_) : std::move(names_);
    parked_ = {};
    if (namesFolder_ == folder_) {
        reading->earlier = std::move(previous);
        reading->earlierOrder = namesOrder_;
    } else {
        reading->old = std::move(previous);
    }
    reading->room = std::move(emptiedList_);
    names_ = {};
    emptiedList_ = {};
    current_ = -1;
    undated_.clear();
    namesOrder_ = {};
    afterReading_ = std::move(then);
    try {
        queue_.startReading(reading);
    } catch (...) {
        // No thread could be had: the list stays empty, and says so.
        afterReading_ = nullptr;
        ReadingScope scope(this, false);
        throw;
    }
    if (queue_.waitForReading())
        return finishReading(takeReading(false), false);
    startSlowWait();
    // A newer reading cancels this one first: what comes here is always the reading waited for.
    queue_.whenReadingFinished([this] { tell(finishReading(takeReading(true), true)); });
    return {};
}

FolderReading::Result FileList::takeReading(bool late)
{
    try {
        return queue_.takeReading();
    } catch (...) {
        // Not the folder's failure but a fault of the reading's thread (no memory left): the list
        // shows itself empty as after any reading, and the fault goes on to the last net.
        afterReading_ = nullptr;
        ReadingScope scope(this, late);
        throw;
    }
}

// The list shows itself empty and reading until what is on its way comes.
void FileList::startSlowWait()
{
    const bool wasReading = std::exchange(reading_, true);
    emit namesChanged();
    if (std::exchange(hadSelection_, false))
        emit currentIndexChanged(-1);
    if (!wasReading)
        emit readingChanged(true);
}

void FileList::dropPending()
{
    if (queue_.drop())
        afterReading_ = nullptr;
    if (std::exchange(longAnnounced_, false))
        emit longReadingFinished();
}

void FileList::announceLongReading()
{
    // The reading waited for (the queue tells of no other) has grown long: shown once, and only
    // while the list shows itself reading.
    if (!reading_ || longAnnounced_)
        return;
    longAnnounced_ = true;
    emit longReadingStarted();
}

FileList::Failure FileList::finishReading(FolderReading::Result result, bool late)
{
    ReadingQueue::SharedWait wait(queue_);
    const std::function<Failure()> then = std::move(afterReading_);
    afterReading_ = nullptr;
    Failure failure = std::move(result.failure);
    // The working directory goes to the folder through the handle the reading opened: a folder
    // on a disk that hangs holds up the reading, never this thread.
    if (!failure && ::fchdir(result.folder.get()) != 0)
        failure.emplace(FolderError::Operation::Enter, folder_, errno);
    {
        ReadingScope scope(this, late);
        if (!failure) {
            scope.longReading(result.longReading);
            names_ = std::move(result.names);
            emptiedList_ = std::move(result.room);
            undated_ = std::move(result.undated);
            namesOrder_ = result.namesOrder;
            tools_ = std::move(result.tools);
            namesFolder_ = folder_;
        }
    }
    // What was to follow the reading does not, when it failed.
    if (failure || !then)
        return failure;
    return then();
}

void FileList::setMask(const QString& mask)
{
    tell(takeMask(mask));
}

FileList::Failure FileList::takeMask(const QString& mask)
{
    if (mask == mask_)
        return {};
    mask_ = mask;
    forgetOrderByHand();
    return startReading({});
}

QByteArray FileList::pathOf(const QByteArray& name) const
{
    return folder_.endsWith('/') ? folder_ + name : folder_ + '/' + name;
}

int FileList::indexOf(const QByteArray& name) const
{
    for (qsizetype i = 0; i < names_.size(); ++i) {
        if (names_[i].bytes() == name)
            return int(i);
    }
    return -1;
}

void FileList::takePath(const QString& path)
{
    takePathBytes(NameBytes(path));
}

void FileList::takePathBytes(const QByteArray& target)
{
    if (target.isEmpty())
        return;
    // Paths compare exactly: on Linux /data/A and /data/a are two folders.
    if (current_ >= 0 && target == pathOf(names_[current_].bytes()))
        return;
    ReadingQueue::SharedWait wait(queue_);
    dropPending();
    // A path with no root is resolved against the working directory, which is the list's folder.
    const QByteArray workingDirectory = currentDirectory();
    const QByteArray base = workingDirectory.isEmpty() ? folder_ : workingDirectory;
    if (queue_.startTaking(target, base, folder_)) {
        tell(finishTaking(queue_.takeTaking(), false));
        return;
    }
    // The names of the folder left are not what the user asked for: the list shows itself reading
    // from now on. They are kept aside for the reading, in case the path leads back to them.
    if (readingEnabled_) {
        hadSelection_ = current_ != -1;
        emit namesAboutToChange();
        parked_ = std::move(names_);
        names_ = {};
        current_ = -1;
        undated_.clear();
        startSlowWait();
    }
    // A newer path or reading cancels this one first.
    queue_.whenTakingFinished([this](TakenPath taken) { tell(finishTaking(std::move(taken), true)); });
}

FileList::Failure FileList::finishTaking(TakenPath taken, bool late)
{
    ReadingQueue::SharedWait wait(queue_);
    const QByteArray lastPart = taken.lastPart;
    const bool pattern = taken.pattern;
    const auto takeLast = [this, lastPart, pattern] {
        return takeLastPart(lastPart, pattern);
    };
    if (taken.folder == folder_ && !late)
        return takeLast();
    // A folder that cannot be entered leaves the working directory, and so the list, where they
    // were; the list is read all the same.
    if (taken.folder != folder_ && taken.entered.isOpen() && ::fchdir(taken.entered.get()) == 0 &&
        taken.enteredPath != folder_) {
        folder_ = taken.enteredPath;
        forgetOrderByHand();
    }
    return startReading(takeLast);
}

FileList::Failure FileList::takeLastPart(const QByteArray& lastPart, bool pattern)
{
    if (lastPart.isEmpty())
        return {};
    const QString last = NameText(lastPart);
    if (pattern)
        return takeMask(last);
    int index = indexOf(lastPart);
    if (index < 0) {
        if (Failure failure = takeMask(last))
            return failure;
        index = indexOf(lastPart);
    }
    if (index >= 0)
        setCurrentIndex(index);
    return {};
}

#include "moc_FileList.cpp"
