/*
 * Runs one prepared SQL statement either straight through SQLite's C API or, when the connection's
 * driver reports PostgreSQL, through a QSqlQuery kept in Statement::Server. The constructor picks
 * the path once, and every bind, step and read then branches on m_server. On the server, :Name
 * parameters are rewritten to $n; binds collect in a values list that serverRun copies into the
 * query at the start of each run, while SQLite binds go straight into the statement. m_ok turns
 * false on the first failure and stays false, after which binds and steps do nothing; m_done marks
 * that the next next() must start a new run. Catalogue helpers for index and column names, and
 * CacheScope, which enlarges SQLite's page cache for one scope, sit alongside.
 */
#include "core/db/Statement.h"

#include "core/db/Database.h"
#include "core/db/ServerParameters.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

#include <cstring>
#include <vector>

namespace {

// True only when there is a driver and it reports PostgreSQL; every other connection, SQLite
// included, takes the engine-API path.
bool onServerConnection(Database &db)
{
    return db.handle().driver() && db.handle().driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

} // namespace

// The statement with its :Name parameters numbered as SQLite numbers them (each name once, in the
// order of first appearance) and written as the server's $n; names in order. Quoted text,
// quoted identifiers, comments and the server's ::type casts are left alone.
QString positionalParameters(const QString &sql, QStringList &names)
{
    QString out;
    out.reserve(sql.size());
    // A batch of many rows has thousands of parameters: looked up by hash, not along the list.
    QHash<QString, qsizetype> numbers;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        // A quoted run is copied up to its closing quote, or to the end of the text when it is
        // never closed. A doubled quote inside a literal simply opens a new quoted run at once, so
        // 'a''b' is also copied unchanged.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = sql.indexOf(c, i + 1);
            end = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            out += QLatin1String("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql.at(i + 1).isLetterOrNumber() || sql.at(i + 1) == QLatin1Char('_'))) {
            qsizetype end = i + 1;
            while (end < n && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')))
                ++end;
            // The name keeps its leading ':', matching how parameter() looks names up.
            const QString name = sql.mid(i, end - i);
            // Example: "a = :X OR b = :Y OR c = :X" becomes "a = $1 OR b = $2 OR c = $1", with
            // names [":X", ":Y"].
            qsizetype index = numbers.value(name, -1);
            if (index < 0) {
                names << name;
                index = names.size() - 1;
                numbers.insert(name, index);
            }
            out += QLatin1Char('$') + QString::number(index + 1);
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

namespace {

// The SQLite driver's handle() is a QVariant holding a sqlite3*. The type name is checked before
// the cast so that no other driver's handle is read as one. The result is nullptr when there is no
// driver or it is not SQLite.
sqlite3 *engineHandle(Database &db)
{
    const QVariant v = db.handle().driver() ? db.handle().driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

} // namespace

// State for the server path. db is kept so that lastInsertId can run its own query on the same
// connection.
struct Statement::Server {
    explicit Server(const QSqlDatabase &connection) : db(connection), query(connection) {}
    QSqlDatabase db;
    QSqlQuery query;
    QStringList names;  // ":Name" of parameter n + 1
    // One entry per name. Parameter n is stored at n - 1, and each entry stays a default QVariant
    // until it is bound.
    QList<QVariant> values;
    // utf8() of the current row, kept until the next step.
    mutable std::vector<QByteArray> utf8;
    // Marks which utf8 entries belong to the current row, so one conversion serves every utf8()
    // call on that column.
    mutable std::vector<bool> utf8Held;
    // The current row's values, each converted once from the server's text: a column is asked
    // for its kind and then its value, and the driver converts it again on every question.
    mutable std::vector<QVariant> row;
    mutable std::vector<bool> rowHeld;

    // Returns a reference into the cache. A negative column gets the shared empty value, and a
    // column past the sized row grows the cache.
    const QVariant &value(int column) const
    {
        if (column < 0)
            return empty;
        if (size_t(column) >= row.size()) {
            row.resize(size_t(column) + 1);
            rowHeld.resize(size_t(column) + 1, false);
        }
        if (!rowHeld[size_t(column)]) {
            row[size_t(column)] = query.value(column);
            rowHeld[size_t(column)] = true;
        }
        return row[size_t(column)];
    }
    // Clears the held flags without freeing the vectors, so a cached column is read again on the
    // new row. The row vector is sized only once, from the result's column count.
    void newRow() const
    {
        utf8Held.assign(utf8Held.size(), false);
        // Sized once for the whole row: a reference value() gave stays valid while the row does.
        if (row.empty()) {
            row.resize(size_t(qMax(0, query.record().count())));
            rowHeld.resize(row.size(), false);
        }
        rowHeld.assign(rowHeld.size(), false);
    }
    // Handed out by reference for negative columns, so it has to outlive the call; that is why it
    // is a member and not a temporary.
    QVariant empty;
};

Statement::Statement(Database &db, const QString &sql)
{
    if (onServerConnection(db)) {
        if (!db.isOpen()) {
            m_error = QStringLiteral("Databáze není otevřena.");
            return;
        }
        // Built on the Database's own QSqlDatabase handle, so statements run here share the
        // connection and its transaction.
        m_server = std::make_unique<Server>(db.handle());
        QString text = positionalParameters(sql, m_server->names);
        // SQLite's conflict clause of a bulk insert: a failed statement on the server is undone
        // whole and fails its transaction, which is what the runs take a failure for anyway.
        static const QRegularExpression conflict(QStringLiteral("^\\s*INSERT(\\s+OR\\s+(?:FAIL|ABORT))\\s+INTO\\s"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // Example: "INSERT OR FAIL INTO t (a) VALUES ($1)" captures " OR FAIL" and becomes "INSERT
        // INTO t (a) VALUES ($1)". Other clauses, such as OR IGNORE or OR REPLACE, do not match
        // and stay in the text.
        const QRegularExpressionMatch m = conflict.match(text);
        if (m.hasMatch())
            text.remove(m.capturedStart(1), m.capturedLength(1));
        m_server->values.resize(m_server->names.size());
        // The whole result when a run starts: a result read row by row from the server would be
        // lost by the first other statement on the connection, and bulk runs write while they read.
        m_server->query.setForwardOnly(false);
        // On a failed prepare m_ok stays false, so every later bind, next() and exec() returns
        // without doing anything.
        if (!m_server->query.prepare(text)) {
            m_error = m_server->query.lastError().text();
            return;
        }
        m_ok = true;
        return;
    }
    sqlite3 *handle = engineHandle(db);
    if (!handle) {
        m_error = QStringLiteral("Databáze není otevřena.");
        return;
    }
    const QByteArray text = sql.toUtf8();
    // The byte length is passed explicitly, and since no tail pointer is asked for, only the first
    // statement in the text is compiled.
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(handle));
        return;
    }
    m_ok = true;
}

// Finalizing nullptr is a no-op in SQLite, which covers server statements and failed prepares.
Statement::~Statement() { sqlite3_finalize(m_statement); }

// m_ok is cleared, so the statement stays failed and next() and exec() return false from then on.
bool Statement::serverFail()
{
    m_ok = false;
    m_error = m_server->query.lastError().text();
    m_server->query.finish();
    m_done = true;
    return false;
}

// Every stored value is bound by position at each run, because binds made between runs collect
// only in values; position i answers to $(i + 1).
bool Statement::serverRun()
{
    QSqlQuery &q = m_server->query;
    for (int i = 0; i < m_server->values.size(); ++i)
        q.bindValue(i, m_server->values.at(i));
    if (!q.exec())
        return serverFail();
    return true;
}

// A parameter out of range, such as the 0 that parameter() gives for an unknown name, is ignored.
void Statement::bindServer(int parameter, QVariant value)
{
    if (m_ok && parameter > 0 && parameter <= m_server->values.size())
        m_server->values[parameter - 1] = std::move(value);
}

// On SQLite the kind is the column's storage type. On the server the cached QVariant is sorted by
// its meta type, and any type not listed (a string, a date, and so on) counts as Text.
Statement::Kind Statement::kind(int column) const
{
    if (!m_server) {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return Kind::Null;
        case SQLITE_INTEGER:
            return Kind::Integer;
        case SQLITE_FLOAT:
            return Kind::Real;
        case SQLITE_BLOB:
            return Kind::Blob;
        default:
            return Kind::Text;
        }
    }
    const QVariant &v = m_server->value(column);
    if (v.isNull())
        return Kind::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Kind::Integer;
    case QMetaType::Float:
    case QMetaType::Double:
        return Kind::Real;
    case QMetaType::QByteArray:
        return Kind::Blob;
    default:
        return Kind::Text;
    }
}

QVariant Statement::value(int column) const
{
    if (m_server) {
        QVariant v = m_server->value(column);
        // A typed null from the driver becomes an invalid QVariant, the same value the SQLite path
        // returns for NULL.
        return v.isNull() ? QVariant() : v;
    }
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                          sqlite3_column_bytes(m_statement, column));
    default:
        return text(column);
    }
}

// The message comes from the statement's own connection. The reset ends the failed run before m_ok
// marks the statement dead.
bool Statement::fail()
{
    m_ok = false;
    m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
    sqlite3_reset(m_statement);
    m_done = true;
    return false;
}

// Both engines number a name by its first appearance, so the same name gets the same index on
// either. A missing name yields indexOf's -1 + 1, which is 0, matching SQLite's 0.
int Statement::parameter(const QString &name) const
{
    if (m_server)
        return int(m_server->names.indexOf(QLatin1Char(':') + name)) + 1;
    return m_statement ? sqlite3_bind_parameter_index(m_statement, (QLatin1Char(':') + name).toUtf8().constData()) : 0;
}

void Statement::bindNull(int parameter)
{
    if (m_server)
        return bindServer(parameter, QVariant());
    if (m_ok && parameter > 0 && sqlite3_bind_null(m_statement, parameter) != SQLITE_OK)
        fail();
}

void Statement::bindInteger(int parameter, qint64 value)
{
    if (m_server)
        return bindServer(parameter, qlonglong(value));
    if (m_ok && parameter > 0 && sqlite3_bind_int64(m_statement, parameter, value) != SQLITE_OK)
        fail();
}

// A null QString binds NULL, while an empty one binds empty text.
void Statement::bindText(int parameter, const QString &value)
{
    if (!m_ok || parameter <= 0)
        return;
    if (value.isNull()) {
        bindNull(parameter);
        return;
    }
    if (m_server)
        return bindServer(parameter, value);
    const QByteArray bytes = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because bytes is freed when
    // the method returns.
    if (sqlite3_bind_text(m_statement, parameter, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
}

void Statement::bindReal(int parameter, double value)
{
    if (m_server)
        return bindServer(parameter, value);
    if (m_ok && parameter > 0 && sqlite3_bind_double(m_statement, parameter, value) != SQLITE_OK)
        fail();
}

void Statement::bindValue(int parameter, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        bindNull(parameter);
        return;
    }
    // Any type not listed, such as an unsigned 64-bit integer or a date, is bound as its
    // toString() text.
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

// The text is ISO 8601 with milliseconds, in UTF-8, so bindUtf8 can bind it without another
// conversion.
QByteArray Statement::dateTimeText(const QDateTime &value) { return value.toString(Qt::ISODateWithMs).toUtf8(); }

void Statement::bindDateTime(int parameter, const QDateTime &value) { bindUtf8(parameter, dateTimeText(value)); }

// A null array binds NULL; on the server the bytes are turned back into a QString for the driver.
void Statement::bindUtf8(int parameter, const QByteArray &value)
{
    if (!m_ok || parameter <= 0)
        return;
    if (value.isNull()) {
        bindNull(parameter);
        return;
    }
    if (m_server)
        return bindServer(parameter, QString::fromUtf8(value));
    if (sqlite3_bind_text(m_statement, parameter, value.constData(), int(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
}

// Between two SQLite statements, sqlite3_bind_value copies the value with its storage type and no
// conversion. Across engines the value goes through a QVariant instead.
void Statement::bindColumn(int parameter, const Statement &row, int column)
{
    if (m_server || row.m_server) {
        // Across engines the value keeps its kind; a blob stays bytes.
        const QVariant v = row.value(column);
        if (m_server)
            return bindServer(parameter, v);
        // A blob is bound here directly, because bindValue would send a QByteArray through
        // bindText as text. The m_ok and parameter checks are repeated since this path skips the
        // bind helpers.
        if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            if (m_ok && parameter > 0
                && sqlite3_bind_blob(m_statement, parameter, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
                fail();
            return;
        }
        return bindValue(parameter, v);
    }
    if (m_ok && parameter > 0
        && sqlite3_bind_value(m_statement, parameter, sqlite3_column_value(row.m_statement, column)) != SQLITE_OK)
        fail();
}

bool Statement::next()
{
    if (!m_ok)
        return false;
    if (m_server) {
        // m_done is true before the first step and after an end, reset() or exec(). That call runs
        // the query with the current values and fetches the whole result; later calls only move
        // along the fetched rows.
        if (m_done && !serverRun())
            return false;
        m_done = false;
        // The caches are cleared before moving on, since references and views handed out for the
        // previous row now refer to old values.
        m_server->newRow();
        if (m_server->query.next())
            return true;
        m_server->query.finish();
        m_done = true;
        return false;
    }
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
    if (m_server) {
        if (!serverRun())
            return false;
        m_changes = m_server->query.numRowsAffected();
        m_server->query.finish();
        m_done = true;
        return true;
    }
    // This reset first restarts a statement left mid-read by next(). SQLITE_ROW is accepted as
    // success, but only one step is taken.
    sqlite3_reset(m_statement);
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return fail();
    // The count is the connection's tally for the last finished INSERT, UPDATE or DELETE, read
    // before the reset.
    m_changes = sqlite3_changes64(sqlite3_db_handle(m_statement));
    sqlite3_reset(m_statement);
    m_done = true;
    return true;
}

// The query is finished and the SQLite statement reset, without touching the bound values. m_done
// makes the next next() start a fresh run.
void Statement::reset()
{
    if (m_server)
        m_server->query.finish();
    if (m_statement)
        sqlite3_reset(m_statement);
    m_done = true;
}

qint64 Statement::lastInsertId() const
{
    if (m_server) {
        // Per connection, as SQLite's: the identity value the last insert drew.
        QSqlQuery q(m_server->db);
        // This returns 0 when the query fails. lastval() fails when no sequence has been used yet
        // in the session.
        return q.exec(QStringLiteral("SELECT lastval()")) && q.next() ? q.value(0).toLongLong() : 0;
    }
    return m_statement ? sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement)) : 0;
}

int Statement::columnCount() const
{
    if (m_server)
        return m_server->query.record().count();
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

QString Statement::columnName(int column) const
{
    if (m_server)
        return m_server->query.record().fieldName(column);
    const char *name = m_statement ? sqlite3_column_name(m_statement, column) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

bool Statement::isNull(int column) const
{
    if (m_server)
        return kind(column) == Kind::Null;
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

bool Statement::isInteger(int column) const
{
    if (m_server)
        return kind(column) == Kind::Integer;
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}

bool Statement::isText(int column) const
{
    if (m_server)
        return kind(column) == Kind::Text;
    return sqlite3_column_type(m_statement, column) == SQLITE_TEXT;
}

bool Statement::isNumber(int column) const
{
    if (m_server) {
        const Kind k = kind(column);
        return k == Kind::Integer || k == Kind::Real;
    }
    const int type = sqlite3_column_type(m_statement, column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// On the server a real column never matches, even when its value is a whole number.
bool Statement::holdsInteger(int column, qint64 value) const
{
    if (m_server)
        return kind(column) == Kind::Integer && integer(column) == value;
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER && sqlite3_column_int64(m_statement, column) == value;
}

qint64 Statement::integer(int column) const
{
    if (m_server) {
        const QVariant &v = m_server->value(column);
        // A real number is cut toward zero, as SQLite reads it.
        return kind(column) == Kind::Real ? qint64(v.toDouble()) : v.toLongLong();
    }
    return sqlite3_column_int64(m_statement, column);
}

double Statement::real(int column) const
{
    if (m_server)
        return m_server->value(column).toDouble();
    return sqlite3_column_double(m_statement, column);
}

// The bits are compared, so 0.0 and -0.0 differ and a NaN matches a NaN with the same bits. An
// integer column is compared through its double, so an integer 3 holds 3.0.
bool Statement::holdsReal(int column, double value) const
{
    if (m_server) {
        if (!isNumber(column))
            return false;
        const double stored = real(column);
        return std::memcmp(&stored, &value, sizeof value) == 0;
    }
    const int type = sqlite3_column_type(m_statement, column);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
        return false;
    const double stored = sqlite3_column_double(m_statement, column);
    return std::memcmp(&stored, &value, sizeof value) == 0;
}

QByteArrayView Statement::utf8(int column) const
{
    // The view has to point at storage that lives until the next step, so each column's bytes are
    // kept in the per-row cache. A NULL column gives a null view.
    if (m_server) {
        if (column < 0)
            return {};
        if (size_t(column) >= m_server->utf8.size()) {
            m_server->utf8.resize(size_t(column) + 1);
            m_server->utf8Held.resize(size_t(column) + 1, false);
        }
        if (!m_server->utf8Held[size_t(column)]) {
            m_server->utf8[size_t(column)] = isNull(column) ? QByteArray() : text(column).toUtf8();
            m_server->utf8Held[size_t(column)] = true;
        }
        const QByteArray &bytes = m_server->utf8[size_t(column)];
        return bytes.isNull() ? QByteArrayView() : QByteArrayView(bytes);
    }
    // SQLite keeps this pointer valid only until the next step or reset of the statement.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
}

QString Statement::text(int column) const
{
    if (m_server)
        return m_server->value(column).toString();
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column)) : QString();
}

bool Statement::sameValue(int column, const Statement &other, int otherColumn) const
{
    // Across engines the kind must match first, so an integer 1 and a real 1.0 are different
    // values.
    if (m_server || other.m_server) {
        // Across engines: the same kind of value with the same content.
        const Kind k = kind(column);
        if (k != other.kind(otherColumn))
            return false;
        switch (k) {
        case Kind::Null:
            return true;
        case Kind::Integer:
            return integer(column) == other.integer(otherColumn);
        case Kind::Real: {
            const double x = real(column);
            const double y = other.real(otherColumn);
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case Kind::Blob:
            return value(column).toByteArray() == other.value(otherColumn).toByteArray();
        case Kind::Text:
            return text(column) == other.text(otherColumn);
        }
        return false;
    }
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
        // The text or blob pointer is fetched before sqlite3_column_bytes, so the byte count
        // belongs to that same form of the value. A zero length short-circuits, since an empty
        // blob's pointer may be null.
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

// The server query returns the unique flag as 1 or 0, so q.value(1).toInt() reads the same way as
// SQLite's "unique" column. On SQLite, origin 'c' keeps only indexes made by CREATE INDEX, leaving
// out those created by UNIQUE and PRIMARY KEY constraints.
QStringList indexNames(Database &db, const QString &table, bool uniqueToo)
{
    QStringList names;
    // The server keeps the names folded to lower case; the primary key is no index of ours.
    QSqlQuery q = onServerConnection(db)
        ? db.query(QStringLiteral("SELECT c.relname, CASE WHEN i.indisunique THEN 1 ELSE 0 END FROM pg_index i "
                                  "JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_class t ON t.oid = i.indrelid "
                                  "WHERE t.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) AND t.relname = lower(:Tabulka) "
                                  "AND NOT i.indisprimary ORDER BY c.relname"),
                   {{QStringLiteral("Tabulka"), table}})
        : db.query(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(:Tabulka) WHERE origin = 'c'"),
                           {{QStringLiteral("Tabulka"), table}});
    while (q.next())
        if (uniqueToo || q.value(1).toInt() == 0)
            names << q.value(0).toString();
    return names;
}

// One catalogue lookup is made per name, and a name whose definition comes back empty is skipped.
// On the server the lookup compares relname exactly, since indexNames returned the names as they
// are stored.
QStringList indexDefinitions(Database &db, const QString &table, bool uniqueToo)
{
    QStringList out;
    const QStringList names = indexNames(db, table, uniqueToo);
    const bool server = onServerConnection(db);
    for (const QString &name : names) {
        const QString sql = server
            ? db.scalar(QStringLiteral("SELECT pg_get_indexdef(c.oid) FROM pg_class c "
                                       "WHERE c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) AND c.relname = :Nazev"),
                        {{QStringLiteral("Nazev"), name}})
                  .toString()
            : db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = :Nazev"),
                                      {{QStringLiteral("Nazev"), name}})
                                .toString();
        if (!sql.isEmpty())
            out << sql;
    }
    return out;
}

// On the server, attnum > 0 leaves out system columns and attisdropped leaves out dropped ones,
// and relkind 'r' limits the match to ordinary tables. On SQLite the order follows cid, the
// declared column order.
QStringList columnNames(Database &db, const QString &table)
{
    QStringList names;
    QSqlQuery q = onServerConnection(db)
        ? db.query(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class t ON t.oid = a.attrelid "
                                  "WHERE t.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
                                  "AND t.relname = lower(:Tabulka) AND t.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped "
                                  "ORDER BY a.attnum"),
                   {{QStringLiteral("Tabulka"), table}})
        : db.query(QStringLiteral("SELECT name FROM pragma_table_info(:Tabulka) ORDER BY cid"), {{QStringLiteral("Tabulka"), table}});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// On the server, or when the current size cannot be read, m_set stays false and the destructor
// changes nothing.
CacheScope::CacheScope(Database &db, int mebibytes) : m_db(db)
{
    // The server sizes its own buffers.
    if (onServerConnection(db))
        return;
    const QVariant previous = m_db.scalar(QStringLiteral("PRAGMA cache_size"));
    if (!previous.isValid())
        return;
    m_previous = previous.toLongLong();
    // A negative size is in KiB.
    m_set = m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(-qint64(mebibytes) * 1024), {}, {}, false);
}

// The size read earlier is written back as it was. Whether it counted pages (positive) or KiB
// (negative), it keeps the same meaning.
CacheScope::~CacheScope()
{
    if (m_set)
        m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_previous), {}, {}, false);
}
