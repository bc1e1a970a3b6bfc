#include "FolderReading.h"

#include "FolderEntries.h"
#include "FolderError.h"
#include "NameDecoder.h"
#include "NameText.h"
#include "SideBySide.h"
#include "WildcardPattern.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <future>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many entries are read between two looks at whether the reading is still wanted.
constexpr int kEntriesBetweenStops = 4096;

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

FolderReading::Tools::Tools(const QLocale& locale) : order(locale) {}

FileNameOrder::Sorting& FolderReading::Tools::sortingOf(ListOrder listOrder)
{
    return ListOrderRowOf(listOrder).textKey ? keyedSorting : sorting;
}

void FolderReading::Tools::keepSortingOf(ListOrder listOrder)
{
    const auto textKey = ListOrderRowOf(listOrder).textKey;
    if (!textKey)
        keyedSorting = FileNameOrder::Sorting(order, true);
    else if (textKey != ListOrderRowOf(keyedOrder_).textKey)
        keyedSorting = FileNameOrder::Sorting(order, true);
    if (textKey) {
        sorting = FileNameOrder::Sorting(order);
        keyedOrder_ = listOrder;
    }
}

bool FolderReading::earlierServes() const
{
    // Names sorted by their own texts serve turned round too.
    const auto textKey = ListOrderRowOf(order).textKey;
    return earlierOrder.text && ListOrderRowOf(*earlierOrder.text).textKey == textKey &&
           (!earlierOrder.reversed || !textKey);
}

FolderReading::Result FolderReading::run(std::stop_token stop)
{
    Result result;
    // The new names go into the room of the list before last, which the reading before left.
    result.names = std::move(room);
    // Another folder's names go while this one is read, on another thread when they are many;
    // where no thread can be had they go here and now.
    std::future<void> freeing;
    if (old.size() >= kNamesWorthAThread)
        freeing = StartAside([names = std::move(old)]() mutable { names = {}; });
    old = {};
    const auto oldNamesFreed = [&freeing] {
        if (freeing.valid())
            freeing.get();
    };

    // As entering the folder and listing it would: a folder that cannot be passed through cannot
    // be entered; one that can, but not read, cannot be read.
    const FileDescriptor path(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!path.isOpen() || ::faccessat(path.get(), ".", X_OK, AT_EACCESS) != 0) {
        const int error = errno;
        oldNamesFreed();
        result.failure.emplace(FolderError::Operation::Enter, folder, error);
        return result;
    }
    result.folder = FileDescriptor(::openat(path.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!result.folder.isOpen()) {
        const int error = errno;
        oldNamesFreed();
        result.failure.emplace(FolderError::Operation::Read, folder, error);
        return result;
    }

    if (!tools)
        tools = std::make_shared<Tools>(locale);
    // Each pattern in turn, exactly as written: an empty one finds nothing, and a name that two
    // patterns find is listed twice.
    sorting().start();
    // Names that cannot be taken as the new list go now, their room staying for the next reading.
    if (!earlierServes())
        earlier.clear();
    for (const QString& pattern : mask.split(u';')) {
        readPattern(result.folder.get(), pattern, result, stop);
        if (stop.stop_requested()) {
            oldNamesFreed();
            return {};
        }
        if (result.failure) {
            oldNamesFreed();
            Result failed;
            failed.failure = std::move(result.failure);
            return failed;
        }
    }
    // Before the new names are made, so that they take the memory of the old ones.
    oldNamesFreed();
    // The earlier names serve only when they were sorted by the same texts as the new ones, or
    // in that order turned round; others go before the new names are made, their room staying.
    QList<FileName> taken;
    if (earlierServes())
        taken = std::move(earlier);
    if (earlierOrder.reversed)
        std::reverse(taken.begin(), taken.end());
    sorting().appendSorted(result.names, std::move(taken));
    arrange(result.folder.get(), result);

    // The room stays for the next reading, but for a huge list's, which would only add to what a
    // reading holds at once.
    if (earlier.capacity() <= FileNameOrder::Sorting::kRoomKeptUpTo)
        result.room = std::move(earlier);
    result.tools = std::move(tools);
    return result;
}

// As soon as the names come otherwise than the time before, the earlier list cannot be the new one:
// it goes then rather than at the end. After a batch a million names' list (24 MB) stood beside
// everything the reading made for the new one.
void FolderReading::letEarlierGoOnceDifferent()
{
    if (!earlier.isEmpty() && !sorting().mayTakeEarlier())
        QList<FileName>().swap(earlier);
}

void FolderReading::nameAdded(Result& result)
{
    if (!result.longReading && sorting().count() > kShortReading) {
        result.longReading = true;
        if (onLongReading)
            onLongReading();
    }
}

// The names, sorted by text, put in the chosen order, turned round, and in the order by hand: each
// by a sort that keeps the order of names that tie, so that these stay in the order before.
void FolderReading::arrange(int folderFd, Result& result)
{
    QList<FileName>& names = result.names;
    const ListOrderRow& row = ListOrderRowOf(order);
    const bool byKey = row.kind == OrderKeyKind::Number;
    result.namesOrder = {};
    result.namesOrder.text = byKey || !byHand.isEmpty() ? std::nullopt : std::optional<ListOrder>(order);
    result.namesOrder.reversed = reversed;
    if (!byKey && !reversed && byHand.isEmpty())
        return;
    const qsizetype count = names.size();
    std::vector<qsizetype> places(static_cast<size_t>(count));
    std::iota(places.begin(), places.end(), 0);
    if (byKey) {
        std::vector<qint64> keys(static_cast<size_t>(count), 0);
        row.numberKeys({folderFd, folder, names, keys, result.undated});
        std::stable_sort(places.begin(), places.end(),
                         [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
    }
    if (reversed)
        std::reverse(places.begin(), places.end());
    if (!byHand.isEmpty()) {
        QHash<QByteArray, qsizetype> place;
        place.reserve(byHand.size());
        for (qsizetype i = 0; i < byHand.size(); ++i)
            place.insert(byHand[i], i);
        // The names the order by hand does not know come after the others.
        const qsizetype unknown = byHand.size();
        std::vector<qsizetype> placeOf(static_cast<size_t>(count));
        for (qsizetype i = 0; i < count; ++i)
            placeOf[size_t(i)] = place.value(names[i].bytes(), unknown);
        std::stable_sort(places.begin(), places.end(), [&placeOf](qsizetype a, qsizetype b) {
            return placeOf[size_t(a)] < placeOf[size_t(b)];
        });
    }
    QList<FileName> arranged;
    arranged.reserve(count);
    for (const qsizetype i : places)
        arranged.append(std::move(names[i]));
    names = std::move(arranged);
}

void FolderReading::readPattern(int folderFd, const QString& pattern, Result& result, std::stop_token stop)
{
    // A folder part is resolved from the list's folder; its files are listed as bare names.
    const PatternParts parts = splitPattern(pattern);
    if (parts.wildcard.matchesNothing())
        return;
    // A folder part that names no readable folder finds nothing, as the file search would.
    const FileDescriptor dir(::openat(folderFd, parts.where.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isOpen())
        return;

    // Kept from one reading to the next: a fresh buffer per reading would make the allocator sort
    // through the names just freed.
    if (!tools->directoryBuffer)
        tools->directoryBuffer = std::make_unique<char[]>(FolderEntries::kBufferSize);
    NameDecoder decoder;
    const auto textKey = ListOrderRowOf(order).textKey;
    FileNameOrder::Sorting& sorting = this->sorting();
    const bool everything = parts.wildcard.matchesEverything();
    int untilStop = kEntriesBetweenStops;
    // Hidden files and folders, links to folders included, are not listed; a link that leads
    // nowhere is.
    FolderEntries entries(dir.get(), tools->directoryBuffer.get(), FolderEntries::kBufferSize);
    while (entries.next()) {
        if (--untilStop == 0) {
            if (stop.stop_requested())
                return;
            untilStop = kEntriesBetweenStops;
            letEarlierGoOnceDifferent();
        }
        if (entries.isHidden() || entries.isFolder())
            continue;
        const QByteArrayView name = entries.name();
        const QStringView text = decoder.decode(name);
        if (!everything && !parts.wildcard.matches(text))
            continue;
        if (textKey) {
            textKey(text, tools->textKey);
            sorting.add(name, tools->textKey);
        } else {
            sorting.add(name, text);
        }
        nameAdded(result);
    }
    letEarlierGoOnceDifferent();
    const int error = entries.error();
    // Another folder that fails half way is the pattern's matter, as its absence is.
    if (error != 0 && parts.ownFolder)
        result.failure.emplace(FolderError::Operation::Read, folder, error);
}
