#pragma once
#include "core/db/ServerConnection.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <functional>
#include <optional>

struct Session;

// One company of the data folder: a company database file with the name read from its settings.
struct CompanyEntry {
    QString nazev;       // company name (Nastaveni key 1)
    QString soubor;      // file name in upper case, FIRMA1.MDB
    bool nova = false;   // created in this list and not yet initialised
    QString databaseName() const { return soubor.chopped(4); }  // FIRMA1: what LastDBName holds
};

inline const QString kDeletePhrase = QStringLiteral("GFSU MDKXKIOHTP HSBFPP LYNPC");

// Every *.MDB of the data folder except Global.MDB (any case), sorted by name. The current
// company takes the name shown on the status bar; the others are read through the auxiliary
// connection, and a file that cannot be opened or queried is left out.
// The files left out are added to unreadable when given.
QList<CompanyEntry> loadCompanyList(Session &s, QStringList *unreadable = nullptr);
// The "DEMO" button is offered only while the list has no DEMO.MDB.
bool hasDemo(const QList<CompanyEntry> &list);

// FIRMAn.MDB for the smallest n from 1 to 10000 not present in the folder; empty when none is free.
QString newCompanyFileName(const QString &dataFolder);
// The same for the session's storage: in server mode the smallest n without a schema kv_firman.
QString newCompanyFileName(Session &s);

// In server mode the companies are the schemas of the server database (serverCompanyNames): a new
// company or the demonstration company is a schema made from the same template, and deleting one
// drops its schema while holding its marker exclusively.
// "Přidat novou firmu": asks, copies the empty-company template under a free name. The new entry
// (nova) on success; nullopt when refused, declined or failed (messages shown).
std::optional<CompanyEntry> addNewCompany(Session &s);
// The same without the right and the question (the command line's "company add" is the answer):
// the empty-company template copied under a free FIRMAn.MDB, with the same messages.
std::optional<CompanyEntry> createCompanyFile(Session &s);
// "DEMO": copies the demonstration company to DEMO.MDB.
std::optional<CompanyEntry> addDemoCompany(Session &s);
// "Vyjmout": refuses the current company, asks, checks the typed phrase (any case), deletes the
// file unless another station has it open. True when deleted.
bool deleteCompany(Session &s, const CompanyEntry &entry);

// "Otevřít": makes the entry the current company and initialises a new one (number series NB,
// name "<bez názvu>"). False after the error "Při otevření firmy došlo k chybě, program bude
// ukončen." — the caller ends the program.
// newTitle names a new company (Nastaveni key 1) until the user fills in its data.
bool openCompanyFromList(Session &s, const CompanyEntry &entry,
                         const QString &newTitle = QStringLiteral("<bez názvu>"));

// What showCompanyList did; the caller acts on it.
enum class CompanyListOutcome {
    Closed,                // nothing changed
    Opened,                // another company is current: refresh the status bar, reload the notes board
    OpenedNew,             // as Opened, then open the settings dialog for the new company's data
    OpenFailed,            // the error was shown: end the program
    Redirected,            // Run.ini points to the new data folder: end at once, without the exit sequence
    MaintenanceRequested,  // run the exit sequence, then runMaintenanceTool(session), then end
};

// Where a station keeps its data, as chosen in the dialog "Umístění datové složky": the data
// folder, and in server mode the database server (the folder then keeps the files: documents,
// report forms, notes, backups).
struct DataLocation {
    QString folder;
    ServerConnection server;  // isSet(): server mode; never a password
};
// The dialog, given by the caller: the chosen location (localFolder for the local choice) or
// nullopt when cancelled. The caller passes what Run.ini names now, so that the dialog shows it.
using DataFolderChooser = std::function<std::optional<DataLocation>(const QString &localFolder)>;
// Data-folder redirection: asks, lets the user choose, writes DataPath (and the server choice,
// see recordServerChoice) to Run.ini and tells that the program ends now. True when redirected:
// the caller ends the program at once, without the exit sequence.
bool redirectDataFolder(Session &s, const DataFolderChooser &choose);
// Puts a server choice into Run.ini's [SERVER] (never a password). A choice of files clears a
// server named there before and leaves a Run.ini that names none as it was.
void recordServerChoice(IniFile &ini, const ServerConnection &server);

// "Opravit databáze": asks whether every station has ended the program and checks that compdb is
// installed. True when the caller should run the exit sequence and then runMaintenanceTool.
bool confirmMaintenance(Session &s);
// Runs compdb on the data folder (after this station closed its databases) and shows its report.
// False when it could not run or found a problem.
bool runMaintenanceTool(Session &s);
QString maintenanceToolPath(const Session &s);
