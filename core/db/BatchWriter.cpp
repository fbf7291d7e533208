/*
 * Writes many rows of one table inside the caller's transaction. With a non-PostgreSQL driver each
 * add() runs a prepared per-row statement at once. On PostgreSQL rows collect in m_pending until
 * the chunk is full or flush() is called. send() then learns the column types, kept in a
 * process-wide cache guarded by a mutex, and has the subclass build one statement with a text
 * array parameter per column, run behind a savepoint. If that fails, send() replays the chunk row
 * by row to find the failing row and writes again the rows before it. BatchInsert, BatchDelete and
 * BatchUpdate supply the row width, the statement and how it is run. Any failure stores the error
 * and drops pending rows, and ok() then stops every further add() and flush().
 */
#include "core/db/BatchWriter.h"

#include "core/db/Database.h"
#include "core/db/Statement.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlQuery>

#include <cmath>

namespace {

bool onServerConnection(Database &db)
{
    // A connection without a driver counts as not being on the server.
    return db.handle().driver() && db.handle().driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

// The types of a table's columns by connection, database and table: asked once, since a save
// makes several writers on the same tables and every question is a round trip. A column the
// connection has not seen yet (added by a structure upgrade meanwhile) is asked again.
QMutex g_typesMutex;
// Maps each typesKey to the lower-cased column names of the table and their type text from
// format_type.
QHash<QString, QHash<QString, QString>> g_types;

QString typesKey(Database &db, const QString &table)
{
    // The table part is lower-cased, so "Items" and "ITEMS" on the same connection and path share
    // one cache entry.
    return db.handle().connectionName() + QLatin1Char('|') + db.path() + QLatin1Char('|') + table.toLower();
}

QString parameterName(int n) { return QStringLiteral(":v") + QString::number(n); }

bool isIntegerType(const QString &type)
{
    // Only these three count as integers. A type such as "numeric(12,2)" gets fractional doubles
    // written as they are.
    return type == QLatin1String("bigint") || type == QLatin1String("integer") || type == QLatin1String("smallint");
}

// One value as an element of an array's text form, as Statement binds it: NULL bare, anything
// else in double quotes with '"' and '\' escaped, so no value can end the element or the array.
// A number for an integer column is rounded as the server rounds a number it is given there.
void appendElement(QString &out, const QVariant &v, bool integerColumn)
{
    if (!v.isValid() || v.isNull()) {
        // A bare NULL element is the array's null; quoted it would be the four-letter text.
        out += QLatin1String("NULL");
        return;
    }
    QString text;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        // Integers are written unquoted; a true bool becomes 1.
        out += QString::number(v.toLongLong());
        return;
    case QMetaType::ULongLong:
        out += QString::number(v.toULongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            out += QLatin1String("NaN");
        else if (std::isinf(d))
            out += d < 0 ? QLatin1String("-Infinity") : QLatin1String("Infinity");
        else if (integerColumn)
            out += QString::number(qint64(std::llround(d)));
        else
            out += QString::number(d, 'g', QLocale::FloatingPointShortest);
        return;
    }
    case QMetaType::QDateTime:
        text = QString::fromUtf8(Statement::dateTimeText(v.toDateTime()));
        break;
    case QMetaType::QByteArray:
        // Bytes go in the hex text form: 0x01 0xFF become \x01ff, and the escape loop below
        // doubles its backslash inside the quotes.
        text = QStringLiteral("\\x") + QString::fromLatin1(v.toByteArray().toHex());
        break;
    default:
        text = v.toString();
    }
    out += QLatin1Char('"');
    for (const QChar c : std::as_const(text)) {
        // Example: the value a"b becomes "a\"b".
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
}

} // namespace

// A chunk below 1 is raised to 1, which sends each row as soon as it is collected.
BatchWriterBase::BatchWriterBase(Database &db, const QString &table, const QStringList &columns, int chunk)
    : m_db(db), m_table(table), m_columns(columns), m_server(onServerConnection(db)), m_chunk(qMax(1, chunk))
{
}

BatchWriterBase::~BatchWriterBase() = default;

bool BatchWriterBase::failed(const QString &error)
{
    // ok() tests for an empty m_error, so an empty message is replaced to keep the writer marked
    // failed. Pending rows are dropped because they will never be sent.
    m_error = error.isEmpty() ? QStringLiteral("?") : error;
    clearPending();
    return false;
}

bool BatchWriterBase::fits(const QVariantList &values)
{
    // Example: 3 values for 4 columns fail the writer with "3 values for 4 columns".
    return values.size() == m_columns.size()
        || failed(QStringLiteral("%1 values for %2 columns").arg(values.size()).arg(m_columns.size()));
}

bool BatchWriterBase::writeRow(const QVariantList &values, std::optional<qint64> id)
{
    Statement &q = *m_statement;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i + 1, values[i]);
    if (id)
        q.bindInteger(int(values.size()) + 1, *id);
    if (!q.exec()) {
        // Every earlier row has succeeded, so m_sent is this row's index in add() order.
        m_failedRow = m_sent;
        return failed(q.error());
    }
    ++m_sent;
    return true;
}

void BatchWriterBase::clearPending()
{
    m_pending.clear();
    m_pendingIds.clear();
    m_pendingRows = 0;
}

bool BatchWriterBase::prepared(const QString &sql)
{
    // The statement is made only once; send() resets it when a fresh one is needed.
    if (!m_statement)
        m_statement = std::make_unique<Statement>(m_db, sql);
    return m_statement->ok() || failed(m_statement->error());
}

bool BatchWriterBase::collected()
{
    ++m_pendingRows;
    // With a chunk of 1000, rows 1 to 999 only collect and the 1000th sends the chunk.
    return m_pendingRows < m_chunk || send();
}

bool BatchWriterBase::savepoint(const char *sql)
{
    QSqlQuery q(m_db.handle());
    // False when the server rejects the savepoint, which send() takes to mean no surrounding
    // transaction.
    return q.exec(QLatin1String(sql));
}

bool BatchWriterBase::send()
{
    // The types come first because the chunk statement casts each array to its column's type.
    if (!typesKnown())
        return false;
    const QString sql = chunkStatement();
    if (!prepared(sql))
        return false;
    const int rows = m_pendingRows;
    // Outside a transaction there is nothing to go back to; the writers run inside one.
    const bool guarded = savepoint("SAVEPOINT kv_batch");
    if (run(0, rows, true)) {
        if (guarded)
            savepoint("RELEASE SAVEPOINT kv_batch");
        m_sent += rows;
        clearPending();
        return true;
    }
    // m_runError holds a failure the statement did not report itself, such as BatchInsert getting
    // fewer IDs than rows.
    const QString error = m_runError.isEmpty() ? m_statement->error() : m_runError;
    if (!guarded)
        return failed(error);
    // Which row failed, and the rows before it written as separate statements would have left
    // them. A failed statement stays failed: a new one for every try.
    int bad = rows;
    savepoint("ROLLBACK TO SAVEPOINT kv_batch");
    for (int r = 0; r < rows; ++r) {
        m_statement.reset();
        if (!prepared(sql))
            return false;
        // keep is false during the search, so no IDs or missing rows are counted for rows that are
        // about to be rolled back.
        if (!run(r, 1, false)) {
            bad = r;
            break;
        }
    }
    // Undoes the rows that succeeded one by one during the search.
    savepoint("ROLLBACK TO SAVEPOINT kv_batch");
    m_statement.reset();
    // Example: 5 rows with row 3 failing; rows 0 to 2 are sent again as one chunk and counted.
    // With bad 0 nothing precedes the failing row, and with bad equal to rows nothing is written
    // again.
    if (bad > 0 && bad < rows && prepared(sql) && run(0, bad, true))
        m_sent += bad;
    savepoint("RELEASE SAVEPOINT kv_batch");
    // After rows 0 to 2 above, m_sent equals the failing row's index in add() order. When no
    // single row failed, failedRow() reports -1.
    m_failedRow = bad < rows ? m_sent : -1;
    return failed(error);
}

bool BatchWriterBase::typesKnown()
{
    // The types are fetched once per writer; later chunks reuse m_types.
    if (!m_types.isEmpty())
        return true;
    const QString key = typesKey(m_db, m_table);
    QHash<QString, QString> known;
    {
        QMutexLocker lock(&g_typesMutex);
        known = g_types.value(key);
    }
    const auto complete = [&] {
        // Complete means the ID and every column of this writer, by lower-cased name, are known.
        if (!known.contains(QStringLiteral("id")))
            return false;
        for (const QString &c : std::as_const(m_columns))
            if (!known.contains(c.toLower()))
                return false;
        return true;
    };
    if (!complete()) {
        Statement q(m_db, QStringLiteral("SELECT lower(attname), format_type(atttypid, atttypmod) FROM pg_attribute "
                                         "WHERE attrelid = to_regclass(:Tabulka) AND attnum > 0 AND NOT attisdropped"));
        q.bindText(1, m_table);
        // A stale entry is replaced as a whole, which picks up columns added since it was stored.
        known.clear();
        while (q.next())
            known.insert(q.text(0), q.text(1));
        if (!q.ok())
            return failed(q.error());
        {
            QMutexLocker lock(&g_typesMutex);
            // The answer is cached even when it turns out incomplete below.
            g_types.insert(key, known);
        }
        if (!complete())
            return failed(QStringLiteral("%1: a column of %2 does not exist").arg(m_table, m_columns.join(QStringLiteral(", "))));
    }
    // The ID's type comes first, then the columns' types in m_columns order; arrays() and
    // castArrays rely on that order.
    m_types << known.value(QStringLiteral("id"));
    for (const QString &c : std::as_const(m_columns))
        m_types << known.value(c.toLower());
    return true;
}

QStringList BatchWriterBase::arrays(int from, int count, bool idFirst) const
{
    const int width = rowWidth();
    QStringList out;
    for (int c = 0; c < width; ++c) {
        // Insert rows carry no ID, so their column c takes the type at c + 1, skipping the ID's.
        const QString &type = m_types[idFirst ? c : c + 1];
        const bool integer = isIntegerType(type);
        QString text;
        text.reserve(count * 12 + 2);
        text += QLatin1Char('{');
        for (int r = from; r < from + count; ++r) {
            if (r > from)
                text += QLatin1Char(',');
            // Values are stored row after row: with width 3, row 2 column 1 is m_pending[7].
            appendElement(text, m_pending[r * width + c], integer);
        }
        text += QLatin1Char('}');
        out << text;
    }
    return out;
}

namespace {

// "CAST(:v1 AS t1[]), CAST(:v2 AS t2[]), ..." for the types given.
QString castArrays(const QStringList &types)
{
    QStringList out;
    for (int c = 0; c < types.size(); ++c)
        out << QStringLiteral("CAST(%1 AS %2[])").arg(parameterName(c + 1), types[c]);
    return out.join(QStringLiteral(", "));
}

} // namespace

// ---------------------------------------------------------------------------------------------

BatchInsert::BatchInsert(Database &db, const QString &table, const QStringList &columns, int chunk)
    : BatchWriterBase(db, table, columns, chunk)
{
    // On the server the statement needs the column types, so it is built at the first send().
    if (m_server)
        return;
    QStringList placeholders;
    for (int c = 1; c <= columns.size(); ++c)
        placeholders << parameterName(c);
    prepared(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
}

bool BatchInsert::add(const QVariantList &values)
{
    if (!ok() || !fits(values))
        return false;
    if (!m_server) {
        if (!writeRow(values))
            return false;
        // The new ID is taken right after each row, keeping ids() in add() order.
        m_ids << m_statement->lastInsertId();
        return true;
    }
    m_pending += values;
    return collected();
}

// With nothing pending, flush() succeeds without a round trip.
bool BatchInsert::flush() { return !ok() ? false : m_pendingRows == 0 || send(); }

int BatchInsert::rowWidth() const { return int(m_columns.size()); }

QString BatchInsert::chunkStatement() const
{
    const QString columns = m_columns.join(QStringLiteral(", "));
    // The IDs are drawn from the table's identity in the rows' order and given back by that order:
    // the server promises no order for what an INSERT ... RETURNING gives back.
    return QStringLiteral("WITH kv_sequence AS (SELECT CAST(pg_get_serial_sequence(:Tabulka, 'id') AS regclass) AS kv_seq), "
                          "kv_new AS MATERIALIZED (SELECT kv_rows.*, nextval(kv_sequence.kv_seq) AS kv_id "
                          "FROM unnest(%2) WITH ORDINALITY AS kv_rows (%1, kv_n) CROSS JOIN kv_sequence "
                          "ORDER BY kv_rows.kv_n), "
                          "kv_written AS (INSERT INTO %3 (ID, %1) SELECT kv_id, %1 FROM kv_new) "
                          "SELECT kv_id FROM kv_new ORDER BY kv_n")
        .arg(columns, castArrays(m_types.mid(1)), m_table);
}

bool BatchInsert::run(int from, int count, bool keep)
{
    Statement &q = *m_statement;
    const QStringList values = arrays(from, count, false);
    for (int c = 0; c < values.size(); ++c)
        q.bindText(q.parameter(QStringLiteral("v") + QString::number(c + 1)), values[c]);
    q.bindText(q.parameter(QStringLiteral("Tabulka")), m_table);
    QList<qint64> ids;
    ids.reserve(count);
    while (q.next())
        ids << q.integer(0);
    if (!q.ok())
        return false;
    // A short count is reported as a failure even when the server raised no error.
    if (ids.size() != count) {
        m_runError = QStringLiteral("%1 rows written of %2").arg(ids.size()).arg(count);
        return false;
    }
    if (keep)
        m_ids += ids;
    return true;
}

// ---------------------------------------------------------------------------------------------

BatchDelete::BatchDelete(Database &db, const QString &table, int chunk) : BatchWriterBase(db, table, {}, chunk)
{
    if (!m_server)
        prepared(QStringLiteral("DELETE FROM %1 WHERE ID = %2").arg(table, parameterName(1)));
}

bool BatchDelete::add(qint64 id)
{
    if (!ok())
        return false;
    if (!m_server) {
        Statement &q = *m_statement;
        q.bindInteger(1, id);
        if (!q.exec()) {
            m_failedRow = m_sent;
            return failed(q.error());
        }
        ++m_sent;
        // A delete that changes no row counts as missing rather than failing.
        if (q.changes() == 0)
            ++m_missing;
        return true;
    }
    // Deleted once, counted once.
    if (m_pendingIds.contains(id))
        return true;
    m_pendingIds.insert(id);
    // The ID is stored as the only value of its row, so rowWidth() is 1.
    m_pending << qlonglong(id);
    return collected();
}

bool BatchDelete::flush() { return !ok() ? false : m_pendingRows == 0 || send(); }

int BatchDelete::rowWidth() const { return 1; }

QString BatchDelete::chunkStatement() const
{
    // All pending IDs go as one array of the ID column's type.
    return QStringLiteral("DELETE FROM %1 WHERE ID = ANY (%2)").arg(m_table, castArrays({m_types.first()}));
}

bool BatchDelete::run(int from, int count, bool keep)
{
    Statement &q = *m_statement;
    q.bindText(1, arrays(from, count, true).first());
    if (!q.exec())
        return false;
    // Example: 10 IDs with 8 rows deleted gives 2 missing. Duplicates never reach the chunk, so
    // the difference counts only absent rows.
    if (keep)
        m_missing += count - q.changes();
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
    prepared(QStringLiteral("UPDATE %1 SET %2 WHERE ID = %3")
                 .arg(table, assignments.join(QStringLiteral(", ")), parameterName(int(columns.size()) + 1)));
}

bool BatchUpdate::add(qint64 id, const QVariantList &values)
{
    if (!ok() || !fits(values))
        return false;
    if (!m_server) {
        if (!writeRow(values, id))
            return false;
        // A row count of 0 means the ID no longer exists.
        if (m_statement->changes() == 0)
            ++m_missing;
        return true;
    }
    // One statement changes a row once, with whichever of its source rows: the earlier values go
    // first.
    if (m_pendingIds.contains(id) && !send())
        return false;
    m_pendingIds.insert(id);
    m_pending << qlonglong(id);
    m_pending += values;
    return collected();
}

bool BatchUpdate::flush() { return !ok() ? false : m_pendingRows == 0 || send(); }

// Each row holds its ID followed by one value per column.
int BatchUpdate::rowWidth() const { return int(m_columns.size()) + 1; }

QString BatchUpdate::chunkStatement() const
{
    QStringList assignments;
    for (const QString &c : std::as_const(m_columns))
        assignments << c + QStringLiteral(" = kv_rows.") + c;
    // The arrays include the ID's type first, matching the kv_id column of kv_rows; each listed
    // column takes the value from the row with its ID.
    return QStringLiteral("UPDATE %1 SET %2 FROM unnest(%3) AS kv_rows (kv_id, %4) WHERE %1.ID = kv_rows.kv_id")
        .arg(m_table, assignments.join(QStringLiteral(", ")), castArrays(m_types), m_columns.join(QStringLiteral(", ")));
}

bool BatchUpdate::run(int from, int count, bool keep)
{
    Statement &q = *m_statement;
    const QStringList values = arrays(from, count, true);
    for (int c = 0; c < values.size(); ++c)
        q.bindText(c + 1, values[c]);
    if (!q.exec())
        return false;
    // IDs are unique within a chunk, so changed rows below count show how many IDs were absent.
    if (keep)
        m_missing += count - q.changes();
    return true;
}
