/*
 * Sums item prices per identifier code and re-marks items by code. identifierBreakdown creates a
 * row the first time a code is met, filling its description and exclusion flag from the identifier
 * list, and drops excluded rows at the end. markItemsWithIdentifiers finds codes inside an item's
 * identifier text as underscore-delimited tokens.
 */
#include "offers/IdentifierBreakdown.h"

#include "pricelist/PriceListData.h"

namespace offers {

QList<BreakdownRow> identifierBreakdown(const QList<OfferItem> &items,
                                        const QList<pricelist::Identifier> &identifiers, bool purchaseRight)
{
    QList<BreakdownRow> rows;
    // The returned reference points into rows, which the append below may reallocate; each
    // reference is used only before the next call.
    const auto rowFor = [&](const QString &code) -> BreakdownRow & {
        for (BreakdownRow &r : rows)
            if (r.ZkrIdent.compare(code, Qt::CaseInsensitive) == 0)
                return r;
        BreakdownRow r;
        r.ZkrIdent = code;
        // Items without identifiers are left out.
        r.Nepouzivat = code.isEmpty();
        for (const pricelist::Identifier &i : identifiers) {
            if (!code.isEmpty() && i.Zkratka.compare(code, Qt::CaseInsensitive) == 0) {
                r.PopisIdent = i.Popis;
                r.Nepouzivat = i.Nepouzivat;
                break;
            }
        }
        rows.append(r);
        return rows.last();
    };
    for (const OfferItem &item : items) {
        QStringList codes = pricelist::splitIdentifiers(item.Identif);
        // An item without codes is added to the excluded empty-code row.
        if (codes.isEmpty())
            codes << QString();
        for (const QString &code : std::as_const(codes)) {
            BreakdownRow &r = rowFor(code);
            if (purchaseRight) {
                r.NakCena += item.NakCena * item.PocetMJ;
                r.Zisk += item.ZiskPol;
            }
            r.ProdBDPH += item.PCBDPHPOL;
            r.ProdSDPH += item.PCSDPHPOL;
        }
    }
    QList<BreakdownRow> shown;
    for (const BreakdownRow &r : std::as_const(rows))
        if (!r.Nepouzivat)
            shown.append(r);
    return shown;
}

void markItemsWithIdentifiers(QList<OfferItem> &items, const QStringList &codes)
{
    for (OfferItem &item : items) {
        const QString identif = item.Identif.toUpper();
        // Every mark is reset first, so items that match no code end unmarked; the comparison is
        // made in upper case on both sides.
        item.marked = false;
        for (const QString &code : codes)
            if (identif.contains(QLatin1Char('_') + code.toUpper() + QLatin1Char('_')))
                item.marked = true;
    }
}

} // namespace offers
