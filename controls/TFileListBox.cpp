#include "TFileListBox.h"

#include "FileList.h"
#include "FileListModel.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <unistd.h>

namespace {

// Rows of the font's text height, the name 2 pixels from the left edge, no picture.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), TFileListBox::kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        if (selected)
            painter->fillRect(option.rect, option.palette.color(group, QPalette::Highlight));
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect text = option.rect.adjusted(TFileListBox::kTextIndent, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        if ((option.state & QStyle::State_HasFocus) && selected) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.state = option.state;
            focus.backgroundColor = option.palette.color(QPalette::Highlight);
            option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }
    }
};

} // namespace

TFileListBox::TFileListBox(FileList* list, QWidget* parent)
    : QListView(parent), list_(list), model_(new FileListModel(list, this))
{
    setModel(model_);
    setItemDelegate(new RowDelegate(this));
    setUniformItemSizes(true); // 100,000 rows lay out at once
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    // Rows are dragged only within the list, to set the order by hand.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);

    connect(list_, &FileList::longReadingStarted, this, &TFileListBox::onLongReadingStarted);
    connect(list_, &FileList::longReadingFinished, this, &TFileListBox::onLongReadingFinished);
    connect(list_, &FileList::currentIndexChanged, this, &TFileListBox::onListCurrentChanged);
    connect(list_, &FileList::readingChanged, this, &TFileListBox::onReadingChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onViewCurrentChanged(current); });
}

TFileListBox::~TFileListBox()
{
    onLongReadingFinished();
}

QString TFileListBox::RowToolTip(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const QString name = index.data(Qt::DisplayRole).toString();
    // A name placed by its last change in the order by date taken says so, whatever its length.
    const QString undated = list_->lacksDateTaken(index.row())
                                ? QStringLiteral("Нет даты съёмки: взята дата изменения")
                                : QString();
    // The row's text is drawn from the indent to the row's right edge, which the list's cuts.
    const int room = visualRect(index).intersected(viewport()->rect()).width() - kTextIndent;
    if (fontMetrics().horizontalAdvance(name) <= room)
        return undated.isEmpty() ? QString() : name + u'\n' + undated;
    const QString note = rowNote_ ? rowNote_(index.row()) : QString();
    QString tip = note.isEmpty() ? name : name + u'\n' + note;
    if (!undated.isEmpty())
        tip += u'\n' + undated;
    return tip;
}

bool TFileListBox::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QListView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString tip = RowToolTip(index);
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    return true;
}

void TFileListBox::RequestContextMenu()
{
    if (contextMenuPolicy() != Qt::CustomContextMenu)
        return;
    const QModelIndex current = currentIndex();
    // In the viewport's coordinates, as Qt gives them for a scroll area.
    const QPoint at = current.isValid() ? visualRect(current).center() : QPoint(0, 0);
    emit customContextMenuRequested(at);
}

QString TFileListBox::RowMimeType()
{
    return QStringLiteral("application/x-kvilton-list-row");
}

QMimeData* TFileListBox::RowMimeData(int row) const
{
    // The process goes with the row: a row of another Квилтон's list means nothing here.
    auto* data = new QMimeData;
    data->setData(RowMimeType(), QByteArray::number(qint64(::getpid())) + ':' + QByteArray::number(row));
    return data;
}

int TFileListBox::draggedRow(const QMimeData* data) const
{
    if (!data || !data->hasFormat(RowMimeType()))
        return -1;
    const QList<QByteArray> parts = data->data(RowMimeType()).split(':');
    bool pidRead = false;
    bool rowRead = false;
    if (parts.size() != 2 || parts[0].toLongLong(&pidRead) != qint64(::getpid()) || !pidRead)
        return -1;
    const int row = parts[1].toInt(&rowRead);
    return rowRead && row >= 0 && row < list_->count() ? row : -1;
}

int TFileListBox::DropRowAt(const QPoint& at) const
{
    const QModelIndex index = indexAt(at);
    return index.isValid() ? index.row() : list_->count() - 1;
}

void TFileListBox::startDrag(Qt::DropActions)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(RowMimeData(current.row()));
    drag->exec(Qt::MoveAction);
}

void TFileListBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (draggedRow(event->mimeData()) < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TFileListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (draggedRow(event->mimeData()) < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TFileListBox::dropEvent(QDropEvent* event)
{
    const int from = draggedRow(event->mimeData());
    if (from < 0) {
        event->ignore();
        return;
    }
    list_->moveName(from, DropRowAt(event->position().toPoint()));
    // The name is moved here; the drag must not take anything away afterwards.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TFileListBox::reset()
{
    QListView::reset();
    // Qt keeps the position, and a list as long as before shows the same stretch of new rows.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void TFileListBox::showEvent(QShowEvent* event)
{
    // The list reads its folder once its window exists.
    if (!list_->readingEnabled()) {
        list_->setReadingEnabled(true);
        list_->readAgain();
    }
    QListView::showEvent(event);
}

QString TFileListBox::ReadingText()
{
    return QStringLiteral("Чтение папки…");
}

void TFileListBox::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!list_->isReading())
        return;
    // Where the first name will be, in the colour of a field's placeholder.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QRect row(kTextIndent, 0, viewport()->width() - kTextIndent, kRowHeight);
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ReadingText());
}

void TFileListBox::onReadingChanged(bool reading)
{
    setAccessibleDescription(reading ? ReadingText() : QString());
    viewport()->update();
}

void TFileListBox::onLongReadingStarted()
{
    if (waitCursor_)
        return;
    waitCursor_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TFileListBox::onLongReadingFinished()
{
    if (!waitCursor_)
        return;
    waitCursor_ = false;
    QApplication::restoreOverrideCursor();
}

void TFileListBox::onListCurrentChanged(int index)
{
    const QModelIndex target = index >= 0 ? model_->index(index) : QModelIndex();
    if (target == currentIndex())
        return;
    if (target.isValid()) {
        setCurrentIndex(target);
        scrollTo(target);
    } else {
        selectionModel()->clear();
    }
}

void TFileListBox::onViewCurrentChanged(const QModelIndex& current)
{
    const int row = current.isValid() ? current.row() : -1;
    if (row != list_->currentIndex())
        list_->setCurrentIndex(row);
}

#include "moc_TFileListBox.cpp"
