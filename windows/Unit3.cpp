#include "Unit3.h"

#include "BatchReport.h"
#include "FileList.h"
#include "FolderWatch.h"
#include "FormLook.h"
#include "ListedBatch.h"
#include "NewNamesModel.h"
#include "NewNamesView.h"
#include "WindowFont.h"
#include "WorkClock.h"

#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

TForm3* Form3 = nullptr;

namespace {

constexpr QSize kPreviewClientSize(560, 360);
constexpr QSize kLeastClientSize(300, 150);
constexpr int kMargin = 8;
constexpr int kNameColumnWidth = 170;

} // namespace

TForm3::TForm3(QWidget* mainWindow)
    : QWidget(mainWindow,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      model_(new NewNamesModel(this)), dryRunner_(std::make_shared<DryRunner>()),
      readingTimer_(new QTimer(this)), watch_(new FolderWatch(this))
{
    setWindowTitle(QStringLiteral("Новые имена"));
    SetFormLook(this);
    resize(kPreviewClientSize);
    setMinimumSize(kLeastClientSize);
    // Closing this window hides it; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    Label1 = new QLabel(this);
    PlaceLabel(Label1, {}, WindowFont(11, true), Qt::black);
    ListView1 = new NewNamesView(this);
    ListView1->setModel(model_);
    // One row per file whatever their number: no widgets, rows of one height, made when shown.
    ListView1->setUniformRowHeights(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setTextElideMode(Qt::ElideMiddle);
    ListView1->header()->setStretchLastSection(true);
    ListView1->header()->setSectionsMovable(false);
    ListView1->header()->resizeSection(NewNamesModel::OldNameColumn, kNameColumnWidth);
    ListView1->header()->resizeSection(NewNamesModel::NewNameColumn, kNameColumnWidth);
    SetFieldColors(ListView1);
    // No label of its own: assistive technology names it by the window.
    ListView1->setAccessibleName(windowTitle());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(Label1);
    layout->addWidget(ListView1, 1);

    readingTimer_->setSingleShot(true);
    readingTimer_->setInterval(kReadingShownAfter);
    connect(readingTimer_, &QTimer::timeout, this, &TForm3::showReading);
}

TForm3::~TForm3()
{
    // A run still going ends on its own thread; what it gives is dropped.
    dropRun();
    if (Form3 == this)
        Form3 = nullptr;
}

void TForm3::ShowNewNames(const FileList& list, const QString& prefix, const QString& suffix, int digitCount,
                          Numbering numbering)
{
    Request request{list.folderBytes(), list.names(), prefix, suffix, digitCount, numbering};
    // A change there is shown as a keystroke would be, with the folder read anew.
    watch_->watch(request.folder, [this, request] {
        dryRunner_ = std::make_shared<DryRunner>();
        startRun(request, kRunWait);
    });
    if (job_ && !job_->finished() && jobFolder_ == request.folder) {
        // The runner is the running job's until it ends, which it does soon once told to stop
        // (unless the disk holds it); the newest request then takes its place.
        job_->cancel();
        pending_ = std::move(request);
        job_->whenFinished(this, [this] { runEnded(); });
        return;
    }
    startRun(std::move(request), kRunWait);
}

void TForm3::startRun(Request request, std::chrono::milliseconds wait)
{
    pending_.reset();
    if (job_) {
        job_->cancel();
        // A run in another folder, or one that the disk holds: it keeps its runner, and this run
        // gets a new one. What that one kept was of its folder alone.
        if (!job_->finished())
            dryRunner_ = std::make_shared<DryRunner>();
    }
    jobFolder_ = request.folder;
    jobNames_ = request.names;
    const auto clock = std::make_shared<WorkClock>();
    job_ =
        PreviewJob::start([runner = dryRunner_, request = std::move(request), clock](std::stop_token stop) {
            clock->begin();
            Preview preview;
            preview.results = runner->run(PlanNames({request.folder, request.names}, request.prefix,
                                                    request.suffix, request.digitCount, request.numbering),
                                          stop);
            if (!stop.stop_requested())
                preview.summary = PreviewSummaryText(preview.results);
            return preview;
        });
    // The wait counts the run's own time, not what a busy machine kept it waiting for a processor.
    if (WaitForWork(*job_, *clock, wait, kLongestRunWait)) {
        showPreview(std::exchange(job_, nullptr)->take());
        return;
    }
    job_->whenFinished(this, [this] { runEnded(); });
    if (!readingTimer_->isActive())
        readingTimer_->start();
}

void TForm3::runEnded()
{
    if (pending_) {
        startRun(std::move(*pending_), std::chrono::milliseconds(0));
        return;
    }
    showPreview(std::exchange(job_, nullptr)->take());
}

void TForm3::showPreview(Preview preview)
{
    readingTimer_->stop();
    shownFolder_ = std::exchange(jobFolder_, {});
    jobNames_ = {};
    Label1->setText(preview.summary);
    model_->setPrediction(std::move(preview.results));
}

void TForm3::showReading()
{
    if (!job_)
        return;
    Label1->setText(QStringLiteral("Чтение папки…"));
    // Rows of other files than those being read would be taken for theirs; those of the same files
    // stay, and keep the view's place, until their new names come.
    const QList<FileName>& names = pending_ ? pending_->names : jobNames_;
    const QByteArray& folder = pending_ ? pending_->folder : jobFolder_;
    if (folder != shownFolder_ || !model_->showsFiles(names))
        model_->setPrediction({});
}

void TForm3::dropRun()
{
    readingTimer_->stop();
    pending_.reset();
    jobFolder_ = {};
    jobNames_ = {};
    if (job_)
        std::exchange(job_, nullptr)->cancel();
}

void TForm3::setVisible(bool visible)
{
    // A hidden preview is not kept up to date: a run still going is dropped, and what it knew of
    // the folder goes (with the runner, which that run may still be using).
    if (!visible) {
        watch_->stop();
        dropRun();
        dryRunner_ = std::make_shared<DryRunner>();
    }
    if (visible && !placed_) {
        placed_ = true;
        CentreOnScreen(this);
    }
    QWidget::setVisible(visible);
}

#include "moc_Unit3.cpp"
