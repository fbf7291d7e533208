/*
 * Binds a QTableView to a grid's catalogue through a GridColumnsModel proxy, keeps the user's
 * column order and widths in m_columns, and writes them and the sort field to the session on
 * save() and on destruction. Two steps keep the header and m_columns in step: capture() reads the
 * header's order and widths into m_columns, and apply() pushes m_columns back onto the header,
 * fixed columns first. A model reset or a column change rebuilds the header, so capture runs on
 * the about-to signals and apply on the finished ones. m_applying stops apply's own moves and
 * resizes from being captured halfway.
 */
#include "core/layouts/ui/GridLayoutBinder.h"
#include "core/Session.h"
#include "core/layouts/ui/GridColumnsModel.h"
#include "core/layouts/ui/GridFooter.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

GridLayoutBinder::GridLayoutBinder(Session &session, QTableView *view, Grid grid, QAbstractItemModel *source)
    : m_session(session), m_grid(grid), m_view(view), m_model(new GridColumnsModel(session, grid, this))
{
    m_columns = arrangeColumns(grid, storedLayout(session, grid));
    // A remembered field that names no sortable column is cleared: natural order.
    const int sorted = sortColumnIndex(m_columns, storedSortField(session, grid));
    m_sortField = sorted < 0 ? QString() : m_columns[sorted].field.toUpper();

    m_model->setSourceModel(source);
    view->setModel(m_model);
    QHeaderView *header = view->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(remembersSort(grid));
    // The style's minimum is wider than the marker columns.
    int narrowest = header->minimumSectionSize();
    // The minimum drops to the smallest catalogue width, fixed columns included. For example, a
    // style minimum of 30 and a narrowest catalogue width of 16 give 16.
    for (const QList<GridColumn> *list : {&gridCatalogue(grid).fixed, &gridCatalogue(grid).columns})
        for (const GridColumn &c : *list)
            narrowest = qMin(narrowest, c.width);
    header->setMinimumSectionSize(narrowest);

    // A new query resets the header; keep the user's arrangement across it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &GridLayoutBinder::capture);
    connect(m_model, &QAbstractItemModel::columnsAboutToBeInserted, this, &GridLayoutBinder::capture);
    connect(m_model, &QAbstractItemModel::columnsAboutToBeRemoved, this, &GridLayoutBinder::capture);
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridLayoutBinder::apply);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &GridLayoutBinder::apply);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, &GridLayoutBinder::apply);
    connect(header, &QHeaderView::sectionClicked, this, &GridLayoutBinder::sectionClicked);
    connect(header, &QHeaderView::sectionMoved, this, &GridLayoutBinder::sectionMoved);
    // A user's resize is captured at once, so the width survives a reset that comes before save().
    connect(header, &QHeaderView::sectionResized, this, &GridLayoutBinder::capture);
    // Run once now, since the source may already have its columns and no reset will come for them.
    apply();
}

GridLayoutBinder::~GridLayoutBinder()
{
    save();
    delete m_footer;  // it paints from this binder's model
}

QAbstractProxyModel *GridLayoutBinder::model() const { return m_model; }

QString GridLayoutBinder::fieldOf(int column) const
{
    const GridColumn *c = m_model->columnInfo(column);
    return c ? c->field : QString();
}

namespace {
bool hasField(const QList<GridColumn> &list, const QString &field)
{
    // The match is exact and case-sensitive. Both lists hold copies of catalogue entries, so the
    // field names share the catalogue's spelling.
    return std::any_of(list.begin(), list.end(), [&](const GridColumn &c) { return c.field == field; });
}
} // namespace

QList<GridColumn> GridLayoutBinder::current() const
{
    // With no view or no columns there is no header to read, so the last captured layout stands.
    if (!m_view || m_model->columnCount() == 0)
        return m_columns;
    const QHeaderView *header = m_view->horizontalHeader();
    QList<GridColumn> shown;
    // The walk follows visual positions, so the result is in display order. Fixed columns, columns
    // outside the layout list and hidden sections are skipped, and each kept column takes its
    // current section width.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const GridColumn *c = m_model->columnInfo(column);
        if (!c || !hasField(gridCatalogue(m_grid).columns, c->field) || header->isSectionHidden(column))
            continue;
        shown.append(*c);
        shown.last().width = header->sectionSize(column);
    }
    // Columns the source does not have keep their place at the end.
    for (const GridColumn &c : m_columns)
        if (!hasField(shown, c.field))
            shown.append(c);
    return shown;
}

void GridLayoutBinder::capture()
{
    // Skipped while apply() moves and resizes sections, whose signals would otherwise record a
    // half-arranged header.
    if (!m_applying)
        m_columns = current();
}

void GridLayoutBinder::apply()
{
    if (!m_view)
        return;
    QHeaderView *header = m_view->horizontalHeader();
    m_applying = true;
    // Marks each source column placed from the catalogue; any column left unmarked after both
    // passes is hidden.
    QList<bool> placed(m_model->columnCount(), false);
    int visual = 0;
    const auto place = [&](const GridColumn &c, QHeaderView::ResizeMode mode) {
        const int column = m_model->columnOf(c.field);
        if (column < 0)
            return;
        placed[column] = true;
        header->setSectionHidden(column, false);
        // Each found column is moved to the next visual slot in turn. For example, fixed {A} and
        // layout {B, C} show A, B, C whatever the source's order.
        header->moveSection(header->visualIndex(column), visual++);
        header->setSectionResizeMode(column, mode);
        // Fixed columns keep their exact catalogue width, while layout columns go through
        // shownWidth(), which may widen an untouched default.
        header->resizeSection(column, mode == QHeaderView::Fixed ? c.width : shownWidth(c, column));
    };
    for (const GridColumn &c : gridCatalogue(m_grid).fixed)
        place(c, QHeaderView::Fixed);
    for (const GridColumn &c : std::as_const(m_columns))
        place(c, QHeaderView::Interactive);
    for (int column = 0; column < placed.size(); ++column)
        if (!placed[column])
            header->setSectionHidden(column, true);
    showSortIndicator();
    m_applying = false;
}

int GridLayoutBinder::shownWidth(const GridColumn &c, int column) const
{
    const QList<GridColumn> &catalogue = gridCatalogue(m_grid).columns;
    const auto it = std::find_if(catalogue.begin(), catalogue.end(),
                                 [&](const GridColumn &d) { return d.field == c.field; });
    // A width the user has set is kept as it is.
    if (it == catalogue.end() || it->width != c.width)
        return c.width;
    // Measured in bold: styles paint header titles in bold (all of them, or the current one).
    const QHeaderView *header = m_view->horizontalHeader();
    QFont font = header->font();
    font.setBold(true);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    // For example, a title 60 pixels wide in bold with a 4-pixel margin needs 60 + 8 + 4 = 72. A
    // sortable column with a shown indicator and a 10-pixel mark adds 10 + 4, giving 86.
    int needed = QFontMetrics(font).horizontalAdvance(title) + 2 * margin + 4;
    if (c.sortable && header->isSortIndicatorShown())
        needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    // The largest of the catalogue width, the title's need and any registered minimum wins, so a
    // default never shrinks below the catalogue width.
    return std::max({c.width, needed, m_minimumWidths.value(c.field)});
}

void GridLayoutBinder::setMinimumDefaultWidth(const QString &field, int width)
{
    m_minimumWidths.insert(field, width);
    // Re-applied at once, so a column already shown at its default width grows now.
    apply();
}

void GridLayoutBinder::showSortIndicator()
{
    if (!m_view || !remembersSort(m_grid))
        return;
    // An empty field, or one the source lacks, passes -1, which removes the indicator.
    const int column = m_sortField.isEmpty() ? -1 : m_model->columnOf(m_sortField);
    m_view->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

void GridLayoutBinder::sectionClicked(int column)
{
    const GridColumn *c = m_model->columnInfo(column);
    const bool sortable = c && c->sortable;
    // Only grids that remember a sort take the field. The others still emit sortRequested but keep
    // an empty m_sortField.
    if (sortable && remembersSort(m_grid))
        m_sortField = c->field.toUpper();
    // The header turned its indicator on the click; always ascending, only on the sort field.
    showSortIndicator();
    if (sortable)
        emit sortRequested(c->field);
}

void GridLayoutBinder::sectionMoved()
{
    if (m_applying || !m_view)
        return;
    // The move is captured first, so if it disturbed the fixed columns, apply() restores them
    // while keeping the user's new order of the other columns.
    capture();
    // The marker columns stay in front.
    int expected = 0;
    for (const GridColumn &c : gridCatalogue(m_grid).fixed) {
        const int column = m_model->columnOf(c.field);
        // Each fixed column present in the source must sit at the next visual index from 0. Fixed
        // columns the source lacks take no slot.
        if (column >= 0 && m_view->horizontalHeader()->visualIndex(column) != expected++) {
            apply();
            return;
        }
    }
}

Layout GridLayoutBinder::layout() const
{
    Layout layout;
    // Built from current(), so header changes not yet captured are included.
    for (const GridColumn &c : current())
        layout.append({c.field, c.width});
    return layout;
}

void GridLayoutBinder::save()
{
    storeLayout(m_session, m_grid, layout());
    storeSortField(m_session, m_grid, m_sortField);
}

void GridLayoutBinder::purchasePricesChanged()
{
    m_model->purchasePricesChanged();
    // The footer repaints too, so purchase-price sums appear or vanish with the flag.
    if (m_footer)
        m_footer->update();
}

GridFooter *GridLayoutBinder::footer()
{
    // Made only once and only while the view exists, with the view's parent as its parent.
    // m_footer is a QPointer, so if that parent deletes the footer, a later call makes a new one.
    if (!m_footer && m_view)
        m_footer = new GridFooter(m_view, m_model, m_view->parentWidget());
    return m_footer;
}
