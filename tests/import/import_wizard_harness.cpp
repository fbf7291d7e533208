// Shows the import wizard and the definition card on the demonstration company, for trying them
// by hand and for screenshots:
//   import_wizard_harness wizard [PAGE]       PAGE 1 the definition list, 2 the source file,
//                                             3 runs the sample definition and shows the protocol
//   import_wizard_harness card price|address [TAB]
#include "TestSupport.h"
#include "core/ui/GuiPrompter.h"
#include "core/ui/WorkingWindow.h"
#include "import/ImportDefinition.h"
#include "import/ui/DefinitionCard.h"
#include "import/ui/ImportWizard.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    TestFolders folders;
    GuiPrompter prompter;
    WorkingWindow progress;
    Session s(prompter, progress);
    useTestFolders(s, folders);
    s.companyName = QStringLiteral("DEMO");
    if (!s.company.open(folders.installTemplate(QStringLiteral("0003.res"), QStringLiteral("DEMO.MDB")))
        || !s.global.open(folders.installTemplate(QStringLiteral("0002.res"), QStringLiteral("Global.MDB"))))
        return 1;

    const QString what = app.arguments().value(1, QStringLiteral("wizard"));
    if (what == QLatin1String("card")) {
        import::Definition d = *import::loadDefinition(s.company, 1);
        if (app.arguments().value(2) == QLatin1String("address")) {
            d = import::Definition::newAddressBook();
            d.nazev = QStringLiteral("Odběratelé z účetnictví");
            d.dbSource = QStringLiteral("XLSX");
            d.dbFileName = QStringLiteral("/home/prodejna/firmy.xlsx");
            d.dbTableName = QStringLiteral("List1");
            d.address.fields[import::AfICO] = {true, import::kFromColumn, QStringLiteral("IČO")};
            d.address.fields[import::AfNazev] = {true, import::kFromColumn, QStringLiteral("Firma")};
            d.address.fields[import::AfStat] = {true, import::kFixedValue, QStringLiteral("Česká republika")};
        }
        auto *card = new DefinitionCard(s, d, false);
        card->tabs()->setCurrentIndex(app.arguments().value(3, QStringLiteral("0")).toInt());
        card->show();
        return app.exec();
    }
    auto *wizard = new ImportWizard(s);
    const int page = app.arguments().value(2, QStringLiteral("0")).toInt();
    wizard->show();
    QTimer::singleShot(300, wizard, [wizard, page] {
        for (int i = 0; i < page; ++i)
            wizard->next();
    });
    return app.exec();
}
