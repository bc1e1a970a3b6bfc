#include "FolderReading.h"

#include "DateTaken.h"
#include "FolderEntries.h"
#include "FolderError.h"
#include "NameDecoder.h"
#include "NameText.h"
#include "NumberOrderKey.h"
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
    if (order == ListOrder::Numbers) {
        // The sorting holds keys as texts: a name it makes comes without one, and its own text is
        // made here. The earlier names serve when they were in this order too.
        tools->numberSorting.appendSorted(result.names,
                                          earlierOrder.byNumbers ? std::move(earlier) : QList<FileName>());
        NameDecoder decoder;
        for (FileName& name : result.names) {
            if (name.text.isNull())
                name.text = decoder.decode(name.bytes).toString();
        }
    } else {
        // The earlier names serve only when they were in the same order as the new ones, or in
        // that order turned round.
        QList<FileName> taken;
        if (earlierOrder.byName || earlierOrder.byNameReversed)
            taken = std::move(earlier);
        if (earlierOrder.byNameReversed)
            std::reverse(taken.begin(), taken.end());
        tools->sorting.appendSorted(result.names, std::move(taken));
    }
    arrange(result.folder.get(), result);

    // What the new list did not take goes; the room stays for the next reading, but for a huge
    // list's, which would only add to what a reading holds at once.
    earlier.clear();
    if (earlier.capacity() <= FileNameOrder::Sorting::kRoomKeptUpTo)
        result.room = std::move(earlier);
    result.tools = std::move(tools);
    return result;
}

FileNameOrder::Sorting& FolderReading::sorting()
{
    return order == ListOrder::Numbers ? tools->numberSorting : tools->sorting;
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
    const bool byKey = order == ListOrder::Modified || order == ListOrder::Size || order == ListOrder::Taken;
    result.namesOrder.byName = order == ListOrder::Name && !reversed && byHand.isEmpty();
    result.namesOrder.byNumbers = order == ListOrder::Numbers && !reversed && byHand.isEmpty();
    result.namesOrder.byNameReversed = order == ListOrder::Name && reversed && byHand.isEmpty();
    if (!byKey && !reversed && byHand.isEmpty())
        return;
    const qsizetype count = names.size();
    std::vector<qsizetype> places(static_cast<size_t>(count));
    std::iota(places.begin(), places.end(), 0);
    if (byKey) {
        std::vector<qint64> keys(static_cast<size_t>(count), 0);
        std::vector<std::optional<qint64>> taken;
        if (order == ListOrder::Taken)
            taken = DatesTaken(folder, count,
                               [&names](qsizetype i) -> const QByteArray& { return names[i].bytes; });
        for (qsizetype i = 0; i < count; ++i) {
            if (!taken.empty() && taken[size_t(i)]) {
                keys[size_t(i)] = *taken[size_t(i)];
                continue;
            }
            // A name a pattern found in another folder is not in this one: it counts as oldest and
            // smallest. A link counts as the file it leads to.
            struct stat st;
            if (::fstatat(folderFd, names[i].bytes.constData(), &st, 0) == 0)
                keys[size_t(i)] = order == ListOrder::Size ? qint64(st.st_size) : qint64(st.st_mtim.tv_sec);
            if (order == ListOrder::Taken)
                result.undated.insert(names[i].bytes);
        }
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
            placeOf[size_t(i)] = place.value(names[i].bytes, unknown);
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
        }
        if (entries.isHidden() || entries.isFolder())
            continue;
        const QByteArrayView name = entries.name();
        const QStringView text = decoder.decode(name);
        if (!everything && !parts.wildcard.matches(text))
            continue;
        if (order == ListOrder::Numbers) {
            NumberOrderKey(text, tools->numberKey);
            tools->numberSorting.add(name, tools->numberKey);
        } else {
            tools->sorting.add(name, text);
        }
        nameAdded(result);
    }
    const int error = entries.error();
    // Another folder that fails half way is the pattern's matter, as its absence is.
    if (error != 0 && parts.ownFolder)
        result.failure.emplace(FolderError::Operation::Read, folder, error);
}
