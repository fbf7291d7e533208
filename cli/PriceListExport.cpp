#include "cli/PriceListExport.h"
#include "cli/CliSupport.h"
#include "cli/PriceListOptions.h"

#include "app/startup/Startup.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/fs/Paths.h"
#include "core/settings/Settings.h"
#include "output/PriceListTables.h"
#include "output/ReportCatalogue.h"
#include "output/WorkbookExport.h"
#include "pricelist/PriceListPrint.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace cli {

bool isPriceListExport(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("pricelist"), 1);
    return at > 0 && arguments.value(at + 1) == QLatin1String("export");
}

int priceListExport(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Export ceníku do sešitu .xlsx bez oken, jako \"Tisk - export ceníku\".\n"
        "Bez --sheet všechny listy. S --dealer dealerský ceník: každá volba jeden sloupec ceny (nejvýše 6), "
        "kód cenové hladiny nebo \"zakl\" pro základní prodejní cenu, volitelně s \":s\" pro cenu s daní "
        "(např. --dealer VO --dealer VO:s)."));
    parser.addHelpOption();
    const auto option = [&](const QString &name, const QString &text, const QString &value = {},
                            const QString &defaultValue = {}) {
        QCommandLineOption o(name, text, value, defaultValue);
        parser.addOption(o);
        return o;
    };
    const auto programFolder = option(QStringLiteral("program-folder"), QStringLiteral("Složka programu."),
                                      QStringLiteral("DIR"), QCoreApplication::applicationDirPath());
    const auto dataFolder = option(QStringLiteral("data-folder"), QStringLiteral("Datová složka."), QStringLiteral("DIR"));
    const auto company = option(QStringLiteral("company"), QStringLiteral("Firma (jinak aktuální firma z Run.ini)."),
                                QStringLiteral("NAME"));
    const auto templ = option(QStringLiteral("template"),
                              QStringLiteral("Šablona v PRINT/ (název souboru bez přípony, např. _CENSKP); jinak "
                                             "výchozí šablona uživatele, nebo standardní (dealerská) šablona."),
                              QStringLiteral("NAME"));
    const auto sheet = option(QStringLiteral("sheet"), QStringLiteral("List (ID nebo název); lze opakovat."), QStringLiteral("LIST"));
    const auto dealer = option(QStringLiteral("dealer"), QStringLiteral("Sloupec dealerského ceníku; lze opakovat."),
                               QStringLiteral("HLADINA[:s]"));
    const auto basic = option(QStringLiteral("basic-when-no-level"),
                              QStringLiteral("Kde hladina na položce neexistuje, tisknout základní prodejní cenu."));
    const auto noGroups = option(QStringLiteral("no-groups"), QStringLiteral("Bez skladových skupin."));
    const auto groups = option(QStringLiteral("groups"), QStringLiteral("Se skladovými skupinami."));
    const auto noSheetName = option(QStringLiteral("no-sheet-name"), QStringLiteral("Netisknout název listu."));
    const auto title = option(QStringLiteral("title"), QStringLiteral("Vlastní nadpis ceníku."), QStringLiteral("TEXT"));
    parser.addPositionalArgument(QStringLiteral("pricelist export"), QStringLiteral("Export ceníku."));
    parser.addPositionalArgument(QStringLiteral("FILE.xlsx"), QStringLiteral("Výstupní sešit."));
    parser.process(arguments);

    const auto usage = [&](const QString &text) {
        err(text);
        return 2;
    };
    const QStringList positional = parser.positionalArguments();
    const qsizetype at = positional.indexOf(QStringLiteral("export"));
    const QString file = positional.value(at + 1).trimmed();
    if (at < 0 || file.isEmpty() || positional.size() > at + 2)
        return usage(QStringLiteral("Použití: kvindal-cli pricelist export FILE.xlsx [--template NAME] [--sheet LIST ...] "
                                    "[--dealer HLADINA[:s] ...]"));
    if (parser.isSet(templ) && !output::isBareName(parser.value(templ)))
        return usage(QStringLiteral("Šablona se zadává názvem souboru v PRINT/ bez složky: ") + parser.value(templ));
    if (parser.isSet(noGroups) && parser.isSet(groups))
        return usage(QStringLiteral("Volby --groups a --no-groups nelze použít současně."));
    const QStringList dealerColumns = parser.values(dealer);
    if (dealerColumns.size() > pricelist::kPrintColumns)
        return usage(QStringLiteral("Dealerský ceník má nejvýše %1 sloupců.").arg(pricelist::kPrintColumns));
    if (parser.value(title).size() > pricelist::kPrintTitleWidth)
        return usage(QStringLiteral("Nadpis ceníku má nejvýše %1 znaků.").arg(pricelist::kPrintTitleWidth));

    ConsolePrompter prompter;
    StderrProgress progress;
    Session s(prompter, progress);
    s.programFolder = Paths::withSlash(QDir(parser.value(programFolder)).absolutePath());
    if (parser.isSet(dataFolder))
        s.dataFolder = Paths::withSlash(QDir(parser.value(dataFolder)).absolutePath());

    CliStartupUi ui;
    if (!startProgram(s, ui))
        return 1;
    const auto finish = [&](int code) {
        s.company.close();
        s.global.close();
        return code;
    };
    if (parser.isSet(company) && !openNamedCompany(s, parser.value(company)))
        return finish(1);

    pricelist::PrintRequest request;
    request.settings = pricelist::PrintSettings::standard();
    request.context = pricelist::PrintContext::remembered(s);
    if (parser.isSet(noGroups))
        request.context.groupsShown = false;
    if (parser.isSet(groups))
        request.context.groupsShown = true;
    pricelist::PrintSettings &settings = request.settings;
    PriceListChoices choices;
    choices.sheets = parser.values(sheet);
    choices.dealer = dealerColumns;
    choices.basicWhenNoLevel = parser.isSet(basic);
    choices.noSheetName = parser.isSet(noSheetName);
    choices.withTitle = parser.isSet(title);
    choices.title = parser.value(title);
    if (QString problem; !applyPriceListChoices(s, choices, settings, &problem)) {
        err(problem);
        return finish(2);
    }

    // The template: named, else the user's default of the module, else the standard one.
    const int module = pricelist::printModule(request.context, true);
    QString name = parser.value(templ).trimmed();
    if (name.isEmpty() && !settings.dealer)
        name = loadUserValue(s, UserStore::Company, output::moduleKeys(module).report).trimmed();
    if (name.isEmpty() || !output::isBareName(name)) {
        const bool withGroups = request.context.groupsShown;
        name = !settings.dealer ? (withGroups ? QStringLiteral("_CENSK") : QStringLiteral("_CEN"))
             : dealerColumns.size() <= 4 ? (withGroups ? QStringLiteral("_CEND4SK") : QStringLiteral("_CEND4"))
                                         : (withGroups ? QStringLiteral("_CEND6SK") : QStringLiteral("_CEND6"));
    }
    const QString templatePath = output::formPath(s, name, QStringLiteral(".xlsx"));
    if (!QFileInfo::exists(templatePath)) {
        err(QStringLiteral("Převodní šablona - soubor \"") + templatePath + QStringLiteral("\" neexistuje.")
            + (name.startsWith(QLatin1Char('_')) ? QStringLiteral("\n\nProveďte reinstalaci programu.") : QString()));
        return finish(1);
    }

    progress.clearCancel();
    output::DotNetDataSet data(QStringLiteral("ReportDataset"));
    {
        ProgressScope scope(progress, QStringLiteral("Načítám data pro tisk/export"), true);
        data = output::priceListDataSet(s, request, progress);
    }
    if (data.tables().isEmpty()) {
        err(QStringLiteral("Data ceníku se nepodařilo načíst."));
        return finish(1);
    }
    QString error;
    if (!output::exportWorkbook(templatePath, data, QFileInfo(file).absoluteFilePath(), progress, &error)) {
        err(QStringLiteral("Při exportu sestavy došlo k následující chybě: \"") + error + QStringLiteral("\"."));
        return finish(1);
    }
    out(QFileInfo(file).absoluteFilePath());
    return finish(0);
}

} // namespace cli
