/*
 * Checks kvindal-cli offer stats against numbers worked out from a small fixture. initTestCase
 * runs once: it calls init into m_folders and replaces every Nabidky row of DEMO.MDB with the six
 * offers in the table above it. Because m_folders lives as long as the test object, all the tests
 * share that data folder. csvPerMonth and jsonForOneCustomer compare the CSV and JSON output with
 * those offers, and refusals checks the exit code and message for bad arguments.
 */
#include "TestSupport.h"
#include "core/db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

// kvindal-cli offer stats on a data folder whose demonstration company holds a small fixture.
class TestCliStats : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void csvPerMonth();
    void jsonForOneCustomer();
    void refusals_data();
    void refusals();

private:
    QString run(const QStringList &args, int *exitCode) const;
    TestFolders m_folders;
};

QString TestCliStats::run(const QStringList &args, int *exitCode) const
{
    QProcess p;
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"),
            QStringList{"--program-folder", m_folders.programFolder(), "--data-folder", m_folders.dataFolder()} + args);
    p.waitForFinished(60000);
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

//  issued                 state net      profit customer (IČO)           settled
//  2024-12-31             3     1000     100    1 (61830278)              2025-01-05   before
//  2025-01-01             3     2000.50  300    1 (61830278)              2025-01-10
//  2025-01-31T16:00:00    5     1000     100    3 (76028414)              2025-02-05
//  2025-02-10             1      500      50    1 (61830278)              -
//  2025-02-28             3     1500     200    typed by hand             2025-03-02
//  2025-03-01             3     9999     999    1 (61830278)              2025-03-03   after
void TestCliStats::initTestCase()
{
    int code = -1;
    const QString out = run({"init"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    Database db(QStringLiteral("fixture"));
    QVERIFY(db.open(m_folders.dataFolder() + "DEMO.MDB"));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM Nabidky")));
    // Each row gives DatVystaveni, IDStav, CelkemBDPH, Zisk, AdrCislo and DatVyrizeni in that
    // order; a null DatVyrizeni leaves the offer unsettled.
    const QList<QVariantList> rows = {
        {"2024-12-31", 3, 1000, 100, 1, "2025-01-05"},   {"2025-01-01", 3, 2000.5, 300, 1, "2025-01-10"},
        {"2025-01-31T16:00:00", 5, 1000, 100, 3, "2025-02-05"}, {"2025-02-10", 1, 500, 50, 1, QVariant()},
        {"2025-02-28", 3, 1500, 200, 0, "2025-03-02"},   {"2025-03-01", 3, 9999, 999, 1, "2025-03-03"},
    };
    int n = 0;
    for (const QVariantList &r : rows)
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Nabidky (Doklad, DatVystaveni, IDStav, CelkemBDPH, Zisk, AdrCislo, "
                                       "AdrNazev, DatVyrizeni, VytvorID) VALUES (:D, :V, :S, :N, :Z, :A, :AN, :R, 0)"),
                        {{"D", QStringLiteral("T%1").arg(++n)}, {"V", r[0]}, {"S", r[1]}, {"N", r[2]}, {"Z", r[3]},
                         {"A", r[4]}, {"AN", r[4].toInt() ? QString() : QStringLiteral("Jan Novotný")}, {"R", r[5]}}));
    db.close();
}

void TestCliStats::csvPerMonth()
{
    int code = -1;
    // --from is ISO and --to is day.month.year. The range keeps the four offers from 2025-01-01 to
    // 2025-02-28 and drops the 2024-12-31 and 2025-03-01 rows, while 2025-01-31T16:00:00 still
    // counts for January.
    const QString out = run({"offer", "stats", "--from", "2025-01-01", "--to", "28.2.2025"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    // January: 2000.50 + 1000 = 3000.50 in total, with 2000.50 closed (state 3) and one rejected
    // (state 5), so the rate is 1 / (1 + 1) = 0.5000 and the profit 300 + 100 = 400. February: 500
    // + 1500 = 2000.00, and the state 1 offer counts as sent and stays out of the rate, so it is 1
    // / 1 = 1.0000.
    QCOMPARE(out.trimmed().split(QLatin1Char('\n')),
             (QStringList{"mesic,nabidky,rozpracovane,odeslane,korekce,uzavrene,bez_reakce,zamitnute,stornovane,"
                          "celkem_bez_dph,uzavrene_bez_dph,uspesnost,zisk",
                          "2025-01,2,0,0,0,1,0,1,0,3000.50,2000.50,0.5000,400.00",
                          "2025-02,2,0,1,0,1,0,0,0,2000.00,1500.00,1.0000,250.00"}));
}

void TestCliStats::jsonForOneCustomer()
{
    int code = -1;
    // Customer 61830278 is AdrCislo 1, which leaves 2025-01-01 (2000.5, closed) and 2025-02-10
    // (500, waiting): 2500.5 in total. The only settled one took 2025-01-01 to 2025-01-10, which
    // is 9 days.
    const QString out = run({"offer", "stats", "--from", "2025-01-01", "--to", "2025-02-28", "--customer", "61830278",
                             "--format", "json"},
                            &code);
    QVERIFY2(code == 0, qPrintable(out));
    const QJsonObject doc = QJsonDocument::fromJson(out.toUtf8()).object();
    QCOMPARE(doc["od"].toString(), QStringLiteral("2025-01-01"));
    // The name comes from the address book, since the fixture's offers for this customer carry no
    // AdrNazev.
    QCOMPARE(doc["odberatel"].toObject()["nazev"].toString(), QStringLiteral("Stavby Hrubeš & Kolář s.r.o."));
    const QJsonArray months = doc["mesice"].toArray();
    QCOMPARE(months.size(), 2);
    QCOMPARE(months[0].toObject()["mesic"].toString(), QStringLiteral("2025-01"));
    QCOMPARE(months[0].toObject()["uzavrene_bez_dph"].toDouble(), 2000.5);
    QCOMPARE(months[0].toObject()["uspesnost"].toDouble(), 1.0);
    // February: one offer still waiting, so no rate.
    QCOMPARE(months[1].toObject()["odeslane"].toInt(), 1);
    // The rate is null, not 0, when no offer in the month was closed or rejected.
    QVERIFY(months[1].toObject()["uspesnost"].isNull());
    QCOMPARE(doc["celkem"].toObject()["nabidky"].toInt(), 2);
    QCOMPARE(doc["souhrn"].toObject()["celkem_bez_dph"].toDouble(), 2500.5);
    QCOMPARE(doc["souhrn"].toObject()["prumerna_doba_dny"].toDouble(), 9.0);
}

void TestCliStats::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Bad arguments give exit code 2, while a customer that isn't in the address book gives 1.
    QTest::newRow("format") << QStringList{"--format", "xml"} << 2 << "Neznámý formát \"xml\"";
    QTest::newRow("date") << QStringList{"--from", "2025-13-01"} << 2 << "Neplatné datum \"2025-13-01\"";
    QTest::newRow("reversed") << QStringList{"--from", "2025-03-01", "--to", "2025-01-01"} << 2
                              << "Datum --from je pozdější než --to.";
    QTest::newRow("unknown customer") << QStringList{"--customer", "12345678"} << 1
                                      << "V adresáři není firma s IČO 12345678.";
}

void TestCliStats::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    int exitCode = -1;
    const QString out = run(QStringList{"offer", "stats"} + args, &exitCode);
    QCOMPARE(exitCode, code);
    QVERIFY2(out.contains(message), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestCliStats)
#include "tst_clistats.moc"
