// Backup and restore in server mode: the same .zbf archives as with files, holding SQLite files of
// the usual structure, so an archive made in one mode is restored in the other.
#include "TestServer.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/backup/Backup.h"
#include "core/db/Database.h"
#include "core/db/ServerConnection.h"

#include <QtTest>

class TestServerBackup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void serverToArchiveToFolder();
    void folderToArchiveToServer();
    void refusedWhileAnotherStationIsOnTheServer_data();
    void refusedWhileAnotherStationIsOnTheServer();
};

namespace {

// A session with Global and a company open, on the server (the suite's backend) or on files.
std::unique_ptr<TestSession> openSession(bool server, const QString &templ, const QString &company)
{
    auto t = std::make_unique<TestSession>();
    // The suite's backend is the server, and passing null moves this one session back to files.
    if (!server)
        useServer(**t, nullptr);
    // Null on any failed open, so callers must QVERIFY the result before using it.
    if (!t->openGlobal() || !t->openCompany(templ, company))
        return nullptr;
    Session &s = **t;
    s.backupFolder = t->folders.root() + "/zalohy/";
    QDir().mkpath(s.backupFolder);
    s.user.jmeno = "Jana Nováková";
    s.companyTitle = "Firma s.r.o.";
    return t;
}

// What tells this company's data from a template's: a note, the firm's name, a new item.
void mark(Session &s, const QString &word)
{
    // Three marks go in: a note in Global, the name setting (ID 1) in the company and one priced
    // stock item. verifyMarked checks each of them and the total item count, so restored template
    // rows left over in the target would show up in the count.
    QVERIFY(s.global.exec("INSERT INTO Poznamky (Nazev) VALUES (:N)", {{"N", "poznámka " + word}}));
    QVERIFY(s.company.exec("UPDATE Nastaveni SET Hodnota = :N WHERE IDHodnoty = 1", {{"N", "Firma " + word}}));
    QVERIFY(s.company.exec("INSERT INTO Zasoby (Popis, PrCenaBDPH) VALUES (:P, 1234.56)", {{"P", "položka " + word}}));
}

void verifyMarked(Session &s, const QString &word, qint64 items)
{
    QCOMPARE(s.global.scalar("SELECT count(*) FROM Poznamky WHERE Nazev = :N", {{"N", "poznámka " + word}}).toInt(), 1);
    QCOMPARE(s.company.scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1").toString(), "Firma " + word);
    QCOMPARE(s.company.scalar("SELECT PrCenaBDPH FROM Zasoby WHERE Popis = :P", {{"P", "položka " + word}}).toDouble(), 1234.56);
    QCOMPARE(s.company.scalar("SELECT count(*) FROM Zasoby").toLongLong(), items);
}

QString backUp(Session &s)
{
    backup::ExclusiveAccess access(s);
    // An empty path means access was refused; the refusal text is then in the prompter, which
    // callers print on failure.
    if (!access.begin(Permission::VytvoreniZalohy))
        return {};
    const QString path = backup::createBackup(s, s.backupFolder, true);
    access.end();
    return path;
}

bool restore(Session &s, const QString &path)
{
    const std::optional<backup::ArchiveInfo> info = backup::readArchive(s, path);
    // Archives without Global data are refused before exclusive access is taken.
    if (!info || !info->global)
        return false;
    backup::ExclusiveAccess access(s);
    if (!access.begin(Permission::ObnoveniZalohy))
        return false;
    // Global and company data are restored, and the third data set is left off.
    const bool ok = backup::restoreArchive(s, *info, {true, true, false});
    access.end();
    return ok;
}

} // namespace

void TestServerBackup::init()
{
    // Runs before each test function, so every test here is skipped when no server is configured.
    KVINDAL_SKIP_WITHOUT_SERVER();
}

void TestServerBackup::serverToArchiveToFolder()
{
    std::unique_ptr<TestSession> server = openSession(true, "0003.res", "DEMO");
    QVERIFY(server);
    QVERIFY(serverOf((*server)->company));
    mark(**server, "ze serveru");
    // The count is taken after marking, so it includes the added item.
    const qint64 items = (*server)->company.scalar("SELECT count(*) FROM Zasoby").toLongLong();
    const QString path = backUp(**server);
    QVERIFY2(!path.isEmpty(), qPrintable(server->prompter.texts().join("\n")));
    // Both connections are still open after the backup, so the session stays usable.
    QVERIFY((*server)->global.isOpen() && (*server)->company.isOpen());

    // The archive's files are databases of the usual structure that a station on files opens.
    std::unique_ptr<TestSession> files = openSession(false, "0001.res", "FIRMA");
    QVERIFY(files);
    QVERIFY(!serverOf((*files)->company));
    QVERIFY2(restore(**files, path), qPrintable(files->prompter.texts().join("\n")));
    // Reconnecting is needed before querying, because the restore replaced the databases under the
    // session's connections.
    QVERIFY(backup::reconnect(**files));
    verifyMarked(**files, "ze serveru", items);
    // The file restored from a server archive must pass SQLite's own integrity check.
    QCOMPARE((*files)->company.scalar("PRAGMA integrity_check").toString(), QString("ok"));
}

void TestServerBackup::folderToArchiveToServer()
{
    // The source is template 0003 on files, and the target a server company opened from template
    // 0001, so only a real restore makes the marks and the count match.
    std::unique_ptr<TestSession> files = openSession(false, "0003.res", "FIRMA");
    QVERIFY(files);
    mark(**files, "ze složky");
    const qint64 items = (*files)->company.scalar("SELECT count(*) FROM Zasoby").toLongLong();
    const QString path = backUp(**files);
    QVERIFY2(!path.isEmpty(), qPrintable(files->prompter.texts().join("\n")));

    std::unique_ptr<TestSession> server = openSession(true, "0001.res", "DEMO");
    QVERIFY(server);
    QVERIFY2(restore(**server, path), qPrintable(server->prompter.texts().join("\n")));
    QVERIFY(backup::reconnect(**server));
    QVERIFY(serverOf((*server)->company));
    verifyMarked(**server, "ze složky", items);
    // The identity counters went past the file's: a new item gets a new ID.
    QVERIFY((*server)->company.exec("INSERT INTO Zasoby (Popis) VALUES ('nová')"));
    // The new row's ID equals the maximum ID, so IDs from the restored rows are not reused.
    QCOMPARE((*server)->company.lastInsertId(), (*server)->company.scalar("SELECT max(ID) FROM Zasoby").toLongLong());
}

void TestServerBackup::refusedWhileAnotherStationIsOnTheServer_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("restoring");
    // A database opened by another connection blocks the backup when it is Global and the restore
    // when it is the company.
    QTest::newRow("backup, global open elsewhere") << "Global.MDB" << false;
    QTest::newRow("restore, company open elsewhere") << "DEMO.MDB" << true;
}

void TestServerBackup::refusedWhileAnotherStationIsOnTheServer()
{
    QFETCH(QString, database);
    QFETCH(bool, restoring);
    std::unique_ptr<TestSession> server = openSession(true, "0003.res", "DEMO");
    QVERIFY(server);
    Session &s = **server;
    // A second connection to the same server plays the other station; TestServer::use points it at
    // the test server.
    Database other("other station");
    TestServer::use(other);
    QVERIFY(other.open(s.dataFolder + database));
    backup::ExclusiveAccess access(s);
    // The refusal text is the same whether a backup or a restore was asked for.
    QVERIFY(!access.begin(restoring ? Permission::ObnoveniZalohy : Permission::VytvoreniZalohy));
    QCOMPARE(server->prompter.last(),
             "Zálohování nyní nelze spustit - na některé další stanici v síti je program stále spuštěný. Ukončete na "
             "všech stanicích tento program a zkuste to znovu.");
    // A refused begin leaves the session's own connections open, with Global still on its usual
    // path.
    QVERIFY(s.global.isOpen() && s.company.isOpen());
    QCOMPARE(s.global.path(), s.globalPath());
}

QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
