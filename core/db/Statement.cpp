#include "core/db/Statement.h"

#include "core/db/Database.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

#include <cstring>

namespace {

sqlite3 *engineHandle(Database &db)
{
    const QVariant v = db.handle().driver() ? db.handle().driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

} // namespace

Statement::Statement(Database &db, const QString &sql)
{
    sqlite3 *handle = engineHandle(db);
    if (!handle) {
        m_error = QStringLiteral("Databáze není otevřena.");
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(handle));
        return;
    }
    m_ok = true;
}

Statement::~Statement() { sqlite3_finalize(m_statement); }

bool Statement::fail()
{
    m_ok = false;
    m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
    sqlite3_reset(m_statement);
    m_done = true;
    return false;
}

int Statement::parameter(const QString &name) const
{
    return m_statement ? sqlite3_bind_parameter_index(m_statement, (QLatin1Char(':') + name).toUtf8().constData()) : 0;
}

void Statement::bindNull(int parameter)
{
    if (m_ok && parameter > 0 && sqlite3_bind_null(m_statement, parameter) != SQLITE_OK)
        fail();
}

void Statement::bindInteger(int parameter, qint64 value)
{
    if (m_ok && parameter > 0 && sqlite3_bind_int64(m_statement, parameter, value) != SQLITE_OK)
        fail();
}

void Statement::bindText(int parameter, const QString &value)
{
    if (!m_ok || parameter <= 0)
        return;
    if (value.isNull()) {
        bindNull(parameter);
        return;
    }
    const QByteArray bytes = value.toUtf8();
    if (sqlite3_bind_text(m_statement, parameter, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
}

void Statement::bindReal(int parameter, double value)
{
    if (m_ok && parameter > 0 && sqlite3_bind_double(m_statement, parameter, value) != SQLITE_OK)
        fail();
}

void Statement::bindValue(int parameter, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        bindNull(parameter);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        bindInteger(parameter, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        bindReal(parameter, value.toDouble());
        return;
    case QMetaType::QDateTime:
        bindDateTime(parameter, value.toDateTime());
        return;
    default:
        bindText(parameter, value.toString());
    }
}

QByteArray Statement::dateTimeText(const QDateTime &value) { return value.toString(Qt::ISODateWithMs).toUtf8(); }

void Statement::bindDateTime(int parameter, const QDateTime &value) { bindUtf8(parameter, dateTimeText(value)); }

void Statement::bindUtf8(int parameter, const QByteArray &value)
{
    if (!m_ok || parameter <= 0)
        return;
    if (value.isNull()) {
        bindNull(parameter);
        return;
    }
    if (sqlite3_bind_text(m_statement, parameter, value.constData(), int(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
}

void Statement::bindColumn(int parameter, const Statement &row, int column)
{
    if (m_ok && parameter > 0
        && sqlite3_bind_value(m_statement, parameter, sqlite3_column_value(row.m_statement, column)) != SQLITE_OK)
        fail();
}

bool Statement::next()
{
    if (!m_ok)
        return false;
    m_done = false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        return fail();
    // Read to its end: ready to be bound and read again.
    sqlite3_reset(m_statement);
    m_done = true;
    return false;
}

bool Statement::exec()
{
    if (!m_ok)
        return false;
    sqlite3_reset(m_statement);
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return fail();
    sqlite3_reset(m_statement);
    m_done = true;
    return true;
}

void Statement::reset()
{
    if (m_statement)
        sqlite3_reset(m_statement);
    m_done = true;
}

qint64 Statement::lastInsertId() const
{
    return m_statement ? sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement)) : 0;
}

int Statement::columnCount() const { return m_statement ? sqlite3_column_count(m_statement) : 0; }

QString Statement::columnName(int column) const
{
    const char *name = m_statement ? sqlite3_column_name(m_statement, column) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

bool Statement::isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

bool Statement::isInteger(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER; }

bool Statement::isText(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_TEXT; }

bool Statement::isNumber(int column) const
{
    const int type = sqlite3_column_type(m_statement, column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

bool Statement::holdsInteger(int column, qint64 value) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER && sqlite3_column_int64(m_statement, column) == value;
}

qint64 Statement::integer(int column) const { return sqlite3_column_int64(m_statement, column); }

double Statement::real(int column) const { return sqlite3_column_double(m_statement, column); }

bool Statement::holdsReal(int column, double value) const
{
    const int type = sqlite3_column_type(m_statement, column);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
        return false;
    const double stored = sqlite3_column_double(m_statement, column);
    return std::memcmp(&stored, &value, sizeof value) == 0;
}

QByteArrayView Statement::utf8(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
}

QString Statement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column)) : QString();
}

bool Statement::sameValue(int column, const Statement &other, int otherColumn) const
{
    sqlite3_stmt *a = m_statement;
    sqlite3_stmt *b = other.m_statement;
    const int type = sqlite3_column_type(a, column);
    if (type != sqlite3_column_type(b, otherColumn))
        return false;
    switch (type) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(a, column) == sqlite3_column_int64(b, otherColumn);
    case SQLITE_FLOAT: {
        const double x = sqlite3_column_double(a, column);
        const double y = sqlite3_column_double(b, otherColumn);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: {
        const void *x = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_column_text(a, column))
                                            : sqlite3_column_blob(a, column);
        const int xn = sqlite3_column_bytes(a, column);
        const void *y = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_column_text(b, otherColumn))
                                            : sqlite3_column_blob(b, otherColumn);
        const int yn = sqlite3_column_bytes(b, otherColumn);
        return xn == yn && (xn == 0 || std::memcmp(x, y, size_t(xn)) == 0);
    }
    }
}

QStringList indexNames(Database &db, const QString &table, bool uniqueToo)
{
    QStringList names;
    QSqlQuery q = db.query(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(:Tabulka) WHERE origin = 'c'"),
                           {{QStringLiteral("Tabulka"), table}});
    while (q.next())
        if (uniqueToo || q.value(1).toInt() == 0)
            names << q.value(0).toString();
    return names;
}

QStringList indexDefinitions(Database &db, const QString &table, bool uniqueToo)
{
    QStringList out;
    const QStringList names = indexNames(db, table, uniqueToo);
    for (const QString &name : names) {
        const QString sql = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = :Nazev"),
                                      {{QStringLiteral("Nazev"), name}})
                                .toString();
        if (!sql.isEmpty())
            out << sql;
    }
    return out;
}

CacheScope::CacheScope(Database &db, int mebibytes) : m_db(db)
{
    const QVariant previous = m_db.scalar(QStringLiteral("PRAGMA cache_size"));
    if (!previous.isValid())
        return;
    m_previous = previous.toLongLong();
    // A negative size is in KiB.
    m_set = m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(-qint64(mebibytes) * 1024), {}, {}, false);
}

CacheScope::~CacheScope()
{
    if (m_set)
        m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_previous), {}, {}, false);
}
