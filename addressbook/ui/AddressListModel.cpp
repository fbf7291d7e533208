/*
 * The model holds only the companies' order and a set of marked ids. The grid's text is read
 * lazily in pages of kPageSize rows through readListRows and kept in a page cache. setOrder swaps
 * the order inside a model reset, empties the cache and keeps only the marks of companies still
 * listed. data takes display text from the cache and colours marked rows. Marking one row or all
 * emits dataChanged so the view repaints, and markedIds returns the marks in list order.
 */
#include "addressbook/ui/AddressListModel.h"

#include <QBrush>

using namespace addressbook;

namespace {

// Rows read at once as the view scrolls, and how many such pages are kept.
constexpr int kPageSize = 100;
// When a page beyond this count is needed, the whole cache is dropped, not just one page.
constexpr int kCachedPages = 200;

} // namespace

AddressListModel::AddressListModel(Session &s, QObject *parent) : QAbstractTableModel(parent), m_s(s) {}

void AddressListModel::setOrder(ListOrder order)
{
    // The reset brackets the whole change, so a view never pairs cached pages of the old order
    // with the new one.
    beginResetModel();
    m_order = std::move(order);
    m_pages.clear();
    // Marks of companies no longer listed go.
    if (!m_marks.isEmpty()) {
        QSet<qint64> kept;
        for (qint64 id : std::as_const(m_order.ids))
            if (m_marks.contains(id))
                kept.insert(id);
        m_marks = std::move(kept);
    }
    endResetModel();
}

int AddressListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.ids.size());
}

int AddressListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(kListFields.size()); }

const ListRow *AddressListModel::row(int r) const
{
    if (r < 0 || r >= m_order.ids.size())
        return nullptr;
    // Row 250 falls on page 2, which covers rows 200–299; its ids are read in one query and the
    // row is entry 250 % 100 = 50 of that page.
    const int page = r / kPageSize;
    auto it = m_pages.constFind(page);
    if (it == m_pages.cend()) {
        if (m_pages.size() >= kCachedPages)
            m_pages.clear();
        // On the last page mid returns fewer ids; with 250 rows page 2 holds 50.
        const QList<qint64> ids = m_order.ids.mid(qsizetype(page) * kPageSize, kPageSize);
        const QHash<qint64, ListRow> read = readListRows(m_s, ids);
        QList<ListRow> rows;
        rows.reserve(ids.size());
        for (qint64 id : ids) {
            // A company deleted meanwhile shows an empty row.
            auto found = read.constFind(id);
            rows.append(found != read.cend() ? *found : ListRow{id, {}});
        }
        it = m_pages.insert(page, std::move(rows));
    }
    // The pointer points into the cache, and a later call that clears the cache leaves it
    // dangling, so callers use it at once.
    return &it->at(r % kPageSize);
}

QVariant AddressListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_order.ids.size())
        return {};
    const qint64 id = m_order.ids[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        if (const ListRow *r = row(index.row()))
            return r->values[size_t(index.column())];
        return {};
    case Qt::BackgroundRole:
        return m_marks.contains(id) ? QVariant(QBrush(Qt::gray)) : QVariant();
    case Qt::ForegroundRole:
        return m_marks.contains(id) ? QVariant(QBrush(Qt::white)) : QVariant();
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

// 0 means no company, so rowOf treats any id of 0 or below as absent.
qint64 AddressListModel::idAt(int row) const { return row >= 0 && row < m_order.ids.size() ? m_order.ids[row] : 0; }

int AddressListModel::rowOf(qint64 id) const { return id > 0 ? int(m_order.ids.indexOf(id)) : -1; }

int AddressListModel::find(const QString &text) const { return findPrefix(m_order, text); }

void AddressListModel::toggleMark(int row)
{
    const qint64 id = idAt(row);
    if (!id)
        return;
    // remove returns false when the id was not marked, so one call flips the mark either way.
    if (!m_marks.remove(id))
        m_marks.insert(id);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void AddressListModel::markAll(bool marked)
{
    // Unmarking when nothing is marked skips the repaint.
    if (!marked && m_marks.isEmpty())
        return;
    m_marks.clear();
    if (marked)
        m_marks = QSet<qint64>(m_order.ids.cbegin(), m_order.ids.cend());
    if (!m_order.ids.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QList<qint64> AddressListModel::markedIds() const
{
    QList<qint64> out;
    if (m_marks.isEmpty())
        return out;
    // The loop walks the order rather than the set, so the result follows list order.
    for (qint64 id : m_order.ids)
        if (m_marks.contains(id))
            out << id;
    return out;
}
