#pragma once
#include "core/companies/CompanyList.h"

#include <QString>
#include <memory>
#include <optional>

struct Session;
struct ServerConnection;

// What start-up asks of the windows; the program shows dialogs, tests answer from a script.
class StartupUi
{
public:
    virtual ~StartupUi() = default;
    // The dialog "Umístění datové složky". Returns the chosen location: localFolder for the local
    // choice, or an existing folder for the network choice, with a database server when one was
    // chosen; nullopt when cancelled.
    virtual std::optional<DataLocation> chooseDataFolder(const QString &localFolder) = 0;
    // The splash in its waiting state.
    virtual void showSplash() {}
    // Logs the user in (sets the session's user); false when the user cancels.
    virtual bool login(Session &) { return true; }
    // The company list in normal mode, shown when the last company is missing or damaged: the
    // user may add a company or the demonstration company, or open one; the list opens it.
    virtual CompanyListOutcome companyList(Session &) { return CompanyListOutcome::Closed; }
    // True for "init" of the command line: the data folder it names is set up completely (forms,
    // notes, demonstration company), whatever Run.ini said about the folder recorded there.
    virtual bool setsUpDataFolder() const { return false; }
};

// Reads Run.ini from the program folder, settles the data folder (asking when it has none or it is
// gone), creates the folders and installs forms and notes while set-up is pending.
bool readConfiguration(Session &s, StartupUi &ui);
// Reads Run.ini and names the folders without asking, creating or copying anything (commands that
// only report). False with a message when Run.ini cannot be read or no data folder exists.
bool inspectConfiguration(Session &s);
// Writes DataPath, LastDBName, RunPrgFirst and RunPrgSetup back to Run.ini; other keys stay.
// False when Run.ini cannot be read or written (read-only, a folder of that name).
bool writeConfiguration(const Session &s);
// The error shown when Run.ini could not be written.
QString runIniWriteFailedText(const Session &s);

// Run.ini's [SERVER] section: the server settings when it names a database (server mode), else
// nullptr. A password the server asks for and ~/.pgpass does not give is asked through the
// session's prompter (hidden input) and kept in memory for the run only.
std::shared_ptr<ServerConnection> readServerSettings(Session &s);

// The whole start: configuration, exclusive-operation marker, templates, global database with
// its upgrade, login, first-run demonstration company, and the company database.
bool startProgram(Session &s, StartupUi &ui);
// The exit sequence: configuration and the station settings written back, connections closed.
// A Run.ini that cannot be written is reported; false then.
bool exitProgram(Session &s);

// The per-user temporary working folder (created with mode 0700, owner checked); empty on failure.
QString makeTempFolder();
