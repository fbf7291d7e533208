/*
 * Implements the bulk edits on an offer's item list. The affected-item selection feeds
 * applyBulkValue. bulkChange wraps applyBulkValue with a confirmation and a report of skipped
 * items, and discountForTotal runs it on a scratch copy to clear and then set a common discount.
 * Every changed item goes through recalculateSilently so its derived prices follow the new value.
 * The price refresh reads each item's price-list row from the session's company data and reports
 * the items it could not update through the session's prompter. The question builders only compose
 * confirmation texts.
 */
#include "offers/BulkOperations.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "offers/ItemCalculation.h"
#include "offers/ItemList.h"
#include "offers/OfferTotals.h"
#include "offers/PriceListSource.h"
#include "pricelist/PriceArithmetic.h"

using pricing::Zaokrouhli;

namespace offers {

QList<int> affectedItems(const QList<OfferItem> &items)
{
    // Marks are counted over all items, including locked and non-ordinary ones, so a marked
    // heading alone makes anyMarked true; with no ordinary item marked, the result is then empty.
    const bool anyMarked = markedCount(items) > 0;
    QList<int> indices;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].isOrdinary() && !items[i].IgnorHr && (!anyMarked || items[i].marked))
            indices.append(i);
    return indices;
}

QStringList applyBulkValue(QList<OfferItem> &items, BulkField field, BulkMode mode, double value)
{
    QStringList skipped;
    // The index list is taken once before the loop; nothing is added or removed, so the indices
    // stay valid while items are written.
    for (int i : affectedItems(items)) {
        OfferItem &item = items[i];
        // Any field other than Sleva and Marze writes Rabat.
        double *target = field == BulkField::Sleva ? &item.Sleva : field == BulkField::Marze ? &item.Marze : &item.Rabat;
        // A margin or rabat over a zero purchase price would give a zero selling price.
        const bool needsPurchase =
            field == BulkField::Marze || (field == BulkField::Rabat && mode != BulkMode::Clear);
        // Clearing rabat is allowed at a zero purchase price, but clearing margin is not: for
        // example, Marze Clear on an item with NakCena 0 lists it and leaves it unchanged.
        if (needsPurchase && item.NakCena == 0) {
            skipped << QStringLiteral("• ") + item.Popis;
            continue;
        }
        *target = mode == BulkMode::Set ? value : mode == BulkMode::Add ? *target + value : 0;
        // For a discount, the selling price is kept and margin and rabat are re-derived. For
        // margin or rabat, the selling price is computed from the purchase price.
        recalculateSilently(item, field == BulkField::Sleva   ? SilentKind::Price
                                  : field == BulkField::Marze ? SilentKind::Margin
                                                              : SilentKind::Rabat);
    }
    return skipped;
}

bool bulkChange(Prompter &p, QList<OfferItem> &items, BulkField field, BulkMode mode, double value)
{
    // Only clearing margin or rabat asks; Set, Add and clearing a discount go straight to the
    // write.
    if (mode == BulkMode::Clear && field != BulkField::Sleva) {
        const QString what = field == BulkField::Marze ? QStringLiteral("marže") : QStringLiteral("rabatu");
        if (!p.question(QStringLiteral("Varování - vynulování %1 způsobí nastavení prodejních cen na hodnoty cen "
                                       "nákupních. Pokračovat ?")
                            .arg(what)))
            return false;
    }
    const QStringList skipped = applyBulkValue(items, field, mode, value);
    if (!skipped.isEmpty())
        p.report(QStringLiteral("Upozornění: následující položky mají nulovou nákupní cenu - u těchto položek nebyla "
                                "marže (resp. rabat) nastavena, protože výsledkem by byla nulová prodejní cena položky:"),
                 QStringList{QString()} + skipped);
    // True even when every affected item was skipped, since the caller only learns that the user
    // did not cancel.
    return true;
}

bool isOfferRate(const OfferHeader &header, double rate)
{
    // Zero is accepted whatever the offer's own rates are.
    return sameRate(rate, 0) || sameRate(rate, header.SazDPHSniz) || sameRate(rate, header.SazDPHZakl);
}

void applyVatRate(QList<OfferItem> &items, double rate)
{
    // Recalculating by price keeps ProdCena, so with a gross price the net price moves with the
    // rate, and with a net price the gross one does. Margin and rabat follow the new net.
    for (int i : affectedItems(items)) {
        items[i].SazbaDPH = rate;
        recalculateSilently(items[i], SilentKind::Price);
    }
}

QString wantedTotalMessage(WantedTotal result)
{
    // Reached, and any value not listed, yields an empty text.
    switch (result) {
    case WantedTotal::NoVariableSum:
        return QStringLiteral("Výpočet není možné provést: součet cen položek (které mají být slevou ovlivněny) je "
                              "nulový.");
    case WantedTotal::BelowFixedSum:
        return QStringLiteral("Výpočet není možné provést: požadovaná cena je nižší, než součet cen z položek, které "
                              "nemají být slevou ovlivněny (tzn. neoznačené nebo zamknuté položky).\n\n"
                              "Upozornění: na všech položkách, které měly vstoupit do výpočtu byla předchozí sleva "
                              "vynulována.");
    case WantedTotal::Reached:
        break;
    }
    return {};
}

WantedTotal discountForTotal(QList<OfferItem> &items, double wanted, bool net, double *discount)
{
    // On NoVariableSum the caller's items stay untouched because all work happens on this copy.
    // Clearing does not change marks or locks, so the affected set stays the same.
    QList<OfferItem> scratch = items;
    const QList<int> affected = affectedItems(scratch);
    // The clear recalculates each affected item, so PCBDPHPOL and PCSDPHPOL now hold prices
    // without a discount.
    applyBulkValue(scratch, BulkField::Sleva, BulkMode::Clear, 0);
    long double fixedSum = 0, variableSum = 0;
    for (int i = 0; i < scratch.size(); ++i) {
        const OfferItem &item = scratch[i];
        // Headings and other non-ordinary items count in neither sum. Locked and unmarked ordinary
        // items go to the fixed sum.
        if (!item.isOrdinary())
            continue;
        const double price = net ? item.PCBDPHPOL : item.PCSDPHPOL;
        (affected.contains(i) ? variableSum : fixedSum) += price;
    }
    // Both sums are rounded to 4 places before they are compared, so the zero test is exact on the
    // rounded value.
    const double variable = Zaokrouhli(4, variableSum);
    const double fixed = Zaokrouhli(4, fixedSum);
    if (variable == 0)
        return WantedTotal::NoVariableSum;
    const long double rest = static_cast<long double>(Zaokrouhli(4, wanted)) - fixed;
    if (rest <= 0) {
        // The affected items keep their cleared discounts; the warning says so.
        items = scratch;
        return WantedTotal::BelowFixedSum;
    }
    // Worked out at 4 places, stored at 2: the items are priced with the stored discount, so the
    // total may miss the wanted one by a few hundredths but a later recalculation moves nothing.
    const double sleva = Zaokrouhli(2, Zaokrouhli(4, 100 - rest / (static_cast<long double>(variable) / 100)));
    applyBulkValue(scratch, BulkField::Sleva, BulkMode::Set, sleva);
    items = scratch;
    // The discount is written only on Reached.
    if (discount)
        *discount = sleva;
    return WantedTotal::Reached;
}

// ---------------------------------------------------------------------------------------------
// Price refresh

RefreshResult refreshPrices(Session &s, QList<OfferItem> &items, const QString &offerLevel, bool ownLevels,
                            bool allItems)
{
    RefreshResult result;
    if (items.isEmpty())
        return result;
    // allItems overrides the marks entirely; otherwise any mark, even on a skipped item, limits
    // the refresh to marked items.
    const bool anyMarked = !allItems && markedCount(items) > 0;
    ProgressScope wait(s.progress, QStringLiteral("Aktualizace cen, prosím čekejte...\n"));
    for (OfferItem &item : items) {
        // The text is shown before the skip tests, so skipped items also pass through the progress
        // display.
        s.progress.show(QStringLiteral("Aktualizace cen, prosím čekejte...\n") + item.Popis);
        if (anyMarked && !item.marked)
            continue;
        // Items without a card number and non-ordinary items are skipped silently. Only locked,
        // vanished or level-less items get a note, and only if they pass the mark test.
        if (item.CisloKarty <= 0 || !item.isOrdinary())
            continue;
        const QString id = QStringLiteral(" (ID %1)").arg(item.CisloKarty);
        if (item.IgnorHr) {
            result.notes << QStringLiteral("• ") + item.Popis + id + QStringLiteral(" - položka je uzamčena");
            continue;
        }
        const QString level = ownLevels ? item.CenHladina : offerLevel;
        const std::optional<PriceListRow> row = readPriceListRow(s.company, item.CisloKarty);
        if (!row) {
            result.notes << QStringLiteral("• ") + item.Popis + id + QStringLiteral(" - položka v ceníku již neexistuje");
            continue;
        }
        const int index = levelIndex(row->levels, level);
        if (index < 0) {
            result.notes << QStringLiteral("• %1%2 - hladina \"%3\" na položce v ceníku neexistuje")
                                .arg(item.Popis, id, level);
            continue;
        }
        // The VAT rate always comes from the price list; the purchase price is taken only with
        // ownLevels.
        const LevelChoice &choice = row->levels[index];
        item.SazbaDPH = row->SazbaDPH;
        if (ownLevels)
            item.NakCena = row->NakCena;
        // The item's VAT kind follows the level's, so the stored price and its SDPH flag stay
        // consistent.
        item.ProdCena = choice.SDPH ? choice.gross : choice.net;
        item.SDPH = choice.SDPH;
        // Level index 0 is stored as an empty CenHladina.
        item.CenHladina = index == 0 ? QString() : level;
        // Margin and rabat are re-derived from the new price; without ownLevels they are measured
        // against the item's old purchase price.
        recalculateSilently(item, SilentKind::Price);
        // Counts every item written, even when its values came out the same.
        ++result.refreshed;
    }
    return result;
}

bool runPriceRefresh(Session &s, QList<OfferItem> &items, const QString &offerLevel, bool ownLevels, bool allItems)
{
    const RefreshResult result = refreshPrices(s, items, offerLevel, ownLevels, allItems);
    if (!result.notes.isEmpty())
        s.prompter.report(QStringLiteral("Upozornění - nebylo možné aktualizovat tyto položky:"),
                          QStringList{QString()} + result.notes);
    // Notes do not affect the result: one refreshed item is enough for true.
    return result.refreshed > 0;
}

namespace {
// The count is passed in, not taken from the items.
QString marksLine(int markedCount)
{
    return markedCount > 0
               ? QStringLiteral("• funkce ovlivní pouze označené ceníkové položky v nabídce (aktuální počet označených "
                                "položek: %1), mimo uzamčených")
                     .arg(markedCount)
               : QStringLiteral("• není označena žádná položka (označení je viditelné na levé straně seznamu), funkce "
                                "tedy ovlivní všechny ceníkové položky v nabídce, mimo uzamčených");
}
} // namespace

QString levelRefreshQuestion(const QString &level, int markedCount)
{
    const QString levelLine =
        level.isEmpty()
            ? QStringLiteral("• protože není zadána cenová hladina, bude na všechny ceníkové položky dosazena zákl. prod. "
                             "cena")
            : QStringLiteral("• na všechny ceníkové položky bude hromadně dosazena hladina \"%1\"").arg(level);
    // The level line is chosen by whether a level is given at all, not by whether it exists on the
    // items.
    return QStringLiteral("• tato funkce zaktualizuje prodejní cenu na ceníkových položkách podle zadané cenové "
                          "hladiny (vychází se ze současných cen v ceníku)\n\n")
           + levelLine + QStringLiteral("\n\n") + marksLine(markedCount) + QStringLiteral("\n\n\nPokračovat ?");
}

QString allPricesQuestion(int markedCount)
{
    return QStringLiteral("• tato funkce zaktualizuje všechny ceny (vč. nákupní) na ceníkových položkách podle "
                          "současného ceníku\n\n• budou zachovány stávající zkratky cenových hladin na jednotlivých "
                          "položkách a podle nich dopočítána prodejní cena\n\n")
           + marksLine(markedCount) + QStringLiteral("\n\n\nPokračovat ?");
}

} // namespace offers
