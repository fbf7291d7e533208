/*
 * Runs the start-up steps as windows: choosing the data folder, a splash screen, the login and the
 * company list. The splash lives in m_splash from showSplash until closeSplash, serves as the
 * login UI's parent, and is hidden while the company list is open; login and companyList also work
 * when no splash exists.
 */
#include "app/ui/GuiStartupUi.h"

#include "app/ui/DataFolderDialog.h"
#include "app/ui/SplashWindow.h"
#include "core/companies/ui/CompanyListDialog.h"
#include "core/users/Users.h"
#include "core/users/ui/LoginDialog.h"

#include <QApplication>

GuiStartupUi::GuiStartupUi(Prompter &prompter) : m_prompter(prompter) {}
GuiStartupUi::~GuiStartupUi() = default;

std::optional<DataLocation> GuiStartupUi::chooseDataFolder(const QString &localFolder)
{
    DataFolderDialog dlg(localFolder, m_prompter);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.chosenLocation();
}

void GuiStartupUi::showSplash()
{
    m_splash = std::make_unique<SplashWindow>();
    m_splash->show();
    // Runs pending events so that the splash is painted before control goes back to the caller.
    QApplication::processEvents();
}

bool GuiStartupUi::login(Session &s)
{
    GuiLoginUi ui(m_splash.get());
    return loginUser(s, ui);
}

CompanyListOutcome GuiStartupUi::companyList(Session &s)
{
    // The splash may stand in front of the list: it leaves the screen while the user chooses.
    if (m_splash)
        m_splash->hide();
    const CompanyListOutcome outcome = showCompanyList(
        s, [this](const QString &local) { return chooseDataFolder(local); }, nullptr);
    // Remembered for openedNewCompany, so the caller can ask for the new company's data once the
    // main window shows.
    m_openedNew = outcome == CompanyListOutcome::OpenedNew;
    if (m_splash)
        m_splash->show();
    return outcome;
}

void GuiStartupUi::closeSplash() { m_splash.reset(); }
