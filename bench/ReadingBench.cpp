#include "ReadingBench.h"

#include "BenchFolder.h"
#include "BenchPhotos.h"
#include "FileList.h"
#include "FileNameOrder.h"
#include "Measurements.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <dirent.h>

using namespace BenchRun;

namespace {

// Entries of a folder by a bare readdir: no matching, no sorting, no names kept.
double ReaddirMs(const QByteArray& path, qint64& entries)
{
    QElapsedTimer timer;
    timer.start();
    entries = 0;
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
            ++entries;
    }
    ::closedir(dir);
    return ElapsedMs(timer);
}

// `ls -1` (or `ls -l`) of the folder in this process's locale, its output thrown away.
double LsMs(const QByteArray& path, const QByteArray& flag = "-1")
{
    return CommandMs({"ls", flag, path});
}

// What the list would show: read, match and sort, through the file list itself.
double ListReadMs(FileList& list, int rounds, int expected)
{
    list.read(); // warm: the folder's entries are in the cache for every timed round
    WaitForReading(list);
    if (list.count() != expected)
        Problem(QStringLiteral("the list shows %1 files with the mask %2, not %3")
                    .arg(list.count())
                    .arg(list.mask())
                    .arg(expected));
    return MedianOf(rounds, [&] {
        QElapsedTimer timer;
        timer.start();
        list.read();
        WaitForReading(list);
        return ElapsedMs(timer);
    });
}

} // namespace

namespace ReadingBench {

// The first name beyond ASCII lists the collation's contractions and weighs the block of Cyrillic
// letters.
void MeasureOrderStart(Measurements& measurements)
{
    QElapsedTimer timer;
    timer.start();
    const FileNameOrder order(QLocale::system());
    const double start = ElapsedMs(timer);
    timer.restart();
    if (!order.comparesByTable(u"Отчёт"))
        Problem(QStringLiteral("Cyrillic letters are not in the order's table"));
    const double firstBlock = ElapsedMs(timer);
    measurements.add(QStringLiteral("order_start_ms"), start, QStringLiteral("ms"));
    measurements.add(QStringLiteral("order_first_block_ms"), firstBlock, QStringLiteral("ms"));
}

QByteArrayList MeasureReading(const BenchFolder& folder, const Options& options, Measurements& measurements)
{
    const QString workingDirectory = QDir::currentPath();
    double readTxt = 0;
    double readAll = 0;
    QList<std::pair<QString, double>> orderReads;
    QList<FileName> names;
    {
        FileList list;
        list.setReadingEnabled(true);
        list.setCollationLocale(QLocale::system());
        list.takePath(QFile::decodeName(folder.path()));
        list.setMask(QStringLiteral("*.txt"));
        WaitForReading(list);
        readTxt = ListReadMs(list, options.rounds, folder.txtCount());
        list.setMask(QStringLiteral("*.*"));
        WaitForReading(list);
        readAll = ListReadMs(list, options.rounds, options.files);
        names = list.names();
    }
    QDir::setCurrent(workingDirectory); // the list moved it into a folder that is removed below
    // Copied once the list and what it keeps for its next reading have gone, so that the
    // benchmark's own copy of the names does not add to the memory of the program's.
    QByteArrayList order;
    order.reserve(names.size());
    for (const FileName& name : std::as_const(names))
        order.append(name.bytes());
    names = {};
    // The other orders on a list of their own, once the names above have gone, so that the
    // program's memory is one list's, as in use.
    if (options.order) {
        FileList list;
        list.setReadingEnabled(true);
        list.setCollationLocale(QLocale::system());
        list.takePath(QFile::decodeName(folder.path()));
        WaitForReading(list);
        const struct
        {
            const char* key;
            ListOrder order;
            bool reversed;
        } orders[] = {
            {"read_numbers_ms", ListOrder::Numbers, false},
            {"read_reversed_ms", ListOrder::Name, true},
            {"read_modified_ms", ListOrder::Modified, false},
            {"read_size_ms", ListOrder::Size, false},
        };
        for (const auto& o : orders) {
            list.setOrder(o.order);
            list.setReversed(o.reversed);
            orderReads.append({QString::fromLatin1(o.key), ListReadMs(list, options.rounds, options.files)});
        }
    }
    QDir::setCurrent(workingDirectory);

    qint64 entries = 0;
    ReaddirMs(folder.path(), entries);
    const qint64 expectedEntries = options.files + BenchFolder::HiddenNames().size() + 1;
    if (entries != expectedEntries)
        Problem(QStringLiteral("readdir found %1 entries, not %2").arg(entries).arg(expectedEntries));
    const double readdir = MedianOf(options.rounds, [&] { return ReaddirMs(folder.path(), entries); });

    LsMs(folder.path());
    const double ls = MedianOf(options.rounds, [&] { return LsMs(folder.path()); });

    const Measurements::Target halfOfLs{0.5, QStringLiteral("ls_ms")};
    measurements.add(QStringLiteral("read_all_ms"), readAll, QStringLiteral("ms"), halfOfLs);
    measurements.add(QStringLiteral("read_txt_ms"), readTxt, QStringLiteral("ms"), halfOfLs);
    measurements.add(QStringLiteral("readdir_ms"), readdir, QStringLiteral("ms"));
    measurements.add(QStringLiteral("ls_ms"), ls, QStringLiteral("ms"));
    if (options.order) {
        LsMs(folder.path(), "-l");
        const double lsLong = MedianOf(options.rounds, [&] { return LsMs(folder.path(), "-l"); });
        measurements.add(QStringLiteral("ls_l_ms"), lsLong, QStringLiteral("ms"));
        for (const auto& [key, ms] : std::as_const(orderReads)) {
            const bool byName =
                key == QLatin1String("read_numbers_ms") || key == QLatin1String("read_reversed_ms");
            measurements.add(key, ms, QStringLiteral("ms"),
                             byName ? halfOfLs : Measurements::Target{1.0, QStringLiteral("ls_l_ms")});
        }
    }
    return order;
}

void MeasureTaken(const QByteArray& root, const Options& options, Measurements& measurements)
{
    const BenchPhotos photos(root + "/photos", options.photos);
    if (!photos.isValid()) {
        Problem(QStringLiteral("cannot make the photos"));
        return;
    }
    QByteArrayList command{"exiv2", "-g", "Exif.Photo.DateTimeOriginal"};
    for (int i = 0; i < options.photos; ++i)
        command.append(photos.path() + '/' + BenchPhotos::NameOf(i));
    CommandMs(command); // warm, as the list's first reading below
    const double tool = MedianOf(options.rounds, [&] { return CommandMs(command); });

    const QString workingDirectory = QDir::currentPath();
    double taken = 0;
    {
        FileList list;
        list.setReadingEnabled(true);
        list.setCollationLocale(QLocale::system());
        list.takePath(QFile::decodeName(photos.path()));
        list.setOrder(ListOrder::Taken);
        WaitForReading(list);
        taken = ListReadMs(list, options.rounds, options.photos);
        for (int i = 0; i < list.count(); ++i) {
            if (list.lacksDateTaken(i)) {
                Problem(
                    QStringLiteral("a photo's date of taking was not read: %1").arg(list.names()[i].text()));
                break;
            }
        }
    }
    QDir::setCurrent(workingDirectory);
    measurements.add(QStringLiteral("exiv2_ms"), tool, QStringLiteral("ms"));
    measurements.add(QStringLiteral("read_taken_ms"), taken, QStringLiteral("ms"),
                     {2.0, QStringLiteral("exiv2_ms")});
}

} // namespace ReadingBench
