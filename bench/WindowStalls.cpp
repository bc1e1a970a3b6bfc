#include "WindowStalls.h"

#include "BenchFolder.h"
#include "FileList.h"
#include "GuiStall.h"
#include "Measurements.h"
#include "NewNamesModel.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TShellTreeView.h"
#include "TSpinEdit.h"
#include "Unit1.h"
#include "Unit3.h"
#include "WindowSteps.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QThread>
#include <QTreeWidgetItem>

using namespace BenchRun;
using namespace WindowSteps;

namespace {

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

} // namespace

namespace WindowStalls {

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

} // namespace WindowStalls
