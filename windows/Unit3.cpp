#include "Unit3.h"

#include "BatchReport.h"
#include "FormLook.h"
#include "ListedBatch.h"
#include "NewNamesModel.h"
#include "NewNamesView.h"
#include "WindowFont.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

TForm3* Form3 = nullptr;

namespace {

constexpr QSize kClientSize(560, 360);
constexpr QSize kLeastClientSize(300, 150);
constexpr int kMargin = 8;
constexpr int kNameColumnWidth = 170;

} // namespace

TForm3::TForm3(QWidget* mainWindow)
    : QWidget(mainWindow,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      model_(new NewNamesModel(this))
{
    setWindowTitle(QStringLiteral("Новые имена"));
    SetFormLook(this);
    resize(kClientSize);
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
}

TForm3::~TForm3()
{
    if (Form3 == this)
        Form3 = nullptr;
}

void TForm3::ShowNewNames(const FileList& list, const QString& prefix, const QString& suffix, int digitCount,
                          Numbering numbering)
{
    QList<RenameResult> predicted = dryRunner_.run(PlanListed(list, prefix, suffix, digitCount, numbering));
    Label1->setText(PreviewSummaryText(predicted));
    model_->setPrediction(std::move(predicted));
}

void TForm3::setVisible(bool visible)
{
    // A hidden preview is not kept up to date: what it knew of the folder goes.
    if (!visible)
        dryRunner_.forget();
    if (visible && !placed_) {
        placed_ = true;
        CentreOnScreen(this);
    }
    QWidget::setVisible(visible);
}
