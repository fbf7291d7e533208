/*
 * Sets up the surroundings tests run in: temporary program and data folders filled from the
 * build's resource folders, sessions pointed at them, and, in the server variant, a database
 * created once per process on the test cluster and reached lazily through cluster(). Installing a
 * template copies the file and, when that database is ready, also rebuilds the schema of the same
 * base name from it, so both backends start from the same content. HostileDatabase writes damaged
 * or foreign database files. OtherStation and LockHeldElsewhere hold a lock from a forked process
 * or from a second server connection, so tests can meet a lock taken by someone else.
 */
#include "TestSupport.h"
#include "TestServer.h"

#include "core/db/ServerSchema.h"
#include "core/fs/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

// The text of each recorded message, in the order recorded.
QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Message &m : messages)
        out << m.text;
    return out;
}

namespace {
// Recursive copy that includes hidden entries. QFile::copy does not overwrite, so files already at
// the target are left as they are.
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo &fi : src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (fi.isDir())
            copyTree(fi.filePath(), to + QLatin1Char('/') + fi.fileName());
        else
            QFile::copy(fi.filePath(), to + QLatin1Char('/') + fi.fileName());
    }
}
} // namespace

namespace TestServer {

// Only the exact value "server" selects the server variant; unset or any other value means the
// file variant.
bool requested() { return qEnvironmentVariable("KVINDAL_TEST_BACKEND") == QLatin1String("server"); }

namespace {

// connection names the per-process database and root is open on it; ready turns true only after
// both are created and prepared.
struct Cluster {
    ServerConnection connection;
    std::unique_ptr<Database> root;
    bool ready = false;
};

Cluster &cluster()
{
    // Never destroyed: its connection must not outlive the application object at exit.
    static Cluster &c = *new Cluster;
    // Set before any work, so setup is tried at most once per process, even when the variant is
    // not requested or no host is given.
    static bool tried = false;
    if (tried)
        return c;
    tried = true;
    const QString host = qEnvironmentVariable("KVINDAL_TEST_PG_HOST");
    // Without a host, ready stays false and missing() reports true, so suites skip.
    if (!requested() || host.isEmpty())
        return c;
    // The new database has to be created from outside it, so the first connection goes to the
    // cluster's postgres database.
    ServerConnection admin;
    admin.host = host;
    admin.port = qEnvironmentVariableIntValue("KVINDAL_TEST_PG_PORT");
    admin.user = qEnvironmentVariable("KVINDAL_TEST_PG_USER");
    admin.database = QStringLiteral("postgres");
    // A database per test process: suites run side by side on one cluster.
    const QString name = QStringLiteral("kvt_%1_%2").arg(getpid()).arg(QRandomGenerator::global()->generate() % 100000);
    {
        // The name is the process id plus a random number below 100000; pid 4242 with 731 gives
        // kvt_4242_731. The block ends this admin Database before the per-process one is opened.
        Database db(QStringLiteral("test-cluster"));
        setServerMode(db, &admin);
        if (!openServerDatabase(db) || !db.exec(QStringLiteral("CREATE DATABASE ") + name, {}, {}, false))
            qFatal("test cluster: %s", qPrintable(db.lastError()));
    }
    // Same host, port and user as admin; only the database name changes.
    c.connection = admin;
    c.connection.database = name;
    c.root = std::make_unique<Database>(QStringLiteral("test-root"));
    setServerMode(*c.root, &c.connection);
    QString error;
    // Any failure aborts the whole test process, so ready is reached only when both steps succeed.
    if (!openServerDatabase(*c.root) || !prepareServer(*c.root, &error))
        qFatal("test cluster: %s %s", qPrintable(c.root->lastError()), qPrintable(error));
    c.ready = true;
    return c;
}

} // namespace

// The server variant was asked for, but no cluster was reached.
bool missing() { return requested() && !cluster().ready; }

ServerConnection *connection() { return cluster().ready ? &cluster().connection : nullptr; }

// In the file variant db is left untouched.
void use(Database &db)
{
    if (ServerConnection *c = connection())
        setServerMode(db, c);
}

void use(Session &s)
{
    if (ServerConnection *c = connection())
        useServer(s, c);
}

Database *root() { return cluster().ready ? cluster().root.get() : nullptr; }

// Collects the matching schema names first and finishes the query, so its result set is released
// before DROP statements run on the same connection.
void dropSchemas()
{
    Database *server = root();
    if (!server)
        return;
    QStringList schemas;
    // The C++ literal yields kv\_%, which escapes the underscore: kv_abc matches, kvabc does not.
    QSqlQuery q = server->query(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname LIKE 'kv\\_%'"));
    while (q.next())
        schemas << q.value(0).toString();
    q.finish();
    // A failed drop only warns; the remaining schemas are still dropped.
    for (const QString &schema : schemas)
        if (!server->exec(QStringLiteral("DROP SCHEMA ") + quotedIdentifier(schema) + QStringLiteral(" CASCADE"), {}, {}, false))
            qWarning("test cluster: %s", qPrintable(server->lastError()));
    // These tables live in public, outside the dropped schemas, so they are emptied on their own.
    server->exec(QStringLiteral("DELETE FROM public.Razitka"), {}, {}, false);
    server->exec(QStringLiteral("DELETE FROM public.Zamky"), {}, {}, false);
}

// The file variant accepts either NAME.MDB or the lowercased name with .mdb: Firma matches
// Firma.MDB or firma.mdb.
bool databaseExists(const QString &dataFolder, const QString &name)
{
    if (Database *server = root())
        return serverSchemaExists(*server, name);
    return QFileInfo::exists(dataFolder + name + QStringLiteral(".MDB"))
        || QFileInfo::exists(dataFolder + name.toLower() + QStringLiteral(".mdb"));
}

// In the file variant this returns true without writing Run.ini.
bool prepareCommandLine(const QString &programFolder)
{
    if (!connection())
        return true;
    dropSchemas();
    QFile ini(programFolder + QStringLiteral("Run.ini"));
    // Success needs both the open and a non-empty write; the section is never empty here, because
    // a connection exists.
    return ini.open(QIODevice::WriteOnly) && ini.write(runIniSection()) > 0;
}

QByteArray runIniSection()
{
    const ServerConnection *c = connection();
    if (!c)
        return {};
    return "[SERVER]\nHost=" + c->host.toUtf8() + "\nPort=" + QByteArray::number(c->port) + "\nDatabase="
        + c->database.toUtf8() + "\nUser=" + c->user.toUtf8() + "\n";
}

} // namespace TestServer

// Both spellings of the resource folder are copied, so either case is found on case-sensitive file
// systems.
TestFolders::TestFolders()
{
    const QString program = programFolder();
    copyTree(QStringLiteral(KVINDAL_PROGRAM_DIR "/Res"), program + QStringLiteral("Res"));
    copyTree(QStringLiteral(KVINDAL_PROGRAM_DIR "/RES"), program + QStringLiteral("RES"));
    QDir().mkpath(dataFolder());
}

QString TestFolders::programFolder() const { return m_dir.path() + QStringLiteral("/program/"); }
QString TestFolders::dataFolder() const { return m_dir.path() + QStringLiteral("/data/"); }

QString TestFolders::buildTemplate(const QString &templateName)
{
    return QStringLiteral(KVINDAL_PROGRAM_DIR "/Res/") + templateName;
}

// The old file is removed first because QFile::copy will not overwrite it, and owner read/write is
// set so the copy is writable even when the template is not. The schema name is the base name:
// Global.MDB gives Global. The file path is returned in both variants.
QString TestFolders::installTemplate(const QString &templateName, const QString &fileName) const
{
    const QString target = dataFolder() + fileName;
    QFile::remove(target);
    QFile::copy(buildTemplate(templateName), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    if (Database *root = TestServer::root()) {
        const QString name = QFileInfo(fileName).completeBaseName();
        QString error;
        if (!dropServerSchema(*root, name, &error) || !createServerSchema(*root, buildTemplate(templateName), name, &error))
            qWarning("test cluster: %s", qPrintable(error));
    }
    return target;
}

// Print and lock folders sit under the data folder and temp under the test root; all three are
// created.
void useTestFolders(Session &s, const TestFolders &folders)
{
    s.programFolder = folders.programFolder();
    s.dataFolder = folders.dataFolder();
    s.printFolder = s.dataFolder + QStringLiteral("PRINT/");
    s.lockFolder = s.dataFolder + QStringLiteral("LOCK/");
    s.tempFolder = folders.root() + QStringLiteral("/temp/");
    for (const QString &dir : {s.printFolder, s.lockFolder, s.tempFolder})
        QDir().mkpath(dir);
}

TestSession::TestSession()
{
    useTestFolders(session, folders);
    TestServer::use(session);
    // Hashing at the real work factor would make every test that saves a user take seconds.
    session.passwordIterations = kTestPasswordIterations;
}

bool TestSession::openGlobal()
{
    return session.global.open(folders.installTemplate(QStringLiteral("0002.res"), QStringLiteral("Global.MDB")));
}

// companyName is set before opening, and is kept even when the open fails.
bool TestSession::openCompany(const QString &templateName, const QString &name)
{
    session.companyName = name;
    return session.company.open(folders.installTemplate(templateName, name + QStringLiteral(".MDB")));
}

// Installs a trigger that aborts the given event on the table, optionally only WHEN the condition
// holds. With event UPDATE, table T and condition NEW.x > 0, the server gets refuse_update BEFORE
// UPDATE ON T FOR EACH ROW WHEN (NEW.x > 0). CREATE OR REPLACE lets the shared function be
// reinstalled on every call.
bool refuseChanges(Database &db, const QString &event, const QString &table, const QString &condition)
{
    if (serverOf(db)) {
        return db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_change() RETURNS trigger LANGUAGE plpgsql AS "
                                      "$$ BEGIN RAISE EXCEPTION 'refused'; END $$"),
                       {}, {}, false)
            && db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION refuse_change()")
                           .arg(event.toLower(), event, table,
                                condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(condition)),
                       {}, {}, false);
    }
    // SQLite form: RAISE(ABORT) inside the trigger body.
    return db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(event.toLower(), event, table,
                            condition.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(condition)),
                   {}, {}, false);
}

namespace HostileDatabase {

// The names make() accepts.
QStringList kinds()
{
    return {QStringLiteral("zero-length"),    QStringLiteral("truncated"),   QStringLiteral("random bytes"),
            QStringLiteral("foreign schema"), QStringLiteral("empty Verze"), QStringLiteral("non-numeric VerID")};
}

// An empty array means either an unreadable file or an empty one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when every byte was written.
static bool write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The QSqlDatabase handle lives in an inner scope so it is gone before removeDatabase, which Qt
// needs in order to drop the named connection.
static bool change(const QString &path, const QString &sql)
{
    const QString connection = QStringLiteral("hostile");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ok = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// Global.MDB, in any case, is built from 0002.res and every other name from 0003.res. Returns
// false when the template cannot be read or the kind is unknown.
bool make(const QString &kind, const QString &path)
{
    const bool global = QFileInfo(path).fileName().compare(QStringLiteral("Global.MDB"), Qt::CaseInsensitive) == 0;
    const QByteArray sound = contents(TestFolders::buildTemplate(global ? QStringLiteral("0002.res") : QStringLiteral("0003.res")));
    if (sound.isEmpty())
        return false;
    QFile::remove(path);
    if (kind == QLatin1String("zero-length"))
        return write(path, {});
    if (kind == QLatin1String("truncated"))  // as a copy broken off halfway
        return write(path, sound.left(sound.size() / 2));
    if (kind == QLatin1String("random bytes")) {
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        // A fixed seed makes the noise the same on every run.
        QRandomGenerator gen(20261213);
        for (char &c : noise)
            c = char(gen.bounded(256));
        return write(path, noise);
    }
    // Writing an empty file first leaves SQLite a fresh database to create the table in.
    if (kind == QLatin1String("foreign schema"))  // a sound database of another program
        return write(path, {}) && change(path, QStringLiteral("CREATE TABLE Faktury (ID INTEGER PRIMARY KEY, Cislo TEXT)"))
            && change(path, QStringLiteral("INSERT INTO Faktury (Cislo) VALUES ('F2026001')"));
    // The last two kinds start from a sound copy and then alter its Verze table.
    if (!write(path, sound))
        return false;
    if (kind == QLatin1String("empty Verze"))
        return change(path, QStringLiteral("DELETE FROM Verze"));
    if (kind == QLatin1String("non-numeric VerID"))
        return change(path, QStringLiteral("UPDATE Verze SET VerID = 'abc'"));
    return false;
}

} // namespace HostileDatabase

// A second session on the same folders, user and company; in the server variant it uses the first
// company's connection settings.
SecondStation::SecondStation(const Session &first)
{
    session.programFolder = first.programFolder;
    session.dataFolder = first.dataFolder;
    session.printFolder = first.printFolder;
    session.lockFolder = first.lockFolder;
    session.tempFolder = first.tempFolder;
    session.companyName = first.companyName;
    session.user = first.user;
    session.passwordIterations = first.passwordIterations;
    if (ServerConnection *server = serverOf(first.company))
        useServer(session, server);
    opened = session.company.open(first.company.path());
}

// The child takes the lock, reports '1' or '0' through the ready pipe, then blocks on m_done until
// stop() writes to it. _exit skips the parent's exit handlers and destructors in the child. The
// constructor returns only after the child has reported.
OtherStation::OtherStation(const QString &path, bool exclusive)
{
    int ready[2];
    if (pipe(ready) != 0 || pipe(m_done) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        FileLock lock;
        const char ok = lock.acquire(path, exclusive ? FileLock::Mode::Exclusive : FileLock::Mode::Shared) ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        char c;
        (void)!read(m_done[0], &c, 1);
        _exit(0);
    }
    char ok = 0;
    // A child that dies before writing makes read return 0, so m_ready stays false.
    m_ready = read(ready[0], &ok, 1) == 1 && ok == '1';
    ::close(ready[0]);
    ::close(ready[1]);
}

// m_pid <= 0 covers both a process never forked and one already stopped; zeroing it makes a second
// call do nothing.
void OtherStation::stop()
{
    if (m_pid <= 0)
        return;
    (void)!write(m_done[1], "x", 1);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
}

// Closes only the done pipe's descriptors that were opened.
OtherStation::~OtherStation()
{
    stop();
    for (int fd : m_done)
        if (fd >= 0)
            ::close(fd);
}

// The file variant hands the lock to a forked OtherStation. The server variant takes, on its own
// connection, the advisory lock keyed by the lock file's name; pg_try_advisory_lock does not wait
// and returns false when the lock is held.
LockHeldElsewhere::LockHeldElsewhere(const QString &lockPath)
{
    if (!TestServer::connection()) {
        m_station = std::make_unique<OtherStation>(lockPath);
        return;
    }
    m_db = std::make_unique<Database>(QStringLiteral("elsewhere"));
    TestServer::use(*m_db);
    const QString name = QFileInfo(lockPath).fileName();
    const qint64 key = advisoryKey(name);
    m_ready = openServerDatabase(*m_db)
        && m_db->scalar(QStringLiteral("SELECT pg_try_advisory_lock(:K)"), {{QStringLiteral("K"), key}}).toBool();
    // Named for "who holds it" and for the lists of held records, as a station's lock is.
    if (m_ready)
        m_db->exec(QStringLiteral("INSERT INTO public.Zamky (Klic, Nazev, Stanice, Proces, Od) "
                                  "VALUES (:K, :N, 'elsewhere', pg_backend_pid(), '') "
                                  "ON CONFLICT (Klic) DO UPDATE SET Nazev = EXCLUDED.Nazev, Proces = EXCLUDED.Proces"),
                   {{QStringLiteral("K"), key}, {QStringLiteral("N"), name}}, {}, false);
}

LockHeldElsewhere::~LockHeldElsewhere()
{
    // A station closing its card lets go at once; only a crash (stop()) leaves it to the server.
    if (m_db && m_db->isOpen())
        m_db->scalar(QStringLiteral("SELECT pg_advisory_unlock_all()"));
}

bool LockHeldElsewhere::ready() const { return m_station ? m_station->ready() : m_ready; }

// Acts as a crash: the connection is closed without unlocking, and pg_stat_activity is then polled
// every 10 ms, up to 500 times (about 5 s), until its backend is gone.
void LockHeldElsewhere::stop()
{
    if (m_station) {
        m_station->stop();
        return;
    }
    if (!m_db)
        return;
    // The pid is read before close, because after it there is no backend left to ask.
    const qint64 pid = m_db->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    m_db->close();
    // The server lets go of a closed connection's locks when its process has ended, a moment
    // after the client closed it: wait for that, as a station retrying a little later would.
    Database watch(QStringLiteral("elsewhere-watch"));
    TestServer::use(watch);
    if (!openServerDatabase(watch))
        return;
    for (int i = 0; i < 500
         && watch.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = :P"), {{QStringLiteral("P"), pid}})
                    .toInt()
             > 0;
         ++i)
        QThread::msleep(10);
}
