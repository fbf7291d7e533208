/*
 * Implements the XML exports of offers and of the address book on the command line. commandIndex
 * recognises "offer xml" or "address xml" after the common options, and parse takes the file plus,
 * for offers, the offer numbers. runXmlExportCommand then starts the session, checks the target
 * file through the prompter, works out the ids to export and writes them. Failures are reported
 * through the prompter; the written path is printed only on success, after endCommand.
 */
#include "cli/XmlExportCommands.h"
#include "cli/CliSupport.h"

#include "addressbook/AddressBook.h"
#include "app/startup/Startup.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "offers/OfferList.h"
#include "output/ReportRun.h"
#include "output/XmlExport.h"

#include <QDateTime>
#include <QFileInfo>

namespace cli {

namespace {

const QString kUsage = QStringLiteral(
    "Použití:\n"
    "  kvindal-cli offer xml SOUBOR.xml [NB00001 ...] [--company NAZEV]\n"
    "  kvindal-cli address xml SOUBOR.xml [--company NAZEV]\n"
    "Bez čísel nabídek se exportují všechny nabídky seznamu.\n"
    "Společné volby: --program-folder SLOZKA, --data-folder SLOZKA");

// Index of the command word ("offer" or "address" followed by "xml"), -1 when there is none.
int commandIndex(const QStringList &args)
{
    const int at = ArgumentWalk::firstWord(args, commonValuedOptions());
    return (args.value(at) == QLatin1String("offer") || args.value(at) == QLatin1String("address"))
                   && args.value(at + 1) == QLatin1String("xml")
               ? at
               : -1;
}

struct Arguments {
    bool offers = true;
    CommonOptions common;
    QString file;
    QStringList numbers;
    bool ok = true;
};

Arguments parse(const QStringList &args)
{
    Arguments a;
    const int at = commandIndex(args);
    a.offers = args.value(at) == QLatin1String("offer");
    ArgumentWalk w(args, at, 2);
    while (w.next()) {
        const QString &arg = w.name();
        if (w.takeCommon(a.common))
            continue;
        // Any option that takeCommon does not take fails the walk. The first plain word is the
        // file; later words are offer numbers for "offer" and fail the walk for "address".
        if (w.isOption())
            w.fail();
        else if (a.file.isEmpty())
            a.file = arg;
        else if (a.offers)
            a.numbers << arg;
        else
            w.fail();
    }
    a.ok = w.ok() && !a.file.isEmpty();
    return a;
}

// The offers to export, or nullopt (with the message given) when one of them does not exist.
std::optional<QList<qint64>> offerIds(Session &s, const QStringList &numbers)
{
    QList<qint64> ids;
    // Without numbers, every offer id of the unrestricted list is loaded by DOKLAD and then passed
    // through offerExportOrder with 0 as its second argument.
    if (numbers.isEmpty()) {
        QList<qint64> list;
        if (!offers::loadOfferIds(s.company, offers::ListScope{}, QStringLiteral("DOKLAD"), list)) {
            s.prompter.error(QStringLiteral("Seznam nabídek nelze načíst."));
            return std::nullopt;
        }
        return output::offerExportOrder(list, 0);
    }
    // Numbers are resolved in the order given, and a repeated number is exported twice. The first
    // unknown number (an id of 0 or less) gives its message and returns nullopt, so nothing is
    // written.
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
        err(kUsage);
        return 2;
    }
    ConsolePrompter prompter(true);
    SilentProgress progress;
    Session s(prompter, progress);
    if (!startCommand(s, a.common))
        return 1;
    output::XmlExportChoices target;
    target.file = QFileInfo(a.file).absoluteFilePath();
    // checkXmlExportTarget may ask about the target file. The prompter was built with true, which
    // answers such questions with Yes.
    if (!output::checkXmlExportTarget(target, prompter))
        return endCommand(s, 1);
    bool ok = false;
    QString error;
    if (a.offers) {
        const std::optional<QList<qint64>> ids = offerIds(s, a.numbers);
        // When ids is nullopt, ok stays false and error stays empty, so no second message is shown
        // below.
        ok = ids && output::exportOffersXml(s, *ids, target.file, QDateTime::currentDateTime(), &error);
    } else {
        addressbook::ListOrder order;
        // The address list follows the user's adresarSort setting. If it cannot be loaded, this
        // gives its own message and leaves error empty.
        if (!addressbook::loadListOrder(s, s.userSettings.adresarSort, order))
            s.prompter.error(QStringLiteral("Adresář firem nelze načíst."));
        else
            ok = output::exportAddressesXml(s, order.ids, target.file, QDateTime::currentDateTime(), &error);
    }
    // Only errors returned through error get the xmlWriteErrorText message; every earlier failure
    // has already printed its own.
    if (!ok && !error.isEmpty())
        prompter.error(output::xmlWriteErrorText(error));
    // The status comes from endCommand for the export's result, and the file path is printed only
    // after that.
    const int status = endCommand(s, ok ? 0 : 1);
    if (ok)
        out(target.file);
    return status;
}

} // namespace cli
