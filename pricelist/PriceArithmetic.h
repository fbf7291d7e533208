#pragma once

// Price arithmetic of the price list: pure computations on values, no database, no GUI.
//
// Rounding. Every amount that is rounded goes through Zaokrouhli(places, x): x is rounded half
// away from zero to `places` decimal places (2.5 -> 3, -2.5 -> -3, 12.345 -> 12.35 at 2 places,
// 12.46 -> 12 at 0 places). Amounts are binary doubles, so a typed 12.345 is really
// 12.34499999...; a fraction that lies within 1e-9 of a half of the last kept unit therefore
// counts as a half. Nothing else is absorbed. The rounding code Zaok of an item, a price group or
// a level chooses the places: 1 "na koruny" -> 0, 2 "na desetníky" -> 1, anything else,
// "nezaokrouhlovat" included, -> 4. A rounded result is the double nearest the decimal value.
//
// Price pair. A sale price is kept twice, without VAT (net, the *BDPH columns) and with VAT
// (gross, the *SDPH columns). The flag SDPH says which of the two is primary: the one the user
// typed or that was computed first (True: gross). The other one is always derived from it:
// downwards from gross with the VAT coefficient rate/(rate+100) rounded to four places
// (21 % -> 0.1736, so 121 gross gives 99.9944 net), upwards from net with the exact rate.
// The primary price itself is never rounded when the pair is completed.
//
// Intermediate results are long double; only Zaokrouhli turns them into stored amounts.

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace pricing {

// Kind of amount wanted from PrepocetDPH.
enum DphKind : int { DphBezDane = 1, DphSDani = 2, DphCastka = 3 };

// Values of TypHodnoty of a price level (CenHlad, CenSkupPol).
enum LevelType : int { LevelSleva = 0, LevelMarze = 1, LevelRabat = 2 };
// Values of VychCena of a price level.
enum LevelBase : int { BaseProdejni = 0, BaseNakupni = 1 };
// Values of TypHodnoty of an item or a price group.
enum ItemValueType : int { ValueMarze = 0, ValueRabat = 1 };

struct PricePair
{
    double net = 0;   // *BDPH
    double gross = 0; // *SDPH
};

// One level slot of an item (CenHladN, PrCenaBDPHN, PrCenaSDPHN, SDPHN): a fixed level's prices.
struct LevelSlot
{
    QString CenHlad;
    double PrCenaBDPH = 0;
    double PrCenaSDPH = 0;
    bool SDPH = false;
};
using LevelSlots = std::array<LevelSlot, 3>;

// A level's parameters as they apply within a price group (a CenSkupPol row, or a CenHlad row).
struct LevelRow
{
    QString Zkratka;
    double Hodnota = 0;
    int TypHodnoty = LevelSleva;
    int VychCena = BaseProdejni;
    int Zaok = 0;
    bool Prepocitat = false; // true: computed level, false: fixed level
    bool SDPH = false;       // fixed level: its gross price is primary
};

// A row of an item's level list: the level's parameters with its current prices.
struct ItemLevel : LevelRow
{
    double PrCenaBDPH = 0;
    double PrCenaSDPH = 0;
};

// A price group (CenSkup) with its level rows (CenSkupPol) in ascending ID.
struct PriceGroup
{
    int ID = 0;
    QString Zkratka;
    bool Vlastni = false; // true: every item keeps its own basic-price settings
    int TypHodnoty = ValueMarze;
    double Marze = 0;
    double Rabat = 0;
    bool SDPH = false;
    int Zaok = 0;
    bool Prepocitat = false;
    QList<LevelRow> rows;
};

// The pricing columns of an item (Zasoby).
struct ItemPricing
{
    double NakCena = 0;
    double PrCenaBDPH = 0;
    double PrCenaSDPH = 0;
    bool SDPH = false;
    double SazbaDPH = 0;
    int Zaok = 0;
    bool Prepocitat = false;
    int TypHodnoty = ValueMarze;
    double Marze = 0;
    double Rabat = 0;
    QString CenSkupina;
    LevelSlots levelSlots;
    bool Chyba = false;

    double primaryPrice() const { return SDPH ? PrCenaSDPH : PrCenaBDPH; }
};

// x rounded half away from zero to `places` decimal places (see above).
double Zaokrouhli(int places, long double x);

// The wanted amount (DphKind) of `amount`, which includes VAT when fromGross; unrounded.
long double PrepocetDPH(bool fromGross, int kind, long double rate, long double amount);

// Decimal places for a rounding code Zaok.
int roundingPlaces(int zaok);

// The pair completed from its primary price: the other price derived and rounded, the primary kept.
PricePair completePricePair(double primary, bool sdph, double rate, int zaok);

// Sale price of an item computed upwards from its purchase price by the fixed margin
// (typHodnoty 0) or the fixed discount (typHodnoty 1). The item's SDPH only says which of the
// two results is primary, so it takes no part here.
PricePair salePriceFromPurchase(double nakCena, int typHodnoty, double marze, double rabat,
                                double rate, int zaok);

// Actual margin and discount of a net sale price over the purchase price, in percent, unrounded.
double actualMargin(double nakCena, double net);
double actualDiscount(double nakCena, double net);

// Prices of a computed level for an item whose primary sale price is `primary` (gross when
// itemSdph) and whose purchase price is `nakCena`.
PricePair computedLevelPrice(const LevelRow &row, bool itemSdph, double rate, double primary,
                             double nakCena);

// Price of the level `code` for an item of the group with the level rows `groupRows`: a computed
// level is computed, a fixed level is read from the item's slots (0/0 when absent). Empty code or
// a code not among the rows: nullopt. Codes match without regard to case.
std::optional<PricePair> CenaHladiny(const QList<LevelRow> &groupRows, const QString &code,
                                     bool itemSdph, const LevelSlots &levelSlots, double rate,
                                     double primary, double nakCena);

// The level list of an item of `group`, each level priced by CenaHladiny from the item's values.
QList<ItemLevel> itemLevels(const ItemPricing &item, const PriceGroup &group);

// Recomputes one level of an open item from the item's current values: a computed level by its
// formula, a fixed level completes its own pair from its primary price.
void recomputeLevel(ItemLevel &level, const ItemPricing &item);
void recomputeLevels(QList<ItemLevel> &levels, const ItemPricing &item);

// The group whose Zkratka equals `code` without regard to case, or nullptr.
const PriceGroup *findPriceGroup(const QList<PriceGroup> &groups, const QString &code);

// Full recalculation of a stored item. `group` is the price group named by the item's CenSkupina
// (findPriceGroup), nullptr when there is none. Updates the item's prices, settings, CenSkupina,
// slots and Chyba as they are to be stored, and returns its level list.
QList<ItemLevel> PrepocetPolozky(ItemPricing &item, const PriceGroup *group);

} // namespace pricing
