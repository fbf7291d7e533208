/*
 * Derives an item's prices from its entered values. valueChanged (card edits) and
 * recalculateSilently (bulk edits) run the margin, rabat and price converters in an order set by
 * what changed. Both then finish with calculateItem, which goes from price after discount through
 * unit and item prices to applyPrecision. Margin and rabat are both measured against the net
 * selling price before discount.
 */
#include "offers/ItemCalculation.h"

#include "offers/OfferTotals.h"
#include "pricelist/PriceArithmetic.h"

#include <QLocale>

using pricing::PrepocetDPH;
using pricing::Zaokrouhli;

namespace offers {

namespace {
int places(const OfferItem &item) { return pricing::roundingPlaces(item.Zaok); }

// The selling price for a net price p: p itself, or the gross derived upwards from it.
double sellingPriceFromNet(const OfferItem &item, long double p)
{
    const double net = Zaokrouhli(places(item), p);
    return item.SDPH ? Zaokrouhli(places(item), PrepocetDPH(false, pricing::DphSDani, item.SazbaDPH, net)) : net;
}
} // namespace

void calculateItem(OfferItem &item)
{
    const int d = places(item);
    const long double price = item.ProdCena;
    const long double q = item.PocetMJ;
    // 1. Price after discount, from the discount as it is stored (2 places): a price worked out
    //    from a finer discount would move at the next recalculation of the stored item.
    item.Sleva = Zaokrouhli(2, item.Sleva);
    // ProdCena 200 with Sleva 15 gives 200 - 30 = 170.
    item.ProdCenaPo = Zaokrouhli(d, price - price * item.Sleva / 100);
    // 2. Unit prices.
    if (item.SDPH) {
        item.PCSDPHMJ = item.ProdCenaPo;
        item.PCBDPHMJ = Zaokrouhli(d, PrepocetDPH(true, pricing::DphBezDane, item.SazbaDPH, item.ProdCenaPo));
    } else {
        item.PCBDPHMJ = item.ProdCenaPo;
        item.PCSDPHMJ = Zaokrouhli(d, PrepocetDPH(false, pricing::DphSDani, item.SazbaDPH, item.ProdCenaPo));
    }
    // 3.-5. VAT and profit per unit, profit of the item.
    item.VyseDPHMJ = Zaokrouhli(4, static_cast<long double>(item.PCSDPHMJ) - item.PCBDPHMJ);
    // Profit uses the net unit price after discount.
    item.ZiskMJ = Zaokrouhli(2, static_cast<long double>(item.PCBDPHMJ) - item.NakCena);
    item.ZiskPol = Zaokrouhli(2, q * item.PCBDPHMJ - q * item.NakCena);
    // 6. Item prices.
    item.PCBDPHPOL = Zaokrouhli(d, q * item.PCBDPHMJ);
    item.PCSDPHPOL = Zaokrouhli(d, q * item.PCSDPHMJ);
    // 7.-8. VAT of the item and the stored precision (which takes the VAT from the stored prices).
    applyPrecision(item);
}

long double netSellingPrice(const OfferItem &item)
{
    if (!item.SDPH)
        return item.ProdCena;
    return Zaokrouhli(places(item), PrepocetDPH(true, pricing::DphBezDane, item.SazbaDPH, item.ProdCena));
}

void marginFromPrice(OfferItem &item)
{
    // A net price of 125 over a purchase price of 100 gives a margin of 25; a zero purchase price
    // gives 0.
    item.Marze = item.NakCena == 0 ? 0 : static_cast<double>(netSellingPrice(item) / item.NakCena * 100 - 100);
}

void rabatFromPrice(OfferItem &item)
{
    const long double net = netSellingPrice(item);
    // Net 125 and purchase price 100 give 100 - 80 = 20, the rabat matching a margin of 25.
    item.Rabat = net == 0 ? 0 : static_cast<double>(100 - item.NakCena / net * 100);
}

void priceFromMargin(OfferItem &item)
{
    // Margin 25 on purchase price 100 gives net 125, raised to gross at the item's rate when SDPH
    // is set.
    item.ProdCena = sellingPriceFromNet(item, (static_cast<long double>(item.Marze) + 100) * item.NakCena / 100);
}

void priceFromRabat(OfferItem &item)
{
    // Rabat 20 on purchase price 100 gives 100 * 100 / 80 = 125; a rabat of 100 yields price 0
    // instead of a division by zero.
    item.ProdCena = sameRate(item.Rabat, 100)
                        ? 0
                        : sellingPriceFromNet(item, static_cast<long double>(item.NakCena) * 100 / (100 - item.Rabat));
}

void valueChanged(OfferItem &item, ItemField field)
{
    switch (field) {
    case ItemField::Marze:
        priceFromMargin(item);
        rabatFromPrice(item);
        break;
    case ItemField::Rabat:
        priceFromRabat(item);
        marginFromPrice(item);
        break;
    // All other fields keep the selling price and re-derive margin and rabat from it.
    default:
        marginFromPrice(item);
        rabatFromPrice(item);
        break;
    }
    calculateItem(item);
}

void recalculateSilently(OfferItem &item, SilentKind kind)
{
    switch (kind) {
    case SilentKind::Margin:
        priceFromMargin(item);
        rabatFromPrice(item);
        break;
    case SilentKind::Rabat:
        priceFromRabat(item);
        marginFromPrice(item);
        break;
    case SilentKind::Price:
        rabatFromPrice(item);
        marginFromPrice(item);
        break;
    }
    calculateItem(item);
}

QList<double> vatRateChoices(double offerBase, double offerReduced, double settingsBase, double settingsReduced,
                             std::optional<double> itemRate)
{
    QList<double> rates;
    const auto add = [&rates](double rate) {
        for (double r : std::as_const(rates))
            if (sameRate(r, rate))
                return;
        rates.append(rate);
    };
    // Zero is always first; later duplicates, compared with sameRate, are dropped.
    for (double rate : {0.0, offerBase, offerReduced, settingsBase, settingsReduced})
        add(rate);
    if (itemRate)
        add(*itemRate);
    return rates;
}

QString rateText(double rate)
{
    return QLocale(QLocale::Czech).toString(rate, 'g', QLocale::FloatingPointShortest);
}

double priceAfterPercent(double oldPrice, double percent)
{
    const long double old = oldPrice;
    return Zaokrouhli(2, old - old * percent / 100);
}

double percentBetween(double oldPrice, double newPrice)
{
    // priceAfterPercent(200, 15) is 170 and percentBetween(200, 170) is 15; an old price of 0
    // gives 0.
    return oldPrice == 0 ? 0 : static_cast<double>((static_cast<long double>(oldPrice) - newPrice) * 100 / oldPrice);
}

} // namespace offers
