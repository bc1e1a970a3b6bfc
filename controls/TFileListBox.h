#pragma once

#include <QListView>

class FileList;
class FileListModel;

// Shows a FileList: one name per 13-pixel row, single selection, no pictures. The selection and
// the list's current index follow each other; a long reading shows the hourglass.
class TFileListBox : public QListView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 13;
    static constexpr int kTextIndent = 2;

    explicit TFileListBox(FileList* list, QWidget* parent = nullptr);
    ~TFileListBox() override;

    FileList* List() const { return list_; }

    // Emptying the list drops the scroll position with the selection, so that every reading
    // shows its first rows.
    void reset() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onLongReadingStarted();
    void onLongReadingFinished();
    void onListCurrentChanged(int index);
    void onViewCurrentChanged(const QModelIndex& current);

    FileList* list_;
    FileListModel* model_;
    bool waitCursor_ = false;
};
