#include "TestSupport.h"
#include "core/db/Database.h"

#include <QProcess>
#include <QtTest>

// kvindal-cli pricelist stats: the counts of a company's price list.
class TestCliPriceList : public QObject
{
    Q_OBJECT
private slots:
    void stats_data();
    void stats();
};

static QString cli(const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"), args);
    p.waitForFinished(60000);
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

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
    QCOMPARE(code == 0, found);
    if (found)
        QCOMPARE(out, expected);
}

QTEST_GUILESS_MAIN(TestCliPriceList)
#include "tst_clipricelist.moc"
