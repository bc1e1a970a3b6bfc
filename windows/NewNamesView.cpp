#include "NewNamesView.h"

#include <QAccessible>

void NewNamesView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles)
{
    // Qt's tree view visits each row of the range to find the area to repaint: for 100,000 rows
    // that costs more than working out their new names. Only the rows shown are handed on.
    const QModelIndex firstShown = indexAt(QPoint(0, 0));
    const QModelIndex lastShown = indexAt(QPoint(0, viewport()->height() - 1));
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid() || !firstShown.isValid() ||
        !lastShown.isValid() || (topLeft.row() >= firstShown.row() && bottomRight.row() <= lastShown.row())) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const int first = qMax(topLeft.row(), firstShown.row());
    const int last = qMin(bottomRight.row(), lastShown.row());
    // The view tells assistive technology of the rows it is handed; the others are told here, so
    // that every row changed is told once.
    if (first <= last) {
        QTreeView::dataChanged(model()->index(first, topLeft.column()),
                               model()->index(last, bottomRight.column()), roles);
        tellChanged(topLeft.row(), first - 1, topLeft.column(), bottomRight.column());
        tellChanged(last + 1, bottomRight.row(), topLeft.column(), bottomRight.column());
    } else {
        tellChanged(topLeft.row(), bottomRight.row(), topLeft.column(), bottomRight.column());
    }
}

void NewNamesView::tellChanged(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
#if QT_CONFIG(accessibility)
    if (firstRow <= lastRow && QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(firstRow);
        event.setFirstColumn(firstColumn);
        event.setLastRow(lastRow);
        event.setLastColumn(lastColumn);
        QAccessible::updateAccessibility(&event);
    }
#else
    Q_UNUSED(firstRow);
    Q_UNUSED(lastRow);
    Q_UNUSED(firstColumn);
    Q_UNUSED(lastColumn);
#endif
}

#include "moc_NewNamesView.cpp"
