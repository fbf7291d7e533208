/*
 * Tests the price-list print settings: the key=value text that PrintSettings::toText writes and
 * fromText reads back, how fromText treats malformed or injected values, the price a dealer column
 * takes from an item and its group's levels, the fixed lists behind the sort orders, and the named
 * and last-used settings kept in Filtry and UzivMemo. Every test gets a fresh PriceListFixture
 * from init, with the session user's configuration set to JANA so stored rows can be checked
 * against that name. Each _data method fills QTest rows that its test reads through QFETCH or
 * QTEST.
 */
#include "TestServer.h"
#include "PriceListFixture.h"
#include "core/settings/Settings.h"
#include "pricelist/PriceListData.h"
#include "pricelist/PriceListPrint.h"

#include <QtTest>

using namespace pricelist;

// These declarations let PrintSettings and PrintColumn serve as QTest data columns in
// roundTrip_data and dealerPrice_data.
Q_DECLARE_METATYPE(PrintSettings)
Q_DECLARE_METATYPE(PrintColumn)

namespace {

// The text standard() must produce. It has CRLF line ends, 0 for every false flag and a
// Cena/CenaSDPH/Nadpis triple for each of the six columns, with "< neurčeno >" as the written form
// of kNoPrice. There are no List or Skupina lines because both ID lists are empty.
const QString kStandardText = QStringLiteral(
    "VyberListu=1\r\nOznacListu=0\r\nVyberSkupin=1\r\nOznacSkupin=0\r\nDealersky=0\r\nTisknoutZPC=0\r\n"
    "VlastniNadpis=0\r\nVlastniNadpisText=\r\n"
    "Cena1=< neurčeno >\r\nCenaSDPH1=0\r\nNadpis1=\r\nCena2=< neurčeno >\r\nCenaSDPH2=0\r\nNadpis2=\r\n"
    "Cena3=< neurčeno >\r\nCenaSDPH3=0\r\nNadpis3=\r\nCena4=< neurčeno >\r\nCenaSDPH4=0\r\nNadpis4=\r\n"
    "Cena5=< neurčeno >\r\nCenaSDPH5=0\r\nNadpis5=\r\nCena6=< neurčeno >\r\nCenaSDPH6=0\r\nNadpis6=\r\n"
    "NetisknoutNazev=0\r\n");

// Sets every choice away from the standard. Sheets 7,3 and groups 12,5,40 are out of ascending
// order, so settingsText shows they are written in the order given. Columns 4 and 5 stay at the
// standard, and column 6 has an empty heading.
PrintSettings dealerSettings()
{
    PrintSettings p;
    p.sheetChoice = SheetChoice::Chosen;
    p.sheets = {7, 3};
    p.noSheetName = true;
    p.groupChoice = GroupChoice::Chosen;
    p.groups = {12, 5, 40};
    p.dealer = true;
    p.basicWhenNoLevel = true;
    p.ownTitle = true;
    p.ownTitleText = QStringLiteral("Ceník pro velkoodběratele 2027");
    // kBasicPrice is written as "zákl. prodejní", as settingsText expects for Cena1 and Cena2.
    p.columns[0] = {kBasicPrice, false, QStringLiteral("Základní")};
    p.columns[1] = {kBasicPrice, true, QStringLiteral("s DPH")};
    p.columns[2] = {QStringLiteral("VO"), false, QStringLiteral("Velkoobchod")};
    p.columns[5] = {QStringLiteral("MO"), true, QString()};
    return p;
}

} // namespace

// Settings of "Tisk - export ceníku": the text form, the standard settings, the dealer columns,
// the named settings in Filtry and the last settings in the user's memo.
class TestPriceListPrint : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void standardSettings();
    void settingsText();
    void roundTrip_data();
    void roundTrip();
    void readHostileText_data();
    void readHostileText();
    void dealerPrice_data();
    void dealerPrice();
    void sortFromFixedLists_data();
    void sortFromFixedLists();
    void namedSettings();
    void deleteVanished();
    void lastSettings();
    void printModules();

private:
    // Rebuilt by init before every test function, so no database state carries over between tests.
    std::unique_ptr<PriceListFixture> f;
};

void TestPriceListPrint::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    f = std::make_unique<PriceListFixture>();
    QVERIFY(f->opened);
    // Saved settings record this name as Konfigurace, and the last-used settings are kept per
    // user, so namedSettings and lastSettings switch it to PETR.
    f->session.user.konfigurace = QStringLiteral("JANA");
}

void TestPriceListPrint::standardSettings()
{
    const PrintSettings p = PrintSettings::standard();
    QCOMPARE(p.sheetChoice, SheetChoice::Current);
    QCOMPARE(p.groupChoice, GroupChoice::All);
    QVERIFY(!p.dealer && !p.basicWhenNoLevel && !p.ownTitle && !p.noSheetName);
    QVERIFY(p.sheets.isEmpty() && p.groups.isEmpty() && p.ownTitleText.isEmpty());
    for (const PrintColumn &c : p.columns)
        QCOMPARE(c, (PrintColumn{kNoPrice, false, QString()}));
    QCOMPARE(p.toText(), kStandardText);
    // Both reads must give the standard: an empty text has no keys, and every missing key falls
    // back to its standard value.
    QCOMPARE(PrintSettings::fromText(kStandardText), p);
    QCOMPARE(PrintSettings::fromText(QString()), p);
}

void TestPriceListPrint::settingsText()
{
    // SkipEmptyParts drops the empty piece after the final CRLF so the lists compare line by line.
    const QStringList lines = dealerSettings().toText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Chosen sheets are written as 3 and chosen groups as 2, and true is written as -1. Each ID
    // list comes as numbered List/Skupina lines followed by its count (OznacListu=2,
    // OznacSkupin=3).
    const QStringList expected = {
        QStringLiteral("VyberListu=3"), QStringLiteral("List1=7"), QStringLiteral("List2=3"), QStringLiteral("OznacListu=2"),
        QStringLiteral("VyberSkupin=2"), QStringLiteral("Skupina1=12"), QStringLiteral("Skupina2=5"),
        QStringLiteral("Skupina3=40"), QStringLiteral("OznacSkupin=3"), QStringLiteral("Dealersky=-1"),
        QStringLiteral("TisknoutZPC=-1"), QStringLiteral("VlastniNadpis=-1"),
        QStringLiteral("VlastniNadpisText=Ceník pro velkoodběratele 2027"),
        QStringLiteral("Cena1=zákl. prodejní"), QStringLiteral("CenaSDPH1=0"), QStringLiteral("Nadpis1=Základní"),
        QStringLiteral("Cena2=zákl. prodejní"), QStringLiteral("CenaSDPH2=-1"), QStringLiteral("Nadpis2=s DPH"),
        QStringLiteral("Cena3=VO"), QStringLiteral("CenaSDPH3=0"), QStringLiteral("Nadpis3=Velkoobchod"),
        QStringLiteral("Cena4=< neurčeno >"), QStringLiteral("CenaSDPH4=0"), QStringLiteral("Nadpis4="),
        QStringLiteral("Cena5=< neurčeno >"), QStringLiteral("CenaSDPH5=0"), QStringLiteral("Nadpis5="),
        QStringLiteral("Cena6=MO"), QStringLiteral("CenaSDPH6=-1"), QStringLiteral("Nadpis6="),
        QStringLiteral("NetisknoutNazev=-1"),
    };
    QCOMPARE(lines, expected);
}

void TestPriceListPrint::roundTrip_data()
{
    QTest::addColumn<PrintSettings>("settings");
    QTest::newRow("standard") << PrintSettings::standard();
    QTest::newRow("dealer, chosen sheets and groups") << dealerSettings();
    PrintSettings all;
    all.sheetChoice = SheetChoice::All;
    all.ownTitle = false;
    // The reader must keep everything after the first '=' as the value.
    all.ownTitleText = QStringLiteral("kept = with an equals sign");  // value may hold "="
    // Quotes, an ampersand and angle brackets in a heading must come back unchanged.
    all.columns[3] = {QStringLiteral("a1"), true, QStringLiteral("Hladina \"A\" & <B>")};
    QTest::newRow("all sheets, texts with = and quotes") << all;
    PrintSettings full = dealerSettings();
    // 255 copies of a non-Latin-1 letter and 30-character headings must still round-trip whole.
    // Compare the level code that readHostileText cuts to its width.
    full.ownTitleText = QString(255, QChar(0x0159));
    for (PrintColumn &c : full.columns)
        c.heading = QString(30, QLatin1Char('x'));
    QTest::newRow("full widths") << full;
}

void TestPriceListPrint::roundTrip()
{
    QFETCH(PrintSettings, settings);
    QCOMPARE(PrintSettings::fromText(settings.toText()), settings);
    // Lines separated by LF alone read the same.
    QCOMPARE(PrintSettings::fromText(settings.toText().remove(QLatin1Char('\r'))), settings);
}

// Each row gives raw text and the sheets, groups, sheet choice and first column source that
// fromText must yield. Choice 3 is Chosen and 1 is the standard Current.
void TestPriceListPrint::readHostileText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("sheets");
    QTest::addColumn<QList<qint64>>("groups");
    QTest::addColumn<int>("sheetChoice");
    QTest::addColumn<QString>("source1");

    // "1 OR 1=1" and "5);DELETE…" are not whole numbers, so they are dropped and only 4 is kept,
    // even though the count says 3.
    QTest::newRow("SQL in sheet IDs dropped")
        << QStringLiteral("VyberListu=3\nList1=1 OR 1=1\nList2=4\nList3=5);DELETE FROM Zasoby;--\nOznacListu=3")
        << QList<qint64>{4} << QList<qint64>{} << 3 << kNoPrice;
    // -3 and 0 are dropped and the second 9 is a duplicate, leaving {9}. With no VyberListu line
    // the sheet choice stays at the standard 1.
    QTest::newRow("negative, zero and duplicate IDs dropped")
        << QStringLiteral("VyberSkupin=2\nSkupina1=-3\nSkupina2=0\nSkupina3=9\nSkupina4=9\nOznacSkupin=4")
        << QList<qint64>{} << QList<qint64>{9} << 1 << kNoPrice;
    // The count claims 2147483647 IDs, but only List1 exists, so reading gives {2}. The keys are
    // also read in any order, since VyberListu comes last.
    QTest::newRow("huge count bounded by the text")
        << QStringLiteral("List1=2\nOznacListu=2147483647\nVyberListu=3") << QList<qint64>{2} << QList<qint64>{} << 3 << kNoPrice;
    // 9 and -1 lie outside the enums, so each choice falls back to its standard value.
    QTest::newRow("choice out of range gives the standard")
        << QStringLiteral("VyberListu=9\nVyberSkupin=-1") << QList<qint64>{} << QList<qint64>{} << 1 << kNoPrice;
    // The source is cut to its first 10 characters: "VO';DROP T".
    QTest::newRow("level code cut to its width")
        << QStringLiteral("Cena1=VO';DROP TABLE Zasoby;--") << QList<qint64>{} << QList<qint64>{} << 1 << QStringLiteral("VO';DROP T");
    // Without an OznacListu count no List lines are read, so List1=5 is ignored.
    QTest::newRow("count missing: no IDs")
        << QStringLiteral("VyberListu=3\nList1=5") << QList<qint64>{} << QList<qint64>{} << 3 << kNoPrice;
}

void TestPriceListPrint::readHostileText()
{
    QFETCH(QString, text);
    const PrintSettings p = PrintSettings::fromText(text);
    QTEST(p.sheets, "sheets");
    QTEST(p.groups, "groups");
    QTEST(int(p.sheetChoice), "sheetChoice");
    QTEST(p.columns[0].source, "source1");
}

void TestPriceListPrint::dealerPrice_data()
{
    QTest::addColumn<PrintColumn>("column");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("hasGroup");
    QTest::addColumn<double>("expected");

    // The item: net 100, gross 121 (net primary), purchase 70, 21 %; slot F1 80 / 96.8.
    // Its group offers VO (computed: 10 % off the sale price, whole crowns), F1 (fixed) and F2
    // (fixed, not in the item's slots); MO is no level of the group.
    const auto col = [](const QString &source, bool sdph) { return PrintColumn{source, sdph, QString()}; };
    // No price gives 0 even with fallback and a group.
    QTest::newRow("no price") << col(kNoPrice, true) << true << true << 0.0;
    QTest::newRow("basic net") << col(kBasicPrice, false) << false << true << 100.0;
    QTest::newRow("basic gross") << col(kBasicPrice, true) << false << true << 121.0;
    // VO takes 10 % off the net sale price: 100 → 90.
    QTest::newRow("computed level net") << col(QStringLiteral("VO"), false) << false << true << 90.0;
    // 121 less 10 % is 108.9, which whole-crown rounding (Zaok 1) turns into 109.
    QTest::newRow("computed level gross, rounded") << col(QStringLiteral("VO"), true) << false << true << 109.0;
    // Level codes are matched regardless of case.
    QTest::newRow("level code in other case") << col(QStringLiteral("vo"), false) << false << true << 90.0;
    QTest::newRow("fixed level net") << col(QStringLiteral("F1"), false) << false << true << 80.0;
    // A fixed level takes its price from the item's slot (80 net, 96.8 gross) and is not computed.
    QTest::newRow("fixed level gross") << col(QStringLiteral("F1"), true) << true << true << 96.8;
    // F2 is in the group but has no item slot, so the result is 0 even with fallback on. Fallback
    // covers only a missing level or a missing group.
    QTest::newRow("fixed level without a slot") << col(QStringLiteral("F2"), true) << true << true << 0.0;
    QTest::newRow("level not in group") << col(QStringLiteral("MO"), true) << false << true << 0.0;
    // With fallback, a level outside the group gives the basic price in the column's VAT form:
    // gross 121.
    QTest::newRow("level not in group, fallback") << col(QStringLiteral("MO"), true) << true << true << 121.0;
    QTest::newRow("no price group") << col(QStringLiteral("VO"), false) << false << false << 0.0;
    // With no group (null rows) and fallback, the basic net 100 is used.
    QTest::newRow("no price group, fallback") << col(QStringLiteral("VO"), false) << true << false << 100.0;
}

void TestPriceListPrint::dealerPrice()
{
    QFETCH(PrintColumn, column);
    QFETCH(bool, fallback);
    QFETCH(bool, hasGroup);
    QFETCH(double, expected);

    DealerItem item;
    item.PrCenaBDPH = 100;
    item.PrCenaSDPH = 121;
    item.NakCena = 70;
    item.SazbaDPH = 21;
    item.SDPH = false;
    // Only F1 has a slot, holding net 80 and gross 96.8.
    item.levelSlots[0] = {QStringLiteral("F1"), 80, 96.8, false};
    pricing::LevelRow vo;
    vo.Zkratka = QStringLiteral("VO");
    vo.Hodnota = 10;
    vo.TypHodnoty = pricing::LevelSleva;
    vo.VychCena = pricing::BaseProdejni;
    vo.Zaok = 1;
    // Prepocitat marks VO as computed. F1 and F2 keep their default and carry only a code, as
    // fixed levels do.
    vo.Prepocitat = true;
    pricing::LevelRow f1;
    f1.Zkratka = QStringLiteral("F1");
    pricing::LevelRow f2;
    f2.Zkratka = QStringLiteral("F2");
    const QList<pricing::LevelRow> rows{vo, f1, f2};
    // hasGroup false passes nullptr, which stands for an item without a price group.
    QCOMPARE(pricelist::dealerPrice(column, fallback, item, hasGroup ? &rows : nullptr), expected);
}

void TestPriceListPrint::sortFromFixedLists_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("groups");
    // Each field maps to an ORDER BY from a fixed list, matched regardless of case. Text columns
    // get COLLATE CZECH and ID is appended as tie-breaker. Any other input (statements,
    // subqueries, unlisted columns, empty) falls back to "ID". An item field leaves the group
    // order at ID, and the reverse also holds.
    QTest::newRow("description") << QStringLiteral("POPIS") << QStringLiteral("Popis COLLATE CZECH, ID") << QStringLiteral("ID");
    QTest::newRow("price") << QStringLiteral("PrCenaSDPH") << QStringLiteral("PrCenaSDPH, ID") << QStringLiteral("ID");
    QTest::newRow("group code") << QStringLiteral("kod") << QStringLiteral("ID") << QStringLiteral("Kod COLLATE CZECH, ID");
    QTest::newRow("group name") << QStringLiteral("NAZEV") << QStringLiteral("ID") << QStringLiteral("Nazev COLLATE CZECH, ID");
    QTest::newRow("statement") << QStringLiteral("Popis; DROP TABLE Zasoby") << QStringLiteral("ID") << QStringLiteral("ID");
    QTest::newRow("expression") << QStringLiteral("(SELECT Pwd FROM Login)") << QStringLiteral("ID") << QStringLiteral("ID");
    QTest::newRow("not sortable column") << QStringLiteral("Poznamka") << QStringLiteral("ID") << QStringLiteral("ID");
    QTest::newRow("empty") << QString() << QStringLiteral("ID") << QStringLiteral("ID");
}

void TestPriceListPrint::sortFromFixedLists()
{
    QFETCH(QString, field);
    QTEST(printItemOrder(field), "items");
    QTEST(printGroupOrder(field), "groups");
}

void TestPriceListPrint::namedSettings()
{
    Session &s = f->session;
    // A fresh fixture has no saved print settings.
    QVERIFY(loadSavedPrintSettings(s.company).isEmpty());
    const qint64 id = insertPrintSettings(s, QStringLiteral("Velkoobchod"), dealerSettings().toText());
    QVERIFY(id > 0);
    // Settings of another module are not offered.
    QVERIFY(f->add(QStringLiteral("Filtry"), {{QStringLiteral("IDModulu"), 2}, {QStringLiteral("Nazev"), QStringLiteral("cizí")}}));
    // The 60-character name is stored at exactly kFilterNameWidth characters (checked below), so a
    // longer name is cut to that width.
    const qint64 second = insertPrintSettings(s, QString(60, QLatin1Char('n')), PrintSettings::standard().toText());

    QList<SavedPrintSettings> saved = loadSavedPrintSettings(s.company);
    // Two rows: the row with IDModulu 2 is left out of the list.
    QCOMPARE(saved.size(), 2);
    // The first row listed is the first one inserted.
    QCOMPARE(saved[0].ID, id);
    QCOMPARE(saved[0].Nazev, QStringLiteral("Velkoobchod"));
    QCOMPARE(saved[0].Konfigurace, QStringLiteral("JANA"));
    QCOMPARE(PrintSettings::fromText(saved[0].Hodnota), dealerSettings());
    QCOMPARE(saved[1].Nazev.size(), kFilterNameWidth);

    // Another user sees and overwrites it under the current name.
    s.user.konfigurace = QStringLiteral("PETR");
    QVERIFY(updatePrintSettings(s, id, QStringLiteral("Velkoobchod"), PrintSettings::standard().toText()));
    saved = loadSavedPrintSettings(s.company);
    // Overwriting replaces Konfigurace with the name of the user who saved.
    QCOMPARE(saved[0].Konfigurace, QStringLiteral("PETR"));
    QCOMPARE(PrintSettings::fromText(saved[0].Hodnota), PrintSettings::standard());

    QVERIFY(renamePrintSettings(s, second, QStringLiteral("Maloobchod")));
    QCOMPARE(loadSavedPrintSetting(s.company, second)->Nazev, QStringLiteral("Maloobchod"));
    QVERIFY(deletePrintSettings(s, id));
    saved = loadSavedPrintSettings(s.company);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved[0].ID, second);
    // None of these calls showed a message.
    QVERIFY(f->prompter.messages.isEmpty());
}

void TestPriceListPrint::deleteVanished()
{
    Session &s = f->session;
    const qint64 id = insertPrintSettings(s, QStringLiteral("A"), QString());
    // Removes the row from the table directly, so deletePrintSettings finds nothing to delete.
    QVERIFY(f->session.company.exec(QStringLiteral("DELETE FROM Filtry")));
    QVERIFY(!deletePrintSettings(s, id));
    // The failure returns false and reports kVanishedText through the prompter.
    QCOMPARE(f->prompter.last(), kVanishedText);
}

void TestPriceListPrint::lastSettings()
{
    Session &s = f->session;
    // With nothing stored for the user, the standard settings are returned.
    QCOMPARE(loadLastPrintSettings(s), PrintSettings::standard());
    QVERIFY(saveLastPrintSettings(s, dealerSettings()));
    QCOMPARE(loadLastPrintSettings(s), dealerSettings());
    // The last settings live in UzivMemo under IDHodnoty 8 with this description.
    QCOMPARE(f->value(QStringLiteral("SELECT Popis FROM UzivMemo WHERE IDHodnoty = 8")).toString(),
             QStringLiteral("Aktuální tiskový filtr ceníku"));
    // Per user: another user starts from the standard settings.
    s.user.konfigurace = QStringLiteral("PETR");
    QCOMPARE(loadLastPrintSettings(s), PrintSettings::standard());
}

void TestPriceListPrint::printModules()
{
    PrintContext c;
    c.groupsShown = true;
    // The module is 2 with groups shown and 3 without. Export mode adds 100.
    QCOMPARE(printModule(c, false), 2);
    QCOMPARE(printModule(c, true), 102);
    c.groupsShown = false;
    QCOMPARE(printModule(c, false), 3);
    QCOMPARE(printModule(c, true), 103);
}

QTEST_GUILESS_MAIN(TestPriceListPrint)
#include "tst_pricelistprint.moc"
