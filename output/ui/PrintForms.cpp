/*
 * Each entry point fills a PrintSource with the offers, companies or note text to print and hands
 * it to open. open runs the print dialog modally and, once it closes, returns whether an offer was
 * marked as sent. The offer callers pass that flag back, and the address-list and note callers
 * drop it.
 */
#include "output/ui/PrintForms.h"

#include "output/ui/PrintDialog.h"

namespace output {

namespace {

bool open(Session &s, const PrintSource &source, std::optional<int> onlyKind, QWidget *parent)
{
    // The dialog lives on the stack, so the flag is read after exec returns and before the dialog
    // is destroyed.
    PrintDialog form(s, source, onlyKind, parent);
    form.exec();
    return form.offerMarkedSent();
}

} // namespace

bool printOffers(Session &s, qint64 currentOfferId, const QList<qint64> &listIds, QWidget *parent)
{
    PrintSource source;
    source.offerId = currentOfferId;
    source.offerIds = listIds;
    return open(s, source, std::nullopt, parent);
}

bool printOffer(Session &s, qint64 offerId, QWidget *parent)
{
    PrintSource source;
    source.offerId = offerId;
    source.offerIds = {offerId};
    // Passing KindNabidka limits the dialog to one report kind, and the list source holds only
    // this offer.
    return open(s, source, KindNabidka, parent);
}

void printAddressList(Session &s, const QList<qint64> &companyIds, QWidget *parent)
{
    PrintSource source;
    source.module = ModuleAdresar;
    source.companyIds = companyIds;
    open(s, source, std::nullopt, parent);
}

void printNote(Session &s, const QString &nazev, const QString &detail, QWidget *parent)
{
    PrintSource source;
    source.module = ModulePoznamky;
    source.noteTitle = nazev;
    source.noteText = detail;
    open(s, source, std::nullopt, parent);
}

} // namespace output
