/*
 * Starts the desktop program. It sets up the Qt application with a Czech default locale,
 * translations and F1 help, and builds a session around the GUI prompter and working window. It
 * then runs the start-up sequence and, only if that succeeds, installs stamping and shows the main
 * window.
 */
#include "app/startup/Startup.h"
#include "app/ui/GuiStartupUi.h"
#include "app/ui/Help.h"
#include "app/ui/MainWindow.h"
#include "addressbook/TableStamps.h"
#include "core/QtTranslations.h"
#include "core/Session.h"
#include "core/fs/Paths.h"
#include "core/ui/GuiPrompter.h"
#include "core/ui/WorkingWindow.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kvindal"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kvindal"));
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    installQtTranslations(app);
    Help::installF1(app);

    GuiPrompter prompter;
    WorkingWindow working;
    Session session(prompter, working);
    // The program folder ends in a slash because start-up appends names such as "DATA/" straight
    // to it.
    session.programFolder = Paths::withSlash(QApplication::applicationDirPath());

    GuiStartupUi ui(prompter);
    // On failure the working window is hidden and the process exits with status 1 without entering
    // the event loop.
    if (!startProgram(session, ui)) {
        working.hide();
        return 1;
    }
    working.hide();
    // Changes of the address book and the price list are stamped for the other stations.
    stamps::installStamping(session);
    MainWindow window(session);
    ui.closeSplash();
    window.show();
    if (ui.openedNewCompany())
        window.askNewCompanyData();
    return app.exec();
}
