// Table change stamps in server mode: rows of public.Razitka written in the same transaction as
// the change, so another station never sees a new stamp before the data it announces.
#include "TestServer.h"
#include "TestSupport.h"
#include "addressbook/TableStamps.h"
#include "core/Session.h"
#include "core/db/CompanyDatabase.h"
#include "core/db/ServerConnection.h"

#include <QtTest>

class TestServerStamps : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void stampFollowsStatement_data();
    void stampFollowsStatement();
    void anotherStationSeesTheStampWithTheData();
    void stampsAreComparedByDifference();
    void suspendedStampingWritesOnlyAroundTheRun();
    void openingClearsStampsWhenAlone_data();
    void openingClearsStampsWhenAlone();

private:
    // The stamp rows of the test company, by table.
    QStringList stamped();
    std::unique_ptr<TestSession> m_t;
};

void TestServerStamps::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_t = std::make_unique<TestSession>();
    QVERIFY(m_t->openCompany());
    QVERIFY(serverOf((*m_t)->company));
    QVERIFY((*m_t)->company.exec("DELETE FROM public.Razitka"));
    stamps::installStamping(**m_t);
}

QStringList TestServerStamps::stamped()
{
    QStringList out;
    QSqlQuery q = (*m_t)->company.query("SELECT Tabulka FROM public.Razitka WHERE Firma = 'kv_firma' ORDER BY Tabulka");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void TestServerStamps::stampFollowsStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("update in lower case") << "UPDATE adresar SET Nazev = 'x'" << QStringList{"ADRESAR"};
    QTest::newRow("contacts are not watched") << "INSERT INTO Kontakty (Prijmeni) VALUES ('x')" << QStringList{};
    QTest::newRow("items") << "insert into ZASOBY (Popis) values ('x')" << QStringList{"ZASOBY"};
    QTest::newRow("groups") << "DELETE FROM Skupiny WHERE ID = 7" << QStringList{"SKUPINY"};
    QTest::newRow("name before a parenthesis") << "INSERT INTO Adresar(Nazev) VALUES ('x')" << QStringList{"ADRESAR"};
}

void TestServerStamps::stampFollowsStatement()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    QVERIFY((*m_t)->company.exec(sql));
    QCOMPARE(stamped(), expected);
    // No stamp file in the data folder: the server is the only place.
    QVERIFY(!QFile::exists((*m_t)->lockFolder + "01FIRMA.tsf"));
}

void TestServerStamps::anotherStationSeesTheStampWithTheData()
{
    Session &a = **m_t;
    SecondStation b(a);
    QVERIFY(b.opened);
    stamps::StampWatch watch(b.session, stamps::kAdresar);
    watch.remember();
    const int before = b.session.company.scalar("SELECT count(*) FROM Adresar").toInt();
    {
        Transaction tx(a.company);
        QVERIFY(a.company.exec("INSERT INTO Adresar (Nazev, RepID) VALUES (:N, :R)", {{"N", "Nová"}, {"R", Database::newGuid()}}));
        // Not yet committed: neither the row nor its stamp is there for the other station.
        QVERIFY(!watch.changed());
        QCOMPARE(b.session.company.scalar("SELECT count(*) FROM Adresar").toInt(), before);
        QVERIFY(tx.commit());
    }
    QVERIFY(watch.changed());
    QCOMPARE(b.session.company.scalar("SELECT count(*) FROM Adresar").toInt(), before + 1);
    // A change rolled back leaves the stamp as it was.
    {
        Transaction tx(a.company);
        QVERIFY(a.company.exec("UPDATE Adresar SET Nazev = 'Jiná'"));
    }
    QVERIFY(!watch.changed());
}

void TestServerStamps::stampsAreComparedByDifference()
{
    Session &s = **m_t;
    stamps::StampWatch watch(s, stamps::kAdresar);
    watch.remember();  // a missing stamp is made holding "now"
    QCOMPARE(stamped(), QStringList{"ADRESAR"});
    QVERIFY(!watch.changed());
    // Another station whose clock is behind writes an earlier stamp: still a change.
    const double earlier = stamps::read(s, stamps::kAdresar) - 1;
    QVERIFY(s.company.exec("UPDATE public.Razitka SET Hodnota = :H WHERE Firma = 'kv_firma' AND Tabulka = 'ADRESAR'",
                           {{"H", earlier}}));
    QCOMPARE(stamps::read(s, stamps::kAdresar), earlier);
    QVERIFY(watch.changed());
    QVERIFY(!watch.changed());
}

void TestServerStamps::suspendedStampingWritesOnlyAroundTheRun()
{
    Session &s = **m_t;
    {
        stamps::SuspendedStamping quiet(s, {stamps::kZasoby});
        QCOMPARE(stamped(), QStringList{"ZASOBY"});  // written before the run
        QVERIFY(s.company.exec("DELETE FROM public.Razitka"));
        QVERIFY(s.company.exec("UPDATE Zasoby SET Popis = 'x'"));
        QCOMPARE(stamped(), QStringList{});
    }
    QCOMPARE(stamped(), QStringList{"ZASOBY"});  // and after it
    QVERIFY(s.company.exec("DELETE FROM public.Razitka"));
    QVERIFY(s.company.exec("UPDATE Adresar SET Nazev = 'y'"));
    QCOMPARE(stamped(), QStringList{"ADRESAR"});  // stamping is back
}

void TestServerStamps::openingClearsStampsWhenAlone_data()
{
    QTest::addColumn<bool>("otherStation");
    QTest::newRow("alone: the company's stamps go") << false;
    QTest::newRow("another station has it open: kept") << true;
}

// As the .tsf files of a company go at its opening when no other station has it open, so do its
// rows on the server; another company's rows are never touched.
void TestServerStamps::openingClearsStampsWhenAlone()
{
    QFETCH(bool, otherStation);
    Session &a = **m_t;
    Database *server = TestServer::root();
    QVERIFY(server->exec("INSERT INTO public.Razitka (Firma, Tabulka, Hodnota) VALUES ('kv_firma', 'ADRESAR', 1), "
                         "('kv_firma', 'ZASOBY', 1), ('kv_jina', 'ADRESAR', 1)"));
    std::unique_ptr<SecondStation> b;
    if (otherStation) {
        b = std::make_unique<SecondStation>(a);
        QVERIFY(b->opened);
    }
    a.company.close();  // this station's own connection would count as a station too
    QVERIFY2(openCompanyDatabase(a, "FIRMA"), qPrintable((*m_t).prompter.last()));
    const auto left = [&](const QString &company) {
        return server->scalar("SELECT count(*) FROM public.Razitka WHERE Firma = :F AND Hodnota = 1", {{"F", company}}).toInt();
    };
    QCOMPARE(left("kv_firma"), otherStation ? 2 : 0);
    QCOMPARE(left("kv_jina"), 1);
}

QTEST_GUILESS_MAIN(TestServerStamps)
#include "tst_serverstamps.moc"
