#pragma once
#include <QString>

struct Session;
class Progress;

// Transfer packages: the address book and the price list of one installation carried to another
// in a ZIP archive (.dat) with one root entry, sync_data.mdb, a company database made from the
// empty-company template. Rows are matched by RepID (companies, contacts, sheets, groups, items)
// or by Zkratka (price levels and price groups, compared as the program compares codes), so that
// repeated transfers update rows instead of duplicating them.
namespace transfer {

inline const QString kEntryName = QStringLiteral("sync_data.mdb");
// The extracted package never grows beyond this (a package of a million items is far smaller).
inline constexpr qint64 kMaxPackageBytes = qint64(4) * 1024 * 1024 * 1024;

// The remembered choices, company user store.
namespace Key {
enum : int {
    ExportAdresar = 53,   // "Synchronizace - export adresáře firem"
    ExportSoubor = 54,    // "Synchronizace - exportní soubor"
    ImportAdresar = 55,   // "Synchronizace - import adresáře firem"
    ImportPlna = 56,      // "Synchronizace - plná synchr. adresáře firem"
    ImportSoubor = 57,    // "Synchronizace - importní soubor"
    ImportCenik = 58,     // "Synchronizace - import ceníku"
    ExportCenik = 59,     // "Synchronizace - export ceníku"
};
} // namespace Key

enum class Direction { Export, Import };

struct ExportChoice {
    QString path;
    bool addresses = true;
    bool priceList = true;
};

struct ImportChoice {
    QString path;
    bool addresses = true;
    bool fullSync = false;  // delete local companies the package does not hold
    bool priceList = true;
};

// What one run ended with: ok, or the one error text to show (empty when the user cancelled
// a question before anything started).
struct Outcome {
    bool ok = false;
    bool cancelled = false;
    QString error;
};

// The right of the direction; without it the refusal is shown and false returned.
bool mayOpen(Session &s, Direction direction);

// The remembered choices of the current user (defaults where none are stored).
ExportChoice loadExportChoice(Session &s);
ImportChoice loadImportChoice(Session &s);

// The working file in the per-user temporary folder.
QString workingFile(const Session &s);

// The export without the dialog's checks: the working file made from the empty-company template,
// the chosen tables copied, the archive written under a temporary name and renamed over the
// target. Shows progress through the given Progress (cancellable).
Outcome exportPackage(Session &s, const ExportChoice &choice, Progress &progress);
// The import without the dialog's checks: the package's sync_data.mdb extracted and checked, then
// everything chosen written in one transaction on the company connection: on a failure or a
// cancel nothing of the company changes. The change stamps are written after the commit.
Outcome importPackage(Session &s, const ImportChoice &choice, Progress &progress);

// The dialog's OK: checks the choice with the program's messages, remembers it, asks where it
// has to, runs, and shows the outcome (success or the error). True on success.
bool runExport(Session &s, const ExportChoice &choice, Progress &progress);
bool runImport(Session &s, const ImportChoice &choice, Progress &progress);

} // namespace transfer
