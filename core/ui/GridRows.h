#pragma once

class QTableView;

// Makes a row of a list current, keeping the column, and scrolls it to the middle; a row that is
// not in the list (-1) falls back to the first row. Nothing happens in an empty list.
void selectRowCentered(QTableView *view, int row);
