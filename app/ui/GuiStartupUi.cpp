#include "app/ui/GuiStartupUi.h"

#include "app/ui/DataFolderDialog.h"
#include "app/ui/SplashWindow.h"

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

void GuiStartupUi::closeSplash() { m_splash.reset(); }
