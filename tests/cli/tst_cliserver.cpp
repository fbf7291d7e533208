// kvindal-cli server init on an empty server database of the test cluster: what an office runs
// once when it moves to server mode; server push and pull, which move a company between the
// shared folder and the server.
#include "TestServer.h"
#include "TestSupport.h"
#include "core/db/Database.h"
#include "core/db/ServerSchema.h"
#include "core/ini/IniFile.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sys/stat.h>

// QtTest calls init() before each test, which runs KVINDAL_SKIP_WITHOUT_SERVER and then creates
// new TestFolders. run() passes only --program-folder, so the Run.ini each test writes decides the
// server and data folder.
class TestCliServer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void initCreatesTheSchemasOnce();
    void refusesWithoutServerSettings_data();
    void refusesWithoutServerSettings();
    void pushAndPullRoundTrip();
    void globalDatabaseRoundTrip();
    void copyRefusedWhileAStationHasTheCompany_data();
    void copyRefusedWhileAStationHasTheCompany();
    void wrongArgumentsGiveTheUsage_data();
    void wrongArgumentsGiveTheUsage();

private:
    // stdout and stderr are kept apart so a test can require one of them to be empty.
    struct Result {
        int code;
        QString out, err;
    };
    Result run(const QStringList &args);
    // A new, prepared server database for an office and Run.ini naming it and the data folder.
    bool makeOffice();
    // Replaced in init() for each test, so no test sees another's files.
    std::unique_ptr<TestFolders> m_folders;
    // Set by makeOffice(); tests use it with setServerMode to open the same server database that
    // Run.ini names.
    ServerConnection m_office;
};

namespace {

// Every row of every table of the file, compared with the same table on the other side (a
// schema on the server, or another file): values, NULLs and bytes alike. Empty when equal.
QString contentDifference(Database &file, Database &other)
{
    QStringList tables;
    QSqlQuery t = file.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
    while (t.next())
        tables << t.value(0).toString();
    // Fewer than five tables counts as a difference, so an empty or unreadable file cannot compare
    // as equal to anything.
    if (tables.size() < 5)
        return "too few tables: " + tables.join(",");
    for (const QString &table : tables) {
        // ORDER BY ID pairs rows by ID on both sides; a table whose query fails on either side is
        // reported with both last errors.
        QSqlQuery a = file.query("SELECT * FROM " + table + " ORDER BY ID");
        QSqlQuery b = other.query("SELECT * FROM " + table + " ORDER BY ID");
        if (!a.isActive() || !b.isActive())
            return table + ": " + file.lastError() + other.lastError();
        int row = 0;
        // Both sides are walked in step; if one runs out first, the message gives the row count
        // reached.
        for (;; ++row) {
            const bool moreA = a.next(), moreB = b.next();
            if (moreA != moreB)
                return table + QString(": rows differ in number after %1").arg(row);
            if (!moreA)
                break;
            for (int i = 0; i < a.record().count(); ++i) {
                const QVariant x = a.value(i), y = b.value(i);
                // NULL must meet NULL. Bytes on either side are compared as bytes and text as
                // text, and anything else as a double, so an integer 5 on one side equals 5.0 on
                // the other. The price 1234.5678901234 must come back exactly, because the
                // comparison uses ==.
                bool same = x.isNull() == y.isNull();
                if (same && !x.isNull()) {
                    if (x.typeId() == QMetaType::QByteArray || y.typeId() == QMetaType::QByteArray)
                        same = x.toByteArray() == y.toByteArray();
                    else if (x.typeId() == QMetaType::QString || y.typeId() == QMetaType::QString)
                        same = x.toString() == y.toString();
                    else
                        same = x.toDouble() == y.toDouble();
                }
                if (!same)
                    return QString("%1 row %2 column %3: %4 / %5")
                        .arg(table).arg(row).arg(a.record().fieldName(i), x.toString(), y.toString());
            }
        }
    }
    return {};
}

} // namespace

void TestCliServer::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_folders = std::make_unique<TestFolders>();
}

TestCliServer::Result TestCliServer::run(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"),
            QStringList{"--program-folder", m_folders->programFolder()} + args);
    p.closeWriteChannel();
    // A run that doesn't finish within 120000 ms gives code -1 and empty texts, which no test
    // accepts.
    if (!p.waitForFinished(120000))
        return {-1, {}, {}};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

void TestCliServer::initCreatesTheSchemasOnce()
{
    // An empty database of its own, as an administrator would create for the office.
    Database *root = TestServer::root();
    QVERIFY(root);
    // The new database is named after the test cluster's database with "_office" added, so it sits
    // beside it on the same server.
    const QString name = root->handle().databaseName() + "_office";
    QVERIFY(root->exec("CREATE DATABASE " + name));
    const ServerConnection *test = TestServer::connection();
    IniFile ini;
    // A copy of the test connection pointed at the new database; writeTo puts its settings into
    // the Run.ini that kvindal-cli reads.
    ServerConnection office = *test;
    office.database = name;
    office.writeTo(ini);
    QVERIFY(ini.save(m_folders->programFolder() + "Run.ini"));
    // The saved Run.ini must hold no Password entry.
    QVERIFY(!ini.serialize().contains("Password"));

    const Result first = run({"server", "init"});
    QCOMPARE(first.err, QString());
    QCOMPARE(first.code, 0);
    QCOMPARE(first.out, QString("Server: řazení czech, funkce CZFOLD, tabulky zámků a razítek připraveny\n"
                                "kv_global: vytvořeno\nkv_demo: vytvořeno\n"));

    // The schemas hold the templates' rows; the server's text pieces work on them.
    Database global("global"), demo("company"), local("aux");
    // Both are put in server mode before open, so the data folder paths open the office's server
    // database; local stays a plain file built from 0002.res to give the expected count of Mista.
    for (Database *db : {&global, &demo})
        setServerMode(*db, &office);
    QVERIFY(global.open(m_folders->dataFolder() + "Global.MDB"));
    QVERIFY(demo.open(m_folders->dataFolder() + "DEMO.MDB"));
    QVERIFY(local.open(TestFolders::buildTemplate("0002.res")));
    QCOMPARE(global.scalar("SELECT count(*) FROM Mista").toLongLong(), local.scalar("SELECT count(*) FROM Mista").toLongLong());
    QCOMPARE(global.scalar("SELECT VerID FROM Verze").toInt(), 5);
    QCOMPARE(demo.scalar("SELECT VerID FROM Verze").toInt(), 10);
    // CZFOLD must be callable inside a query on the server and change at least one Popis, so the
    // function that init reports is really there.
    QVERIFY(demo.scalar("SELECT count(*) FROM Zasoby WHERE CZFOLD(Popis) <> Popis").toInt() > 0);

    // Run again: nothing is touched.
    QVERIFY(demo.exec("UPDATE Nastaveni SET Hodnota = :H WHERE IDHodnoty = 1", {{"H", "Změněno"}}));
    const Result second = run({"server", "init"});
    QCOMPARE(second.code, 0);
    QVERIFY2(second.out.contains("kv_global: již existuje, ponecháno beze změny\n"
                                 "kv_demo: již existuje, ponecháno beze změny\n"),
             qPrintable(second.out));
    // The value changed before the second run is still there, so init left the existing schema
    // alone.
    QCOMPARE(demo.scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1").toString(), QString("Změněno"));
}

void TestCliServer::refusesWithoutServerSettings_data()
{
    QTest::addColumn<QByteArray>("runIni");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no section") << QByteArray("[PATH]\nDataPath=data\n") << "není nastaven databázový server";
    // Host names a path that does not exist, so the settings are complete but no connection can be
    // made.
    QTest::newRow("no server") << QByteArray("[SERVER]\nHost=/nonexistent-kvindal\nDatabase=x\nUser=nikdo\n")
                               << "K databázovému serveru se nelze připojit";
}

void TestCliServer::refusesWithoutServerSettings()
{
    QFETCH(QByteArray, runIni);
    QFETCH(QString, expected);
    QFile f(m_folders->programFolder() + "Run.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(runIni);
    f.close();
    const Result r = run({"server", "init"});
    // A refusal gives exit code 1 with the message on stderr and nothing on stdout.
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(expected), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

bool TestCliServer::makeOffice()
{
    // The counter gives each call in this process its own database name: _copy1, _copy2 and so on.
    static int n = 0;
    Database *root = TestServer::root();
    if (!root)
        return false;
    m_office = *TestServer::connection();
    m_office.database = root->handle().databaseName() + QString("_copy%1").arg(++n);
    if (!root->exec("CREATE DATABASE " + m_office.database))
        return false;
    Database office("office");
    setServerMode(office, &m_office);
    QString error;
    // Any failure here returns false, which the caller's QVERIFY turns into a test failure.
    if (!openServerDatabase(office) || !prepareServer(office, &error))
        return false;
    IniFile ini;
    m_office.writeTo(ini);
    // DataPath is written so the CLI finds the company files without --data-folder.
    ini.setValue("PATH", "DataPath", m_folders->dataFolder());
    return ini.save(m_folders->programFolder() + "Run.ini");
}

void TestCliServer::pushAndPullRoundTrip()
{
    QVERIFY(makeOffice());
    const QString file = m_folders->installTemplate("0003.res", "DEMO.MDB");
    {
        // What a company in use holds besides the template: a logo's bytes, a price with many
        // digits, Czech text, and a deleted item whose ID must not come back.
        Database db("demo");
        QVERIFY(db.open(file));
        QVERIFY(db.exec("INSERT INTO ImgData (IDHodnoty, Popis, Hodnota) VALUES (1, 'logo', :B)",
                        {{"B", QByteArray("\x89PNG\0\x01\xff", 8)}}));
        QVERIFY(db.exec("UPDATE Zasoby SET PrCenaBDPH = :C, Popis = :P WHERE ID = (SELECT min(ID) FROM Zasoby)",
                        {{"C", 1234.5678901234}, {"P", "Příliš žluťoučký kůň"}}));
        // Inserting and deleting the last item raises Zasoby's sqlite_sequence above the largest
        // ID left, so the copy must carry the sequence itself and not rebuild it from max(ID).
        QVERIFY(db.exec("INSERT INTO Zasoby (Popis) VALUES ('smazaná')"));
        QVERIFY(db.exec("DELETE FROM Zasoby WHERE ID = (SELECT max(ID) FROM Zasoby)"));
    }
    QVERIFY(run({"server", "init"}).code == 0);  // kv_demo from the template is there now

    // kv_demo already exists from init, so push without --replace must be refused with exit code 1
    // and name the option.
    const Result exists = run({"server", "push", "--company", "DEMO"});
    QCOMPARE(exists.code, 1);
    QVERIFY2(exists.err.contains("na serveru již existuje") && exists.err.contains("--replace"), qPrintable(exists.err));

    // The company is given in lower case, and the message repeats it as given.
    const Result pushed = run({"server", "push", "--company", "demo", "--replace"});
    QVERIFY2(pushed.code == 0, qPrintable(pushed.err));
    QCOMPARE(pushed.out, QString("Firma demo zkopírována na server (schéma kv_demo), počty řádků a součty souhlasí.\n"));
    {
        Database original("original"), onServer("server");
        setServerMode(onServer, &m_office);
        QVERIFY(original.open(file));
        QVERIFY2(onServer.open(m_folders->dataFolder() + "DEMO.MDB"), qPrintable(onServer.lastError()));
        const QString why = contentDifference(original, onServer);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // A new item on the server gets an ID the file never gave.
        const qint64 used = original.scalar("SELECT seq FROM sqlite_sequence WHERE name = 'Zasoby'").toLongLong();
        QVERIFY(onServer.exec("INSERT INTO Zasoby (Popis) VALUES ('nová')"));
        QCOMPARE(onServer.lastInsertId(), used + 1);
        // The row is deleted again, but the server's sequence stays advanced; that is why the
        // pulled file's seq below must be the original plus one.
        QVERIFY(onServer.exec("DELETE FROM Zasoby WHERE ID = :ID", {{"ID", used + 1}}));
    }

    // Back into the folder: refused over the existing file, made afresh when it is gone.
    const Result refused = run({"server", "pull", "--company", "DEMO"});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains("již existuje") && refused.err.contains("--replace"), qPrintable(refused.err));
    // The original file is moved aside, which frees its name for the pull and keeps it for the
    // comparison.
    const QString kept = m_folders->root() + "/DEMO-original.MDB";
    QVERIFY(QFile::rename(file, kept));
    const Result pulled = run({"server", "pull", "--company", "DEMO"});
    QVERIFY2(pulled.code == 0, qPrintable(pulled.err));
    QVERIFY2(pulled.out.contains("zkopírována ze serveru do souboru " + file), qPrintable(pulled.out));
    {
        Database original("original"), back("back");
        QVERIFY(original.open(kept));
        QVERIFY(back.open(file));
        const QString why = contentDifference(original, back);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The pulled file must also pass SQLite's own integrity check.
        QCOMPARE(back.scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(back.scalar("SELECT seq FROM sqlite_sequence WHERE name = 'Zasoby'").toLongLong(),
                 original.scalar("SELECT seq FROM sqlite_sequence WHERE name = 'Zasoby'").toLongLong() + 1);
    }
    const QStringList left = QDir(m_folders->dataFolder()).entryList(QDir::Files);
    // No .tmp file may be left in the data folder after the pulls.
    QVERIFY2(!left.join(",").contains(".tmp"), qPrintable(left.join(",")));

    // A new file is readable as any file this user makes (not only by its owner, as a temporary
    // file would be), so the other stations' users can open it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat made {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &made), 0);
    QCOMPARE(made.st_mode & 0777, 0666 & ~mask);

    // And over the file when told to, keeping its permissions.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
    const Result replaced = run({"server", "pull", "--company", "DEMO", "--replace"});
    QVERIFY2(replaced.code == 0, qPrintable(replaced.err));
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &made), 0);
    QCOMPARE(made.st_mode & 0777, mode_t(0660));
    // The markers the copies held are gone with them.
    QCOMPARE(QDir(m_folders->dataFolder()).entryList({"*.ldb"}, QDir::Files), QStringList());
}

void TestCliServer::globalDatabaseRoundTrip()
{
    // Users, notes and post codes go with an office that moves to the server.
    QVERIFY(makeOffice());
    const QString file = m_folders->installTemplate("0002.res", "Global.MDB");
    {
        Database db("global");
        QVERIFY(db.open(file));
        QVERIFY(db.exec("INSERT INTO Poznamky (Nazev) VALUES ('Porada v pondělí')"));
    }
    QVERIFY(run({"server", "init"}).code == 0);
    // --global copies the global database instead of a company, with --replace since init already
    // made kv_global.
    const Result pushed = run({"server", "push", "--global", "--replace"});
    QVERIFY2(pushed.code == 0, qPrintable(pushed.err));
    QCOMPARE(pushed.out, QString("Globální databáze zkopírována na server (schéma kv_global), počty řádků a součty souhlasí.\n"));

    const QString kept = m_folders->root() + "/Global-original.MDB";
    QVERIFY(QFile::rename(file, kept));
    const Result pulled = run({"server", "pull", "--global"});
    QVERIFY2(pulled.code == 0, qPrintable(pulled.err));
    Database original("original"), back("back");
    QVERIFY(original.open(kept));
    QVERIFY(back.open(file));
    const QString why = contentDifference(original, back);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // The note added to the file before the push must come back in the pulled file.
    QCOMPARE(back.scalar("SELECT count(*) FROM Poznamky WHERE Nazev = 'Porada v pondělí'").toInt(), 1);
}

void TestCliServer::copyRefusedWhileAStationHasTheCompany_data()
{
    QTest::addColumn<bool>("push");
    QTest::newRow("push: the file open in the folder") << true;
    QTest::newRow("pull: the schema open on the server") << false;
}

void TestCliServer::copyRefusedWhileAStationHasTheCompany()
{
    QFETCH(bool, push);
    QVERIFY(makeOffice());
    const QString file = m_folders->installTemplate("0003.res", "DEMO.MDB");
    QVERIFY(run({"server", "init"}).code == 0);
    // The bytes are taken before the refused copy, so the comparison below shows that nothing
    // touched the file.
    const QByteArray before = HostileDatabase::contents(file);
    Database station("station");
    // For a pull the station opens the company on the server in this process, and for a push a
    // separate process holds the file's marker.
    if (!push)
        setServerMode(station, &m_office);
    // A station in another process for the file (its marker), on its own connection for the server.
    std::unique_ptr<OtherStation> other;
    if (push) {
        other = std::make_unique<OtherStation>(Database::markerPath(file), false);
        QVERIFY(other->ready());
    } else {
        QVERIFY(station.open(file));
    }
    const Result r = run({"server", push ? "push" : "pull", "--company", "DEMO", "--replace"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("Databázi DEMO má právě otevřenou jiná stanice"), qPrintable(r.err));
    // Whichever way was refused, the file is unchanged and the server schema still holds items.
    QCOMPARE(HostileDatabase::contents(file), before);
    Database check("check");
    setServerMode(check, &m_office);
    QVERIFY(check.open(file));
    QCOMPARE(check.scalar("SELECT count(*) FROM Zasoby").toInt() > 0, true);
}

void TestCliServer::wrongArgumentsGiveTheUsage_data()
{
    // Each row must end with exit code 2 and the server usage text on stderr: a missing company,
    // an unknown option or word, --replace with init, or --company together with --global.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("push without a company") << QStringList{"server", "push"};
    QTest::newRow("unknown option") << QStringList{"server", "pull", "--company", "DEMO", "--force"};
    QTest::newRow("replace for init") << QStringList{"server", "init", "--replace"};
    QTest::newRow("unknown word") << QStringList{"server", "copy"};
    QTest::newRow("company and global") << QStringList{"server", "push", "--company", "DEMO", "--global"};
}

void TestCliServer::wrongArgumentsGiveTheUsage()
{
    QFETCH(QStringList, args);
    const Result r = run(args);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains("kvindal-cli server push --company NAZEV | --global [--replace]"), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestCliServer)
#include "tst_cliserver.moc"
