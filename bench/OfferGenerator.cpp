/*
 * Builds a benchmark offer whose content follows from the loop index alone: every fiftieth item is
 * a heading, and the others get quantities, prices, VAT rates, discounts and rounding by modulo,
 * then their amounts from the item calculation.
 */
#include "OfferGenerator.h"

#include "offers/ItemCalculation.h"

using namespace offers;

Offer generatedOffer(int count)
{
    Offer offer;
    offer.header.Doklad = QStringLiteral("NB99999");
    offer.header.SazDPHZakl = 21;
    offer.header.SazDPHSniz = 12;
    offer.header.NabZaok = true;
    for (int i = 0; i < count; ++i) {
        OfferItem item;
        item.Poradi = i + 1;
        // Indexes 0, 50 and 100 are headings; i = 100 gives "Oddíl 3".
        if (i % 50 == 0) {
            item.Nadpisova = true;
            item.Popis = QStringLiteral("Oddíl %1").arg(i / 50 + 1);
        } else {
            item.Popis = QStringLiteral("Položka %1").arg(i);
            item.Katalog = QStringLiteral("K-%1").arg(i);
            item.MJ = QStringLiteral("ks");
            item.PocetMJ = 1 + i % 7;
            // For example, i = 1 buys at 11.37 and sells at 15.3495.
            item.NakCena = 10 + (i % 97) * 1.37;
            item.ProdCena = item.NakCena * 1.35;
            item.SDPH = i % 3 == 0;
            item.SazbaDPH = i % 4 == 0 ? 12 : 21;
            item.Sleva = i % 10 == 0 ? 5 : 0;
            item.Zaok = i % 3;
            valueChanged(item, ItemField::ProdCena);
        }
        offer.items << item;
    }
    return offer;
}
