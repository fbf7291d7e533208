#include "core/db/Database.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/db/Savepoint.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerParameters.h"
#include "core/db/czech/CzechText.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include <utility>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

std::atomic<int> g_connectionCounter{0};  // connections are made on reader threads too

// How long an opening waits for a marker held exclusively by another station.
constexpr int kMarkerAttempts = 20;
constexpr unsigned long kMarkerRetryMs = 50;
// Page cache of a connection, in KiB (SQLite's negative form): a bulk run over a million items
// touches the table and its indexes all over; with SQLite's default 2 MiB most writes missed the
// cache. Pages are taken only as they are used, so a small database stays small in memory.
constexpr int kCacheKiB = 65536;
constexpr qint64 kWalKeptBytes = 64ll * 1024 * 1024;
// A wait for another station shows itself after this long; without a window to show it on (a
// background reader, the command line) it gives up after the other.
constexpr qint64 kShowWaitAfterMs = 400;
constexpr qint64 kUnattendedWaitMs = 60000;
// Shown, the user may cancel; a station that holds the database longer than this is not merely busy.
constexpr qint64 kShownWaitMs = 300000;

sqlite3 *sqliteHandle(QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

// Connections in server mode and the settings they use (owned by the session or the caller).
// Stations in tests and workers make connections on threads of their own.
QMutex g_serverModesMutex;
QHash<const Database *, std::shared_ptr<ServerConnection>> &serverModes()
{
    // Never destroyed: a connection may outlive it at the end of the process.
    static auto *modes = new QHash<const Database *, std::shared_ptr<ServerConnection>>;
    return *modes;
}

bool isServerHandle(const QSqlDatabase &db)
{
    return db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

} // namespace

// A value as the server must get it to match what SQLite stores. Yes/no columns are 0/1 numbers
// in both engines; the server driver would send a bool as TRUE, which a number column refuses.
// Dates are ISO-8601 text in both, in the SQLite driver's form (a date and time with
// milliseconds); the server driver would send a time stamp literal of its own, which the stored
// text never equals.
QVariant serverValue(const QVariant &v)
{
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    default:
        return v;
    }
}

namespace {

bool isBusyError(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6");  // SQLITE_BUSY, SQLITE_LOCKED
}

} // namespace

Database::Database(const QString &role)
    : m_connectionName(QStringLiteral("%1-%2").arg(role).arg(++g_connectionCounter))
{
}

Database::~Database()
{
    setServerMode(*this, nullptr);
    close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Database::registerCzech(QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    return handle && czech::registerOn(handle) == SQLITE_OK;
}

bool Database::isLocalFileSystem(qint64 type)
{
    // Disk and memory file systems of this computer, whose shared memory every process sees. Any
    // other type (NFS, SMB/CIFS, FUSE such as sshfs or davfs, 9p, AFS, Ceph, Lustre, one we do not
    // know) counts as a network file system: the write-ahead log there could corrupt the file,
    // the rollback journal only costs speed.
    switch (quint32(type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0x2FC12FC1:  // ZFS
    case 0xF2F52010:  // F2FS
    case 0x3153464A:  // JFS
    case 0x52654973:  // ReiserFS
    case 0xCA451A4E:  // bcachefs
    case 0x3434:      // NILFS
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x794C7630:  // overlayfs (containers)
    case 0x4D44:      // FAT
    case 0x2011BAB0:  // exFAT
    case 0x7366746E:  // NTFS (kernel driver)
    case 0x482B:      // HFS+
        return true;
    default:
        return false;
    }
}

bool Database::isOnNetwork(const QString &path)
{
    struct statfs info{};
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::statfs(folder.constData(), &info) != 0)
        return true;  // unknown: the careful answer
    return !isLocalFileSystem(qint64(info.f_type));
}

bool Database::heldInLocalModeElsewhere(const QString &path)
{
    return isOnNetwork(path) && fileUsesWriteAheadLog(path) && FileLock::isHeldElsewhere(markerPath(path));
}

QString Database::networkFlagPath(const QString &databasePath)
{
    return QFileInfo(databasePath).absolutePath() + QStringLiteral("/~network-stations.flg");
}

bool Database::fileUsesWriteAheadLog(const QString &path)
{
    // Bytes 18 and 19 of the header: file format write and read version, 2 for write-ahead log.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && (header[18] == 2 || header[19] == 2);
}

QString Database::waitText()
{
    return QStringLiteral("Databázi právě zapisuje jiná stanice.\nČekám, až zápis dokončí...");
}

QString Database::busyText()
{
    return QStringLiteral("Databázi právě zapisuje jiná stanice, operaci nyní nelze provést. "
                          "Zkuste to prosím znovu za chvíli.");
}

QString Database::localModeText()
{
    return QStringLiteral("Databázi má otevřenou stanice, na jejímž disku je datová složka uložena, v režimu pro "
                          "místní disk. Po síti ji teď nelze bezpečně otevřít: ukončete program na té stanici "
                          "a zkuste to znovu (příště už obě stanice použijí režim pro síť).");
}

int Database::busyWait(void *self, int count)
{
    auto *d = static_cast<Database *>(self);
    if (count == 0 || !d->m_waitTimer.isValid()) {
        d->m_waitTimer.start();
        d->m_waitGaveUp = false;
    }
    const qint64 waited = d->m_waitTimer.elapsed();
    const bool canShow = d->m_progress && d->m_mode == OpenMode::Shared && QThread::currentThread() == d->m_thread;
    if (canShow && waited >= kShowWaitAfterMs) {
        if (!d->m_waitShown) {
            const Progress::State before = d->m_progress->state();
            d->m_visibleBefore = before.visible;
            d->m_shownBefore = before.message;
            d->m_cancellableBefore = before.cancellable;
            d->m_waitShown = true;
            d->m_progress->show(waitText(), true);
        }
        // Polling lets the window draw and take the cancel click; this connection refuses any
        // statement meanwhile (see reentered()).
        d->m_inWait = true;
        const bool cancel = d->m_progress->cancelRequested();
        d->m_inWait = false;
        if (cancel || waited >= kShownWaitMs) {
            d->m_waitGaveUp = true;
            return 0;
        }
    } else if (!canShow && waited >= kUnattendedWaitMs) {
        d->m_waitGaveUp = true;
        return 0;
    }
    sqlite3_sleep(waited < 1000 ? 5 : 20);
    return 1;
}

void Database::endWait(const QSqlError *error)
{
    m_busyFailure = error && isBusyError(*error);
    if (m_busyFailure)
        m_lastError = busyText();
    m_waitTimer.invalidate();
    if (!m_waitShown)
        return;
    m_waitShown = false;
    if (m_visibleBefore)
        m_progress->show(m_shownBefore, m_cancellableBefore);
    else
        m_progress->hide();
}

bool Database::reentered()
{
    if (!m_inWait)
        return false;
    m_lastError = busyText();
    m_busyFailure = true;
    return true;
}

bool Database::configure(OpenMode mode, bool network)
{
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    if (mode == OpenMode::ReadOnly)
        return true;
    q.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKiB));
    // Local folder: readers never wait for a writer and a commit costs no flush. Network file
    // system, or a folder a station once opened over the network: rollback journal.
    const bool wal = mode == OpenMode::Shared && !network && !QFileInfo::exists(networkFlagPath(m_path));
    if (!q.exec(wal ? QStringLiteral("PRAGMA journal_mode = WAL") : QStringLiteral("PRAGMA journal_mode = DELETE"))
        || !q.next())
        return !network;  // a local file stays as it is; over the network we must know
    m_wal = q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    q.finish();
    if (m_wal && network)
        return false;
    if (m_wal) {
        q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));  // the log keeps the file whole; a power cut may lose the last commits
        // After a bulk run the log is cut back at the next checkpoint instead of keeping its size
        // until the last station closes the database.
        q.exec(QStringLiteral("PRAGMA journal_size_limit = %1").arg(kWalKeptBytes));
    }
    return true;
}

namespace {

bool connectServer(QSqlDatabase &db, const QString &connectionName, ServerConnection &c, QString &error)
{
    const QString driver = QStringLiteral("QPSQL");
    if (QSqlDatabase::contains(connectionName) && db.driverName() != driver) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }
    db = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                : QSqlDatabase::addDatabase(driver, connectionName);
    if (!db.isValid()) {
        error = QStringLiteral("Ovladač databázového serveru (QPSQL) není nainstalován.");
        return false;
    }
    db.setHostName(c.host);
    db.setPort(c.port);
    db.setDatabaseName(c.database);
    db.setUserName(c.user);
    db.setConnectOptions(c.connectOptions());
    for (;;) {
        db.setPassword(c.password);
        if (db.open()) {
            // The server's notices (a DROP ... CASCADE lists every table) are nothing for the user.
            QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
            return true;
        }
        const QString why = db.lastError().databaseText();
        // Asked only when the server wants a password that ~/.pgpass does not give (or the one
        // given was refused); kept in memory for this run's other connections.
        const bool wantsPassword = why.contains(QLatin1String("no password supplied"))
            || why.contains(QLatin1String("password authentication failed"));
        QString password;
        if (!wantsPassword || !c.askPassword || !c.askPassword(password)) {
            error = QStringLiteral("K databázovému serveru se nelze připojit: ") + why.trimmed();
            return false;
        }
        c.password = password;
    }
}

// Connects to the schema of the path's base name (an empty path: the server database itself,
// for setting up) and takes the schema's marker.
bool openOnServer(QSqlDatabase &db, const QString &connectionName, ServerConnection &c, const QString &path,
                  QString &error)
{
    if (!connectServer(db, connectionName, c, error))
        return false;
    const QString schema = path.isEmpty() ? QString() : serverSchemaName(QFileInfo(path).completeBaseName());
    // Each step reports its failure here; the connection closes once its statements are gone.
    error = [&]() -> QString {
        QSqlQuery q(db);
        if (schema.isEmpty())
            return q.exec(QStringLiteral("SET search_path TO public")) ? QString() : q.lastError().text();
        // The schema first, public after it for the collation CZECH and the function CZFOLD.
        if (!q.exec(QStringLiteral("SET search_path TO %1, public").arg(quotedIdentifier(schema))))
            return q.lastError().text();
        // The marker: a shared advisory lock for as long as the connection lives (the server
        // drops it with a connection that dies). A station deleting or rebuilding the schema
        // holds it exclusively for a moment, so it is tried again for a short while, as the file is.
        const qint64 key = serverMarkerKey(schema);
        for (int attempt = 0;; ++attempt) {
            q.prepare(QStringLiteral("SELECT pg_try_advisory_lock_shared(:Key)"));
            q.bindValue(QStringLiteral(":Key"), key);
            if (!q.exec() || !q.next())
                return q.lastError().text();
            if (q.value(0).toBool())
                break;
            if (attempt == kMarkerAttempts)
                return Database::markerHeldText(path);
            QThread::msleep(kMarkerRetryMs);
        }
        // Looked for with the marker held: a station deleting the schema holds it exclusively
        // until the schema is gone.
        q.prepare(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = :Schema"));
        q.bindValue(QStringLiteral(":Schema"), schema);
        if (!q.exec() || !q.next() || q.value(0).toInt() != 1)
            return QStringLiteral("Databáze %1 na serveru neexistuje.").arg(QFileInfo(path).completeBaseName());
        return {};
    }();
    if (error.isEmpty())
        return true;
    db.close();
    return false;
}

} // namespace

void setServerMode(Database &db, ServerConnection *server)
{
    // Not owned: the caller keeps the settings alive.
    setServerMode(db, server ? std::shared_ptr<ServerConnection>(std::shared_ptr<void>(), server) : nullptr);
}

void setServerMode(Database &db, std::shared_ptr<ServerConnection> server)
{
    std::shared_ptr<ServerConnection> released;  // let go outside the lock
    const QMutexLocker lock(&g_serverModesMutex);
    if (server) {
        released = std::exchange(serverModes()[&db], std::move(server));
    } else {
        released = serverModes().take(&db);
    }
}

ServerConnection *serverOf(const Database &db)
{
    const QMutexLocker lock(&g_serverModesMutex);
    return serverModes().value(&db).get();
}

bool openServerDatabase(Database &db) { return serverOf(db) && db.open(QString()); }

QString schemaOf(const Database &db)
{
    return serverOf(db) && !db.path().isEmpty() ? serverSchemaName(QFileInfo(db.path()).completeBaseName()) : QString();
}

bool Database::open(const QString &path, OpenMode mode)
{
    close();
    m_lastError.clear();
    m_busyFailure = false;
    m_wal = false;
    m_mode = mode;
    if (ServerConnection *server = serverOf(*this)) {
        if (!openOnServer(m_db, m_connectionName, *server, path, m_lastError))
            return false;
        m_path = path;
        m_thread = QThread::currentThread();
        return true;
    }
    if (!QFileInfo(path).isFile()) {
        m_lastError = QStringLiteral("Soubor %1 neexistuje.").arg(path);
        return false;
    }
    const bool network = mode == OpenMode::Shared && isOnNetwork(path);
    if (network) {
        // Tell the computer that holds the folder to stop using the write-ahead log (no link followed).
        const QByteArray flag = QFile::encodeName(networkFlagPath(path));
        const int fd = ::open(flag.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::close(fd);
        // Its shared-memory index cannot be seen from here: while it is in use, keep away.
        if (heldInLocalModeElsewhere(path)) {
            m_lastError = localModeText();
            return false;
        }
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
    if (QSqlDatabase::contains(m_connectionName) && m_db.driverName() != QLatin1String("QSQLITE")) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_db = QSqlDatabase::contains(m_connectionName) ? QSqlDatabase::database(m_connectionName, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    // No URI tricks and no creation of a missing file: open existing databases only.
    m_db.setConnectOptions(mode == OpenMode::ReadOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
    if (!m_db.open()) {
        m_lastError = m_db.lastError().text();
        releaseMarker();
        return false;
    }
    m_path = path;
    m_thread = QThread::currentThread();
    if (sqlite3 *handle = sqliteHandle(m_db))
        sqlite3_busy_handler(handle, &Database::busyWait, this);
    // A file that is not a database opens fine and fails on the first read.
    QSqlQuery probe(m_db);
    const bool read = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const QSqlError probeError = probe.lastError();
    endWait(read ? nullptr : &probeError);
    if (!read || !registerCzech(m_db)) {
        if (!m_busyFailure)
            m_lastError = probe.lastError().text();
        if (m_lastError.trimmed().isEmpty())
            m_lastError = QStringLiteral("Nelze zaregistrovat české řazení.");
        m_db.close();
        m_path.clear();
        releaseMarker();
        return false;
    }
    probe.finish();
    const bool configured = configure(mode, network);
    endWait();
    if (!configured) {
        m_lastError = localModeText();
        m_db.close();
        m_path.clear();
        releaseMarker();
        return false;
    }
    return true;
}

void Database::close()
{
    if (m_db.isValid() && m_db.isOpen())
        m_db.close();  // on the server this also drops the connection's advisory locks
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
    const bool server = !params.isEmpty() && isServerHandle(m_db);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Yes/no columns are 0/1 numbers in both engines; the server driver would send a bool as
        // TRUE, which a number column refuses.
        q.bindValue(QLatin1Char(':') + it.key(), server ? serverValue(it.value()) : it.value());
    }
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
    // The server prepares only queries and data changes, not DDL or SET: those run as they are.
    const bool direct = params.isEmpty() && isServerHandle(m_db);
    bool ok = !reentered() && (direct || q.prepare(sql));
    if (ok) {
        bindAll(q, params);
        ok = direct ? q.exec(sql) : q.exec();
        const QSqlError error = q.lastError();
        endWait(ok ? nullptr : &error);
    }
    if (!ok) {
        if (!m_busyFailure)
            m_lastError = q.lastError().text();
        if (report && m_prompter)
            m_prompter->error(m_busyFailure ? busyText() : writeErrorText(table));
        return false;
    }
    finished(q);
    return true;
}

bool Database::updateRow(const QString &sql, const QVariantMap &params, const QString &table)
{
    QSqlQuery q(m_db);
    bool ok = !reentered() && q.prepare(sql);
    if (ok) {
        bindAll(q, params);
        ok = q.exec();
        const QSqlError error = q.lastError();
        endWait(ok ? nullptr : &error);
    }
    if (!ok) {
        if (!m_busyFailure)
            m_lastError = q.lastError().text();
        if (m_prompter)
            m_prompter->error(m_busyFailure ? busyText() : writeErrorText(table));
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
    // The server's driver reads a forward-only result row by row and loses the rest of it at the
    // next statement on the connection; code that reads a list and queries or writes per row (as
    // SQLite allows) needs the whole result there.
    q.setForwardOnly(!isServerHandle(m_db));
    if (reentered())
        return q;
    if (params.isEmpty() && isServerHandle(m_db)) {
        if (!q.exec(sql))
            m_lastError = q.lastError().text();
        return q;
    }
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text();
        return q;
    }
    bindAll(q, params);
    const bool ok = q.exec();
    const QSqlError error = q.lastError();
    endWait(ok ? nullptr : &error);
    if (!ok && !m_busyFailure)
        m_lastError = error.text();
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
    if (reentered())
        return false;
    if (isServerHandle(m_db)) {
        // Bound by the caller: values made what the server must get, as bindAll does.
        const QVariantList values = q.boundValues();
        for (int i = 0; i < values.size(); ++i) {
            const QVariant v = serverValue(values.at(i));
            if (v.typeId() != values.at(i).typeId())
                q.bindValue(i, v);
        }
    }
    const bool ok = q.exec();
    const QSqlError error = q.lastError();
    endWait(ok ? nullptr : &error);
    if (!ok) {
        if (!m_busyFailure)
            m_lastError = error.text();
        return false;
    }
    finished(q);
    return true;
}

qint64 Database::lastInsertId()
{
    // The server's lastval() is per connection too: the identity value the last insert drew.
    return scalar(isServerHandle(m_db) ? QStringLiteral("SELECT lastval()") : QStringLiteral("SELECT last_insert_rowid()"))
        .toLongLong();
}

QString Database::newGuid() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QString Database::markerPath(const QString &databasePath)
{
    const QFileInfo fi(databasePath);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".ldb");
}

bool otherStationsPresent(Database &db)
{
    if (serverOf(db)) {
        // Every connection holds the schema's marker shared; the exclusive one is free only when
        // none but this station's own connection holds it. Taken and let go at once.
        if (!db.isOpen())
            return true;
        const QVariantMap key{{QStringLiteral("Key"), serverMarkerKey(schemaOf(db))}};
        if (!db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(:Key)"), key).toBool())
            return true;
        db.scalar(QStringLiteral("SELECT pg_advisory_unlock(:Key)"), key);
        return false;
    }
    const QString path = db.path();
    db.close();
    const bool present = FileLock::isHeldElsewhere(Database::markerPath(path));
    // Not reopened: someone holds the marker for an exclusive operation, so we are not alone.
    return !db.open(path) || present;
}

// Every transaction of the program writes, so it takes the write lock when it begins: a deferred
// one that read first could not wait for another station's write and would fail at once.
Transaction::Transaction(Database &db) : m_db(db)
{
    if (m_db.reentered() || !m_db.isOpen())
        return;
    QSqlQuery q(m_db.handle());
    // The server takes its row locks as the statements run: a plain BEGIN there.
    m_started = q.exec(isServerHandle(m_db.handle()) ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    const QSqlError error = q.lastError();
    m_db.endWait(m_started ? nullptr : &error);
}

Transaction::~Transaction()
{
    if (m_started && !m_done)
        QSqlQuery(m_db.handle()).exec(QStringLiteral("ROLLBACK"));
}

bool Transaction::commit()
{
    if (!m_started || m_done)
        return false;
    // After a failed statement the server has aborted the transaction, and its COMMIT would roll
    // everything back without an error: a save or a batch must not count that as written.
    if (transactionAborted(m_db)) {
        QSqlQuery(m_db.handle()).exec(QStringLiteral("ROLLBACK"));
        m_done = true;
        m_db.m_lastError = QStringLiteral("Transakce byla po chybě příkazu zrušena, nic z ní nebylo uloženo.");
        return false;
    }
    // A commit may wait for readers of another station to let go (rollback journal).
    QSqlQuery q(m_db.handle());
    m_done = q.exec(QStringLiteral("COMMIT"));
    const QSqlError error = q.lastError();
    m_db.endWait(m_done ? nullptr : &error);
    return m_done;
}
