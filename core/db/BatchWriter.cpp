#include "core/db/BatchWriter.h"

#include "core/db/Database.h"
#include "core/db/Statement.h"

#include <QHash>
#include <QMutex>
#include <QSqlDriver>

namespace {

bool onServerConnection(Database &db)
{
    return db.handle().driver() && db.handle().driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

// Values per statement at most: the server's protocol counts a statement's parameters in 16 bits.
constexpr int kMaxParameters = 30000;

// The types of a table's columns by connection, database and table: asked once, since a save
// makes several writers on the same tables and every question is a round trip. A column the
// connection has not seen yet (added by a structure upgrade meanwhile) is asked again.
QMutex g_typesMutex;
QHash<QString, QHash<QString, QString>> g_types;

QString typesKey(Database &db, const QString &table)
{
    return db.handle().connectionName() + QLatin1Char('|') + db.path() + QLatin1Char('|') + table.toLower();
}

QString parameterName(int n) { return QStringLiteral(":v") + QString::number(n); }

QString castParameter(int n, const QString &type)
{
    return QStringLiteral("CAST(") + parameterName(n) + QStringLiteral(" AS ") + type + QLatin1Char(')');
}

// "(CAST(:v1 AS t1), ...), (...)" for rows of the given types, numbered from 1; with a leading
// ordinal per row when asked.
QString valueRows(const QStringList &types, int rows, bool ordinal)
{
    QString out;
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            out += QStringLiteral(", ");
        out += QLatin1Char('(');
        if (ordinal)
            out += QString::number(r + 1) + QStringLiteral(", ");
        for (int c = 0; c < types.size(); ++c) {
            if (c > 0)
                out += QStringLiteral(", ");
            out += castParameter(++n, types[c]);
        }
        out += QLatin1Char(')');
    }
    return out;
}

} // namespace

struct BatchWriterBase::Chunk {
    Chunk(Database &db, const QString &sql, int rowCount) : statement(db, sql), rows(rowCount) {}
    Statement statement;
    int rows;
};

BatchWriterBase::BatchWriterBase(Database &db, const QString &table, const QStringList &columns, int chunk)
    : m_db(db), m_table(table), m_columns(columns), m_server(onServerConnection(db))
{
    m_chunk = qBound(1, chunk, qMax(1, kMaxParameters / int(columns.size() + 1)));
}

BatchWriterBase::~BatchWriterBase() = default;

bool BatchWriterBase::failed(const QString &error)
{
    m_error = error.isEmpty() ? QStringLiteral("?") : error;
    m_pending.clear();
    m_pendingRows = 0;
    return false;
}

bool BatchWriterBase::typesKnown()
{
    if (!m_types.isEmpty())
        return true;
    const QString key = typesKey(m_db, m_table);
    QHash<QString, QString> known;
    {
        QMutexLocker lock(&g_typesMutex);
        known = g_types.value(key);
    }
    const auto complete = [&] {
        if (!known.contains(QStringLiteral("id")))
            return false;
        for (const QString &c : std::as_const(m_columns))
            if (!known.contains(c.toLower()))
                return false;
        return true;
    };
    if (!complete()) {
        // A value list in FROM or WITH takes no type from the table it is written into: each value
        // is cast to its column's type (else a NULL or a number would be taken for text).
        Statement q(m_db, QStringLiteral("SELECT lower(attname), format_type(atttypid, atttypmod) FROM pg_attribute "
                                         "WHERE attrelid = to_regclass(:Tabulka) AND attnum > 0 AND NOT attisdropped"));
        q.bindText(1, m_table);
        known.clear();
        while (q.next())
            known.insert(q.text(0), q.text(1));
        if (!q.ok())
            return failed(q.error());
        {
            QMutexLocker lock(&g_typesMutex);
            g_types.insert(key, known);
        }
        for (const QString &c : std::as_const(m_columns))
            if (!known.contains(c.toLower()))
                return failed(QStringLiteral("column %1.%2 does not exist").arg(m_table, c));
        if (!known.contains(QStringLiteral("id")))
            return failed(QStringLiteral("table %1 has no ID").arg(m_table));
    }
    m_types << known.value(QStringLiteral("id"));
    for (const QString &c : std::as_const(m_columns))
        m_types << known.value(c.toLower());
    return true;
}

// ---------------------------------------------------------------------------------------------

BatchInsert::BatchInsert(Database &db, const QString &table, const QStringList &columns, int chunk)
    : BatchWriterBase(db, table, columns, chunk)
{
    if (m_server)
        return;
    QStringList placeholders;
    for (int c = 1; c <= columns.size(); ++c)
        placeholders << parameterName(c);
    m_full = std::make_unique<Chunk>(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(table, columns.join(QStringLiteral(", ")),
                                                  placeholders.join(QStringLiteral(", "))),
                                     1);
    if (!m_full->statement.ok())
        failed(m_full->statement.error());
}

bool BatchInsert::add(const QVariantList &values)
{
    if (!ok())
        return false;
    if (values.size() != m_columns.size())
        return failed(QStringLiteral("%1 values for %2 columns").arg(values.size()).arg(m_columns.size()));
    if (!m_server) {
        Statement &q = m_full->statement;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i + 1, values[i]);
        if (!q.exec())
            return failed(q.error());
        m_ids << q.lastInsertId();
        return true;
    }
    m_pending += values;
    if (++m_pendingRows >= m_chunk)
        return send();
    return true;
}

bool BatchInsert::flush() { return !ok() ? false : m_pendingRows == 0 || send(); }

bool BatchInsert::send()
{
    if (!typesKnown())
        return false;
    const int rows = m_pendingRows;
    std::unique_ptr<Chunk> once;
    Chunk *chunk = m_full && m_full->rows == rows ? m_full.get() : nullptr;
    if (!chunk) {
        const QStringList types = m_types.mid(1);
        const QString columns = m_columns.join(QStringLiteral(", "));
        // The IDs are drawn from the table's identity in the rows' order and given back by that
        // order: the server promises no order for what an INSERT ... RETURNING gives back.
        const QString sql =
            QStringLiteral("WITH kv_rows (kv_n, %1) AS (VALUES %2), "
                           "kv_sequence AS (SELECT CAST(pg_get_serial_sequence(:Tabulka, 'id') AS regclass) AS kv_seq), "
                           "kv_new AS MATERIALIZED (SELECT kv_rows.*, nextval(kv_sequence.kv_seq) AS kv_id "
                           "FROM kv_rows CROSS JOIN kv_sequence ORDER BY kv_rows.kv_n), "
                           "kv_written AS (INSERT INTO %3 (ID, %1) SELECT kv_id, %1 FROM kv_new) "
                           "SELECT kv_id FROM kv_new ORDER BY kv_n")
                .arg(columns, valueRows(types, rows, true), m_table);
        once = std::make_unique<Chunk>(m_db, sql, rows);
        chunk = once.get();
    }
    Statement &q = chunk->statement;
    if (!q.ok())
        return failed(q.error());
    for (int i = 0; i < m_pending.size(); ++i)
        q.bindValue(i + 1, m_pending[i]);
    q.bindText(int(m_pending.size()) + 1, m_table);
    QList<qint64> ids;
    ids.reserve(rows);
    while (q.next())
        ids << q.integer(0);
    if (!q.ok())
        return failed(q.error());
    if (ids.size() != rows)
        return failed(QStringLiteral("%1 rows written of %2").arg(ids.size()).arg(rows));
    m_ids += ids;
    m_pending.clear();
    m_pendingRows = 0;
    if (once && rows == m_chunk)
        m_full = std::move(once);
    return true;
}

// ---------------------------------------------------------------------------------------------

BatchUpdate::BatchUpdate(Database &db, const QString &table, const QStringList &columns, int chunk)
    : BatchWriterBase(db, table, columns, chunk)
{
    if (m_server)
        return;
    QStringList assignments;
    for (int c = 0; c < columns.size(); ++c)
        assignments << columns[c] + QStringLiteral(" = ") + parameterName(c + 1);
    m_full = std::make_unique<Chunk>(db, QStringLiteral("UPDATE %1 SET %2 WHERE ID = %3")
                                             .arg(table, assignments.join(QStringLiteral(", ")),
                                                  parameterName(int(columns.size()) + 1)),
                                     1);
    if (!m_full->statement.ok())
        failed(m_full->statement.error());
}

bool BatchUpdate::add(qint64 id, const QVariantList &values)
{
    if (!ok())
        return false;
    if (values.size() != m_columns.size())
        return failed(QStringLiteral("%1 values for %2 columns").arg(values.size()).arg(m_columns.size()));
    if (!m_server) {
        Statement &q = m_full->statement;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i + 1, values[i]);
        q.bindInteger(int(values.size()) + 1, id);
        if (!q.exec())
            return failed(q.error());
        if (q.changes() == 0)
            ++m_missing;
        return true;
    }
    // One statement changes a row once, with whichever of its value rows: the earlier values go
    // first.
    if (m_pendingIds.contains(id) && !send())
        return false;
    m_pendingIds.insert(id);
    m_pending << qlonglong(id);
    m_pending += values;
    if (++m_pendingRows >= m_chunk)
        return send();
    return true;
}

bool BatchUpdate::flush() { return !ok() ? false : m_pendingRows == 0 || send(); }

bool BatchUpdate::send()
{
    if (!typesKnown())
        return false;
    const int rows = m_pendingRows;
    std::unique_ptr<Chunk> once;
    Chunk *chunk = m_full && m_full->rows == rows ? m_full.get() : nullptr;
    if (!chunk) {
        QStringList assignments;
        for (const QString &c : std::as_const(m_columns))
            assignments << c + QStringLiteral(" = kv_rows.") + c;
        const QString sql = QStringLiteral("UPDATE %1 SET %2 FROM (VALUES %3) AS kv_rows (kv_id, %4) WHERE %1.ID = kv_rows.kv_id")
                                .arg(m_table, assignments.join(QStringLiteral(", ")), valueRows(m_types, rows, false),
                                     m_columns.join(QStringLiteral(", ")));
        once = std::make_unique<Chunk>(m_db, sql, rows);
        chunk = once.get();
    }
    Statement &q = chunk->statement;
    if (!q.ok())
        return failed(q.error());
    for (int i = 0; i < m_pending.size(); ++i)
        q.bindValue(i + 1, m_pending[i]);
    if (!q.exec())
        return failed(q.error());
    m_missing += rows - q.changes();
    m_pending.clear();
    m_pendingIds.clear();
    m_pendingRows = 0;
    if (once && rows == m_chunk)
        m_full = std::move(once);
    return true;
}
