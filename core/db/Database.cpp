#include "core/db/Database.h"

#include "core/Prompter.h"
#include "core/db/czech/CzechText.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>

namespace {

int g_connectionCounter = 0;

// How long an opening waits for a marker held exclusively by another station.
constexpr int kMarkerAttempts = 20;
constexpr unsigned long kMarkerRetryMs = 50;

} // namespace

Database::Database(const QString &role)
    : m_connectionName(QStringLiteral("%1-%2").arg(role).arg(++g_connectionCounter))
{
}

Database::~Database()
{
    close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Database::registerCzech(QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return false;
    auto *handle = *static_cast<sqlite3 *const *>(v.data());
    if (!handle)
        return false;
    return czech::registerOn(handle) == SQLITE_OK;
}

bool Database::open(const QString &path)
{
    close();
    m_lastError.clear();
    if (!QFileInfo(path).isFile()) {
        m_lastError = QStringLiteral("Soubor %1 neexistuje.").arg(path);
        return false;
    }
    // The marker first: no connection may live without it, or another station could delete or
    // rebuild the file under this one. Another station's test or deletion holds it exclusively
    // for a moment, so a held marker is tried again for a short while.
    const QString marker = markerPath(path);
    for (int attempt = 0; !m_marker.acquire(marker, FileLock::Mode::Shared); ++attempt) {
        if (m_marker.failure() != FileLock::Failure::Held) {
            m_lastError = kCannotCreateLockText + marker;
            return false;
        }
        if (attempt == kMarkerAttempts) {
            m_lastError = markerHeldText(path);
            return false;
        }
        QThread::msleep(kMarkerRetryMs);
    }
    if (!QFileInfo(path).isFile()) {  // deleted by another station while we waited
        releaseMarker();
        m_lastError = QStringLiteral("Soubor %1 neexistuje.").arg(path);
        return false;
    }
    m_db = QSqlDatabase::contains(m_connectionName) ? QSqlDatabase::database(m_connectionName, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    // No URI tricks and no creation of a missing file: open existing databases only.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!m_db.open()) {
        m_lastError = m_db.lastError().text();
        releaseMarker();
        return false;
    }
    m_path = path;
    // A file that is not a database opens fine and fails on the first read.
    QSqlQuery probe(m_db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !registerCzech(m_db)) {
        m_lastError = probe.lastError().text();
        if (m_lastError.trimmed().isEmpty())
            m_lastError = QStringLiteral("Nelze zaregistrovat české řazení.");
        m_db.close();
        m_path.clear();
        releaseMarker();
        return false;
    }
    QSqlQuery(m_db).exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    return true;
}

void Database::close()
{
    if (m_db.isValid() && m_db.isOpen())
        m_db.close();
    releaseMarker();
}

void Database::releaseMarker()
{
    if (m_marker.isHeld()) {
        const QString marker = m_marker.path();
        m_marker.release();
        FileLock::isHeldElsewhere(marker);  // the last one out removes the marker
    }
}

QString Database::markerHeldText(const QString &databasePath)
{
    return QStringLiteral("Databázi %1 právě používá jiná stanice k operaci, která vyžaduje jedinečný přístup "
                          "(smazání firmy, údržba databází). Počkejte na její dokončení a zkuste to znovu.")
        .arg(QFileInfo(databasePath).fileName());
}

bool Database::isOpen() const { return m_db.isValid() && m_db.isOpen(); }

void Database::bindAll(QSqlQuery &q, const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
}

void Database::finished(const QSqlQuery &q)
{
    if (m_hook)
        m_hook(q.lastQuery());
}

QString Database::writeErrorText(const QString &table)
{
    if (table.isEmpty())
        return QStringLiteral("Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala.");
    return QStringLiteral("Při ukládání záznamu do \"%1\" došlo k chybě: metoda \"Execute\" selhala.").arg(table);
}

bool Database::exec(const QString &sql, const QVariantMap &params, const QString &table, bool report)
{
    QSqlQuery q(m_db);
    bool ok = q.prepare(sql);
    if (ok) {
        bindAll(q, params);
        ok = q.exec();
    }
    if (!ok) {
        m_lastError = q.lastError().text();
        if (report && m_prompter)
            m_prompter->error(writeErrorText(table));
        return false;
    }
    finished(q);
    return true;
}

bool Database::updateRow(const QString &sql, const QVariantMap &params, const QString &table)
{
    QSqlQuery q(m_db);
    bool ok = q.prepare(sql);
    if (ok) {
        bindAll(q, params);
        ok = q.exec();
    }
    if (!ok) {
        m_lastError = q.lastError().text();
        if (m_prompter)
            m_prompter->error(writeErrorText(table));
        return false;
    }
    finished(q);
    if (q.numRowsAffected() < 1) {
        m_lastError = kRowDeletedText;
        if (m_prompter)
            m_prompter->warning(kRowDeletedText);
        return false;
    }
    return true;
}

QSqlQuery Database::query(const QString &sql, const QVariantMap &params)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text();
        return q;
    }
    bindAll(q, params);
    if (!q.exec())
        m_lastError = q.lastError().text();
    return q;
}

QVariant Database::scalar(const QString &sql, const QVariantMap &params)
{
    QSqlQuery q = query(sql, params);
    return q.isActive() && q.next() ? q.value(0) : QVariant();
}

QSqlQuery Database::prepare(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        m_lastError = q.lastError().text();
    return q;
}

bool Database::execPrepared(QSqlQuery &q)
{
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    finished(q);
    return true;
}

qint64 Database::lastInsertId()
{
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

QString Database::newGuid() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QString Database::markerPath(const QString &databasePath)
{
    const QFileInfo fi(databasePath);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".ldb");
}

bool otherStationsPresent(Database &db)
{
    const QString path = db.path();
    db.close();
    const bool present = FileLock::isHeldElsewhere(Database::markerPath(path));
    // Not reopened: someone holds the marker for an exclusive operation, so we are not alone.
    return !db.open(path) || present;
}

Transaction::Transaction(Database &db) : m_db(db) { m_started = m_db.handle().transaction(); }

Transaction::~Transaction()
{
    if (m_started && !m_done)
        m_db.handle().rollback();
}

bool Transaction::commit()
{
    if (!m_started || m_done)
        return false;
    m_done = m_db.handle().commit();
    return m_done;
}
