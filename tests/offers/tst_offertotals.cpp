/*
 * Tests offer totals by building OfferItem values in memory and checking what computeTotals,
 * storeTotals, markedSums, setCurrentRates and profitSign return. Each priced item comes from
 * ordinary(), which fills the derived item fields before the item is summed. Text and heading
 * items come from textItem(). Most tests pass their cases as data rows. Two tests open
 * OffersFixture and compare results with stored offer rows, and init() runs
 * KVINDAL_SKIP_WITHOUT_SERVER before every test function.
 */
#include "TestServer.h"
#include "OffersFixture.h"
#include "offers/ItemCalculation.h"
#include "offers/OfferTotals.h"
#include "pricelist/PriceArithmetic.h"

#include <QSqlQuery>
#include <QtTest>

using namespace offers;

namespace {

struct ItemInput
{
    // sdph is used only as a flag: any nonzero value sets SDPH. In the discount-100 case, a price
    // of 121 at rate 21 with quantity 2 gives a beforeGross of 242.
    double price, sdph, rate, qty, purchase, discount;
};

// Copies the inputs into an item and then runs valueChanged for ProdCena, so the per-line amounts
// and margin are derived just as they would be after a price edit. No caller passes a zaok other
// than 0.
OfferItem ordinary(const ItemInput &in, int zaok = 0)
{
    OfferItem item;
    item.ProdCena = in.price;
    item.SDPH = in.sdph != 0;
    item.SazbaDPH = in.rate;
    item.PocetMJ = in.qty;
    item.NakCena = in.purchase;
    item.Sleva = in.discount;
    item.Zaok = zaok;
    valueChanged(item, ItemField::ProdCena);
    return item;
}

// Exactly one of Nadpisova and Textova is set. Every price field keeps its default, so these items
// must add nothing to any total.
OfferItem textItem(const QString &text, bool heading)
{
    OfferItem item;
    item.Popis = text;
    item.Nadpisova = heading;
    item.Textova = !heading;
    return item;
}

struct Expected
{
    // Mirrors the OfferTotals fields. beforeNet and beforeGross are checked against
    // beforeDiscountNet and beforeDiscountGross, and classes is the expected number of VAT
    // classes.
    double net, vat, gross, purchase, profit, documentGross, documentNet, beforeNet, beforeGross, discountNet,
        discountGross;
    bool anyDiscount;
    int classes;
};

struct TotalsCase
{
    const char *name;
    QList<ItemInput> items;
    bool roundTotal;
    Expected out;
};

const QList<TotalsCase> &totalsCases()
{
    // The table is built once, on the first call, and both totals_data and totals index into it.
    // In the rounding rows only documentGross and documentNet become whole units, half away from
    // zero: 1234.5 gives 1235 and -10.5 gives -11, while gross keeps its hundredths. In the "net
    // rounded on its own" row, gross 1234.5 rounds to 1235 but net 1020.25 rounds to 1020, not to
    // 1235 minus the VAT.
    static const QList<TotalsCase> cases = {
        {"empty offer", {}, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, 0}},
        {"base and reduced rate equal: each item once",
         {{100, 0, 21, 1, 60, 0}, {200, 0, 21, 1, 150, 0}}, false,
         {300, 63, 363, 210, 90, 363, 300, 300, 363, 0, 0, false, 1}},
        {"rate 0 beside the base rate",
         {{100, 0, 0, 1, 0, 0}, {100, 0, 21, 1, 0, 0}}, false,
         {200, 21, 221, 0, 200, 221, 200, 200, 221, 0, 0, false, 2}},
        {"an odd rate has its own class",
         {{100, 0, 21, 1, 0, 0}, {100, 0, 12, 1, 0, 0}, {100, 0, 10, 1, 0, 0}}, false,
         {300, 43, 343, 0, 300, 343, 300, 300, 343, 0, 0, false, 3}},
        {"total rounding: 1 234,44 down", {{1234.44, 0, 0, 1, 0, 0}}, true,
         {1234.44, 0, 1234.44, 0, 1234.44, 1234, 1234, 1234.44, 1234.44, 0, 0, false, 1}},
        {"total rounding: 1 234,47 down", {{1234.47, 0, 0, 1, 0, 0}}, true,
         {1234.47, 0, 1234.47, 0, 1234.47, 1234, 1234, 1234.47, 1234.47, 0, 0, false, 1}},
        {"total rounding: 1 234,50 up", {{1234.5, 0, 0, 1, 0, 0}}, true,
         {1234.5, 0, 1234.5, 0, 1234.5, 1235, 1235, 1234.5, 1234.5, 0, 0, false, 1}},
        {"total rounding: -10,50 away from zero", {{-10.5, 0, 0, 1, 0, 0}}, true,
         {-10.5, 0, -10.5, 0, -10.5, -11, -11, -10.5, -10.5, 0, 0, false, 1}},
        {"document net rounded on its own", {{1020.25, 0, 21, 1, 0, 0}}, true,
         {1020.25, 214.25, 1234.5, 0, 1020.25, 1235, 1020, 1020.25, 1234.5025, 0, -0.0025, false, 1}},
        {"discount 100: full amount as negative discount", {{121, 1, 21, 2, 50, 100}}, false,
         {0, 0, 0, 100, -100, 0, 0, 199.9888, 242, -199.9888, -242, true, 1}},
        {"purchase total is not rounded", {{40, 0, 21, 3, 33.3333, 10}}, false,
         {108, 22.68, 130.68, 99.9999, 8.0001, 130.68, 108, 120, 145.2, -12, -14.52, true, 1}},
    };
    return cases;
}

// Uses an absolute tolerance of 1e-9, tight enough to catch a one-cent error but loose enough to
// ignore binary noise.
bool near(double a, double b) { return std::fabs(a - b) < 1e-9; }

} // namespace

// Registers ItemInput as a metatype so that test data columns can hold lists of it, as in
// profitSign_data.
Q_DECLARE_METATYPE(ItemInput)

class TestOfferTotals : public QObject
{
    Q_OBJECT
private slots:
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    void totals_data();
    void totals();
    void headingSums_data();
    void headingSums();
    void markedItemSums();
    void setCurrentRates_data();
    void setCurrentRates();
    void demoOffersReproduceStoredTotals();
    void sumsOverOffers();
    void vatClassLabel_data();
    void vatClassLabel();
    void profitSign_data();
    void profitSign();
};

void TestOfferTotals::totals_data()
{
    QTest::addColumn<int>("index");
    // Each row carries only an index into the table and is named after its case, because
    // TotalsCase is not a registered metatype and cannot be fetched directly.
    for (int i = 0; i < totalsCases().size(); ++i)
        QTest::newRow(totalsCases()[i].name) << i;
}

void TestOfferTotals::totals()
{
    QFETCH(int, index);
    const TotalsCase &c = totalsCases()[index];
    QList<OfferItem> items;
    for (const ItemInput &in : c.items)
        items << ordinary(in);
    // Heading and text items add nothing.
    items.prepend(textItem(QStringLiteral("Nadpis"), true));
    items.append(textItem(QStringLiteral("Text"), false));

    // The third argument is the right to see purchase prices, the same flag that headingSums
    // switches.
    const OfferTotals t = computeTotals(items, c.roundTotal, true);
    const std::pair<const char *, std::pair<double, double>> values[] = {
        {"net", {t.net, c.out.net}},
        {"vat", {t.vat, c.out.vat}},
        {"gross", {t.gross, c.out.gross}},
        {"purchase", {t.purchase, c.out.purchase}},
        {"profit", {t.profit, c.out.profit}},
        {"documentGross", {t.documentGross, c.out.documentGross}},
        {"documentNet", {t.documentNet, c.out.documentNet}},
        {"beforeDiscountNet", {t.beforeDiscountNet, c.out.beforeNet}},
        {"beforeDiscountGross", {t.beforeDiscountGross, c.out.beforeGross}},
        {"discountNet", {t.discountNet, c.out.discountNet}},
        {"discountGross", {t.discountGross, c.out.discountGross}},
    };
    for (const auto &[name, v] : values)
        QVERIFY2(near(v.first, v.second), qPrintable(QStringLiteral("%1: %2, expected %3").arg(name).arg(v.first, 0, 'g', 17).arg(v.second)));
    QCOMPARE(t.anyDiscount, c.out.anyDiscount);
    QCOMPARE(t.vatClasses.size(), c.out.classes);

    // The classes add up to the totals, each item in exactly one.
    double net = 0, vat = 0;
    // Every VAT class must satisfy gross = base + vat, and the bases and VAT amounts must add back
    // up to net and vat.
    for (const VatClass &vc : t.vatClasses) {
        net += vc.base;
        vat += vc.vat;
        QCOMPARE(vc.gross, vc.base + vc.vat);
    }
    QVERIFY(near(net, t.net));
    QVERIFY(near(vat, t.vat));

    OfferHeader header;
    // storeTotals must write Celkem as documentGross rounded to 2 places and CelkemNC as purchase
    // rounded to 2 places.
    storeTotals(header, t);
    QCOMPARE(header.Celkem, pricing::Zaokrouhli(2, t.documentGross));
    QCOMPARE(header.CelkemNC, pricing::Zaokrouhli(2, t.purchase));
}

void TestOfferTotals::headingSums_data()
{
    QTest::addColumn<bool>("purchaseRight");
    QTest::newRow("with the right to see purchase prices") << true;
    QTest::newRow("without it") << false;
}

void TestOfferTotals::headingSums()
{
    QFETCH(bool, purchaseRight);
    // The Nakladova item still counts in its heading sum. Materiál gets 100 × 2 + 50 = 250 net,
    // with purchases 120 + 30 = 150 and profit 100.
    OfferItem cost = ordinary({50, 0, 21, 1, 30, 0});
    cost.Nakladova = true;
    const QList<OfferItem> items = {
        ordinary({1000, 0, 21, 1, 900, 0}),  // before the first heading: in no heading sum
        textItem(QStringLiteral("Materiál"), true),
        ordinary({100, 0, 21, 2, 60, 0}),
        textItem(QStringLiteral("Poznámka k materiálu"), false),
        cost,
        textItem(QStringLiteral("Práce"), true),
        textItem(QStringLiteral("Prázdný"), true),
        ordinary({300, 0, 12, 1, 100, 0}),
    };
    const OfferTotals t = computeTotals(items, false, purchaseRight);
    // There is one sum per heading. Práce is followed straight away by another heading, so it sums
    // 0, and the item at rate 12 falls under Prázdný: 300 net, 336 gross, profit 200.
    QCOMPARE(t.headingSums.size(), 3);
    const HeadingSum &material = t.headingSums[0];
    QCOMPARE(material.Nadpis, QStringLiteral("Materiál"));
    QCOMPARE(material.PCBDPH, 250.0);
    QCOMPARE(material.PCSDPH, 302.5);
    QCOMPARE(material.NCBDPH, purchaseRight ? 150.0 : 0.0);
    QCOMPARE(material.Zisk, purchaseRight ? 100.0 : 0.0);
    QCOMPARE(t.headingSums[1].PCBDPH, 0.0);
    QCOMPARE(t.headingSums[2].PCBDPH, 300.0);
    QCOMPARE(t.headingSums[2].PCSDPH, 336.0);
    QCOMPARE(t.headingSums[2].Zisk, purchaseRight ? 200.0 : 0.0);
    // The totals do not depend on the right.
    QCOMPARE(t.net, 1550.0);
    QCOMPARE(t.profit, 400.0);
}

void TestOfferTotals::markedItemSums()
{
    // The first item's purchase sum is 3 × 33.3333 = 99.9999, and it stays unrounded in
    // NakCenaPol.
    QList<OfferItem> items = {ordinary({100, 0, 21, 3, 33.3333, 0}), ordinary({200, 0, 21, 1, 100, 0}),
                              ordinary({1, 0, 21, 1, 1, 0})};
    QCOMPARE(markedSums(items).count, 0);
    QCOMPARE(markedSums(items).PCSDPHPOL, 0.0);
    // With no item marked, count and sums are zero. Marking the first two gives net 300 + 200 =
    // 500 and gross 605, while the third item stays out.
    items[0].marked = items[1].marked = true;
    const MarkedSums m = markedSums(items);
    QCOMPARE(m.count, 2);
    QVERIFY(near(m.NakCenaPol, 199.9999));
    QCOMPARE(m.PCBDPHPOL, 500.0);
    QCOMPARE(m.PCSDPHPOL, 605.0);
    QCOMPARE(m.ZiskPol, 300.0);
}

void TestOfferTotals::setCurrentRates_data()
{
    QTest::addColumn<QList<double>>("offerRates");  // B, R
    QTest::addColumn<QList<double>>("newRates");    // B, R
    QTest::addColumn<QList<double>>("itemRates");
    QTest::addColumn<QList<double>>("expectedRates");
    // Each row lists the item rates in order, and expectedRates gives the rate each item must end
    // up with.
    QTest::newRow("rates equal to the settings still recalculate")
        << QList<double>{21, 12} << QList<double>{21, 12} << QList<double>{21, 12, 0} << QList<double>{21, 12, 0};
    QTest::newRow("both rates change, odd and zero rates stay")
        << QList<double>{20, 14} << QList<double>{21, 12} << QList<double>{20, 14, 0, 10} << QList<double>{21, 12, 0, 10};
    // The old reduced rate 15 becomes 21 and the old base rate 21 becomes 25. No item may be moved
    // twice, for example 15 → 21 → 25.
    QTest::newRow("new reduced rate equals the former base rate: each item moves once")
        << QList<double>{21, 15} << QList<double>{25, 21} << QList<double>{21, 15} << QList<double>{25, 21};
    // Because rates are compared at 2 places, 21.001 counts as the base rate 21 and 11.999 as the
    // reduced rate 12.
    QTest::newRow("rates compared as shown, at 2 places")
        << QList<double>{21, 12} << QList<double>{23, 10} << QList<double>{21.001, 11.999} << QList<double>{23, 10};
}

void TestOfferTotals::setCurrentRates()
{
    QFETCH(QList<double>, offerRates);
    QFETCH(QList<double>, newRates);
    QFETCH(QList<double>, itemRates);
    QFETCH(QList<double>, expectedRates);
    Offer offer;
    offer.header.SazDPHZakl = offerRates[0];
    offer.header.SazDPHSniz = offerRates[1];
    for (double rate : itemRates) {
        // With sdph set, the gross line of 121 × 2 = 242 must survive every rate change, while the
        // net amount and margin follow the new rate.
        OfferItem item = ordinary({121, 1, rate, 2, 50, 0});
        // Seeding wrong line amounts makes the test fail unless setCurrentRates recomputes each
        // item, even when the rate is unchanged.
        item.PCBDPHPOL = item.PCSDPHPOL = item.VyseDPHPol = 1;  // stale: must be recalculated
        offer.items << item;
    }
    offer.items << textItem(QStringLiteral("Nadpis"), true);

    offers::setCurrentRates(offer, newRates[0], newRates[1]);
    QCOMPARE(offer.header.SazDPHZakl, newRates[0]);
    QCOMPARE(offer.header.SazDPHSniz, newRates[1]);
    for (int i = 0; i < itemRates.size(); ++i) {
        const OfferItem &item = offer.items[i];
        QCOMPARE(item.SazbaDPH, expectedRates[i]);
        QCOMPARE(item.ProdCena, 121.0);  // the selling price is kept
        const OfferItem expected = ordinary({121, 1, expectedRates[i], 2, 50, 0});
        QCOMPARE(item.PCBDPHPOL, expected.PCBDPHPOL);
        QCOMPARE(item.PCSDPHPOL, 242.0);
        QCOMPARE(item.Marze, expected.Marze);
    }
    // The heading item added last must keep rate 0 and no amounts.
    QCOMPARE(offer.items.last().SazbaDPH, 0.0);
    QCOMPARE(offer.items.last().PCBDPHPOL, 0.0);
    QVERIFY(!ratesDiffer(offer.header, newRates[0], newRates[1]));
}

// Loading a demonstration offer and recomputing gives exactly its stored totals.
void TestOfferTotals::demoOffersReproduceStoredTotals()
{
    OffersFixture f;
    QVERIFY(f.opened);
    // Every offer row is checked, in ID order.
    QSqlQuery q = f.session.company.query(QStringLiteral("SELECT ID FROM Nabidky ORDER BY ID"));
    int offersChecked = 0;
    while (q.next()) {
        const std::optional<Offer> offer = loadOffer(f.session.company, q.value(0).toLongLong());
        QVERIFY(offer);
        // Each offer's own NabZaok value decides whether the totals are rounded.
        const OfferTotals t = computeTotals(offer->items, offer->header.NabZaok, true);
        OfferHeader computed = offer->header;
        storeTotals(computed, t);
        const QString which = offer->header.Doklad;
        // Exact equality is required, with no tolerance, for each stored header total.
        QVERIFY2(computed.Celkem == offer->header.Celkem, qPrintable(which));
        QVERIFY2(computed.CelkemBDPH == offer->header.CelkemBDPH, qPrintable(which));
        QVERIFY2(computed.Zisk == offer->header.Zisk, qPrintable(which));
        QVERIFY2(computed.CelkemNC == offer->header.CelkemNC, qPrintable(which));
        ++offersChecked;
    }
    // Guards against the loop passing vacuously when few or no demonstration offers exist.
    QVERIFY(offersChecked >= 5);
}

void TestOfferTotals::sumsOverOffers()
{
    OffersFixture f;
    QVERIFY(f.opened);
    // An offer with a state outside 0..6 counts only in the grand sums.
    QVERIFY(f.session.company.exec(QStringLiteral("UPDATE Nabidky SET IDStav = 9 WHERE ID = 2")));
    // Five IDs are requested, but only four offers are counted in the grand sums.
    const OfferListSums sums = sumOffers(f.session, {1, 2, 4, 8, 999});
    // The progress text must be shown exactly once and hidden again before sumOffers returns.
    QCOMPARE(f.progress.shown, QStringList{QStringLiteral("Sumace seznamu dokladů...\n[čekejte prosím]")});
    QVERIFY(!f.progress.visible);
    QCOMPARE(sums.all.count, 4);
    QCOMPARE(sums.all.Celkem, 192791.0 + 69231 + 121939 + 4377);
    QCOMPARE(sums.all.Zisk, 43104.8 + 16681 + 23754 + 1560);
    QCOMPARE(sums.byState[StateRozpracovana].count, 2);
    QCOMPARE(sums.byState[StateRozpracovana].CelkemBDPH, 101684.0 + 3624);
    QCOMPARE(sums.byState[StateUzavrena].count, 1);
    QCOMPARE(sums.byState[StateBezReakce].count, 0);
}

void TestOfferTotals::vatClassLabel_data()
{
    QTest::addColumn<QList<double>>("rates");
    QTest::addColumn<QList<double>>("labels");
    // Rates that agree at 2 places share one class, labelled with the rounded rate, whichever of
    // them comes first.
    QTest::newRow("odd rate listed first") << QList<double>{21.001, 21} << QList<double>{21};
    QTest::newRow("odd rate listed last") << QList<double>{21, 21.001} << QList<double>{21};
    QTest::newRow("only odd rates") << QList<double>{12.004, 20.995} << QList<double>{12, 21};
    // 14.995 is labelled 15, and in these rows the classes come out in ascending rate order.
    QTest::newRow("half a hundredth rounds up") << QList<double>{14.995, 0} << QList<double>{0, 15};
}

void TestOfferTotals::vatClassLabel()
{
    QFETCH(QList<double>, rates);
    QFETCH(QList<double>, labels);
    QList<OfferItem> items;
    for (double rate : rates)
        items << ordinary({100, 0, rate, 1, 0, 0});
    const OfferTotals t = computeTotals(items, false, true);
    QList<double> shown;
    for (const VatClass &c : t.vatClasses)
        shown << c.rate;
    QCOMPARE(shown, labels);
}

void TestOfferTotals::profitSign_data()
{
    QTest::addColumn<QList<ItemInput>>("items");
    QTest::addColumn<int>("sign");
    // 3 × 0,10 sold at cost sums to −1.7e-17 in binary: no loss.
    QTest::newRow("sold at cost, binary noise") << QList<ItemInput>{{0.1, 0, 21, 3, 0.1, 0}} << 0;
    // Several lines sold at cost, at different rates, must also give sign 0 despite binary noise.
    QTest::newRow("several at cost") << QList<ItemInput>{{0.1, 0, 21, 7, 0.1, 0}, {0.7, 0, 12, 3, 0.7, 0}} << 0;
    QTest::newRow("a cent of profit") << QList<ItemInput>{{0.11, 0, 21, 1, 0.1, 0}} << 1;
    QTest::newRow("a cent of loss") << QList<ItemInput>{{0.09, 0, 21, 1, 0.1, 0}} << -1;
}

void TestOfferTotals::profitSign()
{
    QFETCH(QList<ItemInput>, items);
    QFETCH(int, sign);
    QList<OfferItem> offerItems;
    for (const ItemInput &in : items)
        offerItems << ordinary(in);
    // The sign is taken from the profit of the whole offer, not of single items.
    QCOMPARE(offers::profitSign(computeTotals(offerItems, false, true).profit), sign);
}

// Builds a main function without a GUI application. The moc include is needed because the QObject
// test class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestOfferTotals)
#include "tst_offertotals.moc"
