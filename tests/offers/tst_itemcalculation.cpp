/*
 * Checks the offer item price calculation against worked cases and against the stored items of the
 * demonstration company. Each case gives an item's inputs and the field the user changed.
 * valueChanged must produce the listed stored values, and recalculateSilently of the matching
 * kind, applied to a fresh copy of the inputs, must give the same ones. The demonstration check
 * recalculates each ordinary stored item, keeping its selling price, and expects its stored
 * figures back exactly. VAT rate choice lists and two percentage helpers are covered as well, and
 * init skips every test when no server is available.
 */
#include "TestServer.h"
#include "OffersFixture.h"
#include "offers/ItemCalculation.h"
#include "offers/OfferTotals.h"

#include <QtTest>

using namespace offers;

namespace {

struct Input
{
    // SDPH is given as a number here and read as a flag (nonzero is true); Zaok is truncated to
    // int by itemOf.
    double ProdCena, SDPH, SazbaDPH, PocetMJ, NakCena, Sleva, Zaok, Marze, Rabat;
};
struct Output
{
    double ProdCena, ProdCenaPo, PCBDPHMJ, PCSDPHMJ, VyseDPHMJ, PCBDPHPOL, PCSDPHPOL, VyseDPHPol, ZiskMJ, ZiskPol,
        Marze, Rabat;
};
struct Case
{
    const char *name;
    Input in;
    // The field treated as just changed, which also selects the silent recalculation kind.
    ItemField changed;
    Output out;
};

// Expected values as stored: unit values at 4 places, item amounts and percentages at 2.
const Case kCases[] = {
    {"121 gross 21 %, nezaokrouhlovat: net rounded to 4, then stored at 2",
     {121, 1, 21, 1, 0, 0, 0, 0, 0}, ItemField::ProdCena,
     {121, 121, 99.9944, 121, 21.0056, 99.99, 121, 21.01, 99.99, 99.99, 0, 100}},
    {"121 gross 21 %, na koruny",
     {121, 1, 21, 1, 0, 0, 1, 0, 0}, ItemField::Zaok,
     {121, 121, 100, 121, 21, 100, 121, 21, 100, 100, 0, 100}},
    {"price from margin, na desetníky",
     {0, 0, 21, 1, 80, 0, 2, 25, 0}, ItemField::Marze,
     {100, 100, 100, 121, 21, 100, 121, 21, 20, 20, 25, 20}},
    {"price from rabat 20",
     {0, 0, 21, 1, 80, 0, 2, 0, 20}, ItemField::Rabat,
     {100, 100, 100, 121, 21, 100, 121, 21, 20, 20, 25, 20}},
    {"rabat 100 gives price 0",
     {50, 0, 21, 1, 80, 0, 0, 0, 100}, ItemField::Rabat,
     {0, 0, 0, 0, 0, 0, 0, 0, -80, -80, -100, 100}},
    {"purchase price 0: margin 0, rabat 100",
     {100, 0, 21, 1, 0, 0, 0, 30, 10}, ItemField::NakCena,
     {100, 100, 100, 121, 21, 100, 121, 21, 100, 100, 0, 100}},
    {"discount 100 gives zero prices",
     {500, 1, 21, 2, 300, 100, 0, 0, 0}, ItemField::Sleva,
     {500, 0, 0, 0, 0, 0, 0, 0, -300, -600, 37.73, 27.40}},
    {"quantity: item price rounded to 4, stored at 2",
     {33.3333, 0, 21, 3, 20, 0, 0, 0, 0}, ItemField::PocetMJ,
     {33.3333, 33.3333, 33.3333, 40.3333, 7, 100, 121, 21, 13.33, 40, 66.67, 40}},
    {"na desetníky: a half goes up",
     {99.95, 0, 21, 1, 50, 0, 2, 0, 0}, ItemField::Zaok,
     {99.95, 100, 100, 121, 21, 100, 121, 21, 50, 50, 99.9, 49.97}},
    {"rate 12 from gross: coefficient 0.1071",
     {1000, 1, 12, 1, 700, 0, 0, 0, 0}, ItemField::SazbaDPH,
     {1000, 1000, 892.9, 1000, 107.1, 892.9, 1000, 107.1, 192.9, 192.9, 27.56, 21.60}},
    {"discount 5 % on a gross price, na koruny",
     {4868, 1, 21, 8, 2980, 5, 1, 0, 0}, ItemField::SDPH,
     {4868, 4625, 3822, 4625, 803, 30576, 37000, 6424, 842, 6736, 35, 25.93}},
    {"surcharge at rate 0",
     {100, 0, 0, 1, 0, -10, 0, 0, 0}, ItemField::Sleva,
     {100, 110, 110, 110, 0, 110, 110, 0, 110, 110, 0, 100}},
    {"negative half away from zero",
     {-2.5, 0, 0, 1, 0, 0, 1, 0, 0}, ItemField::ProdCena,
     {-2.5, -3, -3, -3, 0, -3, -3, 0, -3, -3, 0, 100}},
    {"binary half at 2 places stored up",
     {12.345, 0, 0, 1, 0, 0, 0, 0, 0}, ItemField::ProdCena,
     {12.345, 12.345, 12.345, 12.345, 0, 12.35, 12.35, 0, 12.35, 12.35, 0, 100}},
};

OfferItem itemOf(const Input &in)
{
    OfferItem item;
    item.ProdCena = in.ProdCena;
    item.SDPH = in.SDPH != 0;
    item.SazbaDPH = in.SazbaDPH;
    item.PocetMJ = in.PocetMJ;
    item.NakCena = in.NakCena;
    item.Sleva = in.Sleva;
    item.Zaok = int(in.Zaok);
    item.Marze = in.Marze;
    item.Rabat = in.Rabat;
    return item;
}

// Stored values are the doubles nearest their decimals: they compare exactly.
void compareOutput(const OfferItem &item, const Output &out)
{
    // Each name is paired with its actual and expected value, so a failure names the field.
    const std::pair<const char *, std::pair<double, double>> fields[] = {
        {"ProdCena", {item.ProdCena, out.ProdCena}},     {"ProdCenaPo", {item.ProdCenaPo, out.ProdCenaPo}},
        {"PCBDPHMJ", {item.PCBDPHMJ, out.PCBDPHMJ}},     {"PCSDPHMJ", {item.PCSDPHMJ, out.PCSDPHMJ}},
        {"VyseDPHMJ", {item.VyseDPHMJ, out.VyseDPHMJ}},  {"PCBDPHPOL", {item.PCBDPHPOL, out.PCBDPHPOL}},
        {"PCSDPHPOL", {item.PCSDPHPOL, out.PCSDPHPOL}},  {"VyseDPHPol", {item.VyseDPHPol, out.VyseDPHPol}},
        {"ZiskMJ", {item.ZiskMJ, out.ZiskMJ}},           {"ZiskPol", {item.ZiskPol, out.ZiskPol}},
        {"Marze", {item.Marze, out.Marze}},              {"Rabat", {item.Rabat, out.Rabat}},
    };
    // QVERIFY2 returns only from compareOutput on the first mismatch; the calling test goes on.
    // Values print with 17 significant digits so a difference in the last bit shows.
    for (const auto &[name, values] : fields)
        QVERIFY2(values.first == values.second,
                 qPrintable(QStringLiteral("%1: %2, expected %3").arg(name).arg(values.first, 0, 'g', 17).arg(values.second)));
}

} // namespace

class TestItemCalculation : public QObject
{
    Q_OBJECT
private slots:
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    void fromChangedValue_data();
    void fromChangedValue();
    void demoItemsReproduceStoredValues();
    void vatRateChoices_data();
    void vatRateChoices();
    void percentCalculator();
};

void TestItemCalculation::fromChangedValue_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kCases)); ++i)
        QTest::newRow(kCases[i].name) << i;
}

// The steps that follow a changed value on the item card, and the silent recalculation of the
// matching kind, give the same stored values.
void TestItemCalculation::fromChangedValue()
{
    QFETCH(int, index);
    const Case &c = kCases[index];
    OfferItem item = itemOf(c.in);
    // Worked case "rate 12 from gross": 12/112 is kept as 0.1071, so VAT is 1000 × 0.1071 = 107.1
    // and the net is 892.9; margin (892.9 − 700)/700 = 27.56 % and rabat 192.9/892.9 = 21.60 %.
    // The first case gives a net of 99.9944 the same way.
    valueChanged(item, c.changed);
    // In "discount 100", margin and rabat come from the undiscounted net: 500 − 500 × 0.1736 =
    // 413.2, giving (413.2 − 300)/300 = 37.73 % and 113.2/413.2 = 27.40 %, while the prices after
    // the discount are 0.
    compareOutput(item, c.out);
    // Purchase cost of the item is quantity times unit purchase price, e.g. 8 × 2980.
    QCOMPARE(item.NakCenaPol, c.in.PocetMJ * c.in.NakCena);

    // Margin and rabat changes map to their own kinds; every other field maps to Price.
    const SilentKind kind = c.changed == ItemField::Marze ? SilentKind::Margin
                            : c.changed == ItemField::Rabat ? SilentKind::Rabat
                                                            : SilentKind::Price;
    // A fresh item from the same inputs, so the silent pass cannot reuse results of valueChanged.
    OfferItem silent = itemOf(c.in);
    recalculateSilently(silent, kind);
    compareOutput(silent, c.out);
}

// Every ordinary item of the demonstration offers, recalculated with its selling price kept.
void TestItemCalculation::demoItemsReproduceStoredValues()
{
    OffersFixture f;
    QVERIFY(f.opened);
    const QList<qint64> ids = [&] {
        QList<qint64> out;
        QSqlQuery q = f.session.company.query(QStringLiteral("SELECT ID FROM Nabidky ORDER BY ID"));
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }();
    // Guards against an empty or reduced demonstration database making the loop check almost
    // nothing.
    QVERIFY(ids.size() >= 5);
    int checked = 0;
    for (qint64 id : ids) {
        for (const OfferItem &stored : loadItems(f.session.company, id)) {
            if (!stored.isOrdinary())
                continue;
            OfferItem item = stored;
            recalculateSilently(item, SilentKind::Price);
            const Output out{stored.ProdCena, stored.ProdCenaPo, stored.PCBDPHMJ, stored.PCSDPHMJ, stored.VyseDPHMJ,
                             stored.PCBDPHPOL, stored.PCSDPHPOL, stored.VyseDPHPol, stored.ZiskMJ, stored.ZiskPol,
                             stored.Marze, stored.Rabat};
            compareOutput(item, out);
            // compareOutput's failure only leaves compareOutput, so the failed state is checked
            // here to name the offer and item.
            if (QTest::currentTestFailed())
                qWarning() << "offer" << id << "item" << stored.Popis;
            ++checked;
        }
    }
    QVERIFY(checked > 50);
}

void TestItemCalculation::vatRateChoices_data()
{
    // Offer basic and reduced rate, settings basic and reduced rate, then the item's rate or -1
    // for none.
    QTest::addColumn<QList<double>>("given");  // offer B, R, settings B, R, item rate (-1: none)
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("offer rates as the settings") << QList<double>{21, 12, 21, 12, -1} << QStringList{"0", "21", "12"};
    QTest::newRow("settings changed since") << QList<double>{21, 15, 21, 12, -1} << QStringList{"0", "21", "15", "12"};
    QTest::newRow("both settings rates differ") << QList<double>{20, 14, 21, 12, -1}
                                                << QStringList{"0", "20", "14", "21", "12"};
    // A rate not in either pair is added to the list and shown with a decimal comma.
    QTest::newRow("item with an odd rate") << QList<double>{21, 12, 21, 12, 10.5} << QStringList{"0", "21", "12", "10,5"};
    QTest::newRow("item at a listed rate") << QList<double>{21, 12, 21, 12, 12} << QStringList{"0", "21", "12"};
    QTest::newRow("equal rates listed once") << QList<double>{21, 21, 21, 21, 0} << QStringList{"0", "21"};
}

void TestItemCalculation::vatRateChoices()
{
    QFETCH(QList<double>, given);
    QFETCH(QStringList, expected);
    // -1 in the data stands for an item without a rate.
    const std::optional<double> item = given[4] < 0 ? std::nullopt : std::optional<double>(given[4]);
    QStringList texts;
    for (double rate : offers::vatRateChoices(given[0], given[1], given[2], given[3], item))
        texts << rateText(rate);
    QCOMPARE(texts, expected);
}

void TestItemCalculation::percentCalculator()
{
    // 10 % off 1234.56 is 1111.104, kept at two places as 1111.1; a negative percent adds, 100 ×
    // 1.125 = 112.5.
    QCOMPARE(priceAfterPercent(1234.56, 10), 1111.1);  // 1111.104
    QCOMPARE(priceAfterPercent(100, -12.5), 112.5);
    // The percent is taken of the first price: (200 − 150)/200 = 25, and 250 gives −25.
    QCOMPARE(percentBetween(200, 150), 25.0);
    QCOMPARE(percentBetween(200, 250), -25.0);
}

QTEST_GUILESS_MAIN(TestItemCalculation)
#include "tst_itemcalculation.moc"
