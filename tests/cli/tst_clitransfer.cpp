/*
 * Runs the command-line tool's transfer export and import as a child process against fresh folders
 * for each test, and checks exit codes, standard output and the package file. init prepares the
 * program folder, runs the tool's init command and fixes the package path. Every test starts the
 * tool through cli, which puts the test's own folders first. The data-driven commands test covers
 * arguments and failures, using placeholders that stand for paths. exportedPriceListArrives
 * follows one package from the demonstration company into a newly added company and compares row
 * counts table by table.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/db/Database.h"

#include <QProcess>
#include <QtTest>

// kvindal-cli transfer export|import, as a script sending the price list to a branch would run them.
class TestCliTransfer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void commands_data();
    void commands();
    void exportedPriceListArrives();

private:
    int cli(const QStringList &args, QString *output = nullptr);
    std::unique_ptr<TestFolders> m_folders;
    QString m_package;
};

// Starts the tool with the test's program and data folders before args, so each call reads this
// test's configuration, and waits up to 60 s. Returns the exit code, or -1 when the process did
// not exit normally; no row expects -1, so a crash fails the comparison.
int TestCliTransfer::cli(const QStringList &args, QString *output)
{
    QProcess p;
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"),
            QStringList{"--program-folder", m_folders->programFolder(), "--data-folder", m_folders->dataFolder()} + args);
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestCliTransfer::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_folders = std::make_unique<TestFolders>();
    QVERIFY(TestServer::prepareCommandLine(m_folders->programFolder()));
    // Each test's later commands, and the DEMO.MDB opened below, rely on the data folder that the
    // tool's init command leaves behind.
    QCOMPARE(cli({"init"}), 0);
    // The package sits in the test root, not in the data folder; every '@' in commands_data
    // becomes this path.
    m_package = m_folders->root() + "/prenos.dat";
}

void TestCliTransfer::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");  // a part of standard output
    // The exit codes in these rows are 0 for success, 1 when the command fails while running and 2
    // when the arguments are refused. An empty expected output matches anything, because every
    // string contains the empty string.
    QTest::newRow("export both") << QStringList{"transfer", "export", "@"} << 0 << "Přenosový soubor: ";
    QTest::newRow("export the price list") << QStringList{"transfer", "export", "@", "--pricelist"} << 0 << "prenos.dat";
    QTest::newRow("export into a missing folder") << QStringList{"transfer", "export", "@/neni/x.dat"} << 1 << "";
    QTest::newRow("export of an unknown company") << QStringList{"transfer", "export", "@", "--company", "NIC"} << 1 << "";
    QTest::newRow("export without a file") << QStringList{"transfer", "export"} << 2 << "";
    // '@.neni' becomes the package path with a suffix, a file that nothing creates.
    QTest::newRow("import of a missing file") << QStringList{"transfer", "import", "@.neni"} << 1 << "";
    QTest::newRow("import of a file that is no package") << QStringList{"transfer", "import", "#"} << 1 << "";
    // --full is refused as a usage error in both directions: together with --pricelist on import,
    // and on export.
    QTest::newRow("full without the address book") << QStringList{"transfer", "import", "@", "--pricelist", "--full"} << 2 << "";
    QTest::newRow("full with export") << QStringList{"transfer", "export", "@", "--full"} << 2 << "";
    QTest::newRow("unknown subcommand") << QStringList{"transfer", "send", "@"} << 2 << "";
}

void TestCliTransfer::commands()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    // '#' stands for this file: it exists and holds plain text, so the import fails because the
    // file is not a package, not because it is missing.
    const QString notPackage = m_folders->root() + "/text.dat";
    QFile f(notPackage);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("text");
    f.close();
    // Replacement works inside each argument, so '@/neni/x.dat' becomes a path under a folder that
    // does not exist.
    for (QString &a : args) {
        a.replace("@", m_package);
        a.replace("#", notPackage);
    }
    QString out;
    QCOMPARE(cli(args, &out), exitCode);
    QVERIFY2(out.contains(output), qPrintable(out));
    // A successful export must leave the package at m_package.
    if (exitCode == 0)
        QVERIFY(QFileInfo::exists(m_package));
}

void TestCliTransfer::exportedPriceListArrives()
{
    QString out;
    QCOMPARE(cli({"transfer", "export", m_package}, &out), 0);
    QCOMPARE(cli({"company", "add", "Pobočka"}, &out), 0);
    // The new file is the last space-separated word of the first tab-separated field. For example,
    // 'Nová firma: FIRMA1.MDB' gives FIRMA1.MDB, and chopping 4 characters gives FIRMA1 for
    // --company.
    const QString file = out.section('\t', 0, 0).section(' ', -1).trimmed();  // "Nová firma: FIRMA1.MDB"
    QVERIFY2(file.endsWith(".MDB"), qPrintable(out));
    const QString company = file.chopped(4);
    // The new company is where the stations look for it (the file, or on the server its schema).
    QCOMPARE(cli({"company", "list"}, &out), 0);
    QVERIFY2(out.contains(file + "\tPobočka"), qPrintable(out));
    QCOMPARE(cli({"transfer", "import", m_package, "--company", company}, &out), 0);
    QVERIFY(out.contains("Importováno z " + m_package));
    // The same counts are compared whether the companies are files or, in the server variant,
    // schemas.
    Database demo("demo"), branch("branch");
    TestServer::use(demo);
    TestServer::use(branch);
    QVERIFY(demo.open(m_folders->dataFolder() + "DEMO.MDB"));
    QVERIFY(branch.open(m_folders->dataFolder() + file));
    // Equal row counts in each listed table, branch against demo, show that the whole package
    // arrived.
    for (const char *table : {"Adresar", "Kontakty", "Sklady", "Skupiny", "Zasoby", "CenHlad", "CenSkup", "CenSkupPol"})
        QCOMPARE(branch.scalar(QString("SELECT count(*) FROM ") + table).toInt(), demo.scalar(QString("SELECT count(*) FROM ") + table).toInt());
    // Every imported stock row must still join both its group and its store, so the references
    // were carried over consistently; the joined count must equal all stock rows of demo.
    QCOMPARE(branch.scalar("SELECT count(*) FROM Zasoby z JOIN Skupiny s ON s.ID = z.Skupina JOIN Sklady l ON l.ID = z.Sklad").toInt(),
             demo.scalar("SELECT count(*) FROM Zasoby").toInt());
}

QTEST_GUILESS_MAIN(TestCliTransfer)
#include "tst_clitransfer.moc"
