/*
 * Runs "import run". QCommandLineParser reads the common options plus --definition, --file and
 * --protocol; the session starts through startCommand; the definition is found by ID or name and
 * checked for an allowed operation type and the user's rights; then import::runImport carries it
 * out. Progress is drawn on one stderr line, which a protocol line first ends with a newline.
 * Protocol lines reach stdout one behind the run, so a line the run removes never shows, and the
 * whole protocol can be saved to a file afterwards.
 */
#include "cli/ImportCommands.h"
#include "cli/CliSupport.h"

#include "app/startup/Startup.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "import/ImportDefinition.h"
#include "import/ImportRun.h"
#include "pricelist/Repricing.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace cli {

bool isImportCommand(const QStringList &arguments)
{
    // The search starts at index 1, past the program name, and "import" must be directly followed
    // by "run".
    const qsizetype at = arguments.indexOf(QStringLiteral("import"), 1);
    return at > 0 && arguments.value(at + 1) == QLatin1String("run");
}

int runImportCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Import dat podle uložené importní definice bez oken. Protokol importu se vypisuje na standardní výstup."));
    parser.addHelpOption();
    const CommonParserOptions commonOptions(parser);
    const auto option = [&parser](const auto &...a) { return addOption(parser, a...); };
    const auto definition = option(QStringLiteral("definition"), QStringLiteral("Importní definice (ID nebo název)."),
                                   QStringLiteral("ID|NAZEV"));
    const auto file = option(QStringLiteral("file"),
                             QStringLiteral("Zdrojový soubor pro tento import (definice se nemění)."), QStringLiteral("PATH"));
    const auto protocolFile = option(QStringLiteral("protocol"), QStringLiteral("Uložit protokol importu do souboru (UTF-8)."),
                                     QStringLiteral("FILE"));
    parser.addPositionalArgument(QStringLiteral("import run"), QStringLiteral("Import dat."));
    // process() ends the program itself for --help and for a command line it cannot parse.
    parser.process(arguments);

    // A value of blanks counts as no definition at all.
    if (!parser.isSet(definition) || parser.value(definition).trimmed().isEmpty()) {
        err(QStringLiteral("Zadejte importní definici: --definition ID nebo název."));
        return 2;
    }

    ConsolePrompter prompter;  // questions are answered No: nothing interrupts a scheduled run
    SilentProgress progress;
    Session s(prompter, progress);
    if (!startCommand(s, commonOptions.values()))
        return 1;
    const auto finish = [&](int code) { return endCommand(s, code); };

    const std::optional<qint64> id = import::findDefinition(s.company, parser.value(definition));
    std::optional<import::Definition> d = id ? import::loadDefinition(s.company, *id) : std::nullopt;
    if (!d) {
        err(QStringLiteral("Importní definice ") + parser.value(definition) + QStringLiteral(" neexistuje."));
        return finish(2);
    }
    // Only price-list, address and kMoneyImport definitions run here; any other type is a
    // command-line error, status 2.
    if (d->typOperace != import::kPriceListImport && d->typOperace != import::kAddressImport &&
        d->typOperace != import::kMoneyImport) {
        err(QStringLiteral("Importní definici ") + d->nazev + QStringLiteral(" (") + import::operationText(d->typOperace) +
            QStringLiteral(") nelze spustit z příkazové řádky."));
        return finish(2);
    }
    if (d->typOperace == import::kMoneyImport && parser.isSet(file)) {
        // Money's folders are the definition's settings; a file given here would go unused.
        err(QStringLiteral("Volba --file u importu dokladů z Money neplatí: složky Money určuje nastavení definice."));
        return finish(2);
    }
    // These functions report their own refusal; the status is then 1, not 2.
    if (!import::mayOpenImport(s) || !import::mayRunDefinition(s, *d))
        return finish(1);

    const QString notice = pricelist::otherStationsNotice(s);
    if (!notice.isEmpty())
        err(notice);

    import::RunOptions options;
    if (parser.isSet(file))
        options.fileName = QFileInfo(parser.value(file)).absoluteFilePath();
    options.checkEvery = 1000;
    QElapsedTimer timer;
    bool open = false;
    options.progress = [&](qint64 done, qint64 total) {
        // Redraws come at most every 250 ms, except that the final done == total is always drawn;
        // the first call draws because the timer is not yet valid, and a total of zero or less
        // draws nothing.
        if (total <= 0 || (timer.isValid() && timer.elapsed() < 250 && done < total))
            return;
        timer.start();
        std::fprintf(stderr, "\r%lld / %lld", static_cast<long long>(done), static_cast<long long>(total));
        std::fflush(stderr);
        // open means stderr stands on an unfinished progress line that needs a newline before
        // anything else is printed.
        open = true;
    };
    // Lines go out one behind, so that a line the run takes back ("[prosím čekejte]") never shows.
    import::Protocol protocol;
    std::optional<QString> pending;
    const auto flush = [&] {
        if (!pending)
            return;
        if (open) {
            std::fprintf(stderr, "\n");
            open = false;
        }
        out(*pending);
        pending.reset();
    };
    // Each new line lets the held one out and is held back itself.
    protocol.added = [&](const import::Protocol::Line &line) {
        flush();
        pending = line.text;
    };
    // Only the held line can be taken back; once printed a line stays.
    protocol.removed = [&] { pending.reset(); };
    const import::RunResult r = import::runImport(s, *d, protocol, options);
    // The last held line is printed once the run is over, then the progress line is ended.
    flush();
    if (open)
        std::fprintf(stderr, "\n");
    if (!r.ok())
        err(r.outcome == import::RunOutcome::Failed ? import::kRunFailedText : import::kInterruptedLine);
    // The protocol is saved even after a failed run; failing to save turns the status into 1.
    if (parser.isSet(protocolFile)) {
        QString error;
        if (!protocol.save(QFileInfo(parser.value(protocolFile)).absoluteFilePath(), &error)) {
            err(error);
            return finish(1);
        }
    }
    return finish(r.ok() ? 0 : 1);
}

} // namespace cli
