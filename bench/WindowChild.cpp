#include "WindowChild.h"

#include "BenchFolder.h"
#include "Measurements.h"
#include "Platform.h"
#include "WindowMemory.h"
#include "WindowStalls.h"
#include "WindowSteps.h"
#include "WindowTimes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace BenchRun;

namespace {

// The window's steps timed, and their memory: each in a process of its own, so that the memory of
// each step is measured from a fresh window.
constexpr char kWindowMode[] = "--window";
constexpr char kMemoryMode[] = "--window-memory";
const QString kProblems = QStringLiteral("problems");

// What the window's run measures, in the order printed, with what each is held against.
struct Figure
{
    const char* key;
    Measurements::Target target;
};

const QList<Figure>& Figures()
{
    const Measurements::Target halfOfLs{0.5, QStringLiteral("ls_ms")};
    // The longest time the GUI thread was held during each step: the window froze for that long.
    const Measurements::Target stallBound{100, {}};
    static const QList<Figure> figures{
        {"mask_keystroke_ms", {0.75, QStringLiteral("ls_ms")}},
        {"tree_expand_ms", halfOfLs},
        {"preview_keystroke_ms", halfOfLs},
        {"gui_stall_ms batch", stallBound},
        {"gui_stall_ms reading", stallBound},
        {"gui_stall_ms tree", stallBound},
        {"gui_stall_ms preview", stallBound},
        {"gui_stall_ms pasted_mask", stallBound},
    };
    return figures;
}

// Runs this program in `mode` on `folder`; what it reported, or nothing (and a problem).
std::optional<QJsonObject> RunChild(const char* mode, const QByteArray& home, const BenchFolder& folder,
                                    const Options& options)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QFile::decodeName(home));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QFile::decodeName(home + "/.config"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(mode), QFile::decodeName(folder.path()), QString::number(options.files),
                 QString::number(folder.txtCount()), QString::number(options.rounds)});
    const bool finished = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit;
    QJsonParseError error;
    const QJsonDocument report = QJsonDocument::fromJson(child.readAllStandardOutput(), &error);
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
    if (!finished || error.error != QJsonParseError::NoError || !report.isObject()) {
        Problem(QStringLiteral("the window's run (%1) failed: %2").arg(QLatin1String(mode), errors));
        return std::nullopt;
    }
    const QJsonArray problems = report.object().value(kProblems).toArray();
    for (const QJsonValue problem : problems)
        Problem(QStringLiteral("the window's run (%1): %2").arg(QLatin1String(mode), problem.toString()));
    if (child.exitCode() != 0 && problems.isEmpty())
        Problem(QStringLiteral("the window's run (%1) failed: %2").arg(QLatin1String(mode), errors));
    return report.object();
}

// A figure the run reported, added under its name; a problem when it is missing.
void Take(const QJsonObject& figures, const QString& key, const QString& unit,
          const Measurements::Target& target, Measurements& measurements)
{
    if (!figures.value(key).isDouble())
        Problem(QStringLiteral("the window's run did not report %1").arg(key));
    measurements.add(key, figures.value(key).toDouble(), unit, target);
}

// What the window may hold at the peak of each step, in MB.
double PeakBound(const QString& step)
{
    return step == QLatin1String("reading") ? 50 : 60;
}

} // namespace

namespace WindowChild {

bool IsWindowRun(int argc, char** argv)
{
    return argc == 6 && (std::strcmp(argv[1], kWindowMode) == 0 || std::strcmp(argv[1], kMemoryMode) == 0);
}

int RunWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QByteArray path(argv[2]);
    Options options;
    options.files = std::atoi(argv[3]);
    options.rounds = std::atoi(argv[5]);
    QJsonObject figures;
    if (std::strcmp(argv[1], kMemoryMode) == 0) {
        Platform::setMessageBoxes(std::make_unique<WindowSteps::BenchMessageBoxes>());
        figures = WindowMemory::MeasureSteps(path, options);
        figures.insert(kProblems, QJsonArray::fromStringList(Problems()));
        QTextStream(stdout) << QJsonDocument(figures).toJson(QJsonDocument::Compact) << "\n";
        return Problems().isEmpty() ? 0 : 1;
    }
    figures.insert(QStringLiteral("mask_keystroke_ms"),
                   WindowTimes::MaskKeystrokeMs(path, options, std::atoi(argv[4])));
    figures.insert(QStringLiteral("tree_expand_ms"), WindowTimes::TreeExpandMs(options));
    figures.insert(QStringLiteral("preview_keystroke_ms"), WindowTimes::PreviewKeystrokeMs(path, options));
    Platform::setMessageBoxes(std::make_unique<WindowSteps::BenchMessageBoxes>());
    WindowStalls::CheckGuiStallMeter();
    const WindowStalls::GuiStalls stalls = WindowStalls::MeasureGuiStalls(path, options);
    figures.insert(QStringLiteral("gui_stall_ms batch"), stalls.batch);
    figures.insert(QStringLiteral("gui_stall_ms reading"), stalls.reading);
    figures.insert(QStringLiteral("gui_stall_ms tree"), stalls.treeExpansion);
    figures.insert(QStringLiteral("gui_stall_ms preview"), stalls.previewKeystroke);
    figures.insert(QStringLiteral("gui_stall_ms pasted_mask"), stalls.pastedMask);
    figures.insert(kProblems, QJsonArray::fromStringList(Problems()));
    QTextStream(stdout) << QJsonDocument(figures).toJson(QJsonDocument::Compact) << "\n";
    return Problems().isEmpty() ? 0 : 1;
}

void MeasureInChild(const BenchFolder& folder, const Options& options, Measurements& measurements)
{
    // On this machine's disk, whatever disk the folder is on: the home is the program's, not the
    // folder measured (and sshfs reads no link that leads to a path of the client's).
    QTemporaryDir homeFolder;
    const QByteArray home = QFile::encodeName(homeFolder.path());
    if (!homeFolder.isValid() || ::mkdir((home + "/Desktop").constData(), 0755) != 0 ||
        ::symlink(folder.path().constData(), (home + "/Desktop/" + WindowSteps::kTreeLinkName).constData()) !=
            0) {
        Problem(QStringLiteral("cannot make the home folder of the window's run"));
        return;
    }
    // The memory first: its batch is taken back by its undo, while the window's run leaves the
    // folder's files renamed by its batches (prefix and digits, whatever the name set).
    const std::optional<QJsonObject> memory = RunChild(kMemoryMode, home, folder, options);
    if (const std::optional<QJsonObject> figures = RunChild(kWindowMode, home, folder, options)) {
        for (const Figure& figure : Figures())
            Take(*figures, QString::fromLatin1(figure.key), QStringLiteral("ms"), figure.target,
                 measurements);
    }
    if (const std::optional<QJsonObject>& figures = memory) {
        Take(*figures, QStringLiteral("rss_mb window"), QStringLiteral("MB"), {}, measurements);
        for (const QString& step : WindowMemory::Steps())
            Take(*figures, QStringLiteral("peak_rss_mb %1").arg(step), QStringLiteral("MB"),
                 {PeakBound(step), {}}, measurements);
        for (const QString& step : WindowMemory::Steps()) {
            Take(*figures, QStringLiteral("peak_bytes_per_file %1").arg(step), QStringLiteral("B"), {},
                 measurements);
            Take(*figures, QStringLiteral("held_bytes_per_file %1").arg(step), QStringLiteral("B"), {},
                 measurements);
        }
    }
}

} // namespace WindowChild
