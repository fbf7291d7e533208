/*
 * Checks the offer rules that work on item lists and templates: bulk changes of Sleva, Marze and
 * Rabat, VAT rates, the discount that reaches a wanted total, price refresh from the price list,
 * template codes and deletion, and the identifier breakdown. The rules that take only items run on
 * lists built by the local item and heading helpers. Price refresh, templates and deletion need an
 * OffersFixture and its database session, and init skips every test when no server is available.
 * Prompts go to a ScriptedPrompter, whose last text and scripted answers the tests read.
 */
#include "TestServer.h"
#include "OffersFixture.h"
#include "core/locks/RecordLock.h"
#include "offers/BulkOperations.h"
#include "offers/IdentifierBreakdown.h"
#include "offers/ItemCalculation.h"
#include "offers/OfferList.h"
#include "offers/OfferTotals.h"
#include "offers/PriceListSource.h"
#include "offers/Templates.h"

#include <QtTest>

using namespace offers;

namespace {

// An ordinary item with a net selling price, quantity 1, 21 %.
OfferItem item(const QString &popis, double price, double purchase = 0)
{
    OfferItem i;
    i.Popis = popis;
    i.ProdCena = price;
    i.NakCena = purchase;
    i.SazbaDPH = 21;
    i.PocetMJ = 1;
    // valueChanged on ProdCena fills the sums derived from the price before the item is returned,
    // so tests can compare them at once: with price 100 and 21 % the gross sum is 121, as the
    // breakdown test shows.
    valueChanged(i, ItemField::ProdCena);
    return i;
}

// A heading item carries only Popis and Nadpisova; bulkValues checks that the rules leave its
// Sleva at 0.
OfferItem heading(const QString &popis)
{
    OfferItem i;
    i.Popis = popis;
    i.Nadpisova = true;
    return i;
}

} // namespace

// Registers the two enums with the meta-type system so that QTest::addColumn and QFETCH can carry
// them.
Q_DECLARE_METATYPE(offers::BulkField)
Q_DECLARE_METATYPE(offers::BulkMode)

class TestOfferRules : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function, so each one is skipped rather than failed when the
    // test server is absent.
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    void bulkValues_data();
    void bulkValues();
    void zeroPurchasePrice();
    void clearingMarginAsksFirst();
    void vatRates();
    void discountForTotal_data();
    void discountForTotal();
    void wantedTotalStoredDiscount_data();
    void wantedTotalStoredDiscount();
    void belowFixedItemsWarning();
    void priceRefresh();
    void priceRefreshOwnLevels();
    void templates();
    void templateCodes();
    void templateDeletion();
    void breakdown();
};

void TestOfferRules::bulkValues_data()
{
    QTest::addColumn<BulkField>("field");
    QTest::addColumn<BulkMode>("mode");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("markFirst");
    QTest::addColumn<QList<double>>("expected");  // the field on the three ordinary items

    // Items: A (discount 10, margin 20), B (same), locked C (same).
    QTest::newRow("discount set on all") << BulkField::Sleva << BulkMode::Set << 7.0 << false
                                         << QList<double>{7, 7, 10};
    // Add adds to each item's own value, 10 + 5 = 15, while the locked C keeps 10.
    QTest::newRow("discount added") << BulkField::Sleva << BulkMode::Add << 5.0 << false << QList<double>{15, 15, 10};
    QTest::newRow("margin added") << BulkField::Marze << BulkMode::Add << 5.0 << false << QList<double>{25, 25, 20};
    // Clear ignores the value 3 and sets 0.
    QTest::newRow("discount cleared") << BulkField::Sleva << BulkMode::Clear << 3.0 << false
                                      << QList<double>{0, 0, 10};
    // Once an item is marked only the marked items change, so B stays at 10.
    QTest::newRow("only the marked item") << BulkField::Sleva << BulkMode::Set << 30.0 << true
                                          << QList<double>{30, 10, 10};
    // A negative value is taken as it is, giving -10 on A and B.
    QTest::newRow("surcharge") << BulkField::Sleva << BulkMode::Set << -10.0 << false << QList<double>{-10, -10, 10};
}

void TestOfferRules::bulkValues()
{
    QFETCH(BulkField, field);
    QFETCH(BulkMode, mode);
    QFETCH(double, value);
    QFETCH(bool, markFirst);
    QFETCH(QList<double>, expected);
    QList<OfferItem> items;
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        OfferItem i = item(name, 100, 80);
        i.Marze = 20;
        i.Sleva = 10;
        recalculateSilently(i, SilentKind::Margin);
        items << i;
    }
    // C is locked through IgnorHr.
    items[2].IgnorHr = true;
    // Inserting the heading at index 1 leaves the ordinary items at 0, 2 and 3, the indices the
    // ordinary list below uses.
    items.insert(1, heading(QStringLiteral("Nadpis")));
    items[0].marked = markFirst;
    // Copy of the locked item taken before the change, so its PCBDPHPOL can be compared
    // afterwards.
    const OfferItem locked = items[3];

    // An empty returned list means no item was skipped with a note.
    QVERIFY(applyBulkValue(items, field, mode, value).isEmpty());
    const QList<int> ordinary = {0, 2, 3};
    for (int k = 0; k < 3; ++k) {
        const OfferItem &i = items[ordinary[k]];
        QCOMPARE(field == BulkField::Sleva ? i.Sleva : i.Marze, expected[k]);
    }
    // Each changed item is recalculated: the price after discount follows the discount.
    QCOMPARE(items[0].ProdCenaPo, pricing::Zaokrouhli(4, items[0].ProdCena * (1 - items[0].Sleva / 100)));
    QCOMPARE(items[3].PCBDPHPOL, locked.PCBDPHPOL);
    // The heading keeps Sleva 0 even when Set or Add would have changed it.
    QVERIFY(items[1].Nadpisova && items[1].Sleva == 0);
}

void TestOfferRules::zeroPurchasePrice()
{
    QList<OfferItem> items = {item(QStringLiteral("Bez nákupu"), 100, 0), item(QStringLiteral("S nákupem"), 100, 50)};
    // Margin: the item without purchase price is left alone and listed.
    QCOMPARE(applyBulkValue(items, BulkField::Marze, BulkMode::Set, 50), QStringList{QStringLiteral("• Bez nákupu")});
    QCOMPARE(items[0].ProdCena, 100.0);
    // Marze 50 on purchase price 50 gives 50 + 50 % of 50 = 75.
    QCOMPARE(items[1].ProdCena, 75.0);
    // Clearing the rabat is not refused: the selling price becomes the purchase price, 0.
    QVERIFY(applyBulkValue(items, BulkField::Rabat, BulkMode::Clear, 0).isEmpty());
    QCOMPARE(items[0].ProdCena, 0.0);
    // Clearing Rabat sets ProdCena to NakCena: 0 for the first item, 50 for the second.
    QCOMPARE(items[1].ProdCena, 50.0);
}

void TestOfferRules::clearingMarginAsksFirst()
{
    ScriptedPrompter p;
    QList<OfferItem> items = {item(QStringLiteral("A"), 100, 50)};
    // While answers is empty the warning is shown, and bulkChange returns false without touching
    // ProdCena.
    QVERIFY(!bulkChange(p, items, BulkField::Marze, BulkMode::Clear, 0));
    QCOMPARE(items[0].ProdCena, 100.0);
    QCOMPARE(p.last(), QStringLiteral("Varování - vynulování marže způsobí nastavení prodejních cen na hodnoty cen "
                                      "nákupních. Pokračovat ?"));
    // A scripted yes lets the same call clear Marze, which brings ProdCena down to the purchase
    // price of 50.
    p.answers = {true};
    QVERIFY(bulkChange(p, items, BulkField::Marze, BulkMode::Clear, 0));
    QCOMPARE(items[0].ProdCena, 50.0);
}

void TestOfferRules::vatRates()
{
    OfferHeader h;
    h.SazDPHZakl = 21;
    h.SazDPHSniz = 15;
    // Rate 0 counts as an offer rate as well as SazDPHZakl and SazDPHSniz; 21.0000001 shows that
    // the comparison allows a tiny floating-point difference.
    QVERIFY(isOfferRate(h, 0));
    QVERIFY(isOfferRate(h, 15));
    QVERIFY(isOfferRate(h, 21.0000001));
    QVERIFY(!isOfferRate(h, 10));

    QList<OfferItem> items = {item(QStringLiteral("A"), 100), item(QStringLiteral("B"), 100)};
    items[1].IgnorHr = true;
    // applyVatRate passes over IgnorHr items, so B keeps 21.
    applyVatRate(items, 15);
    QCOMPARE(items[0].SazbaDPH, 15.0);
    QCOMPARE(items[0].PCSDPHPOL, 115.0);  // the net selling price stays
    QCOMPARE(items[1].SazbaDPH, 21.0);
}

void TestOfferRules::discountForTotal_data()
{
    QTest::addColumn<bool>("unmarkedItem");
    QTest::addColumn<double>("wanted");
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("total");
    // 1 000 marked (with a discount of 5 %), 500 locked and, in some rows, 700 unmarked: only the
    // marked item takes the discount.
    QTest::newRow("1 300 net") << false << 1300.0 << true << int(WantedTotal::Reached) << 20.0 << 1300.0;
    // With C (700) unmarked and so fixed, 1 900 − 500 − 700 = 700 is left for A, giving Sleva 30.
    QTest::newRow("unmarked item stays") << true << 1900.0 << true << int(WantedTotal::Reached) << 30.0 << 1900.0;
    // 2 400 − 1 200 leaves 1 200 for A, more than its 1 000, so Sleva becomes −20.
    QTest::newRow("above the total: surcharge") << true << 2400.0 << true << int(WantedTotal::Reached) << -20.0
                                                << 2400.0;
    // With net false the wanted 2 420 is gross, which at 21 % is 2 000 net, so A takes 800 and
    // Sleva 20.
    QTest::newRow("wanted gross") << true << 2420.0 << false << int(WantedTotal::Reached) << 20.0 << 2000.0;
    // The fixed items already sum to 1 200, leaving nothing for A: the result is BelowFixedSum,
    // A's Sleva is reset to 0 and the net total returns to 2 200.
    QTest::newRow("below the fixed items: the discount stays cleared")
        << true << 1200.0 << true << int(WantedTotal::BelowFixedSum) << 0.0 << 2200.0;
}

void TestOfferRules::discountForTotal()
{
    QFETCH(bool, unmarkedItem);
    QFETCH(double, wanted);
    QFETCH(bool, net);
    QFETCH(int, result);
    QFETCH(double, discount);
    QFETCH(double, total);
    QList<OfferItem> items = {item(QStringLiteral("A"), 1000), item(QStringLiteral("B"), 500)};
    if (unmarkedItem)
        items << item(QStringLiteral("C"), 700);
    items[0].Sleva = 5;
    // A is priced with its 5 % before the call, so the starting state already carries a discount.
    recalculateSilently(items[0], SilentKind::Price);
    items[0].marked = true;
    items[1].IgnorHr = true;
    // The result is compared as int because the data column holds int.
    QCOMPARE(int(offers::discountForTotal(items, wanted, net)), result);
    QCOMPARE(items[0].Sleva, discount);
    QCOMPARE(computeTotals(items, false, true).net, total);

    // Nothing to take a discount: every item locked.
    for (OfferItem &i : items)
        i.IgnorHr = true;
    QCOMPARE(offers::discountForTotal(items, wanted, net), WantedTotal::NoVariableSum);
}

void TestOfferRules::wantedTotalStoredDiscount_data()
{
    QTest::addColumn<QList<double>>("prices");
    QTest::addColumn<QList<int>>("quantities");
    QTest::addColumn<double>("wanted");
    QTest::addColumn<bool>("net");
    QTest::addColumn<double>("discount");
    // The net sum is 1 000; 777.77 / 1 000 needs a discount of 22.223 %, stored as 22.22.
    QTest::newRow("thirds, net") << QList<double>{333.33, 333.33, 333.34} << QList<int>{1, 1, 1} << 777.77 << true
                                 << 22.22;
    // Net is 125.30 + 3 748.50 + 14.35 = 3 888.15; 3 456.78 / 3 888.15 needs 11.094 %, stored as
    // 11.09.
    QTest::newRow("odd quantities, net") << QList<double>{17.9, 1249.5, 0.35} << QList<int>{7, 3, 41} << 3456.78
                                         << true << 11.09;
    // Net is 299.97 + 2 469.12 = 2 769.09, about 3 350.60 gross at 21 %; 2 999.99 / 3 350.60 needs
    // 10.46 %.
    QTest::newRow("gross") << QList<double>{99.99, 1234.56} << QList<int>{3, 2} << 2999.99 << false << 10.46;
    // Net 345.60 must grow to 400.01, about 15.74 % more, so the discount is −15.74.
    QTest::newRow("surcharge") << QList<double>{12.34, 56.78} << QList<int>{5, 5} << 400.01 << true << -15.74;
}

// The discount reaching a wanted total is stored at 2 places, and the items are priced with
// exactly that discount: a later recalculation of any of them changes nothing.
void TestOfferRules::wantedTotalStoredDiscount()
{
    QFETCH(QList<double>, prices);
    QFETCH(QList<int>, quantities);
    QFETCH(double, wanted);
    QFETCH(bool, net);
    QFETCH(double, discount);
    QList<OfferItem> items;
    for (int i = 0; i < prices.size(); ++i) {
        OfferItem it = item(QStringLiteral("P%1").arg(i), prices[i]);
        // Quantity is set after item() has priced the item, so recalculateSilently with Price must
        // bring the sums up to date.
        it.PocetMJ = quantities[i];
        recalculateSilently(it, SilentKind::Price);
        items << it;
    }
    // found receives the discount through the optional pointer.
    double found = 0;
    QCOMPARE(offers::discountForTotal(items, wanted, net, &found), WantedTotal::Reached);
    QCOMPARE(found, discount);
    const OfferTotals before = computeTotals(items, false, true);
    for (OfferItem &it : items) {
        // No item is marked, yet every item ends with the same Sleva, so with no marks every
        // unlocked item takes the discount.
        QCOMPARE(it.Sleva, discount);
        const OfferItem stored = it;
        // Recalculating with the stored discount must reproduce every stored sum, which holds only
        // if the items were priced with exactly the rounded discount.
        recalculateSilently(it, SilentKind::Price);
        QCOMPARE(it.ProdCenaPo, stored.ProdCenaPo);
        QCOMPARE(it.PCBDPHPOL, stored.PCBDPHPOL);
        QCOMPARE(it.PCSDPHPOL, stored.PCSDPHPOL);
        QCOMPARE(it.ZiskPol, stored.ZiskPol);
    }
    const OfferTotals after = computeTotals(items, false, true);
    QCOMPARE(after.net, before.net);
    QCOMPARE(after.gross, before.gross);
    // A few hundredths off the wanted total at most.
    QVERIFY(qAbs((net ? after.net : after.gross) - wanted) < 0.5);
}

void TestOfferRules::belowFixedItemsWarning()
{
    // The BelowFixedSum message ends with the note that earlier discounts were cleared; the
    // NoVariableSum message does not mention it.
    QVERIFY(wantedTotalMessage(WantedTotal::BelowFixedSum)
                .endsWith(QStringLiteral("Upozornění: na všech položkách, které měly vstoupit do výpočtu byla "
                                         "předchozí sleva vynulována.")));
    QVERIFY(!wantedTotalMessage(WantedTotal::NoVariableSum).contains(QStringLiteral("vynulována")));
}

void TestOfferRules::priceRefresh()
{
    OffersFixture f;
    QVERIFY(f.opened);
    // The price expected at level VO is read from card 5, where levelIndex finds VO among the
    // card's levels.
    const std::optional<PriceListRow> mat = readPriceListRow(f.session.company, 5);
    QVERIFY(mat);
    const LevelChoice vo = mat->levels[levelIndex(mat->levels, QStringLiteral("VO"))];

    QList<OfferItem> items;
    // Items come from cards 5, 1 and 2, each priced at the basic level (empty name) and given
    // NakCena 1, so a refresh that rewrote the purchase price would show.
    for (qint64 id : {5, 1, 2}) {
        OfferItem i = itemFromPriceList(*readPriceListRow(f.session.company, id));
        priceAtLevel(i, *readPriceListRow(f.session.company, id), QString());
        i.NakCena = 1;
        items << i;
    }
    // Item 2 is locked; a copy of item 0 pointed at card 9999 and a heading, which adds no note,
    // complete the list.
    items[2].IgnorHr = true;
    OfferItem gone = items[0];
    gone.CisloKarty = 9999;
    gone.Popis = QStringLiteral("Zrušená položka");
    items << gone << heading(QStringLiteral("Nadpis"));

    // The level is found without regard to case and kept as written on the card.
    const RefreshResult r = refreshPrices(f.session, items, QStringLiteral("vo"), false, true);
    QCOMPARE(r.refreshed, 1);
    QCOMPARE(items[0].CenHladina, QStringLiteral("vo"));
    QCOMPARE(items[0].ProdCena, vo.SDPH ? vo.gross : vo.net);
    QCOMPARE(items[0].NakCena, 1.0);  // the offer level keeps the purchase price
    QCOMPARE(r.notes, (QStringList{
                          QStringLiteral("• Ochranná fólie na podlahu 4x5 m (ID 1) - hladina \"vo\" na položce v ceníku "
                                         "neexistuje"),
                          QStringLiteral("• Pytle na suť 60x100 cm, 10 ks (ID 2) - položka je uzamčena"),
                          QStringLiteral("• Zrušená položka (ID 9999) - položka v ceníku již neexistuje"),
                      }));

    // Without a level every item takes the basic price and no level.
    items[0].marked = true;
    // With an empty level, items 0 and 1 both take the basic price; with the fifth argument true
    // the mark on item 0 does not limit the refresh.
    QCOMPARE(refreshPrices(f.session, items, QString(), false, true).refreshed, 2);
    QCOMPARE(items[0].CenHladina, QString());
    QCOMPARE(items[0].ProdCena, mat->levels[0].SDPH ? mat->levels[0].gross : mat->levels[0].net);
    QVERIFY(items[0].marked);  // the marks stay

    // With items marked the menu commands refresh only those.
    items[0].CenHladina = QStringLiteral("VO");
    items[1].ProdCena = 5;
    // With the fifth argument false and item 0 marked, only item 0 is refreshed, so item 1 keeps
    // the ProdCena of 5 set just before.
    QCOMPARE(refreshPrices(f.session, items, QStringLiteral("VO"), false, false).refreshed, 1);
    QCOMPARE(items[1].ProdCena, 5.0);

    QList<OfferItem> none;
    // An empty list gives no notes.
    QVERIFY(refreshPrices(f.session, none, QString(), false, true).notes.isEmpty());
}

void TestOfferRules::priceRefreshOwnLevels()
{
    OffersFixture f;
    QVERIFY(f.opened);
    const std::optional<PriceListRow> row = readPriceListRow(f.session.company, 5);
    OfferItem i = itemFromPriceList(*row);
    // The item starts at level VO, with NakCena and SazbaDPH changed away from the card's values.
    priceAtLevel(i, *row, QStringLiteral("VO"));
    i.NakCena = 1;
    i.SazbaDPH = 15;
    QList<OfferItem> items = {i};
    // With the fourth argument true and an empty level, the item keeps its own level VO and takes
    // NakCena and SazbaDPH from the card, unlike priceRefresh, where NakCena stayed 1.
    QCOMPARE(refreshPrices(f.session, items, QString(), true, false).refreshed, 1);
    QCOMPARE(items[0].CenHladina, QStringLiteral("VO"));
    QCOMPARE(items[0].NakCena, row->NakCena);
    QCOMPARE(items[0].SazbaDPH, row->SazbaDPH);
}

void TestOfferRules::templates()
{
    OfferTemplate t;
    t.Nadpis = QStringLiteral("Cenová nabídka");
    t.TextPred = QStringLiteral("<p>Před</p>");
    t.AutoPlatnostDo = true;
    t.AutoPlatnostPocet = 14;
    OfferHeader h;
    h.DatVystaveni = QDate(2024, 3, 1);
    h.DatPlatnosti = QDate(2024, 12, 24);
    h.TextZa = QStringLiteral("<p>Za</p>");
    // AutoPlatnostDo with count 14 sets DatPlatnosti to DatVystaveni plus 14 days (1 March to 15
    // March), and TextZa takes the template's empty text, so it is cleared.
    applyTemplate(h, t);
    QCOMPARE(h.DatPlatnosti, QDate(2024, 3, 15));
    QCOMPARE(h.Nadpis, t.Nadpis);
    QCOMPARE(h.TextPred, t.TextPred);
    QCOMPARE(h.TextZa, QString());
    // Without the date rule the valid-until date stays.
    t.AutoPlatnostDo = false;
    h.DatPlatnosti = QDate(2024, 12, 24);
    applyTemplate(h, t);
    QCOMPARE(h.DatPlatnosti, QDate(2024, 12, 24));
}

void TestOfferRules::templateCodes()
{
    OffersFixture f;
    QVERIFY(f.opened);
    OfferTemplate t;
    t.Zkratka = QStringLiteral("  ");
    // A code made only of spaces is refused with a prompt, and KeepOpen is returned.
    QCOMPARE(saveTemplate(f.session, t, QString()), TemplateSave::KeepOpen);
    QCOMPARE(f.prompter.last(), QStringLiteral("Musíte zadat zkratku."));
    t.Zkratka = QStringLiteral(" std ");
    // " std " is trimmed and matched without regard to case against the existing STD, so it is
    // refused as taken.
    QCOMPARE(saveTemplate(f.session, t, QString()), TemplateSave::KeepOpen);
    QCOMPARE(f.prompter.last(), QStringLiteral("Zkratka \"std\" již v seznamu existuje, zadejte jinou."));
    t.Zkratka = QStringLiteral("NOVA");
    t.Nazev = QStringLiteral("Nová šablona");
    // Saving assigns t.ID, and the new template can then be found by its code written in lower
    // case.
    QCOMPARE(saveTemplate(f.session, t, QString()), TemplateSave::Saved);
    QVERIFY(t.ID > 0);
    QCOMPARE(findTemplate(f.session.company, QStringLiteral("nova"))->Nazev, QStringLiteral("Nová šablona"));

    // Editing without changing the code does not test it; changing it to a taken one does.
    std::optional<OfferTemplate> std = findTemplate(f.session.company, QStringLiteral("STD"));
    std->Nazev = QStringLiteral("Jiný název");
    // The third argument is the code the template had; when the code is unchanged it is not
    // checked against itself.
    QCOMPARE(saveTemplate(f.session, *std, QStringLiteral("STD")), TemplateSave::Saved);
    std->Zkratka = QStringLiteral("NOVA");
    // Changing the code to NOVA, now taken, is refused, and the stored Nazev is still the one from
    // the previous successful save.
    QCOMPARE(saveTemplate(f.session, *std, QStringLiteral("STD")), TemplateSave::KeepOpen);
    QCOMPARE(loadTemplate(f.session.company, std->ID)->Nazev, QStringLiteral("Jiný název"));
}

void TestOfferRules::templateDeletion()
{
    OffersFixture f;
    QVERIFY(f.opened);
    const qint64 id = findTemplate(f.session.company, QStringLiteral("SERVIS"))->ID;
    {
        // While another holder owns the record's lock at lockPath, deletion is refused with
        // kRecordInUseDeleteText; leaving the block releases that lock.
        LockHeldElsewhere other(lockPath(f.session, kTemplateTable, id));
        QVERIFY(other.ready());
        QVERIFY(!deleteTemplate(f.session, id));
        QCOMPARE(f.prompter.last(), kRecordInUseDeleteText);
    }
    // graded set to 1 for Module::Nabidky makes deletion refuse with kRefusalText; setting it back
    // to 0 lets it through.
    f.session.user.graded[size_t(Module::Nabidky)] = 1;
    QVERIFY(!deleteTemplate(f.session, id));
    QCOMPARE(f.prompter.last(), kRefusalText);
    f.session.user.graded[size_t(Module::Nabidky)] = 0;
    QVERIFY(deleteTemplate(f.session, id));
    QVERIFY(!loadTemplate(f.session.company, id));
    // Deleting an id that no longer exists gives kLostRecordText.
    QVERIFY(!deleteTemplate(f.session, id));
    QCOMPARE(f.prompter.last(), kLostRecordText);
}

void TestOfferRules::breakdown()
{
    QList<OfferItem> items = {item(QStringLiteral("A"), 100, 60), item(QStringLiteral("B"), 100, 60),
                              item(QStringLiteral("C"), 50, 10)};
    // "_a_B_" holds two codes between underscores; item C carries SKLADB.
    items[0].Identif = QStringLiteral("_a_B_");
    items[2].Identif = QStringLiteral("_SKLADB_");
    const QList<pricelist::Identifier> identifiers = {{1, QStringLiteral("A"), QStringLiteral("První"), false},
                                                      {2, QStringLiteral("SKLADB"), QStringLiteral("Sklad B"), true}};
    // Rows come one per code found on the items, a and then B, and B gets one though it is not
    // among identifiers; SKLADB, whose entry has true as its last field, gives no row.
    const QList<BreakdownRow> rows = identifierBreakdown(items, identifiers, true);
    QCOMPARE(rows.size(), 2);
    // The code keeps the case written on the item ("a"), while PopisIdent comes from entry A,
    // matched without regard to case.
    QCOMPARE(rows[0].ZkrIdent, QStringLiteral("a"));
    QCOMPARE(rows[0].PopisIdent, QStringLiteral("První"));
    QCOMPARE(rows[1].ZkrIdent, QStringLiteral("B"));
    // Both rows hold the full sums of item A alone (100 net, 121 gross, 60 purchase, 40 profit),
    // so an item with two codes counts whole under each of them.
    for (const BreakdownRow &r : rows) {
        QCOMPARE(r.ProdBDPH, 100.0);
        QCOMPARE(r.ProdSDPH, 121.0);
        QCOMPARE(r.NakCena, 60.0);
        QCOMPARE(r.Zisk, 40.0);
    }
    // Without the right to see purchase prices those sums stay 0.
    QCOMPARE(identifierBreakdown(items, identifiers, false)[0].NakCena, 0.0);

    // Item B now carries a too, and item C is marked beforehand.
    items[1].Identif = QStringLiteral("_b_a_");
    items[2].marked = true;
    markItemsWithIdentifiers(items, {QStringLiteral("A")});
    // Both items whose codes include a become marked and C loses its mark, so the call replaces
    // the marks rather than adding to them.
    QVERIFY(items[0].marked && items[1].marked && !items[2].marked);
}

QTEST_GUILESS_MAIN(TestOfferRules)
#include "tst_offerrules.moc"
