// Shows "Synchronizace dat" on a copy of the demonstration company for trying it by hand:
//   transfer_dialog_harness export    the export page (a package is written into the test folder)
//   transfer_dialog_harness import    the import page, with a package of the company ready
//   transfer_dialog_harness working   the export's working page as a long run shows it
#include "TransferFixture.h"
#include "core/settings/Settings.h"
#include "core/ui/GuiPrompter.h"
#include "transfer/ui/TransferDialog.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestFolders folders;
    GuiPrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);
    useTestFolders(s, folders);
    s.companyName = QStringLiteral("DEMO");
    if (!s.company.open(folders.installTemplate(QStringLiteral("0003.res"), QStringLiteral("DEMO.MDB"))))
        return 1;
    const QString what = app.arguments().value(1, QStringLiteral("export"));
    const QString package = folders.root() + QStringLiteral("/prenos.dat");
    if (what == QLatin1String("import") && !transfer::exportPackage(s, {package, true, true}, progress).ok)
        return 1;
    saveUserValue(s, UserStore::Company, what == QLatin1String("import") ? transfer::Key::ImportSoubor : transfer::Key::ExportSoubor,
                  package);
    TransferDialog dlg(s, what == QLatin1String("import") ? transfer::Direction::Import : transfer::Direction::Export);
    if (what == QLatin1String("working")) {
        dlg.show();
        dlg.showWorkingPage(QStringLiteral("Probíhá export dat, prosím čekejte..."), true);
        dlg.progress().setPercent(42);
        return app.exec();
    }
    return dlg.exec() == QDialog::Accepted ? 0 : 1;
}
