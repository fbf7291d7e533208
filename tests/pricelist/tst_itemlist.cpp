/*
 * Qt Test cases for the price-list item list and the operations around it. init makes a fresh
 * PriceListFixture before every test, with one sheet "List 1", its basic group and a second group
 * "Kabely". item() inserts Zasoby rows into that sheet, and shown() loads an ItemListModel ordered
 * by POPIS and returns its first column. Each data-driven test pairs a _data method with rows read
 * through QFETCH. The tests cover filter conditions, Czech order and prefix search, marks,
 * background reading of long lists, deletion under locks, moving and copying items and groups,
 * sheet order and remembered positions.
 */
#include "PriceListFixture.h"
#include "core/db/SqlDialect.h"
#include "core/locks/RecordLock.h"
#include "pricelist/ItemFilter.h"
#include "pricelist/PriceListModels.h"
#include "pricelist/SheetsAndGroups.h"

#include <QtTest>

using namespace pricelist;

namespace {
// A filter from a test row's settings (keys named as ItemFilter's members; active unless said).
ItemFilter filterFrom(const QVariantMap &set)
{
    // Unset keys fall back to QVariant's empty conversions: false, an empty string or 0. "active"
    // alone defaults to true.
    ItemFilter filter;
    filter.active = set.value("active", true).toBool();
    filter.byDescription = set.value("byDescription").toBool();
    filter.description = set.value("description").toString();
    filter.descriptionPart = set.value("descriptionPart").toBool();
    filter.byCatalogue = set.value("byCatalogue").toBool();
    filter.catalogue = set.value("catalogue").toString();
    filter.cataloguePart = set.value("cataloguePart").toBool();
    filter.byPriceGroup = set.value("byPriceGroup").toBool();
    filter.priceGroup = set.value("priceGroup").toString();
    filter.byAvailability = set.value("byAvailability").toBool();
    // A missing "availability" key gives 0, the value the "availability not stated" row uses on
    // purpose.
    filter.availability = set.value("availability").toInt();
    filter.byIdentifiers = set.value("byIdentifiers").toBool();
    filter.identifiers = set.value("identifiers").toString();
    return filter;
}
} // namespace

// The item list of the price-list window with its filter, marks and search; deleting, moving and
// copying items and groups; the order of sheets; remembered positions.
class TestItemList : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before each test function, so no test sees rows or models left by another.
    void init();
    void filterRows_data();
    void filterRows();
    void partWithEmptyTextIsRefused();
    void czechOrderAndSearch_data();
    void czechOrderAndSearch();
    void marksInListOrder();
    void longListReadInBackground();
    void backgroundReadGivesTheListsOrder_data();
    void backgroundReadGivesTheListsOrder();
    void rowCountedBeforeTheIdsAreRead_data();
    void rowCountedBeforeTheIdsAreRead();
    void supersededReadersEndAndNoneOutlivesTheList();
    void listReadsOnAfterItsConnectionIsMadeAgain();
    void deletingMarkedItemsWithOneLocked_data();
    void deletingMarkedItemsWithOneLocked();
    void movingAndCopyingItems_data();
    void movingAndCopyingItems();
    void movingAndCopyingGroups_data();
    void movingAndCopyingGroups();
    void sheetOrder_data();
    void sheetOrder();
    void positionsRoundTrip();

private:
    QStringList shown(const ItemFilter &filter);
    qint64 item(const QVariantMap &values);
    // Replaced in init, which destroys the previous test's fixture along with its database
    // session.
    std::unique_ptr<PriceListFixture> f;
    // Ids of the sheet made in init, of its group "Kabely" and of the sheet's basic group; 0 until
    // init sets them.
    qint64 m_sheet = 0, m_group = 0, m_basic = 0;
};

void TestItemList::init()
{
    f = std::make_unique<PriceListFixture>();
    QVERIFY(f->opened);
    m_sheet = createSheet(f->session, "List 1");
    QVERIFY(m_sheet);
    // The sheet's basic group: a move target, the scope for items put outside m_group, and the
    // group moveGroups and copyGroups skip.
    m_basic = basicGroupId(f->session.company, m_sheet);
    m_group = f->add("Skupiny", {{"Sklad", m_sheet}, {"Nazev", "Kabely"}, {"Zakladni", 0}, {"RepID", Database::newGuid()}});
}

// Sklad and RepID in the caller's map are always overwritten: every item lands in m_sheet with a
// fresh GUID. Skupina is overwritten only when absent, which lets a test place an item in m_basic.
qint64 TestItemList::item(const QVariantMap &values)
{
    QVariantMap v = values;
    v.insert("Sklad", m_sheet);
    if (!v.contains("Skupina"))
        v.insert("Skupina", m_group);
    v.insert("RepID", Database::newGuid());
    // Returns whatever f->add returns for the inserted row; the tests treat it as the new ID.
    return f->add("Zasoby", v);
}

QStringList TestItemList::shown(const ItemFilter &filter)
{
    // A new model on every call, so no page, order or mark is carried over from an earlier call.
    ItemListModel m(f->session.company);
    // Group 0 in the scope means the whole sheet, as the background-read test's reference query
    // shows by switching between Sklad and Skupina.
    m.load({m_sheet, 0, filterCondition(filter)}, "POPIS");
    QStringList out;
    // Column 0 holds the description (Popis), which is what every expected list compares.
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, 0).data().toString();
    return out;
}

void TestItemList::filterRows_data()
{
    QTest::addColumn<QVariantMap>("set");
    QTest::addColumn<QStringList>("expected");
    // An inactive filter shows all four items, even though it carries a description condition.
    QTest::newRow("inactive") << QVariantMap{{"active", false}, {"byDescription", true}, {"description", "x"}}
                              << QStringList{"Cihla 100%", "kabel", "Kabel CYKY", "Trubka"};
    // The whole description is compared without regard to case: "KABEL" equals "kabel" but not
    // "Kabel CYKY".
    QTest::newRow("description, whole, any case") << QVariantMap{{"byDescription", true}, {"description", "KABEL"}}
                                                  << QStringList{"kabel"};
    QTest::newRow("description, part") << QVariantMap{{"byDescription", true}, {"description", "ABE"}, {"descriptionPart", true}}
                                       << QStringList{"kabel", "Kabel CYKY"};
    // The "%" is matched as a character, not as a wildcard, so "0%" is found only in "Cihla 100%".
    QTest::newRow("description, part, literal %") << QVariantMap{{"byDescription", true}, {"description", "0%"}, {"descriptionPart", true}}
                                                  << QStringList{"Cihla 100%"};
    // A part of the catalogue, with case ignored: "ab" is in "X_AB", "AB-1" and "*AB*", but not in
    // "CY-3".
    QTest::newRow("catalogue, part") << QVariantMap{{"byCatalogue", true}, {"catalogue", "ab"}, {"cataloguePart", true}}
                                     << QStringList{"Cihla 100%", "kabel", "Trubka"};
    // "*" is a plain character here, so only the catalogue "*AB*" contains the text "*AB*".
    QTest::newRow("catalogue, part, literal *") << QVariantMap{{"byCatalogue", true}, {"catalogue", "*AB*"}, {"cataloguePart", true}}
                                                << QStringList{"Trubka"};
    // A whole-catalogue match with case ignored: "x_ab" equals the stored "X_AB".
    QTest::newRow("catalogue, whole, literal _") << QVariantMap{{"byCatalogue", true}, {"catalogue", "x_ab"}}
                                                 << QStringList{"Cihla 100%"};
    // "MAT" finds the stored "mat"; "SAN" belongs to Cihla and does not match.
    QTest::newRow("price group, any case") << QVariantMap{{"byPriceGroup", true}, {"priceGroup", "MAT"}}
                                           << QStringList{"Kabel CYKY"};
    // An empty price group picks the items with an empty CenSkupina ("kabel") or with none given
    // at all ("Trubka").
    QTest::newRow("no price group") << QVariantMap{{"byPriceGroup", true}, {"priceGroup", ""}}
                                    << QStringList{"kabel", "Trubka"};
    // By the row's name, value 1 is availability S; it matches the stored lowercase "s" of Kabel
    // CYKY.
    QTest::newRow("availability S") << QVariantMap{{"byAvailability", true}, {"availability", 1}}
                                    << QStringList{"Kabel CYKY"};
    // 0 picks the items whose Dostupnost is empty ("kabel") or was never set ("Trubka").
    QTest::newRow("availability not stated") << QVariantMap{{"byAvailability", true}, {"availability", 0}}
                                             << QStringList{"kabel", "Trubka"};
    // Underscores match themselves: "_BA_" does not carry A.
    QTest::newRow("identifier A") << QVariantMap{{"byIdentifiers", true}, {"identifiers", "_A_"}}
                                  << QStringList{"kabel", "Kabel CYKY"};
    // Lower-case letters still match. Cihla, whose Identif is "_BA_", comes in only through the
    // "ba" part, since "_BA_" does not carry A. Trubka, with no identifiers, stays out.
    QTest::newRow("identifiers A or B") << QVariantMap{{"byIdentifiers", true}, {"identifiers", "_a_ba_"}}
                                        << QStringList{"Cihla 100%", "kabel", "Kabel CYKY"};
    // An empty identifier text picks only the item whose Identif is empty.
    QTest::newRow("no identifiers") << QVariantMap{{"byIdentifiers", true}, {"identifiers", ""}} << QStringList{"Trubka"};
    // Conditions combine with AND. The catalogue part "AB" leaves three items, and the price group
    // "san" (case ignored) keeps only Cihla's "SAN".
    QTest::newRow("catalogue and price group")
        << QVariantMap{{"byCatalogue", true}, {"catalogue", "AB"}, {"cataloguePart", true}, {"byPriceGroup", true}, {"priceGroup", "san"}}
        << QStringList{"Cihla 100%"};
    // Cihla passes the identifier condition through "BA", but its description lacks "kab", so only
    // the two cables remain.
    QTest::newRow("identifiers with another row")
        << QVariantMap{{"byIdentifiers", true}, {"identifiers", "_A_BA_"}, {"byDescription", true}, {"description", "kab"}, {"descriptionPart", true}}
        << QStringList{"kabel", "Kabel CYKY"};
}

void TestItemList::filterRows()
{
    QFETCH(QVariantMap, set);
    QFETCH(QStringList, expected);
    // The four items are chosen so that each data row picks a distinct subset. Trubka leaves
    // CenSkupina and Dostupnost unset, which is different from empty.
    item({{"Popis", "Kabel CYKY"}, {"Katalog", "CY-3"}, {"CenSkupina", "mat"}, {"Dostupnost", "s"}, {"Identif", "_A_"}});
    item({{"Popis", "kabel"}, {"Katalog", "AB-1"}, {"CenSkupina", ""}, {"Dostupnost", ""}, {"Identif", "_C_A_"}});
    item({{"Popis", "Cihla 100%"}, {"Katalog", "X_AB"}, {"CenSkupina", "SAN"}, {"Dostupnost", "O"}, {"Identif", "_BA_"}});
    item({{"Popis", "Trubka"}, {"Katalog", "*AB*"}, {"Identif", ""}});

    QCOMPARE(shown(filterFrom(set)), expected);
}

void TestItemList::partWithEmptyTextIsRefused()
{
    ItemFilter filter;
    filter.active = true;
    filter.byCatalogue = true;
    filter.cataloguePart = true;
    const QString text = "Pokud je zaškrtnutá volba \"jen část\", filtrovací řetězec nesmí být prázdný.";
    // With "part" ticked, an empty catalogue text is reported with exactly this message.
    QCOMPARE(filterProblem(filter), text);
    filter.cataloguePart = false;  // an empty whole catalogue is a condition like any other
    QVERIFY(filterProblem(filter).isEmpty());
    filter.byCatalogue = false;
    // The same rule and the same message hold for the description part.
    filter.byDescription = filter.descriptionPart = true;
    QCOMPARE(filterProblem(filter), text);
    // An inactive filter reports nothing, even though it still holds an empty description part.
    filter.active = false;
    QVERIFY(filterProblem(filter).isEmpty());
}

void TestItemList::czechOrderAndSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    // In Czech order "ch" sorts after "h", so typing "ch" finds chleba, not Cihla.
    QTest::newRow("ch after h") << "ch" << "chleba";
    // The first row starting with "c" is Cihla, which the order places before CIHLA.
    QTest::newRow("c") << "c" << "Cihla";
    // The search ignores case and keeps the háček: "ČÁ" finds čáp, which sorts after every C word.
    QTest::newRow("č, other case") << "ČÁ" << "čáp";
    QTest::newRow("h") << "h" << "Hrnec";
    // No match: findPrefix returns a negative row, and the comparison then uses an empty string.
    QTest::newRow("nothing") << "x" << "";
}

void TestItemList::czechOrderAndSearch()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    const QList<std::pair<QString, int>> items = {{"Zebra", 20}, {"chleba", 60}, {"Hrnec", 30},
                                                  {"čáp", 10},   {"Cihla", 40},  {"CIHLA", 50}};
    for (const auto &[name, price] : items)
        item({{"Popis", name}, {"PrCenaBDPH", price}});
    ItemListModel m(f->session.company);
    m.load({m_sheet, m_group, {}}, "POPIS");
    QStringList order;
    for (int r = 0; r < m.rowCount(); ++r)
        order << m.index(r, 0).data().toString();
    // Czech order puts C before Č, and Č before H. CH comes after H, and Z comes last.
    QCOMPARE(order, (QStringList{"Cihla", "CIHLA", "čáp", "Hrnec", "chleba", "Zebra"}));
    const int row = m.findPrefix(typed);
    QCOMPARE(row >= 0 ? m.index(row, 0).data().toString() : QString(), found);
    // rowOf(idAt(row)) must come back to the same row for the found item.
    if (row >= 0)
        QCOMPARE(m.rowOf(m.idAt(row)), row);

    // Sorted by price, the row of an item follows it.
    const qint64 zebra = m.idAt(5);
    // A row added meanwhile comes in with another order of a short list.
    item({{"Popis", "nová"}, {"PrCenaBDPH", 70}});
    // Changing the sort reads again, so the item added after load is counted: 7 rows.
    m.setSortField("PrCenaBDPH");
    QCOMPARE(m.rowCount(), 7);
    QCOMPARE(m.index(0, 0).data().toString(), QString("čáp"));
    // By price ascending, čáp (10) is at row 0 and Zebra (20) at row 1.
    QCOMPARE(m.rowOf(zebra), 1);
    // No price starts with "55"; the test expects chleba (60), the row after CIHLA (50).
    QCOMPARE(m.index(m.findPrefix("55"), 0).data().toString(), QString("chleba"));
    // A field that cannot order the list gives the natural order.
    m.setSortField("TextMJ");
    // With no usable order the list runs by ID, and Zebra was inserted first.
    QCOMPARE(m.index(0, 0).data().toString(), QString("Zebra"));
}

void TestItemList::marksInListOrder()
{
    QList<qint64> ids;
    for (const char *name : {"A", "B", "C", "D"})
        ids << item({{"Popis", name}});
    ItemListModel m(f->session.company);
    m.load({m_sheet, m_group, {}}, "POPIS");
    // Marks are set by row. They are marked 3 then 1, yet markedInListOrder returns them in row
    // order.
    m.toggleMark(3);
    m.toggleMark(1);
    QCOMPARE(m.markedInListOrder(), (QList<qint64>{ids[1], ids[3]}));
    QVERIFY(m.index(1, 0).data(MarkedRole).toBool());
    // A marked row shows "•" in its vertical header.
    QCOMPARE(m.headerData(1, Qt::Vertical).toString(), QString("•"));
    m.toggleMark(1);
    QCOMPARE(m.markedInListOrder(), (QList<qint64>{ids[3]}));
    // Names A–D sort the same as their IDs, so marking all gives back the ids list.
    m.markAll();
    QCOMPARE(m.markedInListOrder(), ids);
    m.clearMarks();
    QVERIFY(m.markedInListOrder().isEmpty());
}

void TestItemList::longListReadInBackground()
{
    // More items than a page: the first page is read at once, the rest in the background.
    QList<qint64> ids;
    for (int i = 0; i < 150; ++i)
        ids << item({{"Popis", QString("P%1").arg(149 - i, 3, 10, QChar('0'))}});
    ItemListModel m(f->session.company);
    m.setBackgroundFrom(100);
    QSignalSpy loaded(&m, &ItemListModel::loaded);
    m.load({m_sheet, 0, {}}, "POPIS");
    // Right after load the list is not complete, yet rowCount already gives all 150 rows.
    QVERIFY(!m.isComplete());
    QCOMPARE(m.rowCount(), 150);
    // Padding makes the text order match the numbers, so row 120 is "P120" although its ID is not
    // read yet.
    QCOMPARE(m.index(120, 0).data().toString(), QString("P120"));  // beyond the IDs read so far
    // QSignalSpy::wait runs the event loop until loaded is emitted or 10 s pass.
    QVERIFY(loaded.wait(10000));
    QVERIFY(m.isComplete());
    QCOMPARE(m.rowOf(ids[0]), 149);

    // Another order of the same rows keeps their number; a row deleted meanwhile elsewhere comes
    // out when the IDs are in, and a row beyond the first page is found by waiting for them.
    f->session.company.exec("DELETE FROM Zasoby WHERE ID = :ID", {{"ID", ids[149]}});
    m.setSortField("");
    QCOMPARE(m.rowCount(), 150);
    // In ID order ids[140] is at row 140, and the count still holds 150 rows.
    QCOMPARE(m.rowOf(ids[140]), 140);  // counted, without waiting for the IDs
    // Waits only if the background read has not already finished.
    QVERIFY(m.isComplete() || loaded.wait(10000));
    QCOMPARE(m.rowCount(), 149);
    m.toggleMark(0);
    QCOMPARE(m.markedInListOrder(), QList<qint64>{ids[0]});
}

// The background read takes the list's scope, filter and order with their bound values (on the
// server through a connection and binding of its own): it must give the IDs a read on the list's
// connection gives, and not fall back to such a read.
void TestItemList::backgroundReadGivesTheListsOrder_data()
{
    QTest::addColumn<bool>("wholeSheet");
    QTest::addColumn<QVariantMap>("set");
    QTest::addColumn<QString>("field");
    QTest::newRow("sheet, Czech order") << true << QVariantMap{} << "POPIS";
    QTest::newRow("sheet, prices, equal values") << true << QVariantMap{} << "PRCENABDPH";
    QTest::newRow("sheet, empty values, no order") << true << QVariantMap{} << "";
    QTest::newRow("group, catalogue with empty values") << false << QVariantMap{} << "KATALOG";
    QTest::newRow("filter: part of a description, Czech text")
        << true << QVariantMap{{"byDescription", true}, {"description", "ČAJ"}, {"descriptionPart", true}} << "POPIS";
    QTest::newRow("filter: two texts, literal %")
        << true
        << QVariantMap{{"byCatalogue", true}, {"catalogue", "1%"}, {"cataloguePart", true}, {"byPriceGroup", true}, {"priceGroup", "mat"}}
        << "KATALOG";
}

void TestItemList::backgroundReadGivesTheListsOrder()
{
    QFETCH(bool, wholeSheet);
    QFETCH(QVariantMap, set);
    QFETCH(QString, field);
    // Six words cycled, with a suffix i % 11, give repeated descriptions. For example, i = 5 gives
    // "dáma 5".
    const QStringList words = {"čaj", "Čajník", "chata", "Cukr", "hrad", "dáma"};
    // One transaction for the 900 inserts, committed below.
    Transaction t(f->session.company);
    for (int i = 0; i < 900; ++i)
        QVERIFY(item({{"Popis", QString("%1 %2").arg(words[i % words.size()]).arg(i % 11)},
                      {"Katalog", i % 4 == 0 ? QVariant() : QVariant(QString("K%1%").arg(i % 3))},
                      {"PrCenaBDPH", double(i % 23) / 3},
                      {"CenSkupina", i % 2 ? "MAT" : "san"},
                      {"Skupina", i % 3 ? m_group : m_basic}}));
    QVERIFY(t.commit());
    const ItemListModel::Scope scope{m_sheet, wholeSheet ? 0 : m_group, filterCondition(filterFrom(set))};
    // The list's order: the column (text in Czech order), empty values first, then by ID.
    Database &db = f->session.company;
    // Only the price column is compared without the Czech collation.
    const bool text = field != "PRCENABDPH";
    // For example, POPIS gives "POPIS COLLATE CZECH", the dialect's nulls-first clause from
    // sqlNullsFirst, then ", ID". An empty field gives plain "ID".
    const QString order = field.isEmpty() ? QString("ID")
                                          : QString("%1%2%3, ID").arg(field, text ? " COLLATE CZECH" : "", sqlNullsFirst(db));
    QVariantMap params = scope.filter.params;
    // The filter's own bound values plus :Scope, which is the sheet or the group to match the
    // column chosen below.
    params.insert("Scope", wholeSheet ? m_sheet : m_group);
    QList<qint64> expected;
    QStringList descriptions;
    // This reference read runs on the list's own connection; the filter is appended with AND only
    // when it is not empty.
    QSqlQuery q = db.query(QString("SELECT ID, Popis FROM Zasoby WHERE %1 = :Scope%2 ORDER BY %3")
                               .arg(wholeSheet ? "Sklad" : "Skupina", scope.filter.isEmpty() ? "" : " AND " + scope.filter.sql, order),
                           params);
    while (q.next()) {
        expected << q.value(0).toLongLong();
        descriptions << q.value(1).toString();
    }
    // More than 100 rows, so the background threshold set on m below is crossed.
    QVERIFY(expected.size() > 100);

    // Read whole at once (on the server: taken from the reader), and read in the background.
    ItemListModel whole(db);
    // Without setBackgroundFrom the whole list is read during load and is complete at once.
    whole.load(scope, field);
    QVERIFY(whole.isComplete());
    ItemListModel m(db);
    m.setBackgroundFrom(100);
    m.load(scope, field);
    QVERIFY(!m.isComplete());
    m.waitUntilComplete();
    for (ItemListModel *model : {&whole, &m}) {
        // Both models must reach their IDs without any repeated read.
        QCOMPARE(model->repeatedReads(), 0);
        QCOMPARE(model->rowCount(), expected.size());
        for (int r = 0; r < model->rowCount(); ++r)
            QCOMPARE(model->idAt(r), expected[r]);
        // The pages read by the complete list's IDs, the last one short as well.
        for (int r = 0; r < model->rowCount(); ++r)
            QCOMPARE(model->data(model->index(r, 0)).toString(), descriptions[r]);
    }
}

namespace {

// Counts the entries under /proc/self/task, one per thread of this process; this works only on
// Linux.
int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

} // namespace

// Before the background read is in, a row's place is counted through the index: it must be the
// place the complete list gives, also with empty values, equal values and Czech order.
void TestItemList::rowCountedBeforeTheIdsAreRead_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("description, Czech order") << "POPIS";
    QTest::newRow("catalogue, empty values") << "KATALOG";
    QTest::newRow("price, equal values") << "PRCENABDPH";
    QTest::newRow("no order: by ID") << "";
}

void TestItemList::rowCountedBeforeTheIdsAreRead()
{
    QFETCH(QString, field);
    // The words pair cases and accents (hrad/Hrad, dáma/dama), contain "ch" and start with letters
    // that carry háčky.
    const QStringList words = {"chata", "Cukr", "čaj", "hrad", "Hrad", "dáma", "dama", "Žába", "zub", "řeka", "rys"};
    Transaction t(f->session.company);
    QList<qint64> ids;
    for (int i = 0; i < 400; ++i)
        ids << item({{"Popis", QString("%1 %2").arg(words[i % words.size()]).arg(i % 7)},
                     {"Katalog", i % 3 == 0 ? QVariant() : QVariant(words[(i * 7) % words.size()])},
                     {"PrCenaBDPH", double(i % 13)}});
    QVERIFY(t.commit());
    ItemListModel m(f->session.company);
    m.setBackgroundFrom(100);
    m.load({m_sheet, 0, {}}, field);
    // The rows around a counted row are read from it: they must be those the complete list has
    // there, also where they reach rows of the same value or rows without one.
    QList<int> counted;
    QList<QList<qint64>> around;
    // Every seventh item, 58 in all, is located before the background read completes.
    for (int i = 0; i < ids.size(); i += 7) {
        m.setSortField(field);  // a fresh read: no page kept from the previous item
        // Counted through the index, since the IDs are not all read yet.
        const int row = m.rowOf(ids[i]);
        counted << row;
        QList<qint64> near;
        // A window of up to 120 rows on each side, clipped to the list's ends.
        for (int r = qMax(0, row - 120); r < qMin(m.rowCount(), row + 120); ++r)
            near << m.idAt(r);
        around << near;
    }
    m.waitUntilComplete();
    for (int i = 0, n = 0; i < ids.size(); i += 7, ++n) {
        // Once complete, the list must put each item at the row counted earlier.
        QCOMPARE(counted[n], m.rowOf(ids[i]));
        // k walks the saved window in step with r, over the same clipped range.
        for (int r = qMax(0, counted[n] - 120), k = 0; r < qMin(m.rowCount(), counted[n] + 120); ++r, ++k)
            QCOMPARE(around[n][k], m.idAt(r));
    }
    // An ID that no item has gives -1.
    QCOMPARE(m.rowOf(999999), -1);
}

// Sort changes in quick succession: each interrupts the read the previous one started, so at
// most one reader thread lives, and none is left once the list is gone.
void TestItemList::supersededReadersEndAndNoneOutlivesTheList()
{
    Transaction t(f->session.company);
    for (int i = 0; i < 3000; ++i)
        QVERIFY(item({{"Popis", QString("Položka %1").arg(i)}, {"Katalog", QString::number(i % 97)}}));
    QVERIFY(t.commit());
    // On the server the reads share one connection of their own, which goes with the list.
    const bool server = serverOf(f->session.company);
    // Counts the PostgreSQL backends connected to the current database.
    const auto serverProcesses = [&] {
        return f->value("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()").toInt();
    };
    const int processes = server ? serverProcesses() : 0;
    const int before = threadCount();
    {
        ItemListModel m(f->session.company);
        m.setBackgroundFrom(100);
        m.load({m_sheet, 0, {}}, "POPIS");
        // Ten rounds over four fields give 40 sort changes in quick succession.
        for (int round = 0; round < 10; ++round)
            for (const char *field : {"KATALOG", "PRCENABDPH", "ZKRATKA", "POPIS"}) {
                m.setSortField(field);
                QVERIFY(m.readerThreads() <= 1);
                QVERIFY(threadCount() <= before + 1);
                if (server)
                    QVERIFY(serverProcesses() <= processes + 1);
            }
        // At least one read was cut short by a later sort change.
        QVERIFY(m.interruptedReads() > 0);
        QVERIFY(!m.isComplete());
        QCOMPARE(m.rowCount(), 3000);
        m.waitUntilComplete();
        QCOMPARE(m.repeatedReads(), 0);  // an interrupted read leaves the connection usable
    }
    QCOMPARE(threadCount(), before);
    if (server)
        QTRY_COMPARE(serverProcesses(), processes);
}

// The list's reads are kept prepared on the server: after its connection was closed and made
// again (the server forgets them), its pages, counts and searches still read the right rows.
void TestItemList::listReadsOnAfterItsConnectionIsMadeAgain()
{
    QList<qint64> ids;
    for (int i = 0; i < 300; ++i)
        ids << item({{"Popis", QString("P%1").arg(i, 3, 10, QChar('0'))}});
    Database &db = f->session.company;
    ItemListModel m(db);
    m.setBackgroundFrom(100);
    m.load({m_sheet, 0, {}}, "POPIS");
    m.waitUntilComplete();
    QCOMPARE(m.index(250, 0).data().toString(), QString("P250"));
    const QString path = db.path();
    // Reopens the same database path, so the model's connection is made anew.
    db.close();
    QVERIFY(db.open(path));
    m.setSortField("POPIS");
    QCOMPARE(m.rowCount(), 300);
    QCOMPARE(m.index(0, 0).data().toString(), QString("P000"));
    QCOMPARE(m.rowOf(ids[299]), 299);  // counted, the IDs not read yet
    QCOMPARE(m.index(299, 0).data().toString(), QString("P299"));
    // "p12" in lower case finds P120, the first name starting with P12.
    QCOMPARE(m.findPrefix("p12"), 120);
    // A full reload on the reopened connection must also read on without any repeated read.
    m.reload();
    QCOMPARE(m.rowCount(), 300);
    m.waitUntilComplete();
    QCOMPARE(m.repeatedReads(), 0);
    QCOMPARE(m.idAt(150), ids[150]);
}

void TestItemList::deletingMarkedItemsWithOneLocked_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("all free") << false;
    QTest::newRow("the third in use elsewhere") << true;
}

void TestItemList::deletingMarkedItemsWithOneLocked()
{
    QFETCH(bool, locked);
    QList<qint64> ids;
    for (int i = 0; i < 5; ++i)
        ids << item({{"Popis", QString::number(i)}});
    const qint64 kept = item({{"Popis", "kept"}});
    // Holds a lock from outside the session, in the locked case only.
    std::unique_ptr<LockHeldElsewhere> other;
    if (locked) {
        // Locks the third item, at ids[2].
        other = std::make_unique<LockHeldElsewhere>(lockPath(f->session, "Zasoby", ids[2]));
        QVERIFY(other->ready());
    }
    f->prompter.answers = {true};
    // Passing the five IDs (true) yields the several-records warning; the call succeeds only when
    // no item is locked.
    QCOMPARE(deleteItems(f->session, ids, true), !locked);
    QVERIFY(f->prompter.messages.first().text.startsWith("Varování: chystáte se smazat několik záznamů najednou!"));
    // A lock anywhere refuses the whole deletion.
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby").toInt(), locked ? 6 : 1);
    if (locked)
        QCOMPARE(f->prompter.last(), kRecordInUseDeleteText);

    // One item: the question, then the deletion.
    f->prompter.answers = {true};
    // A single item (false) asks the one-item question instead, answered yes.
    QVERIFY(deleteItems(f->session, {kept}, false));
    QCOMPARE(f->prompter.messages.at(f->prompter.messages.size() - 1).text, QString("Opravdu chcete vyjmout položku?"));
    // An item deleted meanwhile by someone else.
    f->prompter.answers = {true};
    // kept is already gone after the deletion above, so this one must fail and report the vanished
    // text.
    QVERIFY(!deleteItems(f->session, {kept}, false));
    QCOMPARE(f->prompter.last(), kVanishedText);
}

void TestItemList::movingAndCopyingItems_data()
{
    QTest::addColumn<bool>("otherSheet");
    QTest::addColumn<bool>("copy");
    QTest::newRow("move to a group of the sheet") << false << false;
    QTest::newRow("move to another sheet") << true << false;
    QTest::newRow("copy to another sheet") << true << true;
}

void TestItemList::movingAndCopyingItems()
{
    QFETCH(bool, otherSheet);
    QFETCH(bool, copy);
    // a carries a catalogue and a cost, to be checked on its copy.
    const qint64 a = item({{"Popis", "A"}, {"Katalog", "K-A"}, {"NakCena", 12.5}});
    const qint64 b = item({{"Popis", "B"}});
    item({{"Popis", "C"}});
    const qint64 sheet2 = createSheet(f->session, "List 2");
    // The target is the basic group of sheet2, or of the own sheet for a move within it.
    const qint64 target = otherSheet ? basicGroupId(f->session.company, sheet2) : m_basic;
    // The original's RepID, which its copy must not share.
    const QString repA = f->value("SELECT RepID FROM Zasoby WHERE ID = :ID", {{"ID", a}}).toString();

    QList<qint64> progress;
    // The callback records each done count and returns true only when total is 2.
    const RunResult r = (copy ? copyItems : moveItems)(f->session, {a, b}, target, [&](qint64 done, qint64 total) {
        progress << done;
        return total == 2;
    });
    QVERIFY(r.ok);
    QCOMPARE(r.done, 2);
    QCOMPARE(progress.last(), 2);
    const qint64 targetSheet = otherSheet ? sheet2 : m_sheet;
    // Both items end in the target group on the target sheet.
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Skupina = :G AND Sklad = :S", {{"G", target}, {"S", targetSheet}}).toInt(), 2);
    // A copy adds two rows to the three; a move keeps three.
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby").toInt(), copy ? 5 : 3);
    if (copy) {
        QCOMPARE(r.newIds.size(), 2);
        // newIds[0] is the copy of a, as its catalogue K-A confirms.
        const QVariantMap c{{"ID", r.newIds[0]}};
        QCOMPARE(f->value("SELECT Katalog FROM Zasoby WHERE ID = :ID", c).toString(), QString("K-A"));
        QCOMPARE(f->value("SELECT NakCena FROM Zasoby WHERE ID = :ID", c).toDouble(), 12.5);
        QVERIFY(f->value("SELECT RepID FROM Zasoby WHERE ID = :ID", c).toString() != repA);
        // The original a stays in m_group.
        QCOMPARE(f->value("SELECT Skupina FROM Zasoby WHERE ID = :ID", {{"ID", a}}).toLongLong(), m_group);
    }
}

void TestItemList::movingAndCopyingGroups_data()
{
    QTest::addColumn<bool>("copy");
    QTest::newRow("move") << false;
    QTest::newRow("copy") << true;
}

void TestItemList::movingAndCopyingGroups()
{
    QFETCH(bool, copy);
    item({{"Popis", "A"}});
    item({{"Popis", "B"}});
    // Only this item is in the basic group; A and B are in m_group.
    item({{"Popis", "v základní"}, {"Skupina", m_basic}});
    const qint64 sheet2 = createSheet(f->session, "List 2");

    // The basic group stays; the other goes with its items, then the notice.
    const RunResult r = (copy ? copyGroups : moveGroups)(f->session, {m_basic, m_group}, sheet2, {});
    QVERIFY(r.ok);
    QVERIFY(r.basicGroupSkipped);
    QCOMPARE(f->value("SELECT Sklad FROM Skupiny WHERE ID = :ID", {{"ID", m_basic}}).toLongLong(), m_sheet);
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Sklad = :S", {{"S", sheet2}}).toInt(), 2);
    // Two groups on sheet2: its own from createSheet and the moved or copied one.
    QCOMPARE(f->value("SELECT count(*) FROM Skupiny WHERE Sklad = :S", {{"S", sheet2}}).toInt(), 2);
    // A copy leaves all three items on m_sheet; a move leaves only the basic group's item.
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Sklad = :S", {{"S", m_sheet}}).toInt(), copy ? 3 : 1);
    // For a copy, the new group is the first of newIds.
    const qint64 group = copy ? r.newIds.value(0) : m_group;
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Skupina = :G AND Sklad = :S", {{"G", group}, {"S", sheet2}}).toInt(), 2);
    // The group on sheet2 keeps Zakladni 0.
    QCOMPARE(f->value("SELECT Zakladni FROM Skupiny WHERE ID = :G", {{"G", group}}).toInt(), 0);
}

void TestItemList::sheetOrder_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("order");
    // Sheets come in Poradi order: List 1, B (5), C (9). C is already last, so moving it back
    // (step 1) fails.
    QTest::newRow("last one back") << 2 << 1 << false << QStringList{"List 1", "B", "C"};
    QTest::newRow("last one forward") << 2 << -1 << true << QStringList{"List 1", "C", "B"};
    QTest::newRow("first one forward") << 0 << -1 << false << QStringList{"List 1", "B", "C"};
    // Moving List 1 back swaps it with B.
    QTest::newRow("first one back") << 0 << 1 << true << QStringList{"B", "List 1", "C"};
}

void TestItemList::sheetOrder()
{
    QFETCH(int, sheet);
    QFETCH(int, step);
    QFETCH(bool, moved);
    QFETCH(QStringList, order);
    // C is added before B, yet B's lower Poradi puts it first.
    f->add("Sklady", {{"Nazev", "C"}, {"Poradi", 9}});
    f->add("Sklady", {{"Nazev", "B"}, {"Poradi", 5}});
    const QList<Sheet> sheets = loadSheets(f->session.company);
    QCOMPARE(moveSheet(f->session, sheets[sheet].ID, step), moved);
    QStringList names;
    for (const Sheet &s : loadSheets(f->session.company))
        names << s.Nazev;
    QCOMPARE(names, order);
    if (moved)
        QCOMPARE(f->column("SELECT Poradi FROM Sklady ORDER BY Poradi"), (QStringList{"1", "2", "3"}));
}

void TestItemList::positionsRoundTrip()
{
    ListPositions p;
    // Per the checks below, the pair is {group, item}: sheet 3 remembers group 7 and item 42.
    p.sheets.insert(3, {7, 42});
    p.sheets.insert(1, {2, 0});
    p.groups.insert(7, 42);
    storeListPositions(f->session, p);
    // One "sheet;group;item" line per sheet, in ascending sheet order.
    QCOMPARE(f->session.userSettings.memo.value(MemoKey::CenikRadkyListu), QString("1;2;0\n3;7;42\n"));
    const ListPositions back = loadListPositions(f->session);
    QCOMPARE(back.sheets.value(3).item, 42);
    QCOMPARE(back.sheets.value(1).group, 2);
    // The group's position comes back even though this memo text holds only the sheet lines.
    QCOMPARE(back.groups.value(7), 42);
    // Text that is no position is left out.
    QVERIFY(ListPositions::parse("x;y\n;;\n", "abc").sheets.isEmpty());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. Its event loop is what
// QSignalSpy::wait and QTRY_COMPARE use.
QTEST_GUILESS_MAIN(TestItemList)
#include "tst_itemlist.moc"
