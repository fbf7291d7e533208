#pragma once

// Reports per report module: the built-in forms, the user reports kept in Sestavy (global
// database), the user's default report and printer, and the rules of the properties dialog.
// Built-in form files begin with "_"; user report files never do. A report's file name is a bare
// name without folder and extension: the form is PRINT/<name>.frx.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct Session;
class Database;
class Prompter;

namespace output {

// Report modules; the number is also IDModulu of Sestavy. 101 and more: export to a workbook.
enum ReportModule : int {
    ModuleNabidky = 1,
    ModuleCenikSeSkupinami = 2,
    ModuleCenikBezSkupin = 3,
    ModuleAdresar = 4,
    ModulePoznamky = 5,
    ModuleCenikSeSkupinamiExport = 102,
    ModuleCenikBezSkupinExport = 103,
};
inline bool isExportModule(int module) { return module >= 101; }
// The file type of a module's reports: forms of the report runner, or workbook templates.
inline QString reportExtension(int module) { return isExportModule(module) ? QStringLiteral(".xlsx") : QStringLiteral(".frx"); }

// Report kinds (TypSest) of module 1.
enum ReportKind : int { KindNabidka = 1, KindSeznamNabidek = 2 };

struct ReportRow
{
    bool Original = false;  // built into the program
    QString Nazev;          // 50
    QString Soubor;         // 255, file name without folder and extension
    QString Popis;          // 255
    int TypSest = 1;
};
inline constexpr int kReportNameWidth = 50;
inline constexpr int kReportTextWidth = 255;

// The built-in reports of a module in their order.
QList<ReportRow> builtInReports(int module);
// Kinds offered by the properties dialog (TypSest = position + 1).
QStringList reportKinds(int module);

// User store keys of a module's defaults; 0 where the module has none.
struct ModuleKeys
{
    int report = 0;
    int printer = 0;
    int exportFile = 0;
};
ModuleKeys moduleKeys(int module);

// "SELECT * FROM Sestavy WHERE IDModulu = :IDModulu", as non-original rows.
QList<ReportRow> loadUserReports(Database &global, int module);
// The built-in reports followed by the user reports, only of the given kind when one is given.
QList<ReportRow> reportCatalogue(Session &s, int module, std::optional<int> onlyKind = std::nullopt);
// Rewrites the module's user reports (the rows that are not built in) in one transaction.
bool saveUserReports(Session &s, int module, const QList<ReportRow> &rows);

// The form file of a report: PRINT/<Soubor><extension>, found without regard to case; the path as
// it would be when there is no such file. Empty for a name with a folder part.
QString formPath(const Session &s, const QString &soubor, const QString &extension = QStringLiteral(".frx"));
// True for a bare file name (no folder part, not "." or "..").
bool isBareName(const QString &soubor);

// Copy of a report: "_NABKSP" with NABKSP[2].frx present gives NABKSP[3] and "Nabídka standardní[3]".
ReportRow copyOf(const Session &s, const ReportRow &source, const QString &extension = QStringLiteral(".frx"));

// The properties dialog's checks on OK, in order; the first failure is shown and false returned.
bool checkReportProperties(Prompter &p, const ReportRow &row);

// Add and edit mode on OK: the form file must exist in PRINT/ (message shown when not).
bool checkFormFileExists(Session &s, const QString &soubor, const QString &extension = QStringLiteral(".frx"));
// Copy mode on OK: asks before replacing an existing target and copies the source's form file.
enum class CopyResult { Copied, Declined, Failed };
CopyResult copyReportForm(Session &s, const QString &sourceSoubor, const QString &targetSoubor,
                          const QString &extension = QStringLiteral(".frx"));

// The question after an offer report was printed, previewed or exported: an offer in state 0 or 2,
// not locked, of a user who may edit offers is marked as sent (state 1) on Yes. True when marked.
bool offerToMarkSent(Session &s, qint64 offerId);

} // namespace output
