/*
 * Implements the reader twice over, chosen once in the constructor. On a PostgreSQL connection
 * every call is passed on to a Statement. Otherwise the sqlite3 handle is taken from the Qt
 * driver, the statement is prepared and bound through SQLite's C API, and rows are stepped with
 * sqlite3_step. m_ok turns true on that path only after the prepare and every bind succeeded, so
 * next() refuses at once after any failure. The column getters read the current row, so they need
 * a next() that returned true.
 */
#include "core/db/RowReader.h"

#include "core/db/Database.h"
#include "core/db/Statement.h"

#include <QSqlDriver>
#include <sqlite3.h>

RowReader::RowReader(Database &db, const QString &sql, const QVariantMap &params)
{
    if (db.handle().driver() && db.handle().driver()->dbmsType() == QSqlDriver::PostgreSQL) {
        m_server = std::make_unique<Statement>(db, sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            m_server->bindValue(m_server->parameter(it.key()), it.value());
        m_ok = m_server->ok();
        return;
    }
    const QVariant v = db.handle().driver() ? db.handle().driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return;
    // The driver's QVariant holds the sqlite3 pointer itself; a null handle leaves m_ok false.
    sqlite3 *handle = *static_cast<sqlite3 *const *>(v.data());
    const QByteArray text = sql.toUtf8();
    if (!handle || sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
        return;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Names in the map carry no colon, so the key "Tabulka" is looked up as ":Tabulka".
        const int index = sqlite3_bind_parameter_index(m_statement, (QLatin1Char(':') + it.key()).toUtf8().constData());
        if (index == 0)
            continue;  // as Qt does: a value the statement does not name is left out
        const QVariant &value = it.value();
        int rc;
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Bools and every integer type bind as 64-bit integers, so true is stored as 1.
            rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        default:
            if (value.isNull()) {
                rc = sqlite3_bind_null(m_statement, index);
            } else {
                // Everything else, dates and strings included, binds as its toString() text.
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because `bytes` dies at the end of
                // this block.
                const QByteArray bytes = value.toString().toUtf8();
                rc = sqlite3_bind_text(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK)
            return;
    }
    m_ok = true;
}

// sqlite3_finalize does nothing on null, which covers server mode and a failed prepare.
RowReader::~RowReader() { sqlite3_finalize(m_statement); }

bool RowReader::next()
{
    if (!m_ok)
        return false;
    if (m_server) {
        if (m_server->next())
            return true;
        m_ok = m_server->ok();
        return false;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // Any step result other than DONE marks failure, so ok() tells a broken read from the end.
    if (rc != SQLITE_DONE)
        m_ok = false;
    return false;
}

bool RowReader::isNull(int column) const
{
    if (m_server)
        return m_server->isNull(column);
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 RowReader::integer(int column) const
{
    if (m_server)
        return m_server->integer(column);
    return sqlite3_column_int64(m_statement, column);
}

double RowReader::real(int column) const
{
    if (m_server)
        return m_server->real(column);
    return sqlite3_column_double(m_statement, column);
}

QString RowReader::text(int column) const
{
    if (m_server)
        return m_server->text(column);
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // A NULL column gives a null pointer and so an empty QString. The byte count is read after
    // sqlite3_column_text, so it is the UTF-8 length.
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column)) : QString();
}
