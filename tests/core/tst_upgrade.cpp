/*
 * Checks that the upgrade code brings older global and company databases up to the current
 * structure, refuses databases newer than the program, and holds structure changes while another
 * station has the file open. Each test installs a template, makes it older by dropping what the
 * upgrade steps add, and then calls upgradeDatabase or ensureTemplateIndexes with the shared
 * scripted prompter and silent progress. The checks read the prompter's messages, the progress
 * texts, the statements seen by the completion hook and the resulting schema. init resets the
 * prompter and progress, so every test sees only its own messages.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/db/Database.h"
#include "core/db/Upgrade.h"

#include <QSqlQuery>
#include <QtTest>

// Older databases are made from the current templates by dropping what the upgrade adds.
// Registered for both backends: on the server the same steps run in the server's words.
class TestUpgrade : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and replaces the folders, prompter and progress, so that
    // prompter.texts() and progress.shown start empty.
    void init();
    void globalVersion4GetsExactlyTheMissingSteps();
    void companyFromOldestGetsEveryStep();
    void newerDatabaseIsRefused_data();
    void newerDatabaseIsRefused();
    void secondStationBlocksUpgrade();
    void currentDatabaseIsLeftAlone();
    void indexesChangeOnlyWhenAlone_data();
    void indexesChangeOnlyWhenAlone();
    void oneIndexThatCannotBeMadeLeavesTheOthers();

private:
    // Builds a company database at version 7 that lacks everything companyUpgradeSteps() adds, and
    // returns its path, or an empty path if it cannot be opened.
    QString oldCompany();
    std::unique_ptr<TestFolders> m_folders;
    // Shared by every test and reset in init; it records warnings and other prompts so the tests
    // can compare their exact Czech wording.
    ScriptedPrompter m_prompter;
    SilentProgress m_progress;
};

// True only when exactly one index of that name exists; with unique set, its definition must also
// start with CREATE UNIQUE, because :Unique = 0 turns that condition off.
static bool hasIndex(Database &db, const QString &name, bool unique = false)
{
    // On the server the name is lowered because PostgreSQL stores unquoted identifiers in lower
    // case, so Zasoby_RepID is listed as zasoby_repid.
    if (TestServer::connection())
        return db.scalar("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname = lower(:N)"
                         " AND (:Unique = 0 OR indexdef LIKE 'CREATE UNIQUE%')",
                         {{"N", name}, {"Unique", unique ? 1 : 0}})
                   .toInt()
            == 1;
    return db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = :N"
                     " AND (:Unique = 0 OR sql LIKE 'CREATE UNIQUE%')",
                     {{"N", name}, {"Unique", unique ? 1 : 0}})
               .toInt()
        == 1;
}

// Runs each statement and fails the test with the statement and the database error; QVERIFY2
// returns only from this helper, so a failure skips the remaining statements.
static void run(Database &db, const QStringList &statements)
{
    for (const QString &sql : statements)
        QVERIFY2(db.exec(sql, {}, {}, false), qPrintable(sql + ": " + db.lastError()));
}

void TestUpgrade::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_folders = std::make_unique<TestFolders>();
    m_prompter = ScriptedPrompter();
    m_progress = SilentProgress();
}

// A global database at version 4 lacks six Login columns; the upgrade must add exactly those, in
// that order, and reach version 5.
void TestUpgrade::globalVersion4GetsExactlyTheMissingSteps()
{
    Database db("global");
    TestServer::use(db);
    QVERIFY(db.open(m_folders->installTemplate("0002.res", "Global.MDB")));
    const QStringList dropped = {"Telefon", "Email", "UseStartDBName", "StartDBName", "PrenosNaJinyPCExport_AR",
                                 "PrenosNaJinyPCImport_AR"};
    for (const QString &c : dropped)
        run(db, {"ALTER TABLE Login DROP COLUMN " + c});
    // The added login row lets the final check see what the upgrade writes into rows that already
    // exist.
    run(db, {"UPDATE Verze SET VerID = 4", "INSERT INTO Login (Administrator_AR) VALUES (1)"});

    QStringList executed;
    db.setCompletionHook([&](const QString &sql) { executed << sql; });
    QVERIFY(upgradeDatabase(db, QString(), m_prompter, m_progress));
    QStringList alters;
    for (const QString &sql : executed)
        if (sql.startsWith("ALTER"))
            alters << sql.section(' ', 5, 5);
    QCOMPARE(alters, dropped);
    // The upgrade shows exactly one progress message while it works.
    QCOMPARE(m_progress.shown, QStringList{"Probíhá převod databáze\nprosím čekejte..."});
    QCOMPARE(db.scalar("SELECT VerID FROM Verze").toInt(), 5);
    // Text columns get an empty text (not NULL), the transfer rights are withheld, the rest kept.
    QCOMPARE(db.scalar("SELECT count(*) FROM Login WHERE Telefon = '' AND Email = '' AND StartDBName = '' "
                       "AND UseStartDBName = 0 AND PrenosNaJinyPCExport_AR = 0 AND PrenosNaJinyPCImport_AR = 0 "
                       "AND Administrator_AR = 1").toInt(), 1);
}

// Drops are derived from the steps themselves, so a new step is covered without editing this
// helper.
QString TestUpgrade::oldCompany()
{
    const QString path = m_folders->installTemplate("0001.res", "STARA.MDB");
    Database db("aux");
    TestServer::use(db);
    if (!db.open(path))
        return {};
    QStringList drops;
    for (const UpgradeStep &step : companyUpgradeSteps()) {
        // A step with no column adds a whole table, so the older database must not have that table
        // at all.
        if (step.column.isEmpty()) {
            drops << "DROP TABLE " + step.table;
            continue;
        }
        // The RepID index is dropped before its column, because SQLite refuses to drop a column
        // that an index still uses.
        if (step.fillGuids)
            drops << QString("DROP INDEX %1_RepID").arg(step.table);
        drops << QString("ALTER TABLE %1 DROP COLUMN %2").arg(step.table, step.column);
    }
    run(db, drops);
    // The inserted rows (two offer templates, two stock items, one address) are the rows whose
    // filled-in defaults companyFromOldestGetsEveryStep counts as 2, 2 and 1.
    run(db, {"UPDATE Verze SET VerID = 7", "INSERT INTO NabSablony DEFAULT VALUES", "INSERT INTO NabSablony DEFAULT VALUES",
             "INSERT INTO Zasoby DEFAULT VALUES", "INSERT INTO Zasoby DEFAULT VALUES", "INSERT INTO Adresar DEFAULT VALUES"});
    return path;
}

// Upgrades the version-7 company to version 10 without any prompt, then requires its column
// catalogue to equal a fresh template's in both directions, so no column is missing and none is
// extra.
void TestUpgrade::companyFromOldestGetsEveryStep()
{
    const QString path = oldCompany();
    QVERIFY(!path.isEmpty());
    Database db("company");
    TestServer::use(db);
    QVERIFY(db.open(path));
    QVERIFY(upgradeDatabase(db, "STARA", m_prompter, m_progress));
    QVERIFY2(m_prompter.messages.isEmpty(), qPrintable(m_prompter.last()));
    QCOMPARE(db.scalar("SELECT VerID FROM Verze").toInt(), 10);

    // The upgraded structure has every column of a fresh company database.
    Database fresh("aux");  // the program's template file
    QVERIFY(fresh.open(TestFolders::buildTemplate("0001.res"), Database::OpenMode::ReadOnly));
    const QSet<QString> upgraded = columnCatalogue(db);
    QSet<QString> expected = columnCatalogue(fresh);
    if (TestServer::connection())  // SQLite's own sqlite_sequence has no counterpart there
        expected.removeIf([](const QString &entry) { return entry.startsWith("SQLITE_"); });
    // Each subtraction must be empty: the first catches extra columns, the second missing ones.
    QCOMPARE(QSet<QString>(upgraded).subtract(expected).values(), QList<QString>());
    QCOMPARE(QSet<QString>(expected).subtract(upgraded).values(), QList<QString>());
    fresh.close();

    QCOMPARE(db.scalar("SELECT count(*) FROM NabSablony WHERE Nadpis = :N", {{"N", "Nabídka"}}).toInt(), 2);
    QCOMPARE(db.scalar("SELECT count(*) FROM Zasoby WHERE Obrazek = ''").toInt(), 2);
    // 38 characters is a braced GUID (36 plus two braces), and DISTINCT requires each of the two
    // stock rows to get its own value.
    QCOMPARE(db.scalar("SELECT count(DISTINCT RepID) FROM Zasoby WHERE length(RepID) = 38").toInt(), 2);
    QCOMPARE(db.scalar("SELECT count(*) FROM Adresar WHERE RepID LIKE '{%}'").toInt(), 1);
    // The RepID index dropped in oldCompany must come back, and as a unique index.
    QVERIFY(hasIndex(db, "Zasoby_RepID", true));
}

// The company row raises a company template to version 11 and the global row raises a global
// template to version 6; both must get a refusal that names both versions and ends with the shared
// tail.
void TestUpgrade::newerDatabaseIsRefused_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("expected");
    const QString tail = ". Nyní používáte verzi 2.14 - proveďte update programu (nejnovější verzi najdete na webových "
                         "stránkách výrobce programu)\n\nPokud používáte program v síti, na všech stanicích musí být "
                         "stejná verze programu.";
    QTest::newRow("company") << "FIRMA1"
                             << "Databáze firmy [FIRMA1] je novější verze než spouštěný program (IDDB 11, IDPRG 10)" + tail;
    QTest::newRow("global") << QString()
                            << "Hlavní databáze je novější verze než spouštěný program (IDMAINDB 6, IDPRG 5)" + tail;
}

void TestUpgrade::newerDatabaseIsRefused()
{
    QFETCH(QString, company);
    QFETCH(QString, expected);
    Database db("db");
    TestServer::use(db);
    // An empty company name selects the global template.
    QVERIFY(db.open(m_folders->installTemplate(company.isEmpty() ? "0002.res" : "0001.res", "X.MDB")));
    run(db, {company.isEmpty() ? "UPDATE Verze SET VerID = 6" : "UPDATE Verze SET VerID = 11"});
    // The refusal is a single warning and upgradeDatabase returns false.
    QVERIFY(!upgradeDatabase(db, company, m_prompter, m_progress));
    QCOMPARE(m_prompter.texts(), QStringList{expected});
    QCOMPARE(m_prompter.messages.first().kind, Prompter::Kind::Warning);
}

// With a second station open on the version-7 database, the upgrade runs no statement, closes its
// own connection and leaves the other station at version 7.
void TestUpgrade::secondStationBlocksUpgrade()
{
    const QString path = oldCompany();
    Database db("company"), station2("other");
    TestServer::use(db);
    TestServer::use(station2);
    QVERIFY(db.open(path));
    QVERIFY(station2.open(path));
    QStringList executed;
    db.setCompletionHook([&](const QString &sql) { executed << sql; });
    QVERIFY(!upgradeDatabase(db, "STARA", m_prompter, m_progress));
    QCOMPARE(m_prompter.texts(),
             QStringList{"Program nyní potřebuje upravit strukturu databáze na novější verzi, na některé stanici v síti "
                         "je však program stále spuštěný. Ukončete na všech stanicích tento program a zkuste to znovu."});
    QVERIFY(executed.isEmpty());
    QVERIFY(!db.isOpen());
    QCOMPARE(station2.scalar("SELECT VerID FROM Verze").toInt(), 7);
}

// A database already at the current version needs nothing, so another open station does not block
// it and nothing is shown or asked.
void TestUpgrade::currentDatabaseIsLeftAlone()
{
    Database db("company");
    TestServer::use(db);
    QVERIFY(db.open(m_folders->installTemplate("0001.res", "FIRMA.MDB")));
    Database station2("other");
    TestServer::use(station2);
    QVERIFY(station2.open(db.path()));  // another station does not matter for a current database
    QStringList executed;
    db.setCompletionHook([&](const QString &sql) { executed << sql; });
    QVERIFY(upgradeDatabase(db, "FIRMA", m_prompter, m_progress));
    QVERIFY(executed.isEmpty());
    QVERIFY(m_progress.shown.isEmpty());
    QVERIFY(m_prompter.messages.isEmpty());
}

void TestUpgrade::indexesChangeOnlyWhenAlone_data()
{
    QTest::addColumn<bool>("otherStation");
    QTest::newRow("alone: made and dropped") << false;
    QTest::newRow("another station: left for later") << true;
}

// Older databases lack indexes of the template and carry retired ones; making and dropping them
// is a structure change, so it waits (silently: the database works without) until no other
// station has the file open, and then runs in one go.
void TestUpgrade::indexesChangeOnlyWhenAlone()
{
    // The index names checked below come in pairs: one missing template index and the retired
    // index that stands in its place.
    QFETCH(bool, otherStation);
    const QString path = m_folders->installTemplate("0001.res", "FIRMA.MDB");
    Database db("company");
    TestServer::use(db);
    QVERIFY(db.open(path));
    // As an older build left it: the offers' plain date and creator indexes instead of the
    // statistics' covering ones.
    run(db, {"DROP INDEX Zasoby_SkladPopis", "CREATE INDEX Zasoby_PrCenaSDPH ON Zasoby (PrCenaSDPH)",
             "CREATE INDEX Zasoby_CenSkupina ON Zasoby (CenSkupina)", "DROP INDEX Nabidky_DatVystaveniSouhrn",
             "CREATE INDEX Nabidky_DatVystaveni ON Nabidky (DatVystaveni)", "DROP INDEX Nabidky_VytvorIDVytvoril",
             "CREATE INDEX Nabidky_VytvorID ON Nabidky (VytvorID)"});
    Database station2("other");
    TestServer::use(station2);
    // In the alone row station2 is never opened and does not count as a station.
    if (otherStation)
        QVERIFY(station2.open(path));
    const QString templ = TestFolders::buildTemplate("0001.res");
    // Succeeds in both rows and keeps the database open; holding back for another station is
    // silent, with no prompt.
    QVERIFY(ensureTemplateIndexes(db, templ, m_progress));
    QVERIFY(db.isOpen());
    QVERIFY(m_prompter.messages.isEmpty());
    auto has = [&](const QString &name) { return hasIndex(db, name); };
    QCOMPARE(has("Zasoby_SkladPopis"), !otherStation);
    QCOMPARE(has("Zasoby_PrCenaSDPH"), otherStation);
    QCOMPARE(has("Zasoby_CenSkupina"), otherStation);
    QCOMPARE(has("Nabidky_DatVystaveniSouhrn"), !otherStation);
    QCOMPARE(has("Nabidky_DatVystaveni"), otherStation);
    QCOMPARE(has("Nabidky_VytvorIDVytvoril"), !otherStation);
    QCOMPARE(has("Nabidky_VytvorID"), otherStation);
    // Progress appears only when the indexes are actually changed.
    QCOMPARE(m_progress.shown.isEmpty(), otherStation);

    // The next opening with the database to itself catches up.
    station2.close();
    // With station2 closed, a second call makes every template index and drops every retired one.
    QVERIFY(ensureTemplateIndexes(db, templ, m_progress));
    QVERIFY(has("Zasoby_SkladPopis"));
    QVERIFY(has("Nabidky_DatVystaveniSouhrn"));
    QVERIFY(has("Nabidky_VytvorIDVytvoril"));
    for (const QString &name : retiredIndexes())
        QVERIFY2(!has(name), qPrintable(name));
    if (!TestServer::connection())
        QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QString("ok"));
}

// An index whose name another object took cannot be made: the others are made all the same
// (on the server a failed statement would otherwise abort the whole transaction).
void TestUpgrade::oneIndexThatCannotBeMadeLeavesTheOthers()
{
    // A table takes the name of one template index, and a retired index is created again.
    Database db("company");
    TestServer::use(db);
    QVERIFY(db.open(m_folders->installTemplate("0001.res", "FIRMA.MDB")));
    run(db, {"DROP INDEX Zasoby_SkladPopis", "DROP INDEX Nabidky_DatVystaveniSouhrn", "DROP INDEX Nabidky_VytvorIDVytvoril",
             "CREATE TABLE Nabidky_DatVystaveniSouhrn (ID INTEGER)", "CREATE INDEX Zasoby_CenSkupina ON Zasoby (CenSkupina)"});
    QVERIFY(ensureTemplateIndexes(db, TestFolders::buildTemplate("0001.res"), m_progress));
    QVERIFY(hasIndex(db, "Zasoby_SkladPopis"));
    QVERIFY(hasIndex(db, "Nabidky_VytvorIDVytvoril"));
    // The blocked index stays missing, while the other two template indexes are still made.
    QVERIFY(!hasIndex(db, "Nabidky_DatVystaveniSouhrn"));
    QVERIFY(!hasIndex(db, "Zasoby_CenSkupina"));  // retired, dropped after the failure
    // The table that took the name is left in place with its rows untouched.
    QCOMPARE(db.scalar("SELECT count(*) FROM Nabidky_DatVystaveniSouhrn").toInt(), 0);
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
