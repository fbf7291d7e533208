/*
 * Implements transfer export and import on the command line. parse reads the subcommand after
 * "transfer", the file and the part flags. runTransferCommand checks them, starts the session with
 * startCommand, asks transfer::mayOpen about the direction, and then runs the export or the import
 * on the absolute file path. Once startCommand has succeeded, every return goes through
 * endCommand.
 */
#include "cli/TransferCommands.h"
#include "cli/CliSupport.h"

#include "app/startup/Startup.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "transfer/Transfer.h"

#include <QFileInfo>

namespace cli {

namespace {

const QString kUsage = QStringLiteral(
    "Použití:\n"
    "  kvindal-cli transfer export SOUBOR.dat [--addresses] [--pricelist] [--company NAZEV]\n"
    "  kvindal-cli transfer import SOUBOR.dat [--addresses] [--pricelist] [--full] [--company NAZEV]\n"
    "Bez --addresses a --pricelist se přenáší adresář firem i ceník; --full je plná synchronizace adresáře.\n"
    "Společné volby: --program-folder SLOZKA, --data-folder SLOZKA");

struct Arguments {
    QString sub;
    CommonOptions common;
    QString file;
    bool addresses = false;
    bool priceList = false;
    bool full = false;
    bool ok = true;
};

int transferIndex(const QStringList &args)
{
    const int at = ArgumentWalk::firstWord(args, commonValuedOptions());
    return args.value(at) == QLatin1String("transfer") ? at : -1;
}

Arguments parse(const QStringList &args)
{
    Arguments a;
    const int at = transferIndex(args);
    a.sub = args.value(at + 1);
    // The walk starts two words past "transfer", so the subcommand word is never read as the file.
    ArgumentWalk w(args, at, 2);
    while (w.next()) {
        const QString &arg = w.name();
        if (w.takeCommon(a.common))
            continue;
        if (arg == QLatin1String("--addresses") && !w.hasValue())
            a.addresses = true;
        else if (arg == QLatin1String("--pricelist") && !w.hasValue())
            a.priceList = true;
        else if (arg == QLatin1String("--full") && !w.hasValue() && a.sub == QLatin1String("import"))
            a.full = true;
        else if (!w.isOption() && a.file.isEmpty())
            a.file = arg;
        else
            w.fail();
    }
    a.ok = w.ok();
    if (a.file.isEmpty())
        a.ok = false;
    // No part flag means both parts. --full needs the address part, so "import F --pricelist
    // --full" fails, while "import F --full" passes because the default turns addresses on.
    if (!a.addresses && !a.priceList)
        a.addresses = a.priceList = true;
    if (a.full && !a.addresses)
        a.ok = false;
    return a;
}

} // namespace

bool isTransferCommand(const QStringList &args) { return transferIndex(args) >= 0; }

int runTransferCommand(const QStringList &args)
{
    const Arguments a = parse(args);
    // The subcommand word is checked here rather than in parse, so "transfer copy F" parses but
    // still returns 2.
    if (!a.ok || (a.sub != QLatin1String("export") && a.sub != QLatin1String("import"))) {
        err(kUsage);
        return 2;
    }
    // The command line answers the program's questions with Yes.
    ConsolePrompter prompter(true);
    SilentProgress progress;
    Session s(prompter, progress);
    if (!startCommand(s, a.common))
        return 1;
    const bool exporting = a.sub == QLatin1String("export");
    if (!transfer::mayOpen(s, exporting ? transfer::Direction::Export : transfer::Direction::Import))
        return endCommand(s, 1);
    const QString file = QFileInfo(a.file).absoluteFilePath();
    const bool ok = exporting ? transfer::runExport(s, {file, a.addresses, a.priceList}, progress)
                              : transfer::runImport(s, {file, a.addresses, a.full, a.priceList}, progress);
    // The exit status is whatever endCommand returns for the transfer's result. The success line
    // is printed only after the session has ended.
    const int status = endCommand(s, ok ? 0 : 1);
    if (ok)
        out(exporting ? QStringLiteral("Přenosový soubor: ") + file
                      : QStringLiteral("Importováno z ") + file + QStringLiteral(" do firmy ") + s.companyName);
    return status;
}

} // namespace cli
