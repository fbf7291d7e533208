#include "core/locks/RecordLock.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/ServerConnection.h"
#include "core/locks/StationLocks.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QSysInfo>

namespace {
const QStringList kCompanyTables = {
    QStringLiteral("Nabidky"), QStringLiteral("NabSablony"), QStringLiteral("Zasoby"),
    QStringLiteral("Sklady"),  QStringLiteral("Skupiny"),    QStringLiteral("CenHlad"),
    QStringLiteral("CenSkup"), QStringLiteral("SezIdentif"), QStringLiteral("Adresar"),
};
const QStringList kGlobalTables = {QStringLiteral("Poznamky"), QStringLiteral("Mista"), QStringLiteral("Import")};
} // namespace

QString lockFileName(const QString &company, const QString &table, qint64 id)
{
    QString scope;
    if (kCompanyTables.contains(table))
        scope = company;
    else if (kGlobalTables.contains(table))
        scope = QStringLiteral("Global");
    else
        return {};
    return QLatin1Char('~') + scope + QLatin1Char('~') + table + QLatin1Char('~') + QString::number(id) + QStringLiteral(".lck");
}

QString lockPath(const Session &s, const QString &table, qint64 id)
{
    const QString name = lockFileName(s.companyName, table, id);
    Q_ASSERT_X(!name.isEmpty(), "lockPath", "table without a record lock");
    return name.isEmpty() ? QString() : s.lockFolder + name;
}

QString programLockPath(const Session &s) { return s.lockFolder + QStringLiteral("~program.lck"); }

bool lockHeld(const QString &path) { return FileLock::isHeldElsewhere(path); }

// Server mode: the lock is an advisory lock of the station's global connection, keyed by the lock
// file's name hashed to 64 bits; the server drops it with a connection that dies, so nothing stale
// stays behind but the name's row in public.Zamky (who holds what), which the next test removes.
// A connection may take its own advisory lock again, so the station also holds a lock file of the
// same name in its own working folder: a second card of the same station finds that one held,
// exactly as it finds a held file in the shared lock folder.
namespace {

struct ServerHold {
    Database *connection = nullptr;
    qint64 key = 0;
};

// The server locks of this process by the path of their local file.
QHash<QString, ServerHold> &serverHolds()
{
    static auto *holds = new QHash<QString, ServerHold>;  // never destroyed, as a lock may outlive it
    return *holds;
}

QString localLockPath(const Session &s, const QString &path)
{
    if (s.tempFolder.isEmpty() || path.isEmpty())
        return {};
    // A folder per server database: the working folder is the user's, shared by all of this
    // user's runs on the machine, and a run on another server or database (another installation,
    // a test cluster) must not take these locks for its own.
    const ServerConnection *server = serverOf(s.global);
    const QString where = server ? server->host + QLatin1Char(':') + QString::number(server->port) + QLatin1Char('/')
                                       + server->database
                                 : QString();
    const QString folder = s.tempFolder + QStringLiteral("LOCK/")
        + QString::number(quint64(advisoryKey(where)), 16) + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder + QFileInfo(path).fileName();
}

qint64 serverKey(const QString &path) { return advisoryKey(QFileInfo(path).fileName()); }

// Takes the lock if free; false when another connection holds it or the server cannot be asked.
bool tryServerLock(Database &db, qint64 key)
{
    return db.isOpen()
        && db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(:Klic)"), {{QStringLiteral("Klic"), key}}).toBool();
}

// The name's row goes while the lock is still held, so it never removes a newer holder's row.
void unlockServer(Database &db, qint64 key)
{
    db.exec(QStringLiteral("DELETE FROM public.Zamky WHERE Klic = :Klic"), {{QStringLiteral("Klic"), key}}, {}, false);
    db.scalar(QStringLiteral("SELECT pg_advisory_unlock(:Klic)"), {{QStringLiteral("Klic"), key}});
}

bool acquireOnServer(Session &s, const QString &path, FileLock &local)
{
    const QString localPath = localLockPath(s, path);
    const qint64 key = serverKey(path);
    if (localPath.isEmpty() || !local.acquire(localPath, FileLock::Mode::Exclusive))
        return false;
    if (!tryServerLock(s.global, key)) {
        local.release(true);
        return false;
    }
    serverHolds().insert(localPath, {&s.global, key});
    s.global.exec(QStringLiteral("INSERT INTO public.Zamky (Klic, Nazev, Stanice, Proces, Od) "
                                 "VALUES (:Klic, :Nazev, :Stanice, pg_backend_pid(), :Od) "
                                 "ON CONFLICT (Klic) DO UPDATE SET Nazev = EXCLUDED.Nazev, Stanice = EXCLUDED.Stanice, "
                                 "Proces = EXCLUDED.Proces, Od = EXCLUDED.Od"),
                  {{QStringLiteral("Klic"), key},
                   {QStringLiteral("Nazev"), QFileInfo(path).fileName()},
                   {QStringLiteral("Stanice"), QSysInfo::machineHostName()},
                   {QStringLiteral("Od"), QDateTime::currentDateTime().toString(Qt::ISODate)}},
                  {}, false);
    return true;
}

} // namespace

QStringList lockNames(Session &s, const QString &prefix)
{
    QStringList names;
    if (serverOf(s.global)) {
        if (!s.global.isOpen())
            return names;
        QSqlQuery q = s.global.query(QStringLiteral("SELECT Nazev FROM public.Zamky"));
        while (q.next())
            names << q.value(0).toString();
    } else if (!s.lockFolder.isEmpty()) {
        names = QDir(s.lockFolder).entryList({QStringLiteral("*.lck")}, QDir::Files);
    }
    QStringList out;
    for (const QString &name : std::as_const(names))
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            out << name;
    return out;
}

bool lockHeld(Session &s, const QString &path)
{
    if (!serverOf(s.global))
        return lockHeld(path);
    const QString localPath = localLockPath(s, path);
    if (localPath.isEmpty() || FileLock::isHeldElsewhere(localPath))
        return true;
    // Without a connection nobody can be asked; taking the lock (or the deletion) fails next,
    // with its own message, as with a lock folder that cannot be written.
    if (!s.global.isOpen())
        return false;
    const qint64 key = serverKey(path);
    if (!tryServerLock(s.global, key))
        return true;
    unlockServer(s.global, key);
    return false;
}

RecordLock &RecordLock::operator=(RecordLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_file = std::move(other.m_file);
        m_path = std::move(other.m_path);
        m_ok = other.m_ok;
    }
    return *this;
}

RecordLock RecordLock::acquire(Session &s, const QString &path)
{
    RecordLock lock;
    if (serverOf(s.global)) {
        if (!acquireOnServer(s, path, lock.m_file)) {
            s.prompter.error(kCannotCreateLockText + path);
            lock.m_ok = false;
            return lock;
        }
        lock.m_path = path;
        return lock;
    }
    // Creating deletes a stale file first; a held one cannot be replaced.
    if (path.isEmpty() || lockHeld(path) || !lock.m_file.acquire(path, FileLock::Mode::Exclusive)) {
        s.prompter.error(kCannotCreateLockText + path);
        lock.m_ok = false;
        return lock;
    }
    lock.m_path = path;
    return lock;
}

RecordLock RecordLock::forCard(Session &s, const QString &table, qint64 id, bool &readOnly)
{
    if (id <= 0)
        return {};
    const QString path = lockPath(s, table, id);
    if (lockHeld(s, path)) {
        s.prompter.information(kRecordInUseText);
        readOnly = true;
        return {};
    }
    return acquire(s, path);
}

void RecordLock::release()
{
    if (!m_file.isHeld())
        return;
    const auto hold = serverHolds().constFind(m_file.path());
    if (hold != serverHolds().cend()) {
        const ServerHold server = *hold;
        serverHolds().erase(hold);
        if (server.connection->isOpen())  // a closed connection has dropped its locks already
            unlockServer(*server.connection, server.key);
        m_file.release(true);
        return;
    }
    m_file.release();
    lockHeld(m_path);
}

bool lockedForDelete(Session &s, const QString &table, qint64 id)
{
    return lockedForDelete(s, {{table, id}});
}

bool lockedForDelete(Session &s, const QList<std::pair<QString, qint64>> &records)
{
    for (const auto &[table, id] : records) {
        if (lockHeld(s, lockPath(s, table, id))) {
            s.prompter.warning(kRecordInUseDeleteText);
            return true;
        }
    }
    return false;
}
