// Shows "Tisk - export ceníku" on the demonstration company for trying it by hand:
//   price_list_print_harness [dialog|dealer|chooser|print|export]
// dialog: as opened from the price list; dealer: with a dealer list of six columns; chooser: the
// saved-settings chooser with two entries; print / export: the print form of the price list in
// print (module 2) or export mode (module 102).
#include "TestSupport.h"
#include "core/settings/Settings.h"
#include "core/ui/GuiPrompter.h"
#include "core/ui/WorkingWindow.h"
#include "output/PriceListTables.h"
#include "output/ui/PrintDialog.h"
#include "pricelist/ui/PriceListPrintDialog.h"
#include "pricelist/ui/PrintSettingsChooser.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

using namespace pricelist;

// Opens the demonstration company and global databases from installed templates, loads the user
// and company settings, then shows one window picked by the first argument and runs the event loop
// until the user closes it. The six-column dealer settings built here feed every mode but the
// plain dialog: the chooser saves them as one of its two entries, print and export build a
// price-list data set from them and the remembered print context, and dealer stores them as the
// last used settings before the price-list print dialog opens. Returns 1 if either database fails
// to open.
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
    loadUserSettings(s);
    s.settings = readCompanySettings(s);

    const QString what = app.arguments().value(1, QStringLiteral("dialog"));
    PrintContext context = PrintContext::remembered(s);
    // The first sheet offered becomes current; with no sheets, value(0) gives a
    // default-constructed choice and its id.
    context.currentSheet = printSheetChoices(s.company).value(0).id;
    PrintSettings dealer;
    dealer.sheetChoice = SheetChoice::All;
    dealer.dealer = true;
    dealer.basicWhenNoLevel = true;
    // Each column pairs a price code with a gross flag and a heading, so the basic and VO prices
    // each appear both net and gross.
    dealer.columns[0] = {kBasicPrice, false, QStringLiteral("Základní bez DPH")};
    dealer.columns[1] = {kBasicPrice, true, QStringLiteral("Základní s DPH")};
    dealer.columns[2] = {QStringLiteral("VO"), false, QStringLiteral("Velkoobchod")};
    dealer.columns[3] = {QStringLiteral("VO"), true, QStringLiteral("Velkoobchod s DPH")};
    dealer.columns[4] = {QStringLiteral("MONT"), false, QStringLiteral("Montáž")};
    dealer.columns[5] = {QStringLiteral("AKCE"), true, QStringLiteral("Akce s DPH")};

    std::unique_ptr<QWidget> window;
    if (what == QLatin1String("chooser")) {
        insertPrintSettings(s, QStringLiteral("Velkoobchod - všechny listy"), dealer.toText());
        insertPrintSettings(s, QStringLiteral("Maloobchod"), PrintSettings::standard().toText());
        window = std::make_unique<PrintSettingsChooser>(s);
    } else if (what == QLatin1String("print") || what == QLatin1String("export")) {
        PrintRequest r{dealer, context};
        output::PrintSource source;
        source.module = printModule(context, what == QLatin1String("export"));
        // The data set is built with the progress window before the dialog shows, so large lists
        // are read up front.
        source.priceList = std::make_shared<output::DotNetDataSet>(output::priceListDataSet(s, r, progress));
        window = std::make_unique<output::PrintDialog>(s, source);
        if (what == QLatin1String("export"))
            static_cast<output::PrintDialog *>(window.get())->exportFileEdit()->setText(QDir::homePath() + QStringLiteral("/cenik.xlsx"));
    } else {
        if (what == QLatin1String("dealer"))
            saveLastPrintSettings(s, dealer);
        window = std::make_unique<PriceListPrintDialog>(s, context);
    }
    window->show();
    // The harness exits with the event loop's result once the window is closed.
    return app.exec();
}
