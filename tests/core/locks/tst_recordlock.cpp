#include "TestServer.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/ServerSchema.h"
#include "core/locks/RecordLock.h"
#include "core/locks/StationLocks.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>


namespace {

bool onServer() { return TestServer::requested(); }

// Another station holding a lock: a child process with the file locked, or on the server a
// connection of its own holding the advisory lock of the name.
class HeldElsewhere
{
public:
    explicit HeldElsewhere(const QString &path)
    {
        if (!onServer()) {
            m_station = std::make_unique<OtherStation>(path);
            return;
        }
        TestServer::use(m_db);
        m_ready = openServerDatabase(m_db)
            && m_db.scalar("SELECT pg_try_advisory_lock(:K)", {{"K", advisoryKey(QFileInfo(path).fileName())}}).toBool();
    }
    bool ready() const { return m_station ? m_station->ready() : m_ready; }
    // Ends without releasing anything itself, as a station that crashed.
    void stop()
    {
        if (m_station) {
            m_station->stop();
            return;
        }
        const qint64 pid = m_db.scalar("SELECT pg_backend_pid()").toLongLong();
        m_db.close();
        // The server lets go of a closed connection's locks when its process has ended, a moment
        // after the client closed it: wait for that, as a station retrying a little later would.
        Database watch{"elsewhere-watch"};
        TestServer::use(watch);
        if (!openServerDatabase(watch))
            return;
        for (int i = 0; i < 500 && watch.scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = :P", {{"P", pid}}).toInt() > 0; ++i)
            QThread::msleep(10);
    }

private:
    std::unique_ptr<OtherStation> m_station;
    Database m_db{"elsewhere"};
    bool m_ready = false;
};

// Rows of the lock-name table for a name (server mode).
int namedOnServer(Session &s, const QString &name)
{
    return s.global.scalar("SELECT count(*) FROM public.Zamky WHERE Nazev = :N", {{"N", name}}).toInt();
}

} // namespace

class TestRecordLock : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void names_data();
    void names();
    void otherStationMakesCardReadOnlyAndRefusesDeletion();
    void sameProcessSecondCardSeesTheLock();
    void staleLockIsRemovedAndTakenOver();
    void newRecordTakesNoLock();
    void containerDeletionStopsAtFirstHeldRecord();
    void createFailureShowsErrorAndFails();
    void exclusiveMarker();
    void runsOnOtherServersShareNoLocks();
    void plantedEntryIsNeverFollowed_data();
    void plantedEntryIsNeverFollowed();

private:
    std::unique_ptr<TestFolders> m_folders;  // server mode: the global schema holding the locks
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedPrompter m_prompter;
    SilentProgress m_progress;
    std::unique_ptr<Session> m_s;
};

void TestRecordLock::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkdir("LOCK"));
    m_prompter = ScriptedPrompter();
    m_s = std::make_unique<Session>(m_prompter, m_progress);
    m_s->lockFolder = m_dir->path() + "/LOCK/";
    m_s->companyName = "DEMO";
    if (onServer()) {
        m_folders = std::make_unique<TestFolders>();
        TestServer::use(*m_s);
        m_s->tempFolder = m_dir->path() + "/temp/";
        // The locks live on the server, not in the global schema's tables: it is made once.
        if (!serverSchemaExists(*TestServer::root(), "Global"))
            m_folders->installTemplate("0002.res", "Global.MDB");
        QVERIFY(m_s->global.open(m_folders->dataFolder() + "Global.MDB"));
    }
}

void TestRecordLock::names_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("offer") << "Nabidky" << qint64(15) << "~DEMO~Nabidky~15.lck";
    QTest::newRow("template") << "NabSablony" << qint64(2) << "~DEMO~NabSablony~2.lck";
    QTest::newRow("item") << "Zasoby" << qint64(1234567) << "~DEMO~Zasoby~1234567.lck";
    QTest::newRow("address") << "Adresar" << qint64(9) << "~DEMO~Adresar~9.lck";
    QTest::newRow("identifiers") << "SezIdentif" << qint64(4) << "~DEMO~SezIdentif~4.lck";
    QTest::newRow("note") << "Poznamky" << qint64(7) << "~Global~Poznamky~7.lck";
    QTest::newRow("post code") << "Mista" << qint64(3) << "~Global~Mista~3.lck";
    QTest::newRow("import definition") << "Import" << qint64(5) << "~Global~Import~5.lck";
    QTest::newRow("not lockable") << "Akce" << qint64(1) << "";
}

void TestRecordLock::names()
{
    QFETCH(QString, table);
    QFETCH(qint64, id);
    QFETCH(QString, expected);
    QCOMPARE(lockFileName("DEMO", table, id), expected);
}

void TestRecordLock::otherStationMakesCardReadOnlyAndRefusesDeletion()
{
    const QString held = m_s->lockFolder + "~DEMO~Nabidky~15.lck";
    HeldElsewhere other(held);
    QVERIFY(other.ready());

    bool readOnly = false;
    RecordLock lock = RecordLock::forCard(*m_s, "Nabidky", 15, readOnly);
    QVERIFY(lock);  // the card opens
    QVERIFY(readOnly);
    QVERIFY(!lock.isHeld());
    QCOMPARE(m_prompter.texts(), QStringList{kRecordInUseText});
    QCOMPARE(m_prompter.messages.last().kind, Prompter::Kind::Information);

    m_prompter.messages.clear();
    QVERIFY(lockedForDelete(*m_s, "Nabidky", 15));
    QCOMPARE(m_prompter.texts(), QStringList{kRecordInUseDeleteText});
    QCOMPARE(m_prompter.messages.last().kind, Prompter::Kind::Warning);
    QVERIFY(onServer() || QFile::exists(held));

    // The same offer number in another company is a different record.
    m_prompter.messages.clear();
    m_s->companyName = "FIRMA";
    readOnly = false;
    RecordLock firma = RecordLock::forCard(*m_s, "Nabidky", 15, readOnly);
    QVERIFY(firma.isHeld());
    QVERIFY(!readOnly);
    QVERIFY(!lockedForDelete(*m_s, "Nabidky", 16));
    QVERIFY(m_prompter.messages.isEmpty());

    // Once the other station is gone the record is free again.
    other.stop();
    m_s->companyName = "DEMO";
    QVERIFY(!lockedForDelete(*m_s, "Nabidky", 15));
    QVERIFY(!QFile::exists(held));
    if (onServer())  // the name is known while the card holds it
        QCOMPARE(namedOnServer(*m_s, "~FIRMA~Nabidky~15.lck"), 1);
}

void TestRecordLock::sameProcessSecondCardSeesTheLock()
{
    bool first = false, second = false;
    RecordLock a = RecordLock::forCard(*m_s, "Zasoby", 3, first);
    QVERIFY(a.isHeld() && !first);
    RecordLock b = RecordLock::forCard(*m_s, "Zasoby", 3, second);
    QVERIFY(b && !b.isHeld());
    QVERIFY(second);
    QCOMPARE(m_prompter.texts(), QStringList{kRecordInUseText});

    // Closing the card removes the file; the record is free again.
    const QString path = a.path();
    a = RecordLock();
    QVERIFY(!QFile::exists(path));
    QVERIFY(!lockHeld(*m_s, path));
    if (onServer())
        QCOMPARE(namedOnServer(*m_s, "~DEMO~Zasoby~3.lck"), 0);
}

void TestRecordLock::staleLockIsRemovedAndTakenOver()
{
    const QString path = m_s->lockFolder + "~Global~Poznamky~7.lck";
    if (onServer()) {
        // A station that crashed while editing: the server dropped its lock, its name stayed.
        {
            HeldElsewhere crashed(path);
            QVERIFY(crashed.ready());
            QVERIFY(m_s->global.exec("INSERT INTO public.Zamky (Klic, Nazev, Stanice) VALUES (:K, :N, 'jinde')",
                                     {{"K", advisoryKey("~Global~Poznamky~7.lck")}, {"N", "~Global~Poznamky~7.lck"}}));
            QVERIFY(lockHeld(*m_s, path));
            crashed.stop();
        }
        bool readOnly = false;
        {
            RecordLock lock = RecordLock::forCard(*m_s, "Poznamky", 7, readOnly);
            QVERIFY(lock.isHeld());
            QVERIFY(!readOnly);
            QVERIFY(m_prompter.messages.isEmpty());
            QCOMPARE(m_s->global.scalar("SELECT Stanice FROM public.Zamky WHERE Nazev = '~Global~Poznamky~7.lck'").toString(),
                     QSysInfo::machineHostName());
        }
        QCOMPARE(namedOnServer(*m_s, "~Global~Poznamky~7.lck"), 0);
        return;
    }
    {
        OtherStation crashed(path);  // ends without removing its file
        QVERIFY(crashed.ready());
    }
    QVERIFY(QFile::exists(path));

    bool readOnly = false;
    {
        RecordLock lock = RecordLock::forCard(*m_s, "Poznamky", 7, readOnly);
        QVERIFY(lock.isHeld());
        QVERIFY(!readOnly);
        QVERIFY(m_prompter.messages.isEmpty());
        QVERIFY(QFile::exists(path));
        QVERIFY(lockHeld(*m_s, path));
    }
    QVERIFY(!QFile::exists(path));
}

void TestRecordLock::newRecordTakesNoLock()
{
    bool readOnly = false;
    RecordLock lock = RecordLock::forCard(*m_s, "Nabidky", 0, readOnly);
    QVERIFY(lock && !lock.isHeld() && !readOnly);
    QVERIFY(QDir(m_s->lockFolder).isEmpty());
    if (onServer())
        QCOMPARE(m_s->global.scalar("SELECT count(*) FROM public.Zamky").toInt(), 0);
}

void TestRecordLock::containerDeletionStopsAtFirstHeldRecord()
{
    bool readOnly = false;
    RecordLock item = RecordLock::forCard(*m_s, "Zasoby", 42, readOnly);
    QVERIFY(item.isHeld());
    const QList<std::pair<QString, qint64>> sheet = {{"Sklady", 1}, {"Skupiny", 2}, {"Zasoby", 41}, {"Zasoby", 42}};
    QVERIFY(lockedForDelete(*m_s, sheet));
    QCOMPARE(m_prompter.texts(), QStringList{kRecordInUseDeleteText});
    item.release();
    m_prompter.messages.clear();
    QVERIFY(!lockedForDelete(*m_s, sheet));
    QVERIFY(m_prompter.messages.isEmpty());
}

void TestRecordLock::createFailureShowsErrorAndFails()
{
    m_s->lockFolder = m_dir->path() + "/NOSUCHFOLDER/";
    if (onServer())
        m_s->global.close();  // the server cannot be asked: no lock, and the card does not open
    bool readOnly = false;
    RecordLock lock = RecordLock::forCard(*m_s, "Adresar", 5, readOnly);
    QVERIFY(!lock);
    QVERIFY(!readOnly);
    QCOMPARE(m_prompter.texts(), QStringList{"Nelze vytvořit pomocný soubor " + m_s->lockFolder + "~DEMO~Adresar~5.lck"});
    QCOMPARE(m_prompter.messages.last().kind, Prompter::Kind::Error);
}

void TestRecordLock::exclusiveMarker()
{
    const QString path = m_s->lockFolder + "~program.lck";
    QCOMPARE(programLockPath(*m_s), path);
    {
        RecordLock marker = RecordLock::exclusive(*m_s);
        QVERIFY(marker.isHeld());
        QVERIFY(lockHeld(*m_s, path));  // what a starting station tests
        // A second exclusive operation cannot start meanwhile.
        RecordLock second = RecordLock::exclusive(*m_s);
        QVERIFY(!second);
        QCOMPARE(m_prompter.texts(), QStringList{"Nelze vytvořit pomocný soubor " + path});
    }
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestRecordLock)
// Whoever can write to the shared lock folder may plant an entry under a lock name: a link to a
// file or place elsewhere, or something that is not a file. Taking a record lock, the
// exclusive-operation marker or a database's marker never follows it, never creates or locks
// anything elsewhere, and refuses with the lock-creation message; the lock test leaves it alone.
// Server mode: every run of a user keeps its local lock files in the user's working folder. A run
// of the same installation there sees the lock; a run on another server database does not (it
// asks its own server), as two data folders never see each other's lock files.
void TestRecordLock::runsOnOtherServersShareNoLocks()
{
    if (!onServer())
        QSKIP("lock files live in the data folder's LOCK/ there");
    bool inUse = false;
    RecordLock held = RecordLock::forCard(*m_s, "Zasoby", 8, inUse);
    QVERIFY(held.isHeld() && !inUse);
    ServerConnection elsewhere = *TestServer::connection();
    elsewhere.database += "_jinde";
    ScriptedPrompter prompter;
    SilentProgress progress;
    Session same(prompter, progress), other(prompter, progress);
    for (Session *s : {&same, &other}) {
        s->tempFolder = m_s->tempFolder;
        s->lockFolder = m_s->lockFolder;
        s->companyName = m_s->companyName;
    }
    useServer(same, TestServer::connection());
    useServer(other, &elsewhere);  // never connected: only its local files are asked
    QVERIFY(lockHeld(same, held.path()));
    QVERIFY(!lockHeld(other, held.path()));
}

void TestRecordLock::plantedEntryIsNeverFollowed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("planted");
    for (const char *file : {"record lock", "~program.lck", ".ldb marker"})
        for (const char *planted : {"dangling link", "link to a file", "link to a folder", "fifo"})
            QTest::newRow(qPrintable(QString("%1, %2").arg(file, planted))) << QString(file) << QString(planted);
}

void TestRecordLock::plantedEntryIsNeverFollowed()
{
    QFETCH(QString, file);
    QFETCH(QString, planted);
    if (onServer())
        QSKIP("entries planted in the lock folder; the server's locks are not files");
    const QString outside = m_dir->path() + "/elsewhere";
    QVERIFY(QDir().mkpath(outside));
    const QString target = outside + "/target";
    const QString database = m_dir->path() + "/FIRMA.MDB";
    QString path;
    if (file == "record lock") {
        path = lockPath(*m_s, "Nabidky", 15);
    } else if (file == "~program.lck") {
        path = programLockPath(*m_s);
    } else {
        QVERIFY(QFile::copy(TestFolders::buildTemplate("0001.res"), database));
        QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner));
        path = Database::markerPath(database);
    }
    const QByteArray p = QFile::encodeName(path);
    if (planted == "link to a file") {
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("cenné");
    }
    if (planted == "fifo")
        QCOMPARE(mkfifo(p.constData(), 0666), 0);
    else
        QCOMPARE(symlink(QFile::encodeName(planted == "link to a folder" ? outside : target).constData(), p.constData()), 0);
    struct stat before;
    QCOMPARE(lstat(p.constData(), &before), 0);

    bool taken = false;
    QString message;
    if (file == "record lock") {
        bool readOnly = false;
        RecordLock lock = RecordLock::forCard(*m_s, "Nabidky", 15, readOnly);
        taken = bool(lock) && !readOnly;
        message = m_prompter.last();
    } else if (file == "~program.lck") {
        RecordLock lock = RecordLock::exclusive(*m_s);
        taken = bool(lock);
        message = m_prompter.last();
    } else {
        Database db("company");
        taken = db.open(database);
        message = db.lastError();
    }
    QVERIFY(!taken);
    QCOMPARE(message, kCannotCreateLockText + path);
    QVERIFY(!lockHeld(path));

    struct stat after;
    QCOMPARE(lstat(p.constData(), &after), 0);  // still there, unchanged
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    const QStringList expected = planted == "link to a file" ? QStringList{"target"} : QStringList{};
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), expected);
    if (planted == "link to a file") {
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::ReadOnly));
        QCOMPARE(precious.readAll(), QByteArray("cenné"));
    }
}

#include "tst_recordlock.moc"
