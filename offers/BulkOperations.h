#pragma once

// Bulk operations on the items of an open offer: discount, margin, rabat and VAT rate set on many
// items at once, the common discount that reaches a wanted total, and the price refresh of the
// price-list items. They change the working copy only; the card recomputes its totals after.
//
// Affected items: the marked items, or all items when none is marked; in both cases only
// ordinary items that are not locked (IgnorHr).

#include "offers/OfferData.h"

class Prompter;
struct Session;

namespace offers {

QList<int> affectedItems(const QList<OfferItem> &items);

enum class BulkField { Sleva, Marze, Rabat };
enum class BulkMode { Set, Add, Clear };

// Writes the value (x, x + the item's value, or 0) on the affected items and recalculates each
// silently (discount: price, margin: margin, rabat: rabat). Margin in any mode and rabat set or
// added leave an item with zero purchase price alone: the descriptions of those are returned.
QStringList applyBulkValue(QList<OfferItem> &items, BulkField field, BulkMode mode, double value);
// After the dialog: clearing margin or rabat asks first (No: false, nothing changed); the items
// left alone are listed in the information window.
bool bulkChange(Prompter &p, QList<OfferItem> &items, BulkField field, BulkMode mode, double value);

// A rate the offer knows: 0, its reduced or its base rate.
bool isOfferRate(const OfferHeader &header, double rate);
inline const QString kRateRefusedText = QStringLiteral("Zadaná hodnota neodpovídá platným % DPH sazbám v nabídce.");
// The rate on every affected item, each recalculated with its selling price kept.
void applyVatRate(QList<OfferItem> &items, double rate);

// "Dopočítat slevu podle ručně zadané ceny celkem".
enum class WantedTotal { Reached, NoVariableSum, BelowFixedSum };
inline const QString kNoItemsText = QStringLiteral("Přidejte nejprve do nabídky alespoň jednu položku.");
inline constexpr int kWantedNetKey = 52;  // company user store: the wanted total is without VAT
QString wantedTotalMessage(WantedTotal result);
// Works on a scratch copy: the affected items' discounts cleared, the prices (PCBDPHPOL for net,
// PCSDPHPOL for gross) summed over the affected and the other items, the discount that brings
// the sum to `wanted` (at 2 places, as stored) set on the affected items. When the wanted total is
// below the other items the affected items keep their cleared discounts; when nothing can take a
// discount the items stay as they were.
WantedTotal discountForTotal(QList<OfferItem> &items, double wanted, bool net, double *discount = nullptr);

// Price refresh of the price-list items. ownLevels: each item keeps its level and takes the
// purchase price too; otherwise each takes `offerLevel`. allItems: the marks are ignored;
// otherwise the marked items, or all when none is marked.
struct RefreshResult
{
    int refreshed = 0;
    QStringList notes;  // "• ..." lines of items that could not be refreshed
};
RefreshResult refreshPrices(Session &s, QList<OfferItem> &items, const QString &offerLevel, bool ownLevels,
                            bool allItems);
// The refresh with its information window (header "Upozornění - nebylo možné aktualizovat tyto
// položky:") when anything was noted. True when an item changed.
bool runPriceRefresh(Session &s, QList<OfferItem> &items, const QString &offerLevel, bool ownLevels, bool allItems);
// Confirmations of the two menu commands.
QString levelRefreshQuestion(const QString &level, int markedCount);
QString allPricesQuestion(int markedCount);

} // namespace offers
