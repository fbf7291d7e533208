#include "cli/TransferCommands.h"
#include "cli/CliSupport.h"

#include "app/startup/Startup.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/fs/Paths.h"
#include "transfer/Transfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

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
    QString programFolder = QCoreApplication::applicationDirPath();
    QString dataFolder;
    QString company;
    QString file;
    bool addresses = false;
    bool priceList = false;
    bool full = false;
    bool ok = true;
};

int transferIndex(const QStringList &args)
{
    // The first word that is not an option or an option's value.
    static const QStringList valued = {QStringLiteral("--program-folder"), QStringLiteral("--data-folder"),
                                       QStringLiteral("--company")};
    for (int i = 0; i < args.size(); ++i) {
        if (valued.contains(args[i])) {
            ++i;
            continue;
        }
        if (!args[i].startsWith(QLatin1Char('-')))
            return args[i] == QLatin1String("transfer") ? i : -1;
    }
    return -1;
}

Arguments parse(const QStringList &args)
{
    Arguments a;
    const int at = transferIndex(args);
    a.sub = args.value(at + 1);
    for (int i = 0; i < args.size(); ++i) {
        if (i == at || i == at + 1)
            continue;
        QString arg = args[i];
        QString value;
        bool hasValue = false;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            value = arg.section(QLatin1Char('='), 1);
            arg = arg.section(QLatin1Char('='), 0, 0);
            hasValue = true;
        }
        auto take = [&]() -> QString {
            if (hasValue)
                return value;
            if (i + 1 < args.size())
                return args[++i];
            a.ok = false;
            return {};
        };
        if (arg == QLatin1String("--program-folder"))
            a.programFolder = take();
        else if (arg == QLatin1String("--data-folder"))
            a.dataFolder = take();
        else if (arg == QLatin1String("--company"))
            a.company = take();
        else if (arg == QLatin1String("--addresses") && !hasValue)
            a.addresses = true;
        else if (arg == QLatin1String("--pricelist") && !hasValue)
            a.priceList = true;
        else if (arg == QLatin1String("--full") && !hasValue && a.sub == QLatin1String("import"))
            a.full = true;
        else if (!arg.startsWith(QLatin1Char('-')) && a.file.isEmpty())
            a.file = arg;
        else
            a.ok = false;
    }
    if (a.file.isEmpty())
        a.ok = false;
    if (!a.addresses && !a.priceList)
        a.addresses = a.priceList = true;
    if (a.full && !a.addresses)
        a.ok = false;
    return a;
}

void finish(Session &s)
{
    s.company.close();
    s.global.close();
}

} // namespace

bool isTransferCommand(const QStringList &args) { return transferIndex(args) >= 0; }

int runTransferCommand(const QStringList &args)
{
    const Arguments a = parse(args);
    if (!a.ok || (a.sub != QLatin1String("export") && a.sub != QLatin1String("import"))) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(kUsage));
        return 2;
    }
    // The command line answers the program's questions with Yes.
    ConsolePrompter prompter(true);
    SilentProgress progress;
    Session s(prompter, progress);
    s.programFolder = Paths::withSlash(QDir(a.programFolder).absolutePath());
    if (!a.dataFolder.isEmpty())
        s.dataFolder = Paths::withSlash(QDir(a.dataFolder).absolutePath());
    CliStartupUi ui;
    if (!startProgram(s, ui))
        return 1;
    if (!a.company.isEmpty() && !openNamedCompany(s, a.company)) {
        finish(s);
        return 1;
    }
    const bool exporting = a.sub == QLatin1String("export");
    if (!transfer::mayOpen(s, exporting ? transfer::Direction::Export : transfer::Direction::Import)) {
        finish(s);
        return 1;
    }
    const QString file = QFileInfo(a.file).absoluteFilePath();
    const bool ok = exporting ? transfer::runExport(s, {file, a.addresses, a.priceList}, progress)
                              : transfer::runImport(s, {file, a.addresses, a.full, a.priceList}, progress);
    finish(s);
    if (!ok)
        return 1;
    out(exporting ? QStringLiteral("Přenosový soubor: ") + file
                  : QStringLiteral("Importováno z ") + file + QStringLiteral(" do firmy ") + s.companyName);
    return 0;
}

} // namespace cli
