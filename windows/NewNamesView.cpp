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
    if (first <= last) {
        QTreeView::dataChanged(model()->index(first, topLeft.column()),
                               model()->index(last, bottomRight.column()), roles);
    }
#if QT_CONFIG(accessibility)
    // Assistive technology hears of every row changed, shown or not.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setFirstColumn(topLeft.column());
        event.setLastRow(bottomRight.row());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
#endif
}
