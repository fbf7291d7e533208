#include "cli/ServerCommands.h"

#include "app/startup/Startup.h"
#include "cli/CliSupport.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerSchema.h"
#include "core/fs/Paths.h"
#include "core/ini/IniFile.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace cli {

bool isServerCommand(const QStringList &args)
{
    return args.value(0) == QLatin1String("server");
}

bool askPasswordOnTerminal(QString &password)
{
    if (!isatty(STDIN_FILENO))
        return false;
    std::fputs("Heslo k databázovému serveru: ", stderr);
    std::fflush(stderr);
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    char buffer[1024];
    const bool read = std::fgets(buffer, sizeof buffer, stdin) != nullptr;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
    if (!read)
        return false;
    password = QString::fromUtf8(buffer).chopped(QByteArray(buffer).endsWith('\n') ? 1 : 0);
    return true;
}

namespace {

int serverInit(Session &s)
{
    IniFile ini;
    const QString iniPath = Paths::findNoCase(s.programFolder, QStringLiteral("Run.ini"));
    if (!ini.load(iniPath)) {
        s.prompter.error(QStringLiteral("Soubor s nastavením programu ") + iniPath + QStringLiteral(" nelze přečíst."));
        return 1;
    }
    ServerConnection connection = ServerConnection::fromIni(ini);
    if (!connection.isSet()) {
        s.prompter.error(QStringLiteral("V souboru ") + iniPath
                         + QStringLiteral(" není nastaven databázový server (oddíl [SERVER], klíč Database)."));
        return 1;
    }
    connection.askPassword = askPasswordOnTerminal;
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

} // namespace

int runServerCommand(Session &s, const QStringList &args)
{
    if (args.value(1) == QLatin1String("init") && args.size() == 2)
        return serverInit(s);
    s.prompter.error(QStringLiteral("Použití: kvindal-cli [--program-folder DIR] server init"));
    return 2;
}

} // namespace cli
