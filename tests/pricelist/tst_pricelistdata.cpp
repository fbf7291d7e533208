/*
 * Tests the price-list sheets (Sklady) and their groups (Skupiny). A new sheet gets one basic
 * group, "# Nezařazeno #". Deleting a sheet or group takes its items along, and it is refused for
 * the last sheet, the basic group or an item locked elsewhere. The file also tests identifier-list
 * and availability-code conversions, and saves of records a second station deleted meanwhile.
 * twoSheets fills m_a, m_b, m_basicA, m_g and m_item for the delete and stale-save tests.
 */
#include "TestServer.h"
#include "PriceListFixture.h"
#include "core/fs/FileLock.h"
#include "core/locks/RecordLock.h"
#include "pricelist/PriceItem.h"
#include "pricelist/PriceLevels.h"
#include "pricelist/PriceListData.h"
#include "pricelist/SheetsAndGroups.h"

#include <QtTest>

using namespace pricelist;

// Sheets with their basic groups, deletion of sheets and groups with what they hold, and the
// identifier and availability codes of items.
class TestPriceListData : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void sheetsGetOneBasicGroup();
    void deleteSheet_data();
    void deleteSheet();
    void deleteGroup_data();
    void deleteGroup();
    void identifiers_data();
    void identifiers();
    void availability_data();
    void availability();
    void savingARecordDeletedElsewhere_data();
    void savingARecordDeletedElsewhere();

private:
    // Sheets A (basic group, group G with items 1 and 2, basic item 3) and B (its basic group).
    void twoSheets();
    std::unique_ptr<PriceListFixture> f;
    qint64 m_a = 0, m_b = 0, m_basicA = 0, m_g = 0, m_item = 0;
};

void TestPriceListData::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    f = std::make_unique<PriceListFixture>();
    QVERIFY(f->opened);
}

void TestPriceListData::twoSheets()
{
    // createSheet also gives the sheet its basic group, which basicGroupId then finds.
    m_a = createSheet(f->session, "A");
    m_b = createSheet(f->session, "B");
    m_basicA = basicGroupId(f->session.company, m_a);
    // Zakladni 0 marks an ordinary group, which may be deleted, unlike the basic one.
    m_g = f->add("Skupiny", {{"Sklad", m_a}, {"Nazev", "G"}, {"Zakladni", 0}});
    m_item = f->add("Zasoby", {{"Sklad", m_a}, {"Skupina", m_g}, {"Popis", "1"}});
    f->add("Zasoby", {{"Sklad", m_a}, {"Skupina", m_g}, {"Popis", "2"}});
    f->add("Zasoby", {{"Sklad", m_a}, {"Skupina", m_basicA}, {"Popis", "3"}});
}

void TestPriceListData::sheetsGetOneBasicGroup()
{
    // The sheet made at company opening comes without a group.
    const qint64 first = f->add("Sklady", {{"Nazev", "List 1"}, {"Poradi", 1}});
    // ensureBasicGroups adds a basic group to each sheet lacking one.
    QVERIFY(ensureBasicGroups(f->session.company));
    const qint64 basic = basicGroupId(f->session.company, first);
    QVERIFY(basic > 0);
    // A second pass adds nothing, and ensureBasicGroup returns the existing ID rather than
    // creating another.
    QVERIFY(ensureBasicGroups(f->session.company));
    QCOMPARE(ensureBasicGroup(f->session.company, first), basic);
    // The new sheet takes the next order number, 2 after "List 1".
    const qint64 second = createSheet(f->session, "Další list");
    QCOMPARE(f->column("SELECT Nazev || ' ' || Poradi FROM Sklady ORDER BY Poradi"),
             QStringList({"List 1 1", "Další list 2"}));
    QCOMPARE(f->column("SELECT Sklad || ' ' || Nazev || ' ' || Zakladni || ' ' || length(RepID) FROM Skupiny ORDER BY ID"),
             QStringList({QString("%1 # Nezařazeno # 1 38").arg(first), QString("%1 # Nezařazeno # 1 38").arg(second)}));
    QVERIFY(f->prompter.messages.isEmpty());
}

void TestPriceListData::deleteSheet_data()
{
    QTest::addColumn<bool>("onlySheet");
    QTest::addColumn<bool>("itemLocked");
    QTest::addColumn<QString>("message");
    QTest::newRow("the last sheet") << true << false << "Záznam nelze smazat: ceník musí obsahovat alespoň jeden list.";
    QTest::newRow("an item open elsewhere") << false << true << kRecordInUseDeleteText;
    QTest::newRow("deleted") << false << false << QString();
}

void TestPriceListData::deleteSheet()
{
    QFETCH(bool, onlySheet);
    QFETCH(bool, itemLocked);
    QFETCH(QString, message);
    twoSheets();
    // Removing B directly leaves A as the only sheet.
    if (onlySheet)
        QVERIFY(f->session.company.exec("DELETE FROM Sklady WHERE ID = :ID", {{"ID", m_b}}));
    std::unique_ptr<LockHeldElsewhere> elsewhere;
    if (itemLocked) {
        elsewhere = std::make_unique<LockHeldElsewhere>(lockPath(f->session, "Zasoby", m_item));
        QVERIFY(elsewhere->ready());
    }
    f->prompter.answers = {true};
    QCOMPARE(pricelist::deleteSheet(f->session, m_a), message.isEmpty());
    // The whole-sheet warning is shown first in every row, including the last-sheet refusal.
    QVERIFY(f->prompter.texts().first().startsWith("Varování: mazání CELÉHO LISTU!\n\nVyjmutí listu"));
    // Sheet A holds 2 groups (basic and G) and 3 items. A refused delete keeps all of them, so
    // every expected count is multiplied by left.
    const int left = message.isEmpty() ? 0 : 1;
    QCOMPARE(f->value("SELECT count(*) FROM Sklady WHERE ID = :ID", {{"ID", m_a}}).toInt(), left);
    // Nothing of a refused sheet goes, not even its items.
    QCOMPARE(f->value("SELECT count(*) FROM Skupiny WHERE Sklad = :ID", {{"ID", m_a}}).toInt(), 2 * left);
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Sklad = :ID", {{"ID", m_a}}).toInt(), 3 * left);
    if (!message.isEmpty())
        QCOMPARE(f->prompter.last(), message);
    else
        QCOMPARE(f->value("SELECT count(*) FROM Skupiny").toInt(), 1);
}

void TestPriceListData::deleteGroup_data()
{
    QTest::addColumn<bool>("basic");
    QTest::addColumn<bool>("itemLocked");
    QTest::addColumn<QString>("message");
    QTest::newRow("the basic group") << true << false << "Skupinu # Nezařazeno # nelze mazat.";
    QTest::newRow("an item open elsewhere") << false << true << kRecordInUseDeleteText;
    QTest::newRow("deleted with its items") << false << false << QString();
}

void TestPriceListData::deleteGroup()
{
    QFETCH(bool, basic);
    QFETCH(bool, itemLocked);
    QFETCH(QString, message);
    twoSheets();
    std::unique_ptr<LockHeldElsewhere> elsewhere;
    if (itemLocked) {
        elsewhere = std::make_unique<LockHeldElsewhere>(lockPath(f->session, "Zasoby", m_item));
        QVERIFY(elsewhere->ready());
    }
    f->prompter.answers = {true};
    // Deleting G removes items 1 and 2. Item 3 sits in the basic group and stays, so the groups go
    // from 3 to 2.
    QCOMPARE(pricelist::deleteGroup(f->session, basic ? m_basicA : m_g), message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(f->prompter.last(), message);
    QCOMPARE(f->column("SELECT Popis FROM Zasoby ORDER BY ID"),
             message.isEmpty() ? QStringList{"3"} : QStringList({"1", "2", "3"}));
    QCOMPARE(f->value("SELECT count(*) FROM Skupiny").toInt(), message.isEmpty() ? 2 : 3);
}

void TestPriceListData::identifiers_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("text");
    // Each code is wrapped in underscores: {"A","B"} joins to "_A_B_". An empty list and an empty
    // string convert into each other.
    QTest::newRow("two") << QStringList{"A", "B"} << "_A_B_";
    QTest::newRow("none") << QStringList{} << "";
}

void TestPriceListData::identifiers()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, text);
    QCOMPARE(joinIdentifiers(codes), text);
    QCOMPARE(splitIdentifiers(text), codes);
}

void TestPriceListData::availability_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Lookup ignores case ("s" finds S). Empty and unknown codes both map to the "<neuvedeno>"
    // entry.
    QTest::newRow("lower case") << "s" << "S - skladem";
    QTest::newRow("empty") << "" << "<neuvedeno>";
    QTest::newRow("unknown") << "Z" << "<neuvedeno>";
    QTest::newRow("last") << "X" << "X - vyřazeno";
}

void TestPriceListData::availability()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(availabilities()[availabilityIndex(stored)].text, shown);
}

QTEST_GUILESS_MAIN(TestPriceListData)
// Another station deleted the record after this one read it for its card: the save fails with
// the "deleted" message, the record is not created anew and nothing that hangs on it is written.
void TestPriceListData::savingARecordDeletedElsewhere_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("item") << "Zasoby";
    QTest::newRow("sheet") << "Sklady";
    QTest::newRow("group") << "Skupiny";
    QTest::newRow("price level") << "CenHlad";
    QTest::newRow("price group") << "CenSkup";
}

void TestPriceListData::savingARecordDeletedElsewhere()
{
    QFETCH(QString, table);
    twoSheets();
    // A level VIP and a group SK1 with one taking-over VIP row whose value is 10. Later checks use
    // them to see that nothing hanging on a level or group is rewritten.
    const qint64 level = f->add("CenHlad", {{"Zkratka", "VIP"}, {"Popis", "Stálí zákazníci"}, {"Hodnota", 10}});
    const qint64 priceGroup = f->add("CenSkup", {{"Zkratka", "SK1"}, {"Popis", "Skupina"}});
    f->add("CenSkupPol", {{"IDCenSkup", priceGroup}, {"Zkratka", "VIP"}, {"Hodnota", 10}, {"Prevzato", 1}});
    // All five records are loaded before the deletion, as if their cards were already open.
    std::optional<PriceItem> item = loadPriceItem(f->session.company, m_item);
    Sheet sheet;
    for (const Sheet &x : loadSheets(f->session.company))
        if (x.ID == m_b)
            sheet = x;
    std::optional<Group> group = loadGroup(f->session.company, m_g);
    std::optional<PriceLevel> priceLevel = loadPriceLevel(f->session.company, level);
    std::optional<PriceGroupRecord> groupRecord = loadPriceGroup(f->session.company, priceGroup);
    QVERIFY(item && sheet.ID == m_b && group && priceLevel && groupRecord);
    const QMap<QString, qint64> ids{{"Zasoby", m_item}, {"Sklady", m_b}, {"Skupiny", m_g}, {"CenHlad", level},
                                    {"CenSkup", priceGroup}};
    const qint64 id = ids.value(table);
    const int before = f->value("SELECT count(*) FROM " + table).toInt();

    // The second station deletes through its own session, so this session's loaded copies go
    // stale.
    SecondStation b(f->session);
    QVERIFY(b.opened);
    QVERIFY(b.session.company.exec("DELETE FROM " + table + " WHERE ID = :ID", {{"ID", id}}));
    bool saved = true;
    // Each branch changes a field so the save really writes. The item save returns bool, the
    // others a SaveResult.
    if (table == "Zasoby") {
        item->Popis = "Změna";
        saved = savePriceItem(f->session, *item);
    } else if (table == "Sklady") {
        sheet.Nazev = "Změna";
        saved = saveSheet(f->session, sheet) == SaveResult::Saved;
    } else if (table == "Skupiny") {
        group->Nazev = "Změna";
        saved = saveGroup(f->session, *group) == SaveResult::Saved;
    } else if (table == "CenHlad") {
        priceLevel->Popis = "Změna";
        // If the save went through, the new value 20 would cascade to the taking-over group row,
        // which must stay at 10.
        priceLevel->Hodnota = 20;
        saved = savePriceLevel(f->session, *priceLevel, "VIP") == SaveResult::Saved;
    } else {
        groupRecord->Popis = "Změna";
        // If the save went through, this row would switch to its own value 15.
        groupRecord->rows.first().Prevzato = false;
        groupRecord->rows.first().Hodnota = 15;
        saved = savePriceGroup(f->session, *groupRecord, "SK1") == SaveResult::Saved;
    }
    QVERIFY(!saved);
    QCOMPARE(f->prompter.last(), kRowDeletedText);
    // The count drops by exactly one, so the failed save did not insert the record again.
    QCOMPARE(f->value("SELECT count(*) FROM " + table).toInt(), before - 1);
    QCOMPARE(f->value("SELECT count(*) FROM " + table + " WHERE ID = :ID", {{"ID", id}}).toInt(), 0);
    // What hangs on a level or a group is left as it was.
    QCOMPARE(f->value("SELECT Hodnota FROM CenSkupPol WHERE Zkratka = 'VIP'").toDouble(), 10.0);
    QCOMPARE(f->value("SELECT count(*) FROM CenSkupPol").toInt(), 1);
}

#include "tst_pricelistdata.moc"
