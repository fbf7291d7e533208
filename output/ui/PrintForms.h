#pragma once

// The print form "Tisk" opened for its callers.

#include <QList>
#include <QString>

class QWidget;
struct Session;

namespace output {

// "Tisk" of the offer list: a single-offer report prints currentOfferId, a list report the list's
// offers (the marked ones when some are marked, else all, in list order). True when the current
// offer was marked as sent: the list then clears its marks and reloads.
bool printOffers(Session &s, qint64 currentOfferId, const QList<qint64> &listIds, QWidget *parent);
// After a new or copied offer was saved, when "po vytvoření nové nabídky automaticky nabídnout
// tisk" (s.userSettings.tiskPoVytvoreni) is on: only single-offer reports. True when marked as sent.
bool printOffer(Session &s, qint64 offerId, QWidget *parent);
// "Tisk" of the address list: the companies (the marked ones when some are marked), in list order.
void printAddressList(Session &s, const QList<qint64> &companyIds, QWidget *parent);
// "Vytisknout poznámku" of the notes board.
void printNote(Session &s, const QString &nazev, const QString &detail, QWidget *parent);

} // namespace output
