/*
 * Maps each source column to its catalogue entry by the source's horizontal header text, then
 * changes what views see: catalogue titles and centred alignment in the header, the column colour
 * behind cells the source leaves uncoloured, and empty cells and titles in purchase-price columns
 * while the session hides purchase prices. The column-to-entry table is rebuilt lazily in infos()
 * after the source's structural or header signals mark it dirty, so every lookup goes through
 * infos(). purchasePricesChanged() must be called after the session flag flips, as nothing else
 * tells the views.
 */
#include "core/layouts/ui/GridColumnsModel.h"
#include "core/Session.h"

#include <QColor>

GridColumnsModel::GridColumnsModel(Session &session, Grid grid, QObject *parent)
    : QIdentityProxyModel(parent), m_session(session), m_grid(grid)
{
}

void GridColumnsModel::setSourceModel(QAbstractItemModel *source)
{
    // Connected before the base class forwards the source's signals, so the views asking for
    // titles after a change already get the new columns.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (source) {
        const auto dirty = [this] { m_dirty = true; };
        m_connections = {
            connect(source, &QAbstractItemModel::modelReset, this, dirty),
            connect(source, &QAbstractItemModel::columnsInserted, this, dirty),
            connect(source, &QAbstractItemModel::columnsRemoved, this, dirty),
            connect(source, &QAbstractItemModel::columnsMoved, this, dirty),
            connect(source, &QAbstractItemModel::headerDataChanged, this, dirty),
            connect(source, &QAbstractItemModel::layoutChanged, this, dirty),
        };
    }
    // Set even for a null source, so the next infos() builds an empty table instead of returning
    // the old source's entries.
    m_dirty = true;
    QIdentityProxyModel::setSourceModel(source);
}

const QList<const GridColumn *> &GridColumnsModel::infos() const
{
    // The cached table stands until one of the connected source signals fires.
    if (!m_dirty)
        return m_infos;
    m_infos.clear();
    const GridCatalogue &catalogue = gridCatalogue(m_grid);
    const int count = sourceModel() ? sourceModel()->columnCount() : 0;
    for (int column = 0; column < count; ++column) {
        const QString field = sourceModel()->headerData(column, Qt::Horizontal).toString();
        const GridColumn *found = nullptr;
        // Fixed columns are searched before layout columns, and the first case-insensitive match
        // wins. A header naming no catalogue field gets nullptr, so the table keeps one entry per
        // source column.
        for (const QList<GridColumn> *list : {&catalogue.fixed, &catalogue.columns})
            for (const GridColumn &c : *list)
                if (!found && c.field.compare(field, Qt::CaseInsensitive) == 0)
                    found = &c;
        m_infos.append(found);
    }
    m_dirty = false;
    return m_infos;
}

const GridColumn *GridColumnsModel::columnInfo(int column) const
{
    const auto &all = infos();
    return column >= 0 && column < all.size() ? all[column] : nullptr;
}

int GridColumnsModel::columnOf(const QString &field) const
{
    const auto &all = infos();
    for (int column = 0; column < all.size(); ++column)
        if (all[column] && all[column]->field.compare(field, Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

bool GridColumnsModel::blanked(int column) const
{
    const GridColumn *c = columnInfo(column);
    return c && c->purchasePrice && !m_session.showPurchasePrices;
}

QVariant GridColumnsModel::data(const QModelIndex &index, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        // An invalid variant makes the view paint an empty cell. The other roles, such as
        // alignment, still come from the source.
        if (blanked(index.column()))
            return {};
        break;
    case Qt::BackgroundRole: {
        // The source's own row colours (marked rows) win over the column colour.
        const QVariant own = QIdentityProxyModel::data(index, role);
        const GridColumn *c = columnInfo(index.column());
        // For example, a catalogue background 0xFFFF00 on an uncoloured row gives yellow, a row
        // the source colours keeps its own colour, and a background of 0 leaves the view's colour.
        if (own.isValid() || !c || !c->background)
            return own;
        return QColor(QRgb(c->background));
    }
    default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
}

QVariant GridColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers pass through untouched. The source's horizontal header text is used only to
    // match columns and is never shown.
    const GridColumn *c = orientation == Qt::Horizontal ? columnInfo(section) : nullptr;
    if (c && role == Qt::DisplayRole)
        return blanked(section) ? QString() : c->title;
    if (c && role == Qt::TextAlignmentRole && c->centredTitle)
        return int(Qt::AlignCenter);
    return QIdentityProxyModel::headerData(section, orientation, role);
}

void GridColumnsModel::purchasePricesChanged()
{
    const int rows = rowCount();
    for (int column = 0; column < columnCount(); ++column) {
        const GridColumn *c = columnInfo(column);
        if (!c || !c->purchasePrice)
            continue;
        // With no rows, index(0, column) would be invalid, so only the header is signalled. The
        // footer repaints on that header signal.
        if (rows > 0)
            emit dataChanged(index(0, column), index(rows - 1, column));
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
}
