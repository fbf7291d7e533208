// Copies between a company file and a schema on the server (core/db/ServerCopy.h): a copy whose
// check fails leaves nothing behind, and a schema it was to replace stays as it was.
#include "TestServer.h"
#include "TestSupport.h"
#include "core/db/Database.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerCopy.h"
#include "core/db/ServerSchema.h"

#include <QDir>
#include <QtTest>

class TestServerCopy : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pushWithAFailedCheckLeavesNothing_data();
    void pushWithAFailedCheckLeavesNothing();
    void pullWithAFailedCheckLeavesNothing_data();
    void pullWithAFailedCheckLeavesNothing();
    void pullRefusesASchemaOfAnotherStructure();
    void pushedSchemaHasItsStatistics();

private:
    // The demonstration company as KOPIE.MDB in the data folder, without a schema of that name.
    QString demonstrationCopy();

    std::unique_ptr<TestFolders> m_folders;
    QString m_work;
};

namespace {

// The kinds of damage the check must see: a row lost, a price changed, a quantity changed by
// the smallest step a double can take.
void damage(Database &copy, const QString &kind)
{
    if (kind == "row lost")
        QVERIFY(copy.exec("DELETE FROM NabPolozky WHERE ID = (SELECT max(ID) FROM NabPolozky)"));
    else if (kind == "price changed")
        QVERIFY(copy.exec("UPDATE Zasoby SET PrCenaBDPH = PrCenaBDPH + 1 WHERE ID = (SELECT min(ID) FROM Zasoby)"));
    else if (kind == "integer changed")
        QVERIFY(copy.exec("UPDATE Nabidky SET IDStav = IDStav + 1 WHERE ID = (SELECT min(ID) FROM Nabidky)"));
}

void damageKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("row lost") << "row lost" << "v tabulce NabPolozky: počet řádků";
    QTest::newRow("price changed") << "price changed" << "v tabulce Zasoby: součet sloupce PrCenaBDPH";
    QTest::newRow("integer changed") << "integer changed" << "v tabulce Nabidky: součet sloupce IDStav";
}

} // namespace

void TestServerCopy::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_folders = std::make_unique<TestFolders>();
    m_work = m_folders->root() + "/work";
    QDir().mkpath(m_work);
}

QString TestServerCopy::demonstrationCopy()
{
    const QString file = m_folders->dataFolder() + "KOPIE.MDB";
    if (!QFile::copy(TestFolders::buildTemplate("0003.res"), file))
        return {};
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    return dropServerSchema(*TestServer::root(), "KOPIE", &error) ? file : QString();
}

void TestServerCopy::pushWithAFailedCheckLeavesNothing_data() { damageKinds(); }

void TestServerCopy::pushWithAFailedCheckLeavesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    Database &server = *TestServer::root();
    const QString file = demonstrationCopy();
    QVERIFY(!file.isEmpty());
    QString error;

    ServerCopyOptions options;
    options.beforeCheck = [&](Database &copy) { damage(copy, kind); };
    QVERIFY(!copyFileToServer(server, file, "KOPIE", m_work, options, &error));
    QVERIFY2(error.startsWith("Kopie databáze KOPIE nesouhlasí s originálem " + expected), qPrintable(error));
    QVERIFY(!serverSchemaExists(server, "KOPIE"));

    // Replacing: the old schema stays whole (an empty company here, so any rows tell).
    QVERIFY(createServerSchema(server, TestFolders::buildTemplate("0001.res"), "KOPIE", &error));
    options.replace = true;
    QVERIFY(!copyFileToServer(server, file, "KOPIE", m_work, options, &error));
    Database kept("kept");
    TestServer::use(kept);
    QVERIFY(kept.open(file));
    QCOMPARE(kept.scalar("SELECT count(*) FROM Zasoby").toInt(), 0);
    QCOMPARE(kept.scalar("SELECT VerID FROM Verze").toInt(), 10);
    kept.close();
    // Nothing of the run is left in the work folder, and the marker is free again.
    QCOMPARE(QDir(m_work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    options.beforeCheck = nullptr;
    QVERIFY2(copyFileToServer(server, file, "KOPIE", m_work, options, &error), qPrintable(error));
}

void TestServerCopy::pullWithAFailedCheckLeavesNothing_data() { damageKinds(); }

void TestServerCopy::pullWithAFailedCheckLeavesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    Database &server = *TestServer::root();
    m_folders->installTemplate("0003.res", "DEMO.MDB");  // kv_demo on the server, from the same data
    const QString target = m_folders->dataFolder() + "DEMO.MDB";
    const QByteArray before = HostileDatabase::contents(target);
    const QStringList folderBefore = QDir(m_folders->dataFolder()).entryList(QDir::Files);
    const QString templ = TestFolders::buildTemplate("0001.res");

    ServerCopyOptions options;
    options.beforeCheck = [&](Database &copy) { damage(copy, kind); };
    QString error;
    QVERIFY(!copyServerToFile(server, "DEMO", templ, target, options, &error));
    QVERIFY2(error.startsWith("Soubor " + target + " již existuje"), qPrintable(error));
    options.replace = true;
    QVERIFY(!copyServerToFile(server, "DEMO", templ, target, options, &error));
    QVERIFY2(error.startsWith("Kopie databáze DEMO nesouhlasí s originálem " + expected), qPrintable(error));
    QCOMPARE(HostileDatabase::contents(target), before);
    QCOMPARE(QDir(m_folders->dataFolder()).entryList(QDir::Files), folderBefore);

    // The same to a new name: no file appears.
    const QString fresh = m_folders->dataFolder() + "NOVA.MDB";
    QVERIFY(!copyServerToFile(server, "DEMO", templ, fresh, options, &error));
    QVERIFY(!QFileInfo::exists(fresh));
    QCOMPARE(QDir(m_folders->dataFolder()).entryList(QDir::Files), folderBefore);
}

void TestServerCopy::pullRefusesASchemaOfAnotherStructure()
{
    // A column the program's template lacks would be lost in the file: refused.
    Database &server = *TestServer::root();
    m_folders->installTemplate("0003.res", "DEMO.MDB");
    QVERIFY(server.exec("ALTER TABLE kv_demo.zasoby ADD COLUMN navic TEXT"));
    const QString target = m_folders->dataFolder() + "JINA.MDB";
    QString error;
    QVERIFY(!copyServerToFile(server, "DEMO", TestFolders::buildTemplate("0001.res"), target, {}, &error));
    QCOMPARE(error, QString("Struktura databáze DEMO na serveru neodpovídá této verzi programu (tabulka Zasoby)."));
    QVERIFY(!QFileInfo::exists(target));
}

QTEST_GUILESS_MAIN(TestServerCopy)
// Without statistics the server plans the lists' queries for a handful of rows until its
// background work catches up; a pushed schema has them at once.
void TestServerCopy::pushedSchemaHasItsStatistics()
{
    Database &server = *TestServer::root();
    const QString file = demonstrationCopy();
    QVERIFY(!file.isEmpty());
    QString error;
    QVERIFY2(copyFileToServer(server, file, "KOPIE", m_work, {}, &error), qPrintable(error));
    // Every table with rows has its columns' statistics (the row counts alone come with the indexes).
    const QString tablesWithRows = "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE n.nspname = 'kv_kopie' AND c.relkind = 'r' AND c.reltuples > 0";
    QVERIFY(server.scalar("SELECT count(*) " + tablesWithRows).toInt() > 5);
    QCOMPARE(server.scalar("SELECT count(*) " + tablesWithRows + " AND NOT EXISTS (SELECT 1 FROM pg_stats s "
                           "WHERE s.schemaname = n.nspname AND s.tablename = c.relname)").toInt(), 0);
}

#include "tst_servercopy.moc"
