#pragma once

// The offer document data set: what printing and the XML export read instead of the offer tables.
// Built from the stored offer, completed with the supplier (company settings), the customer's
// further data (address book), the creator's contact and a VAT recapitulation of the stored items.
//
// Amounts that are sums are exact: every addend is taken at 4 decimal places and summed as whole
// ten-thousandths, so a sum is the double nearest its decimal value.

#include "offers/OfferData.h"
#include "offers/OfferTotals.h"
#include "offers/IdentifierBreakdown.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct Session;

namespace output {

struct DocumentHeader
{
    // Doklad ... Vytvoril, the texts and the four totals as stored; Zisk and CelkemNC 0 without
    // the right to see purchase prices.
    offers::OfferHeader offer;
    QString DatVystaveni, DatVyrizeni, DatPlatnosti;  // short date form, empty when not set
    double ZaklSazbaDPH = 0, SnizSazbaDPH = 0;
    QString Mena;
    QString DodNazev, DodUlice, DodPSC, DodMisto, DodStat, DodICO, DodDIC, DodTel, DodFax, DodMobil, DodEmail,
        DodWWW;
    QByteArray Logo;  // picture file bytes, empty when none
    QString KontaktVytvoril;
    QString Uzivatel;
    // The linked company (Adresar row AdrCislo); empty without one.
    QString AdrStat, AdrTelefon, AdrFax, AdrEmail, AdrWWW, AdrPoznamka, AdrEANKod, AdrZprava;
    // VAT recapitulation in the three fixed lines (each item in at most one: base, reduced, 0).
    double ZakladDPHNula = 0;
    double ZakladDPHSniz = 0, DPHSniz = 0, CelkemSDPHSniz = 0;
    double ZakladDPHZakl = 0, DPHZakl = 0, CelkemSDPHZakl = 0;
    double Zaokrouhleno = 0;  // Celkem minus the gross sum of all items
    double CelkemVyseSlevyBDPH = 0, CelkemVyseSlevySDPH = 0;
};

struct DocumentItem
{
    // As stored; NakCena, ZiskMJ, ZiskPol and NakCenaPol 0 without the right to see purchase prices.
    offers::OfferItem item;
    QString Obrazek;  // picture of a price-list item: picture folder + file name, or empty
    double VyseSlBDPHCelk = 0;  // discount amount of the item without / with VAT
    double VyseSlSDPHCelk = 0;
};

struct OfferDocument
{
    DocumentHeader header;
    QList<DocumentItem> items;             // printed items (no cost items), by Poradi
    QList<offers::HeadingSum> headingSums;  // one per heading item, in print order
    QList<offers::BreakdownRow> identifiers;  // the identifier breakdown rows that are used
    QList<offers::VatClass> vatRates;      // recapitulation per distinct rate of all items, ascending
};

// nullopt when the offer does not exist.
std::optional<OfferDocument> buildOfferDocument(Session &s, qint64 offerId);

} // namespace output
