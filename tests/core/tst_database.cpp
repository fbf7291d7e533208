/*
 * Exercises the Database wrapper on a fresh copy of the empty-company template: on a SQLite file,
 * or on the server when TestServer is requested. It covers error messages on failed writes,
 * generated IDs and GUIDs, the completion hook, transactions with and without per-row savepoints,
 * Czech collation and folding, and the marker that lets stations of one company see each other.
 * init runs the server skip check before every test and installs FIRMA.MDB in new folders, so each
 * test starts from an untouched file. Tests that rely on file markers skip themselves on the
 * server, and the marker-conflict test has its own server branch built on an advisory lock.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/db/Database.h"
#include "core/db/Savepoint.h"
#include "core/fs/FileLock.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>


class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void writeFailureReportsTableText_data();
    void writeFailureReportsTableText();
    void insertIdGuidAndHook();
    void transactionRollsBackUnlessCommitted();
    void failedStatementInTransaction_data();
    void failedStatementInTransaction();
    void czechOrderAndFolding();
    void otherStationsSeeAnotherOpenInThisProcess();
    void otherStationsSeeAnotherProcess();
    void staleMarkerIsDeleted();
    void missingOrForeignFileDoesNotOpen();
    void noConnectionWithoutItsMarker();

private:
    // Replaced in each init, so the previous test's folders are destroyed when the pointer takes
    // the new ones.
    std::unique_ptr<TestFolders> m_folders;
    // Path of the FIRMA.MDB installed from the empty-company template for the current test.
    QString m_company;
};

void TestDatabase::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_folders = std::make_unique<TestFolders>();
    m_company = m_folders->installTemplate("0001.res", "FIRMA.MDB");
}

void TestDatabase::writeFailureReportsTableText_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");
    // A named table appears in the message; an empty QString gives the general wording without a
    // table.
    QTest::newRow("named") << "Nastaveni"
                           << "Při ukládání záznamu do \"Nastaveni\" došlo k chybě: metoda \"Execute\" selhala.";
    QTest::newRow("general") << QString() << "Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala.";
}

void TestDatabase::writeFailureReportsTableText()
{
    QFETCH(QString, table);
    QFETCH(QString, expected);
    ScriptedPrompter prompter;
    Database db("company");
    // TestServer::use configures the connection before open, so the same open call reaches either
    // the file or the server.
    TestServer::use(db);
    db.setPrompter(&prompter);
    QVERIFY(db.open(m_company));
    // NoSuchColumn makes the statement fail when it runs; the third argument gives the table name
    // used in the user's message.
    QVERIFY(!db.exec("INSERT INTO Nastaveni (NoSuchColumn) VALUES (:X)", {{"X", 1}}, table));
    // The user sees exactly one message with no engine text in it, while the engine's own text
    // stays available through lastError.
    QCOMPARE(prompter.texts(), QStringList{expected});
    QVERIFY(!db.lastError().isEmpty());
}

void TestDatabase::insertIdGuidAndHook()
{
    Database db("company");
    TestServer::use(db);
    QVERIFY(db.open(m_company));
    QStringList seen;
    // Records the SQL of each statement passed to exec; the final check shows the scalar SELECT
    // does not reach the hook.
    db.setCompletionHook([&](const QString &sql) { seen << sql; });
    const QString guid = Database::newGuid();
    // 38 is the length of a braced GUID: 36 characters of hex digits and hyphens plus the two
    // braces.
    QCOMPARE(guid.size(), 38);
    QVERIFY(guid.startsWith('{') && guid.endsWith('}'));
    const QString sql = "INSERT INTO Sklady (Poradi, Nazev, RepID) VALUES (:Poradi, :Nazev, :RepID)";
    QVERIFY(db.exec(sql, {{"Poradi", 1}, {"Nazev", "A"}, {"RepID", guid}}));
    const qint64 first = db.lastInsertId();
    QVERIFY(db.exec(sql, {{"Poradi", 2}, {"Nazev", "B"}, {"RepID", Database::newGuid()}}));
    // IDs are handed out in sequence: the second insert gets first + 1.
    QCOMPARE(db.lastInsertId(), first + 1);
    QCOMPARE(db.scalar("SELECT RepID FROM Sklady WHERE ID = :ID", {{"ID", first}}).toString(), guid);
    QCOMPARE(seen, (QStringList{sql, sql}));
    // A deleted ID is never handed out again.
    QVERIFY(db.exec("DELETE FROM Sklady WHERE ID = :ID", {{"ID", first + 1}}));
    QVERIFY(db.exec(sql, {{"Poradi", 3}, {"Nazev", "C"}, {"RepID", Database::newGuid()}}));
    // After ID first + 1 was deleted, the next insert gets first + 2, so a freed ID is not handed
    // out again.
    QCOMPARE(db.lastInsertId(), first + 2);
}

void TestDatabase::transactionRollsBackUnlessCommitted()
{
    Database db("company");
    TestServer::use(db);
    QVERIFY(db.open(m_company));
    const QString sql = "INSERT INTO Sklady (Poradi, Nazev) VALUES (1, :Nazev)";
    {
        // This block ends without commit, so the "lost" row is rolled back when tx goes out of
        // scope.
        Transaction tx(db);
        QVERIFY(tx.ok());
        QVERIFY(db.exec(sql, {{"Nazev", "lost"}}));
    }
    {
        Transaction tx(db);
        QVERIFY(db.exec(sql, {{"Nazev", "kept"}}));
        QVERIFY(tx.commit());
    }
    QSqlQuery q = db.query("SELECT Nazev FROM Sklady");
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // Only the row from the committed transaction survives.
    QCOMPARE(names, QStringList{"kept"});
}

void TestDatabase::failedStatementInTransaction_data()
{
    QTest::addColumn<bool>("savepoints");
    QTest::newRow("plain statements") << false;
    QTest::newRow("each row behind a savepoint") << true;
}

// A row refused in the middle of a transaction. SQLite undoes that statement alone; the server
// aborts the transaction, so there a commit must report failure (its COMMIT would roll back
// without an error), unless each row ran behind a RowSavepoint: then the rows around the bad one
// are stored on both.
void TestDatabase::failedStatementInTransaction()
{
    QFETCH(bool, savepoints);
    Database db("company");
    TestServer::use(db);
    QVERIFY(db.open(m_company));
    // Makes the database refuse an insert into Sklady whose Nazev is "vadný", which is the third
    // of the five names below.
    QVERIFY(refuseChanges(db, "INSERT", "Sklady", "NEW.Nazev = 'vadný'"));
    // A non-null server connection means the run is on the server, and that decides which outcome
    // is expected.
    const bool server = TestServer::connection() != nullptr;
    QStringList failed;
    bool committed = false;
    {
        Transaction tx(db);
        QVERIFY(tx.ok());
        for (const QString &name : {"první", "druhý", "vadný", "čtvrtý", "pátý"}) {
            // Emplaced on each pass when savepoints are on, so each row has its own savepoint,
            // ended before the next row starts.
            std::optional<RowSavepoint> row;
            if (savepoints)
                row.emplace(db);
            bool ok = db.exec("INSERT INTO Sklady (Poradi, Nazev) VALUES (1, :Nazev)", {{"Nazev", name}}, {}, false);
            if (row)
                ok = row->end(ok);
            if (!ok)
                failed << name;
        }
        // Only the server without savepoints aborts the whole transaction at the refused row.
        QCOMPARE(transactionAborted(db), server && !savepoints);
        // The commit result is kept for the checks below, which run after tx has gone out of
        // scope.
        committed = tx.commit();
    }
    QSqlQuery q = db.query("SELECT Nazev FROM Sklady ORDER BY ID");
    QStringList stored;
    while (q.next())
        stored << q.value(0).toString();
    // Worked outcome: on the server without savepoints, three rows fail (the bad one and the two
    // after it) and nothing is stored; otherwise one row fails and the other four are stored in
    // order.
    if (server && !savepoints) {
        // Everything after the bad row was refused too, and nothing is stored.
        QCOMPARE(failed, (QStringList{"vadný", "čtvrtý", "pátý"}));
        QVERIFY(!committed);
        QVERIFY(!db.lastError().isEmpty());
        QCOMPARE(stored, QStringList());
    } else {
        QCOMPARE(failed, QStringList{"vadný"});
        QVERIFY(committed);
        QCOMPARE(stored, (QStringList{"první", "druhý", "čtvrtý", "pátý"}));
    }
    // The connection works on after either.
    QVERIFY(!transactionAborted(db));
    QVERIFY(db.exec("INSERT INTO Sklady (Poradi, Nazev) VALUES (2, 'potom')"));
}

void TestDatabase::czechOrderAndFolding()
{
    Database db("company");
    TestServer::use(db);
    QVERIFY(db.open(m_company));
    // Ten names that exercise Czech ordering: ch after h, accented letters after their base
    // letters, and case ignored.
    for (const char *name : {"chata", "Čáp", "hrad", "cesta", "Žába", "zámek", "Šiška", "sova", "Ílo", "ivan"})
        QVERIFY(db.exec("INSERT INTO Sklady (Poradi, Nazev) VALUES (1, :Nazev)", {{"Nazev", QString::fromUtf8(name)}}));
    QSqlQuery q = db.query(QString("SELECT Nazev FROM Sklady ORDER BY Nazev %1").arg(kCzechCollate));
    QStringList order;
    while (q.next())
        order << q.value(0).toString();
    // cesta comes before Čáp (č after c), hrad before chata (ch after h), Ílo before ivan (the
    // accent only breaks ties), sova before Šiška and zámek before Žába.
    QCOMPARE(order, (QStringList{"cesta", "Čáp", "hrad", "chata", "Ílo", "ivan", "sova", "Šiška", "zámek", "Žába"}));
    // CZFOLD folds case and accents on both sides, so "ŠIŠKA" matches the stored "Šiška" and no
    // other name.
    QCOMPARE(db.scalar("SELECT count(*) FROM Sklady WHERE CZFOLD(Nazev) = CZFOLD(:N)", {{"N", "ŠIŠKA"}}).toInt(), 1);
}

void TestDatabase::otherStationsSeeAnotherOpenInThisProcess()
{
    Database mine("company"), other("aux");
    TestServer::use(mine);
    TestServer::use(other);
    QVERIFY(mine.open(m_company));
    // Alone, the connection sees no other station; a second Database on the same file counts as
    // another station even inside this process.
    QVERIFY(!otherStationsPresent(mine));
    QVERIFY(other.open(m_company));
    QVERIFY(otherStationsPresent(mine));
    QVERIFY(mine.isOpen());  // the test reopens its own connection
    other.close();
    // On the server the closed connection's marker goes once the server has ended that
    // connection, a moment after the client closed it.
    QTRY_VERIFY(!otherStationsPresent(mine));
}

void TestDatabase::otherStationsSeeAnotherProcess()
{
    if (TestServer::requested())
        QSKIP("file markers; on the server another station is another connection (above)");
    Database mine("company");
    TestServer::use(mine);
    QVERIFY(mine.open(m_company));
    {
        // With false the station holds the marker without excluding others, like an ordinary open;
        // the hold ends when the block closes.
        OtherStation station(Database::markerPath(m_company), false);
        QVERIFY(station.ready());
        QVERIFY(otherStationsPresent(mine));
    }
    // Once the other station has let go, it is no longer seen.
    QVERIFY(!otherStationsPresent(mine));
}

void TestDatabase::staleMarkerIsDeleted()
{
    if (TestServer::requested())
        QSKIP("file markers; the server drops the locks of a connection that ends");
    const QString marker = Database::markerPath(m_company);
    QFile f(marker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // An empty marker file that nobody holds a lock on.
    f.close();
    QVERIFY(!FileLock::isHeldElsewhere(marker));
    // isHeldElsewhere found no holder and removed the stale marker file.
    QVERIFY(!QFile::exists(marker));
}

void TestDatabase::missingOrForeignFileDoesNotOpen()
{
    Database db("aux");
    TestServer::use(db);
    // A missing file is not opened, and the failed open does not create it either.
    QVERIFY(!db.open(m_folders->dataFolder() + "NONE.MDB"));
    QVERIFY(!QFile::exists(m_folders->dataFolder() + "NONE.MDB"));
    QFile junk(m_folders->dataFolder() + "JUNK.MDB");
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not a database, so open fails and leaves an error text.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    QVERIFY(!db.open(junk.fileName()));
    QVERIFY(!db.lastError().isEmpty());
}

// Another station holds the marker exclusively (it deletes the company or rebuilds the file):
// opening fails with a message instead of running without a marker; once the station is done,
// the opening holds its marker, so the next deletion attempt is the one refused.
void TestDatabase::noConnectionWithoutItsMarker()
{
    if (TestServer::requested()) {
        // The marker is the schema's advisory lock; a station deleting the company holds it
        // exclusively on a connection of its own.
        Database deleting("deleting");
        TestServer::use(deleting);
        QVERIFY(openServerDatabase(deleting));
        const QVariantMap key{{"Key", advisoryKey("~kv_firma.ldb")}};
        // The try-lock returns true only when this connection got the lock.
        QVERIFY(deleting.scalar("SELECT pg_try_advisory_lock(:Key)", key).toBool());
        Database db("company");
        TestServer::use(db);
        QVERIFY(!db.open(m_company));
        QVERIFY(!db.isOpen());
        // The error is exactly the text markerHeldText builds for this file.
        QCOMPARE(db.lastError(), Database::markerHeldText(m_company));
        QVERIFY(deleting.scalar("SELECT pg_advisory_unlock(:Key)", key).toBool());
        // After the unlock the open succeeds and takes the lock itself, so the deleting
        // connection's next try-lock fails.
        QVERIFY(db.open(m_company));
        QVERIFY(!deleting.scalar("SELECT pg_try_advisory_lock(:Key)", key).toBool());
        QVERIFY(!otherStationsPresent(db));
        QVERIFY(db.isOpen());
        return;
    }
    const QString marker = Database::markerPath(m_company);
    Database db("company");
    TestServer::use(db);
    {
        // With true the station holds the marker exclusively, as a deleting or rebuilding station
        // does.
        OtherStation deleting(marker, true);
        QVERIFY(deleting.ready());
        QVERIFY(!db.open(m_company));
        QVERIFY(!db.isOpen());
        QCOMPARE(db.lastError(), QString("Databázi FIRMA.MDB právě používá jiná stanice k operaci, která vyžaduje "
                                         "jedinečný přístup (smazání firmy, údržba databází). Počkejte na její "
                                         "dokončení a zkuste to znovu."));
    }
    // Once the exclusive holder is gone, the open succeeds and takes the marker.
    QVERIFY(db.open(m_company));
    OtherStation deleting(marker, true);
    // An exclusive hold is now refused, because the open connection holds the marker.
    QVERIFY(!deleting.ready());
    QVERIFY(db.isOpen());
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
