/*
 * Runs the "pricelist export" command, which parses its own command line and writes the price list
 * into an .xlsx workbook. The command line is checked first, and any wrong combination returns 2
 * before a session is opened. Then a session is started, the price-list options are turned into a
 * print request, a template is chosen and checked on disk, and the template is filled with the
 * loaded data. Once startCommand has succeeded, every exit goes through finish, so endCommand sees
 * each result code. On success the workbook's absolute path is written to standard output.
 */
#include "cli/PriceListExport.h"
#include "cli/CliSupport.h"
#include "cli/PriceListOptions.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "output/ReportCatalogue.h"
#include "output/WorkbookExport.h"
#include "pricelist/PriceListPrint.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace cli {

// The search starts at index 1, so the program name is skipped. The word right after "pricelist"
// must be exactly "export", so "kvindal-cli --company X pricelist export a.xlsx" matches and
// "pricelist exports" does not.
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
    const CommonParserOptions commonOptions(parser);
    const auto templ = addOption(parser, QStringLiteral("template"),
                                 QStringLiteral("Šablona v PRINT/ (název souboru bez přípony, např. _CENSKP); jinak "
                                                "výchozí šablona uživatele, nebo standardní (dealerská) šablona."),
                                 QStringLiteral("NAME"));
    // false leaves out the --group option, so this command has no group filter.
    const PriceListOptions priceList(parser, false);
    parser.addPositionalArgument(QStringLiteral("pricelist export"), QStringLiteral("Export ceníku."));
    parser.addPositionalArgument(QStringLiteral("FILE.xlsx"), QStringLiteral("Výstupní sešit."));
    parser.process(arguments);

    const auto usage = [&](const QString &text) {
        err(text);
        return 2;
    };
    // file() is empty both when no file follows "export" and when more than one argument does.
    // Both cases fall to the usage text.
    const QString file = priceList.file(QStringLiteral("export"));
    if (file.isEmpty())
        return usage(QStringLiteral("Použití: kvindal-cli pricelist export FILE.xlsx [--template NAME] [--sheet LIST ...] "
                                    "[--dealer HLADINA[:s] ...]"));
    // A template given with a folder is refused here, before any session or database is opened.
    if (parser.isSet(templ) && !output::isBareName(parser.value(templ)))
        return usage(QStringLiteral("Šablona se zadává názvem souboru v PRINT/ bez složky: ") + parser.value(templ));
    if (const QString problem = priceList.problem(); !problem.isEmpty())
        return usage(problem);

    ConsolePrompter prompter;
    StderrProgress progress;
    Session s(prompter, progress);
    if (!startCommand(s, commonOptions.values()))
        return 1;
    const auto finish = [&](int code) { return endCommand(s, code); };

    pricelist::PrintRequest request;
    // The request starts from the standard print settings. apply() then overwrites only what the
    // command line chooses (sheets, dealer columns, title and so on).
    request.settings = pricelist::PrintSettings::standard();
    if (QString problem; !priceList.apply(s, request, &problem)) {
        err(problem);
        return finish(2);
    }

    // The module from printModule decides which stored user default formName may fall back to when
    // --template is not given.
    const QString name = priceList.formName(s, request, pricelist::printModule(request.context, true), parser.value(templ));
    const QString templatePath = output::formPath(s, name, QStringLiteral(".xlsx"));
    // A missing template stops the command before any data is read. The reinstall hint is added
    // only for names starting with "_", which is the form of the standard template names that
    // formName builds.
    if (!QFileInfo::exists(templatePath)) {
        err(QStringLiteral("Převodní šablona - soubor \"") + templatePath + QStringLiteral("\" neexistuje.")
            + (name.startsWith(QLatin1Char('_')) ? QStringLiteral("\n\nProveďte reinstalaci programu.") : QString()));
        return finish(1);
    }

    const std::optional<output::DotNetDataSet> data = loadPriceListData(s, request, progress);
    // loadPriceListData has already written its own message to standard error, so only the code is
    // returned here.
    if (!data)
        return finish(1);
    QString error;
    // The same absolute path is passed to the export and printed afterwards, so scripts receive
    // exactly the file that was written.
    if (!output::exportWorkbook(templatePath, *data, QFileInfo(file).absoluteFilePath(), progress, &error)) {
        err(QStringLiteral("Při exportu sestavy došlo k následující chybě: \"") + error + QStringLiteral("\"."));
        return finish(1);
    }
    out(QFileInfo(file).absoluteFilePath());
    return finish(0);
}

} // namespace cli
