#include "pricelist/PriceListModels.h"

#include "core/db/Database.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QSqlQuery>

namespace pricelist {

namespace {

constexpr int kPageSize = 100;
constexpr int kCachedPages = 200;
// Marked items put in order by one statement up to this many; more are picked from the list.
constexpr int kMarksInOneStatement = 500;

const QColor kMarkedBackground(192, 192, 192);

struct Field
{
    QString name;
    bool text;
    bool sortable;
};

// In the order of the price-list items' grid catalogue.
const QList<Field> &itemFields()
{
    static const QList<Field> f = {
        {QStringLiteral("Popis"), true, true},       {QStringLiteral("Katalog"), true, true},
        {QStringLiteral("PrCenaBDPH"), false, true}, {QStringLiteral("PrCenaSDPH"), false, true},
        {QStringLiteral("Zkratka"), true, true},     {QStringLiteral("PLU"), true, true},
        {QStringLiteral("TextMJ"), true, false},     {QStringLiteral("NakCena"), false, false},
        {QStringLiteral("SazbaDPH"), false, false},  {QStringLiteral("BarCode"), true, true},
        {QStringLiteral("Dostupnost"), true, false},
    };
    return f;
}

int sortColumn(const QString &field)
{
    const QList<Field> &f = itemFields();
    for (int i = 0; i < f.size(); ++i)
        if (f[i].sortable && f[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The column as compared in the list's order.
QString sortExpression(int column)
{
    const Field &f = itemFields()[column];
    return f.text ? f.name + QStringLiteral(" COLLATE CZECH") : f.name;
}

QString formatted(const QVariant &v, int column)
{
    if (v.isNull())
        return {};
    const QString &name = itemFields()[column].name;
    if (name == QLatin1String("Dostupnost"))
        return v.toString().toUpper();
    if (name == QLatin1String("SazbaDPH"))
        return QLocale().toString(v.toDouble(), 'g', 15);
    if (!itemFields()[column].text)
        return QLocale().toString(v.toDouble(), 'f', 2);
    return v.toString();
}

} // namespace

void RowMarks::toggle(qint64 id)
{
    if (!m_ids.remove(id))
        m_ids.insert(id);
}

// ---------------------------------------------------------------------------------------------

ItemListModel::ItemListModel(Database &db, QObject *parent) : QAbstractTableModel(parent), m_db(db) {}

const QStringList &ItemListModel::fields()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Field &f : itemFields())
            n << f.name;
        return n;
    }();
    return names;
}

bool ItemListModel::sortable(const QString &field) { return sortColumn(field) >= 0; }

QString ItemListModel::where() const
{
    QString w = m_scope.group ? QStringLiteral("Skupina = :LSkupina") : QStringLiteral("Sklad = :LSklad");
    if (!m_scope.filter.isEmpty())
        w += QStringLiteral(" AND ") + m_scope.filter.sql;
    return w;
}

QVariantMap ItemListModel::params() const
{
    QVariantMap p = m_scope.filter.params;
    if (m_scope.group)
        p.insert(QStringLiteral("LSkupina"), m_scope.group);
    else
        p.insert(QStringLiteral("LSklad"), m_scope.sheet);
    return p;
}

QString ItemListModel::orderBy() const
{
    return m_sortColumn < 0 ? QStringLiteral("ID") : sortExpression(m_sortColumn) + QStringLiteral(", ID");
}

void ItemListModel::load(const Scope &scope, const QString &sortField)
{
    beginResetModel();
    m_scope = scope;
    m_sort = sortField;
    m_sortColumn = sortColumn(sortField);
    m_pages.clear();
    m_count = scope.sheet || scope.group
        ? int(m_db.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE ") + where(), params()).toLongLong())
        : 0;
    endResetModel();
}

void ItemListModel::setSortField(const QString &field) { load(m_scope, field); }

void ItemListModel::reload() { load(m_scope, m_sort); }

int ItemListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_count; }

int ItemListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(itemFields().size());
}

void ItemListModel::fetchPage(int page) const
{
    if (m_pages.size() >= kCachedPages)
        m_pages.clear();
    QVariantMap p = params();
    p.insert(QStringLiteral("Limit"), kPageSize);
    p.insert(QStringLiteral("Offset"), qint64(page) * kPageSize);
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ID, Skupina, Chyba, %1 FROM Zasoby WHERE %2 ORDER BY %3 "
                                            "LIMIT :Limit OFFSET :Offset")
                                 .arg(fields().join(QStringLiteral(", ")), where(), orderBy()),
                             p);
    QList<Row> rows;
    rows.reserve(kPageSize);
    const int columns = int(itemFields().size());
    while (q.next()) {
        Row r;
        r.id = q.value(0).toLongLong();
        r.group = q.value(1).toLongLong();
        r.chyba = q.value(2).toBool();
        r.values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            r.values.append(q.value(3 + c));
        rows.append(r);
    }
    m_pages.insert(page, rows);
}

const ItemListModel::Row *ItemListModel::row(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const int page = row / kPageSize;
    auto it = m_pages.constFind(page);
    if (it == m_pages.cend()) {
        fetchPage(page);
        it = m_pages.constFind(page);
    }
    const int offset = row % kPageSize;
    return offset < it->size() ? &it->at(offset) : nullptr;
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    const Row *r = index.isValid() ? row(index.row()) : nullptr;
    if (!r)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return formatted(r->values.value(index.column()), index.column());
    case Qt::TextAlignmentRole:
        return itemFields()[index.column()].text ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                 : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return r->chyba ? QVariant(QColor(Qt::red)) : QVariant();
    case Qt::FontRole:
        if (r->chyba) {
            QFont f;
            f.setStrikeOut(true);
            return f;
        }
        return {};
    case Qt::BackgroundRole:
        return m_marks.contains(r->id) ? QVariant(kMarkedBackground) : QVariant();
    case IdRole:
        return r->id;
    case MarkedRole:
        return m_marks.contains(r->id);
    case ChybaRole:
        return r->chyba;
    case GroupIdRole:
        return r->group;
    default:
        return {};
    }
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < itemFields().size())
        return itemFields()[section].name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

qint64 ItemListModel::idAt(int r) const
{
    const Row *found = row(r);
    return found ? found->id : 0;
}

int ItemListModel::rowOf(qint64 id) const
{
    if (id <= 0 || m_count == 0)
        return -1;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        for (int i = 0; i < it->size(); ++i)
            if (it->at(i).id == id)
                return it.key() * kPageSize + i;

    QVariantMap p = params();
    p.insert(QStringLiteral("RId"), id);
    const QString w = where();
    const auto count = [&](const QString &condition) {
        return m_db.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE %1 AND %2").arg(w, condition), p).toLongLong();
    };
    if (m_sortColumn < 0) {
        if (!m_db.scalar(QStringLiteral("SELECT ID FROM Zasoby WHERE ID = :RId AND ") + w, p).isValid())
            return -1;
        return int(count(QStringLiteral("ID < :RId")));
    }
    const QString column = itemFields()[m_sortColumn].name;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT %1 FROM Zasoby WHERE ID = :RId AND %2").arg(column, w), p);
    if (!q.next())
        return -1;
    const QVariant value = q.value(0);
    q.finish();
    // NULL sorts first; equal values by ID, as the list's order and its index have them.
    if (value.isNull())
        return int(count(column + QStringLiteral(" IS NULL AND ID < :RId")));
    p.insert(QStringLiteral("RValue"), value);
    const QString expr = sortExpression(m_sortColumn);
    return int(count(column + QStringLiteral(" IS NULL")) + count(expr + QStringLiteral(" < :RValue"))
               + count(expr + QStringLiteral(" = :RValue AND ID < :RId")));
}

int ItemListModel::findPrefix(const QString &text) const
{
    if (m_sortColumn < 0 || text.isEmpty() || m_count == 0)
        return -1;
    const Field &f = itemFields()[m_sortColumn];
    QVariantMap p = params();
    if (f.text) {
        // Lower case sorts first among the case variants of a text, so every value beginning
        // with the text in any case lies at or after it.
        p.insert(QStringLiteral("RValue"), text.toLower());
    } else {
        bool ok = false;
        const double number = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        if (!ok)
            return -1;
        p.insert(QStringLiteral("RValue"), number);
    }
    const QString expr = sortExpression(m_sortColumn);
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ID, %1 FROM Zasoby WHERE %2 AND %3 >= :RValue ORDER BY %4 LIMIT 1")
                                 .arg(f.name, where(), expr, orderBy()),
                             p);
    if (!q.next())
        return -1;
    const qint64 id = q.value(0).toLongLong();
    if (f.text && !q.value(1).toString().toCaseFolded().startsWith(text.toCaseFolded()))
        return -1;
    q.finish();
    return rowOf(id);
}

void ItemListModel::toggleMark(int r)
{
    const qint64 id = idAt(r);
    if (!id)
        return;
    m_marks.toggle(id);
    emit dataChanged(index(r, 0), index(r, columnCount() - 1), {Qt::BackgroundRole, MarkedRole});
    emit marksChanged();
}

void ItemListModel::markAll()
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ID FROM Zasoby WHERE ") + where(), params());
    while (q.next())
        m_marks.insert(q.value(0).toLongLong());
    if (m_count)
        emit dataChanged(index(0, 0), index(m_count - 1, columnCount() - 1), {Qt::BackgroundRole, MarkedRole});
    emit marksChanged();
}

void ItemListModel::clearMarks()
{
    if (m_marks.isEmpty())
        return;
    m_marks.clear();
    if (m_count)
        emit dataChanged(index(0, 0), index(m_count - 1, columnCount() - 1), {Qt::BackgroundRole, MarkedRole});
    emit marksChanged();
}

QList<qint64> ItemListModel::markedInListOrder() const
{
    QList<qint64> out;
    if (m_marks.isEmpty() || m_count == 0)
        return out;
    QVariantMap p = params();
    QString sql = QStringLiteral("SELECT ID FROM Zasoby WHERE ") + where();
    const bool few = m_marks.size() <= kMarksInOneStatement;
    if (few) {
        QStringList names;
        int i = 0;
        for (qint64 id : m_marks.ids()) {
            const QString name = QStringLiteral("M%1").arg(i++);
            names << QLatin1Char(':') + name;
            p.insert(name, id);
        }
        sql += QStringLiteral(" AND ID IN (%1)").arg(names.join(QStringLiteral(", ")));
    }
    QSqlQuery q = m_db.query(sql + QStringLiteral(" ORDER BY ") + orderBy(), p);
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (few || m_marks.contains(id))
            out.append(id);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

GroupListModel::GroupListModel(Database &db, QObject *parent) : QAbstractTableModel(parent), m_db(db) {}

void GroupListModel::load(qint64 sheet, const QString &sortField)
{
    beginResetModel();
    m_sheet = sheet;
    m_sort = sortField;
    m_groups.clear();
    const QString order = sortField.compare(QLatin1String("KOD"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("Kod COLLATE CZECH, ID")
        : sortField.compare(QLatin1String("NAZEV"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Nazev COLLATE CZECH, ID")
                                                                             : QStringLiteral("ID");
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ID, Nazev, Kod, Zakladni FROM Skupiny WHERE Sklad = :Sklad ORDER BY ") + order,
                             {{QStringLiteral("Sklad"), sheet}});
    while (q.next())
        m_groups.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toBool()});
    // Marks of groups that are gone go with them.
    RowMarks kept;
    for (const Group &g : std::as_const(m_groups))
        if (m_marks.contains(g.id))
            kept.insert(g.id);
    m_marks = kept;
    endResetModel();
}

int GroupListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_groups.size()); }

int GroupListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant GroupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_groups.size())
        return {};
    const Group &g = m_groups[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? g.Nazev : g.Kod;
    case Qt::BackgroundRole:
        return m_marks.contains(g.id) ? QVariant(kMarkedBackground) : QVariant();
    case IdRole:
        return g.id;
    case MarkedRole:
        return m_marks.contains(g.id);
    case BasicRole:
        return g.Zakladni;
    default:
        return {};
    }
}

QVariant GroupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && (section == 0 || section == 1))
        return section == 0 ? QStringLiteral("Nazev") : QStringLiteral("Kod");
    return QAbstractTableModel::headerData(section, orientation, role);
}

int GroupListModel::rowOf(qint64 id) const
{
    for (int i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].id == id)
            return i;
    return -1;
}

int GroupListModel::findPrefix(const QString &text) const
{
    const bool byCode = m_sort.compare(QLatin1String("KOD"), Qt::CaseInsensitive) == 0;
    if (text.isEmpty() || (!byCode && m_sort.compare(QLatin1String("NAZEV"), Qt::CaseInsensitive) != 0))
        return -1;
    const QString folded = text.toCaseFolded();
    for (int i = 0; i < m_groups.size(); ++i)
        if ((byCode ? m_groups[i].Kod : m_groups[i].Nazev).toCaseFolded().startsWith(folded))
            return i;
    return -1;
}

void GroupListModel::toggleMark(int row)
{
    const qint64 id = idAt(row);
    if (!id)
        return;
    m_marks.toggle(id);
    emit dataChanged(index(row, 0), index(row, 1), {Qt::BackgroundRole, MarkedRole});
    emit marksChanged();
}

void GroupListModel::clearMarks()
{
    if (m_marks.isEmpty())
        return;
    m_marks.clear();
    if (!m_groups.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_groups.size()) - 1, 1), {Qt::BackgroundRole, MarkedRole});
    emit marksChanged();
}

QList<qint64> GroupListModel::markedInListOrder() const
{
    QList<qint64> out;
    for (const Group &g : m_groups)
        if (m_marks.contains(g.id))
            out.append(g.id);
    return out;
}

} // namespace pricelist
