/*
 * Runs "pricelist pdf", the PDF counterpart of the workbook export, with the same order of steps.
 * The command line is checked before any session, so those failures return 2, and every later exit
 * goes through endCommand. After that come apply, the choice of the form, and the loading of the
 * data. The chosen report is looked up in the module's report catalogue and rendered through the
 * report runner to the PDF path, which is printed on success.
 */
#include "cli/PriceListPdf.h"
#include "cli/CliSupport.h"
#include "cli/PriceListOptions.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "output/ReportCatalogue.h"
#include "output/ReportRun.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <memory>

namespace cli {

// The program name is skipped, and the word after "pricelist" must be exactly "pdf".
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
    const CommonParserOptions commonOptions(parser);
    const auto report = addOption(parser, QStringLiteral("report"),
                                  QStringLiteral("Tisková sestava (název souboru v PRINT/ bez přípony, např. _CENSKP); jinak "
                                                 "výchozí sestava uživatele, nebo standardní (dealerská) sestava."),
                                  QStringLiteral("NAME"));
    // true adds the --group option, which the export command does not have.
    const PriceListOptions priceList(parser, true);
    parser.addPositionalArgument(QStringLiteral("pricelist pdf"), QStringLiteral("Ceník do PDF."));
    parser.addPositionalArgument(QStringLiteral("FILE.pdf"), QStringLiteral("Výstupní soubor PDF."));
    parser.process(arguments);

    const auto usage = [&](const QString &text) {
        err(text);
        return 2;
    };
    // Empty both for a missing file and for extra positional arguments after "pdf".
    const QString file = priceList.file(QStringLiteral("pdf"));
    if (file.isEmpty())
        return usage(QStringLiteral("Použití: kvindal-cli pricelist pdf FILE.pdf [--report NAME] [--sheet LIST ...] "
                                    "[--group N ...] [--dealer HLADINA[:s] ...]"));
    if (parser.isSet(report) && !output::isBareName(parser.value(report)))
        return usage(QStringLiteral("Sestava se zadává názvem souboru v PRINT/ bez složky: ") + parser.value(report));
    if (const QString problem = priceList.problem(); !problem.isEmpty())
        return usage(problem);

    ConsolePrompter prompter;
    StderrProgress progress;
    Session s(prompter, progress);
    if (!startCommand(s, commonOptions.values()))
        return 1;
    const auto finish = [&](int code) { return endCommand(s, code); };

    // Unlike the export, the settings are not reset to the standard print settings. apply() starts
    // from the request's own defaults.
    pricelist::PrintRequest request;
    if (QString problem; !priceList.apply(s, request, &problem)) {
        err(problem);
        return finish(2);
    }

    // This command passes false where the export passes true. The one module value is then used
    // for the form choice, the catalogue lookup and the print source alike.
    const int module = pricelist::printModule(request.context, false);
    const QString name = priceList.formName(s, request, module, parser.value(report));
    // A fallback row built from the name alone, flagged by whether the name starts with "_". The
    // loop below replaces it with a catalogue row whose Soubor matches case-insensitively, the
    // last match winning.
    output::ReportRow chosen{name.startsWith(QLatin1Char('_')), name, name, QString(), 1};
    for (const output::ReportRow &r : output::reportCatalogue(s, module))
        if (r.Soubor.compare(name, Qt::CaseInsensitive) == 0)
            chosen = r;

    std::optional<output::DotNetDataSet> loaded = loadPriceListData(s, request, progress);
    if (!loaded)
        return finish(1);
    // The loaded data set is moved into shared ownership, because the print source holds the price
    // list through a shared pointer.
    const auto data = std::make_shared<output::DotNetDataSet>(std::move(*loaded));
    output::PrintSource source;
    source.module = module;
    source.priceList = data;
    const QString pdf = QFileInfo(file).absoluteFilePath();
    // A failed PDF export returns 1 without a message of its own here.
    if (!output::exportReportPdf(s, source, chosen, pdf))
        return finish(1);
    out(pdf);
    return finish(0);
}

} // namespace cli
