#include "cli/XmlExportCommands.h"
#include "cli/CliSupport.h"

#include "addressbook/AddressBook.h"
#include "app/startup/Startup.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/fs/Paths.h"
#include "offers/OfferList.h"
#include "output/ReportRun.h"
#include "output/XmlExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace cli {

namespace {

const QString kUsage = QStringLiteral(
    "Použití:\n"
    "  kvindal-cli offer xml SOUBOR.xml [NB00001 ...] [--company NAZEV]\n"
    "  kvindal-cli address xml SOUBOR.xml [--company NAZEV]\n"
    "Bez čísel nabídek se exportují všechny nabídky seznamu.\n"
    "Společné volby: --program-folder SLOZKA, --data-folder SLOZKA");

const QStringList kValued = {QStringLiteral("--program-folder"), QStringLiteral("--data-folder"),
                             QStringLiteral("--company")};

// Index of the command word ("offer" or "address" followed by "xml"), -1 when there is none.
int commandIndex(const QStringList &args)
{
    for (int i = 0; i < args.size(); ++i) {
        if (kValued.contains(args[i])) {
            ++i;
            continue;
        }
        if (!args[i].startsWith(QLatin1Char('-')))
            return (args[i] == QLatin1String("offer") || args[i] == QLatin1String("address"))
                           && args.value(i + 1) == QLatin1String("xml")
                       ? i
                       : -1;
    }
    return -1;
}

struct Arguments {
    bool offers = true;
    QString programFolder = QCoreApplication::applicationDirPath();
    QString dataFolder;
    QString company;
    QString file;
    QStringList numbers;
    bool ok = true;
};

Arguments parse(const QStringList &args)
{
    Arguments a;
    const int at = commandIndex(args);
    a.offers = args.value(at) == QLatin1String("offer");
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
        else if (arg.startsWith(QLatin1Char('-')))
            a.ok = false;
        else if (a.file.isEmpty())
            a.file = arg;
        else if (a.offers)
            a.numbers << arg;
        else
            a.ok = false;
    }
    if (a.file.isEmpty())
        a.ok = false;
    return a;
}

void finish(Session &s)
{
    s.company.close();
    s.global.close();
}

// The offers to export, or nullopt (with the message given) when one of them does not exist.
std::optional<QList<qint64>> offerIds(Session &s, const QStringList &numbers)
{
    QList<qint64> ids;
    if (numbers.isEmpty()) {
        QList<qint64> list;
        if (!offers::loadOfferIds(s.company, offers::ListScope{}, QStringLiteral("DOKLAD"), list)) {
            s.prompter.error(QStringLiteral("Seznam nabídek nelze načíst."));
            return std::nullopt;
        }
        return output::offerExportOrder(list, 0);
    }
    for (const QString &n : numbers) {
        const qint64 id = output::offerIdByNumber(s, n);
        if (id <= 0) {
            s.prompter.error(QStringLiteral("Nabídka ") + n + QStringLiteral(" neexistuje."));
            return std::nullopt;
        }
        ids << id;
    }
    return ids;
}

} // namespace

bool isXmlExportCommand(const QStringList &args) { return commandIndex(args) >= 0; }

int runXmlExportCommand(const QStringList &args)
{
    const Arguments a = parse(args);
    if (!a.ok) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(kUsage));
        return 2;
    }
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
    output::XmlExportChoices target;
    target.file = QFileInfo(a.file).absoluteFilePath();
    if (!output::checkXmlExportTarget(target, prompter)) {
        finish(s);
        return 1;
    }
    bool ok = false;
    QString error;
    if (a.offers) {
        const std::optional<QList<qint64>> ids = offerIds(s, a.numbers);
        ok = ids && output::exportOffersXml(s, *ids, target.file, QDateTime::currentDateTime(), &error);
    } else {
        addressbook::ListOrder order;
        if (!addressbook::loadListOrder(s, s.userSettings.adresarSort, order))
            s.prompter.error(QStringLiteral("Adresář firem nelze načíst."));
        else
            ok = output::exportAddressesXml(s, order.ids, target.file, QDateTime::currentDateTime(), &error);
    }
    if (!ok && !error.isEmpty())
        prompter.error(output::xmlWriteErrorText(error));
    finish(s);
    if (!ok)
        return 1;
    out(target.file);
    return 0;
}

} // namespace cli
