#include "cli/PriceListPdf.h"
#include "cli/CliSupport.h"
#include "cli/PriceListOptions.h"

#include "app/startup/Startup.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/fs/Paths.h"
#include "core/settings/Settings.h"
#include "output/PriceListTables.h"
#include "output/ReportRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace cli {

bool isPriceListPdf(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("pricelist"), 1);
    return at > 0 && arguments.value(at + 1) == QLatin1String("pdf");
}

int priceListPdf(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Ceník do PDF bez oken, jako \"Tisk - export ceníku\" s volbou \"tisknout ceník\".\n"
        "Bez --sheet všechny listy, bez --group všechny skupiny. S --dealer dealerský ceník: každá volba jeden "
        "sloupec ceny (nejvýše 6), kód cenové hladiny nebo \"zakl\" pro základní prodejní cenu, volitelně s \":s\" "
        "pro cenu s daní (např. --dealer VO --dealer VO:s)."));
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
    const auto report = option(QStringLiteral("report"),
                               QStringLiteral("Tisková sestava (název souboru v PRINT/ bez přípony, např. _CENSKP); jinak "
                                              "výchozí sestava uživatele, nebo standardní (dealerská) sestava."),
                               QStringLiteral("NAME"));
    const auto sheet = option(QStringLiteral("sheet"), QStringLiteral("List (ID nebo název); lze opakovat."), QStringLiteral("LIST"));
    const auto group = option(QStringLiteral("group"), QStringLiteral("Skladová skupina (ID); lze opakovat."), QStringLiteral("N"));
    const auto dealer = option(QStringLiteral("dealer"), QStringLiteral("Sloupec dealerského ceníku; lze opakovat."),
                               QStringLiteral("HLADINA[:s]"));
    const auto basic = option(QStringLiteral("basic-when-no-level"),
                              QStringLiteral("Kde hladina na položce neexistuje, tisknout základní prodejní cenu."));
    const auto noGroups = option(QStringLiteral("no-groups"), QStringLiteral("Bez skladových skupin."));
    const auto groups = option(QStringLiteral("groups"), QStringLiteral("Se skladovými skupinami."));
    const auto noSheetName = option(QStringLiteral("no-sheet-name"), QStringLiteral("Netisknout název listu."));
    const auto title = option(QStringLiteral("title"), QStringLiteral("Vlastní nadpis ceníku."), QStringLiteral("TEXT"));
    parser.addPositionalArgument(QStringLiteral("pricelist pdf"), QStringLiteral("Ceník do PDF."));
    parser.addPositionalArgument(QStringLiteral("FILE.pdf"), QStringLiteral("Výstupní soubor PDF."));
    parser.process(arguments);

    const auto usage = [&](const QString &text) {
        err(text);
        return 2;
    };
    const QStringList positional = parser.positionalArguments();
    const qsizetype at = positional.indexOf(QStringLiteral("pdf"));
    const QString file = positional.value(at + 1).trimmed();
    if (at < 0 || file.isEmpty() || positional.size() > at + 2)
        return usage(QStringLiteral("Použití: kvindal-cli pricelist pdf FILE.pdf [--report NAME] [--sheet LIST ...] "
                                    "[--group N ...] [--dealer HLADINA[:s] ...]"));
    if (parser.isSet(report) && !output::isBareName(parser.value(report)))
        return usage(QStringLiteral("Sestava se zadává názvem souboru v PRINT/ bez složky: ") + parser.value(report));
    if (parser.isSet(noGroups) && parser.isSet(groups))
        return usage(QStringLiteral("Volby --groups a --no-groups nelze použít současně."));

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
    request.context = pricelist::PrintContext::remembered(s);
    if (parser.isSet(noGroups))
        request.context.groupsShown = false;
    if (parser.isSet(groups))
        request.context.groupsShown = true;
    PriceListChoices choices;
    choices.sheets = parser.values(sheet);
    choices.groups = parser.values(group);
    choices.dealer = parser.values(dealer);
    choices.basicWhenNoLevel = parser.isSet(basic);
    choices.noSheetName = parser.isSet(noSheetName);
    choices.withTitle = parser.isSet(title);
    choices.title = parser.value(title);
    if (QString problem; !applyPriceListChoices(s, choices, request.settings, &problem)) {
        err(problem);
        return finish(2);
    }

    // The report: named, else the user's default of the module, else the standard one.
    const int module = pricelist::printModule(request.context, false);
    QString name = parser.value(report).trimmed();
    if (name.isEmpty() && !request.settings.dealer)
        name = loadUserValue(s, UserStore::Company, output::moduleKeys(module).report).trimmed();
    if (name.isEmpty() || !output::isBareName(name)) {
        const QString sk = request.context.groupsShown ? QStringLiteral("SK") : QString();
        name = !request.settings.dealer ? QStringLiteral("_CEN") + sk
             : choices.dealer.size() <= 4 ? QStringLiteral("_CEND4") + sk
                                          : QStringLiteral("_CEND6") + sk;
    }
    output::ReportRow chosen{name.startsWith(QLatin1Char('_')), name, name, QString(), 1};
    for (const output::ReportRow &r : output::reportCatalogue(s, module))
        if (r.Soubor.compare(name, Qt::CaseInsensitive) == 0)
            chosen = r;

    progress.clearCancel();
    auto data = std::make_shared<output::DotNetDataSet>(QStringLiteral("ReportDataset"));
    {
        ProgressScope scope(progress, QStringLiteral("Načítám data pro tisk/export"), true);
        *data = output::priceListDataSet(s, request, progress);
    }
    if (data->tables().isEmpty()) {
        err(QStringLiteral("Data ceníku se nepodařilo načíst."));
        return finish(1);
    }
    output::PrintSource source;
    source.module = module;
    source.priceList = data;
    const QString pdf = QFileInfo(file).absoluteFilePath();
    if (!output::exportReportPdf(s, source, chosen, pdf))
        return finish(1);
    out(pdf);
    return finish(0);
}

} // namespace cli
