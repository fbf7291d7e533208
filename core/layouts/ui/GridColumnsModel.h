#pragma once
#include "core/layouts/GridLayouts.h"

#include <QIdentityProxyModel>

struct Session;

// Shows a source model under a grid's catalogue: catalogue titles, column colours, and blank
// purchase-price columns while purchase prices are hidden. The source names each column by its
// horizontal header text, as the SQL models do with the field names.
class GridColumnsModel : public QIdentityProxyModel
{
public:
    GridColumnsModel(Session &session, Grid grid, QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The catalogue column shown in a model column; nullptr when the catalogue has none.
    const GridColumn *columnInfo(int column) const;
    // Model column of a field (any case); -1 when the source has none.
    int columnOf(const QString &field) const;
    // True while the column's values, title and footer are hidden.
    bool blanked(int column) const;
    // Repaints the purchase-price columns after the visibility flag changed.
    void purchasePricesChanged();

private:
    const QList<const GridColumn *> &infos() const;

    Session &m_session;
    Grid m_grid;
    mutable QList<const GridColumn *> m_infos;
    mutable bool m_dirty = true;
    QList<QMetaObject::Connection> m_connections;
};
