#pragma once

// What the offer card (OfferCard, object name TfrmNabidkaKart) does besides showing fields: the
// working copy of a new, edited or copied offer, the customer taken from the address book, the price level questions,
// the checks of OK and the save with its number, document copies and history entry.

#include "offers/OfferData.h"

#include <optional>

struct Session;
class Prompter;

namespace offers {

enum class CardMode { New, Edit, Copy };

// The number field: "<automaticky>" (next NB number on save), typed, or the loaded number.
enum class NumberState { Automatic, Typed, Existing };

inline const QString kAutomaticNumberText = QStringLiteral("<automaticky>");
inline const QString kOfferLockedText = QStringLiteral("Doklad je uzamčený, případné změny nebude možné uložit!");
inline const QString kSavingText = QStringLiteral(
    "Prosím čekejte... probíhá ukládání nabídky, příp. kopírování dokumentů do sdílené složky (to může nějaký čas "
    "trvat)");

// A new offer: issued today, state 0, the settings' VAT rates and total rounding, "z adresy",
// heading "Nabídka", no items.
Offer newOffer(const Session &s);
// The working copy of a copied offer: a new offer with the source's texts, customer, price
// level, VAT rates and rounding, its items as new rows, and its links as new ones; a link to the
// source's shared folder becomes the full path of that file, to be copied into the new offer's
// folder. Number, dates (issued today), state and offer lock start afresh.
Offer copiedOffer(const Session &s, const Offer &source);

// The customer as the address book has it: the company's texts, price level, message and
// primary contact.
struct Customer
{
    qint64 ID = 0;
    QString Nazev, Ulice, Psc, Misto, ICO, DIC, Kontakt, CenHladina, Zprava;
};
std::optional<Customer> readCustomer(Session &s, qint64 companyId);
// Links the offer to the company and copies its texts (cut to the header's widths).
void applyCustomer(OfferHeader &header, const Customer &customer);
void clearCustomer(OfferHeader &header);
// "SELECT CenHladina FROM Adresar WHERE ID = n"; empty without a link.
QString customerLevel(Session &s, qint64 adrCislo);
// The level shown on the card: the customer's while "z adresy" is ticked, else the offer's own.
QString shownLevel(const OfferHeader &header, const QString &customerLevel);

// The questions that carry a changed price level into the items.
QString levelChangeQuestion(const QString &level);     // "..." and the "z adresy" switch
QString customerChangeQuestion(const QString &level);  // another company chosen
QString levelClearQuestion();                          // "x"

// OK's checks, in order: a number (an automatic number needs the NB series: without it the user
// types one, which makes the number typed), a customer typed by hand on a new offer (question),
// the settlement date of a closed offer (question: today's date; an open offer loses it). False
// when the card stays open. The header's Doklad is the number field's text.
bool checkOffer(Session &s, OfferHeader &header, NumberState &number, bool isNew);

// The save after the checks: the next NB number for an automatic one, the offer in one
// transaction, then the documents marked for copying put into the offer's shared folder (their
// links rewritten) and the history entry. False when nothing was stored (the card stays open).
bool storeOffer(Session &s, Offer &offer, NumberState &number);

// The documents of links marked CopyFile copied into the offer's shared folder: each problem is
// reported and leaves its link with the full path; a copied one becomes "%SDILENA_SLOZKA%" +
// file name. CopyFile is cleared on every link. The links whose File changed.
QList<int> copyDocuments(Session &s, qint64 offerId, QList<DocumentLink> &links);

// "Přidat odkaz" / "Opravit odkaz": an empty link is refused; a file that does not exist is
// refused when it is to be copied and otherwise taken only when the user confirms.
bool acceptLink(Session &s, qint64 offerId, const QString &file, bool copy);

} // namespace offers
