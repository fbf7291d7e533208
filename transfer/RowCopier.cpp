/*
 * Builds the statements and helpers that copy rows of the address-book and price-list tables from
 * one database into another. sharedColumns keeps the target's columns that the source also has;
 * SourceRows reads ID plus those columns, so result column 0 is ID and column i + 1 is the i-th
 * column. RowWriter prepares one INSERT and one full UPDATE up front. Each writer column binds
 * from the source result column given at the same index in sourceColumns, or NULL at -1, and
 * values set with replace() are bound last. changedColumns compares a source row with a local row
 * read through findStatement and yields a bitmask; updateColumns runs a cached UPDATE of just
 * those columns.
 */
#include "transfer/RowCopier.h"

#include "core/db/Database.h"


#include <algorithm>

namespace transfer {

const QStringList &addressTables()
{
    static const QStringList tables = {QStringLiteral("Adresar"), QStringLiteral("Kontakty")};
    return tables;
}

const QStringList &priceListTables()
{
    static const QStringList tables = {QStringLiteral("CenHlad"), QStringLiteral("CenSkup"), QStringLiteral("CenSkupPol"),
                                       QStringLiteral("Sklady"),  QStringLiteral("Skupiny"), QStringLiteral("Zasoby")};
    return tables;
}

bool isPackageTable(const QString &table) { return addressTables().contains(table) || priceListTables().contains(table); }

// For columns {ID, Nazev} on table T this gives "INSERT INTO T (ID, Nazev) VALUES (:ID, :Nazev)",
// with every parameter named after its column.
QString insertStatement(const QString &table, const QStringList &columns)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
        .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
}

// For {Nazev, Ulice} this gives "UPDATE T SET Nazev = :Nazev, Ulice = :Ulice WHERE ID = :ID";
// callers pass the columns without ID.
QString updateStatement(const QString &table, const QStringList &columns)
{
    QStringList assignments;
    assignments.reserve(columns.size());
    for (const QString &c : columns)
        assignments << c + QStringLiteral(" = :") + c;
    return QStringLiteral("UPDATE %1 SET %2 WHERE ID = :ID").arg(table, assignments.join(QStringLiteral(", ")));
}

// The match ignores case, so "id" and "Id" are dropped too.
QStringList withoutId(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        if (c.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            out << c;
    return out;
}

QStringList sharedColumns(Database &target, Database &source, const QString &table)
{
    // Any table outside the two packages gets no columns, and so nothing to copy.
    if (!isPackageTable(table))
        return {};
    const QStringList other = columnNames(source, table);
    QStringList columns;
    for (const QString &name : columnNames(target, table)) {
        // Only names of the program's own table go into a statement; the other side just has to
        // have a column of that name.
        if (other.contains(name, Qt::CaseInsensitive))
            columns << name;
    }
    return columns;
}

namespace {

// ID always comes first, ahead of the given columns: {Nazev} with order "ID" gives "SELECT ID,
// Nazev FROM T ORDER BY ID".
QString selectStatement(const QString &table, const QStringList &columns, const QString &condition, const QString &order)
{
    return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
        .arg((QStringList{QStringLiteral("ID")} + columns).join(QStringLiteral(", ")), table,
             condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition, order);
}

} // namespace

// m_rows is built from m_columns, so m_columns must be declared before it in the class for the
// initialisation order to hold.
SourceRows::SourceRows(Database &db, const QString &table, const QStringList &columns, const QString &condition,
                       const QString &order)
    : m_columns(withoutId(columns)), m_rows(db, selectStatement(table, m_columns, condition, order))
{
}

// Result-column index for a name, ignoring case: ID is 0, and with columns {Nazev, Ulice} "ulice"
// is 2; -1 when it is absent.
int SourceRows::column(const QString &name) const
{
    if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
        return 0;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    return -1;
}

// m_insertParams and m_updateParams hold one slot per column in m_columns; the ID slot of the
// update is 0, so bindAll skips it, and the row ID is bound to WHERE instead.
RowWriter::RowWriter(Database &db, const QString &table, const QStringList &columns)
    : m_db(db), m_table(table), m_columns(columns), m_insert(db, insertStatement(table, columns)), m_update(db, updateStatement(table, withoutId(columns)))
{
    for (const QString &c : m_columns) {
        m_insertParams.push_back(m_insert.parameter(c));
        m_updateParams.push_back(c.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ? 0 : m_update.parameter(c));
    }
    m_updateId = m_update.parameter(QStringLiteral("ID"));
}

// Reports the insert's error first, then the update's, then the last partial update's.
QString RowWriter::error() const
{
    if (!m_insert.error().isEmpty())
        return m_insert.error();
    return !m_update.error().isEmpty() ? m_update.error() : m_partialError;
}

// Fixes an integer for a column on every later write; calling it again for the same column
// replaces the value, and an unknown column is ignored.
void RowWriter::replace(const QString &column, qint64 value)
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(column, Qt::CaseInsensitive) != 0)
            continue;
        for (auto &r : m_replaced)
            if (r.first == i) {
                r.second = value;
                return;
            }
        m_replaced.emplace_back(i, value);
        return;
    }
}

void RowWriter::bindAll(Statement &st, const std::vector<int> &params, const Statement &source,
                        const std::vector<int> &sourceColumns)
{
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i] <= 0)
            continue;
        // A sourceColumns shorter than the column list binds NULL to the remaining columns.
        const int from = i < sourceColumns.size() ? sourceColumns[i] : -1;
        if (from >= 0)
            st.bindColumn(params[i], source, from);
        else
            st.bindNull(params[i]);
    }
    // Bound after the source values, so a replaced value always wins.
    for (const auto &r : m_replaced)
        st.bindInteger(params[size_t(r.first)], r.second);
}

bool RowWriter::insert(const Statement &source, const std::vector<int> &sourceColumns)
{
    bindAll(m_insert, m_insertParams, source, sourceColumns);
    return m_insert.exec();
}

bool RowWriter::update(const Statement &source, const std::vector<int> &sourceColumns, qint64 id)
{
    bindAll(m_update, m_updateParams, source, sourceColumns);
    m_update.bindInteger(m_updateId, id);
    return m_update.exec();
}

qint64 RowWriter::lastInsertId() const { return m_insert.lastInsertId(); }

// The result lays out like SourceRows, with ID at 0 and column i at i + 1, which changedColumns
// relies on; a key of Nazev gives "... WHERE Nazev = :Nazev".
QString RowWriter::findStatement(const QString &key) const
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :%3")
        .arg((QStringList{QStringLiteral("ID")} + m_columns).join(QStringLiteral(", ")), m_table, key);
}

quint64 RowWriter::changedColumns(const Statement &source, const std::vector<int> &sourceColumns, const Statement &local) const
{
    // A mask has only 64 bits, so a wider table reports every column as changed.
    if (m_columns.size() > 64)
        return ~quint64(0);
    quint64 changed = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        bool same;
        const auto replaced = std::find_if(m_replaced.begin(), m_replaced.end(), [i](const auto &r) { return r.first == i; });
        const int from = size_t(i) < sourceColumns.size() ? sourceColumns[size_t(i)] : -1;
        // Bit i is set when column i differs; for {Nazev, Ulice, Psc} with only Ulice differing
        // the result is 2.
        if (replaced != m_replaced.end())
            same = local.holdsInteger(i + 1, replaced->second);
        else if (from < 0)
            same = local.isNull(i + 1);
        else
            same = source.sameValue(from, local, i + 1);
        if (!same)
            changed |= quint64(1) << i;
    }
    return changed;
}

RowWriter::Partial &RowWriter::partial(quint64 columns)
{
    // One prepared UPDATE is cached per distinct mask, so a repeated set of changed columns reuses
    // its statement.
    std::shared_ptr<Partial> &p = m_partials[columns];
    if (!p) {
        p = std::make_shared<Partial>();
        QStringList names;
        for (int i = 0; i < m_columns.size(); ++i)
            if (columns & (quint64(1) << i))
                names << m_columns[i];
        p->statement = std::make_unique<Statement>(m_db, updateStatement(m_table, names));
        for (int i = 0; i < m_columns.size(); ++i)
            p->params.push_back(columns & (quint64(1) << i) ? p->statement->parameter(m_columns[i]) : 0);
        p->id = p->statement->parameter(QStringLiteral("ID"));
    }
    return *p;
}

bool RowWriter::updateColumns(const Statement &source, const std::vector<int> &sourceColumns, qint64 id, quint64 columns)
{
    // An empty mask means nothing changed, and it counts as success without touching the database.
    if (columns == 0)
        return true;
    // Falls back to the full update when the mask cannot describe the columns: more than 64 of
    // them, or an ID among them in any case.
    if (m_columns.size() > 64 || withoutId(m_columns).size() != m_columns.size())
        return update(source, sourceColumns, id);
    Partial &p = partial(columns);
    for (size_t i = 0; i < p.params.size(); ++i) {
        if (p.params[i] <= 0)
            continue;
        const int from = i < sourceColumns.size() ? sourceColumns[i] : -1;
        if (from >= 0)
            p.statement->bindColumn(p.params[i], source, from);
        else
            p.statement->bindNull(p.params[i]);
    }
    for (const auto &r : m_replaced)
        p.statement->bindInteger(p.params[size_t(r.first)], r.second);
    p.statement->bindInteger(p.id, id);
    if (p.statement->exec())
        return true;
    // Kept so that error() can still report the failure after the partial statement has been run
    // again.
    m_partialError = p.statement->error();
    return false;
}

} // namespace transfer
