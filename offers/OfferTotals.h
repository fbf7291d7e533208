#pragma once

// Offer totals and VAT summary, recomputed from the items after every change.
//
// Exactness. Item amounts are held at 2 or 4 decimal places; they are summed exactly as integer
// ten-thousandths, so a long offer adds up to the cent it shows. Amounts that are products of
// two such values (purchase price of an item, amounts before discount) carry more places; they
// are summed in long double and rounded only where they are shown or stored.
//
// VAT summary: one class per distinct rate (compared at 2 decimal places) of the ordinary items,
// so every item counts exactly once in the net, VAT and gross totals and in the profit, whatever
// the offer's base and reduced rates are, also when they are equal or 0.

#include "offers/OfferData.h"

#include <array>

namespace offers {

// Rates compared at 2 decimal places, never with == on doubles.
bool sameRate(double a, double b);

struct VatClass
{
    double rate = 0;   // rounded to 2 places
    double base = 0;   // sum of PCBDPHPOL
    double vat = 0;    // sum of VyseDPHPol
    double gross = 0;  // base + vat
};

struct HeadingSum
{
    QString Nadpis;
    double NCBDPH = 0;  // purchase price, only with the right to see purchase prices
    double PCBDPH = 0;
    double PCSDPH = 0;
    double Zisk = 0;    // only with the right to see purchase prices
};

struct OfferTotals
{
    QList<VatClass> vatClasses;  // ascending rate
    double net = 0;              // "Celkem bez DPH"
    double vat = 0;
    double gross = 0;
    double purchase = 0;         // "Celkem nákupní cena"
    double profit = 0;           // "Celkový zisk": net - purchase
    double documentGross = 0;    // "Celkem s DPH po zaokrouhlení"
    double documentNet = 0;
    double beforeDiscountNet = 0;
    double beforeDiscountGross = 0;
    double discountNet = 0;      // net - beforeDiscountNet (negative when a discount is given)
    double discountGross = 0;
    bool anyDiscount = false;
    QList<HeadingSum> headingSums;

    // The class of a rate, nullptr when no item has it.
    const VatClass *vatClass(double rate) const;
};

// The totals pass. roundTotal: the offer total rounding (NabZaok) rounds the two document totals
// independently to whole units. purchaseRight: the user holds NakupniCeny_AR (heading sums show
// purchase price and profit only then).
OfferTotals computeTotals(const QList<OfferItem> &items, bool roundTotal, bool purchaseRight);

// The sign of the profit as stored and shown (2 places): a sum that misses zero by binary noise
// is no loss. Gives the colour of "Celkový zisk".
int profitSign(double profit);

// The four header amounts as stored, each at 2 decimal places: Celkem, CelkemBDPH, Zisk, CelkemNC.
void storeTotals(OfferHeader &header, const OfferTotals &totals);

// Footer of the items grid: sums over the marked items.
struct MarkedSums
{
    double NakCenaPol = 0;
    double PCBDPHPOL = 0;
    double PCSDPHPOL = 0;
    double ZiskPol = 0;
    int count = 0;
};
MarkedSums markedSums(const QList<OfferItem> &items);

// "Nastavit aktuální" of the dialog "Sazby DPH": the offer takes the given rates, ordinary items
// at the former reduced rate take the new reduced one and items at the former base rate the new
// base one (each item moves at most once; the reduced rate is tested first), and every ordinary
// item is recalculated with its selling price kept.
void setCurrentRates(Offer &offer, double baseRate, double reducedRate);
// True when the offer's rates differ from the given ones (at 2 decimal places).
bool ratesDiffer(const OfferHeader &header, double baseRate, double reducedRate);

// "Součet cen" over a set of offers: count and sums per state 0..6 and for all offers.
struct OfferSum
{
    int count = 0;
    double CelkemBDPH = 0;
    double Celkem = 0;
    double Zisk = 0;
};
struct OfferListSums
{
    OfferSum all;
    std::array<OfferSum, kStateCount> byState{};

    // An offer with a state outside 0..6 counts only in all.
    void add(int state, double celkemBDPH, double celkem, double zisk);
};
// Reads the given offers under the working window "Sumace seznamu dokladů...\n[čekejte prosím]".
OfferListSums sumOffers(Session &s, const QList<qint64> &offerIds);

} // namespace offers
