#pragma once
// What every kvindal-cli command shares: output lines, the start-up without windows and the
// company named on the command line.
#include "app/startup/Startup.h"

#include <QString>

struct Session;

namespace cli {

void out(const QString &line); // a line on standard output
void err(const QString &line); // a line on standard error

// Start-up without windows: the data folder is the local one when none is recorded.
class CliStartupUi : public StartupUi
{
public:
    explicit CliStartupUi(bool setsUp = false) : m_setsUp(setsUp) {}
    std::optional<QString> chooseDataFolder(const QString &localFolder) override { return localFolder; }
    bool setsUpDataFolder() const override { return m_setsUp; }

private:
    bool m_setsUp;
};

// A company database of the data folder by name (any case), whatever the name holds; empty if none.
QString companyNamed(const Session &s, const QString &wanted);
// Opens the company named on the command line in place of the current one; false (and the
// error through the prompter) when there is none of that name or it cannot be opened.
bool openNamedCompany(Session &s, const QString &wanted);

} // namespace cli
