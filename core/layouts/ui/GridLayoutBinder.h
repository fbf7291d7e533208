#pragma once
#include "core/layouts/GridLayouts.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class GridColumnsModel;
class GridFooter;
class QAbstractItemModel;
class QAbstractProxyModel;
class QTableView;
struct Session;

// Gives a list grid the user's column layout, the remembered sort field and the column colours.
//
//   m_binder = std::make_unique<GridLayoutBinder>(session, m_view, Grid::OfferList, m_model);
//   query ... ORDER BY m_binder->sortField()            (empty: natural order)
//   connect(m_binder.get(), &GridLayoutBinder::sortRequested, this, &OfferList::resort);
//
// The source model names its columns by their horizontal header text (SQL models give the field
// names); columns outside the catalogue are hidden. The view shows model() (rows and columns as
// in the source). The layout and the sort field are taken from the session's user settings on
// construction and put back by save() and on destruction; the settings write them at exit.
class GridLayoutBinder : public QObject
{
    Q_OBJECT
public:
    GridLayoutBinder(Session &session, QTableView *view, Grid grid, QAbstractItemModel *source);
    ~GridLayoutBinder() override;

    QAbstractProxyModel *model() const;
    // The catalogue field shown in a column of model(), empty for a column outside the catalogue.
    QString fieldOf(int column) const;
    // Remembered sort field, upper case; empty when the list is shown in its natural order.
    QString sortField() const { return m_sortField; }
    // The layout as shown now (display order and widths, without the fixed columns).
    Layout layout() const;
    void save();
    // A column shown at its catalogue width is widened to at least `width` pixels (for content
    // wider than its title, e.g. a date in bold). Every such column already fits its title.
    void setMinimumDefaultWidth(const QString &field, int width);
    // Call after the purchase-price visibility flag changed (Ctrl+Q).
    void purchasePricesChanged();
    // The footer line of the grid, made on first use with the view's parent; the window puts it
    // into its layout under the view and shows or hides it.
    GridFooter *footer();

signals:
    // The user clicked the title of a sortable column. Lists with a remembered sort field have
    // already taken the field and moved the sort indicator; the list sorts itself.
    void sortRequested(const QString &field);

private:
    QList<GridColumn> current() const;
    void capture();
    void apply();
    void showSortIndicator();
    void sectionClicked(int column);
    void sectionMoved();
    // The width a column is shown with: its layout width, or at its catalogue width at least
    // what its title and registered content need.
    int shownWidth(const GridColumn &c, int column) const;

    Session &m_session;
    Grid m_grid;
    QPointer<QTableView> m_view;
    GridColumnsModel *m_model;
    QPointer<GridFooter> m_footer;
    QList<GridColumn> m_columns;  // layout columns in display order with their widths
    QString m_sortField;
    QHash<QString, int> m_minimumWidths;
    bool m_applying = false;
};
