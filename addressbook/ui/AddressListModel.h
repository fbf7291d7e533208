#pragma once
#include "addressbook/AddressBook.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>

// The address-book grid's rows in memory; columns are named by their field names for the grid's
// layout. Marked rows are drawn white on grey.
class AddressListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<addressbook::ListRow> rows);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    qint64 idAt(int row) const;
    int rowOf(qint64 id) const;  // -1 when the company is not in the list
    // The first row whose value in the field begins with the text (any case); -1 none.
    int find(int field, const QString &text) const;

    void toggleMark(int row);
    void markAll(bool marked);
    QList<qint64> markedIds() const;  // in list order
    int markedCount() const { return int(m_marks.size()); }

private:
    QList<addressbook::ListRow> m_rows;
    QHash<qint64, int> m_rowOf;
    QSet<qint64> m_marks;
};
