#pragma once

// The offer list: which offers a user sees (the prefilter), the list's filter and sort, the rows
// it shows, and the list commands that write: deletion and the offer lock (Zamek).
//
// Nothing typed becomes SQL: the prefilter is read into whole numbers, filter texts are bound
// parameters matched literally and case-folded, and sort expressions come from a fixed list.

#include "offers/OfferTotals.h"
#include "pricelist/ItemFilter.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Database;
struct CurrentUser;
struct Session;

namespace offers {

using pricelist::SqlCondition;

inline const QString kOfferTable = QStringLiteral("Nabidky");
inline const QString kLostRecordText = QStringLiteral(
    "Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně smazán jiným uživatelem.");
inline const QString kNewRowMissingText = QStringLiteral("Chyba: nelze nalézt nově vložený záznam!");

// ---------------------------------------------------------------------------------------------
// Prefilter (Login.PrefiltrNabidkyVytvorID_AR): UzivID values separated by ";".

// The numbers of a prefilter ("3;7", blanks and empty parts ignored); nullopt when any part is
// not a whole number.
std::optional<QList<int>> parsePrefilter(const QString &text);
// Creators whose offers the user sees; nullopt: every offer (VsechnyNabidky_AR). An empty or
// unreadable prefilter shows only the user's own offers.
std::optional<QList<int>> visibleCreators(const CurrentUser &user);

// ---------------------------------------------------------------------------------------------
// Filter ("Filtr", "Zobrazovat jen nabídky")

struct OfferFilter
{
    bool active = false;  // "filtr aktivní"
    bool byState = false;
    int state = 0;
    bool unsettled = false;  // "nevyřízené": no settlement date
    bool byCompany = false;  // "s názvem firmy (z adresáře)"
    qint64 companyId = 0;
    QString companyName;  // shown in the dialog only
    bool byCompanyText = false;
    QString companyText;
    bool byIssued = false;
    QDate issuedFrom, issuedTo;
    bool byValid = false;
    QDate validFrom, validTo;
    bool bySettled = false;
    QDate settledFrom, settledTo;
    bool byDescription = false;
    QString description;
    bool byAmount = false;
    bool amountWithVat = true;  // "s DPH": Celkem, else CelkemBDPH
    double amountFrom = 0, amountTo = 0;
    bool byIssuer = false;  // "se jménem "Vystavil" (i část)"
    QString issuer;
};

// The warning that keeps the dialog open (a ticked text condition without text), or empty.
QString filterProblem(const OfferFilter &filter);
// The ticked conditions of an active filter joined with AND; both bounds of a range included.
// Empty when inactive or nothing is ticked.
SqlCondition filterCondition(const OfferFilter &filter);

// ---------------------------------------------------------------------------------------------
// Rows

// Sortable columns of the list: Doklad, AdrNazev, DatVystaveni, DatPlatnosti, CelkemBDPH, Celkem,
// Zisk (any case).
bool isSortable(const QString &field);

struct ListScope
{
    std::optional<QList<int>> creators;  // nullopt: every offer
    SqlCondition filter;
    // false: the creator term is only checked on the rows the query reads, so that a scan over a
    // date range stays in the covering date index instead of visiting every row of the creators.
    bool creatorIndex = true;
};
// " WHERE ..." limiting Nabidky to the scope (empty when it holds every offer); values bound.
SqlCondition scopeCondition(const ListScope &scope);

// The IDs of the offers in the scope, in the order of the sort field (texts in Czech order; an
// empty or unknown field gives the order of ID). False when the query failed.
bool loadOfferIds(Database &db, const ListScope &scope, const QString &sortField, QList<qint64> &ids);

// The columns a row of the list shows.
struct OfferRow
{
    qint64 ID = 0;
    QString Doklad, AdrNazev, Popis, Vytvoril;
    QDate DatVystaveni, DatPlatnosti;
    double CelkemBDPH = 0, Celkem = 0, Zisk = 0;
    bool Zamek = false;
    int IDStav = 0;
};
// Rows by ID; offers deleted meanwhile are missing.
QHash<qint64, OfferRow> readOfferRows(Database &db, const QList<qint64> &ids);
// Type-to-search looks at the sort column, or at Doklad when the list has no sort.
QString searchField(const QString &sortField);
// Whether type-to-search seeks in the column (Doklad, AdrNazev); dates and amounts are matched
// by their shown text with scanOffers instead.
bool seeksText(const QString &sortField);
// Type-to-search in a text column: the first offer of the scope in the list's order whose
// search column begins with the text, without regard to case (as CZFOLD); 0 when none does.
// Seeks through the column's index, so it does not grow with the list.
qint64 findTextPrefix(Database &db, const ListScope &scope, const QString &sortField, const QString &text);
// Type-to-search in dates and amounts: the offers of the scope in the list's order, from row
// `from` on, each with the value of the search column (dates as stored text, amounts as
// numbers), until found() says yes. The ID of that offer, or 0 when none did.
qint64 scanOffers(Database &db, const ListScope &scope, const QString &sortField, int from,
                  const std::function<bool(const QVariant &value)> &found);

bool offerExists(Database &db, qint64 id);

// "Součet cen" over every offer of the scope (the list without marks), in one query.
OfferListSums sumOffers(Session &s, const ListScope &scope);

// ---------------------------------------------------------------------------------------------
// Commands

// "Vyjmout": the right to delete, the question, then offer by offer in the given order (marked:
// the marked ones in list order): an offer in use or locked (Zamek) stops the run with its
// message. Each offer goes with its items, links and history in one transaction. A single
// offer that has vanished gives the "smazán jiným uživatelem" message. The IDs deleted.
QList<qint64> deleteOffers(Session &s, const QList<qint64> &ids, bool marked);
// The rows of one offer in one transaction; false (reported) when a statement failed.
bool deleteOffer(Session &s, qint64 id);

// "Uzamknout doklad" / "Odemknout doklad": the rights (Nabidky_AR 0 or 1 and Zamky_AR), then
// Zamek set or cleared on every offer not in use elsewhere. Offers in use and failed statements
// are listed in the information window. True when every offer was changed.
bool setOffersLocked(Session &s, const QList<qint64> &ids, bool locked);

} // namespace offers
