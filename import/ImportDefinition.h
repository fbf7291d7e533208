#pragma once

// Stored import definitions (table Import): the Key=Value settings text, the price-list and
// address-book definitions with every key, their defaults and validation, and the list commands.
// No widgets here; the card and the list live in import/ui.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

struct Session;
class Database;

namespace import {

// Import.TypOperace
inline constexpr int kPriceListImport = 0;
inline constexpr int kAddressImport = 1;
inline constexpr int kMoneyImport = 10;

inline const QString kImportTable = QStringLiteral("Import");
inline constexpr int kDefinitionNameWidth = 50;  // Import.Nazev

// The settings text: ordered Key=Value lines separated by CR LF. A key is read from the first
// line whose name matches without regard to case; its value is the text after the first "=".
// A missing key or a value that does not convert gives the key's default (false, 0 or empty
// unless the key says otherwise, e.g. ImportPC of a Money definition is true when missing).
class SettingsText
{
public:
    SettingsText() = default;
    static SettingsText parse(const QString &text);
    QString toText() const;

    bool contains(const QString &key) const;
    // The raw value; nullopt when the key is missing.
    std::optional<QString> raw(const QString &key) const;
    QString text(const QString &key, const QString &fallback = {}) const;
    // "-1" (and any other non-zero integer) is true, "0" false.
    bool boolean(const QString &key, bool fallback = false) const;
    int integer(const QString &key, int fallback = 0) const;
    qint64 id(const QString &key) const;

    // Appends a line (keys are written in the order of the calls).
    void append(const QString &key, const QString &value);
    void append(const QString &key, bool value);
    void append(const QString &key, int value);
    void append(const QString &key, qint64 value);

    const QList<QPair<QString, QString>> &lines() const { return m_lines; }

private:
    QList<QPair<QString, QString>> m_lines;
};

// Defaults of keys whose missing value is not false/0/empty.
bool moneyImportPrices(const SettingsText &settings);  // ImportPC: true when missing or unreadable

// Source kinds in the order of "Zdroj dat": the four classic kinds, then xlsx and ods.
struct SourceKindInfo
{
    QString code;        // DBSource: MDB, XLS, DBF, CSV, XLSX, ODS
    QString text;        // shown in the list
    QString filter;      // browse dialog filter (Qt form: "Name (*.ext);;...")
    bool hasTables;      // a table or sheet is chosen (Access, Excel, xlsx, ods)
    bool sheets;         // tables are sheets ("Název zdrojového listu")
};
const QList<SourceKindInfo> &sourceKinds();
// Index in sourceKinds() of a DBSource code (any case); -1 when unknown.
int sourceKindIndex(const QString &code);
// DBTableName of a one-table source: dBase the file name without folder and extension, text the
// file name without folder with every "." replaced by "#".
QString implicitTableName(const QString &code, const QString &fileName);

// One target field: whether it is imported, from a column (0 "z databáze") or a fixed value
// (1 "pevná hodnota"), and the column name or the fixed value.
struct FieldMapping
{
    bool check = false;
    int source = 0;
    QString value;
    bool fromColumn() const { return check && source == 0; }
    bool operator==(const FieldMapping &) const = default;
};
inline constexpr int kFromColumn = 0;
inline constexpr int kFixedValue = 1;

// A target field of the mapping grid: key stem, label, target column, width (0: not cut), numeric.
struct TargetField
{
    QString stem;
    QString label;
    QString column;
    int width;
    bool numeric;
};

// Price-list fields in the order of the keys and the grid.
enum PriceField { PfPopis, PfKatalog, PfBarCode, PfPLU, PfPoznamka, PfZkratka, PfTextMJ, PfSazbaDPH, PfObrazek, PfNakCena,
                  PfHodnota, PfProdCena, PriceFieldCount };
const std::array<TargetField, PriceFieldCount> &priceFields();
// Address fields in the order of the keys and the grid.
enum AddressField { AfNazev, AfUlice, AfPSC, AfMisto, AfStat, AfICO, AfDIC, AfZprava, AfTelefon, AfFax, AfEmail,
                    AfInternet, AfEAN, AfPoznamka, AddressFieldCount };
const std::array<TargetField, AddressFieldCount> &addressFields();

// Reference options ("porovnávat podle"): the option text, the RefField code and the field.
struct ReferenceOption
{
    QString text;
    QString code;
    int field;
};
const QList<ReferenceOption> &priceReferences();    // Katalogu, Čár. kódu, PLU, Zkratky, Popisu pol.
const QList<ReferenceOption> &addressReferences();  // IČO, EAN kódu, Názvu

struct PriceListSettings
{
    bool porovnavat = true;
    int reference = 0;     // index into priceReferences() ("Katalogu")
    bool novaPolozka = true;
    qint64 idListu = 0, idSkup = 0;
    bool hledatPouzeV = false;
    qint64 idListuHledatV = 0;
    bool hledatVeSkup = false;
    qint64 idSkupHledatV = 0;
    std::array<FieldMapping, PriceFieldCount> fields{};
    int typHodnota = 0;       // 0 "pevná marže" (Marze), 1 "pevný rabat" (Rabat)
    int prodCenaTypCeny = 0;  // 0 "bez daně", 1 "s daní"
    bool nastavNaNove = false;
    bool checkCenSkup = false;
    QString cenSkupina;
    bool checkIdentif = false;
    QString identif;
    bool checkZaokrouhleni = false;
    int zaokrouhleni = 0;     // Zaok: 0 "nezaokrouhlovat", 1 "na koruny", 2 "na desetníky"
    bool checkTypCeny = false;
    int typCeny = 0;          // SDPH: 0 "bez daně", 1 "s daní"
    bool checkPrepocitat = false;
    int prepocitat = 0;       // 0 "ano" (Prepocitat True), 1 "ne"
    int prepocPodle = 0;      // TypHodnoty: 0 "pevné marže", 1 "pevného rabatu"
    // Whether new items get a sheet and group (unless matching is on without "vytvoř novou").
    bool needsNewItemPlace() const { return !(porovnavat && !novaPolozka); }
};

struct AddressSettings
{
    bool porovnavat = true;
    int reference = 0;  // index into addressReferences() ("IČO")
    bool novaPolozka = true;
    std::array<FieldMapping, AddressFieldCount> fields{};
    bool nastavNaNove = false;
    bool checkCenHlad = false;
    QString cenHlad;
};

struct Definition
{
    qint64 id = 0;  // 0: not stored yet
    int typOperace = kPriceListImport;
    QString nazev;
    QString popis;
    QString dbSource = QStringLiteral("MDB");  // upper case
    QString dbFileName;
    QString dbTableName;
    // Derived from the reference option on save; read back from the stored text.
    QString refField;
    QString refDbField;
    PriceListSettings price;
    AddressSettings address;
    QString rawSettings;  // the stored text of other kinds (a Money definition is edited as text)

    static Definition newPriceList();
    static Definition newAddressBook();
};

// The text of "Typ operace": "import ceníku", "import adresáře firem" or "#" + TypOperace.
QString operationText(int typOperace);

// The settings text of a definition (keys in order) and back. Loading reads every key by the
// rules of SettingsText; it does not look at the database.
QString settingsText(const Definition &d);
void applySettings(Definition &d, const QString &text);

// RefField and RefDBField from the reference option: the chosen field mapped from a column gives
// its code and column, anything else leaves both empty.
void deriveReference(Definition &d);

// OK of the card, in order: the first problem's message (and d's reference pair derived), or
// empty when the definition may be saved.
QString validate(Definition &d);

// Messages of the card.
inline const QString kNameMissingText = QStringLiteral("Zadejte prosím libovolný název definice.");
inline const QString kReferenceMissingText = QStringLiteral(
    "Položka, podle které se mají záznamy porovnávat (tzv. referenční položka) není ze zdrojové databáze správně přiřazena.");
inline const QString kNewItemPlaceText =
    QStringLiteral("Musíte určit, do kterého listu a do které skupiny se mají nové položky zařadit.");
inline const QString kFilterSheetText =
    QStringLiteral("Musíte určit list, ve kterém bude program referenční položku hledat (nebo filtr vypněte).");
inline const QString kFilterGroupText = QStringLiteral(
    "Musíte určit skupinu, ve které bude program referenční položku hledat (nebo vypněte přepínač \"... ve skupině\").");
inline const QString kDeleteQuestion = QStringLiteral("Opravdu chcete vyjmout označenou definici ?");
inline const QString kEmptyListText = QStringLiteral(
    "Seznam je zatím prázdný - tlačítkem \"Přidat\" nejprve nastavte parametry importu.");
inline const QString kPickNewSheetFirstText = QStringLiteral("Nejprve vyberte list, do kterého se nové položky zařadí.");
inline const QString kPickFilterSheetFirstText = QStringLiteral("Nejprve vyberte list, ve kterém se bude hledat.");
inline const QString kFilterOffNote = QStringLiteral(
    "filtr je vypnutý - referenční položku bude program hledat v celém ceníku (tzn. ve všech listech)");
// A value that would break the Key=Value lines (line break or NUL) is refused on save.
QString lineBreakText(const QString &label);

// One row of the definition list.
struct DefinitionRow
{
    qint64 id = 0;
    int typOperace = 0;
    QString nazev;
    QString popis;
};
// Rows of "SELECT * FROM Import" in the order of their names (Czech order).
QList<DefinitionRow> listDefinitions(Database &db);
// The definition by ID, or by its name (exact first, then without regard to case).
std::optional<Definition> loadDefinition(Database &db, qint64 id);
std::optional<qint64> findDefinition(Database &db, const QString &idOrName);
// A stored sheet or group that no longer exists is replaced by 0, so that the run reports it.
void dropVanishedPlaces(Database &db, Definition &d);

// OK of the card after validate(): INSERT (a new or copied definition, id 0) or UPDATE. The new
// ID is set on d. Failure messages shown through the session's prompter.
bool saveDefinition(Session &s, Definition &d);

// Rights of the list (Import_AR): opening the import needs < 3, new definitions and copies 0 or 1,
// a writing run 0 or 1, deleting 0. The refusal is shown.
bool mayOpenImport(Session &s);
bool mayAddDefinition(Session &s);
bool mayRunImport(Session &s);
// Level 2 opens definitions read-only.
bool definitionsReadOnly(const Session &s);
// "Vyjmout": right, lock held elsewhere, question, DELETE. True when deleted.
bool deleteDefinition(Session &s, qint64 id);

} // namespace import
