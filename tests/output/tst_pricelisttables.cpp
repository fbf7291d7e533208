/*
 * Checks the print data set that output::priceListDataSet builds for a price-list print, against a
 * small company database that init() rebuilds before every test: three sheets, four groups, seven
 * items and one price group. Each test starts from request(), changes only the settings or context
 * it is about, builds the set with a progress object and reads the tables back through cell,
 * columnValues and table. Some tests also look at the set's text form. The last two feed that text
 * to the efrprint parser and renderer, so the table and relation names checked here are the ones
 * the report forms use.
 */
#include "TestSupport.h"
#include "core/settings/Settings.h"
#include "efrprint/DataSetReader.h"
#include "efrprint/ReportForm.h"
#include "output/PriceListTables.h"

#include <QSqlQuery>

#include <QtTest>

using namespace pricelist;
using output::DataTable;
using output::DotNetDataSet;

namespace {

// Raises the cancel flag at the n-th look, as "<zrušit>" clicked during the build.
class CancellingProgress : public SilentProgress
{
public:
    // Counts every call, and only the call whose count equals cancelAt raises the flag. The answer
    // always comes from the base class, so with the default cancelAt of 1 the very first look
    // already reports a cancel.
    bool cancelRequested() override
    {
        if (++looks == cancelAt)
            requestCancel();
        return Progress::cancelRequested();
    }
    // Number of calls to cancelRequested so far, including any calls the test itself makes after
    // the build.
    int looks = 0;
    // One-based call number at which to cancel. A value the count never reaches, such as 0, leaves
    // the flag alone.
    int cancelAt = 1;
};

// Reads one cell by row number and column name, looking the column up through columnIndex so tests
// do not depend on column positions.
QVariant cell(const DataTable &t, int row, const QString &column) { return t.rows.value(row).value(t.columnIndex(column)); }

// Collects one column of every row as strings, in row order. This is how the tests compare the
// order of sheets, groups and items, and IDs are compared as text too.
QStringList columnValues(const DataTable &t, const QString &column)
{
    QStringList out;
    for (int i = 0; i < t.rows.size(); ++i)
        out << cell(t, i, column).toString();
    return out;
}

// Returns the first table with the given name, or nullptr when the set has none. The tests use the
// null result to check that mtTiskSkupiny is left out when groups are hidden.
const DataTable *table(const DotNetDataSet &ds, const QString &name)
{
    for (const DataTable &t : ds.tables())
        if (t.name == name)
            return &t;
    return nullptr;
}

} // namespace

// The print tables of a price-list print: which sheets, groups and items go out and in which
// order, the values of every column, the names the forms and templates rely on, and stored
// sort fields that never reach SQL.
class TestPriceListTables : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and before each data row, so every test sees
    // freshly inserted rows and IDs.
    void init();

    // Each slot ending in _data supplies the rows for the slot of the same name without that
    // suffix; QFETCH and QTEST read its columns by name.
    void selection_data();
    void selection();
    void namesAndRelations_data();
    void namesAndRelations();
    void itemValues();
    void headerRow();
    void hostileSortFields_data();
    void hostileSortFields();
    void cancelEndsBuild();
    void runnerNestsRelatedRows_data();
    void runnerNestsRelatedRows();
    void runnerAcceptsLongNestedLists();

private:
    qint64 add(const QString &table, const QVariantMap &values);
    PrintRequest request() const;

    // Recreated by init before each test. (*t)-> and **t both reach the Session that the code
    // under test reads.
    std::unique_ptr<TestSession> t;
    // Maps the names used in the test data to their inserted IDs, so every sheet, group and item
    // name must be distinct. A name that was never added yields 0.
    QMap<QString, qint64> id;  // by name: sheets, groups, items
};

// Builds an INSERT from the map's keys, which QVariantMap keeps sorted, so the column list and the
// placeholders line up. For example, {Nazev, Poradi} gives INSERT INTO Sklady (Nazev, Poradi)
// VALUES (:Nazev, :Poradi). Returns the new row's ID, or 0 when exec reports failure.
qint64 TestPriceListTables::add(const QString &tableName, const QVariantMap &values)
{
    const QStringList columns = values.keys();
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                            .arg(tableName, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
    return (*t)->company.exec(sql, values, {}, false) ? (*t)->company.lastInsertId() : 0;
}

void TestPriceListTables::init()
{
    // A new session per test opens both the global and the company database; failing to open
    // either one stops the test.
    t = std::make_unique<TestSession>();
    QVERIFY(t->openGlobal());
    QVERIFY(t->openCompany());
    Session &s = **t;
    // Empties every table the build reads, so counts and IDs depend only on the rows inserted
    // below.
    for (const char *table : {"Zasoby", "Skupiny", "Sklady", "CenSkup", "CenSkupPol", "CenHlad"})
        QVERIFY(s.company.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // Company details that headerRow expects in DodNazev, DodStat and DodWWW. The ampersand in the
    // name checks escaping in the text form.
    s.settings.nazev = QStringLiteral("Barvy & Laky s.r.o.");
    s.settings.ulice = QStringLiteral("Dlouhá 5");
    s.settings.stat = QStringLiteral("Česko");
    s.settings.internet = QStringLiteral("www.barvy.cz");
    // Picture folder that itemValues expects in front of the file name of a stored picture.
    s.settings.ulozisteObrazku = s.dataFolder + QStringLiteral("OBRAZKY/");

    // Cleared so that no name keeps an ID from the previous test's database.
    id.clear();
    // Sheets in the order Barvy, Nářadí, Archiv (Poradi), made in another order.
    id[QStringLiteral("Nářadí")] = add(QStringLiteral("Sklady"), {{QStringLiteral("Nazev"), QStringLiteral("Nářadí")}, {QStringLiteral("Poradi"), 2}});
    id[QStringLiteral("Barvy")] = add(QStringLiteral("Sklady"), {{QStringLiteral("Nazev"), QStringLiteral("Barvy")}, {QStringLiteral("Poradi"), 1}});
    id[QStringLiteral("Archiv")] = add(QStringLiteral("Sklady"), {{QStringLiteral("Nazev"), QStringLiteral("Archiv")}, {QStringLiteral("Poradi"), 3}});
    // Adds a group under the named sheet and records its ID under the group name.
    const auto group = [&](const QString &sheet, const QString &name, const QString &code) {
        id[name] = add(QStringLiteral("Skupiny"), {{QStringLiteral("Sklad"), id[sheet]}, {QStringLiteral("Nazev"), name},
                                                   {QStringLiteral("Kod"), code}, {QStringLiteral("Zakladni"), 0}});
    };
    // Ordering by code (AA before ZZ) and ordering by name both put Exteriér first, while ordering
    // by ID puts Interiér first.
    group(QStringLiteral("Barvy"), QStringLiteral("Interiér"), QStringLiteral("ZZ"));
    group(QStringLiteral("Barvy"), QStringLiteral("Exteriér"), QStringLiteral("AA"));
    group(QStringLiteral("Nářadí"), QStringLiteral("Kladiva"), QStringLiteral("KL"));
    group(QStringLiteral("Archiv"), QStringLiteral("Staré"), QStringLiteral("ST"));
    // Adds an item to a group, copying the group's sheet ID so that Sklad and Skupina always
    // agree. It derives the VAT price from the net price at 21 %, so 300 net gives 363. NakCena
    // defaults to half the net price unless given, so Fasáda gets 500.
    const auto item = [&](const QString &group, const QString &popis, double net, const QVariantMap &more = {}) {
        QVariantMap v = more;
        v.insert(QStringLiteral("Skupina"), id[group]);
        v.insert(QStringLiteral("Sklad"), (*t)->company.scalar(QStringLiteral("SELECT Sklad FROM Skupiny WHERE ID = :ID"),
                                                              {{QStringLiteral("ID"), id[group]}}));
        v.insert(QStringLiteral("Popis"), popis);
        v.insert(QStringLiteral("PrCenaBDPH"), net);
        v.insert(QStringLiteral("PrCenaSDPH"), net * 1.21);
        v.insert(QStringLiteral("SazbaDPH"), 21);
        if (!v.contains(QStringLiteral("NakCena")))
            v.insert(QStringLiteral("NakCena"), net / 2);
        id[popis] = add(QStringLiteral("Zasoby"), v);
    };
    // Šedá carries every optional field the item tests read. Its price group is the lower-case
    // vel, which must match VEL. It has a fixed F1 price of 250 net in the first level slot, and a
    // picture path with directory parts.
    item(QStringLiteral("Interiér"), QStringLiteral("Šedá 5 l"), 300,
         {{QStringLiteral("Katalog"), QStringLiteral("S-5")}, {QStringLiteral("CenSkupina"), QStringLiteral("vel")},
          {QStringLiteral("CenHlad1"), QStringLiteral("F1")}, {QStringLiteral("PrCenaBDPH1"), 250}, {QStringLiteral("PrCenaSDPH1"), 302.5},
          {QStringLiteral("Poznamka"), QStringLiteral("Omyvatelná")}, {QStringLiteral("Obrazek"), QStringLiteral("../../etc/seda.png")},
          {QStringLiteral("TextMJ"), QStringLiteral("ks")}, {QStringLiteral("PLU"), QStringLiteral("123")}});
    item(QStringLiteral("Interiér"), QStringLiteral("Bílá 5 l"), 200, {{QStringLiteral("Katalog"), QStringLiteral("B-5")}});
    // Doprava has Nakladova set and appears in no expected item list.
    item(QStringLiteral("Interiér"), QStringLiteral("Doprava"), 500, {{QStringLiteral("Nakladova"), 1}});
    // Černá names a price group that no CenSkup row has; it drives the fallback cases in
    // itemValues.
    item(QStringLiteral("Interiér"), QStringLiteral("Černá 1 l"), 90, {{QStringLiteral("CenSkupina"), QStringLiteral("NENI")}});
    item(QStringLiteral("Exteriér"), QStringLiteral("Fasáda"), 1000);
    item(QStringLiteral("Kladiva"), QStringLiteral("Kladivo"), 150);
    item(QStringLiteral("Staré"), QStringLiteral("Lak"), 10);
    // Price group VEL: VO computed (10 % off the sale price, whole crowns), F1 fixed.
    const qint64 vel = add(QStringLiteral("CenSkup"), {{QStringLiteral("Zkratka"), QStringLiteral("VEL")}, {QStringLiteral("Vlastni"), 1}});
    add(QStringLiteral("CenSkupPol"), {{QStringLiteral("IDCenSkup"), vel}, {QStringLiteral("Zkratka"), QStringLiteral("VO")},
                                       {QStringLiteral("Hodnota"), 10}, {QStringLiteral("TypHodnoty"), 0}, {QStringLiteral("VychCena"), 0},
                                       {QStringLiteral("Zaok"), 1}, {QStringLiteral("Prepocitat"), 1}});
    // F1 is not recalculated, so its price comes from the item's own slot (CenHlad1, PrCenaBDPH1);
    // itemValues expects 250 there.
    add(QStringLiteral("CenSkupPol"), {{QStringLiteral("IDCenSkup"), vel}, {QStringLiteral("Zkratka"), QStringLiteral("F1")},
                                       {QStringLiteral("Prepocitat"), 0}});
}

PrintRequest TestPriceListTables::request() const
{
    // The baseline every test starts from: the current sheet is Barvy, groups are shown, groups
    // sort by NAZEV and items by POPIS. Settings stay at their defaults.
    PrintRequest r;
    r.context.currentSheet = id[QStringLiteral("Barvy")];
    r.context.groupsShown = true;
    r.context.groupSort = QStringLiteral("NAZEV");
    r.context.itemSort = QStringLiteral("POPIS");
    return r;
}

void TestPriceListTables::selection_data()
{
    // sheetChoice and groupChoice hold the enum values as ints. Going by the rows, sheet choice 1
    // is the current sheet, 2 is all sheets and 3 is chosen sheets, and group choice 2 uses the
    // chosen group list.
    QTest::addColumn<int>("sheetChoice");
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<int>("groupChoice");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<bool>("groupsShown");
    QTest::addColumn<QString>("groupSort");
    QTest::addColumn<QString>("itemSort");
    QTest::addColumn<QStringList>("markedItems");  // with "only marked" when not empty
    QTest::addColumn<QString>("filterText");       // description filter when not empty
    QTest::addColumn<QStringList>("expectedSheets");
    QTest::addColumn<QStringList>("expectedGroups");
    QTest::addColumn<QStringList>("expectedItems");

    const QStringList none;
    // Items come group by group, Exteriér before Interiér, and within a group sorted by
    // description.
    QTest::newRow("current sheet, groups by name, items by description, cost item left out")
        << 1 << none << 1 << none << true << "NAZEV" << "POPIS" << none << QString()
        << QStringList{"Barvy"} << QStringList{"Exteriér", "Interiér"}
        << QStringList{"Fasáda", "Bílá 5 l", "Černá 1 l", "Šedá 5 l"};
    // With an empty item sort, items keep ID order within their group, which is the order init
    // inserted them: Šedá, Bílá, Černá.
    QTest::newRow("groups by code, items by ID")
        << 1 << none << 1 << none << true << "KOD" << "" << none << QString()
        << QStringList{"Barvy"} << QStringList{"Exteriér", "Interiér"}
        << QStringList{"Fasáda", "Šedá 5 l", "Bílá 5 l", "Černá 1 l"};
    // An empty group sort falls back to ID order, and Interiér was inserted before Exteriér.
    QTest::newRow("groups by ID")
        << 1 << none << 1 << none << true << "" << "POPIS" << none << QString()
        << QStringList{"Barvy"} << QStringList{"Interiér", "Exteriér"}
        << QStringList{"Bílá 5 l", "Černá 1 l", "Šedá 5 l", "Fasáda"};
    // All sheets come in Poradi order, not in the ID order Nářadí, Barvy, Archiv in which init
    // inserted them.
    QTest::newRow("all sheets in their order")
        << 2 << none << 1 << none << true << "NAZEV" << "POPIS" << none << QString()
        << QStringList{"Barvy", "Nářadí", "Archiv"} << QStringList{"Exteriér", "Interiér", "Kladiva", "Staré"}
        << QStringList{"Fasáda", "Bílá 5 l", "Černá 1 l", "Šedá 5 l", "Kladivo", "Lak"};
    // The chosen list names Archiv first, yet the output follows Poradi.
    QTest::newRow("chosen sheets keep the sheet order")
        << 3 << QStringList{"Archiv", "Nářadí"} << 1 << none << true << "NAZEV" << "POPIS" << none << QString()
        << QStringList{"Nářadí", "Archiv"} << QStringList{"Kladiva", "Staré"} << QStringList{"Kladivo", "Lak"};
    // Kladiva belongs to Nářadí, which the current-sheet choice does not print, so only Interiér
    // remains.
    QTest::newRow("chosen groups; a chosen group of a sheet not printed stays out")
        << 1 << none << 2 << QStringList{"Interiér", "Kladiva"} << true << "NAZEV" << "POPIS" << none << QString()
        << QStringList{"Barvy"} << QStringList{"Interiér"} << QStringList{"Bílá 5 l", "Černá 1 l", "Šedá 5 l"};
    // With groups hidden the chosen group list has no effect, and items sort by description within
    // each sheet. Černá coming before Fasáda shows the sort is not plain code-point order.
    QTest::newRow("without groups items go by sheet")
        << 2 << none << 2 << QStringList{"Kladiva"} << false << "NAZEV" << "POPIS" << none << QString()
        << QStringList{"Barvy", "Nářadí", "Archiv"} << QStringList{}
        << QStringList{"Bílá 5 l", "Černá 1 l", "Fasáda", "Šedá 5 l", "Kladivo", "Lak"};
    // Marked items are printed in sheet order, Barvy's Šedá before Archiv's Lak, while all three
    // sheets are still listed.
    QTest::newRow("only the marked items")
        << 2 << none << 1 << none << false << "NAZEV" << "POPIS" << QStringList{"Lak", "Šedá 5 l"} << QString()
        << QStringList{"Barvy", "Nářadí", "Archiv"} << QStringList{} << QStringList{"Šedá 5 l", "Lak"};
    // A part match on the description: "5 l" keeps two items, while both groups of the sheet stay
    // listed even though Exteriér has no match.
    QTest::newRow("the window's item filter")
        << 1 << none << 1 << none << true << "NAZEV" << "POPIS" << none << QStringLiteral("5 l")
        << QStringList{"Barvy"} << QStringList{"Exteriér", "Interiér"} << QStringList{"Bílá 5 l", "Šedá 5 l"};
    // Choosing sheets with an empty list gives empty tables rather than every sheet.
    QTest::newRow("chosen sheets none ticked: nothing")
        << 3 << none << 1 << none << true << "NAZEV" << "POPIS" << none << QString()
        << QStringList{} << QStringList{} << QStringList{};
}

void TestPriceListTables::selection()
{
    QFETCH(int, sheetChoice);
    QFETCH(QStringList, sheets);
    QFETCH(int, groupChoice);
    QFETCH(QStringList, groups);
    QFETCH(bool, groupsShown);
    QFETCH(QStringList, markedItems);
    QFETCH(QString, filterText);

    // Applies each data column to the baseline request, turning names into IDs through the id map.
    PrintRequest r = request();
    r.settings.sheetChoice = SheetChoice(sheetChoice);
    for (const QString &n : sheets)
        r.settings.sheets << id[n];
    r.settings.groupChoice = GroupChoice(groupChoice);
    for (const QString &n : groups)
        r.settings.groups << id[n];
    r.context.groupsShown = groupsShown;
    QFETCH(QString, groupSort);
    QFETCH(QString, itemSort);
    r.context.groupSort = groupSort;
    r.context.itemSort = itemSort;
    // Only-marked is switched on only when the row lists items, so rows with an empty list print
    // everything.
    r.context.onlyMarked = !markedItems.isEmpty();
    for (const QString &n : markedItems)
        r.context.markedItems << id[n];
    // The filter is set as the item window sets it: active, on the description, matching a part of
    // it.
    if (!filterText.isEmpty()) {
        r.context.filter.active = true;
        r.context.filter.byDescription = true;
        r.context.filter.description = filterText;
        r.context.filter.descriptionPart = true;
    }

    SilentProgress progress;
    const DotNetDataSet ds = output::priceListDataSet(**t, r, progress);
    // mtTiskSklady must exist in every case, even when no sheet is selected.
    QVERIFY(table(ds, QStringLiteral("mtTiskSklady")));
    QTEST(columnValues(*table(ds, QStringLiteral("mtTiskSklady")), QStringLiteral("Nazev")), "expectedSheets");
    // With groups hidden the group table must be absent, not merely empty.
    if (groupsShown)
        QTEST(columnValues(*table(ds, QStringLiteral("mtTiskSkupiny")), QStringLiteral("Nazev")), "expectedGroups");
    else
        QVERIFY(!table(ds, QStringLiteral("mtTiskSkupiny")));
    QTEST(columnValues(*table(ds, QStringLiteral("mtTiskZasoby")), QStringLiteral("Popis")), "expectedItems");

    // Every item belongs to a printed group (or sheet), every group to a printed sheet.
    const QStringList sheetIds = columnValues(*table(ds, QStringLiteral("mtTiskSklady")), QStringLiteral("ID"));
    const DataTable &items = *table(ds, QStringLiteral("mtTiskZasoby"));
    if (groupsShown) {
        const QStringList groupIds = columnValues(*table(ds, QStringLiteral("mtTiskSkupiny")), QStringLiteral("ID"));
        // Each item's Skupina must be one of the printed group IDs, compared as text.
        for (const QString &g : columnValues(items, QStringLiteral("Skupina")))
            QVERIFY(groupIds.contains(g));
        for (const QString &sh : columnValues(*table(ds, QStringLiteral("mtTiskSkupiny")), QStringLiteral("Sklad")))
            QVERIFY(sheetIds.contains(sh));
    } else {
        // Without groups, each item's Sklad is checked against the printed sheets instead.
        for (const QString &sh : columnValues(items, QStringLiteral("Sklad")))
            QVERIFY(sheetIds.contains(sh));
    }
}

void TestPriceListTables::namesAndRelations_data()
{
    // relations holds fragments of the set's XML schema that must appear in its text. The selector
    // and field lines are separated by CRLF, so the text must be written with those line ends.
    QTest::addColumn<bool>("groupsShown");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("relations");
    // With groups, the chain runs from sheet to group (refer C1) and from group to item (refer
    // C2).
    QTest::newRow("with groups") << true
                                 << QStringList{"mtTiskHlavicka", "mtTiskSklady", "mtTiskSkupiny", "mtTiskZasoby"}
                                 << QStringList{"<xs:keyref name=\"Sklady_Skupiny\" refer=\"C1\">",
                                                "<xs:selector xpath=\".//mtTiskSkupiny\" />\r\n<xs:field xpath=\"Sklad\" />",
                                                "<xs:keyref name=\"Skupiny_Zasoby\" refer=\"C2\">",
                                                "<xs:selector xpath=\".//mtTiskZasoby\" />\r\n<xs:field xpath=\"Skupina\" />"};
    // Without groups, items hang straight off the sheets by their Sklad column.
    QTest::newRow("without groups") << false << QStringList{"mtTiskHlavicka", "mtTiskSklady", "mtTiskZasoby"}
                                    << QStringList{"<xs:keyref name=\"Sklady_Zasoby\" refer=\"C1\">",
                                                   "<xs:selector xpath=\".//mtTiskZasoby\" />\r\n<xs:field xpath=\"Sklad\" />"};
}

void TestPriceListTables::namesAndRelations()
{
    QFETCH(bool, groupsShown);
    QFETCH(QStringList, relations);
    PrintRequest r = request();
    r.context.groupsShown = groupsShown;
    SilentProgress progress;
    const DotNetDataSet ds = output::priceListDataSet(**t, r, progress);
    // The data set name and the table names are fixed strings that the forms rely on, and the
    // tables must also come in this order.
    QCOMPARE(ds.name(), QStringLiteral("ReportDataset"));
    QStringList names;
    for (const DataTable &tb : ds.tables())
        names << tb.name;
    QTEST(names, "tables");

    // Lists each column as name|caption, using the name when the caption is empty. Entries such as
    // ID|ID and PLU|PLU pass either way.
    const auto columns = [&](const QString &name) {
        QStringList out;
        for (const output::Column &c : table(ds, name)->columns)
            out << c.name + QLatin1Char('|') + (c.caption.isEmpty() ? c.name : c.caption);
        return out;
    };
    QCOMPARE(columns(QStringLiteral("mtTiskHlavicka")),
             (QStringList{"Nadpis1|Nadpis sl. 1", "Nadpis2|Nadpis sl. 2", "Nadpis3|Nadpis sl. 3", "Nadpis4|Nadpis sl. 4",
                          "Nadpis5|Nadpis sl. 5", "Nadpis6|Nadpis sl. 6", "DodNazev|Firma - název", "DodUlice|Firma - ulice",
                          "DodPSC|Firma - PSČ", "DodMisto|Firma - místo", "DodICO|Firma - IČO", "DodDIC|Firma - DIČ",
                          "DodTel|Firma - telefon", "DodFax|Firma - fax", "DodMobil|Firma - mobil", "DodEmail|Firma - e-mail",
                          "DodWWW|Firma - www", "DodStat|Firma - stát", "Logo|Firma - logo", "NadpisCen|Nadpis ceníku"}));
    QCOMPARE(columns(QStringLiteral("mtTiskSklady")), (QStringList{"ID|ID listu", "Nazev|Název listu"}));
    if (groupsShown)
        QCOMPARE(columns(QStringLiteral("mtTiskSkupiny")),
                 (QStringList{"Sklad|ID listu", "Nazev|Název skupiny", "Kod|Kód skupiny", "ID|ID"}));
    // Even the baseline request yields all six price columns, Cena1 to Cena6.
    QCOMPARE(columns(QStringLiteral("mtTiskZasoby")),
             (QStringList{"Sklad|ID listu", "Skupina|ID skupiny", "Popis|Popis položky", "ID|ID", "Katalog|Katalog",
                          "BarCode|Čárový kód", "Poznamka|Poznámka", "NakCena|Nák. cena bez DPH",
                          "PrCenaSDPH|Zákl. prod. s DPH", "PrCenaBDPH|Zákl. prod. bez DPH", "SazbaDPH|Sazba DPH",
                          "TextMJ|Měrná jednotka", "PLU|PLU", "Zkratka|Zkratka", "Cena1|Cena 1", "Cena2|Cena 2",
                          "Cena3|Cena 3", "Cena4|Cena 4", "Cena5|Cena 5", "Cena6|Cena 6", "Obrazek|Obrazek"}));
    // Each relation fragment is searched for in the written text, and a failure prints the missing
    // fragment.
    const QString text = ds.text();
    for (const QString &rel : relations)
        QVERIFY2(text.contains(rel), qPrintable(rel));
}

void TestPriceListTables::itemValues()
{
    PrintRequest r = request();
    // A dealer list with five price columns. Each entry gives the price level, whether VAT is
    // included, and a heading; Cena1 at 327 with VAT against Cena2 at 270 net shows the flag at
    // work.
    r.settings.dealer = true;
    r.settings.columns[0] = {QStringLiteral("VO"), true, QStringLiteral("VO s DPH")};
    r.settings.columns[1] = {QStringLiteral("VO"), false, QString()};
    // kBasicPrice is the item's basic sale price: 363 with VAT for Šedá.
    r.settings.columns[2] = {kBasicPrice, true, QString()};
    r.settings.columns[3] = {QStringLiteral("F1"), false, QString()};
    // MO is not a level of VEL, so Cena5 depends on basicWhenNoLevel.
    r.settings.columns[4] = {QStringLiteral("MO"), true, QString()};
    (*t)->user.yesNo[size_t(Permission::NakupniCeny)] = false;

    // Runs the same checks with and without falling back to the basic price when an item lacks the
    // level.
    for (bool fallback : {false, true}) {
        r.settings.basicWhenNoLevel = fallback;
        SilentProgress progress;
        const DotNetDataSet ds = output::priceListDataSet(**t, r, progress);
        const DataTable &items = *table(ds, QStringLiteral("mtTiskZasoby"));
        // Rows are found by description, so the checks do not depend on item order.
        const int seda = int(columnValues(items, QStringLiteral("Popis")).indexOf(QStringLiteral("Šedá 5 l")));
        const int cerna = int(columnValues(items, QStringLiteral("Popis")).indexOf(QStringLiteral("Černá 1 l")));
        QVERIFY(seda >= 0 && cerna >= 0);
        // Group VEL (named in lower case): VO computed from 300 net, F1 from the slot, MO absent.
        QCOMPARE(cell(items, seda, QStringLiteral("Cena1")).toDouble(), 327.0);  // 270 net -> 326.7 -> 327
        QCOMPARE(cell(items, seda, QStringLiteral("Cena2")).toDouble(), 270.0);
        QCOMPARE(cell(items, seda, QStringLiteral("Cena3")).toDouble(), 363.0);
        QCOMPARE(cell(items, seda, QStringLiteral("Cena4")).toDouble(), 250.0);
        // MO either falls back to the basic price with VAT, 363, or stays 0.
        QCOMPARE(cell(items, seda, QStringLiteral("Cena5")).toDouble(), fallback ? 363.0 : 0.0);
        // Column six is left unset in this request, so it is 0 in both passes.
        QCOMPARE(cell(items, seda, QStringLiteral("Cena6")).toDouble(), 0.0);
        // An item whose price group does not exist.
        QCOMPARE(cell(items, cerna, QStringLiteral("Cena1")).toDouble(), fallback ? 108.9 : 0.0);
        QCOMPARE(cell(items, cerna, QStringLiteral("Cena2")).toDouble(), fallback ? 90.0 : 0.0);
        QCOMPARE(cell(items, cerna, QStringLiteral("Cena3")).toDouble(), 108.9);

        QCOMPARE(cell(items, seda, QStringLiteral("NakCena")).toDouble(), 0.0);  // hidden by the right
        QCOMPARE(cell(items, seda, QStringLiteral("PrCenaBDPH")).toDouble(), 300.0);
        QCOMPARE(cell(items, seda, QStringLiteral("SazbaDPH")).toDouble(), 21.0);
        QCOMPARE(cell(items, seda, QStringLiteral("Katalog")).toString(), QStringLiteral("S-5"));
        QCOMPARE(cell(items, seda, QStringLiteral("Poznamka")).toString(), QStringLiteral("Omyvatelná"));
        QCOMPARE(cell(items, seda, QStringLiteral("TextMJ")).toString(), QStringLiteral("ks"));
        QCOMPARE(cell(items, seda, QStringLiteral("PLU")).toString(), QStringLiteral("123"));
        // ID, Skupina and Sklad carry database IDs and are compared as numbers.
        QCOMPARE(cell(items, seda, QStringLiteral("ID")).toLongLong(), id[QStringLiteral("Šedá 5 l")]);
        QCOMPARE(cell(items, seda, QStringLiteral("Skupina")).toLongLong(), id[QStringLiteral("Interiér")]);
        QCOMPARE(cell(items, seda, QStringLiteral("Sklad")).toLongLong(), id[QStringLiteral("Barvy")]);
        // The stored picture name keeps only its file name, in the picture folder.
        QCOMPARE(cell(items, seda, QStringLiteral("Obrazek")).toString(), (*t)->settings.ulozisteObrazku + QStringLiteral("seda.png"));
        // An item without a picture gets an empty string, not the bare folder.
        QCOMPARE(cell(items, cerna, QStringLiteral("Obrazek")).toString(), QString());
    }

    // Not a dealer list: every price column 0; purchase prices shown with the right.
    (*t)->user.yesNo[size_t(Permission::NakupniCeny)] = true;
    r.settings.dealer = false;
    SilentProgress progress;
    const DotNetDataSet ds = output::priceListDataSet(**t, r, progress);
    const DataTable &items = *table(ds, QStringLiteral("mtTiskZasoby"));
    // Checks every row and all six price columns.
    for (int i = 0; i < items.rows.size(); ++i)
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(cell(items, i, QStringLiteral("Cena%1").arg(n)).toDouble(), 0.0);
    // Row 0 is Fasáda because Exteriér sorts before Interiér by name.
    QCOMPARE(cell(items, 0, QStringLiteral("NakCena")).toDouble(), 500.0);  // Fasáda, 1000 / 2
}

void TestPriceListTables::headerRow()
{
    PrintRequest r = request();
    // Column headings fill Nadpis1 to Nadpis6 by position: columns[0] goes to Nadpis1 and
    // columns[5] to Nadpis6.
    r.settings.columns[0].heading = QStringLiteral("Velkoobchod");
    r.settings.columns[5].heading = QStringLiteral("Maloobchod");
    r.settings.noSheetName = true;
    SilentProgress progress;
    DotNetDataSet ds = output::priceListDataSet(**t, r, progress);
    const DataTable *head = table(ds, QStringLiteral("mtTiskHlavicka"));
    // The header table holds exactly one row.
    QCOMPARE(head->rows.size(), 1);
    QCOMPARE(cell(*head, 0, QStringLiteral("Nadpis1")).toString(), QStringLiteral("Velkoobchod"));
    QCOMPARE(cell(*head, 0, QStringLiteral("Nadpis6")).toString(), QStringLiteral("Maloobchod"));
    QCOMPARE(cell(*head, 0, QStringLiteral("DodNazev")).toString(), QStringLiteral("Barvy & Laky s.r.o."));
    QCOMPARE(cell(*head, 0, QStringLiteral("DodStat")).toString(), QStringLiteral("Česko"));
    QCOMPARE(cell(*head, 0, QStringLiteral("DodWWW")).toString(), QStringLiteral("www.barvy.cz"));
    // Without an own title, the heading is Ceník.
    QCOMPARE(cell(*head, 0, QStringLiteral("NadpisCen")).toString(), QStringLiteral("Ceník"));
    // "netisknout název listu" keeps the rows without names.
    const DataTable *sheets = table(ds, QStringLiteral("mtTiskSklady"));
    // The single Barvy row stays, with an empty name but its ID.
    QCOMPARE(columnValues(*sheets, QStringLiteral("Nazev")), QStringList{QString()});
    QCOMPARE(cell(*sheets, 0, QStringLiteral("ID")).toLongLong(), id[QStringLiteral("Barvy")]);
    // Written escaped, without a logo element.
    QVERIFY(ds.text().contains(QStringLiteral("<DodNazev>Barvy &amp; Laky s.r.o.</DodNazev>")));
    QVERIFY(!ds.text().contains(QStringLiteral("<Logo>")));

    // With ownTitle set, the given text replaces Ceník. The same progress object is reused for
    // this second build.
    r.settings.ownTitle = true;
    r.settings.ownTitleText = QStringLiteral("Jarní ceník");
    ds = output::priceListDataSet(**t, r, progress);
    QCOMPARE(cell(*table(ds, QStringLiteral("mtTiskHlavicka")), 0, QStringLiteral("NadpisCen")).toString(), QStringLiteral("Jarní ceník"));
}

void TestPriceListTables::hostileSortFields_data()
{
    // Each row pairs an item sort and a group sort that are not plain field names: extra
    // statements, subqueries and quoted names.
    QTest::addColumn<QString>("itemSort");
    QTest::addColumn<QString>("groupSort");
    QTest::newRow("statements") << QStringLiteral("Popis; DROP TABLE Zasoby; --") << QStringLiteral("Nazev; DELETE FROM Skupiny");
    QTest::newRow("subqueries") << QStringLiteral("(SELECT Pwd FROM Login)") << QStringLiteral("(SELECT 1) --");
    QTest::newRow("quotes") << QStringLiteral("\"Popis\"") << QStringLiteral("'Kod'");
}

void TestPriceListTables::hostileSortFields()
{
    QFETCH(QString, itemSort);
    QFETCH(QString, groupSort);
    Session &s = **t;
    // Stored settings as an attacker could leave them: only whole-number IDs survive.
    s.userSettings.cenikSortPolozky = itemSort;
    s.userSettings.cenikSortSkupiny = groupSort;
    // The remembered sheet is Barvy.
    s.userSettings.cenikList = int(id[QStringLiteral("Barvy")]);
    PrintRequest r;
    // The context is built from the session whose stored sort fields were just set.
    r.context = PrintContext::remembered(s);
    // VyberListu=3 chooses sheets. List1 has text after the Archiv ID and must be dropped, so only
    // List2, Barvy, is printed.
    r.settings = PrintSettings::fromText(QStringLiteral("VyberListu=3\nList1=%1) OR (1=1\nList2=%2\nOznacListu=2")
                                             .arg(id[QStringLiteral("Archiv")])
                                             .arg(id[QStringLiteral("Barvy")]));
    QStringList statements;
    // Records every statement the company database completes during the build.
    s.company.setCompletionHook([&](const QString &sql) { statements << sql; });
    SilentProgress progress;
    const DotNetDataSet ds = output::priceListDataSet(s, r, progress);
    // The hook is removed before the checks, so the COUNT queries below are not recorded.
    s.company.setCompletionHook({});
    QCOMPARE(columnValues(*table(ds, QStringLiteral("mtTiskSklady")), QStringLiteral("Nazev")), QStringList{"Barvy"});
    // Natural order: groups and items by ID.
    QCOMPARE(columnValues(*table(ds, QStringLiteral("mtTiskSkupiny")), QStringLiteral("Nazev")),
             (QStringList{"Interiér", "Exteriér"}));
    QCOMPARE(columnValues(*table(ds, QStringLiteral("mtTiskZasoby")), QStringLiteral("Popis")),
             (QStringList{"Šedá 5 l", "Bílá 5 l", "Černá 1 l", "Fasáda"}));
    // No statement may contain either sort text or the 1=1 from List1.
    for (const QString &sql : std::as_const(statements)) {
        QVERIFY2(!sql.contains(itemSort) && !sql.contains(groupSort), qPrintable(sql));
        QVERIFY2(!sql.contains(QLatin1String("1=1")), qPrintable(sql));
    }
    // The row counts still match init, seven items and four groups, so nothing was deleted.
    QCOMPARE(s.company.scalar(QStringLiteral("SELECT COUNT(*) FROM Zasoby")).toInt(), 7);
    QCOMPARE(s.company.scalar(QStringLiteral("SELECT COUNT(*) FROM Skupiny")).toInt(), 4);
}

void TestPriceListTables::cancelEndsBuild()
{
    PrintRequest r = request();
    r.settings.sheetChoice = SheetChoice::All;
    // With cancelAt at 1 the first check cancels, and the result must be a set with no tables at
    // all, not a partial one.
    CancellingProgress progress;
    const DotNetDataSet ds = output::priceListDataSet(**t, r, progress);
    QVERIFY(progress.cancelRequested());
    QVERIFY(ds.tables().isEmpty());
}

void TestPriceListTables::runnerNestsRelatedRows_data()
{
    QTest::addColumn<bool>("groupsShown");
    // form is body text in the runner's template syntax. {{#name}} repeats over the rows of a
    // table and, inside a parent section, only over the rows related to the current parent row.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("expected");
    // Groups sort by name and items by description within each group. Nářadí and Archiv appear
    // because all sheets are chosen.
    QTest::newRow("sheets, groups, items")
        << true
        << QStringLiteral("{{#mtTiskSklady}}[S {{Nazev}}]{{#mtTiskSkupiny}}[G {{Nazev}}{{^mtTiskZasoby_nz}} empty{{/mtTiskZasoby_nz}}]"
                          "{{#mtTiskZasoby}}[I {{Popis}}]{{/mtTiskZasoby}}{{/mtTiskSkupiny}}{{/mtTiskSklady}}")
        << QStringLiteral("[S Barvy][G Exteriér][I Fasáda][G Interiér][I Bílá 5 l][I Černá 1 l][I Šedá 5 l]"
                          "[S Nářadí][G Kladiva][I Kladivo][S Archiv][G Staré][I Lak]");
    QTest::newRow("sheets and items")
        << false << QStringLiteral("{{#mtTiskSklady}}[S {{Nazev}}]{{#mtTiskZasoby}}[I {{Popis}}]{{/mtTiskZasoby}}{{/mtTiskSklady}}")
        << QStringLiteral("[S Barvy][I Bílá 5 l][I Černá 1 l][I Fasáda][I Šedá 5 l][S Nářadí][I Kladivo][S Archiv][I Lak]");
    // At the top level mtTiskZasoby is not nested, so all six printed items come out in table
    // order.
    QTest::newRow("a table outside its parent lists every row")
        << false << QStringLiteral("{{#mtTiskZasoby}}[I {{Popis}}]{{/mtTiskZasoby}}")
        << QStringLiteral("[I Bílá 5 l][I Černá 1 l][I Fasáda][I Šedá 5 l][I Kladivo][I Lak]");
}

void TestPriceListTables::runnerNestsRelatedRows()
{
    QFETCH(bool, groupsShown);
    QFETCH(QString, form);
    PrintRequest r = request();
    r.settings.sheetChoice = SheetChoice::All;
    r.context.groupsShown = groupsShown;
    SilentProgress progress;
    const DotNetDataSet ds = output::priceListDataSet(**t, r, progress);
    // As the runner reads the report data file.
    QString error;
    // The set's text is parsed as UTF-8, as the runner reads the file, and any parse error is
    // reported through error.
    const std::optional<efrprint::DataSetData> data = efrprint::parseDataSet(ds.text().toUtf8(), &error);
    QVERIFY2(data, qPrintable(error));
    // One relation per parent-child pair: two with groups, one without.
    QCOMPARE(data->relations.size(), groupsShown ? 2 : 1);
    const std::optional<efrprint::FormTemplate> tmpl = efrprint::parseForm(
        QStringLiteral("<!--page size=A4-->\n<!--body-->\n") + form, &error);
    QVERIFY2(tmpl, qPrintable(error));
    const std::optional<efrprint::RenderedReport> report = efrprint::renderReport(*tmpl, *data, &error);
    QVERIFY2(report, qPrintable(error));
    // The body is trimmed before the comparison.
    QTEST(report->body.trimmed(), "expected");
}

void TestPriceListTables::runnerAcceptsLongNestedLists()
{
    // 40 groups of 500 items: nested in their parents the items are listed once, not once per
    // group, and the runner's estimate of the work must see that.
    Session &s = **t;
    // Removes init's seven items but keeps its groups, so Exteriér and Interiér still print, with
    // no rows.
    QVERIFY(s.company.exec(QStringLiteral("DELETE FROM Zasoby")));
    // One transaction wraps the 20000 inserts and is committed at the end; the prepared statement
    // is reused with new bound values for each row.
    Transaction tr(s.company);
    QSqlQuery insert = s.company.prepare(QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, Popis, PrCenaBDPH) VALUES (:Sklad, :Skupina, :Popis, 1)"));
    int items = 0;
    for (int g = 0; g < 40; ++g) {
        // These groups get no Kod, and all of them go on Barvy, the current sheet of request().
        const qint64 group = add(QStringLiteral("Skupiny"), {{QStringLiteral("Sklad"), id[QStringLiteral("Barvy")]},
                                                            {QStringLiteral("Nazev"), QStringLiteral("G%1").arg(g)}});
        for (int i = 0; i < 500; ++i, ++items) {
            insert.bindValue(QStringLiteral(":Sklad"), id[QStringLiteral("Barvy")]);
            insert.bindValue(QStringLiteral(":Skupina"), group);
            // items counts across all groups, so the descriptions P0 to P19999 are unique.
            insert.bindValue(QStringLiteral(":Popis"), QStringLiteral("P%1").arg(items));
            QVERIFY(s.company.execPrepared(insert));
        }
    }
    QVERIFY(tr.commit());
    SilentProgress progress;
    const DotNetDataSet ds = output::priceListDataSet(s, request(), progress);
    QString error;
    const std::optional<efrprint::DataSetData> data = efrprint::parseDataSet(ds.text().toUtf8(), &error);
    QVERIFY(data);
    // Each item row also nests the one-row header table, so the renderer must handle a table
    // outside the relation chain inside the deepest list.
    const std::optional<efrprint::FormTemplate> tmpl = efrprint::parseForm(
        QStringLiteral("<!--page size=A4-->\n<!--body-->\n{{#mtTiskSklady}}{{#mtTiskSkupiny}}<p>{{Nazev}}</p><table>"
                       "{{#mtTiskZasoby}}<tr><td>{{Popis}}</td><td>{{PrCenaBDPH_2}}</td><td>{{#mtTiskHlavicka}}{{Nadpis1}}{{/mtTiskHlavicka}}</td></tr>"
                       "{{/mtTiskZasoby}}</table>{{/mtTiskSkupiny}}{{/mtTiskSklady}}"),
        &error);
    QVERIFY2(tmpl, qPrintable(error));
    const std::optional<efrprint::RenderedReport> report = efrprint::renderReport(*tmpl, *data, &error);
    QVERIFY2(report, qPrintable(error));
    // 40 × 500 = 20000 table rows: each item appears once, under its own group only.
    QCOMPARE(report->body.count(QStringLiteral("<tr>")), 20000);
}

// Runs the tests with a QCoreApplication, since no GUI is needed.
QTEST_GUILESS_MAIN(TestPriceListTables)
#include "tst_pricelisttables.moc"
