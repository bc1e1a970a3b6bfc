#include "WindowMemory.h"

#include "FileList.h"
#include "GuiStall.h"
#include "NewNamesModel.h"
#include "StepMemory.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TSpinEdit.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit5.h"
#include "WindowSteps.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTreeView>

#include <functional>

using namespace BenchRun;

namespace {

constexpr double kKbPerMb = 1024;

// Lets the windows run a little after a step's outcome, so that what they let go of later (objects
// deleted from the event loop, a reading's end) has gone before what the step holds is read.
void RunOnAWhile()
{
    GuiStall::Measure([] {}, [] { return true; }, WindowSteps::kStepTimeout);
}

class StepFigures
{
public:
    StepFigures(QJsonObject& figures, int files) : figures_(figures), files_(files) {}

    // `start` begins the step; the step has ended when `ended()` holds.
    void measure(const QString& step, const std::function<void()>& start, const std::function<bool()>& ended)
    {
        StepMemory memory;
        const QString refused = memory.begin();
        if (!refused.isEmpty())
            Problem(refused);
        start();
        WindowSteps::WaitFor(QStringLiteral("the end of the step \"%1\"").arg(step), ended);
        RunOnAWhile();
        const qint64 peak = memory.peakKb();
        const qint64 held = memory.heldKb();
        if (peak < 0 || held < 0 || memory.startKb() < 0)
            Problem(
                QStringLiteral("cannot read the memory of the step \"%1\" in /proc/self/status").arg(step));
        const double perFile = files_ > 0 ? 1024.0 / files_ : 0;
        figures_.insert(QStringLiteral("peak_rss_mb %1").arg(step), peak / kKbPerMb);
        figures_.insert(QStringLiteral("peak_bytes_per_file %1").arg(step),
                        double(peak - memory.startKb()) * perFile);
        figures_.insert(QStringLiteral("held_bytes_per_file %1").arg(step),
                        double(held - memory.startKb()) * perFile);
    }

private:
    QJsonObject& figures_;
    int files_;
};

} // namespace

namespace WindowMemory {

const QStringList& Steps()
{
    static const QStringList steps{QStringLiteral("reading"), QStringLiteral("preview"),
                                   QStringLiteral("batch"), QStringLiteral("undo")};
    return steps;
}

QJsonObject MeasureSteps(const QByteArray& path, const Options& options)
{
    QJsonObject figures;
    TForm1 form;
    TForm3 preview(&form);
    // The closed preview stays the program's preview through the batch and its undo, as in the
    // program, where it is told that the list's names are about to change.
    Form3 = &preview;
    const auto noPreview = qScopeGuard([] { Form3 = nullptr; });
    form.show();
    FileList& files = *form.Files();
    const QAbstractItemModel* list = form.FileListBox1->model();
    WindowSteps::WaitFor(QStringLiteral("the Desktop's list"), [&] { return !files.isReading(); });
    RunOnAWhile();
    figures.insert(QStringLiteral("rss_mb window"), StepMemory::StatusKb("VmRSS") / kKbPerMb);
    StepFigures steps(figures, options.files);

    const auto listed = [&] {
        return !files.isReading() && list->rowCount() == options.files;
    };
    steps.measure(
        QStringLiteral("reading"), [&] { files.takePath(QFile::decodeName(path)); }, listed);

    // The preview opened, then a keystroke in the prefix field: each plans the batch and runs it dry.
    const QAbstractItemModel* rows = preview.ListView1->model();
    const QString expected = QStringLiteral("Будет переименовано: %1 из %1 в папке «%2».")
                                 .arg(options.files)
                                 .arg(QFileInfo(QFile::decodeName(path)).fileName());
    const auto shows = [&](const QString& prefix) {
        if (preview.Running() || rows->rowCount() != options.files || preview.Label1->text() != expected)
            return false;
        const QString first = rows->index(0, NewNamesModel::NewNameColumn).data().toString();
        return first.size() > prefix.size() && first.startsWith(prefix) && first[prefix.size()].isDigit();
    };
    const QString prefix = QStringLiteral("m");
    bool opened = false;
    steps.measure(
        QStringLiteral("preview"), [&] { form.N1->trigger(); },
        [&] {
            if (!opened && shows(form.LabeledEdit1->text())) {
                opened = true;
                form.LabeledEdit1->setText(prefix);
            }
            return opened && shows(prefix);
        });
    preview.hide();

    // The batch with the prefix and 6 digits, until the list shows the new names; then its undo,
    // until the list shows the old ones.
    form.SpinEdit1->setValue(kRenameDigits);
    RunOnAWhile();
    const QString oldFirst = list->rowCount() > 0 ? list->index(0, 0).data().toString() : QString();
    const QString newFirst = prefix + QStringLiteral("1").rightJustified(kRenameDigits, u'0');
    const auto firstIs = [&](const std::function<bool(const QString&)>& is) {
        return !form.Form5->Running() && listed() && is(list->index(0, 0).data().toString());
    };
    steps.measure(
        QStringLiteral("batch"), [&] { form.LbSpeedButton1->pressAndClick(); },
        [&] { return firstIs([&](const QString& first) { return first.startsWith(newFirst); }); });
    steps.measure(
        QStringLiteral("undo"), [&] { form.N2->trigger(); },
        [&] { return firstIs([&](const QString& first) { return first == oldFirst; }); });
    return figures;
}

} // namespace WindowMemory
