#pragma once

// Price-list items in offers: the price-list row an offer item is taken from, its level rows
// (the basic selling price first, then the levels of its price group priced by CenaHladiny) and
// the values an item takes from them.

#include "offers/OfferData.h"

namespace offers {

// A level row of a price-list item. exists is false for the placeholder of a level the item
// was priced with that is no longer among the rows ("[neexistuje]").
struct LevelChoice
{
    QString code;  // empty: the basic selling price "<základní prodejní>"
    double net = 0;
    double gross = 0;
    int Zaok = 0;
    bool SDPH = false;
    bool exists = true;
};

inline const QString kBasicLevelText = QStringLiteral("<základní prodejní>");
inline const QString kMissingLevelText = QStringLiteral("[neexistuje]");

// A price-list row (Zasoby) as offers use it.
struct PriceListRow
{
    qint64 ID = 0;
    qint64 Sklad = 0;
    qint64 Skupina = 0;
    QString Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, Identif, Obrazek, CenSkupina;
    double NakCena = 0;
    double SazbaDPH = 0;
    int Zaok = 0;
    bool Nakladova = false;
    bool Chyba = false;
    QList<LevelChoice> levels;  // the basic row first
};

// Reads the row and builds its level rows; nullopt when the row cannot be read.
std::optional<PriceListRow> readPriceListRow(Database &db, qint64 id);

// Index of the row whose code equals `code` without regard to case (an empty code finds the
// basic row); -1 when there is none.
int levelIndex(const QList<LevelChoice> &levels, const QString &code);

// The level rows of an item on the card: the price-list row's rows, or only the basic row (with
// the item's price) when the row cannot be read; a level of the item that is not among them is
// appended as a placeholder with the item's price. Sets `selected` to the item's level.
QList<LevelChoice> levelsForItem(const std::optional<PriceListRow> &row, const OfferItem &item, int &selected);

// A new ordinary item with the values a pick takes from the row (quantity 1, no price yet).
OfferItem itemFromPriceList(const PriceListRow &row);

// Applying a level: the selling price is the level's gross price when its flag is set, else its
// net price; the price type and the rounding code follow the level.
void applyLevel(OfferItem &item, const LevelChoice &level);

// A new price-list item priced at the offer price level (or the basic price when the level is
// empty or not found): applying the level, margin and rabat from the price, item calculation.
// The item records the level it was priced at. Returns the index of the level used.
int priceAtLevel(OfferItem &item, const PriceListRow &row, const QString &offerLevel);

} // namespace offers
