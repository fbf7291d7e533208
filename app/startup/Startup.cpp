#include "app/startup/Startup.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/companies/CompanyList.h"
#include "core/db/CompanyDatabase.h"
#include "core/db/DatabaseCheck.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerSchema.h"
#include "core/db/Upgrade.h"
#include "core/fs/FileLock.h"
#include "core/fs/Paths.h"
#include "core/locks/RecordLock.h"
#include "core/locks/StationLocks.h"
#include "core/ini/IniFile.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPath = QStringLiteral("PATH");
const QString kConfig = QStringLiteral("CONFIG");

QString runIniPath(const Session &s) { return Paths::findNoCase(s.programFolder, QStringLiteral("Run.ini")); }

// DataPath as used: trimmed, '/' for '\\', a relative path taken from the program folder (never
// from the current directory of whoever started the program), with a trailing slash.
QString normalisedFolder(const QString &path, const QString &programFolder)
{
    const QString p = QString(path).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty())
        return {};
    return Paths::withSlash(QDir::cleanPath(QDir(programFolder).absoluteFilePath(p)));
}

QString unreadableIniText(const QString &path)
{
    return QStringLiteral("Soubor s nastavením programu ") + path
        + QStringLiteral(" nelze přečíst (chybí oprávnění ke čtení, nebo nejde o soubor).\n\n"
                         "Opravte jej, nebo jej smažte a datovou složku zadejte znovu. Program bude ukončen.");
}

// Reads the keys of Run.ini into the session; the data folder as recorded (normalised) in dataPath.
// False with a message when the file exists but cannot be read: the program must not go on with
// the defaults, which would set up a new data folder in place of the real one.
bool readRunIni(Session &s, QString &dataPath)
{
    IniFile ini;
    const QString path = runIniPath(s);
    if (!ini.load(path)) {
        s.prompter.error(unreadableIniText(path));
        return false;
    }
    dataPath = normalisedFolder(ini.value(kPath, QStringLiteral("DataPath")), s.programFolder);
    s.companyName = ini.value(kConfig, QStringLiteral("LastDBName"), QStringLiteral("DEMO"));
    s.runPrgFirst = ini.boolValue(kConfig, QStringLiteral("RunPrgFirst"), true);
    s.runPrgSetup = ini.boolValue(kConfig, QStringLiteral("RunPrgSetup"), true);
    s.builderMode = ini.boolValue(kConfig, QStringLiteral("BuilderMode"), false);
    return true;
}

void setFolderNames(Session &s, const QString &dataPath)
{
    s.dataFolder = dataPath;
    s.printFolder = Paths::findNoCase(s.dataFolder, QStringLiteral("PRINT")) + QLatin1Char('/');
    s.lockFolder = Paths::findNoCase(s.dataFolder, QStringLiteral("LOCK")) + QLatin1Char('/');
    s.backupFolder = Paths::findNoCase(s.programFolder, QStringLiteral("ZALOHY")) + QLatin1Char('/');
}

bool makeFolder(Session &s, const QString &path)
{
    if (QDir().mkpath(path))
        return true;
    s.prompter.error(QStringLiteral("Chyba : nelze vytvořit adresář ") + path);
    return false;
}

// Copies a template to its place; both failures end the program.
bool installTemplate(Session &s, const QString &templateName, const QString &target)
{
    const QString source = Paths::findNoCase(s.programFolder, QStringLiteral("Res/") + templateName);
    if (!QFileInfo::exists(source)) {
        s.prompter.error(QStringLiteral("Nebyl nalezen zdrojový soubor ") + source + QStringLiteral(" Proveďte reinstalaci programu!"));
        return false;
    }
    {
        ProgressScope working(s.progress, QStringLiteral("Probíhá dokončení instalace\nprosím čekejte..."));
        Paths::copyFile(source, target);
    }
    if (!QFileInfo::exists(target)) {
        s.prompter.error(QStringLiteral("Při kopírování souboru ") + source + QStringLiteral(" na ") + target
                         + QStringLiteral(" došlo k chybě."));
        return false;
    }
    return true;
}

const QString kMarkerHeldText = QStringLiteral(
    "Na některé stanici v síti nyní probíhá operace, která vyžaduje jedinečný přístup (např. zálohování). "
    "Počkejte na dokončení a zkuste program znovu spustit.");

QString globalConnectionFailedText(const QString &why, bool server)
{
    return QStringLiteral("Při pokusu o připojení hlavní databáze došlo k následující chybě:\n\n") + why
        + (server ? QStringLiteral("\n\nZkontrolujte nastavení databázového serveru v souboru Run.ini (oddíl [SERVER]: "
                                   "Host, Port, Database, User), že je server dostupný a že uživatel smí k databázi "
                                   "přistupovat (balíček libqt6sql6-psql musí být nainstalován).")
                  : QStringLiteral("\n\nZkontrolujte, že je na počítači nainstalována knihovna SQLite 3 a ovladač "
                                   "databází Qt (balíčky libsqlite3-0 a libqt6sql6-sqlite), a že soubor "
                                   "databáze není poškozen."));
}

// A schema made from a program template on the server (the first start on an empty server
// database, the demonstration company); both failures end the program as a failed copy does.
bool installOnServer(Session &s, Database &catalogue, const QString &templateName, const QString &name)
{
    const QString source = Paths::findNoCase(s.programFolder, QStringLiteral("Res/") + templateName);
    if (!QFileInfo::exists(source)) {
        s.prompter.error(QStringLiteral("Nebyl nalezen zdrojový soubor ") + source + QStringLiteral(" Proveďte reinstalaci programu!"));
        return false;
    }
    QString error;
    {
        ProgressScope working(s.progress, QStringLiteral("Probíhá dokončení instalace\nprosím čekejte..."));
        // The collation, CZFOLD() and the shared tables come first on an empty server database.
        if ((name.compare(QStringLiteral("Global"), Qt::CaseInsensitive) != 0 || prepareServer(catalogue, &error))
            && createServerSchema(catalogue, source, name, &error))
            return true;
    }
    // Another station starting at the same moment made it first.
    if (serverSchemaExists(catalogue, name))
        return true;
    s.prompter.error(QStringLiteral("Při vytváření databáze ") + serverDatabaseLabel(name) + QStringLiteral(" ze souboru ")
                     + source + QStringLiteral(" došlo k chybě:\n\n") + error);
    return false;
}

// Server mode up to the open global connection: the server database reached, kv_global made on
// an empty one, its structure checked through the catalogue, the connection opened, and then the
// exclusive-operation marker tested (it lives on the server, so it can be asked only now).
bool connectGlobalOnServer(Session &s)
{
    ServerConnection *server = serverOf(s.global);
    {
        Database catalogue(QStringLiteral("catalogue"));
        setServerMode(catalogue, server);
        if (!openServerDatabase(catalogue)) {
            s.prompter.error(globalConnectionFailedText(catalogue.lastError(), true));
            return false;
        }
        if (!serverSchemaExists(catalogue, QStringLiteral("Global"))
            && !installOnServer(s, catalogue, QStringLiteral("0002.res"), QStringLiteral("Global")))
            return false;
    }
    const DatabaseCheck check = checkDatabase(server, s.globalPath(), DatabaseKind::Global);
    if (!check.sound()) {
        s.prompter.error(check.state == DatabaseCheck::State::Unreadable
                             ? globalConnectionFailedText(check.reason, true)
                             : damagedDatabaseText(server, s.globalPath(), check));
        return false;
    }
    if (!s.global.open(s.globalPath())) {
        s.prompter.error(globalConnectionFailedText(s.global.lastError(), true));
        return false;
    }
    if (lockHeld(s, programLockPath(s))) {
        s.prompter.warning(kMarkerHeldText);
        return false;
    }
    return true;
}

} // namespace

std::shared_ptr<ServerConnection> readServerSettings(Session &s)
{
    IniFile ini;
    if (!ini.load(runIniPath(s)))
        return nullptr;
    auto server = std::make_shared<ServerConnection>(ServerConnection::fromIni(ini));
    if (!server->isSet())
        return nullptr;
    Prompter *prompter = &s.prompter;
    const QString label = QStringLiteral("Heslo uživatele %1 k databázi %2 na serveru %3:")
                              .arg(server->user.isEmpty() ? QStringLiteral("(výchozí)") : server->user, server->database,
                                   server->host.isEmpty() ? QStringLiteral("(místní)") : server->host);
    server->askPassword = [prompter, label](QString &password) {
        return prompter->password(QStringLiteral("Heslo k databázovému serveru"), label, password);
    };
    return server;
}

QString makeTempFolder()
{
    const QString path = Paths::withSlash(QDir::tempPath())
        + QStringLiteral("{0CE02553-C4DF-4F04-BA27-FCA481AFC97F}-") + QString::number(getuid()) + QLatin1Char('/');
    const QByteArray p = QFile::encodeName(path.chopped(1));
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else's folder (or a link planted in a shared /tmp) is never used.
    struct stat st;
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return {};
    if ((st.st_mode & 0777) != 0700 && ::chmod(p.constData(), 0700) != 0)
        return {};
    return path;
}

bool readConfiguration(Session &s, StartupUi &ui)
{
    QString dataPath;
    if (!readRunIni(s, dataPath))
        return false;
    if (!s.dataFolder.isEmpty()) {  // given by the caller (command line)
        const QString given = normalisedFolder(s.dataFolder, s.programFolder);
        // The flags of Run.ini speak of the folder recorded there: a folder set up anew gets
        // everything a first start gives it.
        if (ui.setsUpDataFolder()
            && (given != dataPath || !QFileInfo::exists(Paths::findNoCase(given, QStringLiteral("Global.MDB"))))) {
            s.runPrgFirst = true;
            s.runPrgSetup = true;
        }
        dataPath = given;
    }

    const QString localFolder = s.programFolder + QStringLiteral("DATA/");
    for (;;) {
        if (dataPath.isEmpty()) {
            const std::optional<DataLocation> chosen = ui.chooseDataFolder(localFolder);
            if (!chosen) {
                s.prompter.information(QStringLiteral("Nebyla určena datová složka, program bude ukončen"));
                return false;
            }
            // The server chosen goes into Run.ini now: the start reads it from there.
            IniFile ini;
            const QString iniPath = runIniPath(s);
            if (chosen->server.isSet() && (!ini.load(iniPath) || (recordServerChoice(ini, chosen->server), !ini.save(iniPath)))) {
                s.prompter.error(QStringLiteral("Chyba : nelze zapsat soubor ") + iniPath);
                return false;
            }
            dataPath = normalisedFolder(chosen->folder, s.programFolder);
            if (dataPath == localFolder && !QFileInfo::exists(localFolder) && !makeFolder(s, localFolder))
                return false;
        }
        if (QFileInfo(dataPath).isDir())
            break;
        s.prompter.error(QStringLiteral("Chyba : složka ") + dataPath + QStringLiteral(" již neexistuje!\n\n")
                         + QStringLiteral("Pokud se jedná o síťovou složku, zkontrolujte její dostupnost."));
        if (s.prompter.question(QStringLiteral(
                "Datová složka není dostupná. Pokud byla přesunuta jinam (např. na server) bude nutné zadat její nové "
                "umístění. Pokud však nebyla přesouvána a jedná se o síťovou složku, ukončete tento program a "
                "zkontrolujte její dostupnost. Chcete nyní ukončit program ?")))
            return false;
        dataPath.clear();
    }

    setFolderNames(s, dataPath);

    if (!QFileInfo::exists(s.printFolder) && !makeFolder(s, s.printFolder))
        return false;
    if (s.runPrgSetup) {
        const QString forms = Paths::findNoCase(s.programFolder, QStringLiteral("RES/FRMRES")) + QLatin1Char('/');
        if (!Paths::copyFiles(forms, s.printFolder)) {
            s.prompter.error(QStringLiteral("Nastala chyba při kopírování adresáře ") + forms + QStringLiteral(" do ")
                             + s.printFolder);
            return false;
        }
        const QString notes = Paths::findNoCase(s.programFolder, QStringLiteral("RES")) + QLatin1Char('/');
        if (!Paths::copyFiles(notes, s.dataFolder, QStringLiteral("*.rpo"))) {
            s.prompter.error(QStringLiteral("Nastala chyba při kopírování soubororů v ") + notes
                             + QStringLiteral("*.rpo do ") + s.dataFolder);
            return false;
        }
        s.runPrgSetup = false;
    }
    if (!QFileInfo::exists(s.lockFolder) && !makeFolder(s, s.lockFolder))
        return false;
    s.tempFolder = makeTempFolder();
    if (s.tempFolder.isEmpty()) {
        s.prompter.error(QStringLiteral("Chyba : nelze vytvořit adresář ") + QDir::tempPath()
                         + QStringLiteral("/{0CE02553-C4DF-4F04-BA27-FCA481AFC97F}-") + QString::number(getuid()));
        return false;
    }
    if (!QFileInfo::exists(s.backupFolder) && !makeFolder(s, s.backupFolder))
        return false;
    return true;
}

bool inspectConfiguration(Session &s)
{
    QString dataPath;
    if (!readRunIni(s, dataPath))
        return false;
    if (!s.dataFolder.isEmpty())
        dataPath = normalisedFolder(s.dataFolder, s.programFolder);
    if (dataPath.isEmpty()) {
        s.prompter.error(QStringLiteral("Datová složka není určena (Run.ini v ") + s.programFolder
                         + QStringLiteral(" ji neuvádí). Nastavte ji příkazem init nebo spuštěním programu."));
        return false;
    }
    if (!QFileInfo(dataPath).isDir()) {
        s.prompter.error(QStringLiteral("Chyba : složka ") + dataPath + QStringLiteral(" již neexistuje!\n\n")
                         + QStringLiteral("Pokud se jedná o síťovou složku, zkontrolujte její dostupnost."));
        return false;
    }
    setFolderNames(s, dataPath);
    return true;
}

bool writeConfiguration(const Session &s)
{
    IniFile ini;
    const QString path = runIniPath(s);
    // Keys this program does not write stay as they are, so a file that cannot be read is not
    // replaced by one holding only our keys.
    if (!ini.load(path))
        return false;
    ini.setValue(kPath, QStringLiteral("DataPath"), s.dataFolder);
    ini.setValue(kConfig, QStringLiteral("LastDBName"), s.companyName);
    ini.setBool(kConfig, QStringLiteral("RunPrgFirst"), s.runPrgFirst);
    ini.setBool(kConfig, QStringLiteral("RunPrgSetup"), s.runPrgSetup);
    return ini.save(path);
}

QString runIniWriteFailedText(const Session &s)
{
    const QString path = runIniPath(s);
    return QStringLiteral("Chyba : nelze zapsat soubor ") + path
        + QStringLiteral("\n\nNastavení programu (datová složka, poslední otevřená firma) nebylo uloženo. Zkontrolujte, "
                         "že soubor není jen pro čtení, že nejde o složku a že do složky programu lze zapisovat.");
}

namespace {

// Files: the exclusive-operation marker, Global.MDB installed when missing, checked and opened.
bool openGlobalFile(Session &s)
{
    if (FileLock::isHeldElsewhere(s.lockFolder + QStringLiteral("~program.lck"))) {
        s.prompter.warning(kMarkerHeldText);
        return false;
    }
    if (!QFileInfo::exists(s.globalPath()) && !installTemplate(s, QStringLiteral("0002.res"), s.dataFolder + QStringLiteral("Global.MDB")))
        return false;
    // A damaged or foreign Global.MDB is named and left as it is; the engine's text is not shown.
    const DatabaseCheck globalFile = checkDatabase(s.globalPath(), DatabaseKind::Global);
    if (!globalFile.sound()) {
        s.prompter.error(damagedDatabaseText(s.globalPath(), globalFile));
        return false;
    }
    if (!s.global.open(s.globalPath())) {
        const DatabaseCheck check = checkDatabase(s.globalPath(), DatabaseKind::Global);
        if (!check.sound()) {
            s.prompter.error(damagedDatabaseText(s.globalPath(), check));
            return false;
        }
        s.prompter.error(globalConnectionFailedText(s.global.lastError(), false));
        return false;
    }
    return true;
}

// The company list in normal mode when the last company cannot be opened: the user may add a
// company or the demonstration company, or open one of the list.
bool openFromCompanyList(Session &s, StartupUi &ui)
{
    // No company is current: the one that failed is not offered as if it were open.
    s.companyName.clear();
    s.companyTitle.clear();
    switch (ui.companyList(s)) {
    case CompanyListOutcome::Opened:
    case CompanyListOutcome::OpenedNew:
        return s.company.isOpen();
    case CompanyListOutcome::Closed:
        s.prompter.information(QStringLiteral("Nebyla vybrána žádná firma, program bude ukončen."));
        return false;
    case CompanyListOutcome::OpenFailed:
    case CompanyListOutcome::Redirected:
        return false;  // the message was shown; Run.ini points to the new folder after a redirection
    case CompanyListOutcome::MaintenanceRequested:
        exitProgram(s);
        runMaintenanceTool(s);
        return false;
    }
    return false;
}

} // namespace

bool startProgram(Session &s, StartupUi &ui)
{
    ui.showSplash();
    if (!readConfiguration(s, ui))
        return false;

    // Server mode: the databases are schemas of one server database; the data folder keeps the files.
    // A caller that put the session on a server itself (a test station) keeps it.
    if (const std::shared_ptr<ServerConnection> settings = readServerSettings(s))
        useServer(s, settings);
    ServerConnection *server = serverOf(s.global);
    if (server) {
        if (!connectGlobalOnServer(s))
            return false;
    } else if (!openGlobalFile(s)) {
        return false;
    }
    if (!upgradeDatabase(s.global, QString(), s.prompter, s.progress))
        return false;
    if (!ui.login(s))
        return false;
    loadWindowGeometries(s);

    s.backupId = s.global.scalar(QStringLiteral("SELECT IDZalohy FROM KonfigTab")).toInt();

    if (s.runPrgFirst) {
        if (!databaseExists(s, QStringLiteral("DEMO"))) {
            if (server) {
                Database catalogue(QStringLiteral("catalogue"));
                setServerMode(catalogue, server);
                if (!openServerDatabase(catalogue)) {
                    s.prompter.error(globalConnectionFailedText(catalogue.lastError(), true));
                    return false;
                }
                if (!installOnServer(s, catalogue, QStringLiteral("0003.res"), QStringLiteral("DEMO")))
                    return false;
            } else if (!installTemplate(s, QStringLiteral("0003.res"), s.dataFolder + QStringLiteral("DEMO.MDB"))) {
                return false;
            }
        }
        s.runPrgFirst = false;
    }
    // A data folder set up anew starts in the demonstration company unless it has the recorded one.
    if (ui.setsUpDataFolder() && !databaseExists(s, s.companyName))
        s.companyName = QStringLiteral("DEMO");

    if (!isValidCompanyName(s.companyName)) {
        s.prompter.warning(invalidCompanyNameText(s.companyName)
                           + QStringLiteral("\n\nVyberte firmu ze seznamu firem."));
        return openFromCompanyList(s, ui);
    }
    if (!databaseExists(s, s.companyName))
        return openFromCompanyList(s, ui);
    if (openCompanyDatabase(s, s.companyName))
        return true;
    // The message named the damaged or foreign file; another company can still be opened (and the
    // data restored from a backup there). Other failures end the start as before.
    const QString path = server ? s.dataFolder + s.companyName + QStringLiteral(".MDB") : s.companyPath(s.companyName);
    const DatabaseCheck check = checkDatabase(server, path, DatabaseKind::Company);
    if (check.state == DatabaseCheck::State::Damaged || check.state == DatabaseCheck::State::Foreign)
        return openFromCompanyList(s, ui);
    return false;
}

bool exitProgram(Session &s)
{
    ProgressScope working(s.progress, QStringLiteral("Uložení uživatelského profilu...\npočkejte prosím na dokončení"));
    const bool written = writeConfiguration(s);
    if (!written) {
        s.progress.hide();
        s.prompter.error(runIniWriteFailedText(s));
    }
    if (s.company.isOpen())
        saveUserSettings(s);
    if (s.global.isOpen())
        saveWindowGeometries(s);
    if (s.global.isOpen())
        s.global.exec(QStringLiteral("UPDATE KonfigTab SET IDZalohy = :IDZalohy"), {{QStringLiteral("IDZalohy"), s.backupId}},
                      QStringLiteral("KonfigTab"));
    s.company.close();
    s.global.close();
    return written;
}
