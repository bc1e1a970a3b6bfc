#pragma once

#include <QListView>

#include <functional>

class QMimeData;

class FileList;
class FileListModel;

// Shows a FileList: one name per 13-pixel row, single selection, no pictures. The selection and
// the list's current index follow each other; a long reading shows the hourglass, and a reading
// still on its way says so. A row dragged within the list moves its name there, as the order by
// hand.
class TFileListBox : public QListView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 13;
    static constexpr int kTextIndent = 2;

    // Shown in place of the first row while the list's reading is on its way: not a row (nothing
    // to select or rename), painted in the viewport and told as the list's description.
    static QString ReadingText();

    explicit TFileListBox(FileList* list, QWidget* parent = nullptr);
    ~TFileListBox() override;

    FileList* List() const { return list_; }

    // A row's tooltip, the one place it is made: the row's full name when the list is too narrow
    // to show it whole (long names are cut, and two that differ only in their extension would
    // look the same), followed by the row's note when there is one; "" when the row shows all
    // there is to tell.
    QString RowToolTip(const QModelIndex& index) const;

    // A further line for a long row's tooltip, from the window that knows what becomes of the
    // row's file (the new name the batch would give it); "" for none.
    void setRowNote(std::function<QString(int row)> note) { rowNote_ = std::move(note); }

    // Asks for the list's menu as the Menu key does: at the selected row, or at the top left.
    void RequestContextMenu();

    // A row dragged within the list: what the drag carries, the type of it, and the place a drop at
    // a point of the viewport moves the row `from` to: above the row dropped on when dropped on its
    // upper half, below it on its lower half, the row's own place on its middle pixel row, and last
    // below them all.
    static QString RowMimeType();
    QMimeData* RowMimeData(int row) const;
    int DropRowAt(const QPoint& at, int from) const;
    // Where the line that shows a drop's place is drawn while a row is dragged: the viewport's
    // pixel row between two rows, or -1 when there is none (no drag, or a drop that moves nothing).
    int DropLineY() const { return dropLineY_; }
    static constexpr int kDropLineWidth = 2;

    // The tooltip of the list's empty area: which folder is listed, and so renamed by ВЫПОЛНИТЬ.
    QString FolderToolTip() const;

    // Emptying the list drops the scroll position with the selection, so that every reading
    // shows its first rows.
    void reset() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    // F5 reads the folder again: nothing watches it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onLongReadingStarted();
    void onLongReadingFinished();
    void onReadingChanged(bool reading);
    void onListCurrentChanged(int index);
    void onViewCurrentChanged(const QModelIndex& current);
    // The row a drag of this list carries, or -1 when it carries none of this list's rows.
    int draggedRow(const QMimeData* data) const;

    FileList* list_;
    FileListModel* model_;
    void setDropLine(int y);

    bool waitCursor_ = false;
    int dropLineY_ = -1;
    std::function<QString(int row)> rowNote_;
};
