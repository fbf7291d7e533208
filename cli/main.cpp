// kvindal-cli [--program-folder DIR] [--data-folder DIR] COMMAND
//   init   prepare a data folder from the templates as a first start with the local choice would,
//          and record it in Run.ini
//   info   the data folder and its companies with their names and structure versions
//   pricelist stats [--company NAME]
//          the numbers of sheets, groups and items of a company's price list (the current company
//          of Run.ini unless named)
#include "app/startup/Startup.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/CompanyDatabase.h"
#include "core/fs/Paths.h"
#include "pricelist/SheetsAndGroups.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

class CliStartupUi : public StartupUi
{
public:
    std::optional<QString> chooseDataFolder(const QString &localFolder) override { return localFolder; }
};

void out(const QString &line) { std::printf("%s\n", qUtf8Printable(line)); }

int init(Session &s)
{
    if (!s.dataFolder.isEmpty() && !QDir().mkpath(s.dataFolder)) {
        s.prompter.error(QStringLiteral("Chyba : nelze vytvořit adresář ") + s.dataFolder);
        return 1;
    }
    CliStartupUi ui;
    if (!startProgram(s, ui))
        return 1;
    exitProgram(s);
    out(QStringLiteral("Datová složka: ") + s.dataFolder);
    return 0;
}

// Version and name of one database, read through the auxiliary connection.
QString describe(Session &s, const QString &path, bool company)
{
    if (!s.aux.open(path))
        return QStringLiteral("nelze otevřít: ") + s.aux.lastError();
    const QVariant version = s.aux.scalar(QStringLiteral("SELECT VerID FROM Verze"));
    QString text = QStringLiteral("verze ") + (version.isValid() ? version.toString() : QStringLiteral("?"));
    if (company)
        text += QStringLiteral(", ") + s.aux.scalar(QStringLiteral("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1")).toString();
    s.aux.close();
    return text;
}

int info(Session &s)
{
    CliStartupUi ui;
    if (!readConfiguration(s, ui))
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

int priceListStats(Session &s, const QString &company)
{
    CliStartupUi ui;
    if (!readConfiguration(s, ui))
        return 1;
    // Only a company database of the data folder, whatever the name holds.
    const QString wanted = company.isEmpty() ? s.companyName : company;
    QString name;
    for (const QString &n : companyDatabaseNames(s.dataFolder))
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            name = n;
    if (name.isEmpty() || !s.aux.open(s.companyPath(name))) {
        s.prompter.error(QStringLiteral("Nelze otevřít firmu ") + wanted);
        return 1;
    }
    const pricelist::PriceListCounts counts = pricelist::priceListCounts(s.aux);
    s.aux.close();
    out(QStringLiteral("Firma: ") + name);
    out(QStringLiteral("Listy: %1").arg(counts.sheets));
    out(QStringLiteral("Skupiny: %1").arg(counts.groups));
    out(QStringLiteral("Položky: %1").arg(counts.items));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvindal-cli"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kvindal bez oken: init, info, pricelist stats"));
    parser.addHelpOption();
    QCommandLineOption programFolder(QStringLiteral("program-folder"), QStringLiteral("Složka programu."),
                                     QStringLiteral("DIR"), QCoreApplication::applicationDirPath());
    QCommandLineOption dataFolder(QStringLiteral("data-folder"), QStringLiteral("Datová složka."), QStringLiteral("DIR"));
    QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Firma (jinak aktuální firma z Run.ini)."),
                               QStringLiteral("NAME"));
    parser.addOption(programFolder);
    parser.addOption(dataFolder);
    parser.addOption(company);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init | info | pricelist stats"));
    parser.process(app);

    ConsolePrompter prompter;
    SilentProgress progress;
    Session session(prompter, progress);
    session.programFolder = Paths::withSlash(QDir(parser.value(programFolder)).absolutePath());
    if (parser.isSet(dataFolder))
        session.dataFolder = Paths::withSlash(QDir(parser.value(dataFolder)).absolutePath());

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    if (command == QLatin1String("init"))
        return init(session);
    if (command == QLatin1String("info"))
        return info(session);
    if (command == QLatin1String("pricelist") && args.value(1) == QLatin1String("stats"))
        return priceListStats(session, parser.value(company));
    parser.showHelp(2);
}
