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
    std::optional<QString> chooseDataFolder(const QString &localFolder) override;
    void showSplash() override;
    bool login(Session &s) override;
    std::optional<QString> chooseCompany(Session &s) override;
    void closeSplash();

private:
    Prompter &m_prompter;
    std::unique_ptr<SplashWindow> m_splash;
};
