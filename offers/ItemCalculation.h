#pragma once

// Item calculation: turns the entered values of an ordinary item (quantity, selling price with
// its VAT kind, rate, discount, purchase price, margin, rabat, rounding code) into its derived
// prices. Every rounding goes through pricing::Zaokrouhli, every VAT conversion through
// pricing::PrepocetDPH; d is the number of places of the item's rounding code. Each routine
// that calculates ends with the stored precision of the item (applyPrecision).

#include "offers/OfferData.h"

namespace offers {

// The value the user changed on the item card.
enum class ItemField { NakCena, ProdCena, SDPH, SazbaDPH, PocetMJ, Sleva, Zaok, Marze, Rabat };

// The eight steps: price after discount, unit prices, VAT per unit, profit per unit and item,
// item prices, VAT of the item, stored precision.
void calculateItem(OfferItem &item);

// Net selling price: ProdCena, or the net derived from it when it includes VAT.
long double netSellingPrice(const OfferItem &item);
void marginFromPrice(OfferItem &item);
void rabatFromPrice(OfferItem &item);
void priceFromMargin(OfferItem &item);
void priceFromRabat(OfferItem &item);

// After a value changed on the card: the steps that follow it, then the item calculation.
void valueChanged(OfferItem &item, ItemField field);

// Silent item recalculation, used by bulk operations: margin (price from margin, rabat from
// price), rabat (price from rabat, margin from price) or price (rabat and margin from the kept
// price), then the item calculation. CenHladina is not touched.
enum class SilentKind { Margin, Rabat, Price };
void recalculateSilently(OfferItem &item, SilentKind kind);

// VAT rates of the item card in their order: 0, the offer's base and reduced rate, the settings'
// base and reduced rate where they differ, and the item's own rate when it is none of these
// (pass nullopt for a new free item). A rate already in the list is not repeated.
QList<double> vatRateChoices(double offerBase, double offerReduced, double settingsBase, double settingsReduced,
                             std::optional<double> itemRate = std::nullopt);
// The shortest decimal text of a rate ("21", "12,5").
QString rateText(double rate);

// Percentage calculator "Úprava ceny": a discount (positive) or surcharge (negative) p in percent.
double priceAfterPercent(double oldPrice, double percent);   // Zaokrouhli(2, old - old * p / 100)
double percentBetween(double oldPrice, double newPrice);     // (old - new) * 100 / old

} // namespace offers
