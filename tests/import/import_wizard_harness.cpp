// Shows the import wizard and the definition card on the demonstration company, for trying them
// by hand and for screenshots:
//   import_wizard_harness wizard [PAGE]       PAGE 1 the definition list, 2 the source file,
//                                             3 runs the sample definition and shows the protocol
//   import_wizard_harness card price|address [TAB]
//   import_wizard_harness money [PAGE]        a Money definition on the exchange fixture: PAGE 2 its
//                                             page, 3 the run; "money card" shows its card
#include "TestSupport.h"
#include "core/ui/GuiPrompter.h"
#include "core/ui/WorkingWindow.h"
#include "import/ImportDefinition.h"
#include "import/MoneyImport.h"
#include "import/ui/DefinitionCard.h"
#include "import/ui/ImportWizard.h"
#include "import/ui/MoneyDefinitionCard.h"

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
    if (what == QLatin1String("money")) {
        // Sorted before the sample definition, so the list opens on it.
        import::Definition d = import::newMoneyDefinition();
        d.nazev = QStringLiteral("Doklady z Money");
        d.popis = QStringLiteral("Objednávky a nabídky z Money (výměnné soubory CSV).");
        const QString exchange = QStringLiteral(KVINDAL_SOURCE_DIR "/tests/fixtures/money/");
        d.rawSettings = QStringLiteral("DataPath=/srv/money/\r\nAgendaPath=") + exchange + QStringLiteral("\r\nYearPath=") +
                        exchange + QStringLiteral("\r\nImportPC=-1\r\nDruhDokl=N");
        if (!import::saveDefinition(s, d))
            return 1;
        if (app.arguments().value(2) == QLatin1String("card")) {
            auto *card = new MoneyDefinitionCard(s, d, false);
            card->show();
            return app.exec();
        }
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
