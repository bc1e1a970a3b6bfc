#include "Unit3.h"

#include "BatchReport.h"
#include "FileList.h"
#include "FolderNaming.h"
#include "FolderWatch.h"
#include "FormLook.h"
#include "ListedBatch.h"
#include "NameText.h"
#include "NewNamesModel.h"
#include "NewNamesView.h"
#include "WindowFont.h"
#include "WindowPlacement.h"

#include <QHeaderView>
#include <QKeyEvent>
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
      runs_(
          this,
          [this](const Request& request, bool earlierStillRuns) {
              return startRun(request, earlierStillRuns);
          },
          // The runner is the running run's until it ends: a run of the same folder waits for it.
          [](const Request& running, const Request& next) { return running.folder == next.folder; },
          [this](Preview preview) { showPreview(std::move(preview)); },
          [this] {
              if (!readingTimer_->isActive())
                  readingTimer_->start();
          },
          kLongestRunWait),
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
    ListView1 = makeView();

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
    list_ = &list;
    Request request{list.folderBytes(), list.names(), prefix, suffix, digitCount, numbering};
    // A change there is shown as a keystroke would be, with the folder read anew.
    watch_->watch(request.folder, [this, request] {
        dryRunner_ = std::make_shared<DryRunner>();
        runs_.request(request, kRunWait);
    });
    runs_.request(std::move(request), kRunWait);
}

std::shared_ptr<BackgroundJob<TForm3::Preview>> TForm3::startRun(const Request& request,
                                                                 bool earlierStillRuns)
{
    // A run in another folder, or one that the disk holds, keeps its runner, and this run gets a
    // new one. What that one kept was of its folder alone.
    if (earlierStillRuns)
        dryRunner_ = std::make_shared<DryRunner>();
    return BackgroundJob<Preview>::start([runner = dryRunner_, request](std::stop_token stop) {
        Preview preview;
        preview.folder = request.folder;
        // The results become rows as each part of the run gives them: only the files that will not
        // be renamed keep theirs.
        NewNamesModel::RowsMaker rows(
            request.names, {request.prefix, request.suffix, request.digitCount, request.numbering});
        const bool whole = runner->run(
            request.folder, request.names, request.prefix, request.suffix, request.digitCount,
            request.numbering,
            [&rows](qsizetype first, QList<RenameResult>&& results) { rows.add(first, std::move(results)); },
            stop);
        if (whole) {
            preview.summary = PreviewFirstLine(rows.total(), rows.renamed(), rows.named(), request.folder);
            preview.rows = rows.take();
        }
        return preview;
    });
}

void TForm3::showPreview(Preview preview)
{
    readingTimer_->stop();
    shownFolder_ = std::move(preview.folder);
    Label1->setText(preview.summary);
    // The folder's full path, where its name alone is not enough.
    Label1->setToolTip(NameText(shownFolder_));
    model_->setPrediction(std::move(preview.rows));
}

void TForm3::showReading()
{
    const Request* wanted = runs_.wanted();
    if (!wanted)
        return;
    Label1->setText(QStringLiteral("Чтение папки…"));
    // Rows of other files than those being read would be taken for theirs; those of the same files
    // stay, and keep the view's place, until their new names come.
    if (wanted->folder != shownFolder_ || !model_->showsFiles(wanted->names))
        model_->setPrediction(NewNamesModel::Rows());
}

QTreeView* TForm3::makeView()
{
    auto* view = new NewNamesView(this);
    view->setModel(model_);
    // One row per file whatever their number: no widgets, rows of one height, made when shown.
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTextElideMode(Qt::ElideMiddle);
    view->header()->setStretchLastSection(true);
    view->header()->setSectionsMovable(false);
    view->header()->resizeSection(NewNamesModel::OldNameColumn, kNameColumnWidth);
    view->header()->resizeSection(NewNamesModel::NewNameColumn, kNameColumnWidth);
    SetFieldColors(view);
    // No label of its own: assistive technology names it by the window.
    view->setAccessibleName(windowTitle());
    return view;
}

void TForm3::dropRows()
{
    stopWatchingList();
    model_->setPrediction(NewNamesModel::Rows());
    // Qt's view keeps the room of its rows' layout (some 40 bytes a row) as long as it lives,
    // whatever it shows later: a closed preview whose rows have gone takes a new one, with the
    // columns as they were. Nothing of it is on the screen, and no row is there to keep a place.
    QTreeView* const view = makeView();
    view->header()->restoreState(ListView1->header()->saveState());
    delete layout()->replaceWidget(ListView1, view);
    delete ListView1;
    ListView1 = view;
}

void TForm3::ListAboutToBeRenamed()
{
    if (!isVisible() && model_->rowCount() > 0)
        dropRows();
}

void TForm3::stopWatchingList()
{
    for (const QMetaObject::Connection& change : listChanges_)
        disconnect(change);
}

void TForm3::dropRun()
{
    readingTimer_->stop();
    runs_.drop();
}

void TForm3::setVisible(bool visible)
{
    // A hidden preview is not kept up to date: a run still going is dropped, and what it knew of
    // the folder goes (with the runner, which that run may still be using).
    if (!visible) {
        watch_->stop();
        dropRun();
        dryRunner_ = std::make_shared<DryRunner>();
        // The rows stay for the preview opened again, which shows them while it reads the folder
        // when its files are the same; they hold the list's names, which a list that goes on to
        // change them would otherwise keep twice.
        stopWatchingList();
        if (list_) {
            listChanges_[0] = connect(list_.data(), &FileList::namesAboutToChange, this, &TForm3::dropRows);
            listChanges_[1] = connect(list_.data(), &FileList::nameAboutToMove, this, &TForm3::dropRows);
        }
    } else {
        stopWatchingList();
    }
    ShowingBeside(this, parentWidget(), visible, placed_);
    QWidget::setVisible(visible);
}

void TForm3::keyPressEvent(QKeyEvent* event)
{
    if (ClosedByEscape(this, event))
        return;
    QWidget::keyPressEvent(event);
}

#include "moc_Unit3.cpp"
