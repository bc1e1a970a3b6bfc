#include "TFileListBox.h"

#include "FileList.h"
#include "FileListModel.h"
#include "FormLook.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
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
        // The height is the same for each row, which the uniform item sizes set by the list box
        // rely on.
        return {option.rect.width(), TFileListBox::kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        // In a window that is not active the row takes the palette's inactive colours, for the
        // highlight and the text alike.
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        if (selected)
            painter->fillRect(option.rect, option.palette.color(group, QPalette::Highlight));
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect text = option.rect.adjusted(TFileListBox::kTextIndent, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        // The focus frame goes on last, over the highlight and the name, and only where the
        // focused row is also the selected one.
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
    // setModel creates the selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onViewCurrentChanged(current); });
}

TFileListBox::~TFileListBox()
{
    // The override cursor belongs to the whole application: a box destroyed during a long reading
    // would otherwise leave the wait cursor behind.
    onLongReadingFinished();
}

// Builds up to three lines: the name, the caller's note and the missing-date remark. A name that
// fits gets a tip only for the remark, and its note is not even asked for. With 200 visible pixels
// and an indent of 2, a name up to 198 wide counts as fitting.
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
    // Below the rows, or in a list with none, the folder they come from.
    const QString tip = index.isValid() ? RowToolTip(index) : FolderToolTip();
    if (tip.isEmpty())
        QToolTip::hideText();
    else if (index.isValid())
        QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    else
        QToolTip::showText(help->globalPos(), tip, viewport());
    return true;
}

void TFileListBox::RequestContextMenu()
{
    if (contextMenuPolicy() != Qt::CustomContextMenu)
        return;
    // A menu asked for without the mouse has no pointer position, so it opens at the middle of the
    // current row, or at the viewport's corner when there is none.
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
    // Row 7 dragged in process 4321 travels as "4321:7".
    data->setData(RowMimeType(), QByteArray::number(qint64(::getpid())) + ':' + QByteArray::number(row));
    return data;
}

// Returns the row a drag carries, or -1 if it is not a row of this process and list. The text
// "4321:7" passes only in process 4321 and while the list has at least 8 names; the count is
// checked anew on each call, since the list may shrink during a drag.
int TFileListBox::draggedRow(const QMimeData* data) const
{
    if (!data || !data->hasFormat(RowMimeType()))
        return -1;
    const QList<QByteArray> parts = data->data(RowMimeType()).split(':');
    bool pidRead = false;
    bool rowRead = false;
    // The comparison runs before pidRead is tested because the conversion is what sets it.
    if (parts.size() != 2 || parts[0].toLongLong(&pidRead) != qint64(::getpid()) || !pidRead)
        return -1;
    const int row = parts[1].toInt(&rowRead);
    return rowRead && row >= 0 && row < list_->count() ? row : -1;
}

int TFileListBox::DropRowAt(const QPoint& at, int from) const
{
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        return list_->count() - 1;
    const int row = index.row();
    const QRect box = visualRect(index);
    // Twice the offset against the middle pixel row, so that an odd row height has one.
    const int offset = 2 * (at.y() - box.top()) - (box.height() - 1);
    if (offset == 0)
        return row;
    // The gap the drop lands in, counted as the row below it.
    const int gap = offset < 0 ? row : row + 1;
    return gap > from ? gap - 1 : gap;
}

QString TFileListBox::FolderToolTip() const
{
    const QString folder = list_->folder();
    return folder.isEmpty() ? QString() : QStringLiteral("Папка: %1").arg(folder);
}

void TFileListBox::setDropLine(int y)
{
    if (y == dropLineY_)
        return;
    dropLineY_ = y;
    viewport()->update();
}

void TFileListBox::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropLine(-1);
    QListView::dragLeaveEvent(event);
}

void TFileListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        list_->read();
        return;
    }
    QListView::keyPressEvent(event);
}

void TFileListBox::startDrag(Qt::DropActions)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(RowMimeData(current.row()));
    // This runs until the drag ends, so dropEvent has already moved the name when it returns. The
    // result is not used: no row is removed here.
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
    const int from = draggedRow(event->mimeData());
    if (from < 0) {
        setDropLine(-1);
        event->ignore();
        return;
    }
    // The line stands where the row will land: above the row it takes the place of when it moves
    // up, below it when it moves down.
    const int to = DropRowAt(event->position().toPoint(), from);
    int line = -1;
    if (to != from && to >= 0) {
        const QRect box = visualRect(model_->index(to));
        line = to < from ? box.top() : box.bottom() + 1;
    }
    setDropLine(line);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TFileListBox::dropEvent(QDropEvent* event)
{
    setDropLine(-1);
    const int from = draggedRow(event->mimeData());
    if (from < 0) {
        event->ignore();
        return;
    }
    list_->moveName(from, DropRowAt(event->position().toPoint(), from));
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
    if (dropLineY_ >= 0) {
        QPainter painter(viewport());
        // Across the row's width, centred on the gap between the two rows; the theme's text
        // colour, which reads on the white.
        painter.fillRect(QRect(0, dropLineY_ - kDropLineWidth / 2, viewport()->width(), kDropLineWidth),
                         ReadableOn(palette().color(QPalette::Text), palette().color(QPalette::Base)));
    }
    if (!list_->isReading())
        return;
    // Where the first name will be, in the colour of a field's placeholder, where that reads on
    // the white.
    QPainter painter(viewport());
    painter.setPen(ReadableOn(palette().color(QPalette::PlaceholderText), palette().color(QPalette::Base)));
    const QRect row(kTextIndent, 0, viewport()->width() - kTextIndent, kRowHeight);
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ReadingText());
}

void TFileListBox::onReadingChanged(bool reading)
{
    // The same words go to assistive technology, which cannot see the painted notice. The repaint
    // is needed because paintEvent looks at isReading() only when it runs.
    setAccessibleDescription(reading ? ReadingText() : QString());
    viewport()->update();
}

void TFileListBox::onLongReadingStarted()
{
    // Qt stacks override cursors, so each one set needs exactly one restore. The flag lets a
    // repeated start push nothing more, and lets the destructor call the finishing slot when no
    // wait cursor is set.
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

// Carries the list's current index to the view, with a negative index meaning no row. Setting the
// view's row calls onViewCurrentChanged in turn; the comparisons in both methods end the circle
// once the sides agree.
void TFileListBox::onListCurrentChanged(int index)
{
    const QModelIndex target = index >= 0 ? model_->index(index) : QModelIndex();
    if (target == currentIndex())
        return;
    if (target.isValid()) {
        setCurrentIndex(target);
        scrollTo(target);
    } else {
        // This drops the current index as well as the selection; clearing the selection alone
        // would leave the old row current.
        selectionModel()->clear();
    }
}

void TFileListBox::onViewCurrentChanged(const QModelIndex& current)
{
    const int row = current.isValid() ? current.row() : -1;
    // When the list has just moved the view to row 5 and already reports 5 itself, nothing is sent
    // back; a click on row 6 differs and is passed on.
    if (row != list_->currentIndex())
        list_->setCurrentIndex(row);
}

#include "moc_TFileListBox.cpp"
