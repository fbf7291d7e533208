#pragma once
#include "app/startup/Startup.h"

#include <memory>

class Prompter;
class SplashWindow;

// Start-up dialogs shown as windows.
class GuiStartupUi : public StartupUi
{
public:
    explicit GuiStartupUi(Prompter &prompter);
    ~GuiStartupUi() override;
    std::optional<DataLocation> chooseDataFolder(const QString &localFolder) override;
    void showSplash() override;
    bool login(Session &s) override;
    CompanyListOutcome companyList(Session &s) override;
    void closeSplash();
    // A company created from the company list at start: its data are asked for once the main
    // window shows.
    bool openedNewCompany() const { return m_openedNew; }

private:
    Prompter &m_prompter;
    std::unique_ptr<SplashWindow> m_splash;
    bool m_openedNew = false;
};
