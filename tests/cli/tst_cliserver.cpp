// kvindal-cli server init on an empty server database of the test cluster: what an office runs
// once when it moves to server mode.
#include "TestServer.h"
#include "TestSupport.h"
#include "core/db/Database.h"
#include "core/db/ServerSchema.h"
#include "core/ini/IniFile.h"

#include <QProcess>
#include <QtTest>

class TestCliServer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void initCreatesTheSchemasOnce();
    void refusesWithoutServerSettings_data();
    void refusesWithoutServerSettings();

private:
    struct Result {
        int code;
        QString out, err;
    };
    Result run(const QStringList &args);
    std::unique_ptr<TestFolders> m_folders;
};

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
    if (!p.waitForFinished(120000))
        return {-1, {}, {}};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

void TestCliServer::initCreatesTheSchemasOnce()
{
    // An empty database of its own, as an administrator would create for the office.
    Database *root = TestServer::root();
    QVERIFY(root);
    const QString name = root->handle().databaseName() + "_office";
    QVERIFY(root->exec("CREATE DATABASE " + name));
    const ServerConnection *test = TestServer::connection();
    IniFile ini;
    ServerConnection office = *test;
    office.database = name;
    office.writeTo(ini);
    QVERIFY(ini.save(m_folders->programFolder() + "Run.ini"));
    QVERIFY(!ini.serialize().contains("Password"));

    const Result first = run({"server", "init"});
    QCOMPARE(first.err, QString());
    QCOMPARE(first.code, 0);
    QCOMPARE(first.out, QString("Server: řazení czech, funkce CZFOLD, tabulky zámků a razítek připraveny\n"
                                "kv_global: vytvořeno\nkv_demo: vytvořeno\n"));

    // The schemas hold the templates' rows; the server's text pieces work on them.
    Database global("global"), demo("company"), local("aux");
    for (Database *db : {&global, &demo})
        setServerMode(*db, &office);
    QVERIFY(global.open(m_folders->dataFolder() + "Global.MDB"));
    QVERIFY(demo.open(m_folders->dataFolder() + "DEMO.MDB"));
    QVERIFY(local.open(TestFolders::buildTemplate("0002.res")));
    QCOMPARE(global.scalar("SELECT count(*) FROM Mista").toLongLong(), local.scalar("SELECT count(*) FROM Mista").toLongLong());
    QCOMPARE(global.scalar("SELECT VerID FROM Verze").toInt(), 5);
    QCOMPARE(demo.scalar("SELECT VerID FROM Verze").toInt(), 10);
    QVERIFY(demo.scalar("SELECT count(*) FROM Zasoby WHERE CZFOLD(Popis) <> Popis").toInt() > 0);

    // Run again: nothing is touched.
    QVERIFY(demo.exec("UPDATE Nastaveni SET Hodnota = :H WHERE IDHodnoty = 1", {{"H", "Změněno"}}));
    const Result second = run({"server", "init"});
    QCOMPARE(second.code, 0);
    QVERIFY2(second.out.contains("kv_global: již existuje, ponecháno beze změny\n"
                                 "kv_demo: již existuje, ponecháno beze změny\n"),
             qPrintable(second.out));
    QCOMPARE(demo.scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1").toString(), QString("Změněno"));
}

void TestCliServer::refusesWithoutServerSettings_data()
{
    QTest::addColumn<QByteArray>("runIni");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no section") << QByteArray("[PATH]\nDataPath=data\n") << "není nastaven databázový server";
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
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(expected), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

QTEST_GUILESS_MAIN(TestCliServer)
#include "tst_cliserver.moc"
