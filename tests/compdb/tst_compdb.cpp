/*
 * Runs the maintenance tool compdb as a child process over a data folder that holds Global.MDB and
 * demo.mdb, and checks its report lines, its exit code and what it leaves behind. In the file
 * variant the databases are SQLite files that get compacted. In the server variant each database
 * is a schema that gets vacuumed and analysed, and the checks read the server's statistics views.
 * init builds fresh folders and, on the server, writes a Run.ini that points the tool at the test
 * server; compdb() always passes the test's program folder so that this Run.ini decides the mode.
 * The tests cover sound databases, damage that only a file can have, damage that only the server
 * can have, databases in use elsewhere, refused arguments and an identity counter left behind.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/db/Database.h"
#include "core/fs/FileLock.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The outcome of one tool run: the exit code, and standard output and error merged and split into
// non-empty lines.
struct Run {
    int exitCode;
    QStringList lines;
};

// The program folder whose Run.ini the tool reads: the test's own (naming the test server in the
// server variant), so a Run.ini beside the build's tool never decides the mode.
QString g_programFolder;

// An empty argument list is passed unchanged, so the tool really gets no arguments; otherwise
// --program-folder is appended after the given ones.
Run compdb(const QStringList &args)
{
    QProcess p;
    // Messages on both channels end up in lines, in the order the tool wrote them.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/compdb"),
            args.isEmpty() ? args : args + QStringList{QStringLiteral("--program-folder"), g_programFolder});
    // With standard input closed, anything the tool reads from it gets end of file instead of
    // waiting.
    p.closeWriteChannel();
    // A run that hangs past 60 s or crashes returns -1 with no lines, which no test expects.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {-1, {}};
    return {p.exitCode(), QString::fromUtf8(p.readAll()).split('\n', Qt::SkipEmptyParts)};
}

// Overwrites the middle of a table page: the file still opens, the check finds the damage.
void damage(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.size() >= 5 * 4096);
    // At least five 4096-byte pages are needed. Writing 4000 bytes from offset 3 * 4096 + 8 =
    // 12296 ends at 16296, inside the fourth page, so the header page is untouched.
    f.seek(3 * 4096 + 8);
    f.write(QByteArray(4000, '\xA5'));
}

// Skips the test in the server variant, where there is no file to overwrite.
#define FILES_ONLY()                                                                                                   \
    do {                                                                                                               \
        if (TestServer::connection())                                                                                  \
            QSKIP("damage only a file can have; the server's own findings are tested in serverFindings");             \
    } while (false)

// The report suffix for a schema the tool found sound and maintained; the server tests expect it
// for every schema they leave intact.
const QString kServerSound = QStringLiteral("v pořádku, vyčištěno a statistiky obnoveny");

// Tables of a schema that VACUUM has not seen since the tool started.
int unvacuumedTables(Database &server, const QString &schema)
{
    // In PostgreSQL, last_vacuum is set only by an explicit VACUUM and not by autovacuum, so 0
    // means the tool itself vacuumed every user table of the schema.
    return server.scalar("SELECT count(*) FROM pg_stat_user_tables WHERE schemaname = :S AND last_vacuum IS NULL", {{"S", schema}})
        .toInt();
}
} // namespace

class TestCompdb : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void soundDatabasesAreCompacted();
    void damagedDatabaseIsReported_data();
    void damagedDatabaseIsReported();
    void databaseInUseIsLeftAlone();
    void hostileFilesAreLeftAsTheyWere_data();
    void hostileFilesAreLeftAsTheyWere();
    void dataFolderIsRequired_data();
    void dataFolderIsRequired();
    void serverFindings_data();
    void serverFindings();
    void serverCounterRepaired();

private:
    std::unique_ptr<TestFolders> m_folders;
    QString m_data;
};

void TestCompdb::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    TestServer::dropSchemas();
    m_folders = std::make_unique<TestFolders>();
    g_programFolder = m_folders->programFolder();
    if (TestServer::connection()) {
        // Only the server variant gets a Run.ini: it names the data folder and adds the test
        // server's section.
        QFile ini(g_programFolder + "Run.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8() + "\n" + TestServer::runIniSection());
    }
    m_data = m_folders->dataFolder();
    // LOCK holds ~program.lck, the exclusive-operation marker that later checks look for.
    QDir().mkpath(m_data + "LOCK");
    // The expected report lines list Global.MDB first and demo.mdb second.
    m_folders->installTemplate("0002.res", "Global.MDB");
    m_folders->installTemplate("0003.res", "demo.mdb");
}

void TestCompdb::soundDatabasesAreCompacted()
{
    if (Database *server = TestServer::root()) {
        // Rows deleted and changed leave dead versions behind; the tool runs VACUUM (ANALYZE).
        QVERIFY(server->exec("DELETE FROM kv_demo.NabPolozky WHERE ID % 2 = 0"));
        QVERIFY(server->exec("UPDATE kv_demo.Zasoby SET Popis = Popis || ' '"));
        QVERIFY(unvacuumedTables(*server, "kv_demo") > 0);
        const Run r = compdb({"--data-folder", m_data});
        // On the server each line names the schema, kv_global for Global.MDB and kv_demo for
        // demo.mdb.
        QCOMPARE(r.lines, QStringList({"schéma kv_global: " + kServerSound, "schéma kv_demo: " + kServerSound}));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(unvacuumedTables(*server, "kv_demo"), 0);
        QCOMPARE(unvacuumedTables(*server, "kv_global"), 0);
        // A last_analyze set on every table shows that statistics were rebuilt too, not just dead
        // rows cleared.
        QCOMPARE(server->scalar("SELECT count(*) FROM pg_stat_user_tables WHERE schemaname = 'kv_demo' AND last_analyze IS NULL")
                     .toInt(),
                 0);
        // The markers are let go: a station opens the company and starts again.
        Database station("station");
        TestServer::use(station);
        QVERIFY(station.open(m_data + "demo.mdb"));
        // Once the station has opened the company, the marker's advisory lock can still be taken
        // and released, so the tool no longer holds it.
        QVERIFY(server->scalar("SELECT pg_try_advisory_lock(:K)", {{"K", advisoryKey("~program.lck")}}).toBool());
        QVERIFY(server->scalar("SELECT pg_advisory_unlock(:K)", {{"K", advisoryKey("~program.lck")}}).toBool());
        return;
    }
    // Free pages left by a delete are given back by VACUUM.
    {
        // 2000 rows of 400 hex characters each (200 random bytes) come to about 800 KB. Dropping
        // the table leaves that space as free pages in demo.mdb for VACUUM to give back.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
        db.setDatabaseName(m_data + "demo.mdb");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE Ballast (T TEXT)"));
        QVERIFY(q.exec("INSERT INTO Ballast WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                       "SELECT hex(randomblob(200)) FROM n"));
        QVERIFY(q.exec("DROP TABLE Ballast"));
    }
    // removeDatabase comes after the block, so the QSqlDatabase and the query using "fill" are
    // gone first, as Qt requires.
    QSqlDatabase::removeDatabase("fill");
    const qint64 before = QFileInfo(m_data + "demo.mdb").size();

    const Run r = compdb({"--data-folder", m_data});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lines, QStringList({"Global.MDB: v pořádku, zkomprimováno", "demo.mdb: v pořádku, zkomprimováno"}));
    // The file has shrunk, and neither the exclusive marker nor demo.ldb is left over.
    QVERIFY(QFileInfo(m_data + "demo.mdb").size() < before);
    QVERIFY(!QFile::exists(m_data + "LOCK/~program.lck"));
    QVERIFY(!QFile::exists(m_data + "demo.ldb"));
}

void TestCompdb::damagedDatabaseIsReported_data()
{
    // true overwrites the whole file; false damages one page with damage().
    QTest::addColumn<bool>("garbage");  // the whole file, or one page
    QTest::addColumn<QString>("finding");
    // The damaged-page row pins only the prefix; the detail after it is not compared.
    QTest::newRow("damaged page") << false << "FIRMA.MDB: poškozená databáze: ";
    QTest::newRow("not a database") << true << "FIRMA.MDB: poškozená databáze: soubor nemá formát databáze";
}

void TestCompdb::damagedDatabaseIsReported()
{
    FILES_ONLY();
    QFETCH(bool, garbage);
    QFETCH(QString, finding);
    const QString path = m_folders->installTemplate("0003.res", "FIRMA.MDB");
    // 8192 'x' bytes replace the file, so it lacks a database header altogether.
    if (garbage) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    } else {
        damage(path);
    }
    // The data folder may also be given alone as a positional argument.
    const Run r = compdb({m_data});
    QCOMPARE(r.exitCode, 1);
    // The FIRMA.MDB finding comes first and Global.MDB second; the third line is not checked here.
    QCOMPARE(r.lines.size(), 3);
    QVERIFY2(r.lines[0].startsWith(finding), qPrintable(r.lines[0]));
    QCOMPARE(r.lines[1], QString("Global.MDB: v pořádku, zkomprimováno"));
}

void TestCompdb::databaseInUseIsLeftAlone()
{
    if (Database *server = TestServer::root()) {
        Database station("station");  // another station's open company
        TestServer::use(station);
        QVERIFY(station.open(m_data + "demo.mdb"));
        // The dead rows are made after the station connects, so the count of unvacuumed tables
        // afterwards shows that kv_demo was skipped.
        QVERIFY(server->exec("DELETE FROM kv_demo.NabPolozky WHERE ID % 2 = 0"));
        const Run r = compdb({"--data-folder", m_data});
        // One skipped database makes the whole run exit with 1, even though kv_global was
        // maintained.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.lines, QStringList({"schéma kv_global: " + kServerSound,
                                       "schéma kv_demo: databázi má otevřenou jiná stanice, přeskočeno"}));
        QVERIFY(unvacuumedTables(*server, "kv_demo") > 0);
        station.close();
        // While the exclusive-operation marker is held nothing is touched.
        LockHeldElsewhere backup(m_data + "LOCK/~program.lck");
        QVERIFY(backup.ready());
        // With the marker held from another connection the run prints a single line and exits with
        // 1, and kv_demo still has tables that were not vacuumed.
        const Run blocked = compdb({m_data});
        QCOMPARE(blocked.exitCode, 1);
        QCOMPARE(blocked.lines.size(), 1);
        QVERIFY(unvacuumedTables(*server, "kv_demo") > 0);
        return;
    }
    FileLock station;  // another station's open connection
    // A shared lock on demo.ldb stands for another station's connection; the file's bytes are
    // compared after the run to show nothing was written.
    QVERIFY(station.acquire(m_data + "demo.ldb", FileLock::Mode::Shared));
    const QByteArray before = [&] {
        QFile f(m_data + "demo.mdb");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Run r = compdb({"--data-folder", m_data});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.lines, QStringList({"Global.MDB: v pořádku, zkomprimováno",
                                   "demo.mdb: databázi má otevřenou jiná stanice, přeskočeno"}));
    QFile f(m_data + "demo.mdb");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);

    // While the exclusive-operation marker is held nothing is touched.
    FileLock backup;
    QVERIFY(backup.acquire(m_data + "LOCK/~program.lck", FileLock::Mode::Exclusive));
    // Holding ~program.lck exclusively stops the whole run: one line, exit code 1.
    const Run blocked = compdb({m_data});
    QCOMPARE(blocked.exitCode, 1);
    QCOMPARE(blocked.lines.size(), 1);
}

void TestCompdb::hostileFilesAreLeftAsTheyWere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("zero-length") << "zero-length" << "FIRMA.MDB: poškozená databáze: soubor je prázdný (0 bajtů); ponechána beze změny";
    QTest::newRow("truncated") << "truncated" << "FIRMA.MDB: poškozená databáze: soubor je zkrácený: má ";
    QTest::newRow("random bytes") << "random bytes" << "FIRMA.MDB: poškozená databáze: soubor nemá formát databáze";
    QTest::newRow("foreign schema") << "foreign schema"
                                    << "FIRMA.MDB: není databází programu Kvindal: chybí v ní tabulky Verze, Nastaveni";
    QTest::newRow("empty Verze") << "empty Verze" << "FIRMA.MDB: poškozená databáze: tabulka Verze je prázdná";
    QTest::newRow("non-numeric VerID") << "non-numeric VerID"
                                       << "FIRMA.MDB: poškozená databáze: strukturní verze v tabulce Verze není kladné celé číslo";
    // Reuses the foreign-schema kind on Global.MDB, since the file name comes from the expected
    // line, not from the kind.
    QTest::newRow("global of another program") << "foreign schema" << "Global.MDB: není databází programu Kvindal: ";
}

void TestCompdb::hostileFilesAreLeftAsTheyWere()
{
    FILES_ONLY();
    QFETCH(QString, kind);
    QFETCH(QString, line);
    // The file to spoil is the text before the first ':' of the expected line, for example
    // FIRMA.MDB or, in the last row, Global.MDB.
    const QString path = m_data + line.left(line.indexOf(':'));
    // The hostile file's contents are recorded before the run so the tool can be shown to have
    // written nothing into it.
    QVERIFY(HostileDatabase::make(kind, path));
    const QByteArray before = HostileDatabase::contents(path);
    const Run r = compdb({"--data-folder", m_data});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(std::any_of(r.lines.begin(), r.lines.end(), [&](const QString &l) { return l.startsWith(line); }),
             qPrintable(r.lines.join('\n')));
    // There must be no journal and no marker file beside the hostile file afterwards.
    QCOMPARE(HostileDatabase::contents(path), before);  // a 0-byte file stays 0 bytes
    QVERIFY(!QFile::exists(path + "-journal"));
    QVERIFY(!QFile::exists(Database::markerPath(path)));
    // The sound demonstration company beside it is still checked and compacted.
    QVERIFY(r.lines.contains("demo.mdb: v pořádku, zkomprimováno"));
}

void TestCompdb::dataFolderIsRequired_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("option without folder") << QStringList{"--data-folder"};
    // All four rows are usage errors with exit code 2, a folder that does not exist included.
    QTest::newRow("missing folder") << QStringList{"--data-folder", "/nonexistent/kvindal"};
    QTest::newRow("unknown option") << QStringList{"--all"};
}

void TestCompdb::dataFolderIsRequired()
{
    QFETCH(QStringList, args);
    QCOMPARE(compdb(args).exitCode, 2);
}

void TestCompdb::serverFindings_data()
{
    QTest::addColumn<QString>("damage");  // statements on the server
    QTest::addColumn<QString>("line");
    QTest::newRow("index left invalid by a broken-off build")
        << "UPDATE pg_index SET indisvalid = false WHERE indexrelid = 'kv_demo.zasoby_skupinapopis'::regclass"
        << "schéma kv_demo: poškozená databáze: index zasoby_skupinapopis je neplatný";
    QTest::newRow("table without its key") << "ALTER TABLE kv_demo.CenHlad DROP CONSTRAINT cenhlad_pkey"
                                           << "schéma kv_demo: poškozená databáze: tabulka cenhlad nemá primární klíč";
    QTest::newRow("empty Verze") << "DELETE FROM kv_demo.Verze"
                                 << "schéma kv_demo: poškozená databáze: tabulka Verze je prázdná";
    // Two statements separated by '; ', which serverFindings splits and runs one by one.
    QTest::newRow("schema of something else") << "CREATE SCHEMA kv_cizi; CREATE TABLE kv_cizi.Faktury (ID BIGINT)"
                                              << "schéma kv_cizi: není databází programu Kvindal: ";
    QTest::newRow("global without its tables") << "DROP TABLE kv_global.Login"
                                               << "schéma kv_global: není databází programu Kvindal: chybí v ní tabulka Login";
}

// What only the server can have wrong: reported, the schema left as it was (no VACUUM), the sound
// schemas beside it still maintained.
void TestCompdb::serverFindings()
{
    Database *server = TestServer::root();
    if (!server)
        QSKIP("the server's catalogue");
    QFETCH(QString, damage);
    QFETCH(QString, line);
    // Damage is done through the root connection; a failing statement fails the test with the
    // server's error.
    for (const QString &statement : damage.split("; "))
        QVERIFY2(server->exec(statement), qPrintable(server->lastError()));
    // The schema is the second space-separated word without its colon, for example 'schéma
    // kv_demo: ...' gives kv_demo.
    const QString schema = line.section(' ', 1, 1).chopped(1);
    const Run r = compdb({"--data-folder", m_data});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(std::any_of(r.lines.begin(), r.lines.end(), [&](const QString &l) { return l.startsWith(line); }),
             qPrintable(r.lines.join('\n')));
    // The reported schema gets no VACUUM; kv_cizi is new and unvacuumed, so its table also counts.
    QVERIFY(unvacuumedTables(*server, schema) > 0);
    // Each sound schema beside the damaged one must still be reported as maintained.
    if (schema != "kv_demo")
        QVERIFY(r.lines.contains("schéma kv_demo: " + kServerSound));
    if (schema != "kv_global")
        QVERIFY(r.lines.contains("schéma kv_global: " + kServerSound));
}

// An identity counter behind the table's highest ID would fail every insert on the server (SQLite
// takes the next ID past the highest whatever its counter says): set right and said so.
void TestCompdb::serverCounterRepaired()
{
    Database *server = TestServer::root();
    if (!server)
        QSKIP("the server's identity counters");
    const qint64 highest = server->scalar("SELECT max(ID) FROM kv_demo.Zasoby").toLongLong();
    // More than 10 rows are needed, so that a counter set to 5 lies behind the highest ID.
    QVERIFY(highest > 10);
    // After setval(…, 5) the sequence's next value is 6, an ID that already exists, so an insert
    // on the server would collide until the tool repairs it.
    QVERIFY(server->scalar("SELECT setval(pg_get_serial_sequence('kv_demo.zasoby', 'id'), 5)").isValid());
    const Run r = compdb({"--data-folder", m_data});
    QCOMPARE(r.lines, QStringList({"schéma kv_global: " + kServerSound,
                                   "schéma kv_demo: " + kServerSound + "; opraven čítač ID tabulek zasoby"}));
    QCOMPARE(r.exitCode, 0);
    Database station("station");
    TestServer::use(station);
    QVERIFY(station.open(m_data + "demo.mdb"));
    QVERIFY(station.exec("INSERT INTO Zasoby (Popis) VALUES ('nová')"));
    // After the repair the next ID follows the highest; for example, 43 when the highest was 42.
    QCOMPARE(station.lastInsertId(), highest + 1);
    // Sound now: a second run repairs nothing.
    station.close();
    QCOMPARE(compdb({"--data-folder", m_data}).lines,
             QStringList({"schéma kv_global: " + kServerSound, "schéma kv_demo: " + kServerSound}));
}

QTEST_GUILESS_MAIN(TestCompdb)
#include "tst_compdb.moc"
