/*
 * Stores and reads the address book through the session's company database: a card is one Adresar
 * row plus its Kontakty and Dokumenty rows, joined by CisloAdr. loadCard builds a card in a given
 * mode. saveCard writes it back in one transaction: the company row first, then copyDocuments
 * copies marked files into the shared folder, then writeDocuments and writeContacts delete rows
 * missing from the card, insert rows with IDs below 1 and update the rest. Shared-folder links are
 * the kSharedMarker prefix plus a file name, mapped to paths by resolveLink. The grid side loads a
 * ListOrder (IDs plus one text column), sorts it with Czech sort keys, reads visible rows by ID
 * and finds type-to-search matches with findPrefix.
 */
#include "addressbook/AddressBook.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/RowReader.h"
#include "core/fs/DocumentLink.h"
#include "core/fs/Paths.h"
#include "core/locks/RecordLock.h"
#include "core/locks/StationLocks.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <numeric>
#include <vector>

namespace addressbook {

namespace {

// An unknown column name gives an invalid QVariant, so an empty string rather than a failure.
QString text(const QSqlQuery &q, const char *field) { return q.value(QLatin1String(field)).toString(); }

// The query must already be positioned on a row of SELECT * FROM Adresar; each field is read by
// its Adresar column name.
Company readCompany(const QSqlQuery &q)
{
    Company c;
    c.id = q.value(QStringLiteral("ID")).toLongLong();
    c.nazev = text(q, "Nazev");
    c.ulice = text(q, "Ulice");
    c.psc = text(q, "Psc");
    c.misto = text(q, "Misto");
    c.stat = text(q, "Stat");
    c.ico = text(q, "ICO");
    c.dic = text(q, "DIC");
    c.telefon = text(q, "Telefon");
    c.fax = text(q, "Fax");
    c.email = text(q, "Email");
    c.www = text(q, "WWW");
    c.poznamka = text(q, "Poznamka");
    c.eanKod = text(q, "EANKod");
    c.zprava = text(q, "Zprava");
    c.cenHladina = text(q, "CenHladina");
    c.repId = text(q, "RepID");
    return c;
}

// Kontakty.ID goes into lockId, the value writeContacts uses to choose between insert and update;
// any nonzero Zobrazit counts as primary. The post-code column is PSC here, unlike Psc in Adresar.
Contact readContact(const QSqlQuery &q)
{
    Contact c;
    c.lockId = q.value(QStringLiteral("ID")).toLongLong();
    c.titulPred = text(q, "TitulPred");
    c.titulZa = text(q, "TitulZa");
    c.prijmeni = text(q, "Prijmeni");
    c.jmeno = text(q, "Jmeno");
    c.ulice = text(q, "Ulice");
    c.psc = text(q, "PSC");
    c.misto = text(q, "Misto");
    c.telefon = text(q, "Telefon");
    c.mobil = text(q, "Mobil");
    c.email = text(q, "Email");
    c.poznamka = text(q, "Poznamka");
    c.funkce = text(q, "Funkce");
    c.zobrazit = q.value(QStringLiteral("Zobrazit")).toInt() != 0;
    c.repId = text(q, "RepID");
    return c;
}

// Keys are the placeholder names of saveCard's Adresar statements; ID is added by saveCard only
// for the UPDATE.
QVariantMap companyParams(const Company &c)
{
    return {{QStringLiteral("Nazev"), c.nazev},   {QStringLiteral("Ulice"), c.ulice},
            {QStringLiteral("Psc"), c.psc},       {QStringLiteral("Misto"), c.misto},
            {QStringLiteral("Stat"), c.stat},     {QStringLiteral("ICO"), c.ico},
            {QStringLiteral("DIC"), c.dic},       {QStringLiteral("Telefon"), c.telefon},
            {QStringLiteral("Fax"), c.fax},       {QStringLiteral("Email"), c.email},
            {QStringLiteral("WWW"), c.www},       {QStringLiteral("Poznamka"), c.poznamka},
            {QStringLiteral("EANKod"), c.eanKod}, {QStringLiteral("Zprava"), c.zprava},
            {QStringLiteral("CenHladina"), c.cenHladina}, {QStringLiteral("RepID"), c.repId}};
}

// Zobrazit is written as 1 or 0; writeContacts adds CisloAdr for an insert or ID for an update.
QVariantMap contactParams(const Contact &c)
{
    return {{QStringLiteral("TitulPred"), c.titulPred}, {QStringLiteral("TitulZa"), c.titulZa},
            {QStringLiteral("Prijmeni"), c.prijmeni},   {QStringLiteral("Jmeno"), c.jmeno},
            {QStringLiteral("Ulice"), c.ulice},         {QStringLiteral("PSC"), c.psc},
            {QStringLiteral("Misto"), c.misto},         {QStringLiteral("Telefon"), c.telefon},
            {QStringLiteral("Mobil"), c.mobil},         {QStringLiteral("Email"), c.email},
            {QStringLiteral("Poznamka"), c.poznamka},   {QStringLiteral("Funkce"), c.funkce},
            {QStringLiteral("Zobrazit"), c.zobrazit ? 1 : 0}, {QStringLiteral("RepID"), c.repId}};
}

// IDs of the stored rows of a company in Dokumenty or Kontakty.
QList<qint64> storedIds(Session &s, const QString &sql, qint64 companyId)
{
    QList<qint64> ids;
    // The statement must select the ID as its first column, since only column 0 is read.
    QSqlQuery q = s.company.query(sql, {{QStringLiteral("CisloAdr"), companyId}});
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// Rows with IDs below 1 are new; the others are written in ID order, as the card stored them.
template <typename T, typename Id>
QList<T> inIdOrder(QList<T> list, Id id)
{
    // Stable, so rows with equal IDs keep their given order; all new rows share -1 and come first.
    // Example: IDs [7, -1, 3, -1] become [-1, -1, 3, 7], the two new rows in their original order.
    std::stable_sort(list.begin(), list.end(), [&](const T &a, const T &b) { return id(a) < id(b); });
    return list;
}

// Copies a document into the shared folder through a temporary file renamed over the target,
// so a failed copy never loses an older file of the same name.
bool copyThroughTemporary(const QString &source, const QString &target)
{
    QFile in(source);
    QSaveFile out(target);
    // If either file fails to open, nothing is written. A QSaveFile destroyed without commit
    // discards its temporary file, so the target is untouched.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    // Reads 1 MiB chunks. An empty read ends the loop both at end of file and on a read error,
    // which is why in.error() is checked afterwards.
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size())
            return false;
    // commit() replaces the target only when every chunk was written.
    return in.error() == QFileDevice::NoError && out.commit();
}

// Copies the links marked for it into the company's shared folder; a copied link becomes a
// shared-folder link, a failed one keeps its path and loses its copy flag. Files this run newly
// created are listed in created.
void copyDocuments(Session &s, qint64 companyId, QList<DocumentLink> &docs, QStringList &created)
{
    // The folder ends with a slash, so the target is the folder plus the bare file name.
    const QString folder = sharedFolder(s, companyId);
    for (DocumentLink &doc : docs) {
        if (!doc.copyFile)
            continue;
        // Cleared before any check, so every exit below leaves the flag off, including a declined
        // overwrite.
        doc.copyFile = false;
        // A shared link resolves into this company's folder. Links of a copied card are already
        // full paths and come back unchanged.
        const QString source = resolveLink(s, companyId, doc.file.trimmed());
        const QString name = QFileInfo(source).fileName();
        const QString target = folder + name;
        bool failed = false;
        // A missing folder is created, and isDir is checked again on the result. The three checks
        // each report their own error, so one link can raise up to three messages before it is
        // skipped.
        if (!QFileInfo(folder).isDir() && (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())) {
            s.prompter.error(QStringLiteral("Nelze vytvořit sdílený adresář %1 pro zkopírování dokumentu.").arg(folder));
            failed = true;
        }
        if (!QFileInfo(source).isFile()) {
            s.prompter.error(QStringLiteral("Odkaz na dokument %1 již není platný (soubor fyzicky neexistuje) - nelze ho "
                                            "proto zkopírovat do sdílené složky.")
                                 .arg(source));
            failed = true;
        }
        // The case-insensitive compare catches the same spelling. Canonical paths catch different
        // spellings of one file, but only when the target exists, since canonicalFilePath is empty
        // for a missing file.
        if (source.compare(target, Qt::CaseInsensitive) == 0
            || (QFileInfo::exists(target) && QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())) {
            s.prompter.error(QStringLiteral("Zdrojový odkaz dokumentu je stejný jako cílový - nelze kopírovat soubor sám na sebe."));
            failed = true;
        }
        if (failed)
            continue;
        // Only a file that did not exist before is listed in created. An overwritten file is
        // therefore never removed when the save fails.
        const bool existed = QFileInfo::exists(target);
        if (existed && !s.prompter.question(QStringLiteral("Soubor %1 již existuje, opravdu ho chcete přepsat ?").arg(target)))
            continue;
        if (!copyThroughTemporary(source, target) || !QFileInfo(target).isFile()) {
            s.prompter.error(existed ? QStringLiteral("Nelze přepsat soubor (dokument) %1.").arg(target)
                                     : QStringLiteral("Při kopírování souboru %1 na %2 došlo k chybě.").arg(source, target));
            continue;
        }
        if (!existed)
            created << target;
        // Example: source C:/x/Faktura.pdf is stored as the marker plus Faktura.pdf, which
        // resolveLink maps back to this folder.
        doc.file = kSharedMarker + name;
    }
}

// The first failed statement returns false at once and leaves later rows unwritten; the caller
// then does not commit. A new company has no stored rows, so the delete pass is skipped.
bool writeDocuments(Session &s, qint64 companyId, const QList<DocumentLink> &docs, bool stored)
{
    const QString table = QStringLiteral("Dokumenty");
    if (stored) {
        for (qint64 id : storedIds(s, QStringLiteral("SELECT ID FROM Dokumenty WHERE CisloAdr = :CisloAdr"), companyId)) {
            // Each stored ID is searched in the whole list, so the cost is stored rows times
            // listed links.
            const bool kept = std::any_of(docs.begin(), docs.end(), [&](const DocumentLink &d) { return d.id == id; });
            if (!kept && !s.company.exec(QStringLiteral("DELETE FROM Dokumenty WHERE ID = :ID"), {{QStringLiteral("ID"), id}}, table))
                return false;
        }
    }
    for (const DocumentLink &d : inIdOrder(docs, [](const DocumentLink &d) { return d.id; })) {
        QVariantMap p{{QStringLiteral("Popis"), d.popis}, {QStringLiteral("Soubor"), d.file}};
        bool ok;
        // Both -1 and 0 count as unstored.
        if (d.id < 1) {
            p.insert(QStringLiteral("CisloAdr"), companyId);
            ok = s.company.exec(QStringLiteral("INSERT INTO Dokumenty (Popis, Soubor, CisloAdr) VALUES (:Popis, :Soubor, :CisloAdr)"),
                                p, table);
        } else {
            p.insert(QStringLiteral("ID"), d.id);
            ok = s.company.updateRow(QStringLiteral("UPDATE Dokumenty SET Popis = :Popis, Soubor = :Soubor WHERE ID = :ID"), p, table);
        }
        if (!ok)
            return false;
    }
    return true;
}

// Takes the list by value, so the primary-flag cleanup below never changes the card's own
// contacts.
bool writeContacts(Session &s, qint64 companyId, QList<Contact> contacts, bool stored)
{
    const QString table = QStringLiteral("Kontakty");
    // At most one primary contact: the first one flagged keeps the flag.
    bool primarySeen = false;
    for (Contact &c : contacts) {
        // Example: flags [true, false, true] become [true, false, false].
        c.zobrazit = c.zobrazit && !primarySeen;
        primarySeen = primarySeen || c.zobrazit;
    }
    if (stored) {
        for (qint64 id : storedIds(s, QStringLiteral("SELECT ID FROM Kontakty WHERE CisloAdr = :CisloAdr"), companyId)) {
            // A stored contact absent from the card, matched by lockId, is deleted.
            const bool kept = std::any_of(contacts.begin(), contacts.end(), [&](const Contact &c) { return c.lockId == id; });
            if (!kept && !s.company.exec(QStringLiteral("DELETE FROM Kontakty WHERE ID = :ID"), {{QStringLiteral("ID"), id}}, table))
                return false;
        }
    }
    for (const Contact &c : inIdOrder(contacts, [](const Contact &c) { return c.lockId; })) {
        QVariantMap p = contactParams(c);
        bool ok;
        // lockId below 1, the default -1 included, means the contact is inserted under this
        // company.
        if (c.lockId < 1) {
            p.insert(QStringLiteral("CisloAdr"), companyId);
            ok = s.company.exec(
                QStringLiteral("INSERT INTO Kontakty (TitulPred, TitulZa, Prijmeni, Jmeno, Ulice, PSC, Misto, Telefon, Mobil, "
                               "Email, Poznamka, Funkce, Zobrazit, CisloAdr, RepID) VALUES (:TitulPred, :TitulZa, :Prijmeni, "
                               ":Jmeno, :Ulice, :PSC, :Misto, :Telefon, :Mobil, :Email, :Poznamka, :Funkce, :Zobrazit, "
                               ":CisloAdr, :RepID)"),
                p, table);
        } else {
            p.insert(QStringLiteral("ID"), c.lockId);
            ok = s.company.updateRow(
                QStringLiteral("UPDATE Kontakty SET TitulPred = :TitulPred, TitulZa = :TitulZa, Prijmeni = :Prijmeni, "
                               "Jmeno = :Jmeno, Ulice = :Ulice, PSC = :PSC, Misto = :Misto, Telefon = :Telefon, "
                               "Mobil = :Mobil, Email = :Email, Poznamka = :Poznamka, Funkce = :Funkce, "
                               "Zobrazit = :Zobrazit, RepID = :RepID WHERE ID = :ID"),
                p, table);
        }
        if (!ok)
            return false;
    }
    return true;
}

// Reads only Nazev, for the list of companies in use.
QString storedName(Session &s, qint64 id)
{
    return s.company.scalar(QStringLiteral("SELECT Nazev FROM Adresar WHERE ID = :ID"), {{QStringLiteral("ID"), id}}).toString();
}

} // namespace

// The GUID is set at once, so the INSERT in saveCard writes the RepID the card already shows.
Card newCard()
{
    Card card;
    card.company.repId = Database::newGuid();
    return card;
}

// Contacts and links are read by the given ID even in Copy mode, because the copy's rows come from
// the source company.
std::optional<Card> loadCard(Session &s, qint64 id, CardMode mode)
{
    QSqlQuery q = s.company.query(QStringLiteral("SELECT * FROM Adresar WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
    if (!q.next())
        return std::nullopt;
    const bool copy = mode == CardMode::Copy;
    Card card;
    card.company = readCompany(q);
    // Releases the Adresar result before the next queries on the same connection.
    q.finish();
    // A row without a RepID (older data) gets one, as the unique index takes only one empty text.
    if (copy) {
        // Clearing the RepID lets the step below give the copy a fresh GUID.
        card.company.id = 0;
        card.company.repId.clear();
    }
    if (card.company.repId.isEmpty())
        card.company.repId = Database::newGuid();

    QSqlQuery k = s.company.query(QStringLiteral("SELECT * FROM Kontakty WHERE CisloAdr = :CisloAdr"), {{QStringLiteral("CisloAdr"), id}});
    while (k.next()) {
        Contact c = readContact(k);
        if (copy) {
            // -1 makes writeContacts insert the contact for the new company.
            c.lockId = -1;
            c.repId.clear();
        }
        if (c.repId.isEmpty())
            c.repId = Database::newGuid();
        card.contacts << c;
    }
    QSqlQuery d = s.company.query(QStringLiteral("SELECT * FROM Dokumenty WHERE CisloAdr = :CisloAdr"), {{QStringLiteral("CisloAdr"), id}});
    while (d.next()) {
        DocumentLink link;
        link.id = d.value(QStringLiteral("ID")).toLongLong();
        link.popis = text(d, "Popis");
        link.file = text(d, "Soubor");
        if (copy) {
            // Only shared links are marked for copying, because the new company gets a different
            // shared folder. Resolving with the source ID yields the source company's file, which
            // copyDocuments copies into the new folder.
            link.id = -1;
            link.copyFile = isSharedLink(link.file);
            link.file = resolveLink(s, id, link.file);
        }
        card.documents << link;
    }
    // The queries have no ORDER BY, so the lists get their display order here.
    sortCard(card);
    return card;
}

qint64 saveCard(Session &s, Card &card, CardMode mode)
{
    // View never writes and reports 0.
    if (mode == CardMode::View)
        return 0;
    ProgressScope wait(s.progress, QStringLiteral("Prosím čekejte... probíhá ukládání adresy, případně kopírování "
                                                  "dokumentů do sdílené složky (to může nějaký čas trvat)"));
    // Only Edit deletes and updates stored rows; New and Copy insert everything.
    const bool stored = mode == CardMode::Edit;
    Transaction transaction(s.company);
    if (!transaction.ok()) {
        s.prompter.error(Database::writeErrorText());
        return 0;
    }
    QVariantMap params = companyParams(card.company);
    // Used only by Edit; New and Copy take the ID from lastInsertId.
    qint64 id = card.company.id;
    if (stored) {
        params.insert(QStringLiteral("ID"), id);
        // A company deleted by another station meanwhile fails here, before contacts and links.
        if (!s.company.updateRow(QStringLiteral("UPDATE Adresar SET Nazev = :Nazev, Ulice = :Ulice, Psc = :Psc, Misto = :Misto, "
                                                "Stat = :Stat, ICO = :ICO, DIC = :DIC, Telefon = :Telefon, Fax = :Fax, "
                                                "Email = :Email, WWW = :WWW, Poznamka = :Poznamka, EANKod = :EANKod, "
                                                "Zprava = :Zprava, CenHladina = :CenHladina, RepID = :RepID WHERE ID = :ID"),
                                 params))
            return 0;
    } else {
        if (!s.company.exec(QStringLiteral("INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, Stat, ICO, DIC, Telefon, Fax, "
                                           "Email, WWW, Poznamka, EANKod, Zprava, CenHladina, RepID) VALUES (:Nazev, "
                                           ":Ulice, :Psc, :Misto, :Stat, :ICO, :DIC, :Telefon, :Fax, :Email, :WWW, "
                                           ":Poznamka, :EANKod, :Zprava, :CenHladina, :RepID)"),
                            params))
            return 0;
        // The new company's ID is needed as CisloAdr for its links and contacts, and for its
        // shared folder.
        id = s.company.lastInsertId();
    }

    // The card keeps its own lists until everything is stored.
    QList<DocumentLink> docs = card.documents;
    QStringList created;
    // Files are copied while the transaction is open, but the file system is not part of it;
    // created records what to undo.
    copyDocuments(s, id, docs, created);
    // Contacts are written only when all links were written.
    bool ok = writeDocuments(s, id, docs, stored) && writeContacts(s, id, card.contacts, stored);
    if (ok && !transaction.commit()) {
        s.prompter.error(Database::writeErrorText());
        ok = false;
    }
    // Returning without commit leaves the transaction uncommitted.
    if (!ok) {
        for (const QString &f : created)  // the company they were copied for is not stored
            QFile::remove(f);
        return 0;
    }
    // Only a successful save gives the card its rewritten links and ID. After a failure the card
    // still holds the copy flags, so saving again retries the copies.
    card.documents = docs;
    card.company.id = id;
    return id;
}

// The three deletes run in turn, and the first failure returns false without a commit. Messages
// name kTable.
bool deleteCompany(Session &s, qint64 id)
{
    Transaction transaction(s.company);
    const QVariantMap byId{{QStringLiteral("ID"), id}};
    const QVariantMap byOwner{{QStringLiteral("CisloAdr"), id}};
    if (!transaction.ok()) {
        s.prompter.error(Database::writeErrorText(kTable));
        return false;
    }
    if (!s.company.exec(QStringLiteral("DELETE FROM Adresar WHERE ID = :ID"), byId, kTable)
        || !s.company.exec(QStringLiteral("DELETE FROM Dokumenty WHERE CisloAdr = :CisloAdr"), byOwner, QStringLiteral("Dokumenty"))
        || !s.company.exec(QStringLiteral("DELETE FROM Kontakty WHERE CisloAdr = :CisloAdr"), byOwner, QStringLiteral("Kontakty")))
        return false;
    if (!transaction.commit()) {
        s.prompter.error(Database::writeErrorText(kTable));
        return false;
    }
    return true;
}

QList<qint64> deleteCompanies(Session &s, const QList<qint64> &ids)
{
    ProgressScope wait(s.progress, QStringLiteral("Mazání adres\nprosím čekejte..."));
    QList<qint64> deleted;
    QStringList inUse;
    for (qint64 id : ids) {
        // A company locked elsewhere is not deleted; its name is collected for one warning at the
        // end.
        if (lockHeld(s, lockPath(s, kTable, id))) {
            inUse << storedName(s, id);
            continue;
        }
        // The first failed delete stops the loop. Companies deleted before it stay deleted, since
        // each has its own transaction.
        if (!deleteCompany(s, id))
            break;
        deleted << id;
    }
    // The warning is shown even when the loop stopped early.
    if (!inUse.isEmpty())
        s.prompter.warning(kRecordInUseDeleteText + QStringLiteral("\n\n") + inUse.join(QLatin1Char('\n')));
    return deleted;
}

// Example: data folder D:/Data/, agenda Firma and ID 42 give D:/Data/Dokumenty/Firma/42/. The data
// folder is joined without a separator, so it must end with a slash.
QString sharedFolder(const Session &s, qint64 companyId)
{
    return s.dataFolder + QStringLiteral("Dokumenty/") + s.companyName + QLatin1Char('/') + QString::number(companyId)
           + QLatin1Char('/');
}

// The prefix is compared without regard to case.
bool isSharedLink(const QString &soubor) { return soubor.startsWith(kSharedMarker, Qt::CaseInsensitive); }

QString resolveLink(const Session &s, qint64 companyId, const QString &soubor)
{
    if (!isSharedLink(soubor))
        return soubor;
    // At most Width::Soubor characters after the marker are used, and only their file-name part.
    return sharedFolder(s, companyId) + Paths::fileNamePart(soubor.mid(kSharedMarker.size(), Width::Soubor));
}

bool acceptLink(Session &s, qint64 companyId, const QString &link, bool copy)
{
    // The dialog checks a shared link's file in this company's folder.
    return acceptDocumentLink(
        s.prompter, link, [&](const QString &l) { return resolveLink(s, companyId, l); }, copy);
}

QUrl mailUrl(const QString &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // In decoded mode the text is taken literally, so a ? or # is percent-encoded in the path
    // instead of starting a query or fragment.
    url.setPath(address.trimmed(), QUrl::DecodedMode);
    return url;
}

std::optional<QUrl> webUrl(const QString &text)
{
    QString address = text.trimmed();
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("http://"));
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

void setPrimary(QList<Contact> &contacts, int index)
{
    // An index outside the list, such as -1, clears every flag.
    for (int i = 0; i < contacts.size(); ++i)
        contacts[i].zobrazit = i == index;
}

QString contactLine(const Contact &c)
{
    // simplified() drops the gaps left by empty parts: Ing., Novák, Jan and an empty TitulZa give
    // Ing. Novák Jan.
    return QStringList{c.titulPred, c.prijmeni, c.jmeno, c.titulZa}.join(QLatin1Char(' ')).simplified();
}

QString primaryContactLine(Session &s, qint64 companyId)
{
    QSqlQuery q = s.company.query(QStringLiteral("SELECT * FROM Kontakty WHERE CisloAdr = :CisloAdr AND Zobrazit <> 0"),
                                  {{QStringLiteral("CisloAdr"), companyId}});
    // With several flagged rows, the first row the query returns is used.
    return q.next() ? contactLine(readContact(q)) : QString();
}

void sortCard(Card &card)
{
    // Stable sorts, so equal surnames or descriptions keep their load order.
    QCollator czech(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    std::stable_sort(card.contacts.begin(), card.contacts.end(),
                     [&](const Contact &a, const Contact &b) { return czech.compare(a.prijmeni, b.prijmeni) < 0; });
    std::stable_sort(card.documents.begin(), card.documents.end(),
                     [&](const DocumentLink &a, const DocumentLink &b) { return czech.compare(a.popis, b.popis) < 0; });
}

int listFieldIndex(const QString &field)
{
    // A linear search without regard to case over the field names.
    for (size_t i = 0; i < kListFields.size(); ++i)
        if (kListFields[i].compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace {

// Stable Czech order (that of COLLATE CZECH) of the list by its texts, through sort keys: many
// times faster than letting the database call the collator for every comparison.
void sortListOrder(ListOrder &order)
{
    QCollator czech(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    // Case-sensitive, matching findPrefix, whose halving search needs the same order.
    czech.setCaseSensitivity(Qt::CaseSensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(order.texts.size()));
    for (const QString &text : std::as_const(order.texts))
        keys.push_back(czech.sortKey(text));
    // Sorts positions rather than the lists, then rebuilds both lists in that order. ids and texts
    // must have the same size.
    std::vector<qsizetype> positions(size_t(order.ids.size()));
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(),
                     [&](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    // The keys are released before the new lists are built, lowering peak memory.
    keys = {};
    QList<qint64> ids;
    QStringList texts;
    ids.reserve(order.ids.size());
    texts.reserve(order.texts.size());
    for (qsizetype i : positions) {
        ids.append(order.ids[i]);
        texts.append(std::move(order.texts[i]));
    }
    order.ids = std::move(ids);
    order.texts = std::move(texts);
}

const QString &listColumns()
{
    // Built once, as ID followed by kListFields in order, so readListRows finds field i at column
    // i + 1.
    static const QString columns = [] {
        QString c = QStringLiteral("ID");
        for (const QString &f : kListFields)
            c += QStringLiteral(", ") + f;
        return c;
    }();
    return columns;
}

} // namespace

bool loadListOrder(Session &s, const QString &sortField, ListOrder &order)
{
    const int sortIndex = listFieldIndex(sortField);
    ListOrder read;
    // An unknown field gives index -1, so the texts are Nazev left in ID order.
    read.field = qMax(0, sortIndex);
    read.sorted = sortIndex >= 0;
    // The count only sizes the lists; rows added meanwhile simply make them grow.
    const qint64 count = s.company.scalar(QStringLiteral("SELECT count(*) FROM Adresar")).toLongLong();
    read.ids.reserve(count);
    read.texts.reserve(count);
    // The column comes from kListFields, never from the caller's text.
    RowReader rows(s.company, QStringLiteral("SELECT ID, %1 FROM Adresar ORDER BY ID").arg(kListFields[size_t(read.field)]));
    while (rows.next()) {
        read.ids.append(rows.integer(0));
        read.texts.append(rows.text(1));
    }
    // On a failed read, order is left as it was.
    if (!rows.ok())
        return false;
    if (read.sorted)
        sortListOrder(read);
    order = std::move(read);
    return true;
}

QHash<qint64, ListRow> readListRows(Session &s, const QList<qint64> &ids)
{
    QHash<qint64, ListRow> rows;
    // Returns at once for an empty list, since an empty IN () list would be invalid SQL.
    if (ids.isEmpty())
        return rows;
    QVariantMap params;
    QStringList names;
    // One named parameter per ID: IDs [5, 9] give ID IN (:I0, :I1).
    for (int i = 0; i < ids.size(); ++i) {
        const QString name = QStringLiteral("I%1").arg(i);
        names << QLatin1Char(':') + name;
        params.insert(name, ids[i]);
    }
    RowReader q(s.company,
                QStringLiteral("SELECT %1 FROM Adresar WHERE ID IN (%2)").arg(listColumns(), names.join(QStringLiteral(", "))),
                params);
    rows.reserve(ids.size());
    while (q.next()) {
        ListRow row;
        row.id = q.integer(0);
        for (size_t i = 0; i < kListFields.size(); ++i)
            row.values[i] = q.text(int(i) + 1);
        // Keyed by ID, so a duplicate ID in the input gives one entry.
        rows.insert(row.id, std::move(row));
    }
    return rows;
}

int findPrefix(const ListOrder &order, const QString &text)
{
    // An empty search text matches nothing.
    if (text.isEmpty())
        return -1;
    qsizetype from = 0;
    if (order.sorted) {
        // Lower case sorts first among the case variants of a text, so every text beginning
        // with this one in any case lies at or after its lower-case form: the search starts
        // there, found by halving.
        QCollator czech(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        czech.setCaseSensitivity(Qt::CaseSensitive);
        const QString lower = text.toLower();
        // Needs texts sorted by the same case-sensitive Czech collator, which sortListOrder uses.
        // Unsorted lists are scanned from the start.
        from = std::partition_point(order.texts.cbegin(), order.texts.cend(),
                                    [&](const QString &t) { return czech.compare(t, lower) < 0; })
            - order.texts.cbegin();
    }
    // Scans on until the first case-insensitive match. Example: in [Adam, Beta], BE starts after
    // Adam and finds Beta at 1.
    for (qsizetype i = from; i < order.texts.size(); ++i)
        if (order.texts[i].startsWith(text, Qt::CaseInsensitive))
            return int(i);
    return -1;
}

} // namespace addressbook
