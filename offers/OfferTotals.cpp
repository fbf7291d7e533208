/*
 * Computes an offer's totals, VAT classes and per-heading sums from its items in one pass, sums
 * marked items for the grid footer, and re-rates items when the offer takes new VAT rates. Single
 * amounts go through units() into exact integer ten-thousandths and return through amount();
 * products such as quantity times price are summed in long double. computeTotals feeds
 * storeTotals, which rounds the header amounts to 2 places. sumOffers reads stored header amounts
 * from Nabidky in chunks and collects them per state through OfferListSums::add.
 */
#include "offers/OfferTotals.h"

#include "core/Progress.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "offers/ItemCalculation.h"
#include "pricelist/PriceArithmetic.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <map>

using pricing::PrepocetDPH;
using pricing::Zaokrouhli;

namespace offers {

namespace {

// An amount held at no more than 4 decimal places, as whole ten-thousandths: sums are exact.
qint64 units(double amount) { return std::llround(static_cast<long double>(amount) * 10000); }
// Inverse of units(): 123456 ten-thousandths gives 12.3456. The long double division keeps the
// last place from being lost before the final conversion.
double amount(qint64 units) { return static_cast<double>(static_cast<long double>(units) / 10000); }
// A rate as whole hundredths of a percent.
qint64 rateKey(double rate) { return std::llround(static_cast<long double>(Zaokrouhli(2, rate)) * 100); }

// Quantity times purchase price has more than 4 places, so it stays in long double and is never
// passed through units().
long double purchaseOf(const OfferItem &item) { return static_cast<long double>(item.PocetMJ) * item.NakCena; }

// Exact base and VAT of one VAT class, in ten-thousandths.
struct ClassSums
{
    qint64 base = 0;
    qint64 vat = 0;
};

// Running sums of the items that follow one heading. The purchase price stays long double for the
// same reason as purchaseOf.
struct HeadingUnits
{
    long double NCBDPH = 0;
    qint64 PCBDPH = 0;
    qint64 PCSDPH = 0;
    qint64 Zisk = 0;
};

} // namespace

// Rates 21.004 and 20.996 both round to 21.00 and give key 2100, so they count as the same rate.
bool sameRate(double a, double b) { return rateKey(a) == rateKey(b); }

// Linear search over the ascending classes; the first class with the same key is returned.
const VatClass *OfferTotals::vatClass(double rate) const
{
    for (const VatClass &c : vatClasses)
        if (sameRate(c.rate, rate))
            return &c;
    return nullptr;
}

OfferTotals computeTotals(const QList<OfferItem> &items, bool roundTotal, bool purchaseRight)
{
    OfferTotals t;
    // std::map keeps the classes ordered by key, which gives vatClasses their ascending order.
    std::map<qint64, ClassSums> classes;  // by rate key, ascending
    // emplace never overwrites an existing key, so the label stays the first item's rounded rate.
    std::map<qint64, double> classRates;
    long double purchase = 0, beforeNet = 0, beforeGross = 0;
    // Kept parallel to t.headingSums: both are appended at the same heading, so index i matches in
    // both.
    QList<HeadingUnits> headings;

    for (const OfferItem &item : items) {
        if (item.Nadpisova) {
            t.headingSums.append(HeadingSum{item.Popis});
            headings.append(HeadingUnits{});
            continue;
        }
        // Text items carry no amounts and do not end the current heading's section.
        if (item.Textova)
            continue;
        const qint64 key = rateKey(item.SazbaDPH);
        ClassSums &c = classes[key];
        // The class is labelled with the rate as compared, whichever item of it comes first.
        classRates.emplace(key, Zaokrouhli(2, item.SazbaDPH));
        c.base += units(item.PCBDPHPOL);
        c.vat += units(item.VyseDPHPol);
        purchase += purchaseOf(item);
        // Before-discount amounts start from the list price, which is converted from the item's
        // price type into both a net and a gross figure.
        const long double listPrice = static_cast<long double>(item.PocetMJ) * item.ProdCena;
        beforeNet += PrepocetDPH(item.SDPH, pricing::DphBezDane, item.SazbaDPH, listPrice);
        beforeGross += PrepocetDPH(item.SDPH, pricing::DphSDani, item.SazbaDPH, listPrice);
        // Items before the first heading belong to no heading sum.
        if (!headings.isEmpty()) {
            HeadingUnits &h = headings.last();
            h.PCBDPH += units(item.PCBDPHPOL);
            h.PCSDPH += units(item.PCSDPHPOL);
            // Without the purchase-price right, the heading's NCBDPH and Zisk stay 0.
            if (purchaseRight) {
                h.NCBDPH += purchaseOf(item);
                h.Zisk += units(item.ZiskPol);
            }
        }
        if (item.Sleva != 0)
            t.anyDiscount = true;
    }

    qint64 net = 0, vat = 0;
    // Net and VAT are the exact sums of the classes, so the class rows always add up to the totals
    // shown.
    for (const auto &[key, sums] : classes) {
        t.vatClasses.append(VatClass{classRates[key], amount(sums.base), amount(sums.vat), amount(sums.base + sums.vat)});
        net += sums.base;
        vat += sums.vat;
    }
    t.net = amount(net);
    t.vat = amount(vat);
    t.gross = amount(net + vat);
    t.purchase = static_cast<double>(purchase);
    // Profit subtracts the long double purchase sum from the exact net. It is not rounded here;
    // storeTotals and profitSign round it to 2 places.
    t.profit = static_cast<double>(static_cast<long double>(net) / 10000 - purchase);
    // With roundTotal, gross and net are each rounded to whole units, so the rounded gross need
    // not equal the rounded net plus VAT.
    t.documentGross = roundTotal ? Zaokrouhli(0, t.gross) : t.gross;
    t.documentNet = roundTotal ? Zaokrouhli(0, t.net) : t.net;
    t.beforeDiscountNet = static_cast<double>(beforeNet);
    t.beforeDiscountGross = static_cast<double>(beforeGross);
    // Example: a net of 900 against 1000 before discount gives a discountNet of -100.
    t.discountNet = static_cast<double>(static_cast<long double>(net) / 10000 - beforeNet);
    t.discountGross = static_cast<double>(static_cast<long double>(net + vat) / 10000 - beforeGross);
    for (int i = 0; i < headings.size(); ++i) {
        HeadingSum &h = t.headingSums[i];
        h.NCBDPH = static_cast<double>(headings[i].NCBDPH);
        h.PCBDPH = amount(headings[i].PCBDPH);
        h.PCSDPH = amount(headings[i].PCSDPH);
        h.Zisk = amount(headings[i].Zisk);
    }
    return t;
}

int profitSign(double profit)
{
    // A profit of -0.004 rounds to 0 cents and gives sign 0, so it is not coloured as a loss.
    const qint64 cents = std::llround(static_cast<long double>(Zaokrouhli(2, profit)) * 100);
    return cents > 0 ? 1 : cents < 0 ? -1 : 0;
}

void storeTotals(OfferHeader &header, const OfferTotals &totals)
{
    header.Celkem = Zaokrouhli(2, totals.documentGross);
    header.CelkemBDPH = Zaokrouhli(2, totals.documentNet);
    header.Zisk = Zaokrouhli(2, totals.profit);
    header.CelkemNC = Zaokrouhli(2, totals.purchase);
}

// Only items with the marked flag count. With none marked, every sum and the count are 0.
MarkedSums markedSums(const QList<OfferItem> &items)
{
    long double purchase = 0;
    qint64 net = 0, gross = 0, profit = 0;
    MarkedSums m;
    for (const OfferItem &item : items) {
        if (!item.marked)
            continue;
        ++m.count;
        purchase += purchaseOf(item);
        net += units(item.PCBDPHPOL);
        gross += units(item.PCSDPHPOL);
        profit += units(item.ZiskPol);
    }
    m.NakCenaPol = static_cast<double>(purchase);
    m.PCBDPHPOL = amount(net);
    m.PCSDPHPOL = amount(gross);
    m.ZiskPol = amount(profit);
    return m;
}

bool ratesDiffer(const OfferHeader &header, double baseRate, double reducedRate)
{
    return !sameRate(header.SazDPHZakl, baseRate) || !sameRate(header.SazDPHSniz, reducedRate);
}

// The former rates are saved first because the header is overwritten before the items are compared
// with them.
void setCurrentRates(Offer &offer, double baseRate, double reducedRate)
{
    const double formerReduced = offer.header.SazDPHSniz;
    const double formerBase = offer.header.SazDPHZakl;
    offer.header.SazDPHZakl = baseRate;
    offer.header.SazDPHSniz = reducedRate;
    for (OfferItem &item : offer.items) {
        if (!item.isOrdinary())
            continue;
        if (sameRate(item.SazbaDPH, formerReduced))
            item.SazbaDPH = reducedRate;
        else if (sameRate(item.SazbaDPH, formerBase))
            item.SazbaDPH = baseRate;
        // Every ordinary item is recalculated, including one that matched neither former rate,
        // with its selling price kept.
        recalculateSilently(item, SilentKind::Price);
    }
}

void OfferListSums::add(int state, double celkemBDPH, double celkem, double zisk)
{
    const auto addTo = [&](OfferSum &sum) {
        ++sum.count;
        // Each add goes back through units(), so the running sums stay at 4 places instead of
        // drifting through repeated double additions.
        sum.CelkemBDPH = amount(units(sum.CelkemBDPH) + units(celkemBDPH));
        sum.Celkem = amount(units(sum.Celkem) + units(celkem));
        sum.Zisk = amount(units(sum.Zisk) + units(zisk));
    };
    addTo(all);
    if (state >= 0 && state < kStateCount)
        addTo(byState[state]);
}

// An empty id list runs no statement and returns all-zero sums.
OfferListSums sumOffers(Session &s, const QList<qint64> &offerIds)
{
    ProgressScope progress(s.progress, QStringLiteral("Sumace seznamu dokladů...\n[čekejte prosím]"));
    OfferListSums sums;
    // A list may hold a hundred thousand offers: they are read in chunks, not one by one.
    constexpr qsizetype kChunk = 500;
    // 1200 ids give three statements with 500, 500 and 200 parameters. The names :I0 to :I499 are
    // reused in each chunk.
    for (qsizetype from = 0; from < offerIds.size(); from += kChunk) {
        QVariantMap params;
        QStringList names;
        for (qsizetype i = from; i < qMin(from + kChunk, offerIds.size()); ++i) {
            const QString name = QStringLiteral("I%1").arg(i - from);
            names << QLatin1Char(':') + name;
            params.insert(name, offerIds[i]);
        }
        // The ids are bound as parameters, and only the placeholder names are spliced into the
        // statement text.
        QSqlQuery q = s.company.query(
            QStringLiteral("SELECT IDStav, CelkemBDPH, Celkem, Zisk FROM Nabidky WHERE ID IN (%1)").arg(names.join(QStringLiteral(", "))),
            params);
        while (q.next())
            sums.add(q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble());
    }
    return sums;
}

} // namespace offers
