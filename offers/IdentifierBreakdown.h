#pragma once

// "Rozpis identifikátorů": the offer's prices summed per identifier of its items. An item with
// several identifiers counts in full under each; items without identifiers and identifiers
// marked "nepoužívat" are left out, so the sums need not add up to the offer's total.

#include "offers/OfferData.h"
#include "pricelist/Identifiers.h"

namespace offers {

struct BreakdownRow
{
    QString ZkrIdent;
    QString PopisIdent;
    double NakCena = 0;   // purchase price and profit only with the right to see purchase prices
    double ProdBDPH = 0;
    double ProdSDPH = 0;
    double Zisk = 0;
    bool Nepouzivat = false;
};

// The rows shown, in the order their codes are first met; codes compared without regard to case.
QList<BreakdownRow> identifierBreakdown(const QList<OfferItem> &items,
                                        const QList<pricelist::Identifier> &identifiers, bool purchaseRight);

// "Označit v nabídce": the marks of the items replaced by the items carrying any of the codes.
void markItemsWithIdentifiers(QList<OfferItem> &items, const QStringList &codes);

} // namespace offers
