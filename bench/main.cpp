// kvilton-bench: how fast the file list reads a large folder and the batch renames it, beside
// what the system itself takes for the same work.

#include "BenchFolder.h"
#include "BenchPhotos.h"
#include "ExtractExtension.h"
#include "FileList.h"
#include "FileNameOrder.h"
#include "FileSystemRules.h"
#include "FolderHandle.h"
#include "GuiStall.h"
#include "Measurements.h"
#include "MemoryUse.h"
#include "MessageBoxes.h"
#include "NewName.h"
#include "NewNamesModel.h"
#include "Platform.h"
#include "RenameHistory.h"
#include "RenameNoReplace.h"
#include "RenamePlan.h"
#include "RenameRun.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TShellTreeView.h"
#include "TSpinEdit.h"
#include "Unit1.h"
#include "Unit3.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <spawn.h>
#include <stop_token>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr int kRenameDigits = 6;
constexpr char kTreeLinkName[] = "folder";
const QString kRenamePrefix = QStringLiteral("renamed-");

struct Options
{
    int files = 100000;
    int rounds = 5;
    bool json = false;
    QString folder; // where the measured folders are made; the current folder when empty
    BenchNames::Set names = BenchNames::Set::Ascii;
    bool order = false; // the list's other orders too
    int photos = 10000; // for the order by date taken
};

// Problems that make a figure meaningless; the run still prints what it has, then fails.
QStringList problems;

void Problem(const QString& text)
{
    problems.append(text);
}

double ElapsedMs(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Runs `round` `rounds` times and gives the median of the times it reports.
double MedianOf(int rounds, const std::function<double()>& round)
{
    QList<double> times;
    for (int i = 0; i < rounds; ++i)
        times.append(round());
    return Measurements::Median(times);
}

// As the batch's rules name it: "ext4", "tmpfs", a FUSE file system's subtype, "0x..." if unknown.
QString FileSystemName(const QByteArray& path)
{
    const FileDescriptor folder = OpenFolderHandle(path);
    if (!folder.isOpen())
        return QStringLiteral("unknown");
    return QString::fromUtf8(FileSystemRules::Of(folder.get()).type());
}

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

// A command run to its end, its output thrown away; how long it took.
double CommandMs(const QByteArrayList& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    QByteArrayList copies = arguments;
    std::vector<char*> argv;
    for (QByteArray& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    const QString name = QString::fromLocal8Bit(arguments.first());
    if (spawned != 0) {
        Problem(
            QStringLiteral("cannot start %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(spawned))));
        return 0;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const double ms = ElapsedMs(timer);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Problem(QStringLiteral("%1 failed").arg(name));
    return ms;
}

// `ls -1` (or `ls -l`) of the folder in this process's locale, its output thrown away.
double LsMs(const QByteArray& path, const QByteArray& flag = "-1")
{
    return CommandMs({"ls", flag, path});
}

// A reading that does not end within the list's short wait ends in the event loop; a figure is
// the whole reading's, however it ends.
void WaitForReading(const FileList& list)
{
    while (list.isReading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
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

// A change of the main window's mask field until the names are in the list's model (offscreen,
// nothing painted): each keystroke reads the folder again. "*.txt" finds `txtFiles` of the files.
double MaskKeystrokeMs(const QByteArray& path, const Options& options, int txtFiles)
{
    const QString workingDirectory = QDir::currentPath();
    TForm1 form;
    form.show();
    form.Files()->takePath(QFile::decodeName(path));
    WaitForReading(*form.Files());
    const QAbstractItemModel* model = form.FileListBox1->model();
    const QString masks[] = {QStringLiteral("*.txt"), QStringLiteral("*.*")};
    form.MaskEdit1->setText(masks[1]);
    const int expected[] = {txtFiles, options.files};
    int round = 0;
    const double ms = MedianOf(options.rounds * 2, [&] {
        QElapsedTimer timer;
        timer.start();
        const int mask = round++ % 2;
        form.MaskEdit1->setText(masks[mask]);
        WaitForReading(*form.Files());
        const double elapsed = ElapsedMs(timer);
        if (model->rowCount() != expected[mask])
            Problem(QStringLiteral("the list's model holds %1 rows, not %2")
                        .arg(model->rowCount())
                        .arg(expected[mask]));
        return elapsed;
    });
    QDir::setCurrent(workingDirectory);
    return ms;
}

// Waits until the folder at `path` has not changed for longer than the coarsest step of a folder's
// time (two seconds, on FAT): before, the preview cannot tell from that time whether the folder
// changed since it read it, and reads it at every keystroke.
void WaitTillFolderSettled(const QByteArray& path)
{
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return;
    constexpr qint64 kSettledNs = 2'100'000'000;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 since =
        (qint64(now.tv_sec) - info.st_mtim.tv_sec) * 1'000'000'000 + (now.tv_nsec - info.st_mtim.tv_nsec);
    if (since < kSettledNs) {
        const qint64 left = kSettledNs - since;
        const timespec pause{time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
        ::nanosleep(&pause, nullptr);
    }
}

// A keystroke in the prefix field with the preview window open, until its rows and first line are
// up to date (offscreen, nothing painted): each keystroke plans the batch anew and runs it dry
// against the folder's entries, kept from the keystroke before while the folder is unchanged. The
// folder has not changed for a while, as when a user types. A run that outlasts the preview's wait
// shows from the event loop, which runs until it has.
double PreviewKeystrokeMs(const QByteArray& path, const Options& options)
{
    WaitTillFolderSettled(path);
    const QString workingDirectory = QDir::currentPath();
    TForm1 form;
    TForm3 preview(&form);
    Form3 = &preview;
    form.show();
    form.Files()->takePath(QFile::decodeName(path));
    WaitForReading(*form.Files());
    form.N1->trigger();
    const QAbstractItemModel* model = preview.ListView1->model();
    const QString prefixes[] = {QStringLiteral("a"), QStringLiteral("ab")};
    const QString expected = QStringLiteral("Будет переименовано: %1 из %1 в папке «%2».")
                                 .arg(options.files)
                                 .arg(QFileInfo(QFile::decodeName(path)).fileName());
    int round = 0;
    const double ms = MedianOf(options.rounds * 2, [&] {
        QElapsedTimer timer;
        timer.start();
        form.LabeledEdit1->setText(prefixes[round++ % 2]);
        while (preview.Running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double elapsed = ElapsedMs(timer);
        if (model->rowCount() != options.files || preview.Label1->text() != expected)
            Problem(QStringLiteral("the preview shows %1 rows and \"%2\", not %3 rows and \"%4\"")
                        .arg(model->rowCount())
                        .arg(preview.Label1->text())
                        .arg(options.files)
                        .arg(expected));
        return elapsed;
    });
    Form3 = nullptr;
    QDir::setCurrent(workingDirectory);
    return ms;
}

// Expanding a folder's node in the folder tree, in a fresh tree each round: the node is a link
// to the folder on the desktop of `home`, which is this process's home folder.
double TreeExpandMs(const Options& options)
{
    return MedianOf(options.rounds, [&] {
        TShellTreeView tree;
        tree.Populate();
        QTreeWidgetItem* node = nullptr;
        for (int i = 0; i < tree.topLevelItem(0)->childCount(); ++i) {
            if (tree.topLevelItem(0)->child(i)->text(0) == QLatin1String(kTreeLinkName))
                node = tree.topLevelItem(0)->child(i);
        }
        if (!node) {
            Problem(QStringLiteral("the tree shows no node for the folder"));
            return 0.0;
        }
        QElapsedTimer timer;
        timer.start();
        node->setExpanded(true);
        // Children that do not come within the tree's short wait come in the event loop.
        while (node->childCount() == 1 && node->child(0)->text(0) == TShellTreeView::ReadingText())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double elapsed = ElapsedMs(timer);
        if (node->childCount() != 1 ||
            node->child(0)->text(0) != QFile::decodeName(BenchFolder::SubfolderName()))
            Problem(QStringLiteral("the folder's node shows %1 subfolders, not 1").arg(node->childCount()));
        return elapsed;
    });
}

// A step of the windows that has not shown its outcome by then has hung.
constexpr std::chrono::minutes kStepTimeout(5);

// A message box would wait for a click that never comes: what the windows would tell the user is
// a problem of the run.
class BenchMessageBoxes : public MessageBoxes
{
public:
    void warning(QWidget*, const QString& title, const QString& text) override
    {
        Problem(QStringLiteral("%1: %2").arg(title, text));
    }
    void critical(QWidget*, const QString& title, const QString& text) override
    {
        Problem(QStringLiteral("%1: %2").arg(title, text));
    }
};

// Lets the windows run until `ended()` holds: for what must be in place before a measured step,
// whether the windows did it at once or on their own time.
void WaitFor(const QString& what, const std::function<bool()>& ended)
{
    if (!ended() && !GuiStall::Measure([] {}, ended, kStepTimeout).ended)
        Problem(QStringLiteral("%1 did not come").arg(what));
}

// The longest stretch away from the event loop in each round of a step; the median of the rounds.
struct StallRounds
{
    QString step;
    QList<double> rounds;

    void measure(const std::function<void()>& action, const std::function<bool()>& ended)
    {
        const GuiStall::Result result = GuiStall::Measure(action, ended, kStepTimeout);
        if (!result.ended)
            Problem(QStringLiteral("the step \"%1\" showed no outcome within %2 minutes")
                        .arg(step)
                        .arg(kStepTimeout.count()));
        rounds.append(result.longestMs);
    }
    double median() const { return Measurements::Median(rounds); }
};

QTreeWidgetItem* TreeLinkNode(const TForm1& form)
{
    QTreeWidgetItem* desktop = form.ShellTreeView1->topLevelItem(0);
    for (int i = 0; desktop && i < desktop->childCount(); ++i) {
        if (desktop->child(i)->text(0) == QLatin1String(kTreeLinkName))
            return desktop->child(i);
    }
    Problem(QStringLiteral("the tree shows no node for the folder"));
    return nullptr;
}

struct GuiStalls
{
    double batch = 0;
    double reading = 0;
    double treeExpansion = 0;
    double previewKeystroke = 0;
    double pastedMask = 0;
};

// The longest time the GUI thread is held, during each of the main window's long steps on the
// folder, whether a step does its work on that thread or elsewhere: each step is started from the
// event loop and waited for by what the window shows when it is done. The batch comes last: it
// renames the folder's files.
GuiStalls MeasureGuiStalls(const QByteArray& path, const Options& options)
{
    const QString workingDirectory = QDir::currentPath();
    GuiStalls stalls;
    {
        // Selecting the folder in the tree, after the Desktop, until the list shows its files.
        StallRounds reading{QStringLiteral("reading"), {}};
        TForm1 form;
        form.show();
        const QAbstractItemModel* list = form.FileListBox1->model();
        QTreeWidgetItem* desktop = form.ShellTreeView1->topLevelItem(0);
        QTreeWidgetItem* node = TreeLinkNode(form);
        for (int round = 0; node && round < options.rounds; ++round) {
            form.ShellTreeView1->setCurrentItem(desktop);
            WaitFor(QStringLiteral("the Desktop's empty list"), [&] { return list->rowCount() == 0; });
            reading.measure([&] { form.ShellTreeView1->setCurrentItem(node); },
                            [&] { return list->rowCount() == options.files; });
        }
        stalls.reading = reading.median();
    }
    QDir::setCurrent(workingDirectory);
    {
        // Expanding the folder's node, in a fresh main window each round, until it shows the
        // folder's one subfolder: all its entries are read and looked at.
        StallRounds expansion{QStringLiteral("tree"), {}};
        for (int round = 0; round < options.rounds; ++round) {
            TForm1 form;
            form.show();
            QTreeWidgetItem* node = TreeLinkNode(form);
            if (!node)
                break;
            const QString subfolder = QFile::decodeName(BenchFolder::SubfolderName());
            expansion.measure(
                [&] { node->setExpanded(true); },
                [&] { return node->childCount() == 1 && node->child(0)->text(0) == subfolder; });
        }
        stalls.treeExpansion = expansion.median();
    }
    QDir::setCurrent(workingDirectory);
    {
        // A keystroke in the prefix field with the preview open, until the preview shows the new
        // names and its first line.
        WaitTillFolderSettled(path);
        StallRounds keystroke{QStringLiteral("preview"), {}};
        TForm1 form;
        TForm3 preview(&form);
        Form3 = &preview;
        form.show();
        form.Files()->takePath(QFile::decodeName(path));
        const QAbstractItemModel* list = form.FileListBox1->model();
        WaitFor(QStringLiteral("the folder's list"), [&] { return list->rowCount() == options.files; });
        const QAbstractItemModel* rows = preview.ListView1->model();
        const QString expected = QStringLiteral("Будет переименовано: %1 из %1 в папке «%2».")
                                     .arg(options.files)
                                     .arg(QFileInfo(QFile::decodeName(path)).fileName());
        const auto shows = [&](const QString& prefix) {
            if (rows->rowCount() != options.files || preview.Label1->text() != expected)
                return false;
            const QString first = rows->index(0, NewNamesModel::NewNameColumn).data().toString();
            return first.size() > prefix.size() && first.startsWith(prefix) && first[prefix.size()].isDigit();
        };
        form.N1->trigger();
        WaitFor(QStringLiteral("the preview"), [&] { return shows(form.LabeledEdit1->text()); });
        const QString prefixes[] = {QStringLiteral("a"), QStringLiteral("ab")};
        for (int round = 0; round < options.rounds * 2; ++round) {
            const QString& prefix = prefixes[round % 2];
            keystroke.measure([&] { form.LabeledEdit1->setText(prefix); }, [&] { return shows(prefix); });
        }
        Form3 = nullptr;
        stalls.previewKeystroke = keystroke.median();
    }
    QDir::setCurrent(workingDirectory);
    {
        // A mask of a million characters pasted over "*.txt", until the list holds every file: the
        // field takes the text whole, and its one long pattern is matched against each name.
        StallRounds paste{QStringLiteral("pasted mask"), {}};
        TForm1 form;
        form.show();
        form.Files()->takePath(QFile::decodeName(path));
        const QAbstractItemModel* list = form.FileListBox1->model();
        WaitFor(QStringLiteral("the folder's list"), [&] { return list->rowCount() == options.files; });
        const QString pasted = QStringLiteral("*") + QString(1000000, u'a') + QStringLiteral("*;*.*");
        for (int round = 0; round < options.rounds; ++round) {
            form.MaskEdit1->setText(QStringLiteral("*.none"));
            WaitFor(QStringLiteral("the empty list"), [&] { return list->rowCount() == 0; });
            form.MaskEdit1->selectAll();
            paste.measure([&] { form.MaskEdit1->insert(pasted); },
                          [&] { return list->rowCount() == options.files; });
        }
        stalls.pastedMask = paste.median();
    }
    QDir::setCurrent(workingDirectory);
    {
        // ВЫПОЛНИТЬ with a prefix and 6 digits, until the list shows the new names: the batch, and
        // the list read again after it. Each round renames the names of the round before.
        StallRounds batch{QStringLiteral("batch"), {}};
        TForm1 form;
        form.show();
        form.Files()->takePath(QFile::decodeName(path));
        const QAbstractItemModel* list = form.FileListBox1->model();
        WaitFor(QStringLiteral("the folder's list"), [&] { return list->rowCount() == options.files; });
        form.SpinEdit1->setValue(kRenameDigits);
        const QString prefixes[] = {QStringLiteral("a"), QStringLiteral("b")};
        for (int round = 0; round < options.rounds; ++round) {
            const QString first =
                prefixes[round % 2] + QStringLiteral("1").rightJustified(kRenameDigits, u'0');
            form.LabeledEdit1->setText(prefixes[round % 2]);
            batch.measure([&] { form.LbSpeedButton1->pressAndClick(); },
                          [&] {
                              return list->rowCount() == options.files &&
                                     list->index(0, 0).data().toString().startsWith(first);
                          });
        }
        stalls.batch = batch.median();
    }
    QDir::setCurrent(workingDirectory);
    return stalls;
}

// The meter itself: a step known to hold the thread for a while must show at least that long.
void CheckGuiStallMeter()
{
    constexpr int kHeldMs = 30;
    const GuiStall::Result held =
        GuiStall::Measure([] { QThread::msleep(kHeldMs); }, [] { return true; }, std::chrono::seconds(10));
    if (!held.ended || held.longestMs < kHeldMs)
        Problem(QStringLiteral("the GUI thread's longest stretch away from its loop was measured as %1 ms "
                               "where it was held %2 ms")
                    .arg(held.longestMs)
                    .arg(kHeldMs));
}

// The window's libraries would weigh on the benchmark's own peak memory: the keystroke and the
// tree's expansion are measured by a second run of this program, in a process of its own, whose
// home folder's desktop holds a link to the folder.
constexpr char kWindowMode[] = "--window";

struct WindowFigures
{
    double maskKeystrokeMs = 0;
    double treeExpandMs = 0;
    double previewKeystrokeMs = 0;
    GuiStalls stalls;
};

WindowFigures MeasureWindowInChild(const BenchFolder& folder, const Options& options)
{
    // On this machine's disk, whatever disk the folder is on: the home is the program's, not the
    // folder measured (and sshfs reads no link that leads to a path of the client's).
    QTemporaryDir homeFolder;
    const QByteArray home = QFile::encodeName(homeFolder.path());
    if (!homeFolder.isValid() || ::mkdir((home + "/Desktop").constData(), 0755) != 0 ||
        ::symlink(folder.path().constData(), (home + "/Desktop/" + kTreeLinkName).constData()) != 0) {
        Problem(QStringLiteral("cannot make the home folder of the window's run"));
        return {};
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QFile::decodeName(home));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QFile::decodeName(home + "/.config"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(kWindowMode), QFile::decodeName(folder.path()), QString::number(options.files),
                 QString::number(folder.txtCount()), QString::number(options.rounds)});
    const bool finished =
        child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    WindowFigures result;
    double* const into[] = {&result.maskKeystrokeMs,         &result.treeExpandMs,
                            &result.previewKeystrokeMs,      &result.stalls.batch,
                            &result.stalls.reading,          &result.stalls.treeExpansion,
                            &result.stalls.previewKeystroke, &result.stalls.pastedMask};
    constexpr int kFigures = sizeof into / sizeof *into;
    bool numbers = figures.size() == kFigures;
    if (numbers) {
        for (int i = 0; i < kFigures; ++i) {
            bool ok = false;
            *into[i] = figures[i].toDouble(&ok);
            numbers = numbers && ok;
        }
    }
    if (!finished || !numbers)
        Problem(QStringLiteral("the window's run failed: %1")
                    .arg(QString::fromLocal8Bit(child.readAllStandardError())));
    return result;
}

// What the list's order costs before its first reading: the collator and the table of ASCII
// weights, made when the program starts; then the first name beyond ASCII, which lists the
// collation's contractions and weighs the block of Cyrillic letters. Measured first, while the
// process has not loaded ICU's data.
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

// Reads the folder every way; gives the names in the list's order, the order of a batch.
QByteArrayList MeasureReading(const QByteArray& root, const Options& options, Measurements& measurements)
{
    BenchFolder folder(root + "/read", options.files, options.names);
    if (!folder.isValid()) {
        Problem(QStringLiteral("cannot make the folder to read"));
        return {};
    }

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
        order.append(name.bytes);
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
    const WindowFigures window = MeasureWindowInChild(folder, options);
    measurements.add(QStringLiteral("mask_keystroke_ms"), window.maskKeystrokeMs, QStringLiteral("ms"),
                     {0.75, QStringLiteral("ls_ms")});
    measurements.add(QStringLiteral("tree_expand_ms"), window.treeExpandMs, QStringLiteral("ms"), halfOfLs);
    measurements.add(QStringLiteral("preview_keystroke_ms"), window.previewKeystrokeMs, QStringLiteral("ms"),
                     halfOfLs);
    // The longest time the GUI thread was held during each step: the window froze for that long.
    const Measurements::Target kStallBound{100, {}};
    measurements.add(QStringLiteral("gui_stall_ms batch"), window.stalls.batch, QStringLiteral("ms"),
                     kStallBound);
    measurements.add(QStringLiteral("gui_stall_ms reading"), window.stalls.reading, QStringLiteral("ms"),
                     kStallBound);
    measurements.add(QStringLiteral("gui_stall_ms tree"), window.stalls.treeExpansion, QStringLiteral("ms"),
                     kStallBound);
    measurements.add(QStringLiteral("gui_stall_ms preview"), window.stalls.previewKeystroke,
                     QStringLiteral("ms"), kStallBound);
    measurements.add(QStringLiteral("gui_stall_ms pasted_mask"), window.stalls.pastedMask,
                     QStringLiteral("ms"), kStallBound);
    return order;
}

// The order by date taken of a folder of photos, beside the time the exiv2 tool takes to print the
// date of each.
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
                    QStringLiteral("a photo's date of taking was not read: %1").arg(list.names()[i].text));
                break;
            }
        }
    }
    QDir::setCurrent(workingDirectory);
    measurements.add(QStringLiteral("exiv2_ms"), tool, QStringLiteral("ms"));
    measurements.add(QStringLiteral("read_taken_ms"), taken, QStringLiteral("ms"),
                     {2.0, QStringLiteral("exiv2_ms")});
}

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

// The system calls of the chain, counted: which steps ran tells which way renamed.
struct CountedCalls : RenameCalls
{
    mutable qint64 flags = 0, links = 0, claims = 0;
    int renameNoReplace(int dirFd, const char* oldName, const char* newName) const override
    {
        ++flags;
        return RenameCalls::renameNoReplace(dirFd, oldName, newName);
    }
    int link(int dirFd, const char* oldName, const char* newName) const override
    {
        ++links;
        return RenameCalls::link(dirFd, oldName, newName);
    }
    int createFile(int dirFd, const char* name, FileIdentity& made) const override
    {
        ++claims;
        return RenameCalls::createFile(dirFd, name, made);
    }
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
    const bool taken = failed == 0 && (way == Way::Flag   ? calls.flags == count && calls.links == 0
                                       : way == Way::Link ? calls.links == count && calls.claims == 0
                                                          : calls.claims == count);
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

double PeakRssMb()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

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
    parser.process(app);

    Options options;
    bool ok = false;
    options.files = parser.value(files).toInt(&ok);
    if (!ok || options.files < 0 || options.files > 9999999)
        parser.showHelp(2);
    options.rounds = parser.value(rounds).toInt(&ok);
    if (!ok || options.rounds < 1)
        parser.showHelp(2);
    options.json = parser.isSet(json);
    options.folder = parser.value(folder);
    const std::optional<BenchNames::Set> set = BenchNames::SetNamed(parser.value(names));
    if (!set)
        parser.showHelp(2);
    options.names = *set;
    options.order = parser.isSet(order);
    options.photos = parser.value(photos).toInt(&ok);
    if (!ok || options.photos < 1 || options.photos > 1000000)
        parser.showHelp(2);
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does.
    GiveLargeBlocksBack();
    // The main window is measured without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 6 && std::strcmp(argv[1], kWindowMode) == 0) {
        QApplication app(argc, argv);
        Options options;
        options.files = std::atoi(argv[3]);
        options.rounds = std::atoi(argv[5]);
        const double keystroke = MaskKeystrokeMs(QByteArray(argv[2]), options, std::atoi(argv[4]));
        const double expand = TreeExpandMs(options);
        const double preview = PreviewKeystrokeMs(QByteArray(argv[2]), options);
        Platform::setMessageBoxes(std::make_unique<BenchMessageBoxes>());
        CheckGuiStallMeter();
        const GuiStalls stalls = MeasureGuiStalls(QByteArray(argv[2]), options);
        QTextStream(stdout) << keystroke << " " << expand << " " << preview << " " << stalls.batch << " "
                            << stalls.reading << " " << stalls.treeExpansion << " " << stalls.previewKeystroke
                            << " " << stalls.pastedMask << "\n";
        for (const QString& problem : problems)
            QTextStream(stderr) << problem << "\n";
        return problems.isEmpty() ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    const Options options = ParseOptions(app);
    QTextStream out(stdout);
    QTextStream err(stderr);

    // On the file system of the current folder or the one given, which is the one the figures are
    // about.
    const QDir base = options.folder.isEmpty() ? QDir::current() : QDir(options.folder);
    QTemporaryDir work(base.filePath(QStringLiteral("kvilton-bench-XXXXXX")));
    if (!work.isValid()) {
        err << "kvilton-bench: cannot make a folder in " << base.absolutePath() << ": " << work.errorString()
            << "\n";
        return 1;
    }
    const QByteArray root = QFile::encodeName(work.path());

    Measurements measurements;
    QStringList refused; // the ways this file system does not take
    MeasureOrderStart(measurements);
    try {
        const QByteArrayList order = MeasureReading(root, options, measurements);
        if (options.order)
            MeasureTaken(root, options, measurements);
        MeasureRenaming(root, order, options, measurements, refused);
    } catch (const std::exception& error) {
        Problem(QString::fromLocal8Bit(error.what()));
    }
    measurements.add(QStringLiteral("peak_rss_mb"), PeakRssMb(), QStringLiteral("MB"), {60, {}, true});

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
    for (const QString& problem : problems)
        err << "kvilton-bench: " << problem << "\n";
    return problems.isEmpty() ? 0 : 1;
}
