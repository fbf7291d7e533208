/*
 * Implements the pure price computations declared in the header: rounding, VAT conversion,
 * completing a price pair, sale price from purchase price, and level prices. PrepocetPolozky
 * chains them in a fixed order. It takes over the group's settings, builds the level list with
 * fixed levels read from the item's slots, and computes the sale price from the purchase price
 * when Prepocitat is set. It then completes the pair, recomputes every level from the final basic
 * price and writes the fixed levels back into the slots. Codes of groups and levels are always
 * compared without regard to case through sameCode.
 */
#include "pricelist/PriceArithmetic.h"

#include <cmath>

namespace pricing {

namespace {

// A fraction this close to a half of the last kept unit is a half written in binary.
constexpr long double TieTolerance = 1e-9L;

// x rounded half away from zero to whole units of 10^-places: returns the units, sets factor.
long double roundedUnits(int places, long double x, long double &factor)
{
    // The factor is built by repeated multiplication. For places 2, x = 12.345 gives y =
    // 1234.4999…, whole = 1234, and the fraction is within the tolerance of 0.5, so whole becomes
    // 1235. For y = -2.5, trunc gives -2 and the step goes to -3.
    factor = 1;
    for (int i = 0; i < places; ++i)
        factor *= 10;
    const long double y = x * factor;
    long double whole = std::trunc(y);
    if (std::fabs(y - whole) >= 0.5L - TieTolerance)
        whole += y < 0 ? -1 : 1;
    return whole;
}

bool sameCode(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

double Zaokrouhli(int places, long double x)
{
    long double factor;
    const long double whole = roundedUnits(places, x, factor);
    // Up to 4 places the quotient never lies close enough to a point halfway between two doubles
    // to round twice: the result is the double nearest the decimal value.
    const double result = static_cast<double>(whole / factor);
    // Adding +0.0 turns a -0.0 into +0.0. With places 0, for example, x = -0.0001 truncates to
    // -0.0 and would otherwise be returned as -0.0.
    return result + 0.0; // no negative zero
}

long double PrepocetDPH(bool fromGross, int kind, long double rate, long double amount)
{
    long double k = 0;
    if (rate != 0) {
        if (fromGross) {
            long double factor;
            // Only the downward coefficient is rounded, to four places; at 15 %, 15/115 =
            // 0.130434… becomes 0.1304. A rate of 0 leaves k at 0, so net, gross and amount are
            // equal and the VAT is 0.
            k = roundedUnits(4, rate / (rate + 100), factor) / factor;
        } else {
            k = rate / 100;
        }
    }
    const long double vat = amount * k;
    const long double net = fromGross ? amount - vat : amount;
    const long double gross = fromGross ? amount : amount + vat;
    switch (kind) {
    case DphBezDane:
        return net;
    case DphSDani:
        return gross;
    case DphCastka:
        return vat;
    }
    // A kind outside the three DphKind values yields 0.
    return 0;
}

int roundingPlaces(int zaok)
{
    switch (zaok) {
    case 1:
        return 0;
    case 2:
        return 1;
    }
    return 4;
}

PricePair completePricePair(double primary, bool sdph, double rate, int zaok)
{
    const int d = roundingPlaces(zaok);
    if (sdph)
        return {Zaokrouhli(d, PrepocetDPH(true, DphBezDane, rate, primary)), primary};
    return {primary, Zaokrouhli(d, PrepocetDPH(false, DphSDani, rate, primary))};
}

PricePair salePriceFromPurchase(double nakCena, int typHodnoty, double marze, double rabat,
                                double rate, int zaok)
{
    const long double c = nakCena;
    long double n;
    if (typHodnoty == ValueRabat)
        n = rabat != 100 ? c * 100 / (100 - static_cast<long double>(rabat)) : 0;
    else
        n = (static_cast<long double>(marze) + 100) * c / 100;
    const int d = roundingPlaces(zaok);
    const double net = Zaokrouhli(d, n);
    return {net, Zaokrouhli(d, PrepocetDPH(false, DphSDani, rate, net))};
}

double actualMargin(double nakCena, double net)
{
    // A zero purchase price yields a margin of 0. Purchase 80 with net 100 gives 25.
    if (nakCena == 0)
        return 0;
    return static_cast<double>(static_cast<long double>(net) / nakCena * 100 - 100);
}

double actualDiscount(double nakCena, double net)
{
    // A zero net price yields 0. Purchase 80 with net 100 gives 20.
    if (net == 0)
        return 0;
    return static_cast<double>(100 - static_cast<long double>(nakCena) / net * 100);
}

PricePair computedLevelPrice(const LevelRow &row, bool itemSdph, double rate, double primary,
                             double nakCena)
{
    // A level based on the purchase price always starts from net. A level based on the sale price
    // starts from the item's primary price, which is gross when the item's SDPH is set.
    const bool fromPurchase = row.VychCena == BaseNakupni;
    const long double base = fromPurchase ? nakCena : primary;
    const bool baseIsGross = !fromPurchase && itemSdph;
    const long double h = row.Hodnota;
    long double raw = 0;
    // A TypHodnoty outside the three level types leaves raw at 0.
    switch (row.TypHodnoty) {
    case LevelSleva:
        raw = base - base * h / 100;
        break;
    case LevelMarze:
        raw = (h + 100) * base / 100;
        break;
    case LevelRabat:
        raw = h != 100 ? base * 100 / (100 - h) : 0;
        break;
    }
    const int d = roundingPlaces(row.Zaok);
    // Example: Sleva 10 on a gross primary price of 121, rate 21, Zaok 1. Raw 108.9 rounds to 109
    // gross, and 109 − 109·0.1736 = 90.0776 rounds to 90 net.
    if (baseIsGross) {
        const double gross = Zaokrouhli(d, raw);
        return {Zaokrouhli(d, PrepocetDPH(true, DphBezDane, rate, gross)), gross};
    }
    const double net = Zaokrouhli(d, raw);
    return {net, Zaokrouhli(d, PrepocetDPH(false, DphSDani, rate, net))};
}

std::optional<PricePair> CenaHladiny(const QList<LevelRow> &groupRows, const QString &code,
                                     bool itemSdph, const LevelSlots &levelSlots, double rate,
                                     double primary, double nakCena)
{
    if (code.isEmpty())
        return std::nullopt;
    for (const LevelRow &row : groupRows) {
        if (!sameCode(row.Zkratka, code))
            continue;
        if (row.Prepocitat)
            return computedLevelPrice(row, itemSdph, rate, primary, nakCena);
        // The slots are filled from the front, so the first empty CenHlad ends the search.
        for (const LevelSlot &slot : levelSlots) {
            if (slot.CenHlad.isEmpty())
                break;
            if (sameCode(slot.CenHlad, code))
                return PricePair{slot.PrCenaBDPH, slot.PrCenaSDPH};
        }
        // A fixed level of the group with no matching slot gets 0/0, not nullopt.
        return PricePair{};
    }
    return std::nullopt;
}

QList<ItemLevel> itemLevels(const ItemPricing &item, const PriceGroup &group)
{
    QList<ItemLevel> levels;
    levels.reserve(group.rows.size());
    for (const LevelRow &row : group.rows) {
        ItemLevel level{row};
        const PricePair price = CenaHladiny(group.rows, row.Zkratka, item.SDPH, item.levelSlots,
                                            item.SazbaDPH, item.primaryPrice(), item.NakCena)
                                    .value_or(PricePair{});
        level.PrCenaBDPH = price.net;
        level.PrCenaSDPH = price.gross;
        levels.append(level);
    }
    return levels;
}

void recomputeLevel(ItemLevel &level, const ItemPricing &item)
{
    // A fixed level completes its own pair with its own SDPH and Zaok but the item's VAT rate.
    const PricePair price = level.Prepocitat
        ? computedLevelPrice(level, item.SDPH, item.SazbaDPH, item.primaryPrice(), item.NakCena)
        : completePricePair(level.SDPH ? level.PrCenaSDPH : level.PrCenaBDPH, level.SDPH,
                            item.SazbaDPH, level.Zaok);
    level.PrCenaBDPH = price.net;
    level.PrCenaSDPH = price.gross;
}

void recomputeLevels(QList<ItemLevel> &levels, const ItemPricing &item)
{
    for (ItemLevel &level : levels)
        recomputeLevel(level, item);
}

const PriceGroup *findPriceGroup(const QList<PriceGroup> &groups, const QString &code)
{
    if (code.isEmpty())
        return nullptr;
    for (const PriceGroup &group : groups) {
        if (sameCode(group.Zkratka, code))
            return &group;
    }
    return nullptr;
}

QList<ItemLevel> PrepocetPolozky(ItemPricing &item, const PriceGroup *group)
{
    // 1. The group's settings, unless every item keeps its own. Taking over the group's SDPH
    //    re-reads the primary price from the stored pair.
    QList<ItemLevel> levels;
    if (group) {
        if (!group->Vlastni) {
            item.Prepocitat = group->Prepocitat;
            item.TypHodnoty = group->TypHodnoty;
            item.Marze = group->Marze;
            item.Rabat = group->Rabat;
            item.SDPH = group->SDPH;
            item.Zaok = group->Zaok;
        }
        // 2. The level list, fixed levels priced from the item's slots.
        levels = itemLevels(item, *group);
    } else {
        // Without a group, the levels stay empty, so step 6 empties all slots as well.
        item.CenSkupina.clear();
    }

    // 3. Sale price from purchase price, assigned to both prices.
    if (item.Prepocitat) {
        const PricePair sale = salePriceFromPurchase(item.NakCena, item.TypHodnoty, item.Marze,
                                                     item.Rabat, item.SazbaDPH, item.Zaok);
        item.PrCenaBDPH = sale.net;
        item.PrCenaSDPH = sale.gross;
    }

    // 4. The secondary price follows the primary one.
    const PricePair pair = completePricePair(item.primaryPrice(), item.SDPH, item.SazbaDPH,
                                             item.Zaok);
    // This re-derives the secondary price from the rounded primary one, even right after step 3.
    // With SDPH set, net 100 at 21 % and Zaok 1, the gross price is 121 and the net becomes 121 −
    // 21.0056 = 99.9944, which rounds to 100.
    item.PrCenaBDPH = pair.net;
    item.PrCenaSDPH = pair.gross;

    // 5. Levels from the final basic price.
    recomputeLevels(levels, item);

    // 6. Fixed levels go to the slots in list order; a group holds at most three of them.
    item.levelSlots = {};
    auto slot = item.levelSlots.begin();
    for (const ItemLevel &level : levels) {
        if (level.Prepocitat)
            continue;
        if (slot == item.levelSlots.end())
            break;
        *slot++ = {level.Zkratka, level.PrCenaBDPH, level.PrCenaSDPH, level.SDPH};
    }
    // A recalculated item no longer carries the mark that a bulk run sets.
    item.Chyba = false;
    return levels;
}

} // namespace pricing
