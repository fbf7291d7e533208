// kvindal-cli [--program-folder DIR] [--data-folder DIR] COMMAND
//   init   prepare a data folder from the templates as a first start with the local choice would,
//          and record it in Run.ini; with --data-folder that folder is set up completely
//   info   the data folder and its companies with their names and structure versions (changes
//          nothing)
//   company list
//          the companies of the data folder as the company list shows them (changes nothing)
//   company add NAME
//          a new company from the empty-company template, as "Přidat novou firmu" makes it, named NAME
//   pricelist stats [--company NAME]
//          the numbers of sheets, groups and items of a company's price list (the current company
//          of Run.ini unless named)
//   offer pdf <Doklad> <file.pdf> [--report NAME] [--company NAME]
//          the offer's PDF through the report runner, as "Tisk" > PDF would make it
//   offer mail <Doklad> --to ADDRESS [--documents] [--report NAME] [--company NAME]
//              [--smtp [--profile KONFIGURACE]]
//          the offer's PDF (and with --documents its linked documents) handed to the desktop mail
//          program through xdg-email, as the e-mail line of "Tisk" does; nothing is sent by itself.
//          With --smtp it is sent at once over the SMTP server of the user's e-mail settings (of
//          the profile named, else of the program without users); the password comes from the
//          desktop's keyring, else it is read from the terminal (not shown) or from standard input
//   offer stats [--from DATE] [--to DATE] [--customer ICO] [--format csv|json] [--company NAME]
//          the per-month figures of "Statistika nabídek" (see cli/OfferStats.h)
//   pricelist reprice [--sheet S] [--group G] [--rate N] [settings...]
//          the repricing of the price list (see cli/PriceListReprice.h; --help lists its options)
//   pricelist export FILE.xlsx [--template NAME] [--sheet S ...] [--dealer LEVEL ...]
//          the price list as a workbook (see cli/PriceListExport.h; --help lists its options)
//   pricelist pdf FILE.pdf [--report NAME] [--sheet S ...] [--group N ...] [--dealer LEVEL ...]
//          the price list as a PDF through the report runner (see cli/PriceListPdf.h)
//   server init|push|pull        see cli/ServerCommands.h
//   backup create|list|restore   see cli/BackupCommands.h
//   transfer export|import       see cli/TransferCommands.h
//   offer xml | address xml      see cli/XmlExportCommands.h
#include "app/startup/Startup.h"
#include "cli/BackupCommands.h"
#include "cli/CliSupport.h"
#include "cli/PriceListExport.h"
#include "cli/PriceListPdf.h"
#include "cli/OfferStats.h"
#include "cli/PriceListReprice.h"
#include "cli/ServerCommands.h"
#include "cli/ImportCommands.h"
#include "cli/TransferCommands.h"
#include "cli/XmlExportCommands.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/companies/CompanyList.h"
#include "core/db/CompanyDatabase.h"
#include "core/db/DatabaseCheck.h"
#include "core/db/ServerConnection.h"
#include "core/locks/StationLocks.h"
#include "core/fs/FileLock.h"
#include "core/fs/Paths.h"
#include "output/MailSecrets.h"
#include "output/OfferMail.h"
#include "output/SmtpClient.h"
#include "output/ReportRun.h"
#include "pricelist/SheetsAndGroups.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

using cli::CliStartupUi;
using cli::companyNamed;
using cli::out;


int init(Session &s)
{
    if (!s.dataFolder.isEmpty() && !QDir().mkpath(s.dataFolder)) {
        s.prompter.error(QStringLiteral("Chyba : nelze vytvořit adresář ") + s.dataFolder);
        return 1;
    }
    CliStartupUi ui(true);
    if (!startProgram(s, ui))
        return 1;
    if (!exitProgram(s))
        return 1;
    out(QStringLiteral("Datová složka: ") + s.dataFolder);
    return 0;
}

// Version and name of one database, read without changing it; a damaged or foreign file says why.
QString describe(Session &s, const QString &path, bool company)
{
    const DatabaseCheck check = checkDatabase(path, company ? DatabaseKind::Company : DatabaseKind::Global);
    switch (check.state) {
    case DatabaseCheck::State::Damaged: return QStringLiteral("poškozená databáze: ") + check.reason;
    case DatabaseCheck::State::Foreign: return QStringLiteral("není databází programu: ") + check.reason;
    case DatabaseCheck::State::Unreadable: return QStringLiteral("nelze číst: ") + check.reason;
    case DatabaseCheck::State::Sound: break;
    }
    QString text = QStringLiteral("verze ") + QString::number(check.version);
    if (company && s.aux.open(path, Database::OpenMode::ReadOnly)) {  // nor its journal mode
        text += QStringLiteral(", ") + s.aux.scalar(QStringLiteral("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1")).toString();
        s.aux.close();
    }
    return text;
}

int info(Session &s)
{
    if (!inspectConfiguration(s))
        return 1;
    out(QStringLiteral("Datová složka: ") + s.dataFolder);
    out(QStringLiteral("Aktuální firma: ") + s.companyName);
    if (QFileInfo::exists(s.globalPath()))
        out(QStringLiteral("Global.MDB: ") + describe(s, s.globalPath(), false));
    else
        out(QStringLiteral("Global.MDB: chybí"));
    for (const QString &name : companyDatabaseNames(s.dataFolder))
        out(name + QStringLiteral(": ") + describe(s, s.companyPath(name), true));
    return 0;
}

// In server mode (Run.ini's [SERVER]) the companies are the server's schemas: the session goes
// onto the server and its global connection is opened there, without login or upgrade, as the
// files are read here. True with files.
bool reachCompanies(Session &s)
{
    const std::shared_ptr<ServerConnection> server = readServerSettings(s);
    if (!server)
        return true;
    useServer(s, server);
    // The station's own lock files of server mode live in its working folder.
    if (s.tempFolder.isEmpty())
        s.tempFolder = makeTempFolder();
    if (s.global.open(s.globalPath()))
        return true;
    s.prompter.error(QStringLiteral("Při pokusu o připojení hlavní databáze došlo k následující chybě:\n\n")
                     + s.global.lastError());
    return false;
}

// The company list as the window shows it: name and database file, the current company marked.
int companyList(Session &s)
{
    if (!inspectConfiguration(s) || !reachCompanies(s))
        return 1;
    QStringList unreadable;
    const QString current = s.companyName.toUpper() + QStringLiteral(".MDB");
    s.companyName.clear();  // no company is open here: every name is read from its file
    const QList<CompanyEntry> list = loadCompanyList(s, &unreadable);
    for (const CompanyEntry &e : list)
        out(e.soubor + QLatin1Char('\t') + e.nazev + (e.soubor == current ? QStringLiteral("\t(aktuální)") : QString()));
    // The window leaves such files out without a word; here they are named.
    for (const QString &file : unreadable)
        s.prompter.warning(QStringLiteral("Soubor ") + file + QStringLiteral(" nelze načíst jako firmu: ")
                           + describe(s, s.dataFolder + file, true));
    return 0;
}

// "Přidat novou firmu" without windows: the command is the answer to its question; the same
// template, file name choice and messages. The company named NAME is initialised as the program
// initialises a new company; the current company of Run.ini stays.
int companyAdd(Session &s, const QString &name)
{
    const QString title = name.trimmed();
    if (title.isEmpty()) {
        s.prompter.error(QStringLiteral("Použití: kvindal-cli company add NÁZEV"));
        return 2;
    }
    if (title.size() > 255) {
        s.prompter.error(QStringLiteral("Název firmy může mít nejvýše 255 znaků."));
        return 2;
    }
    if (!inspectConfiguration(s) || !reachCompanies(s))
        return 1;
    const QString marker = s.lockFolder + QStringLiteral("~program.lck");
    if (serverOf(s.global) ? lockHeld(s, marker) : FileLock::isHeldElsewhere(marker)) {
        s.prompter.warning(QStringLiteral(
            "Na některé stanici v síti nyní probíhá operace, která vyžaduje jedinečný přístup (např. zálohování). "
            "Počkejte na dokončení a zkuste program znovu spustit."));
        return 1;
    }
    const QString current = s.companyName;
    const std::optional<CompanyEntry> entry = createCompanyFile(s);
    if (!entry)
        return 1;
    const bool opened = openCompanyFromList(s, *entry, title);
    s.company.close();
    s.companyName = current;
    if (!opened)
        return 1;
    out(QStringLiteral("Nová firma: ") + entry->soubor + QLatin1Char('\t') + title);
    return 0;
}

int priceListStats(Session &s, const QString &company)
{
    if (!inspectConfiguration(s))
        return 1;
    const QString wanted = company.isEmpty() ? s.companyName : company;
    const QString name = companyNamed(s, wanted);
    if (name.isEmpty()) {
        s.prompter.error(QStringLiteral("Nelze otevřít firmu ") + wanted);
        return 1;
    }
    const QString path = s.companyPath(name);
    const DatabaseCheck check = checkDatabase(path, DatabaseKind::Company);
    if (!check.sound()) {
        s.prompter.error(damagedDatabaseText(path, check));
        return 1;
    }
    if (!s.aux.open(path)) {
        s.prompter.error(openFailureText(path, DatabaseKind::Company));
        return 1;
    }
    const pricelist::PriceListCounts counts = pricelist::priceListCounts(s.aux);
    s.aux.close();
    if (!counts.complete) {
        s.prompter.error(damagedDatabaseText(path, DatabaseCheck::damaged(QStringLiteral("ceník v ní nelze přečíst"))));
        return 1;
    }
    out(QStringLiteral("Firma: ") + name);
    out(QStringLiteral("Listy: %1").arg(counts.sheets));
    out(QStringLiteral("Skupiny: %1").arg(counts.groups));
    out(QStringLiteral("Položky: %1").arg(counts.items));
    return 0;
}

// Runs without windows as the user of a program without users: whoever may run this may read the
// database files anyway.
int offerPdf(Session &s, const QString &doklad, const QString &file, const QString &report, const cli::CommonOptions &where)
{
    if (doklad.isEmpty() || file.isEmpty()) {
        s.prompter.error(QStringLiteral("Použití: kvindal-cli offer pdf <Doklad> <soubor.pdf> [--report NAZEV]"));
        return 2;
    }
    if (!cli::startCommand(s, where))
        return 1;
    const qint64 id = output::offerIdByNumber(s, doklad);
    if (id <= 0) {
        s.prompter.error(QStringLiteral("Nabídka ") + doklad + QStringLiteral(" neexistuje."));
        return cli::endCommand(s, 1);
    }
    const bool ok = output::exportOfferPdf(s, id, QFileInfo(file).absoluteFilePath(),
                                           report.isEmpty() ? QStringLiteral("_NABKSP") : report);
    cli::endCommand(s, 0);
    if (ok)
        out(QFileInfo(file).absoluteFilePath());
    return ok ? 0 : 1;
}

// The SMTP password when the keyring has none: from the terminal without echo, or the first line
// of standard input for scripts. Never an option or a variable, which other users could see.
std::optional<QString> readPassword(const QString &prompt)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fputs(" ", stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    if (!got)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// The hand-off to the mail program without any window: the address comes from --to, a missing
// document stops the hand-off (questions are answered No), and the offer is not marked as sent.
// With smtp the message is sent over the SMTP server of the profile's e-mail settings.
int offerMail(Session &s, const QString &doklad, const QString &to, bool documents, const QString &report,
              const cli::CommonOptions &where, bool smtp, const QString &profile)
{
    if (doklad.isEmpty() || to.isEmpty()) {
        s.prompter.error(QStringLiteral("Použití: kvindal-cli offer mail <Doklad> --to ADRESA [--documents] [--report NAZEV] "
                                        "[--smtp [--profile KONFIGURACE]]"));
        return 2;
    }
    if (!output::isPlainMailAddress(to)) {
        s.prompter.error(output::kInvalidMailAddress);
        return 2;
    }
    if (!cli::startCommand(s, where))
        return 1;
    const qint64 id = output::offerIdByNumber(s, doklad);
    if (id <= 0) {
        s.prompter.error(QStringLiteral("Nabídka ") + doklad + QStringLiteral(" neexistuje."));
        return cli::endCommand(s, 1);
    }
    const QString soubor = report.isEmpty() ? QStringLiteral("_NABKSP") : report;
    output::ReportRow row{soubor.startsWith(QLatin1Char('_')), soubor, soubor, QString(), output::KindNabidka};
    for (const output::ReportRow &r : output::reportCatalogue(s, output::ModuleNabidky))
        if (r.Soubor.compare(soubor, Qt::CaseInsensitive) == 0)
            row = r;
    output::PrintSource source;
    source.offerId = id;
    source.offerIds = {id};
    output::XdgEmailHandOff desktop;
    std::optional<output::SmtpHandOff> direct;
    if (smtp) {
        s.user.konfigurace = profile;
        output::SmtpSettings settings = output::loadSmtpSettings(s);
        settings.enabled = true;
        direct.emplace(s, settings, output::programSecrets(), readPassword);
    }
    output::MailHandOff &handOff = direct ? static_cast<output::MailHandOff &>(*direct) : desktop;
    const output::MailOutcome outcome = output::sendOfferByMail(
        s, source, row, handOff, [&](const QString &) { return std::optional<output::MailDetails>({to, documents}); });
    cli::endCommand(s, 0);
    if (outcome.handedOver && direct)
        out(QStringLiteral("Nabídka ") + doklad + QStringLiteral(" odeslána přes server SMTP na adresu ") + to.trimmed()
            + QLatin1Char('.'));
    else if (outcome.handedOver)
        out(QStringLiteral("Nabídka ") + doklad + QStringLiteral(" předána poštovnímu programu (") + to.trimmed()
            + QStringLiteral("); odeslání je na uživateli."));
    return outcome.handedOver ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvindal-cli"));
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));  // as the desktop program
    // "pricelist reprice", "pricelist export", "pricelist pdf", "server" and "backup" have options of their own.
    if (cli::isPriceListReprice(app.arguments()))
        return cli::priceListReprice(app.arguments());
    if (cli::isPriceListExport(app.arguments()))
        return cli::priceListExport(app.arguments());
    if (cli::isPriceListPdf(app.arguments()))
        return cli::priceListPdf(app.arguments());
    if (cli::isServerCommand(app.arguments().mid(1)))
        return cli::runServerCommand(app.arguments().mid(1));
    if (cli::isBackupCommand(app.arguments().mid(1)))
        return cli::runBackupCommand(app.arguments().mid(1));
    if (cli::isImportCommand(app.arguments()))
        return cli::runImportCommand(app.arguments());
    if (cli::isTransferCommand(app.arguments().mid(1)))
        return cli::runTransferCommand(app.arguments().mid(1));
    if (cli::isXmlExportCommand(app.arguments().mid(1)))
        return cli::runXmlExportCommand(app.arguments().mid(1));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kvindal bez oken: init, info, company list, company add, pricelist stats, offer pdf, offer stats"));
    parser.addHelpOption();
    const cli::CommonParserOptions common(parser);
    QCommandLineOption report(QStringLiteral("report"), QStringLiteral("Tisková sestava (jinak _NABKSP)."),
                              QStringLiteral("NAME"));
    parser.addOption(report);
    // --to: the address of "offer mail", the last issue date of "offer stats".
    QCommandLineOption mailTo(QStringLiteral("to"), QStringLiteral("E-mailová adresa (offer mail), datum vystavení do (offer stats)."),
                              QStringLiteral("ADDRESS|DATE"));
    QCommandLineOption mailDocuments(QStringLiteral("documents"), QStringLiteral("Připojit i dokumenty z nabídky (offer mail)."));
    QCommandLineOption mailSmtp(QStringLiteral("smtp"), QStringLiteral("Odeslat přímo přes server SMTP z nastavení e-mailu (offer mail)."));
    QCommandLineOption mailProfile(QStringLiteral("profile"),
                                   QStringLiteral("Uživatelský profil (Konfigurace), jehož nastavení SMTP se použije (offer mail --smtp)."),
                                   QStringLiteral("KONFIGURACE"));
    parser.addOption(mailTo);
    parser.addOption(mailDocuments);
    parser.addOption(mailSmtp);
    parser.addOption(mailProfile);
    QCommandLineOption from(QStringLiteral("from"), QStringLiteral("Statistika od data vystavení (rrrr-mm-dd)."), QStringLiteral("DATE"));
    QCommandLineOption customer(QStringLiteral("customer"), QStringLiteral("Statistika jednoho odběratele podle IČO."),
                                QStringLiteral("ICO"));
    QCommandLineOption format(QStringLiteral("format"), QStringLiteral("Výstup statistiky: csv nebo json."),
                              QStringLiteral("FORMAT"));
    parser.addOptions({from, customer, format});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init | info | server init | company list | company add <NÁZEV> | pricelist stats | offer pdf <Doklad> <soubor.pdf> | offer mail <Doklad> --to ADRESA [--smtp] | offer stats | import run --definition ID|NÁZEV"));
    parser.process(app);

    ConsolePrompter prompter;
    SilentProgress progress;
    Session session(prompter, progress);
    cli::CommonOptions where = common.values();
    if (where.company && where.company->isEmpty())
        where.company.reset();  // --company "" names no company: the current one of Run.ini
    cli::setFolders(session, where);

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    if (command == QLatin1String("init"))
        return init(session);
    if (command == QLatin1String("info"))
        return info(session);
    if (command == QLatin1String("company") && args.value(1) == QLatin1String("list") && args.size() == 2)
        return companyList(session);
    if (command == QLatin1String("company") && args.value(1) == QLatin1String("add") && args.size() == 3)
        return companyAdd(session, args.value(2));
    if (command == QLatin1String("pricelist") && args.value(1) == QLatin1String("stats"))
        return priceListStats(session, where.company.value_or(QString()));
    if (command == QLatin1String("offer") && args.value(1) == QLatin1String("stats") && args.size() == 2)
        return cli::offerStats(session, {parser.value(from), parser.value(mailTo), parser.value(customer),
                                         parser.value(format), where});
    if (command == QLatin1String("offer") && args.value(1) == QLatin1String("pdf"))
        return offerPdf(session, args.value(2), args.value(3), parser.value(report), where);
    if (command == QLatin1String("offer") && args.value(1) == QLatin1String("mail") && args.size() == 3)
        return offerMail(session, args.value(2), parser.value(mailTo), parser.isSet(mailDocuments), parser.value(report),
                         where, parser.isSet(mailSmtp), parser.value(mailProfile));
    parser.showHelp(2);
}
