/*
 * Builds the offer card's working copy and runs its OK. newOffer and copiedOffer produce an Offer
 * from the session settings or from a source offer. readCustomer, applyCustomer and clearCustomer
 * move address-book data into the header, and the level functions compose the questions about a
 * price level. On OK the card calls checkOffer first, then storeOffer, which draws an automatic
 * number, saves through saveOffer, copies marked documents with copyDocuments, rewrites their
 * stored links and writes the history entry. The NumberState both calls take by reference moves
 * from Automatic to Typed to Existing, so a repeated OK does not draw a second number.
 */
#include "offers/OfferEditing.h"

#include "addressbook/AddressBook.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/fs/DocumentLink.h"
#include "core/fs/Paths.h"
#include "core/history/History.h"
#include "core/settings/NumberSeries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace offers {

Offer newOffer(const Session &s)
{
    Offer offer;
    OfferHeader &h = offer.header;
    // Items and links start empty; the VAT rates and total rounding come from the session settings
    // at the moment the card opens.
    h.DatVystaveni = QDate::currentDate();
    h.IDStav = StateRozpracovana;
    h.SazDPHZakl = s.settings.sazbaDph;
    h.SazDPHSniz = s.settings.snizenaSazbaDph;
    h.NabZaok = s.settings.zaokrouhlitCelkem;
    h.CenHladAdr = true;
    h.Nadpis = kDefaultHeading;
    return offer;
}

Offer copiedOffer(const Session &s, const Offer &source)
{
    // Starts from a full copy, so texts, customer, price level, VAT rates, rounding and every
    // item's prices carry over unchanged.
    Offer copy = source;
    OfferHeader &h = copy.header;
    h.ID = 0;
    h.Doklad.clear();
    h.DatVystaveni = QDate::currentDate();
    h.DatPlatnosti = h.DatVyrizeni = QDate();
    h.IDStav = StateRozpracovana;
    h.Zamek = false;
    h.VytvorID = h.UpravID = 0;
    h.Vytvoril.clear();
    for (OfferItem &item : copy.items) {
        // With LockID -1 and ID -1, saveOffer inserts every item and link of the copy as a new
        // row.
        item.LockID = -1;
        item.marked = false;
    }
    // With no stored list to compare against, every item of the copy differs and is written.
    copy.storedItems.clear();
    for (DocumentLink &link : copy.links) {
        link.ID = -1;
        // A link into the source's shared folder is resolved with the source's ID, because the
        // copy has ID 0 and no folder yet. CopyFile then makes copyDocuments bring that file into
        // the new offer's folder. A marker value that resolveDocument rejects leaves File empty,
        // and copyDocuments reports it.
        link.CopyFile = isSharedReference(link.File);
        if (link.CopyFile)
            link.File = resolveDocument(s, source.header.ID, link.File);
    }
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Customer

std::optional<Customer> readCustomer(Session &s, qint64 companyId)
{
    QSqlQuery q = s.company.query(
        QStringLiteral("SELECT Nazev, Ulice, Psc, Misto, ICO, DIC, CenHladina, Zprava FROM Adresar WHERE ID = :ID"),
        {{QStringLiteral("ID"), companyId}});
    // No row for the ID gives nullopt, which lets the caller tell a deleted company from an empty
    // one.
    if (!q.next())
        return std::nullopt;
    Customer c;
    c.ID = companyId;
    c.Nazev = q.value(0).toString();
    c.Ulice = q.value(1).toString();
    c.Psc = q.value(2).toString();
    c.Misto = q.value(3).toString();
    c.ICO = q.value(4).toString();
    c.DIC = q.value(5).toString();
    c.CenHladina = q.value(6).toString();
    c.Zprava = q.value(7).toString();
    // The result is closed before primaryContactLine runs its own query on the session.
    q.finish();
    c.Kontakt = addressbook::primaryContactLine(s, companyId);
    return c;
}

void applyCustomer(OfferHeader &h, const Customer &c)
{
    h.AdrCislo = c.ID;
    // Each text is cut to its header column's width; for example, a 60-character company name
    // keeps its first 50 characters. The customer's CenHladina and Zprava are not copied into the
    // header.
    h.AdrNazev = c.Nazev.left(kPopisWidth);
    h.AdrUlice = c.Ulice.left(30);
    h.AdrPsc = c.Psc.left(10);
    h.AdrMisto = c.Misto.left(40);
    h.AdrICO = c.ICO.left(10);
    h.AdrDIC = c.DIC.left(20);
    h.AdrKontakt = c.Kontakt.left(85);
}

void clearCustomer(OfferHeader &h)
{
    h.AdrCislo = 0;
    // AdrCislo 0 marks an offer without an address-book link; the header's own CenHladina and
    // CenHladAdr stay as they were.
    for (QString *text : {&h.AdrNazev, &h.AdrUlice, &h.AdrPsc, &h.AdrMisto, &h.AdrICO, &h.AdrDIC, &h.AdrKontakt})
        text->clear();
}

QString customerLevel(Session &s, qint64 adrCislo)
{
    // An unlinked offer has no customer level, so the database is not queried.
    if (adrCislo == 0)
        return {};
    return s.company
        .scalar(QStringLiteral("SELECT CenHladina FROM Adresar WHERE ID = :ID"), {{QStringLiteral("ID"), adrCislo}})
        .toString();
}

QString shownLevel(const OfferHeader &header, const QString &customerLevel)
{
    // With CenHladAdr ticked, the default of a new offer, the header's own CenHladina is ignored.
    return header.CenHladAdr ? customerLevel : header.CenHladina;
}

namespace {
QString levelExplanation(const QString &level)
{
    // An empty level gets its own line, so the user learns that the base selling price from the
    // price list will be used instead.
    const QString levelLine =
        level.isEmpty()
            ? QStringLiteral("• protože není zadána cenová hladina, bude na všechny ceníkové položky dosazena zákl. prod. "
                             "cena")
            : QStringLiteral("• na všechny ceníkové položky bude hromadně dosazena hladina \"%1\"").arg(level);
    return QStringLiteral("• tato funkce zaktualizuje prodejní cenu na všech ceníkových položkách podle zadané cenové "
                          "hladiny (vychází se ze současných cen v ceníku)\n\n")
           + levelLine
           + QStringLiteral("\n\n• změna se dotkne VŠECH ceníkových položek (mimo uzamčených), bez ohledu na označení");
}
} // namespace

QString levelChangeQuestion(const QString &level)
{
    return QStringLiteral("Chcete promítnout změnu cenové hladiny do položek ?\n\n") + levelExplanation(level)
           + QStringLiteral("\n\n\nPokračovat ?");
}

QString customerChangeQuestion(const QString &level)
{
    return QStringLiteral("Došlo ke změně adresy, mohla se tedy změnit i cenová hladina dokladu - chcete promítnout "
                          "nastavenou cenovou hladinu do položek ?\n\n")
           + levelExplanation(level) + QStringLiteral("\n\n\nChcete tyto změny nyní provést ?");
}

QString levelClearQuestion()
{
    return QStringLiteral("Chcete na všechny ceníkové položky dosadit základní prodejní cenu z ceníku ? Změna se dotkne "
                          "VŠECH ceníkových položek (mimo uzamčených), bez ohledu na označení.\n\n\nPokračovat ?");
}

// ---------------------------------------------------------------------------------------------
// OK and the save

bool checkOffer(Session &s, OfferHeader &h, NumberState &number, bool isNew)
{
    // The checks run in order, and the first refusal keeps the card open. For an automatic number
    // only the series' existence is checked here; the number itself is drawn in storeOffer after
    // every check has passed.
    if (number == NumberState::Automatic) {
        // Without the series the user gives the number now, so no offer is stored without one.
        if (readNumberSeries(s, kOfferSeries).id == 0) {
            QString typed;
            if (!s.prompter.input(QStringLiteral("Číslo dokladu"),
                                  QStringLiteral("Číselná řada dokladů \"NB\" neexistuje - zadejte číslo dokladu:"),
                                  typed)
                || typed.trimmed().isEmpty())
                return false;
            // The trimmed entry is cut to kDokladWidth, so a 12-character entry keeps its first 10
            // characters. Typed then stops storeOffer from drawing a series number.
            h.Doklad = typed.trimmed().left(kDokladWidth);
            number = NumberState::Typed;
        }
    } else if (h.Doklad.trimmed().isEmpty()) {
        s.prompter.warning(QStringLiteral("Musíte vyplnit číslo dokladu."));
        return false;
    }
    // The question is asked only for a new offer whose customer name was typed by hand, since
    // AdrCislo is 0 without a link.
    if (isNew && !h.AdrNazev.trimmed().isEmpty() && h.AdrCislo == 0
        && !s.prompter.question(QStringLiteral("Zadaná adresa nemá vazbu na adresář firem (doporučení: pokud je to "
                                               "možné, vybírejte adresu z adresáře). Opravdu chcete pokračovat ?")))
        return false;
    // Only a closed state keeps DatVyrizeni. State 1 loses its date. State 3 without a date asks,
    // and a yes sets today's date, while a no keeps the card open.
    if (!isClosedState(h.IDStav)) {
        h.DatVyrizeni = QDate();
    } else if (!h.DatVyrizeni.isValid()) {
        if (!s.prompter.question(
                QStringLiteral("Není vyplněný datum vyřízeni (zamítnutí). Chcete dosadit dnešní datum ?")))
            return false;
        h.DatVyrizeni = QDate::currentDate();
    }
    return true;
}

bool storeOffer(Session &s, Offer &offer, NumberState &number)
{
    // The progress text stays shown until the function returns, through every exit.
    ProgressScope wait(s.progress, kSavingText);
    // Read before saveOffer assigns the new ID, so the history entry still tells a new offer from
    // an edited one.
    const bool isNew = offer.header.ID < 1;
    if (number == NumberState::Automatic) {
        const std::optional<DocumentNumber> next = nextDocumentNumber(s, kOfferSeries);
        if (!next)
            return false;
        // Kept in the field, so a save that fails next is repeated with the same number.
        offer.header.Doklad = next->number;
        number = NumberState::Typed;
    }
    // saveOffer runs without beforeLinks, so documents are copied after the offer is committed and
    // the links already carry their stored IDs.
    if (!saveOffer(s, offer))
        return false;
    // Only links whose File changed are updated, by their stored ID. A failed update ends the
    // loop, but the offer is already stored, so the history entry is still written and the result
    // is true.
    for (int i : copyDocuments(s, offer.header.ID, offer.links)) {
        const DocumentLink &link = offer.links[i];
        if (!s.company.exec(QStringLiteral("UPDATE DokumentyNab SET Popis = :Popis, Soubor = :Soubor WHERE ID = :ID"),
                            {{QStringLiteral("Popis"), link.Popis},
                             {QStringLiteral("Soubor"), link.File},
                             {QStringLiteral("ID"), link.ID}},
                            QStringLiteral("DokumentyNab")))
            break;
    }
    writeOfferHistory(s, int(offer.header.ID), isNew);
    // From now on the number field holds the stored number, and a later OK saves without drawing a
    // new one.
    number = NumberState::Existing;
    return true;
}

QList<int> copyDocuments(Session &s, qint64 offerId, QList<DocumentLink> &links)
{
    QList<int> changed;
    // Computed once with the stored offer's ID; each link's file goes directly into this folder.
    const QString folder = sharedOfferFolder(s, offerId);
    for (int i = 0; i < links.size(); ++i) {
        DocumentLink &link = links[i];
        if (!link.CopyFile)
            continue;
        // Cleared before any check, so a link that fails keeps its full path and is not tried
        // again on a later save.
        link.CopyFile = false;
        const QString source = resolveDocument(s, offerId, link.File);
        const QString name = Paths::fileNamePart(source);
        // The folder is created on each copy attempt; when that fails, the link is skipped with a
        // warning.
        if (!QDir().mkpath(folder)) {
            s.prompter.warning(QStringLiteral("Nelze vytvořit sdílený adresář %1 pro zkopírování dokumentu.").arg(folder));
            continue;
        }
        // An empty name means resolveDocument rejected the value; the warning then shows the
        // stored File, since there is no path to show.
        if (name.isEmpty() || !QFileInfo(source).isFile()) {
            s.prompter.warning(QStringLiteral("Odkaz na dokument %1 již není platný (soubor fyzicky neexistuje) - nelze "
                                              "ho proto zkopírovat do sdílené složky.")
                                   .arg(source.isEmpty() ? link.File : source));
            continue;
        }
        const QString target = folder + name;
        // Absolute paths are compared case-insensitively, so a file already sitting in the target
        // folder is not copied onto itself.
        if (QFileInfo(source).absoluteFilePath().compare(QFileInfo(target).absoluteFilePath(), Qt::CaseInsensitive) == 0) {
            s.prompter.warning(
                QStringLiteral("Zdrojový odkaz dokumentu je stejný jako cílový - nelze kopírovat soubor sám na sebe."));
            continue;
        }
        if (QFileInfo::exists(target)) {
            if (!s.prompter.question(QStringLiteral("Soubor %1 již existuje, opravdu ho chcete přepsat ?").arg(target)))
                continue;
            // The existence check is repeated after removal because a file that could not be
            // removed would block the copy.
            QFile::remove(target);
            if (QFileInfo::exists(target)) {
                s.prompter.warning(QStringLiteral("Nelze přepsat soubor (dokument) %1.").arg(target));
                continue;
            }
        }
        if (!Paths::copyFile(source, target)) {
            s.prompter.warning(QStringLiteral("Při kopírování souboru %1 na %2 došlo k chybě.").arg(source, target));
            continue;
        }
        // Only a successful copy turns the link into a shared reference and reports its index for
        // the database update.
        link.File = kSharedFolderMarker + name;
        changed.append(i);
    }
    return changed;
}

bool acceptLink(Session &s, qint64 offerId, const QString &file, bool copy)
{
    // The resolver lambda captures the session and offer ID by reference; acceptDocumentLink uses
    // it to turn a shared reference into a path it can test.
    return acceptDocumentLink(
        s.prompter, file, [&](const QString &l) { return resolveDocument(s, offerId, l); }, copy);
}

} // namespace offers
