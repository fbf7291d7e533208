#pragma once

// Price-list print and export ("Tisk - export ceníku"): the dialog's settings, their text form as
// stored in Filtry and in the user's memo key 8, the named settings in Filtry, and what the
// price-list window contributes to a print (current sheet, groups shown, sorts, item filter,
// marked items). The print tables themselves are built in output/PriceListTables.h.
//
// Stored settings are outside input: a settings text is only ever read by name into typed
// values, sheet and group IDs are parsed as integers (anything else is dropped), and sort fields
// map to columns through fixed lists. Nothing of it is pasted into SQL.

#include "pricelist/ItemFilter.h"
#include "pricelist/PriceArithmetic.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class Database;
struct Session;

namespace pricelist {

inline constexpr int kPrintColumns = 6;
inline constexpr int kPrintHeadingWidth = 30;
inline constexpr int kPrintTitleWidth = 255;
inline constexpr int kFilterNameWidth = 50;
// IDModulu of the price-list print settings in Filtry.
inline constexpr int kPrintFilterModule = 1;

// A column's price source as the dialog shows it: no price, the basic sale price, or a level code.
inline const QString kNoPrice = QStringLiteral("< neurčeno >");
inline const QString kBasicPrice = QStringLiteral("zákl. prodejní");
inline const QString kLastUsedName = QStringLiteral("<naposledy použité>");

enum class SheetChoice : int { Current = 1, All = 2, Chosen = 3 };  // "pouze aktuální list", "všechny listy", "vybrané listy"
enum class GroupChoice : int { All = 1, Chosen = 2 };                // "všechny skupiny", "vybrané skupiny"

struct PrintColumn
{
    QString source = kNoPrice;  // kNoPrice, kBasicPrice or a price level code
    bool sdph = false;          // "s daní"; false "bez daně"
    QString heading;            // at most 30

    bool operator==(const PrintColumn &) const = default;
};

struct PrintSettings
{
    SheetChoice sheetChoice = SheetChoice::Current;
    QList<qint64> sheets;         // ticked sheets, in the order of the sheet list
    bool noSheetName = false;     // "netisknout název listu"
    GroupChoice groupChoice = GroupChoice::All;
    QList<qint64> groups;         // ticked groups
    bool dealer = false;          // "dealerský ceník"
    bool basicWhenNoLevel = false;  // "pokud cenová hladina na položce neexistuje, tisknout základní prodejní cenu"
    bool ownTitle = false;        // "vlastní nadpis ceníku"
    QString ownTitleText;         // at most 255
    std::array<PrintColumn, kPrintColumns> columns{};

    bool operator==(const PrintSettings &) const = default;

    // Only the current sheet, sheet names printed, all groups, no dealer list, no fallback, no
    // own title, nothing ticked, every column "< neurčeno >", "bez daně", without heading.
    static PrintSettings standard();

    // Lines "name=value" in the fixed order (CR LF between lines); booleans "-1" and "0".
    QString toText() const;
    // Reads the values by name; a missing or unreadable value keeps the standard one, an ID that
    // is not a whole number is dropped, texts are cut to their widths.
    static PrintSettings fromText(const QString &text);
};

// What the price-list window contributes to a print.
struct PrintContext
{
    qint64 currentSheet = 0;
    bool groupsShown = true;   // with groups: modules 2 / 102; without: 3 / 103
    QString groupSort;         // the group list's sort field ("NAZEV", "KOD"); anything else: by ID
    QString itemSort;          // the item list's sort field; anything not sortable: by ID
    ItemFilter filter;         // applied when active
    bool onlyMarked = false;   // "pouze označené položky"
    QList<qint64> markedItems;

    // The window as the user left it: the remembered sheet, groups and sorts, no filter.
    static PrintContext remembered(const Session &s);
};

struct PrintRequest
{
    PrintSettings settings;
    PrintContext context;
};

// Report module of a print (2 or 3) or an export (102 or 103).
int printModule(const PrintContext &context, bool exportMode);

// ORDER BY expressions from the fixed column lists; ", ID" keeps equal values stable.
QString printItemOrder(const QString &sortField);
QString printGroupOrder(const QString &sortField);

// The column's value of an item for a dealer list. groupRows are the level rows of the item's
// price group (nullptr: the item names no existing group).
struct DealerItem
{
    double PrCenaSDPH = 0;
    double PrCenaBDPH = 0;
    double NakCena = 0;
    double SazbaDPH = 0;
    bool SDPH = false;
    pricing::LevelSlots levelSlots{};
};
double dealerPrice(const PrintColumn &column, bool basicWhenNoLevel, const DealerItem &item,
                   const QList<pricing::LevelRow> *groupRows);

// Entries of the dialog's check lists: the sheets in their order, and the groups by sheet as
// "(" + sheet name + ") • " + group name.
struct PrintChoice
{
    qint64 id = 0;
    QString text;
};
QList<PrintChoice> printSheetChoices(Database &db);
QList<PrintChoice> printGroupChoices(Database &db);

// Named settings (Filtry, IDModulu 1), offered to every user.
struct SavedPrintSettings
{
    qint64 ID = 0;
    QString Nazev;
    QString Konfigurace;
    QString Hodnota;
};
QList<SavedPrintSettings> loadSavedPrintSettings(Database &db);
std::optional<SavedPrintSettings> loadSavedPrintSetting(Database &db, qint64 id);
// "Uložit pod novým názvem": the new ID, 0 on failure (the error shown).
qint64 insertPrintSettings(Session &s, const QString &name, const QString &text);
// "Uložit pod současným názvem".
bool updatePrintSettings(Session &s, qint64 id, const QString &name, const QString &text);
// "Opravit název" of the chooser; a failure shows the general write error.
bool renamePrintSettings(Session &s, qint64 id, const QString &name);
// "Vyjmout" of the chooser after its question: the row re-read first (gone: warning, false).
bool deletePrintSettings(Session &s, qint64 id);

// The user's last settings (UzivMemo key 8); the standard settings when none are stored.
PrintSettings loadLastPrintSettings(Session &s);
bool saveLastPrintSettings(Session &s, const PrintSettings &settings);

} // namespace pricelist
