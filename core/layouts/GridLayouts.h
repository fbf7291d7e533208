#pragma once
#include <QList>
#include <QString>

struct Session;

// The five list grids whose columns each user may rearrange and resize.
enum class Grid { OfferList, AddressBook, OfferItems, PriceGroups, PriceItems };

struct GridColumn {
    QString field;
    QString title;
    bool sortable = false;
    int width = 0;              // pixels: the default in a catalogue, the user's width once arranged
    unsigned background = 0;    // 0xRRGGBB; 0: the grid's own colour
    bool footer = false;        // the column's sum is shown in a right-aligned footer of its colour
    bool purchasePrice = false; // blank cells, title and footer while purchase prices are hidden
    bool centredTitle = false;
};

// Every column a grid can show.
struct GridCatalogue {
    int memoKey;             // UzivMemo key of the layout
    QList<GridColumn> fixed; // leading columns outside the layout
    QList<GridColumn> columns;
};

const GridCatalogue &gridCatalogue(Grid grid);

// A stored layout: the user's column order and widths.
struct LayoutEntry {
    QString field;
    int width = 0;
    bool operator==(const LayoutEntry &) const = default;
};
using Layout = QList<LayoutEntry>;

// One "Field;width" line per column. Text that cannot be read as a whole gives an empty layout.
QString formatLayout(const Layout &layout);
Layout parseLayout(const QString &text);

// The grid's layout columns in display order: the layout's entries found in the catalogue (field
// names compared without regard to case) with the layout's widths, then the remaining catalogue
// columns in catalogue order with their default widths. The fixed columns are not included.
QList<GridColumn> arrangeColumns(Grid grid, const Layout &layout);

// Index in columns of the sortable column named by the remembered sort field (any case); -1 none.
int sortColumnIndex(const QList<GridColumn> &columns, const QString &sortField);

// The current user's layout and sort field in the session's user settings, which are read when a
// company is opened and written back at exit. The offer items keep no sort field: it reads "".
Layout storedLayout(const Session &session, Grid grid);
void storeLayout(Session &session, Grid grid, const Layout &layout);
bool remembersSort(Grid grid);
QString storedSortField(const Session &session, Grid grid);
void storeSortField(Session &session, Grid grid, const QString &field);  // kept upper case
