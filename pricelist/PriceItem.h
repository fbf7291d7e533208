#pragma once

// One price-list item (Zasoby) as its card edits it: reading and writing the row, the card's
// piecewise price recalculation, the VAT rates it offers and the picture store.

#include "pricelist/PriceArithmetic.h"
#include "pricelist/PriceListData.h"

#include <QList>
#include <QString>

#include <optional>

class Database;
struct CompanySettings;
struct Session;

namespace pricelist {

// Text widths of Zasoby that the card enforces.
namespace ItemWidth {
enum : int { Popis = 50, Katalog = 20, BarCode = 20, PLU = 6, Zkratka = 20, TextMJ = 10, Obrazek = 30 };
}

inline const QString kItemTable = QStringLiteral("Zasoby");

struct PriceItem
{
    qint64 ID = 0;  // 0: not stored yet
    qint64 Sklad = 0;
    qint64 Skupina = 0;
    QString Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, Identif, Dostupnost, Obrazek, RepID;
    pricing::ItemPricing prices;  // with CenSkupina, the level slots and Chyba
};

std::optional<PriceItem> loadPriceItem(Database &db, qint64 id);
// The card's statement: INSERT for a new item (ID 0; gets its ID) or UPDATE of every column.
// The item is written as consistent (Chyba and Nakladova False). A failed statement has shown
// the database layer's error; false then.
bool savePriceItem(Session &s, PriceItem &item);

// The VAT rates the card offers: 0, the base rate and the reduced rate of the settings, and an
// item's own rate when it is none of them (odd is then set).
QList<double> vatRates(const CompanySettings &settings, std::optional<double> stored, bool *odd = nullptr);
inline const QString kOddRateText =
    QStringLiteral("Upozornění: sazba DPH na kartě neodpovídá aktuálně nastavené sazbě v programu!");

// The prices on an open item card. Edits run the steps of the full recalculation piecewise:
// a change of the purchase side (purchase price, margin, discount, value type, automatic
// recalculation) computes the sale price from the purchase price when automatic; a change of
// the sale side (primary price, price type, rounding, VAT rate) completes the price pair from
// the primary price; both end with the levels recomputed. "Znovu přepočítat" runs all three.
class ItemCardPrices
{
public:
    pricing::ItemPricing item;
    QList<pricing::ItemLevel> levels;

    // Opening: the levels of the item's price group priced from the stored values (group nullptr:
    // no group, and the code is cleared); an item marked Chyba is recalculated at once.
    void open(const pricing::ItemPricing &stored, const pricing::PriceGroup *group);

    double primary() const { return item.primaryPrice(); }
    double secondary() const { return item.SDPH ? item.PrCenaBDPH : item.PrCenaSDPH; }
    // The primary price field takes a value; the secondary one is left for saleEdited().
    void setPrimary(double value);
    // Switching the price type keeps the number of the primary field and reinterprets it.
    void setPriceType(bool sdph);

    void purchaseEdited();
    void saleEdited();
    void recalculate();
    void recomputeLevels() { pricing::recomputeLevels(levels, item); }

    // "Výběr cenové skupiny": a group without own settings imposes them; the level list is
    // rebuilt from the group's rows keeping the prices of levels already listed.
    void applyGroup(const pricing::PriceGroup &group);
    // "Zrušení cenové skupiny".
    void clearGroup();
    // A fixed level's primary price typed on the card; the other price follows at once.
    // False for a computed level, whose prices cannot be typed.
    bool setFixedLevelPrice(int row, double primary);

    // The fixed levels of the list in order, in the item's slots (all three emptied first).
    void storeLevelSlots();

    double actualMargin() const { return pricing::actualMargin(item.NakCena, item.PrCenaBDPH); }
    double actualDiscount() const { return pricing::actualDiscount(item.NakCena, item.PrCenaBDPH); }
    // "Zisková kalkulačka": profit of `count` units at the basic sale price, or at a level.
    double profit(double count) const { return count * (item.PrCenaBDPH - item.NakCena); }
    double levelProfit(double count, int row) const;

private:
    void salePriceFromPurchase();
    void completePair();
};

// Picture store (setting "Úložiště obrázků"): Obrazek holds a file name in that folder.
inline constexpr int kPictureNameLength = 30;
// A name longer than 30 characters cut to 30 with its extension kept ("" when it fits).
QString shortenedPictureName(const QString &fileName);
// The store file of a stored name, reduced to its file-name part so it stays in the folder;
// empty when no name is stored.
QString picturePath(const QString &folder, const QString &stored);
// Copies a chosen picture into the store (created when missing) under its possibly shortened
// name, asking before overwriting a different file. The name to store, or nullopt when nothing
// changes (the message has been shown).
std::optional<QString> storePicture(Session &s, const QString &source);

} // namespace pricelist
