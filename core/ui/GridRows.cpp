/*
 * Sets the current index and scrolls it to the centre of the view.
 */
#include "core/ui/GridRows.h"

#include <QTableView>

void selectRowCentered(QTableView *view, int row)
{
    const int count = view->model()->rowCount();
    if (count == 0)
        return;
    if (row < 0 || row >= count)
        row = 0;
    // Uses the column of the current index, or 0 when there is none (column -1).
    const int column = qMax(0, view->currentIndex().column());
    view->setCurrentIndex(view->model()->index(row, column));
    view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtCenter);
}
