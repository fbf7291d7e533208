#pragma once

// The price list's tables: sheets (Sklady) with their groups (Skupiny) and items (Zasoby), price
// levels (CenHlad), price groups (CenSkup) with their level rows (CenSkupPol), identifiers
// (SezIdentif). Most references are by code; the rules that keep them are here and in
// PriceLevels.h. Codes are always bound as parameters: in SQLite a double-quoted word is a
// column name, so a level coded ZKRATKA would otherwise match every row.

#include "pricelist/PriceArithmetic.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
struct Session;

namespace pricelist {

// A price level, a row of CenHlad.
struct PriceLevel : pricing::LevelRow
{
    qint64 ID = 0; // 0: not stored yet
    QString Popis;
};

// A level row of a price group (CenSkupPol). Rows added on an open group card carry ID -1.
struct PriceGroupRow : pricing::LevelRow
{
    qint64 ID = -1;
    bool Prevzato = true; // takes over every parameter of its level
};

// A price group (CenSkup) with its level rows in ascending ID.
struct PriceGroupRecord
{
    qint64 ID = 0; // 0: not stored yet
    QString Zkratka;
    QString Popis;
    bool Vlastni = false;
    int TypHodnoty = pricing::ValueMarze;
    double Marze = 0;
    double Rabat = 0;
    bool SDPH = false;
    int Zaok = 0;
    bool Prepocitat = false;
    QList<PriceGroupRow> rows;

    pricing::PriceGroup toPricing() const;
};

// Text widths the editors enforce.
inline constexpr int kCodeWidth = 10;        // Zkratka of levels, groups, identifiers; Skupiny.Kod
inline constexpr int kLevelNameWidth = 50;   // CenHlad.Popis, CenSkup.Popis
inline constexpr int kSheetNameWidth = 30;   // Sklady.Nazev
inline constexpr int kGroupNameWidth = 50;   // Skupiny.Nazev
inline constexpr int kIdentifWidth = 255;    // Zasoby.Identif

inline const QString kBasicGroupName = QStringLiteral("# Nezařazeno #");
inline const QString kVanishedText = QStringLiteral(
    "Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně smazán jiným uživatelem.");
// An item with Chyba True cannot be taken into an offer.
inline const QString kItemNeedsRecalculationText = QStringLiteral(
    "Položku nelze použít - opravte položku otevřením a přeuložením nebo proveďte přepočet cen.");

// Words for the coded columns, indexed by the code: TypHodnoty of a level, VychCena, Zaok (other
// codes have no word), SDPH, TypHodnoty of an item or a price group.
inline const QStringList kLevelTypeTexts = {QStringLiteral("sleva"), QStringLiteral("marže"), QStringLiteral("rabat")};
inline const QStringList kBasePriceTexts = {QStringLiteral("zákl. prodejní"), QStringLiteral("nákupní")};
inline const QStringList kRoundingTexts = {QStringLiteral("nezaokrouhlovat"), QStringLiteral("na koruny"),
                                           QStringLiteral("na desetníky")};
inline const QStringList kPriceTypeTexts = {QStringLiteral("bez daně"), QStringLiteral("s daní")};
inline const QStringList kValueTypeTexts = {QStringLiteral("pevné marže"), QStringLiteral("pevného rabatu")};

// Price levels in ascending ID; one level by ID; one level by its code compared exactly.
QList<PriceLevel> loadPriceLevels(Database &db);
std::optional<PriceLevel> loadPriceLevel(Database &db, qint64 id);
std::optional<PriceLevel> findPriceLevel(Database &db, const QString &code);

// Price groups in ascending ID, with their rows when withRows; one group with its rows.
QList<PriceGroupRecord> loadPriceGroups(Database &db, bool withRows = true);
std::optional<PriceGroupRecord> loadPriceGroup(Database &db, qint64 id);
// Every group with its rows, as the recalculation uses them.
QList<pricing::PriceGroup> loadPricingGroups(Database &db);

// Sheets and groups. Every sheet has exactly one basic group "# Nezařazeno #" (Zakladni True),
// which goes only with its sheet.

// The sheet's basic group, 0 when it has none.
qint64 basicGroupId(Database &db, qint64 sheetId);
// The sheet's basic group, created when missing (a sheet made at company opening has none yet).
// 0 when the insert failed (the error has been shown).
qint64 ensureBasicGroup(Database &db, qint64 sheetId);
// Gives every sheet without a basic group its group; run after a company database is opened,
// where a new company gets its first sheet "List 1". False when an insert failed.
bool ensureBasicGroups(Database &db);
// A new last sheet with its basic group, in one transaction. Its ID, or 0 on failure.
qint64 createSheet(Session &s, const QString &name);
// "Vyjmout" of a sheet: rights, confirmation, the last sheet refused, locks of the sheet, its
// items and groups tested before anything is deleted, then items, groups and sheet in one
// transaction. True when deleted.
bool deleteSheet(Session &s, qint64 sheetId);
// "Vyjmout" of a group of a sheet with its items; the basic group is refused. True when deleted.
bool deleteGroup(Session &s, qint64 groupId);

// Identifier string of an item: codes A and B are "_A_B_", none is the empty text.
QString joinIdentifiers(const QStringList &codes);
QStringList splitIdentifiers(const QString &identif);

// Availability codes (Zasoby.Dostupnost) as the item card offers them, "<neuvedeno>" first.
struct Availability
{
    QString code;
    QString text;
};
const QList<Availability> &availabilities();
// Index into availabilities() of a stored code (upper-cased); unknown values are "<neuvedeno>".
int availabilityIndex(const QString &stored);

} // namespace pricelist
