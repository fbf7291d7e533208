#include "addressbook/ui/AddressListModel.h"

#include <QBrush>

using namespace addressbook;

void AddressListModel::setRows(QList<ListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_rowOf.clear();
    m_rowOf.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        m_rowOf.insert(m_rows[i].id, i);
    // Marks of companies no longer listed go.
    for (auto it = m_marks.begin(); it != m_marks.end();)
        it = m_rowOf.contains(*it) ? std::next(it) : m_marks.erase(it);
    endResetModel();
}

int AddressListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int AddressListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(kListFields.size()); }

QVariant AddressListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const ListRow &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.values[size_t(index.column())];
    case Qt::BackgroundRole:
        return m_marks.contains(row.id) ? QVariant(QBrush(Qt::gray)) : QVariant();
    case Qt::ForegroundRole:
        return m_marks.contains(row.id) ? QVariant(QBrush(Qt::white)) : QVariant();
    default:
        return {};
    }
}

QVariant AddressListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(kListFields.size()))
        return kListFields[size_t(section)];
    return QAbstractTableModel::headerData(section, orientation, role);
}

qint64 AddressListModel::idAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row].id : 0; }

int AddressListModel::rowOf(qint64 id) const { return m_rowOf.value(id, -1); }

int AddressListModel::find(int field, const QString &text) const
{
    return findPrefix(m_rows, field, text);
}

void AddressListModel::toggleMark(int row)
{
    const qint64 id = idAt(row);
    if (!id)
        return;
    if (!m_marks.remove(id))
        m_marks.insert(id);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void AddressListModel::markAll(bool marked)
{
    m_marks.clear();
    if (marked)
        for (const ListRow &r : std::as_const(m_rows))
            m_marks.insert(r.id);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QList<qint64> AddressListModel::markedIds() const
{
    QList<qint64> out;
    for (const ListRow &r : m_rows)
        if (m_marks.contains(r.id))
            out << r.id;
    return out;
}
