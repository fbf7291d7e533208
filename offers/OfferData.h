#pragma once

// The offer in memory: header (Nabidky), items (NabPolozky) in display order and document links
// (DokumentyNab). Cards edit this working copy; nothing reaches the database before saveOffer,
// which writes the header and brings the stored items and links in line with it in one
// transaction.
//
// Item kinds: an ordinary item carries every price column; a heading item (Nadpisova) and a text
// item (Textova) carry only Popis, Poznamka and Poradi, every number 0, every other text empty
// and SDPH, Nakladova, IgnorHr false. Booleans read as false when NULL.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;
struct Session;

namespace offers {

// Text widths the editors enforce.
inline constexpr int kDokladWidth = 10;
inline constexpr int kPopisWidth = 50;       // Nabidky.Popis, Nadpis, AdrNazev, NabPolozky.Popis, DokumentyNab.Popis
inline constexpr int kMethodWidth = 20;      // ZpPlatby, Doprava
inline constexpr int kKatalogWidth = 20;     // Katalog, BarCode, Zkratka
inline constexpr int kPluWidth = 6;
inline constexpr int kMjWidth = 10;
inline constexpr int kIdentifWidth = 255;
inline constexpr int kSouborWidth = 255;

// Offer states (IDStav): the position of the text in the state list.
enum OfferState : int {
    StateRozpracovana = 0, StateOdeslana, StateKorekce, StateUzavrena, StateBezReakce, StateZamitnuta,
    StateStornovana,
};
inline constexpr int kStateCount = 7;

const QStringList &stateTexts();
QString stateText(int state);  // "" for a value outside 0..6
// States 3..6 are closed: only they keep a settlement date (DatVyrizeni).
bool isClosedState(int state);
// Colours as 0xRRGGBB: the state's text in lists, and the marker beside the card's state list.
unsigned stateListColour(int state);
bool stateStruckOut(int state);  // "stornovaná" is struck through in lists
unsigned stateMarkerColour(int state);
// An open offer whose valid-until date lies before today (shown in bold in the offer list).
bool isExpired(int state, const QDate &validUntil, const QDate &today);

// Pick lists of the header; any other text up to kMethodWidth characters may be typed.
const QStringList &paymentMethods();
const QStringList &deliveryMethods();

// Text of the empty heading.
inline const QString kDefaultHeading = QStringLiteral("Nabídka");

struct OfferItem
{
    qint64 LockID = -1;  // stored NabPolozky.ID; -1 for an item not stored yet
    int Poradi = 0;
    QString Popis;
    QString Katalog;
    QString BarCode;
    QString PLU;
    QString Zkratka;
    QString Poznamka;
    QString MJ;
    double PocetMJ = 0;
    double NakCena = 0;
    double ProdCena = 0;
    bool SDPH = false;
    double SazbaDPH = 0;
    double Sleva = 0;
    double ProdCenaPo = 0;
    double PCBDPHMJ = 0;
    double PCSDPHMJ = 0;
    double VyseDPHMJ = 0;
    double PCBDPHPOL = 0;
    double PCSDPHPOL = 0;
    double VyseDPHPol = 0;
    double ZiskMJ = 0;
    double ZiskPol = 0;
    double Marze = 0;
    double Rabat = 0;
    int Zaok = 0;
    QString CenHladina;
    qint64 CisloKarty = 0;
    qint64 CisloSkladu = 0;
    qint64 CisloSkup = 0;
    bool Nakladova = false;
    bool IgnorHr = false;
    QString Identif;
    bool Nadpisova = false;
    bool Textova = false;

    double NakCenaPol = 0;  // PocetMJ x NakCena, not stored
    bool marked = false;    // marked in the items grid, not stored

    bool isOrdinary() const { return !Nadpisova && !Textova; }
    bool isPriceListItem() const { return CisloKarty != 0; }
    // Every member, so a column added later takes part in the save's comparison by itself.
    bool operator==(const OfferItem &) const = default;
};

struct OfferHeader
{
    qint64 ID = 0;  // 0: not stored yet
    QString Doklad;
    QString Popis;
    QString ZpPlatby;
    QString Doprava;
    QDate DatVystaveni;
    QDate DatVyrizeni;
    QDate DatPlatnosti;
    qint64 AdrCislo = 0;
    QString AdrNazev;
    QString AdrUlice;
    QString AdrPsc;
    QString AdrMisto;
    QString AdrICO;
    QString AdrDIC;
    QString AdrKontakt;
    QString Nadpis;
    QString TextPred;
    QString TextZa;
    QString Poznamka;
    int IDStav = StateRozpracovana;
    double SazDPHZakl = 0;
    double SazDPHSniz = 0;
    bool NabZaok = false;
    double Celkem = 0;
    double CelkemBDPH = 0;
    double Zisk = 0;
    double CelkemNC = 0;
    bool CenHladAdr = true;
    QString CenHladina;
    int VytvorID = 0;
    int UpravID = 0;
    QString Vytvoril;
    bool Zamek = false;
};

struct DocumentLink
{
    qint64 ID = -1;  // stored DokumentyNab.ID; -1 for a link not stored yet
    QString Popis;
    QString File;    // full path, or kSharedFolderMarker + file name
    bool CopyFile = false;
};

struct Offer
{
    OfferHeader header;
    QList<OfferItem> items;  // display order (by Poradi)
    QList<DocumentLink> links;
    // The items as last read from or written to the database (shares the list until the working
    // copy changes): a save writes only the rows that differ from it.
    QList<OfferItem> storedItems;
};

// ---------------------------------------------------------------------------------------------
// Invariants

// Heading and text items: every number 0, texts other than Popis and Poznamka empty, flags false.
void clearPrices(OfferItem &item);
// Ordinary items: the stored precision (4 places for unit values and quantity, 2 for percentages
// and item amounts; VyseDPHPol = PCSDPHPOL - PCBDPHPOL to the cent); NakCenaPol follows.
void applyPrecision(OfferItem &item);
// Either of the two above, by the item's kind.
void normalize(OfferItem &item);

// ---------------------------------------------------------------------------------------------
// Document links

inline const QString kSharedFolderMarker = QStringLiteral("%SDILENA_SLOZKA%");
// True when the stored value names a file of the offer's shared folder (marker in any case).
bool isSharedReference(const QString &soubor);
// data folder + "Dokumenty/" + company + "/Nabidky/" + offer ID + "/".
QString sharedOfferFolder(const Session &s, qint64 offerId);
// Full path of a link's file: a shared reference is resolved to the offer's shared folder. Only a
// bare file name may follow the marker, so the file stays inside that folder; any other value
// gives "" (no file).
QString resolveDocument(const Session &s, qint64 offerId, const QString &soubor);

// ---------------------------------------------------------------------------------------------
// Storage

// The offer with its items (by Poradi, NakCenaPol computed) and links (by Popis); nullopt when
// the offer does not exist.
std::optional<Offer> loadOffer(Database &db, qint64 id);
QList<OfferItem> loadItems(Database &db, qint64 offerId);

struct SaveOptions
{
    // Runs inside the transaction after the items and before the links, with the offer's ID:
    // copies documents into the shared folder and updates the links (Soubor, CopyFile).
    std::function<void(qint64 offerId, QList<DocumentLink> &links)> beforeLinks;
};

// Writes the offer in one transaction: the header (inserted when ID is 0), then deletes the
// stored items and links missing from the working copy and inserts or updates the others.
// Before writing, every item takes the precision of its kind, the four totals of the header
// follow the items, an empty heading becomes "Nabídka", DatVyrizeni is kept only in states 3..6,
// UpravID is the current user (VytvorID and Vytvoril as well for a new offer). On success the
// working copy carries the stored IDs; on failure the error has been shown, the database is as
// it was and the working copy is unchanged.
bool saveOffer(Session &s, Offer &offer, const SaveOptions &options = {});

} // namespace offers
