/*
 * Runs kvindal-cli backup commands against data that init() sets up fresh before every test. It
 * calls KVINDAL_SKIP_WITHOUT_SERVER and TestServer::prepareCommandLine, runs init, and creates one
 * archive of the DEMO company in the zalohy folder. The table-driven commands test replaces
 * placeholder characters in its arguments with that folder and that archive, then checks the exit
 * code and a piece of standard output. The other tests restore deleted rows from the archive and
 * check that both create and restore are refused while another station holds the data.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/db/Database.h"

#include <QProcess>
#include <QtTest>

// kvindal-cli backup create|list|restore, as a nightly cron job would run them.
class TestCliBackup : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() before every test function, so each test gets new folders and its own
    // archive.
    void init();
    void commands_data();
    void commands();
    void restoreBringsBackTheData();
    void refusedWhileAStationRuns();

private:
    // Captures standard output only, so error text can't satisfy an expected-output check.
    int cli(const QStringList &args, QString *output = nullptr);
    // Replaced in every init(), which removes the previous test's folders.
    std::unique_ptr<TestFolders> m_folders;
    QString m_zalohy;
    // The path that the first backup create printed.
    QString m_archive;
};

int TestCliBackup::cli(const QStringList &args, QString *output)
{
    QProcess p;
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"),
            QStringList{"--program-folder", m_folders->programFolder(), "--data-folder", m_folders->dataFolder()} + args);
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    // A crashed or killed run returns -1, which no test row expects.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestCliBackup::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_folders = std::make_unique<TestFolders>();
    QVERIFY(TestServer::prepareCommandLine(m_folders->programFolder()));
    m_zalohy = m_folders->root() + "/zalohy";
    QDir().mkpath(m_zalohy);
    QCOMPARE(cli({"init"}), 0);
    QString out;
    QCOMPARE(cli({"backup", "create", "--folder", m_zalohy}, &out), 0);
    // backup create prints the archive path, and trimmed() removes the line break.
    m_archive = out.trimmed();
    // The first archive of DEMO in an empty folder ends in _DEMO_1, and a second one in the same
    // folder ends in _DEMO_2, as the rows below expect.
    QVERIFY(m_archive.endsWith("_DEMO_1.zbf"));
    QVERIFY(QFileInfo::exists(m_archive));
}

void TestCliBackup::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // Empty matches any output.
    QTest::addColumn<QString>("output");  // a part of standard output
    // Archive names begin with today's date in dd-MM-yyyy form.
    const QString day = QDate::currentDate().toString("dd-MM-yyyy");
    // "@" becomes the backup folder and "#" the archive made in init(). A second archive in that
    // folder gets number 2.
    QTest::newRow("create with shared data") << QStringList{"backup", "create", "--shared", "--folder", "@"} << 0
                                             << day + "_DEMO_2.zbf";
    // Without --folder the archive goes to ZALOHY in the data folder, which holds none yet, so it
    // gets number 1.
    QTest::newRow("create into the standard folder") << QStringList{"backup", "create"} << 0 << "/ZALOHY/" + day + "_DEMO_1.zbf";
    // The company is found although "demo" is given in lower case.
    QTest::newRow("create of a named company") << QStringList{"backup", "create", "--company", "demo", "--folder", "@"} << 0
                                               << "_DEMO_2.zbf";
    QTest::newRow("create of an unknown company") << QStringList{"backup", "create", "--company", "NIC", "--folder", "@"}
                                                  << 1 << "";
    QTest::newRow("create into a missing folder") << QStringList{"backup", "create", "--folder", "@/neni"} << 1 << "";
    QTest::newRow("list") << QStringList{"backup", "list", "--folder", "@"} << 0 << "_DEMO_1.zbf\t1\t";
    QTest::newRow("restore company") << QStringList{"backup", "restore", "#", "--company"} << 0 << "Obnoveno ze zálohy ";
    // The init() archive was made without --shared, so a restore of the shared data from it fails.
    QTest::newRow("restore without shared data in the archive") << QStringList{"backup", "restore", "#", "--global"} << 1 << "";
    QTest::newRow("restore of a missing file") << QStringList{"backup", "restore", "@/neni.zbf"} << 1 << "";
    // Usage errors exit with 2, and failures while running exit with 1.
    QTest::newRow("restore without a file") << QStringList{"backup", "restore"} << 2 << "";
    QTest::newRow("unknown subcommand") << QStringList{"backup", "smazat"} << 2 << "";
    QTest::newRow("option of another subcommand") << QStringList{"backup", "list", "--shared"} << 2 << "";
}

void TestCliBackup::commands()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    for (QString &a : args) {
        // Replacement runs on the row's copy of the list, so the table data stays unchanged.
        a.replace("@", m_zalohy);
        a.replace("#", m_archive);
    }
    QString out;
    QCOMPARE(cli(args, &out), exitCode);
    QVERIFY2(out.contains(output), qPrintable(out));
}

// Empties Zasoby in DEMO.MDB, restores from the init() archive and expects rows again. The inner
// block closes the first connection before the restore runs.
void TestCliBackup::restoreBringsBackTheData()
{
    const QString demo = m_folders->dataFolder() + "DEMO.MDB";
    {
        Database db("change");
        TestServer::use(db);
        QVERIFY(db.open(demo));
        QVERIFY(db.exec("DELETE FROM Zasoby"));
    }
    QCOMPARE(cli({"backup", "restore", m_archive}), 0);
    Database db("check");
    TestServer::use(db);
    QVERIFY(db.open(demo));
    QVERIFY(db.scalar("SELECT count(*) FROM Zasoby").toInt() > 0);
}

void TestCliBackup::refusedWhileAStationRuns()
{
    // A station running: the marker file held shared, or a connection to the global schema.
    std::unique_ptr<OtherStation> file;
    Database station("station");
    if (TestServer::requested()) {
        TestServer::use(station);
        QVERIFY(station.open(m_folders->dataFolder() + "Global.MDB"));
    } else {
        // Used when no server is requested: OtherStation holds the Global.ldb marker file.
        file = std::make_unique<OtherStation>(m_folders->dataFolder() + "Global.ldb", false);
        QVERIFY(file->ready());
    }
    QCOMPARE(cli({"backup", "create", "--folder", m_zalohy}), 1);
    QCOMPARE(cli({"backup", "restore", m_archive}), 1);
    // Both refusals left the backup folder holding only the init() archive.
    QCOMPARE(QDir(m_zalohy).entryList(QDir::Files), QStringList{QFileInfo(m_archive).fileName()});
}

QTEST_GUILESS_MAIN(TestCliBackup)
#include "tst_clibackup.moc"
