/*
 * Manages the companies of the data folder, or in server mode the schemas of the database server:
 * listing them with the name read from each one's settings, adding a new or demonstration company
 * from a template, deleting one, opening one as current, redirecting the data folder and running
 * the external maintenance tool. Every function decides between files and server by
 * serverOf(s.global); server work goes through a separate "catalogue" connection from
 * openCatalogue, file work through s.dataFolder. Adding never overwrites: a name another station
 * took meanwhile sends createCompanyFile on to the next free FIRMAn name. A new entry stays a bare
 * copy of the template until openCompanyFromList writes its number series and title.
 */
#include "core/companies/CompanyList.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/CompanyDatabase.h"
#include "core/db/DatabaseCheck.h"
#include "core/db/Database.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerSchema.h"
#include "core/fs/FileLock.h"
#include "core/fs/Paths.h"
#include "core/ini/IniFile.h"
#include "core/users/Rights.h"

#include <QCollator>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Four characters long, which is why databaseName and createSchema strip names with chopped(4).
const QString kExt = QStringLiteral(".MDB");

// Copies a template to a file that must not exist yet: a name another station took in the
// meantime is never overwritten.
bool copyToNewFile(const QString &source, const QString &target)
{
    QFile in(source);
    QFile out(target);
    // NewOnly makes the open fail when the target already exists; callers then tell a taken name
    // from a real failure by checking whether the target is there.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // A short write or failed flush removes the partial target, so a truncated company is never
    // left behind. A removed target also reads as a real copy error, not as a taken name.
    if (out.write(in.readAll()) != in.size() || !out.flush()) {
        out.remove();
        return false;
    }
    return true;
}

QString templatePath(const Session &s, const QString &templateName)
{
    // The template is looked up under Res/ of the program folder regardless of case; callers pass
    // the result to templateMissing before using it.
    return Paths::findNoCase(s.programFolder, QStringLiteral("Res/") + templateName);
}

bool templateMissing(Session &s, const QString &source)
{
    if (QFileInfo::exists(source))
        return false;
    s.prompter.error(QStringLiteral("Nebyl nalezen zdrojový soubor ") + source + QStringLiteral(" Proveďte reinstalaci programu!"));
    return true;
}

void copyFailed(Session &s, const QString &source, const QString &target)
{
    s.prompter.error(QStringLiteral("Při kopírování souboru ") + source + QStringLiteral(" na ") + target
                     + QStringLiteral(" došlo k chybě."));
}

// The current company matches by upper-case name plus extension: companyName firma2 gives
// FIRMA2.MDB, the form loadCompanyList stores in soubor.
bool isCurrent(const Session &s, const CompanyEntry &e) { return e.soubor == s.companyName.toUpper() + kExt; }

// A connection to the server database itself for making and dropping schemas.
bool openCatalogue(Session &s, Database &catalogue)
{
    // The connection is put into server mode before opening; on failure its own lastError is
    // shown.
    setServerMode(catalogue, serverOf(s.global));
    if (openServerDatabase(catalogue))
        return true;
    s.prompter.error(QStringLiteral("K databázovému serveru se nelze připojit:\n\n") + catalogue.lastError());
    return false;
}

// The schema of a new company made from a template; the name is the file name it stands for.
// Fails when the schema exists (another station made it a moment ago: *taken is set).
bool createSchema(Session &s, Database &catalogue, const QString &source, const QString &fileName, bool *taken)
{
    // FIRMA3.MDB gives the schema name FIRMA3.
    const QString name = fileName.chopped(4);
    QString error;
    if (createServerSchema(catalogue, source, name, &error))
        return true;
    // A failed creation counts as a race only when the schema exists afterwards; no message is
    // shown then, so the caller can try another name or report it.
    if (serverSchemaExists(catalogue, name)) {
        *taken = true;
        return false;
    }
    s.prompter.error(QStringLiteral("Při vytváření databáze firmy ") + serverDatabaseLabel(name)
                     + QStringLiteral(" došlo k chybě:\n\n") + error);
    return false;
}

} // namespace

QList<CompanyEntry> loadCompanyList(Session &s, QStringList *unreadable)
{
    ProgressScope working(s.progress, QStringLiteral("Načítám seznam firem\nprosím čekejte..."));
    QList<CompanyEntry> list;
    for (const QString &base : companyDatabaseNames(s)) {
        // nova is false because every listed company already exists.
        CompanyEntry e{{}, base.toUpper() + kExt, false};
        // The open current company is not opened a second time through the auxiliary connection;
        // its title comes from the session.
        if (isCurrent(s, e)) {
            e.nazev = s.companyTitle;
        } else {
            if (!s.aux.open(s.companyPath(base))) {
                if (unreadable)
                    *unreadable << e.soubor;
                continue;
            }
            bool readable = false;
            {  // the query goes before its connection: a server statement is freed through it
                QSqlQuery q = s.aux.query(QStringLiteral("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = :IDHodnoty"),
                                          {{QStringLiteral("IDHodnoty"), 1}});
                // isActive separates a failed query from a query with no row for key 1. Only the
                // failed query drops the database; the other stays listed with an empty name.
                readable = q.isActive();
                if (readable && q.next())
                    e.nazev = q.value(0).toString();
            }
            // Closed after each database so that the one auxiliary connection can serve the next.
            s.aux.close();
            if (!readable) {
                if (unreadable)
                    *unreadable << e.soubor;
                continue;
            }
        }
        list << e;
    }
    // Names sort by Czech collation; stable_sort keeps the order of companyDatabaseNames among
    // equal names, empty ones included.
    QCollator czech{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    std::stable_sort(list.begin(), list.end(),
                     [&](const CompanyEntry &a, const CompanyEntry &b) { return czech.compare(a.nazev, b.nazev) < 0; });
    return list;
}

bool hasDemo(const QList<CompanyEntry> &list)
{
    // An exact match against the upper-case soubor that loadCompanyList builds.
    return std::any_of(list.begin(), list.end(), [](const CompanyEntry &e) { return e.soubor == QLatin1String("DEMO.MDB"); });
}

QString newCompanyFileName(const QString &dataFolder)
{
    // Tries FIRMA1.MDB upward; findNoCase makes a firma1.mdb on a case-sensitive file system count
    // as taken. With FIRMA1 and FIRMA3 present, the result is FIRMA2.MDB.
    for (int n = 1; n <= 10000; ++n) {
        const QString name = QStringLiteral("FIRMA%1").arg(n) + kExt;
        if (!QFileInfo::exists(Paths::findNoCase(dataFolder, name)))
            return name;
    }
    return {};
}

QString newCompanyFileName(Session &s)
{
    // Without a server the data-folder check is used. Otherwise the database names are upper-cased
    // so that a firma2 counts as taken.
    if (!serverOf(s.global))
        return newCompanyFileName(s.dataFolder);
    QSet<QString> taken;
    for (const QString &name : companyDatabaseNames(s))
        taken.insert(name.toUpper());
    for (int n = 1; n <= 10000; ++n) {
        const QString name = QStringLiteral("FIRMA%1").arg(n);
        if (!taken.contains(name))
            return name + kExt;
    }
    return {};
}

std::optional<CompanyEntry> addNewCompany(Session &s)
{
    // A missing right or a declined question returns nullopt before the template is touched.
    if (!checkRight(s, Module::SeznamAgend, Access::Add)
        || !s.prompter.question(QStringLiteral("Tato funkce přidá novou firmu. Chcete pokračovat ?")))
        return std::nullopt;
    return createCompanyFile(s);
}

std::optional<CompanyEntry> createCompanyFile(Session &s)
{
    ProgressScope working(s.progress, QStringLiteral("Vytvářím novou firmu\nprosím čekejte..."));
    const QString source = templatePath(s, QStringLiteral("0001.res"));
    if (templateMissing(s, source))
        return std::nullopt;
    Database catalogue(QStringLiteral("catalogue"));
    const bool server = serverOf(s.global) != nullptr;
    // The catalogue is opened once, before the loop, and reused for every name tried.
    if (server && !openCatalogue(s, catalogue))
        return std::nullopt;
    // newCompanyFileName is asked afresh on each pass. The loop ends on success, on a failure that
    // is not a race, or when no FIRMAn name is left.
    for (;;) {
        const QString name = newCompanyFileName(s);
        if (name.isEmpty()) {
            s.prompter.error(QStringLiteral("Novou firmu nelze přidat: v datové složce jsou obsazeny všechny názvy FIRMA1.MDB až FIRMA10000.MDB."));
            return std::nullopt;
        }
        if (server) {
            bool taken = false;
            if (createSchema(s, catalogue, source, name, &taken))
                return CompanyEntry{{}, name, true};
            if (!taken)
                return std::nullopt;
            continue;  // another station took this name a moment ago
        }
        const QString target = s.dataFolder + name;
        if (copyToNewFile(source, target))
            return CompanyEntry{{}, name, true};
        // A failed copy whose target now exists means NewOnly refused a file another station made,
        // so the next name is tried. Otherwise the copy error is shown.
        if (!QFileInfo::exists(target)) {
            copyFailed(s, source, target);
            return std::nullopt;
        }
        // another station took this name a moment ago: try the next free one
    }
}

std::optional<CompanyEntry> addDemoCompany(Session &s)
{
    // Unlike addNewCompany, no question is asked here.
    if (!checkRight(s, Module::SeznamAgend, Access::Add))
        return std::nullopt;
    ProgressScope working(s.progress, QStringLiteral("Vytvářím DEMO firmu\nprosím čekejte..."));
    const QString source = templatePath(s, QStringLiteral("0003.res"));
    if (templateMissing(s, source))
        return std::nullopt;
    if (serverOf(s.global)) {
        Database catalogue(QStringLiteral("catalogue"));
        bool taken = false;
        if (!openCatalogue(s, catalogue))
            return std::nullopt;
        // DEMO has a fixed name, so an existing schema cannot fall through to another name; taken
        // becomes an explicit error instead.
        if (!createSchema(s, catalogue, source, QStringLiteral("DEMO.MDB"), &taken)) {
            if (taken)  // never replaced
                s.prompter.error(QStringLiteral("Při vytváření databáze firmy ") + serverDatabaseLabel(QStringLiteral("DEMO"))
                                 + QStringLiteral(" došlo k chybě:\n\nDatabáze DEMO na serveru již existuje."));
            return std::nullopt;
        }
        // nova is false, so openCompanyFromList writes no series or title into it; the display
        // name is set here.
        return CompanyEntry{QStringLiteral("DEMO - fiktivní firma"), QStringLiteral("DEMO.MDB"), false};
    }
    const QString target = s.dataFolder + QStringLiteral("DEMO.MDB");
    // An existing DEMO.MDB makes NewOnly fail and is reported as a copy error.
    if (!copyToNewFile(source, target)) {
        copyFailed(s, source, target);
        return std::nullopt;
    }
    return CompanyEntry{QStringLiteral("DEMO - fiktivní firma"), QStringLiteral("DEMO.MDB"), false};
}

bool deleteCompany(Session &s, const CompanyEntry &entry)
{
    if (!checkRight(s, Module::SeznamAgend, Access::Delete))
        return false;
    // The current company is refused before any question is asked.
    if (isCurrent(s, entry)) {
        s.prompter.information(QStringLiteral("Aktivní firmu nelze mazat."));
        return false;
    }
    if (!s.prompter.question(QStringLiteral(
            "Tato funkce nenávratně smaže vybranou firmu z disku! Před smazáním proto doporučujeme zálohu dat: stiskněte "
            "NE, otevřete firmu (kterou chcete smazat) a zvolte Ostatní/Zálohování/Vytvoření zálohy.\n\n"
            "Opravdu chcete pokračovat ?")))
        return false;
    QString typed;
    if (!s.prompter.input(QStringLiteral("Potvrzení"),
                          QStringLiteral("Pokud chcete opravdu smazat vybranou firmu, napište do políčka tento kontrolní "
                                         "řetězec:\n\n")
                              + kDeletePhrase,
                          typed)
        || typed.isEmpty())
        return false;
    // The typed phrase matches in any case. A cancelled or empty input has already returned false
    // without a message.
    if (typed.compare(kDeletePhrase, Qt::CaseInsensitive) != 0) {
        s.prompter.warning(QStringLiteral("Kontrolní řetězec nebyl správně zadán, firma nebude smazána."));
        return false;
    }
    const QString inUse = QStringLiteral("Firmu se nepodařilo smazat, je pravděpodobně používána jiným uživatelem.");
    if (serverOf(s.global)) {
        // The schema goes as the file does: only while nobody holds its marker, held exclusively
        // meanwhile so that no station opens it half dropped.
        Database catalogue(QStringLiteral("catalogue"));
        if (!openCatalogue(s, catalogue))
            return false;
        QString error;
        // The server decides whether the schema is in use; each outcome maps to its own message.
        switch (dropUnusedServerSchema(catalogue, entry.databaseName(), &error)) {
        case ServerDrop::Dropped: return true;
        case ServerDrop::InUse: s.prompter.error(inUse); return false;
        case ServerDrop::Failed:
            s.prompter.error(QStringLiteral("Firmu se nepodařilo smazat:\n\n") + error);
            return false;
        }
        return false;
    }
    // Unlike the file system here, the database must not vanish under a station that has it
    // open: the exclusive lock on its marker fails while anyone holds it, and keeps others out
    // while the file goes.
    const QString path = s.companyPath(entry.databaseName());
    FileLock marker;
    // The file is removed only once the exclusive lock is held. The companion files are removed
    // only after the main file went.
    if (marker.acquire(Database::markerPath(path), FileLock::Mode::Exclusive) && QFile::remove(path)) {
        // A journal or write-ahead log left by a crash belongs to the deleted file only: kept, it
        // would be played into a new company of the same name.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }
    // Released whether or not the lock was gained or the file removed.
    marker.release(true);
    // Success is judged by the file being gone, so a refused lock and a failed remove both end in
    // the in-use message.
    if (QFileInfo::exists(path)) {
        s.prompter.error(inUse);
        return false;
    }
    return true;
}

bool openCompanyFromList(Session &s, const CompanyEntry &entry, const QString &newTitle)
{
    // companyName is set before opening, so it names the chosen company even when opening fails.
    s.companyName = entry.databaseName();
    if (!openCompanyDatabase(s, s.companyName)) {
        s.prompter.error(QStringLiteral("Při otevření firmy došlo k chybě, program bude ukončen."));
        return false;
    }
    // Only an entry created in this list is initialised; existing companies open as they are.
    if (entry.nova) {
        ProgressScope working(s.progress, QStringLiteral("\nprosím čekejte..."));
        Transaction t(s.company);
        // Number series NB starts at 1 with 5 digits. Nastaveni key 1 holds the company name that
        // loadCompanyList reads back. commit is reached only when both inserts succeed.
        if (s.company.exec(QStringLiteral("INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) "
                                          "VALUES (:PrefixOzn, :Cislo, :PocetMist, :ModulOzn)"),
                           {{QStringLiteral("PrefixOzn"), QStringLiteral("NB")},
                            {QStringLiteral("Cislo"), 1},
                            {QStringLiteral("PocetMist"), 5},
                            {QStringLiteral("ModulOzn"), QStringLiteral("NB")}},
                           QStringLiteral("CisRady"))
            && s.company.exec(QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) VALUES (:IDHodnoty, :Hodnota, :Popis)"),
                              {{QStringLiteral("IDHodnoty"), 1},
                               {QStringLiteral("Hodnota"), newTitle},
                               {QStringLiteral("Popis"), QStringLiteral("Firma - název")}},
                              QStringLiteral("Nastaveni")))
            t.commit();
        s.companyTitle = newTitle;
    }
    return true;
}

bool redirectDataFolder(Session &s, const DataFolderChooser &choose)
{
    // Redirection needs the Delete right on the company list, not Add.
    if (!checkRight(s, Module::SeznamAgend, Access::Delete)
        || !s.prompter.question(QStringLiteral(
            "Upozornění: funkce \"přesměrování datové složky\" je určena pouze pro zkušené uživatele.\n\n"
            "Opravdu chcete pokračovat a zadat nové umístění datové složky?")))
        return false;
    // The program's own DATA/ folder is offered as the local choice.
    const QString local = s.programFolder + QStringLiteral("DATA/");
    const std::optional<DataLocation> chosen = choose(local);
    if (!chosen)
        return false;
    // The text is trimmed and its backslashes turned into slashes before withSlash: " D:\Data "
    // becomes "D:/Data".
    const QString folder = Paths::withSlash(chosen->folder.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/')));
    // An existing folder is kept as it is; a missing one is created together with its parents.
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder)) {
        s.prompter.error(QStringLiteral("Chyba : nelze vytvořit adresář ") + folder);
        return false;
    }
    const QString iniPath = Paths::findNoCase(s.programFolder, QStringLiteral("Run.ini"));
    IniFile ini;
    // An unreadable Run.ini is not replaced by one holding DataPath alone.
    const bool read = ini.load(iniPath);
    // Only DataPath under PATH is replaced; the other keys loaded from Run.ini are saved back
    // unchanged.
    ini.setValue(QStringLiteral("PATH"), QStringLiteral("DataPath"), folder);
    recordServerChoice(ini, chosen->server);
    // A failed load counts as a write failure, so Run.ini is then left unwritten.
    if (!read || !ini.save(iniPath)) {
        s.prompter.error(QStringLiteral("Chyba : nelze zapsat soubor ") + iniPath);
        return false;
    }
    s.prompter.information(QStringLiteral("Datová složka bude přesměrována až po opětovném spuštění.\n\n"
                                          "Program se proto nyní ukončí."));
    return true;
}

void recordServerChoice(IniFile &ini, const ServerConnection &server)
{
    // A server choice is always written. A choice of files is written only when Run.ini names a
    // server now, which clears it.
    if (server.isSet() || ServerConnection::fromIni(ini).isSet())
        server.writeTo(ini);
}

QString maintenanceToolPath(const Session &s) { return s.programFolder + QStringLiteral("compdb"); }

bool confirmMaintenance(Session &s)
{
    if (!checkRight(s, Module::SeznamAgend, Access::Add)
        || !s.prompter.question(QStringLiteral(
            "Tato volba spustí externí nástroj \"Správa databází\" - je však nutné zabezpečit jedinečný přístup ke všem "
            "databázím, tzn. ukončit program na všech stanicích v síti.\n\n"
            "Je tato podmínka splněna (volba Ano zároveň ukončí program na této stanici) ?")))
        return false;
    // A present file that is not executable also counts as not installed.
    if (!QFileInfo(maintenanceToolPath(s)).isExecutable()) {
        s.prompter.warning(QStringLiteral("Program \"Správa databází\" není nainstalován - proveďte reinstalaci programu."));
        return false;
    }
    return true;
}

bool runMaintenanceTool(Session &s)
{
    QProcess tool;
    tool.setProgram(maintenanceToolPath(s));
    // Only the data folder goes on the command line.
    tool.setArguments({QStringLiteral("--data-folder"), s.dataFolder});
    // Merged channels let the single readAll at the end collect both output and errors for the
    // report.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;  // keeps the working window painted while the tool runs
    // Connected before start, so a finish right after starting still quits the loop.
    QObject::connect(&tool, &QProcess::finished, &loop, &QEventLoop::quit);
    ProgressScope working(s.progress, QStringLiteral("Správa databází\nprosím čekejte..."));
    tool.start();
    if (!tool.waitForStarted()) {
        s.prompter.warning(QStringLiteral("Program \"Správa databází\" není nainstalován - proveďte reinstalaci programu."));
        return false;
    }
    // In server mode the tool reads the server from Run.ini; a password this run was given is
    // handed over on its standard input (never on the command line, which others can see).
    if (const ServerConnection *server = serverOf(s.global); server && !server->password.isEmpty())
        tool.write(server->password.toUtf8() + '\n');
    // Closing standard input ends the tool's input whether or not a password was written.
    tool.closeWriteChannel();
    // exec returns when finished quits the loop. The condition is checked first, so a tool that
    // already ended skips the loop.
    while (tool.state() != QProcess::NotRunning)
        loop.exec();
    s.progress.hide();
    // Empty lines are dropped from the report.
    const QStringList lines = QString::fromUtf8(tool.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    s.prompter.report(QStringLiteral("Správa databází:"), lines);
    // True only for a normal exit with code 0; a crash or any nonzero code gives false.
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
