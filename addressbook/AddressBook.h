#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <optional>

struct Session;

// The address book of the current company: companies (Adresar), their contact persons
// (Kontakty) and document links (Dokumenty). A company owns its contacts and links through
// CisloAdr; saving and deleting a company with them is one transaction.
namespace addressbook {

inline const QString kTable = QStringLiteral("Adresar");
// A Dokumenty.Soubor value starting with this marker (any case) names a file in the company's
// shared document folder.
inline const QString kSharedMarker = QStringLiteral("%SDILENA_SLOZKA%");

inline const QString kReloadFailedText = QStringLiteral(
    "Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně smazán jiným uživatelem.");
inline const QString kNewRowMissingText = QStringLiteral("Chyba: nelze nalézt nově vložený záznam!");

// Column widths, enforced by every editor.
namespace Width {
enum : int {
    Nazev = 50, Ulice = 30, Psc = 10, Misto = 40, Stat = 20, ICO = 10, DIC = 20, Telefon = 30, Fax = 30,
    Email = 50, WWW = 50, EANKod = 20, Zprava = 255, CenHladina = 10,
    TitulPred = 15, TitulZa = 20, Prijmeni = 30, Jmeno = 20, Mobil = 30, Funkce = 35,
    Popis = 50, Soubor = 255,
};
} // namespace Width

struct Company {
    qint64 id = 0;  // 0: not stored yet
    QString nazev, ulice, psc, misto, stat, ico, dic, telefon, fax, email, www, poznamka, eanKod, zprava,
        cenHladina, repId;
};

struct Contact {
    qint64 lockId = -1;  // Kontakty.ID, -1 while not stored
    QString titulPred, titulZa, prijmeni, jmeno, ulice, psc, misto, telefon, mobil, email, poznamka, funkce;
    bool zobrazit = false;  // primary contact, the one shown in offers
    QString repId;
};

struct DocumentLink {
    qint64 id = -1;  // Dokumenty.ID, -1 while not stored
    QString popis;
    QString file;    // the Soubor value, or a full path
    bool copyFile = false;  // copy the file into the shared folder when the card is saved
};

enum class CardMode { New, Edit, Copy, View };

// What the address card edits; contacts and links are written back only when it is saved.
struct Card {
    Company company;
    QList<Contact> contacts;    // ordered by Prijmeni
    QList<DocumentLink> documents;  // ordered by Popis
};

// A new card: empty fields and a fresh RepID.
Card newCard();
// The card of a stored company. Edit and view keep the stored IDs and RepIDs; copy gives the
// company and its contacts new RepIDs, marks everything unstored and turns shared-folder links
// into full paths to be copied into the new company's folder. Nothing when the company is gone.
std::optional<Card> loadCard(Session &s, qint64 id, CardMode mode);

// Saves the card (mode New, Copy or Edit) in one transaction, copying the documents marked for
// it into the shared folder first. Messages are shown; the company's ID, or 0 when nothing was
// saved (the database is then as it was and the card keeps its values).
qint64 saveCard(Session &s, Card &card, CardMode mode);

// Deletes the company with its document links and contacts in one transaction (no lock test).
bool deleteCompany(Session &s, qint64 id);
// Deletes companies one by one; a company whose record lock is held elsewhere is skipped.
// The names of the skipped ones are reported together with the "in use" warning. The IDs deleted.
QList<qint64> deleteCompanies(Session &s, const QList<qint64> &ids);

// <data folder>Dokumenty/<agenda>/<ID>/
QString sharedFolder(const Session &s, qint64 companyId);
bool isSharedLink(const QString &soubor);
// The file a Soubor value names: a shared-folder link is the folder plus the link's bare file
// name (so a stored value cannot leave the folder); anything else is the path itself.
QString resolveLink(const Session &s, qint64 companyId, const QString &soubor);

// OK of the link dialog: an empty link is refused; a link to a file that does not exist is refused
// when it is to be copied and otherwise taken only when the user confirms it.
bool acceptLink(Session &s, qint64 companyId, const QString &link, bool copy);

// The e-mail button: the address is the encoded path of a mailto: URL, so a stored address cannot
// add headers or attachments.
QUrl mailUrl(const QString &address);
// The web button: "http://" is added only when the text names no scheme; only http and https
// addresses are opened (nothing otherwise).
std::optional<QUrl> webUrl(const QString &text);

// Contacts: marks one as primary and clears the flag on all others.
void setPrimary(QList<Contact> &contacts, int index);
// The offer card's contact text: TitulPred Prijmeni Jmeno TitulZa, single spaces, trimmed.
QString contactLine(const Contact &c);
// The primary contact text of a company, empty when it has none.
QString primaryContactLine(Session &s, qint64 companyId);

// Orders the card's lists for display (contacts by surname, links by description, Czech order).
void sortCard(Card &card);

// The address-book grid: ID and the catalogue columns.
inline const std::array<QString, 11> kListFields = {
    QStringLiteral("Nazev"), QStringLiteral("Ulice"),   QStringLiteral("Misto"), QStringLiteral("Psc"),
    QStringLiteral("Stat"),  QStringLiteral("ICO"),     QStringLiteral("Telefon"), QStringLiteral("Fax"),
    QStringLiteral("Email"), QStringLiteral("WWW"),     QStringLiteral("EANKod"),
};
struct ListRow {
    qint64 id = 0;
    std::array<QString, 11> values;  // in kListFields order
};
// Index in kListFields of a field (any case), -1 when unknown.
int listFieldIndex(const QString &field);

// The order of the list: the companies' IDs and, beside each, the text type-to-search looks at
// (the sort field's; the name in the natural order). That is all the list keeps of every
// company, so a million companies fit in about a hundred megabytes; the grid reads the shown
// columns page by page (readListRows).
struct ListOrder {
    QList<qint64> ids;
    QStringList texts;    // in the order of ids
    int field = 0;        // of the texts, in kListFields
    bool sorted = false;  // ids in Czech order of the texts (else in ID order)
};
// The whole address book in the given sort field's order (Czech collation, stable; an unknown
// or empty field gives the order of ID). False when the query failed.
bool loadListOrder(Session &s, const QString &sortField, ListOrder &order);
// The grid's rows of the given companies, by ID; companies deleted meanwhile are missing.
QHash<qint64, ListRow> readListRows(Session &s, const QList<qint64> &ids);
// Type-to-search: the first row whose text begins with the given one, without regard to case
// (Unicode case folding, as CZFOLD); -1 when none does.
int findPrefix(const ListOrder &order, const QString &text);

} // namespace addressbook
