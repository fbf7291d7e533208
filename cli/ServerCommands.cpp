/*
 * Implements the "server" subcommands. init prepares the server database and creates the Global
 * and DEMO schemas when they are missing. push copies a database file from the data folder into
 * its server schema, and pull copies a schema back into a file. runServerCommand parses the
 * arguments once, builds a Session with a console prompter and silent progress, sets its folders
 * and then dispatches on the subcommand word. Every path reads the connection through
 * serverSettings, which installs the password callback before any server database is opened.
 */
#include "cli/ServerCommands.h"

#include "app/startup/Startup.h"
#include "cli/CliSupport.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/CompanyDatabase.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerCopy.h"
#include "core/db/ServerSchema.h"
#include "core/fs/Paths.h"
#include "core/ini/IniFile.h"

#include <QFileInfo>


namespace cli {

namespace {

const QString kUsage = QStringLiteral(
    "Použití:\n"
    "  kvindal-cli server init\n"
    "  kvindal-cli server push --company NAZEV | --global [--replace]\n"
    "  kvindal-cli server pull --company NAZEV | --global [--replace]\n"
    "Společné volby: --program-folder SLOZKA, --data-folder SLOZKA");

// Returns the index only when the first word found by ArgumentWalk::firstWord, which skips the
// common valued options, is "server". Any other first word gives -1, which isServerCommand turns
// into false.
int serverIndex(const QStringList &args)
{
    const int at = ArgumentWalk::firstWord(args, commonValuedOptions());
    return args.value(at) == QLatin1String("server") ? at : -1;
}

struct Arguments {
    QString sub;
    CommonOptions common;
    bool replace = false;
    bool global = false;
    bool ok = true;
};

// The subcommand is the word right after "server", and the walk starts two words past it, so
// neither word is read as an option. --replace and --global are accepted only for push and pull,
// and only without a value. Anything else that takeCommon does not take fails the walk.
Arguments parse(const QStringList &args)
{
    Arguments a;
    const int at = serverIndex(args);
    a.sub = args.value(at + 1);
    const bool copy = a.sub == QLatin1String("push") || a.sub == QLatin1String("pull");
    ArgumentWalk w(args, at, 2);
    while (w.next()) {
        if (w.takeCommon(a.common, copy))
            continue;
        if (copy && w.name() == QLatin1String("--replace") && !w.hasValue())
            a.replace = true;
        else if (copy && w.name() == QLatin1String("--global") && !w.hasValue())
            a.global = true;
        else
            w.fail();
    }
    // A copy names one database: a company, or the global one.
    a.ok = w.ok() && (a.sub == QLatin1String("init") || (copy && a.common.company.has_value() != a.global));
    return a;
}

// The server of Run.ini's [SERVER] section, its password asked on the terminal when needed;
// false (with the message shown) when there is none.
bool serverSettings(Session &s, ServerConnection &connection)
{
    IniFile ini;
    // Run.ini is looked up in the program folder regardless of letter case. A missing or
    // unreadable file ends here, and the message carries the path that was tried.
    const QString iniPath = Paths::findNoCase(s.programFolder, QStringLiteral("Run.ini"));
    if (!ini.load(iniPath)) {
        s.prompter.error(QStringLiteral("Soubor s nastavením programu ") + iniPath + QStringLiteral(" nelze přečíst."));
        return false;
    }
    // isSet decides whether a server is configured at all; when it is not, the message points at
    // the Database key of [SERVER].
    connection = ServerConnection::fromIni(ini);
    if (!connection.isSet()) {
        s.prompter.error(QStringLiteral("V souboru ") + iniPath
                         + QStringLiteral(" není nastaven databázový server (oddíl [SERVER], klíč Database)."));
        return false;
    }
    Prompter *prompter = &s.prompter;  // on the terminal without echo
    // The lambda keeps a pointer to the session's prompter, so every password request of this
    // connection goes to that prompter; the Session must still exist whenever the connection asks.
    connection.askPassword = [prompter](QString &password) {
        return prompter->password(QString(), QStringLiteral("Heslo k databázovému serveru:"), password);
    };
    return true;
}

int serverInit(Session &s)
{
    ServerConnection connection;
    if (!serverSettings(s, connection))
        return 1;
    // The session's aux database becomes the server connection. It is opened and prepared before
    // the schema loop, and a failure in either step returns 1 before any schema is touched.
    useServer(s, &connection);
    Database &server = s.aux;
    if (!openServerDatabase(server)) {
        s.prompter.error(server.lastError());
        return 1;
    }
    QString error;
    if (!prepareServer(server, &error)) {
        s.prompter.error(QStringLiteral("Databázový server nelze připravit: ") + error);
        return 1;
    }
    out(QStringLiteral("Server: řazení czech, funkce CZFOLD, tabulky zámků a razítek připraveny"));
    // Each schema is created from its template only when serverSchemaExists reports it missing, so
    // a second init reports both as already present and changes nothing. A failed creation returns
    // 1 and leaves any schema created earlier in place.
    const struct {
        const char *name;
        const char *templ;
    } schemas[] = {{"Global", "Res/0002.res"}, {"DEMO", "Res/0003.res"}};
    for (const auto &one : schemas) {
        const QString name = QLatin1String(one.name);
        if (serverSchemaExists(server, name)) {
            out(serverSchemaName(name) + QStringLiteral(": již existuje, ponecháno beze změny"));
            continue;
        }
        const QString templ = Paths::findNoCase(s.programFolder, QLatin1String(one.templ));
        if (!createServerSchema(server, templ, name, &error)) {
            s.prompter.error(QStringLiteral("Schéma ") + serverSchemaName(name) + QStringLiteral(" nelze vytvořit: ") + error);
            return 1;
        }
        out(serverSchemaName(name) + QStringLiteral(": vytvořeno"));
    }
    server.close();
    return 0;
}

// push: a database file of the data folder (a company's, or Global.MDB with global) into its
// schema on the server; pull the other way.
int copyDatabase(Session &s, const QString &company, bool global, bool push, bool replace)
{
    // The global copy needs no company name. Otherwise the name is checked before the
    // configuration or the server is touched, so a bad name fails with exit 1 straight away.
    if (!global && !isValidCompanyName(company)) {
        s.prompter.error(invalidCompanyNameText(company));
        return 1;
    }
    if (!inspectConfiguration(s))
        return 1;
    ServerConnection connection;
    if (!serverSettings(s, connection))
        return 1;
    Database server(QStringLiteral("server-copy"));
    server.setPrompter(&s.prompter);
    setServerMode(server, &connection);
    if (!openServerDatabase(server)) {
        s.prompter.error(server.lastError());
        return 1;
    }
    // Global goes through serverSchemaName just as a company name does. existing is the global
    // file's path or the company's path in the data folder.
    const QString name = global ? QStringLiteral("Global") : company;
    // "Firma X" / "globální databáze", in the two cases the messages need.
    const QString what = global ? QStringLiteral("Globální databáze") : QStringLiteral("Firma ") + name;
    const QString whom = global ? QStringLiteral("globální databázi") : QStringLiteral("firmu ") + name;
    const QString schema = serverSchemaName(name);
    const QString existing = global ? s.globalPath() : s.companyPath(name);
    ServerCopyOptions options;
    options.replace = replace;
    // The copy reports to the session's progress. Its cancel flag is cleared first, so an earlier
    // cancel cannot stop this copy.
    options.progress = &s.progress;
    s.progress.clearCancel();
    QString error;
    if (push) {
        // Push needs the file to exist. Without --replace it also refuses a schema that already
        // exists; with --replace, the handling of that schema is left to copyFileToServer through
        // options.replace.
        if (!QFileInfo(existing).isFile()) {
            s.prompter.error(what + QStringLiteral(" v datové složce ") + s.dataFolder + QStringLiteral(" neexistuje."));
            return 1;
        }
        if (!replace && serverSchemaExists(server, name)) {
            s.prompter.error(what + QStringLiteral(" na serveru již existuje (schéma ") + schema
                             + QStringLiteral("). Chcete-li ji nahradit kopií ze složky, použijte volbu --replace."));
            return 1;
        }
        // The temporary folder is made before the progress scope starts. An empty path means the
        // folder could not be made, and that is reported instead of a copy error.
        const QString work = makeTempFolder();
        ProgressScope working(s.progress, QStringLiteral("Probíhá kopírování na server: ") + whom
                                              + QStringLiteral("\nprosím čekejte..."), true);
        // The name given to the server is the file's completeBaseName: "X.MDB" gives "X".
        if (work.isEmpty() || !copyFileToServer(server, existing, QFileInfo(existing).completeBaseName(), work, options, &error)) {
            s.prompter.error(QStringLiteral("Nelze zkopírovat na server ") + whom + QStringLiteral(": ")
                             + (work.isEmpty() ? QStringLiteral("nelze vytvořit dočasnou složku.") : error));
            return 1;
        }
        out(what + QStringLiteral(" zkopírována na server (schéma ") + schema
            + QStringLiteral("), počty řádků a součty souhlasí."));
        return 0;
    }
    // Pull first requires the schema to exist on the server.
    if (!serverSchemaExists(server, name)) {
        s.prompter.error(what + QStringLiteral(" na serveru neexistuje (schéma ") + schema + QStringLiteral(")."));
        return 1;
    }
    // The target is the existing file when there is one. Otherwise it is the data folder joined
    // directly with the name: for name "X" and no file, it is dataFolder + "X.MDB".
    const QString target = QFileInfo::exists(existing) ? existing : s.dataFolder + name + QStringLiteral(".MDB");
    if (!replace && QFileInfo::exists(target)) {
        s.prompter.error(QStringLiteral("Soubor ") + target
                         + QStringLiteral(" již existuje. Chcete-li ho nahradit kopií ze serveru, použijte volbu --replace."));
        return 1;
    }
    // The new file is built from a template found case-insensitively in the program folder:
    // Res/0002.res for Global, Res/0001.res for a company.
    const QString templ =
        Paths::findNoCase(s.programFolder, global ? QStringLiteral("Res/0002.res") : QStringLiteral("Res/0001.res"));
    ProgressScope working(s.progress, QStringLiteral("Probíhá kopírování ze serveru: ") + whom
                                          + QStringLiteral("\nprosím čekejte..."), true);
    if (!copyServerToFile(server, name, templ, target, options, &error)) {
        s.prompter.error(QStringLiteral("Nelze zkopírovat ze serveru ") + whom + QStringLiteral(": ") + error);
        return 1;
    }
    out(what + QStringLiteral(" zkopírována ze serveru do souboru ") + target
        + QStringLiteral(", počty řádků a součty souhlasí."));
    return 0;
}

} // namespace

bool isServerCommand(const QStringList &args) { return serverIndex(args) >= 0; }

// A bad command line prints the usage and returns 2 before any Session exists. Because parse
// accepts only init, push and pull, everything that is not init is a copy, and a word other than
// "push" means pull. A missing company becomes an empty string, which copyDatabase does not check
// when global is set.
int runServerCommand(const QStringList &args)
{
    const Arguments a = parse(args);
    if (!a.ok) {
        err(kUsage);
        return 2;
    }
    ConsolePrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);
    setFolders(s, a.common);
    if (a.sub == QLatin1String("init"))
        return serverInit(s);
    return copyDatabase(s, a.common.company.value_or(QString()), a.global, a.sub == QLatin1String("push"), a.replace);
}

} // namespace cli
