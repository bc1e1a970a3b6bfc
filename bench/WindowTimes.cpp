/*
 * Times three window steps as medians over repeated rounds: a new mask, an expanded tree node and
 * a new prefix with the preview open. Each round starts its timer just before the change, waits
 * for the outcome, reads the time and only then checks what is shown, so the check costs nothing
 * in the figure. A wrong outcome goes to Problem, since a fast but incomplete step would give a
 * meaningless time.
 */
#include "WindowTimes.h"

#include "BenchFolder.h"
#include "FileList.h"
#include "NewNamesModel.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TShellTreeView.h"
#include "Unit1.h"
#include "Unit3.h"
#include "WindowSteps.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidgetItem>

using namespace BenchRun;

namespace WindowTimes {

double MaskKeystrokeMs(const QByteArray& path, const Options& options, int txtFiles)
{
    const QString workingDirectory = QDir::currentPath();
    TForm1 form;
    form.show();
    form.Files()->takePath(QFile::decodeName(path));
    WaitForReading(*form.Files());
    const QAbstractItemModel* model = form.FileListBox1->model();
    const QString masks[] = {QStringLiteral("*.txt"), QStringLiteral("*.*")};
    // Starts from the second mask, so that the first timed round, which sets "*.txt", really
    // changes the text.
    form.MaskEdit1->setText(masks[1]);
    const int expected[] = {txtFiles, options.files};
    int round = 0;
    // Twice the rounds, so each mask gets options.rounds samples: 3 rounds give 6, and the median
    // is taken over both masks together.
    const double ms = MedianOf(options.rounds * 2, [&] {
        QElapsedTimer timer;
        timer.start();
        // Even rounds use "*.txt" and expect txtFiles rows, odd ones "*.*" and options.files; the
        // same index picks mask and count.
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

double TreeExpandMs(const Options& options)
{
    return MedianOf(options.rounds, [&] {
        TShellTreeView tree;
        tree.Populate();
        QTreeWidgetItem* node = nullptr;
        for (int i = 0; i < tree.topLevelItem(0)->childCount(); ++i) {
            if (tree.topLevelItem(0)->child(i)->text(0) == QLatin1String(WindowSteps::kTreeLinkName))
                node = tree.topLevelItem(0)->child(i);
        }
        if (!node) {
            Problem(QStringLiteral("the tree shows no node for the folder"));
            // Must be a double like the other return, or the lambda's return type could not be
            // deduced.
            return 0.0;
        }
        // Started after the tree is filled and the node found, so only the expansion counts.
        QElapsedTimer timer;
        timer.start();
        node->setExpanded(true);
        // Children that do not come within the tree's short wait come in the event loop.
        while (node->childCount() == 1 && node->child(0)->text(0) == TShellTreeView::ReadingText())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double elapsed = ElapsedMs(timer);
        // The placeholder is also a single child, so the count alone would not prove that the
        // subfolder has arrived.
        if (node->childCount() != 1 ||
            node->child(0)->text(0) != QFile::decodeName(BenchFolder::SubfolderName()))
            Problem(QStringLiteral("the folder's node shows %1 subfolders, not 1").arg(node->childCount()));
        return elapsed;
    });
}

// The folder has not changed for a while, as when a user types. A run that outlasts the preview's
// wait shows from the event loop, which runs until it has.
double PreviewKeystrokeMs(const QByteArray& path, const Options& options)
{
    WindowSteps::WaitTillFolderSettled(path);
    const QString workingDirectory = QDir::currentPath();
    TForm1 form;
    TForm3 preview(&form);
    // The global points to a local object, so it must be cleared before this function returns.
    Form3 = &preview;
    form.show();
    form.Files()->takePath(QFile::decodeName(path));
    WaitForReading(*form.Files());
    form.N1->trigger();
    const QAbstractItemModel* model = preview.ListView1->model();
    const QString prefixes[] = {QStringLiteral("a"), QStringLiteral("ab")};
    // The first arg fills both %1 places, so 5 files give "5 из 5"; the folder's name then goes
    // into %2.
    const QString expected = QStringLiteral("Будет переименовано: %1 из %1 в папке «%2».")
                                 .arg(options.files)
                                 .arg(QFileInfo(QFile::decodeName(path)).fileName());
    int round = 0;
    const double ms = MedianOf(options.rounds * 2, [&] {
        QElapsedTimer timer;
        timer.start();
        // Alternating the prefixes makes every round a real change of text.
        form.LabeledEdit1->setText(prefixes[round++ % 2]);
        // A run that ended within setText skips the loop.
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

} // namespace WindowTimes
