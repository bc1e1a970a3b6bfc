// kvilton-bench: how fast the file list reads a large folder and the batch renames it, beside
// what the system itself takes for the same work. What is measured through the windows runs in a
// second process of its own (WindowChild).

#include "BenchFolder.h"
#include "BenchRun.h"
#include "FileSystemRules.h"
#include "FolderHandle.h"
#include "Measurements.h"
#include "MemoryUse.h"
#include "ReadingBench.h"
#include "RenamingBench.h"
#include "WindowChild.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>

#include <exception>
#include <optional>
#include <sys/resource.h>
#include <sys/vfs.h>

using namespace BenchRun;

namespace {

// As the batch's rules name it: "ext4", "tmpfs", a FUSE file system's subtype, "0x..." if unknown.
QString FileSystemName(const QByteArray& path)
{
    // The type is asked of the opened folder itself, not of its path. A folder that cannot be
    // opened gives "unknown", so the report's heading is still printed.
    const FileDescriptor folder = OpenFolderHandle(path);
    if (!folder.isOpen())
        return QStringLiteral("unknown");
    return QString::fromUtf8(FileSystemRules::Of(folder.get()).type());
}

// The high-water mark of this process since its start, not what it holds now, so the moment of the
// call decides which work is counted. RUSAGE_SELF leaves out child processes, and with them the
// windows measured in one. A peak of 46080 kilobytes comes out as 45.0.
double PeakRssMb()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Gives back options only when each value has passed its check. Otherwise the process ends in
// here, because showHelp(2) prints the usage and exits with status 2 and does not return.
Options ParseOptions(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures reading and renaming a large folder, made in a temporary folder below the "
                       "current one or the one given."));
    parser.addHelpOption();
    const QCommandLineOption files(QStringLiteral("files"),
                                   QStringLiteral("Number of files (default 100000)."), QStringLiteral("N"),
                                   QStringLiteral("100000"));
    const QCommandLineOption rounds(QStringLiteral("rounds"),
                                    QStringLiteral("Timed rounds per figure; the median counts (default 5)."),
                                    QStringLiteral("R"), QStringLiteral("5"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print one JSON object instead."));
    const QCommandLineOption folder(
        QStringLiteral("folder"),
        QStringLiteral("Make the folders below PATH instead, for example on a mounted "
                       "stick, so that the figures are that file system's."),
        QStringLiteral("PATH"));
    const QCommandLineOption names(
        QStringLiteral("names"),
        QStringLiteral("Names of the files: ascii, cyrillic or mixed (default ascii)."),
        QStringLiteral("SET"), QStringLiteral("ascii"));
    const QCommandLineOption order(
        QStringLiteral("order"),
        QStringLiteral("Also read the folder in the list's other orders, and PHOTOS camera-sized photos by "
                       "their date of taking beside the exiv2 tool."));
    const QCommandLineOption photos(QStringLiteral("photos"),
                                    QStringLiteral("Number of photos for --order (default 10000)."),
                                    QStringLiteral("PHOTOS"), QStringLiteral("10000"));
    parser.addOptions({files, rounds, json, folder, names, order, photos});
    // Ends the process by itself for --help and for an option it does not know.
    parser.process(app);

    Options options;
    bool ok = false;
    // An option left out yields its default as text, so defaults go through the same conversion
    // and checks as typed values. toInt() returns 0 for "abc" as well as for "0", and only `ok`
    // tells them apart: --files 0 is accepted, --files abc is not.
    options.files = parser.value(files).toInt(&ok);
    if (!ok || options.files < 0 || options.files > 9999999)
        parser.showHelp(2);
    // At least one round, since a median needs a figure to be taken from.
    options.rounds = parser.value(rounds).toInt(&ok);
    if (!ok || options.rounds < 1)
        parser.showHelp(2);
    options.json = parser.isSet(json);
    options.folder = parser.value(folder);
    // An unknown name gives no set and ends in the usage text; it does not fall back to ascii.
    const std::optional<BenchNames::Set> set = BenchNames::SetNamed(parser.value(names));
    if (!set)
        parser.showHelp(2);
    options.names = *set;
    options.order = parser.isSet(order);
    // Checked even without --order, so --photos 0 is refused in a run that would read no photos.
    options.photos = parser.value(photos).toInt(&ok);
    if (!ok || options.photos < 1 || options.photos > 1000000)
        parser.showHelp(2);
    return options;
}

} // namespace

// A run is either the window child, which returns early, or the bench itself: it parses the
// options, makes a temporary folder, measures reading, the windows, the photos if asked for, and
// renaming, and prints at the end. Later failures are collected through Problem(), so the figures
// already taken still come out.
int main(int argc, char** argv)
{
    // As the program does.
    GiveLargeBlocksBack();
    // The main window is measured without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Decided before the application object and the option parser below: a process can have only
    // one application object, and the child's arguments need not be options that ParseOptions
    // knows. The platform is set by now, as Qt reads that variable when a GUI application is
    // constructed.
    if (WindowChild::IsWindowRun(argc, argv))
        return WindowChild::RunWindow(argc, argv);
    QCoreApplication app(argc, argv);
    const Options options = ParseOptions(app);
    QTextStream out(stdout);
    QTextStream err(stderr);

    // On the file system of the current folder or the one given, which is the one the figures are
    // about.
    const QDir base = options.folder.isEmpty() ? QDir::current() : QDir(options.folder);
    // The X's are replaced to make a name not yet in use. The folder and what is left in it are
    // removed when `work` is destroyed, so it must live until the report below has asked for its
    // file system.
    QTemporaryDir work(base.filePath(QStringLiteral("kvilton-bench-XXXXXX")));
    if (!work.isValid()) {
        err << "kvilton-bench: cannot make a folder in " << base.absolutePath() << ": " << work.errorString()
            << "\n";
        return 1;
    }
    const QByteArray root = QFile::encodeName(work.path());

    Measurements measurements;
    QStringList refused; // the ways this file system does not take
    ReadingBench::MeasureOrderStart(measurements);
    // An exception skips the measurements after it but not the report. It is recorded as a
    // problem, so the exit status is 1 although a table is printed.
    try {
        // Outlives the folder that was read, because the renaming further down takes it. It stays
        // empty if that folder could not be made, and the renaming is started all the same.
        QByteArrayList order;
        {
            const BenchFolder folder(root + "/read", options.files, options.names);
            if (!folder.isValid()) {
                Problem(QStringLiteral("cannot make the folder to read"));
            } else {
                order = ReadingBench::MeasureReading(folder, options, measurements);
                WindowChild::MeasureInChild(folder, options, measurements);
            }
        }
        if (options.order)
            ReadingBench::MeasureTaken(root, options, measurements);
        RenamingBench::MeasureRenaming(root, order, options, measurements, refused);
    } catch (const std::exception& error) {
        Problem(QString::fromLocal8Bit(error.what()));
    }
    // The budget at 100,000 files; the run held 70-75 MB at the end of 2026.
    measurements.add(QStringLiteral("peak_rss_mb"), PeakRssMb(), QStringLiteral("MB"), {45, {}});

    // With --json, standard output carries the JSON object alone. The heading and the refused ways
    // belong to the text report, and problems go to standard error in both forms.
    if (options.json) {
        out << measurements.json(options.files, BenchNames::SetName(options.names)) << "\n";
    } else {
        out << "kvilton-bench: " << options.files << " files named " << BenchNames::SetName(options.names)
            << ", median of " << options.rounds << " rounds, in " << work.path() << " ("
            << FileSystemName(root) << "), locale " << QLocale::system().name() << "\n";
        if (!refused.isEmpty())
            out << "renaming ways this file system refuses: " << refused.join(QStringLiteral(", ")) << "\n";
        out << "\n" << measurements.table();
    }
    for (const QString& problem : Problems())
        err << "kvilton-bench: " << problem << "\n";
    // One recorded problem is enough for status 1, so a script can tell a partial set of figures
    // from a full one.
    return Problems().isEmpty() ? 0 : 1;
}
