/*
 * Finds the libpq connection behind the Qt driver and reads its transaction status. With SQLite,
 * or with an unrecognised handle, every call here does nothing. A savepoint is opened only inside
 * a healthy transaction (PQTRANS_INTRANS). In an aborted transaction, or outside one, end() just
 * returns its argument.
 */
#include "core/db/Savepoint.h"

#include "core/db/Database.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {

// The server connection's libpq handle; nullptr for SQLite.
PGconn *serverConnection(Database &db)
{
    if (!db.isOpen() || !db.handle().driver() || db.handle().driver()->dbmsType() != QSqlDriver::PostgreSQL)
        return nullptr;
    const QVariant v = db.handle().driver()->handle();
    // The driver's handle names the type as libpq declares it (struct pg_conn).
    if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(v.data());
}

const char *const kName = "kv_row";

} // namespace

bool transactionAborted(Database &db)
{
    PGconn *c = serverConnection(db);
    return c && PQtransactionStatus(c) == PQTRANS_INERROR;
}

RowSavepoint::RowSavepoint(Database &db) : m_db(db)
{
    PGconn *c = serverConnection(db);
    if (c && PQtransactionStatus(c) == PQTRANS_INTRANS)
        m_active = QSqlQuery(m_db.handle()).exec(QStringLiteral("SAVEPOINT ") + QLatin1String(kName));
}

RowSavepoint::~RowSavepoint()
{
    if (m_active)
        end(false);
}

bool RowSavepoint::end(bool ok)
{
    if (!m_active)
        return ok;
    // Cleared first so that the destructor never ends the savepoint a second time.
    m_active = false;
    QSqlQuery q(m_db.handle());
    if (!ok)
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + QLatin1String(kName));
    // ROLLBACK TO keeps the savepoint, so RELEASE runs either way. The result is false when the
    // row failed or the release failed.
    return q.exec(QStringLiteral("RELEASE SAVEPOINT ") + QLatin1String(kName)) && ok;
}
