#pragma once
#include <QString>
#include <optional>

struct Session;

// What start-up asks of the windows; the program shows dialogs, tests answer from a script.
class StartupUi
{
public:
    virtual ~StartupUi() = default;
    // The dialog "Umístění datové složky". Returns the chosen folder: localFolder for the local
    // choice, or an existing folder for the network choice; nullopt when cancelled.
    virtual std::optional<QString> chooseDataFolder(const QString &localFolder) = 0;
    // The splash in its waiting state.
    virtual void showSplash() {}
    // Logs the user in (sets the session's user); false when the user cancels.
    virtual bool login(Session &) { return true; }
    // The company list in choosing mode; the chosen database name, or nullopt.
    virtual std::optional<QString> chooseCompany(Session &) { return std::nullopt; }
};

// Reads Run.ini from the program folder, settles the data folder (asking when it has none or it is
// gone), creates the folders and installs forms and notes while set-up is pending.
bool readConfiguration(Session &s, StartupUi &ui);
// Writes DataPath, LastDBName, RunPrgFirst and RunPrgSetup back to Run.ini; other keys stay.
bool writeConfiguration(const Session &s);

// The whole start: configuration, exclusive-operation marker, templates, global database with
// its upgrade, login, first-run demonstration company, and the company database.
bool startProgram(Session &s, StartupUi &ui);
// The exit sequence: configuration and the station settings written back, connections closed.
void exitProgram(Session &s);

// The per-user temporary working folder (created with mode 0700, owner checked); empty on failure.
QString makeTempFolder();
