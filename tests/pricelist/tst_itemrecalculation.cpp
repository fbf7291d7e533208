#include "TestServer.h"
#include "PriceListFixture.h"
#include "core/db/BatchWriter.h"
#include "pricelist/ItemRecalculation.h"

#include <QtTest>

using namespace pricelist;

// Recalculation of stored items: what is written back, which items a scope reaches, batches,
// stopping, and failed statements.
class TestItemRecalculation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void storedValues_data();
    void storedValues();
    void scope_data();
    void scope();
    void stopBetweenBatches_data();
    void stopBetweenBatches();
    void failedStatementIsFailure();
    void manyItemsInOneBatch();
    void keptItemsAreNotWrittenAgain();
    void unchangedAndMissingValues_data();
    void unchangedAndMissingValues();
    void largeRunWithoutPriceIndexes_data();
    void largeRunWithoutPriceIndexes();

private:
    std::unique_ptr<PriceListFixture> f;
    QList<qint64> m_items;
    qint64 m_g1 = 0, m_s2 = 0;
    QDateTime m_mark;
};

void TestItemRecalculation::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    f = std::make_unique<PriceListFixture>();
    QVERIFY(f->opened);
    m_mark = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123));
    const QString level = "CenHlad";
    f->add(level, {{"Zkratka", "VO"}, {"Hodnota", 8}, {"TypHodnoty", 0}, {"VychCena", 0}, {"Zaok", 2}, {"Prepocitat", 1}, {"SDPH", 0}});
    f->add(level, {{"Zkratka", "AKCE"}, {"Hodnota", 0}, {"TypHodnoty", 0}, {"VychCena", 0}, {"Zaok", 1}, {"Prepocitat", 0}, {"SDPH", 1}});
    f->add(level, {{"Zkratka", "ZVL"}, {"Hodnota", 0}, {"TypHodnoty", 0}, {"VychCena", 0}, {"Zaok", 0}, {"Prepocitat", 0}, {"SDPH", 0}});
    f->add(level, {{"Zkratka", "MO"}, {"Hodnota", 15}, {"TypHodnoty", 1}, {"VychCena", 1}, {"Zaok", 1}, {"Prepocitat", 1}, {"SDPH", 0}});
    // SAN imposes a 35 % margin on a gross price rounded to crowns; MAT leaves items their own.
    const qint64 san = f->add("CenSkup", {{"Zkratka", "SAN"}, {"Vlastni", 0}, {"TypHodnoty", 0}, {"Marze", 35}, {"Rabat", 0},
                                          {"SDPH", 1}, {"Zaok", 1}, {"Prepocitat", 1}});
    const qint64 mat = f->add("CenSkup", {{"Zkratka", "MAT"}, {"Vlastni", 1}});
    const QString row = "CenSkupPol";
    f->add(row, {{"IDCenSkup", san}, {"Zkratka", "VO"}, {"Prevzato", 0}, {"Hodnota", 5}, {"TypHodnoty", 0}, {"VychCena", 0}, {"Zaok", 1}, {"Prepocitat", 1}, {"SDPH", 1}});
    f->add(row, {{"IDCenSkup", san}, {"Zkratka", "AKCE"}, {"Prevzato", 1}, {"Hodnota", 0}, {"TypHodnoty", 0}, {"VychCena", 0}, {"Zaok", 1}, {"Prepocitat", 0}, {"SDPH", 1}});
    f->add(row, {{"IDCenSkup", san}, {"Zkratka", "ZVL"}, {"Prevzato", 1}, {"Hodnota", 0}, {"TypHodnoty", 0}, {"VychCena", 0}, {"Zaok", 0}, {"Prepocitat", 0}, {"SDPH", 0}});
    f->add(row, {{"IDCenSkup", mat}, {"Zkratka", "MO"}, {"Prevzato", 1}, {"Hodnota", 15}, {"TypHodnoty", 1}, {"VychCena", 1}, {"Zaok", 1}, {"Prepocitat", 1}, {"SDPH", 0}});

    // Sheet 1 with groups 1 (items 1, 2) and 2 (item 3), sheet 2 with group 3 (item 4).
    const qint64 s1 = f->add("Sklady", {{"Nazev", "A"}, {"Poradi", 1}});
    m_s2 = f->add("Sklady", {{"Nazev", "B"}, {"Poradi", 2}});
    m_g1 = f->add("Skupiny", {{"Sklad", s1}, {"Nazev", "G1"}});
    const qint64 g2 = f->add("Skupiny", {{"Sklad", s1}, {"Nazev", "G2"}});
    const qint64 g3 = f->add("Skupiny", {{"Sklad", m_s2}, {"Nazev", "G3"}});
    const QDateTime other = m_mark.addSecs(1);
    m_items = {
        // No group: the worked example, NakCena 100, margin 10 %, 21 %, gross primary.
        f->add("Zasoby", {{"Sklad", s1}, {"Skupina", m_g1}, {"Popis", "vlastní"}, {"NakCena", 100}, {"Marze", 10},
                          {"SazbaDPH", 21}, {"Zaok", 0}, {"SDPH", 1}, {"Prepocitat", 1}, {"TypHodnoty", 0},
                          {"PrCenaBDPH", 1}, {"PrCenaSDPH", 1}, {"CenHlad1", "AKCE"}, {"PrCenaBDPH1", 50},
                          {"PrCenaSDPH1", 60}, {"SDPH1", 1}, {"Chyba", 1}, {"Nakladova", 1}, {"Znacka", other}}),
        // Group named in lower case; its fixed prices wait in other slots, one under another case.
        f->add("Zasoby", {{"Sklad", s1}, {"Skupina", m_g1}, {"Popis", "sanita"}, {"NakCena", 100}, {"Marze", 0},
                          {"SazbaDPH", 21}, {"Zaok", 0}, {"SDPH", 0}, {"Prepocitat", 0}, {"TypHodnoty", 1},
                          {"PrCenaBDPH", 1}, {"PrCenaSDPH", 1}, {"CenSkupina", "san"},
                          {"CenHlad1", "zvl"}, {"PrCenaBDPH1", 200}, {"PrCenaSDPH1", 242}, {"SDPH1", 0},
                          {"CenHlad2", "AKCE"}, {"PrCenaBDPH2", 99}, {"PrCenaSDPH2", 121}, {"SDPH2", 1},
                          {"CenHlad3", "XX"}, {"PrCenaBDPH3", 1}, {"PrCenaSDPH3", 1}, {"SDPH3", 1},
                          {"Chyba", 1}, {"Znacka", m_mark}}),
        // A group that no longer exists.
        f->add("Zasoby", {{"Sklad", s1}, {"Skupina", g2}, {"Popis", "zrušená skupina"}, {"NakCena", 80}, {"SazbaDPH", 21},
                          {"Zaok", 0}, {"SDPH", 0}, {"Prepocitat", 0}, {"PrCenaBDPH", 100}, {"PrCenaSDPH", 1},
                          {"CenSkupina", "ZRUS"}, {"CenHlad1", "AKCE"}, {"PrCenaBDPH1", 5}, {"Chyba", 1},
                          {"Znacka", other}}),
        // A group that leaves the item its own settings and has only a computed level.
        f->add("Zasoby", {{"Sklad", m_s2}, {"Skupina", g3}, {"Popis", "materiál"}, {"NakCena", 40}, {"SazbaDPH", 12},
                          {"Zaok", 2}, {"SDPH", 0}, {"Prepocitat", 0}, {"PrCenaBDPH", 50}, {"PrCenaSDPH", 1},
                          {"CenSkupina", "MAT"}, {"CenHlad1", "AKCE"}, {"PrCenaBDPH1", 5}, {"Chyba", 1},
                          {"Znacka", m_mark}}),
    };
    QVERIFY(!m_items.contains(0));
}

void TestItemRecalculation::storedValues_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QVariantMap>("expected");
    const QVariantMap noSlots{{"CenHlad1", ""}, {"PrCenaBDPH1", 0.0}, {"PrCenaSDPH1", 0.0}, {"SDPH1", 0},
                              {"CenHlad2", ""}, {"CenHlad3", ""}, {"Chyba", 0}, {"Nakladova", 0}};
    auto with = [](QVariantMap m, const QVariantMap &more) {
        m.insert(more);
        return m;
    };
    QTest::newRow("own settings") << 0
        << with(noSlots, {{"PrCenaBDPH", 109.9938}, {"PrCenaSDPH", 133.1}, {"SDPH", 1}, {"CenSkupina", ""}});
    // Margin 35 % imposed: net 135, gross 163.35 -> 163, net from gross 134.7032 -> 135. Fixed
    // levels go to the slots in the group's order with the group's codes; AKCE completes its pair
    // from its gross price (121 -> 100 at "na koruny").
    QTest::newRow("group imposes its settings")
        << 1 << QVariantMap{{"PrCenaBDPH", 135.0}, {"PrCenaSDPH", 163.0}, {"SDPH", 1}, {"Zaok", 1}, {"Prepocitat", 1},
                            {"TypHodnoty", 0}, {"Marze", 35.0}, {"CenSkupina", "san"},
                            {"CenHlad1", "AKCE"}, {"PrCenaBDPH1", 100.0}, {"PrCenaSDPH1", 121.0}, {"SDPH1", 1},
                            {"CenHlad2", "ZVL"}, {"PrCenaBDPH2", 200.0}, {"PrCenaSDPH2", 242.0}, {"SDPH2", 0},
                            {"CenHlad3", ""}, {"PrCenaBDPH3", 0.0}, {"PrCenaSDPH3", 0.0}, {"SDPH3", 0}, {"Chyba", 0}};
    QTest::newRow("vanished group is dropped") << 2
        << with(noSlots, {{"PrCenaBDPH", 100.0}, {"PrCenaSDPH", 121.0}, {"SDPH", 0}, {"CenSkupina", ""}});
    QTest::newRow("group keeps own settings") << 3
        << with(noSlots, {{"PrCenaBDPH", 50.0}, {"PrCenaSDPH", 56.0}, {"Zaok", 2}, {"Prepocitat", 0}, {"CenSkupina", "MAT"}});
}

void TestItemRecalculation::storedValues()
{
    QFETCH(int, item);
    QFETCH(QVariantMap, expected);
    ItemRecalculator recalculator(f->session);
    QVERIFY(recalculator.recalculate(m_items[item]));
    QSqlQuery q = f->session.company.query("SELECT * FROM Zasoby WHERE ID = :ID", {{"ID", m_items[item]}});
    QVERIFY(q.next());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant actual = q.value(it.key());
        const bool same = it.value().typeId() == QMetaType::Double ? actual.toDouble() == it.value().toDouble()
                                                                    : actual.toString() == it.value().toString();
        QVERIFY2(same, qPrintable(QString("%1: %2, expected %3").arg(it.key(), actual.toString(), it.value().toString())));
    }
    // Emptied codes are empty texts, not NULL.
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE ID = :ID AND (CenSkupina IS NULL OR CenHlad1 IS NULL "
                      "OR CenHlad2 IS NULL OR CenHlad3 IS NULL)", {{"ID", m_items[item]}}).toInt(), 0);
    // Only this item was touched.
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Chyba = 1").toInt(), 3);
    QVERIFY(f->prompter.messages.isEmpty());
}

void TestItemRecalculation::scope_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("recalculated");
    QTest::newRow("whole price list") << 0 << QList<int>{0, 1, 2, 3};
    QTest::newRow("group") << 1 << QList<int>{0, 1};
    QTest::newRow("sheet") << 2 << QList<int>{3};
    QTest::newRow("price group in any case") << 3 << QList<int>{1};
    QTest::newRow("rate") << 4 << QList<int>{3};
    QTest::newRow("marked by a run") << 5 << QList<int>{1, 3};
    QTest::newRow("listed items") << 6 << QList<int>{0, 2};
    QTest::newRow("sheet and rate") << 7 << QList<int>{};
}

void TestItemRecalculation::scope()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, recalculated);
    ItemScope scope;
    switch (kind) {
    case 1: scope.group = m_g1; break;
    case 2: scope.sheet = m_s2; break;
    case 3: scope.priceGroup = "SAN"; break;
    case 4: scope.rate = 12; break;
    case 5: scope.mark = m_mark; break;
    case 6: scope.ids = {m_items[2], 999, m_items[0]}; break;
    case 7: scope.sheet = m_s2; scope.rate = 21; break;
    }
    ItemRecalculator recalculator(f->session);
    RecalcOptions options;
    options.batchSize = 1;
    const RecalcResult r = recalculator.run(scope, options);
    QVERIFY(r.ok);
    QVERIFY(!r.stopped);
    QCOMPARE(r.written, recalculated.size());
    QList<int> done;
    for (int i = 0; i < m_items.size(); ++i)
        if (f->value("SELECT Chyba FROM Zasoby WHERE ID = :ID", {{"ID", m_items[i]}}).toInt() == 0)
            done << i;
    std::sort(recalculated.begin(), recalculated.end());
    QCOMPARE(done, recalculated);
}

void TestItemRecalculation::stopBetweenBatches_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("written");
    QTest::newRow("stop confirmed") << true << 2;
    QTest::newRow("stop declined") << false << 4;
}

void TestItemRecalculation::stopBetweenBatches()
{
    QFETCH(bool, confirm);
    QFETCH(int, written);
    ItemRecalculator recalculator(f->session);
    RecalcOptions options;
    options.batchSize = 2;
    QList<qint64> reported;
    options.progress = [&](qint64 done) {
        reported << done;
        f->progress.requestCancel();
    };
    options.confirmStop = [&] {
        f->progress.clearCancel();
        return confirm;
    };
    const RecalcResult r = recalculator.run({}, options);
    QVERIFY(r.ok);
    QCOMPARE(r.stopped, confirm);
    QCOMPARE(r.written, written);
    QCOMPARE(reported.last(), written);
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Chyba = 0").toInt(), written);
}

void TestItemRecalculation::unchangedAndMissingValues_data()
{
    QTest::addColumn<bool>("storedNulls");
    QTest::newRow("second run keeps every value") << false;
    QTest::newRow("missing prices and flag are written") << true;
}

// An update leaves out the indexed columns a recalculation keeps; what is stored must be the same
// as when every column is written: a second run changes nothing, and a price or flag stored as
// NULL becomes a number even when the recalculated value is 0.
void TestItemRecalculation::unchangedAndMissingValues()
{
    QFETCH(bool, storedNulls);
    if (TestServer::requested())
        QSKIP("reads SQLite's storage classes (typeof, quote); a server column has one type");
    ItemRecalculator recalculator(f->session);
    const qint64 item = f->add("Zasoby", {{"Popis", "nula"}, {"NakCena", 0}, {"Marze", 0}, {"SazbaDPH", 21}, {"Zaok", 0},
                                          {"SDPH", 0}, {"Prepocitat", 1}, {"TypHodnoty", 0}, {"Chyba", 1}});
    const QString row = "SELECT quote(PrCenaBDPH) || ' ' || quote(PrCenaSDPH) || ' ' || quote(Chyba) || ' ' || "
                        "typeof(PrCenaBDPH) || typeof(PrCenaSDPH) || typeof(Chyba) FROM Zasoby WHERE ID = :ID";
    if (storedNulls) {
        QVERIFY(f->session.company.exec("UPDATE Zasoby SET PrCenaBDPH = NULL, PrCenaSDPH = NULL, Chyba = NULL"));
    } else {
        QVERIFY(recalculator.run({}).ok);
    }
    const QString before = f->value("SELECT group_concat(quote(PrCenaBDPH) || quote(PrCenaSDPH) || quote(Chyba) || "
                                    "quote(PrCenaBDPH1) || quote(CenHlad1), '|') FROM Zasoby").toString();
    const RecalcResult r = recalculator.run({});
    QVERIFY(r.ok);
    QCOMPARE(r.written, qint64(m_items.size() + 1));
    QCOMPARE(f->value(row, {{"ID", item}}).toString(), QString("0.0 0.0 0 realrealinteger"));
    const QString after = f->value("SELECT group_concat(quote(PrCenaBDPH) || quote(PrCenaSDPH) || quote(Chyba) || "
                                   "quote(PrCenaBDPH1) || quote(CenHlad1), '|') FROM Zasoby").toString();
    if (storedNulls)
        QVERIFY(!after.contains("NULL"));
    else
        QCOMPARE(after, before);
}

void TestItemRecalculation::failedStatementIsFailure()
{
    // The third item cannot be written: its batch is rolled back, the run stops and says so.
    QVERIFY(refuseChanges(f->session.company, "UPDATE", "Zasoby", QString("OLD.ID = %1").arg(m_items[2])));
    ItemRecalculator recalculator(f->session);
    RecalcOptions options;
    options.batchSize = 2;
    const RecalcResult r = recalculator.run({}, options);
    QVERIFY(!r.ok);
    QCOMPARE(r.written, 2);
    QCOMPARE(r.lines, QStringList{"• Položka \"zrušená skupina\": Při ukládání záznamu do \"Zasoby\" došlo k chybě: "
                                  "metoda \"Execute\" selhala."});
    QCOMPARE(f->column("SELECT Chyba FROM Zasoby ORDER BY ID"), QStringList({"0", "0", "1", "1"}));

    QVERIFY(!recalculator.recalculate(m_items[2]));
    QCOMPARE(f->prompter.texts(), QStringList{"Při ukládání záznamu do \"Zasoby\" došlo k chybě: metoda \"Execute\" selhala."});
}

void TestItemRecalculation::largeRunWithoutPriceIndexes_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("whole run") << "done";
    QTest::newRow("stopped after a batch") << "stopped";
    QTest::newRow("failed in the second batch") << "failed";
}

// A run over most of a large price list drops the price indexes and makes them again at its end,
// however it ends; the prices written are those of a run with the indexes.
void TestItemRecalculation::largeRunWithoutPriceIndexes()
{
    QFETCH(QString, end);
    if (TestServer::requested())
        QSKIP("the price indexes stay on the server");
    Database &db = f->session.company;
    // 50 000 copies of the worked example (first item) without its levels.
    QVERIFY(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                    "INSERT INTO Zasoby (Sklad, Skupina, Popis, NakCena, Marze, SazbaDPH, Zaok, SDPH, Prepocitat, "
                    "TypHodnoty, PrCenaBDPH, PrCenaSDPH, Chyba) SELECT Sklad, Skupina, 'kopie ' || i, NakCena, Marze, "
                    "SazbaDPH, Zaok, SDPH, Prepocitat, TypHodnoty, 1, 1, 1 FROM n, Zasoby WHERE Zasoby.ID = :ID",
                    {{"ID", m_items[0]}}));
    const QString priceIndexes = "SELECT group_concat(name || ': ' || sql, '; ') FROM (SELECT name, sql FROM sqlite_master "
                                 "WHERE type = 'index' AND tbl_name = 'Zasoby' AND sql LIKE '%PrCena%' ORDER BY name)";
    const QString before = f->value(priceIndexes).toString();
    QCOMPARE(before.count("CREATE INDEX"), 4);
    if (end == "failed")
        QVERIFY(refuseChanges(db, "UPDATE", "Zasoby", "OLD.Popis = 'kopie 30000'"));

    ItemRecalculator recalculator(f->session);
    RecalcOptions options;
    options.batchSize = 20000;
    QStringList during;
    options.progress = [&](qint64) {
        during << f->value(priceIndexes).toString();
        if (end == "stopped")
            f->progress.requestCancel();
    };
    const RecalcResult r = recalculator.run({}, options);
    QCOMPARE(r.ok, end != "failed");
    QCOMPARE(r.stopped, end == "stopped");
    QCOMPARE(during.first(), QString());
    QCOMPARE(f->value(priceIndexes).toString(), before);
    QCOMPARE(f->value("PRAGMA integrity_check").toString(), QString("ok"));
    const qint64 written = end == "done" ? 50000 + m_items.size() : 20000;
    QCOMPARE(r.written, written);
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Chyba = 0").toLongLong(), written);
    // Every copy written has the worked example's prices, found through the rebuilt index too.
    QVERIFY(recalculator.recalculate(m_items[0]));
    const QVariantMap first{{"ID", m_items[0]}};
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Chyba = 0 AND PrCenaBDPH = (SELECT PrCenaBDPH FROM Zasoby "
                      "WHERE ID = :ID) AND PrCenaSDPH = (SELECT PrCenaSDPH FROM Zasoby WHERE ID = :ID) AND Popis LIKE 'kopie %'",
                      first)
                 .toLongLong(),
             end == "done" ? 50000 : 20000 - m_items.size());
}

// A batch of more items than one statement of the server's batches takes: every item gets its
// own results, not a neighbour's.
void TestItemRecalculation::manyItemsInOneBatch()
{
    // The four items copied over and over: their kinds alternate along the IDs.
    const QString columns = "Sklad, Skupina, Popis, NakCena, Marze, Rabat, SazbaDPH, Zaok, SDPH, Prepocitat, TypHodnoty, "
                            "PrCenaBDPH, PrCenaSDPH, CenSkupina, CenHlad1, PrCenaBDPH1, PrCenaSDPH1, SDPH1, CenHlad2, "
                            "PrCenaBDPH2, PrCenaSDPH2, SDPH2, CenHlad3, PrCenaBDPH3, PrCenaSDPH3, SDPH3, Chyba, Znacka";
    while (f->value("SELECT count(*) FROM Zasoby").toInt() < kBatchRows * 2 + 10)
        QVERIFY(f->session.company.exec(QString("INSERT INTO Zasoby (%1) SELECT %1 FROM Zasoby ORDER BY ID").arg(columns)));
    const int count = f->value("SELECT count(*) FROM Zasoby").toInt();

    ItemRecalculator recalculator(f->session);
    const RecalcResult r = recalculator.run({});
    QVERIFY(r.ok);
    QCOMPARE(r.written, qint64(count));
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Chyba = 0").toInt(), count);
    // Each copy holds what its original holds after the recalculation of that one alone.
    const QString results = "SELECT DISTINCT Popis, PrCenaBDPH, PrCenaSDPH, CenSkupina, CenHlad1, PrCenaBDPH1, CenHlad2, "
                            "PrCenaSDPH2, CenHlad3 FROM Zasoby";
    QCOMPARE(f->value(QString("SELECT count(*) FROM (%1) AS r").arg(results)).toInt(), 4);
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Popis = 'sanita' AND PrCenaBDPH = 135 AND PrCenaSDPH = 163 "
                      "AND CenHlad1 = 'AKCE' AND CenHlad2 = 'ZVL'").toInt(),
             count / 4);
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Popis = 'materiál' AND PrCenaBDPH = 50 AND PrCenaSDPH = 56").toInt(),
             count / 4);
}

// On the server an item whose every value stays is not written: a new row version there costs
// far more than SQLite's rewrite in place.
void TestItemRecalculation::keptItemsAreNotWrittenAgain()
{
    if (!TestServer::requested())
        QSKIP("SQLite writes every item again, in place");
    ItemRecalculator recalculator(f->session);
    QVERIFY(recalculator.run({}).ok);
    // One value no longer as a run writes it (NULL where it writes 0); from now on every write is
    // refused: only that item is written, and its failure names it.
    QVERIFY(f->session.company.exec("UPDATE Zasoby SET Nakladova = NULL WHERE ID = :ID", {{"ID", m_items[3]}}));
    QVERIFY(refuseChanges(f->session.company, "UPDATE", "Zasoby", QString()));
    const RecalcResult r = recalculator.run({});
    QVERIFY(!r.ok);
    QCOMPARE(r.lines, QStringList{"• Položka \"materiál\": Při ukládání záznamu do \"Zasoby\" došlo k chybě: "
                                  "metoda \"Execute\" selhala."});
}

QTEST_GUILESS_MAIN(TestItemRecalculation)
#include "tst_itemrecalculation.moc"
