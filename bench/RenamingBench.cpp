#include "RenamingBench.h"

#include "BenchFolder.h"
#include "ExtractExtension.h"
#include "Measurements.h"
#include "NewName.h"
#include "RenameHistory.h"
#include "RenameNoReplace.h"
#include "RenamePlan.h"
#include "RenameRun.h"
#include "WatchedRenameCalls.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <stop_token>
#include <sys/stat.h>
#include <unistd.h>

using namespace BenchRun;

namespace {

const QString kRenamePrefix = QStringLiteral("renamed-");

// One folder synced to disk, so that writing back its creation does not fall into a timing.
void Settle(const BenchFolder& folder)
{
    const int fd = ::open(folder.path().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// The new name the batch gives the file at `index` of `order`.
QByteArray ExpectedNewName(const QByteArrayList& order, qsizetype index)
{
    return NewName(QFile::encodeName(kRenamePrefix), PaddedNumber(index + 1, kRenameDigits).value(),
                   QByteArrayView(), ExtractExtension(order[index]));
}

// The new names of a batch, made beforehand for the bare loop: one buffer of NUL-terminated
// names, so that they weigh little on the memory measured; made for the loops that need them
// only, so that they are not counted with the batch's own.
struct NameTable
{
    QByteArray bytes;
    QList<qsizetype> starts;

    explicit NameTable(const QByteArrayList& order)
    {
        starts.reserve(order.size());
        for (qsizetype i = 0; i < order.size(); ++i) {
            starts.append(bytes.size());
            bytes.append(ExpectedNewName(order, i)).append('\0');
        }
    }
    const char* at(qsizetype i) const { return bytes.constData() + starts[i]; }
};

// The batch as the main window runs it: planned, run with a stop to look at and a count to keep
// for its window, and kept in `history` to be taken back.
double BatchMs(const BenchFolder& folder, const QByteArrayList& order, RenameHistory& history)
{
    const std::stop_source stop;
    std::atomic<qsizetype> done = 0;
    QElapsedTimer timer;
    timer.start();
    auto run = std::make_unique<RenameRun>(folder.path());
    const QList<RenameResult> results =
        run->run(PlanRename(folder.path(), order, kRenamePrefix, QString(), kRenameDigits).pairs,
                 stop.get_token(), &done);
    history.remember(std::move(run), results);
    const double ms = ElapsedMs(timer);
    qsizetype failed = order.size() - results.size();
    for (qsizetype i = 0; i < results.size(); ++i)
        failed += !results[i].renamed || results[i].newName != ExpectedNewName(order, i);
    if (failed > 0)
        Problem(QStringLiteral("the batch did not rename %1 files as expected").arg(failed));
    return ms;
}

// Taking the batch just run back as the main window does: every file to its old name, last renamed
// first, with a stop to look at and a count to keep.
double UndoMs(RenameHistory& history, const QByteArrayList& order)
{
    const std::stop_source stop;
    std::atomic<qsizetype> done = 0;
    QElapsedTimer timer;
    timer.start();
    std::optional<RenameHistory::Batch> batch = history.takeLast();
    QList<RenameResult> results;
    if (batch) {
        results = RenameHistory::undo(*batch, RenameCalls::System(), stop.get_token(), &done);
        history.keep(std::move(*batch));
    }
    const double ms = ElapsedMs(timer);
    qsizetype failed = order.size() - results.size();
    for (qsizetype i = 0; i < results.size(); ++i)
        failed += !results[i].renamed || results[i].newName != order[order.size() - 1 - i];
    if (failed > 0)
        Problem(QStringLiteral("the undo did not take %1 files back as expected").arg(failed));
    return ms;
}

using Way = RenameNoReplace::Way;

QString WayName(Way way)
{
    switch (way) {
    case Way::Flag:
        return QStringLiteral("flag");
    case Way::Link:
        return QStringLiteral("link");
    case Way::Claim:
        return QStringLiteral("claim");
    }
    return {};
}

// The least the system needs: the same renames in the same order, names made beforehand, by the
// bare calls of the way the folder's file system takes.
double FloorMs(const BenchFolder& folder, const QByteArrayList& order, const NameTable& newNames, Way way)
{
    const int dirFd = ::open(folder.path().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        Problem(QStringLiteral("cannot open the floor's folder"));
        return 0;
    }
    const auto claimAndRename = [dirFd](const char* oldName, const char* newName) {
        const int fd = ::openat(dirFd, newName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        struct stat info;
        const bool noted = ::fstat(fd, &info) == 0;
        ::close(fd);
        return noted && ::renameat(dirFd, oldName, dirFd, newName) == 0;
    };
    QElapsedTimer timer;
    timer.start();
    qsizetype failed = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const char* oldName = order[i].constData();
        const char* newName = newNames.at(i);
        switch (way) {
        case Way::Flag:
            failed += ::renameat2(dirFd, oldName, dirFd, newName, RENAME_NOREPLACE) != 0;
            break;
        case Way::Link:
            failed += ::linkat(dirFd, oldName, dirFd, newName, 0) != 0 || ::unlinkat(dirFd, oldName, 0) != 0;
            break;
        case Way::Claim:
            failed += !claimAndRename(oldName, newName);
            break;
        }
    }
    const double ms = ElapsedMs(timer);
    ::close(dirFd);
    if (failed > 0)
        Problem(QStringLiteral("the bare loop could not rename %1 files").arg(failed));
    return ms;
}

// The moves of the chain, counted by kind: which moves were made tells which way renamed (a claim
// is moved onto by a renameat).
class CountedCalls : public WatchedRenameCalls
{
public:
    qint64 count(Move kind) const { return counts_[int(kind)]; }

protected:
    int move(Move kind, const std::function<int()>& make) const override
    {
        ++counts_[int(kind)];
        return make();
    }

private:
    mutable qint64 counts_[3] = {};
};

// One folder renamed by the chain starting with `way`; the time, or nothing when the file
// system does not take that way (the chain went on to a later one).
std::optional<double> WayMs(const BenchFolder& folder, const QByteArrayList& order, const NameTable& newNames,
                            Way way)
{
    const int dirFd = ::open(folder.path().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        Problem(QStringLiteral("cannot open the folder of the %1 way").arg(WayName(way)));
        return std::nullopt;
    }
    const CountedCalls calls;
    RenameNoReplace rename(dirFd, way, calls);
    QElapsedTimer timer;
    timer.start();
    qsizetype failed = 0;
    for (qsizetype i = 0; i < order.size(); ++i)
        failed += rename(order[i], QByteArray(newNames.at(i))) != 0;
    const double ms = ElapsedMs(timer);
    ::close(dirFd);
    const qint64 count = order.size();
    using Move = WatchedRenameCalls::Move;
    const bool taken =
        failed == 0 &&
        (way == Way::Flag   ? calls.count(Move::NoReplace) == count && calls.count(Move::Link) == 0
         : way == Way::Link ? calls.count(Move::Link) == count && calls.count(Move::Rename) == 0
                            : calls.count(Move::Rename) == count);
    return taken ? std::optional<double>(ms) : std::nullopt;
}

// Each of the three ways on its own, forced from the first file, in microseconds per file; a way
// the file system refuses is left out. Gives the first way that works: the batch's.
std::optional<Way> MeasureWays(const QByteArray& root, const QByteArrayList& order, const NameTable& newNames,
                               const Options& options, Measurements& measurements, QStringList& refused)
{
    std::optional<Way> first;
    for (const Way way : {Way::Flag, Way::Link, Way::Claim}) {
        QList<double> rounds;
        for (int round = 0; round < options.rounds; ++round) {
            const BenchFolder folder(root + "/way", options.files, options.names);
            if (!folder.isValid()) {
                Problem(QStringLiteral("cannot make the folder of the %1 way").arg(WayName(way)));
                return first;
            }
            Settle(folder);
            const std::optional<double> ms = WayMs(folder, order, newNames, way);
            if (!ms)
                break;
            rounds.append(*ms);
        }
        if (rounds.size() < options.rounds) {
            refused.append(WayName(way));
            continue;
        }
        if (!first)
            first = way;
        const double perFile = order.isEmpty() ? 0 : Measurements::Median(rounds) * 1000 / order.size();
        measurements.add(QStringLiteral("way_%1_us_per_file").arg(WayName(way)), perFile,
                         QStringLiteral("us"));
    }
    return first;
}

} // namespace

namespace RenamingBench {

void MeasureRenaming(const QByteArray& root, const QByteArrayList& order, const Options& options,
                     Measurements& measurements, QStringList& refused)
{
    const std::optional<Way> way = MeasureWays(root, order, NameTable(order), options, measurements, refused);
    if (!way) {
        Problem(QStringLiteral("no way of renaming without replacing works in this folder"));
        return;
    }
    QList<double> batch, floor, undo;
    for (int round = 0; round < options.rounds; ++round) {
        RenameHistory history;
        const BenchFolder batchFolder(root + "/batch", options.files, options.names);
        const BenchFolder floorFolder(root + "/floor", options.files, options.names);
        if (!batchFolder.isValid() || !floorFolder.isValid()) {
            Problem(QStringLiteral("cannot make the folders to rename"));
            return;
        }
        Settle(batchFolder);
        Settle(floorFolder);
        // Taking turns at going first evens out whatever the first one leaves behind.
        if (round % 2 == 0) {
            batch.append(BatchMs(batchFolder, order, history));
            undo.append(UndoMs(history, order));
            floor.append(FloorMs(floorFolder, order, NameTable(order), *way));
        } else {
            floor.append(FloorMs(floorFolder, order, NameTable(order), *way));
            batch.append(BatchMs(batchFolder, order, history));
            undo.append(UndoMs(history, order));
        }
    }
    measurements.add(QStringLiteral("rename_ms"), Measurements::Median(batch), QStringLiteral("ms"),
                     {1.2, QStringLiteral("rename_floor_ms")});
    measurements.add(QStringLiteral("rename_floor_ms"), Measurements::Median(floor), QStringLiteral("ms"));
    measurements.add(QStringLiteral("undo_ms"), Measurements::Median(undo), QStringLiteral("ms"),
                     {1.2, QStringLiteral("rename_floor_ms")});
}

} // namespace RenamingBench
