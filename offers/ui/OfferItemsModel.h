#pragma once
#include "offers/OfferData.h"

#include <QAbstractTableModel>
#include <QIcon>

// The items of an open offer as the items grid shows them. Columns are named by their field
// (horizontal header text) for the grid layout binder: the marker columns Empty1..Empty3 ("C"
// price-list item, "N" cost item, "I" locked item), then every column of the catalogue.
class OfferItemsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit OfferItemsModel(QList<offers::OfferItem> &items, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString field(int column) const { return m_fields.value(column); }
    int columnOf(const QString &field) const;
    // The text a cell shows (what the search compares).
    QString text(int row, int column) const;

    // After the items changed.
    void reload();
    void rowsChanged(int first, int last);

private:
    QList<offers::OfferItem> &m_items;
    QStringList m_fields;
    QIcon m_priceList, m_cost, m_locked;
};
