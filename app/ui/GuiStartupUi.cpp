#include "app/ui/GuiStartupUi.h"

#include "app/ui/DataFolderDialog.h"
#include "app/ui/SplashWindow.h"
#include "core/companies/ui/CompanyListDialog.h"
#include "core/users/Users.h"
#include "core/users/ui/LoginDialog.h"

#include <QApplication>

GuiStartupUi::GuiStartupUi(Prompter &prompter) : m_prompter(prompter) {}
GuiStartupUi::~GuiStartupUi() = default;

std::optional<QString> GuiStartupUi::chooseDataFolder(const QString &localFolder)
{
    DataFolderDialog dlg(localFolder, m_prompter);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.chosenFolder();
}

void GuiStartupUi::showSplash()
{
    m_splash = std::make_unique<SplashWindow>();
    m_splash->show();
    QApplication::processEvents();
}

bool GuiStartupUi::login(Session &s)
{
    GuiLoginUi ui(m_splash.get());
    return loginUser(s, ui);
}

std::optional<QString> GuiStartupUi::chooseCompany(Session &s) { return ::chooseCompany(s, nullptr); }

void GuiStartupUi::closeSplash() { m_splash.reset(); }
