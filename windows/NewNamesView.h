#pragma once

#include <QTreeView>

// The preview's list. A keystroke changes every row at once; this view repaints what it shows of
// them instead of working out the changed area row by row over all of them.
class NewNamesView : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    // Tells assistive technology that the cells of these rows and columns changed.
    void tellChanged(int firstRow, int lastRow, int firstColumn, int lastColumn);
};
