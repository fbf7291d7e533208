/*
 * Runs kvindal-cli pricelist stats and pricelist reprice as child processes on a fresh data
 * folder, where the 0003.res template is installed as DEMO.MDB. Each test reads its expected
 * values from the file through Database before the run and closes the connection. It then starts
 * the CLI through cli() and reopens the file to compare. damagedCompanyFails runs stats on each
 * HostileDatabase kind and needs exit code 1, one of two error texts and unchanged file bytes.
 */
#include "TestSupport.h"
#include "core/db/Database.h"

#include <QProcess>
#include <QtTest>

// kvindal-cli pricelist stats: the counts of a company's price list; pricelist reprice: the
// repricing of the whole price list or a part of it from a script.
class TestCliPriceList : public QObject
{
    Q_OBJECT
private slots:
    void stats_data();
    void stats();
    void reprice_data();
    void reprice();
    void damagedCompanyFails_data();
    void damagedCompanyFails();
};

// Returns stdout followed by stderr as one UTF-8 text and stores the exit code through exitCode;
// 60000 ms is the longest wait.
static QString cli(const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"), args);
    p.waitForFinished(60000);
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// "demo" checks that the company DEMO is found whatever the case, and "../DEMO" checks that a name
// leading out of the data folder is refused like an unknown one.
void TestCliPriceList::stats_data()
{
    QTest::addColumn<QStringList>("company");
    QTest::addColumn<bool>("found");
    QTest::newRow("current company of Run.ini") << QStringList{} << true;
    QTest::newRow("named in other case") << QStringList{"--company", "demo"} << true;
    QTest::newRow("unknown") << QStringList{"--company", "NIC"} << false;
    QTest::newRow("outside the data folder") << QStringList{"--company", "../DEMO"} << false;
}

void TestCliPriceList::stats()
{
    QFETCH(QStringList, company);
    QFETCH(bool, found);
    TestFolders folders;
    const QString path = folders.installTemplate("0003.res", "DEMO.MDB");
    Database db("expected");
    QVERIFY(db.open(path));
    // The expected text is built from the template's own counts of Sklady, Skupiny and Zasoby, so
    // the comparison holds for whatever the template contains; the output must match it exactly,
    // trailing newline included.
    const QString expected = QString("Firma: DEMO\nListy: %1\nSkupiny: %2\nPoložky: %3\n")
                                 .arg(db.scalar("SELECT count(*) FROM Sklady").toInt())
                                 .arg(db.scalar("SELECT count(*) FROM Skupiny").toInt())
                                 .arg(db.scalar("SELECT count(*) FROM Zasoby").toInt());
    db.close();
    QVERIFY(expected.contains("Položky: 1"));  // the demonstration price list is not empty

    int code = -1;
    const QString out = cli(QStringList{"--program-folder", folders.programFolder(), "--data-folder",
                                        folders.dataFolder()} + company + QStringList{"pricelist", "stats"},
                            &code);
    // For a company that isn't found only a non-zero exit code is required; the output is not
    // compared.
    QCOMPARE(code == 0, found);
    if (found)
        QCOMPARE(out, expected);
}

// factor21 and factorOther are the multiples the NakCena sums must reach. For example, "mul:1,1"
// with --rate 21 expects the rate-21 sum times 1.1 and the rest times 1.0. Exit code 2 marks
// refused arguments and 1 the broken price groups; with factors 1.0 the sums must stay as they
// were.
void TestCliPriceList::reprice_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("breakGroups");  // a price group row naming no level
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<double>("factor21");   // NakCena of the items at 21 % afterwards, as a multiple
    QTest::addColumn<double>("factorOther");
    QTest::newRow("rate 21, purchase price multiplied")
        << QStringList{"--rate", "21", "--purchase", "mul:1,1"} << false << 0 << 1.1 << 1.0;
    QTest::newRow("whole list raised") << QStringList{"--purchase", "add:0"} << false << 0 << 1.0 << 1.0;
    QTest::newRow("recalculation of a sheet by name") << QStringList{"--sheet", "materiál"} << false << 0 << 1.0 << 1.0;
    QTest::newRow("unknown action") << QStringList{"--purchase", "div:2"} << false << 2 << 1.0 << 1.0;
    QTest::newRow("unknown sheet") << QStringList{"--sheet", "999999", "--purchase", "mul:2"} << false << 2 << 1.0 << 1.0;
    QTest::newRow("unknown price group") << QStringList{"--price-group", "NIC", "--purchase", "mul:2"} << false << 2 << 1.0 << 1.0;
    QTest::newRow("raised price with a price type")
        << QStringList{"--price", "add:10", "--price-type", "gross"} << false << 2 << 1.0 << 1.0;
    QTest::newRow("inconsistent price groups") << QStringList{"--purchase", "mul:2"} << true << 1 << 1.0 << 1.0;
}

void TestCliPriceList::reprice()
{
    QFETCH(QStringList, options);
    QFETCH(bool, breakGroups);
    QFETCH(int, exitCode);
    QFETCH(double, factor21);
    QFETCH(double, factorOther);
    TestFolders folders;
    const QString path = folders.installTemplate("0003.res", "DEMO.MDB");
    Database db("expected");
    QVERIFY(db.open(path));
    const QString sum21 = "SELECT sum(NakCena) FROM Zasoby WHERE SazbaDPH = 21";
    const QString sumOther = "SELECT sum(NakCena) FROM Zasoby WHERE SazbaDPH <> 21";
    const double before21 = db.scalar(sum21).toDouble();
    const double beforeOther = db.scalar(sumOther).toDouble();
    QVERIFY(before21 > 0 && beforeOther > 0);
    // The sheet row passes lower-case "materiál" while Sklady holds "Materiál" exactly once, so a
    // success there needs the sheet to be matched by name regardless of case.
    if (options.contains("materiál"))
        QVERIFY(db.scalar("SELECT count(*) FROM Sklady WHERE Nazev = 'Materiál'").toInt() == 1);
    // Adds a CenSkupPol row with Zkratka 'NIC' to the lowest CenSkup ID, which the breakGroups row
    // expects to end the run with exit code 1.
    if (breakGroups)
        QVERIFY(db.exec("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Prevzato) SELECT min(ID), 'NIC', 0 FROM CenSkup"));
    // Stale prices show which items the run recalculated.
    QVERIFY(db.exec("UPDATE Zasoby SET PrCenaBDPH = -1 WHERE Prepocitat = 1"));
    // Closed before the CLI opens the same file; it is reopened after the run to read the results.
    db.close();

    int code = -1;
    const QString out = cli(QStringList{"--program-folder", folders.programFolder(), "--data-folder",
                                        folders.dataFolder(), "pricelist", "reprice"} + options,
                            &code);
    QVERIFY2(code == exitCode, qPrintable(out));
    QVERIFY(db.open(path));
    // Sums are compared within 1e-6, not exactly, because a multiplied sum such as before21 * 1.1
    // is a floating-point value.
    QVERIFY(qAbs(db.scalar(sum21).toDouble() - before21 * factor21) < 1e-6);
    QVERIFY(qAbs(db.scalar(sumOther).toDouble() - beforeOther * factorOther) < 1e-6);
    // No item may be left with Chyba = 1, whether the run succeeded or failed.
    QCOMPARE(db.scalar("SELECT count(*) FROM Zasoby WHERE Chyba = 1").toInt(), 0);
    const int stale = db.scalar("SELECT count(*) FROM Zasoby WHERE PrCenaBDPH = -1").toInt();
    // A refused run must leave the -1 marks in place and set Znacka on no item, so nothing was
    // written before the refusal.
    if (exitCode != 0) {
        QVERIFY(stale > 0);
        QCOMPARE(db.scalar("SELECT count(*) FROM Zasoby WHERE Znacka IS NOT NULL").toInt(), 0);
    } else {
        QVERIFY(out.contains("Přecenění položek bylo dokončeno."));
        QVERIFY(out.contains("Přepočteno položek: "));
        // Only runs led by --purchase must recalculate every item that had Prepocitat = 1; the
        // other successful rows are checked for the messages alone.
        if (options.first() == "--purchase")
            QCOMPARE(stale, 0);
    }
}

void TestCliPriceList::damagedCompanyFails_data()
{
    QTest::addColumn<QString>("kind");
    // One data row per kind that HostileDatabase::kinds() lists, named after the kind.
    for (const QString &kind : HostileDatabase::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestCliPriceList::damagedCompanyFails()
{
    QFETCH(QString, kind);
    TestFolders folders;
    const QString path = folders.dataFolder() + "DEMO.MDB";
    QVERIFY(HostileDatabase::make(kind, path));
    const QByteArray before = HostileDatabase::contents(path);
    int code = -1;
    const QString out = cli({"--program-folder", folders.programFolder(), "--data-folder", folders.dataFolder(),
                             "pricelist", "stats"},
                            &code);
    QCOMPARE(code, 1);
    // Either message is accepted, but both must start with the full path of the file.
    QVERIFY2(out.startsWith("Chyba: Databáze firmy " + path + " je poškozená: ")
                 || out.startsWith("Chyba: Soubor " + path + " není databází programu Kvindal: "),
             qPrintable(out));
    QVERIFY2(!out.contains("Listy:"), qPrintable(out));
    // The file's bytes must be the same after the failed stats run, so stats writes nothing to it
    // and repairs nothing.
    QCOMPARE(HostileDatabase::contents(path), before);
}

QTEST_GUILESS_MAIN(TestCliPriceList)
#include "tst_clipricelist.moc"
