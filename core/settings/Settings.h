#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <array>
#include <optional>

struct Session;
class Database;

// Settings live in key-value tables (ID, IDHodnoty, Popis, Hodnota[, Konfigurace]). Values are
// text: integers in decimal, decimals in the locale's notation, booleans "-1" and "0". Reading
// never fails: a missing row or a value that does not convert gives the key's default.

namespace SettingsValue {
bool toBool(const QString &text, bool fallback);
int toInt(const QString &text, int fallback);
// Accepts both '.' and ',' as the decimal separator.
double toDecimal(const QString &text, double fallback);
QString fromBool(bool value);          // "-1" / "0"
QString fromDecimal(double value);     // locale notation, no group separators
} // namespace SettingsValue

// ---------------------------------------------------------------------------------------------
// Company settings, table Nastaveni (keys 1 to 19), and the logo, table ImgData key 1.

struct CompanySettings {
    QString nazev, ulice, psc, misto, stat, ico, dic, telefon, fax, mobil, email, internet;  // keys 1-12
    double sazbaDph = 21;           // 13 "Základní sazba DPH"
    double snizenaSazbaDph = 12;    // 14 "Snížená sazba DPH"
    bool zaokrouhlitCelkem = true;  // 15 offer total rounded
    QString ulozisteObrazku;        // 16 picture folder, absolute, with a trailing slash
    bool nacitatObrazky = true;     // 17 always true
    QString symbolMeny = QStringLiteral("Kč");  // 18
    int urovenHistorie = 2;         // 19: 0 "Vypnuto", 1 "Základní", 2 "Podrobné"
    QByteArray logo;                // ImgData key 1: the picture file's bytes, empty when none
};

// Default picture folder of a company: data folder + Dokumenty/<company>/OBRAZKY/.
QString defaultPictureFolder(const Session &s);
// Key 16 as stored: the data folder (any case) at the start replaced by "%DATAPATH%".
QString pictureFolderToStored(const QString &folder, const QString &dataFolder);
// Key 16 as used: every "%DATAPATH%" (any case) replaced by the data folder, a trailing slash ensured.
QString pictureFolderFromStored(const QString &stored, const QString &dataFolder);

// Reads Nastaveni and ImgData without changing the session (the settings dialog shows these).
CompanySettings readCompanySettings(Session &s);
// Writes keys 1 to 19 in order (update the key's row or insert it), key 17 as true. Reports the
// first failure with the "Nastaveni" error text; no transaction of its own.
bool writeCompanySettings(Session &s, const CompanySettings &values);
// Updates or inserts ImgData key 1 ("Logo firmy"); NULL when there is no logo.
bool writeLogo(Session &s, const QByteArray &logo);

// ---------------------------------------------------------------------------------------------
// Per-user stores, rows of the user's configuration name (Login.Konfigurace).

enum class UserStore {
    Company,  // Uzivatelske of the company database
    Memo,     // UzivMemo of the company database
    Global,   // Uzivatelske of the global database (window positions)
};

// Company user store keys used by name in the program.
namespace UserKey {
enum : int {
    TiskPoVytvoreni = 1, Sablona = 2, NabidkyFormular = 3, NabidkyTiskarna = 4, NabidkyLegenda = 5,
    CenikList = 6, CenikSkupinyViditelne = 7, AdresarId = 8, AdresarSort = 9, NabidkyId = 10,
    NabidkySort = 11, CenikSortSkupiny = 12, CenikSortPolozky = 13, CenikSirkaSkupin = 14, ImportId = 15,
    CenikSkupFormular = 16, CenikTiskarna = 17, CenikBezSkupFormular = 18, AdresarFormular = 19,
    AdresarTiskarna = 20, DotazPriOpusteni = 21, NezobrazovatNC = 22, ZalohySlozka = 23,
    ZalohaStandardni = 24, ZalohaSpolecnych = 25, PoznamkyFormular = 26, PoznamkyTiskarna = 27,
    PosledniSlozkaDoc = 28, PoznamkyId = 29, SoucetOznNabidka = 38, SoucetOznRozpis = 39,
    HromadneVlozeni = 44,
};
} // namespace UserKey

// UzivMemo keys: the five grid layouts, remembered rows, the price-list print filter.
namespace MemoKey {
enum : int {
    NabidkyGrid = 1, AdresarGrid = 2, PolozkyGrid = 3, CenikSkupinyGrid = 4, CenikGrid = 5,
    CenikRadkyListu = 6, CenikRadkySkupin = 7, TiskovyFiltr = 8,
};
} // namespace MemoKey

// The fixed description written with every save of a key ("" for keys without one).
QString userKeyDescription(UserStore store, int key);
// The current user's value of a key, or "" when there is none.
QString loadUserValue(Session &s, UserStore store, int key);
// Updates the current user's row of the key or inserts it; failures are reported with the table's
// error text.
bool saveUserValue(Session &s, UserStore store, int key, const QString &value);

// The current user's company-level values, read when a company is opened and written back at exit
// (profile keys 1, 2, 21, 22, 44 are written by the settings dialog instead).
struct UserSettings {
    bool tiskPoVytvoreni = true;        // 1
    QString sablona;                    // 2 template abbreviation for new offers
    bool nabidkyLegenda = true;         // 5
    int cenikList = 1;                  // 6
    bool cenikSkupinyViditelne = true;  // 7
    int adresarId = 1;                  // 8
    QString adresarSort = QStringLiteral("NAZEV");        // 9
    int nabidkyId = 1;                                    // 10
    QString nabidkySort = QStringLiteral("DOKLAD");       // 11
    QString cenikSortSkupiny = QStringLiteral("NAZEV");   // 12
    QString cenikSortPolozky = QStringLiteral("POPIS");   // 13
    int cenikSirkaSkupin = 161;         // 14
    int importId = 1;                   // 15
    bool dotazPriOpusteni = true;       // 21
    bool nezobrazovatNC = false;        // 22
    QString zalohySlozka;               // 23
    bool zalohaStandardni = true;       // 24
    bool zalohaSpolecnych = false;      // 25
    QString posledniSlozkaDoc;          // 28
    int poznamkyId = -1001;             // 29
    bool soucetOznNabidka = false;      // 38
    bool soucetOznRozpis = false;       // 39
    bool hromadneVlozeni = false;       // 44
    // UzivMemo 1 to 7 as stored, by MemoKey (grid layouts, remembered rows per sheet and group).
    // Their owners read and update them here; they are written back at exit.
    QMap<int, QString> memo;
};

// Company opening, in this order:
//   loadUserSettings(s)     the user's company-level values and grid layouts
//   loadCompanySettings(s)  Nastaveni, the logo, profile keys 1, 2, 21, 44, 22 and with them the
//                           purchase-price visibility (and the company name for the status bar)
void loadUserSettings(Session &s);
void loadCompanySettings(Session &s);
// Exit: keys 5-15, 23-25, 28, 29, 38, 39 and UzivMemo 1-7, in one transaction.
bool saveUserSettings(Session &s);

// Shown = not "nezobrazovat NC", and never shown without the right to see purchase prices.
bool purchasePricesShown(const Session &s, bool hideByDefault);

// ---------------------------------------------------------------------------------------------
// Window positions, global user store: five keys per window (Left, Top, Height, Width, Max).

enum class AppWindow { OfferCard, OfferList, AddressBook, PriceList };
inline constexpr int kAppWindowCount = 4;

struct WindowGeometry {
    std::optional<int> left, top, height, width;  // unset: not stored or not a number
    bool maximized = true;                        // set back to normal only when Max reads false
};
using WindowGeometries = std::array<WindowGeometry, kAppWindowCount>;

// Start (after login): reads the four windows of the current user into s.windowGeometry.
void loadWindowGeometries(Session &s);
// Exit: writes s.windowGeometry back (positions only where known), in one transaction.
bool saveWindowGeometries(Session &s);
