/*
 * Loads a stored offer and turns it into an OfferDocument. The header is copied from the offer and
 * completed with the supplier from company settings, the customer's address-book row and the
 * creator's contact line; then each non-cost item becomes one DocumentItem. A single pass over the
 * items also sums the VAT recapitulation and the discount totals as whole ten-thousandths through
 * units(), and amount() turns them back into doubles at the end. When the user lacks NakupniCeny,
 * purchase-price fields are zeroed in both the header and the items. The rate list, heading sums
 * and identifier breakdown come from offers::computeTotals and offers::identifierBreakdown.
 */
#include "output/OfferDocument.h"

#include "core/DateFormat.h"
#include "core/Session.h"
#include "core/fs/Paths.h"
#include "core/users/Users.h"
#include "pricelist/PriceArithmetic.h"

#include <QSqlQuery>

#include <cmath>

using pricing::PrepocetDPH;
using pricing::Zaokrouhli;

namespace output {

namespace {

// An addend at 4 decimal places as whole ten-thousandths.
qint64 units(long double amount) { return std::llround(static_cast<long double>(Zaokrouhli(4, amount)) * 10000); }
// Inverse of units(): 12345 units gives 1.2345. The division is done in long double before
// narrowing, so the result is the double nearest the decimal value.
double amount(qint64 units) { return static_cast<double>(static_cast<long double>(units) / 10000); }

// An invalid (unset) date gives an empty string instead of a formatted text.
QString dateText(const QDate &d) { return d.isValid() ? d.toString(shortDatePattern()) : QString(); }

// Zeroes the four purchase-side fields of the item copy; called only when the user may not see
// purchase prices.
void hidePurchasePrices(offers::OfferItem &item)
{
    item.NakCena = 0;
    item.ZiskMJ = 0;
    item.ZiskPol = 0;
    item.NakCenaPol = 0;
}

// The currency symbol goes to Mena together with the supplier fields, so the printed amounts use
// the company's currency.
void fillSupplier(DocumentHeader &h, const CompanySettings &c)
{
    h.DodNazev = c.nazev;
    h.DodUlice = c.ulice;
    h.DodPSC = c.psc;
    h.DodMisto = c.misto;
    h.DodStat = c.stat;
    h.DodICO = c.ico;
    h.DodDIC = c.dic;
    h.DodTel = c.telefon;
    h.DodFax = c.fax;
    h.DodMobil = c.mobil;
    h.DodEmail = c.email;
    h.DodWWW = c.internet;
    h.Logo = c.logo;
    h.Mena = c.symbolMeny;
}

void fillCustomer(Session &s, DocumentHeader &h)
{
    // AdrCislo 0 means no linked company, and the Adr fields stay empty; the same happens when the
    // row is not found.
    if (h.offer.AdrCislo == 0)
        return;
    // Values are read back by position, so the SELECT column order must match the indices 0 to 7
    // below.
    QSqlQuery q = s.company.query(
        QStringLiteral("SELECT Stat, Telefon, Fax, Email, WWW, Poznamka, EANKod, Zprava FROM Adresar WHERE ID = :ID"),
        {{QStringLiteral("ID"), h.offer.AdrCislo}});
    if (!q.next())
        return;
    h.AdrStat = q.value(0).toString();
    h.AdrTelefon = q.value(1).toString();
    h.AdrFax = q.value(2).toString();
    h.AdrEmail = q.value(3).toString();
    h.AdrWWW = q.value(4).toString();
    h.AdrPoznamka = q.value(5).toString();
    h.AdrEANKod = q.value(6).toString();
    h.AdrZprava = q.value(7).toString();
}

} // namespace

// Returns nullopt only when loadOffer finds no offer; every later lookup that fails just leaves
// its fields empty.
std::optional<OfferDocument> buildOfferDocument(Session &s, qint64 offerId)
{
    const std::optional<offers::Offer> offer = offers::loadOffer(s.company, offerId);
    if (!offer)
        return std::nullopt;
    // Read once; it decides the header and per-item purchase fields and is also passed to
    // computeTotals and identifierBreakdown.
    const bool right = s.user.has(Permission::NakupniCeny);

    OfferDocument d;
    DocumentHeader &h = d.header;
    h.offer = offer->header;
    if (!right) {
        h.offer.Zisk = 0;
        h.offer.CelkemNC = 0;
    }
    h.DatVystaveni = dateText(h.offer.DatVystaveni);
    h.DatVyrizeni = dateText(h.offer.DatVyrizeni);
    h.DatPlatnosti = dateText(h.offer.DatPlatnosti);
    h.ZaklSazbaDPH = h.offer.SazDPHZakl;
    h.SnizSazbaDPH = h.offer.SazDPHSniz;
    fillSupplier(h, s.settings);
    // Without an open global database the creator's contact line stays empty.
    h.KontaktVytvoril = s.global.isOpen() ? issuerContactLine(s.global, h.offer.VytvorID) : QString();
    h.Uzivatel = s.user.jmeno;
    fillCustomer(s, h);

    // VAT recapitulation of all stored items, cost items included. Each item counts in one line
    // only, also when two of the rates 0, reduced and base are equal.
    qint64 nula = 0, snizBase = 0, snizVat = 0, snizGross = 0, zaklBase = 0, zaklVat = 0, zaklGross = 0;
    qint64 discountNet = 0, discountGross = 0;
    // printed collects the non-cost items so heading sums cover what is printed, while the VAT
    // recapitulation uses all items.
    QList<offers::OfferItem> printed;
    // Prepared once outside the loop and only rebound for each price-list item.
    QSqlQuery picture = s.company.prepare(QStringLiteral("SELECT Obrazek FROM Zasoby WHERE ID = :ID"));
    for (const offers::OfferItem &item : offer->items) {
        // Only ordinary items enter the recapitulation. The base rate is tested first, so with
        // base and reduced both at 21 an item at 21 lands in the base line only.
        if (item.isOrdinary()) {
            if (offers::sameRate(item.SazbaDPH, h.ZaklSazbaDPH)) {
                zaklBase += units(item.PCBDPHPOL);
                zaklVat += units(item.VyseDPHPol);
                zaklGross += units(item.PCSDPHPOL);
            } else if (offers::sameRate(item.SazbaDPH, h.SnizSazbaDPH)) {
                snizBase += units(item.PCBDPHPOL);
                snizVat += units(item.VyseDPHPol);
                snizGross += units(item.PCSDPHPOL);
            } else if (offers::sameRate(item.SazbaDPH, 0)) {
                // For the 0 line only the base is kept; the header has no VAT or gross field for
                // it.
                nula += units(item.PCBDPHPOL);
            }
        }
        // Cost items were counted in the recapitulation above but are never printed or given
        // discount amounts.
        if (item.Nakladova)
            continue;
        printed.append(item);

        DocumentItem di;
        di.item = item;
        if (!right)
            hidePurchasePrices(di.item);
        // Without a discount the difference to the list price is only the unit rounding, which is
        // no discount the customer was given.
        if (item.isOrdinary() && item.Sleva != 0) {
            // list is the undiscounted quantity times ProdCena. PrepocetDPH brings it to net or
            // gross from item.SDPH and the rate, and the stored discounted line total is
            // subtracted. Example: 3 × 100, converted to a net 300, with PCBDPHPOL 270 gives
            // VyseSlBDPHCelk 30.
            const long double list = static_cast<long double>(item.PocetMJ) * item.ProdCena;
            di.VyseSlBDPHCelk = Zaokrouhli(4, PrepocetDPH(item.SDPH, pricing::DphBezDane, item.SazbaDPH, list) - item.PCBDPHPOL);
            di.VyseSlSDPHCelk = Zaokrouhli(4, PrepocetDPH(item.SDPH, pricing::DphSDani, item.SazbaDPH, list) - item.PCSDPHPOL);
            discountNet += units(di.VyseSlBDPHCelk);
            discountGross += units(di.VyseSlSDPHCelk);
        }
        // Only price-list items have a stock card (CisloKarty) to take a picture from. A failed
        // query, a missing row or an empty name leaves Obrazek empty.
        if (item.isPriceListItem()) {
            picture.bindValue(QStringLiteral(":ID"), item.CisloKarty);
            if (picture.exec() && picture.next()) {
                const QString name = Paths::fileNamePart(picture.value(0).toString().trimmed());
                if (!name.isEmpty())
                    di.Obrazek = s.settings.ulozisteObrazku + name;
            }
        }
        d.items.append(di);
    }
    h.ZakladDPHNula = amount(nula);
    h.ZakladDPHSniz = amount(snizBase);
    h.DPHSniz = amount(snizVat);
    h.CelkemSDPHSniz = amount(snizGross);
    h.ZakladDPHZakl = amount(zaklBase);
    h.DPHZakl = amount(zaklVat);
    h.CelkemSDPHZakl = amount(zaklGross);
    h.CelkemVyseSlevyBDPH = amount(discountNet);
    h.CelkemVyseSlevySDPH = amount(discountGross);

    // Totals over all items, cost items included, give the per-rate classes whose gross sum is the
    // base of the rounding.
    const offers::OfferTotals all = offers::computeTotals(offer->items, h.offer.NabZaok, right);
    d.vatRates = all.vatClasses;
    // The rounding is what the stored total adds to the items' gross sum; an item at a rate outside
    // the three lines is in that sum as in the stored total, so it never shows up as rounding.
    qint64 gross = 0;
    for (const offers::VatClass &c : all.vatClasses)
        gross += units(c.gross);
    // Example: Celkem 1000.00 and class gross sums totalling 999.60 give 10000000 − 9996000 units,
    // so Zaokrouhleno is 0.4.
    h.Zaokrouhleno = amount(units(h.offer.Celkem) - gross);

    // Heading sums use only the printed items, so cost items never enter a heading's sum.
    d.headingSums = offers::computeTotals(printed, h.offer.NabZaok, right).headingSums;
    // The breakdown is computed over all items, cost items included.
    d.identifiers = offers::identifierBreakdown(offer->items, pricelist::loadIdentifiers(s.company), right);
    // The breakdown sums in doubles; at 4 places they are exact again.
    for (offers::BreakdownRow &r : d.identifiers)
        for (double *v : {&r.NakCena, &r.ProdBDPH, &r.ProdSDPH, &r.Zisk})
            *v = Zaokrouhli(4, *v);
    return d;
}

} // namespace output
