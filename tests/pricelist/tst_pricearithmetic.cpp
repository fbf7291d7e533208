/*
 * Tests the pricing arithmetic with Qt Test: rounding, VAT conversion between net and gross, sale
 * prices from a purchase price, margin and discount, and the prices of levels in price groups.
 * Each private slot is a test, and a slot ending in _data fills a table whose rows Qt Test runs
 * through the slot of the same name, which reads them with QFETCH. Helpers in the anonymous
 * namespace build LevelRow, ItemPricing and PriceGroup values, and these types are registered as
 * metatypes so they can travel in table columns. Rounded results are compared bit for bit with
 * COMPARE_EXACT and unrounded ones within 1e-9 with COMPARE_CLOSE. The last tests run
 * PrepocetPolozky on whole items and check the prices and settings it writes back, the levels it
 * returns and the level slots it rewrites.
 */
#include "pricelist/PriceArithmetic.h"

#include <QtTest>

#include <cmath>

using namespace pricing;

// Registers the three structs with QMetaType so that QTest::addColumn and QFETCH can carry them in
// table rows as QVariant values; without this those columns do not compile.
Q_DECLARE_METATYPE(pricing::LevelRow)
Q_DECLARE_METATYPE(pricing::ItemPricing)
Q_DECLARE_METATYPE(pricing::PriceGroup)

QString mismatch(const char *what, double actual, double expected)
{
    return QStringLiteral("%1: %2, expected %3")
        .arg(QLatin1String(what))
        .arg(actual, 0, 'g', 17)
        .arg(expected, 0, 'g', 17);
}

// Rounded amounts must be the very double of the decimal value, not merely close to it.
#define COMPARE_EXACT(actual, expected)                                                       \
    do {                                                                                      \
        const double a_ = (actual), e_ = (expected);                                          \
        QVERIFY2(a_ == e_, qPrintable(mismatch(#actual, a_, e_)));                            \
    } while (false)

// Unrounded results are compared within a margin far below any kept decimal place.
#define COMPARE_CLOSE(actual, expected)                                                       \
    do {                                                                                      \
        const double a_ = static_cast<double>(actual), e_ = (expected);                       \
        QVERIFY2(std::fabs(a_ - e_) < 1e-9, qPrintable(mismatch(#actual, a_, e_)));           \
    } while (false)

namespace {

// Builds a computed level row. The sixth member is true here and false in fixed, and that is what
// tells the two kinds apart; the seventh, the level's own SDPH flag, stays false. Zaok 0 is the
// code that roundingPlaces maps to four places.
LevelRow computed(const QString &code, int type, double value, int base = BaseProdejni,
                  int zaok = 0)
{
    return {code, value, type, base, zaok, true, false};
}

// Builds a fixed level row in which only the code, the SDPH flag that makes gross its primary
// price, and the rounding code vary.
LevelRow fixed(const QString &code, bool sdph, int zaok = 0)
{
    return {code, 0, LevelSleva, BaseProdejni, zaok, false, sdph};
}

// NakCena 100 at 21 %, fixed margin 10 %, sale price computed, no rounding.
ItemPricing marginItem(bool sdph)
{
    ItemPricing item;
    item.NakCena = 100;
    item.SazbaDPH = 21;
    item.SDPH = sdph;
    item.Prepocitat = true;
    item.TypHodnoty = ValueMarze;
    item.Marze = 10;
    return item;
}

// Stores net and gross exactly as passed, even when they disagree, so that tests can see which of
// the pair the code keeps and which it derives again.
ItemPricing storedItem(double net, double gross, bool sdph)
{
    ItemPricing item;
    item.NakCena = 100;
    item.SazbaDPH = 21;
    item.PrCenaBDPH = net;
    item.PrCenaSDPH = gross;
    item.SDPH = sdph;
    return item;
}

// Builds a group that is not Vlastni, so the prepocetPolozky rows expect its price settings to be
// copied onto the item.
PriceGroup imposingGroup(bool prepocitat, int typ, double marze, double rabat, bool sdph, int zaok)
{
    PriceGroup group;
    group.Zkratka = QStringLiteral("GRP");
    group.Vlastni = false;
    group.Prepocitat = prepocitat;
    group.TypHodnoty = typ;
    group.Marze = marze;
    group.Rabat = rabat;
    group.SDPH = sdph;
    group.Zaok = zaok;
    return group;
}

} // namespace

// A slot named X_data declares columns with addColumn and rows with newRow, and X then runs once
// per row, reading the columns by name and type with QFETCH.
class TestPriceArithmetic : public QObject
{
    Q_OBJECT

private slots:
    void zaokrouhli_data();
    void zaokrouhli();
    void roundingPlaces_data();
    void roundingPlaces();
    void prepocetDPH_data();
    void prepocetDPH();
    void completePricePair_data();
    void completePricePair();
    void salePriceFromPurchase_data();
    void salePriceFromPurchase();
    void actualMarginAndDiscount_data();
    void actualMarginAndDiscount();
    void cenaHladiny_data();
    void cenaHladiny();
    void openItemLevel_data();
    void openItemLevel();
    void findPriceGroup_data();
    void findPriceGroup();
    void prepocetPolozky_data();
    void prepocetPolozky();
    void prepocetPolozkyLevelsAndSlots();
};

void TestPriceArithmetic::zaokrouhli_data()
{
    QTest::addColumn<int>("places");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");

    // Halves round away from zero in both directions. The value is rounded once, not digit by
    // digit, so 12.46 goes to 12 rather than through 12.5 up to 13.
    QTest::newRow("0.46 of a unit stays below the half") << 0 << 12.46 << 12.0;
    QTest::newRow("0.44 of a unit") << 0 << 12.44 << 12.0;
    QTest::newRow("0.47 of a unit") << 0 << 1234.47 << 1234.0;
    QTest::newRow("half goes up") << 0 << 2.5 << 3.0;
    QTest::newRow("negative half goes down") << 0 << -2.5 << -3.0;
    QTest::newRow("below half, 2 places") << 2 << 12.3449 << 12.34;
    QTest::newRow("2 places down") << 2 << 12.344 << 12.34;
    // 12.345, 1.005 and 0.285 are stored a little below the decimal half, yet each row expects the
    // upward result, so near-halves must count as exact halves.
    QTest::newRow("binary half at 2 places") << 2 << 12.345 << 12.35;
    QTest::newRow("negative binary half at 2 places") << 2 << -12.345 << -12.35;
    QTest::newRow("binary half stored below, 1.005") << 2 << 1.005 << 1.01;
    QTest::newRow("binary half stored below, 0.285") << 2 << 0.285 << 0.29;
    QTest::newRow("binary half at 1 place") << 1 << 1.05 << 1.1;
    QTest::newRow("1 place down") << 1 << 1.04 << 1.0;
    QTest::newRow("3 places") << 3 << 1.0005 << 1.001;
    // 21/121 = 0.173553..., which to four places is 0.1736, the coefficient the VAT rows below
    // rely on.
    QTest::newRow("VAT coefficient 21 %") << 4 << 21.0 / 121.0 << 0.1736;
    QTest::newRow("4 places down") << 4 << 99.99384 << 99.9938;
    QTest::newRow("exact half, large amount") << 2 << 123456789.125 << 123456789.13;
    // These two rows fix the tolerance: 2.4999999999 lies 1e-10 below the half and goes up to 3,
    // while 2.4999999 lies 1e-7 below and goes down to 2.
    QTest::newRow("within 1e-9 of a half counts as half") << 0 << 2.4999999999 << 3.0;
    QTest::newRow("1e-7 below a half stays down") << 0 << 2.4999999 << 2.0;
    QTest::newRow("whole number unchanged") << 4 << 17.0 << 17.0;
    QTest::newRow("small negative becomes plain zero") << 0 << -0.3 << 0.0;
}

void TestPriceArithmetic::zaokrouhli()
{
    QFETCH(int, places);
    QFETCH(double, x);
    QFETCH(double, expected);

    const double result = Zaokrouhli(places, x);
    COMPARE_EXACT(result, expected);
    // -0.0 compares equal to 0, so signbit is the only way to see that -0.3 did not round to a
    // negative zero.
    if (expected == 0)
        QVERIFY(!std::signbit(result));
}

void TestPriceArithmetic::roundingPlaces_data()
{
    QTest::addColumn<int>("zaok");
    QTest::addColumn<int>("places");

    // Codes 1 and 2 give 0 and 1 decimal places; code 0 and any other code, such as 3 or -1, give
    // four places.
    QTest::newRow("nezaokrouhlovat") << 0 << 4;
    QTest::newRow("na koruny") << 1 << 0;
    QTest::newRow("na desetníky") << 2 << 1;
    QTest::newRow("3 is no code") << 3 << 4;
    QTest::newRow("negative is no code") << -1 << 4;
}

void TestPriceArithmetic::roundingPlaces()
{
    QFETCH(int, zaok);
    QFETCH(int, places);
    QCOMPARE(pricing::roundingPlaces(zaok), places);
}

void TestPriceArithmetic::prepocetDPH_data()
{
    QTest::addColumn<bool>("fromGross");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("expected");

    // Downwards the coefficient is rounded to four places, upwards the rate is exact.
    QTest::newRow("121 gross 21 %: net") << true << 1 << 21.0 << 121.0 << 99.9944;
    // Worked from gross: VAT = 121 x 0.1736 = 21.0056 and net = 121 - 21.0056 = 99.9944. From net
    // the rate is applied as it is, 100 x 1.21 = 121. Asking for the kind already given returns
    // the amount unchanged.
    QTest::newRow("121 gross 21 %: VAT") << true << 3 << 21.0 << 121.0 << 21.0056;
    QTest::newRow("121 gross 21 %: gross") << true << 2 << 21.0 << 121.0 << 121.0;
    QTest::newRow("100 net 21 %: gross") << false << 2 << 21.0 << 100.0 << 121.0;
    QTest::newRow("100 net 21 %: VAT") << false << 3 << 21.0 << 100.0 << 21.0;
    QTest::newRow("100 net 21 %: net") << false << 1 << 21.0 << 100.0 << 100.0;
    // 15/115 = 0.13043... gives k 0.1304, so VAT is 115 x 0.1304 = 14.996 and net 100.004. The
    // rounded coefficient is why these are not 15 and 100, and likewise 110 x 0.0909 = 9.999
    // leaves 100.001.
    QTest::newRow("115 gross 15 %: VAT, k 0.1304") << true << 3 << 15.0 << 115.0 << 14.996;
    QTest::newRow("115 gross 15 %: net") << true << 1 << 15.0 << 115.0 << 100.004;
    QTest::newRow("110 gross 10 %: net, k 0.0909") << true << 1 << 10.0 << 110.0 << 100.001;
    QTest::newRow("100 gross 12 %: VAT, k 0.1071") << true << 3 << 12.0 << 100.0 << 10.71;
    // A negative gross goes through the same formula and gives the mirrored net.
    QTest::newRow("negative gross") << true << 1 << 21.0 << -121.0 << -99.9944;
    // At rate 0 the coefficient is 0, so net equals gross and VAT is 0 in both directions.
    QTest::newRow("rate 0 from gross: net") << true << 1 << 0.0 << 121.0 << 121.0;
    QTest::newRow("rate 0 from gross: VAT") << true << 3 << 0.0 << 121.0 << 0.0;
    QTest::newRow("rate 0 from net: gross") << false << 2 << 0.0 << 100.0 << 100.0;
    QTest::newRow("rate 0 from net: VAT") << false << 3 << 0.0 << 100.0 << 0.0;
}

void TestPriceArithmetic::prepocetDPH()
{
    QFETCH(bool, fromGross);
    QFETCH(int, kind);
    QFETCH(double, rate);
    QFETCH(double, amount);
    QFETCH(double, expected);
    // The margin is used because these results are unrounded products such as 121 x 0.1736, which
    // need not be exact in binary.
    COMPARE_CLOSE(PrepocetDPH(fromGross, kind, rate, amount), expected);
}

void TestPriceArithmetic::completePricePair_data()
{
    QTest::addColumn<double>("primary");
    QTest::addColumn<bool>("sdph");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("zaok");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("gross");

    // The primary price is kept and the other side derived: gross 121 gives net 99.9944, which
    // codes 1 and 2 round to 100.
    QTest::newRow("121 gross, nezaokrouhlovat") << 121.0 << true << 21.0 << 0 << 99.9944 << 121.0;
    QTest::newRow("121 gross, na koruny") << 121.0 << true << 21.0 << 1 << 100.0 << 121.0;
    QTest::newRow("121 gross, na desetníky") << 121.0 << true << 21.0 << 2 << 100.0 << 121.0;
    // 133.1 x 0.1736 = 23.10616, so the net is 109.99384, held to four places as 109.9938.
    QTest::newRow("133.1 gross") << 133.1 << true << 21.0 << 0 << 109.9938 << 133.1;
    QTest::newRow("100 net, code 0") << 100.0 << false << 21.0 << 0 << 100.0 << 121.0;
    QTest::newRow("100 net, code 1") << 100.0 << false << 21.0 << 1 << 100.0 << 121.0;
    QTest::newRow("100 net, code 2") << 100.0 << false << 21.0 << 2 << 100.0 << 121.0;
    QTest::newRow("100 net, code 3") << 100.0 << false << 21.0 << 3 << 100.0 << 121.0;
    // Code 3 acts like code 0: 12.34567 x 1.21 = 14.9382607, which rounds to 14.9383.
    QTest::newRow("code 3 rounds to 4 places")
        << 12.34567 << false << 21.0 << 3 << 12.34567 << 14.9383;
    // Net 99.5 stays 99.5 under code 1, and only the derived gross is rounded, 120.395 to 120.
    QTest::newRow("primary price is not rounded") << 99.5 << false << 21.0 << 1 << 99.5 << 120.0;
    QTest::newRow("rate 0 from gross") << 57.25 << true << 0.0 << 0 << 57.25 << 57.25;
    QTest::newRow("rate 0 from net") << 57.25 << false << 0.0 << 0 << 57.25 << 57.25;
    QTest::newRow("negative gross") << -121.0 << true << 21.0 << 0 << -99.9944 << -121.0;
}

void TestPriceArithmetic::completePricePair()
{
    QFETCH(double, primary);
    QFETCH(bool, sdph);
    QFETCH(double, rate);
    QFETCH(int, zaok);
    QFETCH(double, net);
    QFETCH(double, gross);

    const PricePair pair = pricing::completePricePair(primary, sdph, rate, zaok);
    COMPARE_EXACT(pair.net, net);
    COMPARE_EXACT(pair.gross, gross);
}

void TestPriceArithmetic::salePriceFromPurchase_data()
{
    QTest::addColumn<double>("nakCena");
    QTest::addColumn<int>("typ");
    QTest::addColumn<double>("marze");
    QTest::addColumn<double>("rabat");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("zaok");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("gross");

    // Typ 0 adds the margin to the purchase price, 100 x 1.10 = 110, and ignores rabat; typ 1
    // divides by one less the discount, 100 / 0.8 = 125, and ignores marze.
    QTest::newRow("margin 10 %, discount ignored")
        << 100.0 << 0 << 10.0 << 50.0 << 21.0 << 0 << 110.0 << 133.1;
    QTest::newRow("discount 20 %, margin ignored")
        << 100.0 << 1 << 10.0 << 20.0 << 21.0 << 0 << 125.0 << 151.25;
    // A 100 % discount would divide by zero, and the row expects both prices to be 0 instead.
    QTest::newRow("discount 100 % gives 0")
        << 100.0 << 1 << 0.0 << 100.0 << 21.0 << 0 << 0.0 << 0.0;
    // 100 / 0.67 = 149.253731... is kept to four places as 149.2537, and 149.2537 x 1.21 =
    // 180.596977 rounds to 180.597.
    QTest::newRow("discount 33 %, 4 places")
        << 100.0 << 1 << 0.0 << 33.0 << 21.0 << 0 << 149.2537 << 180.597;
    // 10 x 1.04 = 10.4 rounds under code 1 to a net of 10, and gross comes from that, 12.1 to 12;
    // from the unrounded 10.4 it would have been 12.584, rounding to 13.
    QTest::newRow("gross from the rounded net")
        << 10.0 << 0 << 4.0 << 0.0 << 21.0 << 1 << 10.0 << 12.0;
    // 83 x 1.2 = 99.6 rounds to 100 with gross 121. In the next row 33.33 rounds to 33.3, and 33.3
    // x 1.21 = 40.293 rounds to 40.3.
    QTest::newRow("na koruny") << 83.0 << 0 << 20.0 << 0.0 << 21.0 << 1 << 100.0 << 121.0;
    QTest::newRow("na desetníky") << 33.33 << 0 << 0.0 << 0.0 << 21.0 << 2 << 33.3 << 40.3;
    QTest::newRow("code 3 rounds to 4 places")
        << 12.34567 << 0 << 0.0 << 0.0 << 21.0 << 3 << 12.3457 << 14.9383;
    QTest::newRow("rate 0") << 100.0 << 0 << 10.0 << 0.0 << 0.0 << 0 << 110.0 << 110.0;
}

void TestPriceArithmetic::salePriceFromPurchase()
{
    QFETCH(double, nakCena);
    QFETCH(int, typ);
    QFETCH(double, marze);
    QFETCH(double, rabat);
    QFETCH(double, rate);
    QFETCH(int, zaok);
    QFETCH(double, net);
    QFETCH(double, gross);

    const PricePair pair = pricing::salePriceFromPurchase(nakCena, typ, marze, rabat, rate, zaok);
    COMPARE_EXACT(pair.net, net);
    COMPARE_EXACT(pair.gross, gross);
}

void TestPriceArithmetic::actualMarginAndDiscount_data()
{
    QTest::addColumn<double>("nakCena");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("margin");
    QTest::addColumn<double>("discount");

    // Margin is the sale net over the purchase price less one, so 110 against 100 gives 10 %.
    // Discount is how far the purchase price lies below the sale net, 100 - 100/110 x 100 =
    // 9.0909.
    QTest::newRow("margin 10 %") << 100.0 << 110.0 << 10.0 << 100.0 - 100.0 / 110.0 * 100.0;
    QTest::newRow("margin 25 %, discount 20 %") << 80.0 << 100.0 << 25.0 << 20.0;
    // A zero on either side causes no division. No purchase price gives margin 0 and discount 100,
    // no sale price gives -100 and 0, and both zero give 0 and 0.
    QTest::newRow("no purchase price") << 0.0 << 110.0 << 0.0 << 100.0;
    QTest::newRow("no sale price") << 100.0 << 0.0 << -100.0 << 0.0;
    QTest::newRow("neither") << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestPriceArithmetic::actualMarginAndDiscount()
{
    QFETCH(double, nakCena);
    QFETCH(double, net);
    QFETCH(double, margin);
    QFETCH(double, discount);
    COMPARE_CLOSE(actualMargin(nakCena, net), margin);
    COMPARE_CLOSE(actualDiscount(nakCena, net), discount);
}

void TestPriceArithmetic::cenaHladiny_data()
{
    QTest::addColumn<LevelRow>("row");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("itemSdph");
    QTest::addColumn<double>("primary");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("gross");

    // NakCena 100, 21 %. Net primary 200, gross primary 242.
    QTest::newRow("sleva, sale price net")
        << computed("X", LevelSleva, 10) << "X" << false << 200.0 << true << 180.0 << 217.8;
    // For a gross item the level is applied to the gross primary, 242 x 0.9 = 217.8, and the net
    // is derived down: 217.8 - 217.8 x 0.1736 = 179.98992, kept as 179.9899.
    QTest::newRow("sleva, sale price gross")
        << computed("X", LevelSleva, 10) << "X" << true << 242.0 << true << 179.9899 << 217.8;
    QTest::newRow("marže, sale price net")
        << computed("X", LevelMarze, 10) << "X" << false << 200.0 << true << 220.0 << 266.2;
    // Marže raises the base, 242 x 1.1 = 266.2, and net is 266.2 - 46.21232 = 219.98768, kept as
    // 219.9877.
    QTest::newRow("marže, sale price gross")
        << computed("X", LevelMarze, 10) << "X" << true << 242.0 << true << 219.9877 << 266.2;
    QTest::newRow("rabat, sale price net")
        << computed("X", LevelRabat, 20) << "X" << false << 200.0 << true << 250.0 << 302.5;
    // Rabat divides like a discount: 242 / 0.8 = 302.5 and net 302.5 - 52.514 = 249.986. At 100
    // the next row expects zeros rather than a division by zero.
    QTest::newRow("rabat, sale price gross")
        << computed("X", LevelRabat, 20) << "X" << true << 242.0 << true << 249.986 << 302.5;
    QTest::newRow("rabat 100 gives 0")
        << computed("X", LevelRabat, 100) << "X" << true << 242.0 << true << 0.0 << 0.0;
    // With BaseNakupni the base is the purchase price 100 passed to CenaHladiny, taken as net
    // whatever the item's SDPH and primary price: 100 x 0.9 = 90, gross 108.9.
    QTest::newRow("sleva, purchase price, gross item")
        << computed("X", LevelSleva, 10, BaseNakupni) << "X" << true << 242.0 << true << 90.0
        << 108.9;
    QTest::newRow("marže, purchase price, gross item")
        << computed("X", LevelMarze, 10, BaseNakupni) << "X" << true << 242.0 << true << 110.0
        << 133.1;
    QTest::newRow("rabat, purchase price, gross item")
        << computed("X", LevelRabat, 20, BaseNakupni) << "X" << true << 242.0 << true << 125.0
        << 151.25;
    QTest::newRow("marže, purchase price, net item")
        << computed("X", LevelMarze, 10, BaseNakupni) << "X" << false << 200.0 << true << 110.0
        << 133.1;
    // Level code 1: 99.99 x 0.85 = 84.9915 rounds to 85, then gross 85 x 1.21 = 102.85 rounds to
    // 103, derived from the rounded net.
    QTest::newRow("level na koruny")
        << computed("X", LevelSleva, 15, BaseProdejni, 1) << "X" << false << 99.99 << true << 85.0
        << 103.0;
    // Gross item under code 2: 100 x 1.05 = 105 stays 105.0, and net 105 - 18.228 = 86.772 rounds
    // to 86.8.
    QTest::newRow("level na desetníky, gross")
        << computed("X", LevelMarze, 5, BaseProdejni, 2) << "X" << true << 100.0 << true << 86.8
        << 105.0;
    QTest::newRow("level code 3 rounds to 4 places")
        << computed("X", LevelSleva, 0, BaseProdejni, 3) << "X" << false << 12.34567 << true
        << 12.3457 << 14.9383;
    QTest::newRow("code matches the row without regard to case")
        << computed("Xy", LevelMarze, 10) << "xY" << false << 200.0 << true << 220.0 << 266.2;
    // A fixed level takes its prices from the slot whose name matches without regard to case,
    // "vip" here, and returns them as stored: 10.123456 is not rounded to four places.
    QTest::newRow("fixed level from its slot, unconverted")
        << fixed("VIP", false) << "Vip" << false << 200.0 << true << 10.123456 << 12.25;
    // A fixed level with no matching slot is still found but priced 0 and 0. The LATE row expects
    // the same, because its slot lies beyond the empty slot 1 and the search is expected to stop
    // there.
    QTest::newRow("fixed level in no slot") << fixed("GOLD", true) << "GOLD" << false << 200.0
                                            << true << 0.0 << 0.0;
    QTest::newRow("fixed level after an empty slot")
        << fixed("LATE", true) << "LATE" << false << 200.0 << true << 0.0 << 0.0;
    // Only a code absent from the rows yields no value. The next row also expects none, even
    // though the row list holds a level with that same code.
    QTest::newRow("code not in the group")
        << computed("X", LevelSleva, 10) << "Y" << false << 200.0 << false << 0.0 << 0.0;
    QTest::newRow("empty code") << computed("", LevelSleva, 10) << "" << false << 200.0 << false
                                << 0.0 << 0.0;
}

void TestPriceArithmetic::cenaHladiny()
{
    QFETCH(LevelRow, row);
    QFETCH(QString, code);
    QFETCH(bool, itemSdph);
    QFETCH(double, primary);
    QFETCH(bool, found);
    QFETCH(double, net);
    QFETCH(double, gross);

    // Another level comes first so that H must come from the row found.
    const QList<LevelRow> rows{computed("A", LevelSleva, 50), row};
    // Slot 1 is left at its default, and the LATE row relies on it to end the filled slots.
    LevelSlots levelSlots;
    levelSlots[0] = {"vip", 10.123456, 12.25, false};
    levelSlots[2] = {"LATE", 7, 8.47, true}; // behind an empty slot: never read

    // After the slots come the VAT rate 21, the item's primary price and the purchase price 100.
    const std::optional<PricePair> price =
        CenaHladiny(rows, code, itemSdph, levelSlots, 21, primary, 100);
    QCOMPARE(price.has_value(), found);
    if (found) {
        COMPARE_EXACT(price->net, net);
        COMPARE_EXACT(price->gross, gross);
    }
}

void TestPriceArithmetic::openItemLevel_data()
{
    QTest::addColumn<LevelRow>("row");
    QTest::addColumn<double>("levelNet");
    QTest::addColumn<double>("levelGross");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("gross");

    // The item's primary price is 242 gross at 21 %.
    QTest::newRow("fixed, gross primary") << fixed("F", true) << 5.0 << 121.0 << 99.9944 << 121.0;
    // A fixed level with a gross primary keeps the given gross 121 and derives the net again,
    // 99.9944, or 100 under code 1; the given net 5 is discarded.
    QTest::newRow("fixed, gross primary, na koruny")
        << fixed("F", true, 1) << 5.0 << 121.0 << 100.0 << 121.0;
    // With a net primary the level's net is kept and the gross derived even though the item is
    // gross: 99.99 x 1.21 = 120.9879 rounds under code 2 to 121.0.
    QTest::newRow("fixed, net primary although the item's is gross")
        << fixed("F", false) << 100.0 << 0.0 << 100.0 << 121.0;
    QTest::newRow("fixed, net primary, na desetníky")
        << fixed("F", false, 2) << 99.99 << 0.0 << 99.99 << 121.0;
    // A computed level ignores the 1 and 2 passed in and is priced again from the item's gross 242
    // less 10 %.
    QTest::newRow("computed, from the item's current price")
        << computed("C", LevelSleva, 10) << 1.0 << 2.0 << 179.9899 << 217.8;
}

void TestPriceArithmetic::openItemLevel()
{
    QFETCH(LevelRow, row);
    QFETCH(double, levelNet);
    QFETCH(double, levelGross);
    QFETCH(double, net);
    QFETCH(double, gross);

    // The item is gross with the pair 200/242, and the level's own net and gross are passed in so
    // the rows can show which of them recomputeLevel keeps.
    const ItemPricing item = storedItem(200, 242, true);
    ItemLevel level{row, levelNet, levelGross};
    recomputeLevel(level, item);
    COMPARE_EXACT(level.PrCenaBDPH, net);
    COMPARE_EXACT(level.PrCenaSDPH, gross);
}

void TestPriceArithmetic::findPriceGroup_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");

    QTest::newRow("same case") << "VO" << 0;
    QTest::newRow("other case") << "vo" << 0;
    // Lower-case č must match Č, so the comparison has to fold case beyond ASCII.
    QTest::newRow("Czech letters in other case") << "čr" << 1;
    QTest::newRow("unknown") << "MO" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestPriceArithmetic::findPriceGroup()
{
    QFETCH(QString, code);
    QFETCH(int, index);

    // The third group keeps its default abbreviation. The result is compared by address, so the
    // function must return an element of this list and not a copy.
    QList<PriceGroup> groups(3);
    groups[0].Zkratka = "VO";
    groups[1].Zkratka = "ČR";
    const PriceGroup *group = pricing::findPriceGroup(groups, code);
    QCOMPARE(group, index < 0 ? nullptr : &groups[index]);
}

void TestPriceArithmetic::prepocetPolozky_data()
{
    QTest::addColumn<ItemPricing>("item");
    QTest::addColumn<bool>("hasGroup");
    QTest::addColumn<PriceGroup>("group");
    QTest::addColumn<ItemPricing>("expected");

    {
        // With Prepocitat and ValueMarze the item is priced from NakCena 100. The gross 133.1 is
        // primary, and 133.1 x 0.1736 = 23.10616 leaves a net of 109.99384.
        ItemPricing item = marginItem(true);
        ItemPricing expected = item;
        expected.PrCenaBDPH = 109.9938; // derived down from the rounded gross 133.1
        expected.PrCenaSDPH = 133.1;
        QTest::newRow("margin, gross primary") << item << false << PriceGroup{} << expected;
    }
    {
        ItemPricing item = marginItem(false);
        ItemPricing expected = item;
        expected.PrCenaBDPH = 110;
        expected.PrCenaSDPH = 133.1;
        QTest::newRow("margin, net primary") << item << false << PriceGroup{} << expected;
    }
    {
        // The stored pair 50/60.5 is overwritten, since a 100 % discount yields zeros.
        ItemPricing item = marginItem(true);
        item.TypHodnoty = ValueRabat;
        item.Rabat = 100;
        item.PrCenaBDPH = 50;
        item.PrCenaSDPH = 60.5;
        ItemPricing expected = item;
        expected.PrCenaBDPH = 0;
        expected.PrCenaSDPH = 0;
        QTest::newRow("discount 100 %") << item << false << PriceGroup{} << expected;
    }
    {
        // Without recomputation the gross 121 is primary, and the stored net 5, which disagrees
        // with it, is replaced by the derived 99.9944.
        ItemPricing item = storedItem(5, 121, true);
        ItemPricing expected = item;
        expected.PrCenaBDPH = 99.9944;
        QTest::newRow("typed gross price completed") << item << false << PriceGroup{} << expected;
    }
    {
        // No group is passed, so the item's group code is cleared; the net 100 is kept and the
        // gross completed to 121.
        ItemPricing item = storedItem(100, 0, false);
        item.CenSkupina = "GONE";
        ItemPricing expected = item;
        expected.PrCenaSDPH = 121;
        expected.CenSkupina.clear();
        QTest::newRow("group that no longer exists is dropped")
            << item << false << PriceGroup{} << expected;
    }
    {
        // The stored 77/93.17 is discarded. The item takes the group's Prepocitat, type, margin,
        // discount, SDPH and Zaok, while its group code keeps its own spelling "grp" against the
        // group's "GRP".
        ItemPricing item = storedItem(77, 93.17, false);
        item.CenSkupina = "grp";
        ItemPricing expected = item;
        expected.Prepocitat = true;
        expected.TypHodnoty = ValueRabat;
        expected.Marze = 5;
        expected.Rabat = 20;
        expected.SDPH = true;
        expected.Zaok = 1;
        expected.PrCenaSDPH = 151; // net 125 -> 151.25 -> 151
        expected.PrCenaBDPH = 125; // 151 - 151 x 0.1736 = 124.7864 -> 125
        QTest::newRow("group imposes its settings")
            << item << true << imposingGroup(true, ValueRabat, 5, 20, true, 1) << expected;
    }
    {
        // The group does not recompute but makes the item gross, so the stored gross 121 becomes
        // primary and the net 50 is replaced by 99.9944. Of the item's settings only SDPH is
        // expected to change.
        ItemPricing item = storedItem(50, 121, false);
        item.CenSkupina = "GRP";
        ItemPricing expected = item;
        expected.SDPH = true;
        expected.PrCenaBDPH = 99.9944;
        QTest::newRow("group's price type re-reads the stored pair")
            << item << true << imposingGroup(false, ValueMarze, 0, 0, true, 0) << expected;
    }
    {
        // Vlastni keeps the item's own settings: the group's margin 50, SDPH and code 1 are not
        // copied, and the item only completes its net 100 to a gross of 121.
        ItemPricing item = storedItem(100, 0, false);
        item.CenSkupina = "GRP";
        PriceGroup group = imposingGroup(true, ValueMarze, 50, 0, true, 1);
        group.Vlastni = true;
        ItemPricing expected = item;
        expected.PrCenaSDPH = 121;
        QTest::newRow("group with own settings per item") << item << true << group << expected;
    }
}

void TestPriceArithmetic::prepocetPolozky()
{
    QFETCH(ItemPricing, item);
    QFETCH(bool, hasGroup);
    QFETCH(PriceGroup, group);
    QFETCH(ItemPricing, expected);

    // Chyba and a stale slot are set first so the checks below show that PrepocetPolozky clears
    // the flag and empties every slot when the groups in these rows carry no level rows.
    item.Chyba = true;
    item.levelSlots[0] = {"OLD", 1, 1.21, false};
    // A null group pointer stands for an item with no group.
    const QList<ItemLevel> levels = PrepocetPolozky(item, hasGroup ? &group : nullptr);

    COMPARE_EXACT(item.PrCenaBDPH, expected.PrCenaBDPH);
    COMPARE_EXACT(item.PrCenaSDPH, expected.PrCenaSDPH);
    QCOMPARE(item.SDPH, expected.SDPH);
    QCOMPARE(item.Zaok, expected.Zaok);
    QCOMPARE(item.Prepocitat, expected.Prepocitat);
    QCOMPARE(item.TypHodnoty, expected.TypHodnoty);
    QCOMPARE(item.Marze, expected.Marze);
    QCOMPARE(item.Rabat, expected.Rabat);
    QCOMPARE(item.NakCena, expected.NakCena);
    QCOMPARE(item.SazbaDPH, expected.SazbaDPH);
    QCOMPARE(item.CenSkupina, expected.CenSkupina);
    QVERIFY(!item.Chyba);
    QVERIFY(levels.isEmpty());
    // Every slot, not only the one set above, must come back with no name, zero prices and SDPH
    // false.
    for (const LevelSlot &slot : item.levelSlots) {
        QVERIFY(slot.CenHlad.isEmpty());
        QCOMPARE(slot.PrCenaBDPH, 0.0);
        QCOMPARE(slot.PrCenaSDPH, 0.0);
        QVERIFY(!slot.SDPH);
    }
}

void TestPriceArithmetic::prepocetPolozkyLevelsAndSlots()
{
    ItemPricing item = marginItem(true);
    item.CenSkupina = "vo";
    // The slots are out of the group's row order and f2 is in lower case, so the checks below show
    // that slots are matched without regard to case and written back in row order.
    item.levelSlots[0] = {"f2", 80, 0, false};
    item.levelSlots[1] = {"F1", 0, 121, true};
    item.levelSlots[2] = {"OLD", 1, 1.21, false};

    PriceGroup group;
    group.Zkratka = "VO";
    group.Vlastni = true;
    // Vlastni keeps the item's own margin pricing. The rows mix computed levels on the sale and
    // purchase price with fixed levels whose primary is gross or net.
    group.rows = {computed("SL", LevelSleva, 10), fixed("F1", true),
                  computed("NK", LevelMarze, 20, BaseNakupni, 1), fixed("F2", false, 1)};

    const QList<ItemLevel> levels = PrepocetPolozky(item, &group);

    COMPARE_EXACT(item.PrCenaBDPH, 109.9938);
    COMPARE_EXACT(item.PrCenaSDPH, 133.1);

    // Worked numbers: SL 133.1 x 0.9 = 119.79 and net 119.79 - 20.795544 = 98.994456, kept as
    // 98.9945; NK 100 x 1.2 = 120, gross 145.2 to 145 under code 1; F2 80 x 1.21 = 96.8 to 97.
    struct Expected { const char *code; double net; double gross; };
    const Expected expected[] = {
        {"SL", 98.9945, 119.79}, // from the final gross 133.1
        {"F1", 99.9944, 121},    // its slot's gross completed downwards
        {"NK", 120, 145},        // upwards from the purchase price
        {"F2", 80, 97},          // its slot's net completed upwards, na koruny
    };
    // One level is expected per group row, computed and fixed alike, in row order and under the
    // group's spelling of its code.
    QCOMPARE(levels.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(levels[i].Zkratka, QString::fromLatin1(expected[i].code));
        COMPARE_EXACT(levels[i].PrCenaBDPH, expected[i].net);
        COMPARE_EXACT(levels[i].PrCenaSDPH, expected[i].gross);
    }

    // Fixed levels in list order, with the group's spelling; the stale third slot is gone.
    QCOMPARE(item.levelSlots[0].CenHlad, QStringLiteral("F1"));
    COMPARE_EXACT(item.levelSlots[0].PrCenaBDPH, 99.9944);
    COMPARE_EXACT(item.levelSlots[0].PrCenaSDPH, 121);
    QVERIFY(item.levelSlots[0].SDPH);
    QCOMPARE(item.levelSlots[1].CenHlad, QStringLiteral("F2"));
    COMPARE_EXACT(item.levelSlots[1].PrCenaBDPH, 80);
    COMPARE_EXACT(item.levelSlots[1].PrCenaSDPH, 97);
    QVERIFY(!item.levelSlots[1].SDPH);
    QVERIFY(item.levelSlots[2].CenHlad.isEmpty());
    QCOMPARE(item.levelSlots[2].PrCenaBDPH, 0.0);
    // The item's group code keeps its own lower-case spelling even though it matched the group
    // "VO".
    QCOMPARE(item.CenSkupina, QStringLiteral("vo"));
}

// Builds main without creating an application object, which these calculations do not need.
QTEST_APPLESS_MAIN(TestPriceArithmetic)
#include "tst_pricearithmetic.moc"
