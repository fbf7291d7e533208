/*
 * Checks program start and exit through startProgram, readConfiguration, exitProgram,
 * writeConfiguration and readServerSettings on a fresh TestFolders tree. The same tests run on
 * files or, when TestServer has a connection, on server schemas, with helpers such as named and
 * hasIndex covering the differences. ScriptedStartupUi answers the data-folder dialog and the
 * company list from queued values, and ScriptedPrompter records every message and supplies queued
 * answers. Each test writes the Run.ini it needs before starting. newSession builds a new Session
 * on the same folders for a second start, while init also drops the server schemas and makes new
 * folders.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "app/startup/Startup.h"
#include "core/DateFormat.h"
#include "core/companies/CompanyList.h"
#include "core/db/DatabaseCheck.h"
#include "core/db/ServerConnection.h"
#include "core/db/Upgrade.h"
#include "core/locks/RecordLock.h"
#include "core/Session.h"
#include "core/fs/FileLock.h"
#include "core/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Answers the data-folder dialog from a queue, with `server` as the dialog's server choice; an
// empty entry cancels.
class ScriptedStartupUi : public StartupUi
{
public:
    // Each call counts itself, records the folder offered and takes one entry from the queue.
    // "local" accepts the offered folder, and any other entry is used as the path.
    std::optional<DataLocation> chooseDataFolder(const QString &localFolder) override
    {
        ++dialogs;
        offeredLocal = localFolder;
        // An empty queue cancels as a null entry does, so a test that expects no dialog ends the
        // start if one appears.
        if (folders.isEmpty() || folders.first().isNull()) {
            if (!folders.isEmpty())
                folders.removeFirst();
            return std::nullopt;
        }
        const QString f = folders.takeFirst();
        return DataLocation{f == "local" ? localFolder : f, server};
    }
    // The company list: opens the company named in `company`, or is closed when it is empty.
    CompanyListOutcome companyList(Session &s) override
    {
        ++companyChoices;
        if (company.isEmpty())
            return CompanyListOutcome::Closed;
        // The name is upper-cased and given the file extension, so "FIRMA1" asks for "FIRMA1.MDB".
        // A failed opening is reported apart from a closed list.
        return openCompanyFromList(s, {{}, company.toUpper() + ".MDB", false}) ? CompanyListOutcome::Opened
                                                                              : CompanyListOutcome::OpenFailed;
    }
    // Dialog answers in order; see chooseDataFolder for what each entry means.
    QStringList folders;
    ServerConnection server;
    QString offeredLocal;
    QString company;
    // Counters the tests compare to prove a dialog or the list was shown, or was not.
    int dialogs = 0;
    int companyChoices = 0;
};

// Registered for both backends: in the server variant every Run.ini written here also names the
// test cluster's database in [SERVER], so the same start runs against the server.
void writeIni(const QString &programFolder, const QByteArray &text)
{
    QFile f(programFolder + "Run.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The server section comes after the test's own text, so a test's sections come first in the
    // file.
    f.write(text + TestServer::runIniSection());
}

bool onServer() { return TestServer::connection() != nullptr; }

bool databaseExists(const QString &dataFolder, const QString &name) { return TestServer::databaseExists(dataFolder, name); }

// How messages name a database: the file's path, or the schema on the server.
QString named(const QString &path)
{
    // completeBaseName drops the folder and the extension, so ".../FIRMA1.MDB" is labelled by
    // "FIRMA1".
    return onServer() ? serverDatabaseLabel(QFileInfo(path).completeBaseName()) : path;
}

bool hasIndex(Database &db, const QString &name)
{
    // PostgreSQL stores unquoted index names in lower case, hence lower(:Name) there, while SQLite
    // keeps the name as written. Exactly one match counts as present.
    return (onServer() ? db.scalar("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() "
                                   "AND indexname = lower(:Name)", {{"Name", name}})
                       : db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = :Name",
                                   {{"Name", name}}))
               .toInt()
        == 1;
}

// The server's counterparts of the damaged files: a schema of another program, an empty Verze.
// False for damage only a file can have.
bool makeHostileSchema(const TestFolders &folders, const QString &kind, const QString &name)
{
    Database *server = TestServer::root();
    // Server schemas are "kv_" plus the lower-cased name, e.g. "FIRMA1" becomes "kv_firma1".
    const QString schema = "kv_" + name.toLower();
    if (kind == "foreign schema") {
        // The global database comes from 0002.res and a company from 0003.res. The template is
        // installed under the name before its schema is dropped and recreated holding only an
        // unrelated Faktury table.
        folders.installTemplate(name.compare("Global", Qt::CaseInsensitive) == 0 ? "0002.res" : "0003.res", name + ".MDB");
        return server->exec("DROP SCHEMA " + schema + " CASCADE") && server->exec("CREATE SCHEMA " + schema)
            && server->exec("CREATE TABLE " + schema + ".Faktury (ID BIGINT PRIMARY KEY, Cislo TEXT)")
            && server->exec("INSERT INTO " + schema + ".Faktury VALUES (1, 'F2026001')");
    }
    if (kind == "empty Verze") {
        folders.installTemplate(name.compare("Global", Qt::CaseInsensitive) == 0 ? "0002.res" : "0003.res", name + ".MDB");
        // Every version row is deleted, leaving the table in place but empty.
        return server->exec("DELETE FROM " + schema + ".Verze");
    }
    // Kinds with no server counterpart return false, and the callers skip them.
    return false;
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void firstStartWithoutRunIni();
    void dataPathWithBlanksIsNormalised();
    void unreachableDataFolder_data();
    void unreachableDataFolder();
    void cancelledDataFolderDialogEnds();
    void exclusiveMarker_data();
    void exclusiveMarker();
    void missingGlobalTemplateEnds();
    void firstRunKeepsExistingDemo();
    void missingCompanyAsksForOne();
    void emptySheetListGetsListOne();
    void exitWritesConfigurationBack();
    void missingIndexesAreMadeOnOpening_data();
    void missingIndexesAreMadeOnOpening();
    void datePattern_data();
    void datePattern();
    void relativeDataPathFromProgramFolder_data();
    void relativeDataPathFromProgramFolder();
    void unreadableRunIniStops_data();
    void unreadableRunIniStops();
    void unwritableRunIniIsReported_data();
    void unwritableRunIniIsReported();
    void companyNameOutsideDataFolderIsRefused_data();
    void companyNameOutsideDataFolderIsRefused();
    void damagedLastCompanyOffersTheList_data();
    void damagedLastCompanyOffersTheList();
    void damagedGlobalEndsWithCzechMessage_data();
    void damagedGlobalEndsWithCzechMessage();
    void serverPasswordIsAskedAndKeptInMemory();

private:
    Session &session();
    void newSession();  // a new start on the same folders
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<SilentProgress> m_progress;
    std::unique_ptr<Session> m_session;
    ScriptedStartupUi m_ui;
};

// The previous session is released before the schemas are dropped, so none of its databases is
// still held when they go.
void TestStartup::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_session.reset();
    TestServer::dropSchemas();
    m_folders = std::make_unique<TestFolders>();
    newSession();
}

void TestStartup::newSession()
{
    // The Session holds the prompter and progress by reference, so it is destroyed before they are
    // replaced, and a new one is built on the new pair.
    m_session.reset();
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_progress = std::make_unique<SilentProgress>();
    m_session = std::make_unique<Session>(*m_prompter, *m_progress);
    m_session->programFolder = m_folders->programFolder();
    // Clears the dialog queue, the company choice and both counters for the next start.
    m_ui = ScriptedStartupUi();
}

Session &TestStartup::session() { return *m_session; }

void TestStartup::firstStartWithoutRunIni()
{
    // The server variant: the server chosen in the dialog, on an empty server database.
    if (onServer())
        m_ui.server = *TestServer::connection();
    m_ui.folders = {"local"};
    QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->last()));
    // Accepting "local" makes the data folder DATA/ inside the program folder.
    const QString data = m_folders->programFolder() + "DATA/";
    QCOMPARE(m_ui.dialogs, 1);
    QCOMPARE(m_ui.offeredLocal, data);
    QCOMPARE(session().dataFolder, data);
    for (const char *entry : {"PRINT", "LOCK", "index.rpo", "vitejte.rpo"})
        QVERIFY2(QFileInfo::exists(data + entry), entry);
    for (const char *database : {"Global", "DEMO"})
        QVERIFY2(databaseExists(data, database), database);
    if (onServer()) {  // the databases are on the server only
        QVERIFY(!QFileInfo::exists(data + "Global.MDB"));
        QVERIFY(!QFileInfo::exists(data + "DEMO.MDB"));
        QCOMPARE(schemaOf(session().company), QString("kv_demo"));
    }
    QVERIFY(QFileInfo::exists(m_folders->programFolder() + "ZALOHY"));
    QVERIFY(QFileInfo(session().tempFolder).isDir());
    // The temporary folder must be readable, writable and enterable by its owner only, with no
    // right at all for group or others.
    const QFile::Permissions perms = QFile::permissions(session().tempFolder);
    QVERIFY(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                       | QFile::ExeOther)));
    QCOMPARE(session().companyName, QString("DEMO"));
    QVERIFY(!session().runPrgFirst);
    QVERIFY(!session().runPrgSetup);
    QVERIFY(session().company.isOpen());
    QVERIFY(!session().companyTitle.isEmpty());
    // Nothing but the server chosen is written to Run.ini before the exit, and no password.
    if (onServer()) {
        IniFile ini;
        QVERIFY(ini.load(m_folders->programFolder() + "Run.ini"));
        const ServerConnection written = ServerConnection::fromIni(ini);
        const ServerConnection *chosen = TestServer::connection();
        QCOMPARE(QStringList({written.host, QString::number(written.port), written.database, written.user}),
                 QStringList({chosen->host, QString::number(chosen->port), chosen->database, chosen->user}));
        // No DataPath is written on the first start, and no password appears in any case of
        // spelling.
        QCOMPARE(ini.value("PATH", "DataPath"), QString());
        QFile file(m_folders->programFolder() + "Run.ini");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().toLower().contains("password"));
    } else {
        // With files there is nothing to write before the exit, so no Run.ini exists yet.
        QVERIFY(!QFileInfo::exists(m_folders->programFolder() + "Run.ini"));
    }
}

void TestStartup::dataPathWithBlanksIsNormalised()
{
    // Blanks around the path and a missing trailing slash are both normalised: the folder comes
    // back trimmed and ending in "/", and the print folder is built from it.
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=  " + m_folders->dataFolder().chopped(1).toUtf8() + "  \n");
    QVERIFY(readConfiguration(session(), m_ui));
    QCOMPARE(m_ui.dialogs, 0);
    QCOMPARE(session().dataFolder, m_folders->dataFolder());
    QCOMPARE(session().printFolder, m_folders->dataFolder() + "PRINT/");
}

void TestStartup::unreachableDataFolder_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("Yes ends the program") << true;
    QTest::newRow("No asks for the new place") << false;
}

void TestStartup::unreachableDataFolder()
{
    QFETCH(bool, quit);
    const QString gone = m_folders->root() + "/server/data/";
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + gone.toUtf8() + "\n");
    // The answer to the question that follows the error: true ends the program, false opens the
    // dialog.
    m_prompter->answers = {quit};
    m_ui.folders = {m_folders->dataFolder()};
    // readConfiguration succeeds only when the user chose a new place.
    QCOMPARE(readConfiguration(session(), m_ui), !quit);
    // The first message names the missing folder, and the second asks whether to quit.
    QCOMPARE(m_prompter->messages.first().text,
             "Chyba : složka " + gone + " již neexistuje!\n\nPokud se jedná o síťovou složku, zkontrolujte její dostupnost.");
    QCOMPARE(m_prompter->messages.at(1).kind, Prompter::Kind::Question);
    QCOMPARE(m_ui.dialogs, quit ? 0 : 1);
    if (!quit)
        QCOMPARE(session().dataFolder, m_folders->dataFolder());
}

void TestStartup::cancelledDataFolderDialogEnds()
{
    // A null entry cancels the data-folder dialog.
    m_ui.folders = {QString()};
    QVERIFY(!startProgram(session(), m_ui));
    QCOMPARE(m_prompter->texts(), QStringList{"Nebyla určena datová složka, program bude ukončen"});
}

void TestStartup::exclusiveMarker_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("stale marker is removed") << false;
    QTest::newRow("held marker stops the start") << true;
}

void TestStartup::exclusiveMarker()
{
    QFETCH(bool, held);
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8() + "\n");
    const QString marker = m_folders->dataFolder() + "LOCK/~program.lck";
    QDir().mkpath(m_folders->dataFolder() + "LOCK");
    FileLock backup;
    // On the server the marker is an advisory lock of another station's global connection.
    ScriptedPrompter otherPrompter;
    SilentProgress otherProgress;
    Session other(otherPrompter, otherProgress);
    RecordLock serverBackup;
    if (onServer()) {
        useTestFolders(other, *m_folders);
        other.tempFolder = m_folders->root() + "/other-temp/";
        TestServer::use(other);
        // The other station needs its own open global database before it can take the exclusive
        // lock.
        QVERIFY(other.global.open(m_folders->installTemplate("0002.res", "Global.MDB")));
        if (held) {
            serverBackup = RecordLock::exclusive(other);
            QVERIFY(serverBackup);
        }
    } else if (held) {
        QVERIFY(backup.acquire(marker, FileLock::Mode::Exclusive));
    } else {
        // With files, an unheld marker is just an empty file, which the start must delete, as
        // checked below.
        QFile(marker).open(QIODevice::WriteOnly);
    }
    // A held lock stops the start, and a stale one does not.
    QCOMPARE(startProgram(session(), m_ui), !held);
    if (held)
        QCOMPARE(m_prompter->texts(),
                 QStringList{"Na některé stanici v síti nyní probíhá operace, která vyžaduje jedinečný přístup (např. "
                             "zálohování). Počkejte na dokončení a zkuste program znovu spustit."});
    else if (!onServer())
        QVERIFY(!QFileInfo::exists(marker));
}

void TestStartup::missingGlobalTemplateEnds()
{
    // Without the template for the global database, the start ends and names the missing file.
    QFile::remove(m_folders->programFolder() + "Res/0002.res");
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8() + "\n");
    QVERIFY(!startProgram(session(), m_ui));
    QCOMPARE(m_prompter->texts(), QStringList{"Nebyl nalezen zdrojový soubor " + m_folders->programFolder()
                                              + "Res/0002.res Proveďte reinstalaci programu!"});
}

void TestStartup::firstRunKeepsExistingDemo()
{
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8() + "\n");
    // An existing DEMO.MDB (here an empty company) is not replaced by the demonstration data.
    m_folders->installTemplate("0001.res", "DEMO.MDB");
    QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->texts().join('|')));
    QVERIFY(!session().runPrgFirst);
    // The company stays empty, so the demonstration data was not copied over it.
    QCOMPARE(session().company.scalar("SELECT count(*) FROM Adresar").toInt(), 0);
}

void TestStartup::missingCompanyAsksForOne()
{
    // LastDBName names a company that has no database, so the list is offered. With no company
    // set, the list is closed and the start ends.
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8()
                                             + "\n[CONFIG]\nLastDBName=ZRUSENA\nRunPrgFirst=0\n");
    m_folders->installTemplate("0001.res", "FIRMA1.MDB");
    QVERIFY(!startProgram(session(), m_ui));
    QCOMPARE(m_ui.companyChoices, 1);
    QCOMPARE(m_prompter->texts(), QStringList{"Nebyla vybrána žádná firma, program bude ukončen."});

    // The second half starts over: init resets folders, schemas, session and scripted UI before a
    // company is chosen from the list.
    init();
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8()
                                             + "\n[CONFIG]\nLastDBName=ZRUSENA\nRunPrgFirst=0\n");
    m_folders->installTemplate("0001.res", "FIRMA1.MDB");
    m_ui.company = "FIRMA1";
    QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->texts().join('|')));
    QCOMPARE(session().companyName, QString("FIRMA1"));
}

void TestStartup::emptySheetListGetsListOne()
{
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8()
                                             + "\n[CONFIG]\nLastDBName=firma1\nRunPrgFirst=0\n");
    m_folders->installTemplate("0001.res", "FIRMA1.MDB");
    // The second pass uses a new session on the same database, so a second "List 1" or base group
    // would show as an extra row.
    for (int round = 0; round < 2; ++round) {  // the second opening adds nothing
        newSession();
        QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->texts().join('|')));
        QSqlQuery q = session().company.query("SELECT Poradi, Nazev, RepID FROM Sklady");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QString("List 1"));
        // The RepID must be filled with a value of this fixed length.
        QCOMPARE(q.value(2).toString().size(), 38);
        QVERIFY(!q.next());
        QCOMPARE(session().company.scalar("SELECT Nazev FROM Skupiny WHERE Zakladni = 1").toString(),
                 QString("# Nezařazeno #"));
        QCOMPARE(session().company.scalar("SELECT count(*) FROM Skupiny").toInt(), 1);
    }
}

void TestStartup::exitWritesConfigurationBack()
{
    // A leading comment line and a setting the exit does not own must both survive the rewrite.
    writeIni(m_folders->programFolder(), "; stanice\n[CONFIG]\nBuilderMode=1\n");
    m_ui.folders = {"local"};
    QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->texts().join('|')));
    QVERIFY(session().builderMode);
    // The backup id is written to KonfigTab of the global database at the exit, not to Run.ini.
    session().backupId = 42;
    exitProgram(session());
    IniFile ini;
    QVERIFY(ini.load(m_folders->programFolder() + "Run.ini"));
    QCOMPARE(ini.value("PATH", "DataPath"), m_folders->programFolder() + "DATA/");
    QCOMPARE(ini.value("CONFIG", "LastDBName"), QString("DEMO"));
    QCOMPARE(ini.value("CONFIG", "RunPrgFirst"), QString("0"));
    QCOMPARE(ini.value("CONFIG", "RunPrgSetup"), QString("0"));
    QCOMPARE(ini.value("CONFIG", "BuilderMode"), QString("1"));
    // The rewrite keeps the file's first line, the comment, in front.
    QVERIFY(ini.serialize().startsWith("; stanice"));
    Database global("check");
    // Routes this separate connection to the server schema when the test runs on the server.
    TestServer::use(global);
    QVERIFY(global.open(m_folders->programFolder() + "DATA/Global.MDB"));
    QCOMPARE(global.scalar("SELECT IDZalohy FROM KonfigTab").toInt(), 42);
    // The next start needs no dialog and installs nothing again.
    newSession();
    QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->texts().join('|')));
    QCOMPARE(m_ui.dialogs, 0);
}

void TestStartup::missingIndexesAreMadeOnOpening_data()
{
    QTest::addColumn<QString>("index");
    QTest::newRow("price list, Czech order") << "Zasoby_SkladPopis";
    QTest::newRow("offer list, company name") << "Nabidky_AdrNazevCz";
}

void TestStartup::missingIndexesAreMadeOnOpening()
{
    QFETCH(QString, index);
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8()
                                             + "\n[CONFIG]\nLastDBName=FIRMA1\nRunPrgFirst=0\n");
    {
        // The scope ends this connection before the start opens the same database.
        Database old("old");
        TestServer::use(old);
        QVERIFY(old.open(m_folders->installTemplate("0001.res", "FIRMA1.MDB")));
        // Removes an index the program keeps, so the opening must recreate it.
        QVERIFY(old.exec("DROP INDEX " + index));
        // Indexes of earlier builds that this one no longer keeps.
        QVERIFY(old.exec("CREATE INDEX Zasoby_PrCenaBDPH ON Zasoby (PrCenaBDPH)"));
        QVERIFY(old.exec("CREATE INDEX Zasoby_CenSkupina ON Zasoby (CenSkupina)"));
    }
    QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->texts().join('|')));
    QVERIFY(hasIndex(session().company, index));
    // Retired indexes, such as the two made above, are removed on opening.
    for (const QString &name : retiredIndexes())
        QVERIFY2(!hasIndex(session().company, name), qPrintable(name));
}

void TestStartup::datePattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // Spaces after separators are dropped: "d. M. yyyy" becomes "d.M.yyyy", which formats the last
    // day of 2008 as "31.12.2008".
    QTest::newRow("czech") << "d. M. yyyy" << "d.M.yyyy";
    QTest::newRow("single separator") << "dd.MM.yyyy" << "dd.MM.yyyy";
    QTest::newRow("slash") << "M/d/yy" << "M/d/yy";
}

void TestStartup::datePattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(adjustedDatePattern(pattern), expected);
    QCOMPARE(QDate(2008, 12, 31).toString(adjustedDatePattern("d. M. yyyy")), QString("31.12.2008"));
}

void TestStartup::relativeDataPathFromProgramFolder_data()
{
    QTest::addColumn<QByteArray>("dataPath");
    QTest::newRow("beside the program folder") << QByteArray("../data");
    QTest::newRow("written with backslashes") << QByteArray("..\\data\\");
    QTest::newRow("inside the program folder") << QByteArray("DATA");
}

void TestStartup::relativeDataPathFromProgramFolder()
{
    QFETCH(QByteArray, dataPath);
    // The DATA folder is created, so the row naming it needs no dialog.
    QDir().mkpath(m_folders->programFolder() + "DATA");
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + dataPath + "\n");
    // Started from some other folder: the path is still taken from the program folder.
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const bool read = readConfiguration(session(), m_ui);
    // The current folder is restored before any check, because a failing QVERIFY returns at once
    // and would leave later tests in the temporary folder.
    QDir::setCurrent(before);
    QVERIFY2(read, qPrintable(m_prompter->texts().join('|')));
    // "../data" and "..\\data\\" both resolve beside the program folder to the data folder, while
    // "DATA" resolves inside it.
    const QString expected = dataPath == "DATA" ? m_folders->programFolder() + "DATA/" : m_folders->dataFolder();
    QCOMPARE(session().dataFolder, expected);
    QCOMPARE(m_ui.dialogs, 0);
    // Nothing was created in the current folder, so no relative path was resolved against it.
    QVERIFY(QDir(elsewhere.path()).isEmpty());
}

void TestStartup::unreadableRunIniStops_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a folder of that name") << "folder";
    QTest::newRow("a link to nothing") << "dangling link";
    QTest::newRow("no right to read") << "no read right";
}

void TestStartup::unreadableRunIniStops()
{
    QFETCH(QString, what);
    const QString ini = m_folders->programFolder() + "Run.ini";
    if (what == "folder") {
        QVERIFY(QDir().mkpath(ini));
    } else if (what == "dangling link") {
        // The link points to a file that does not exist, so Run.ini is present but cannot be read.
        QVERIFY(QFile::link(m_folders->root() + "/elsewhere/Run.ini", ini));
    } else {
        writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8() + "\n");
        QFile::setPermissions(ini, QFile::WriteOwner);
        QFile probe(ini);
        // Some users, such as root, read files without read rights, which would make this row
        // meaningless.
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read rights");
    }
    m_ui.folders = {"local"};
    QVERIFY(!startProgram(session(), m_ui));
    // Exactly one error and no dialog: an unreadable Run.ini is not treated as a first start.
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages[0].kind, Prompter::Kind::Error);
    QVERIFY2(m_prompter->last().startsWith("Soubor s nastavením programu " + ini + " nelze přečíst"),
             qPrintable(m_prompter->last()));
    // Nothing was set up in place of the real data folder.
    QCOMPARE(m_ui.dialogs, 0);
    QVERIFY(!QFileInfo::exists(m_folders->programFolder() + "DATA"));
    QVERIFY(!QFileInfo::exists(m_folders->programFolder() + "ZALOHY"));
}

void TestStartup::unwritableRunIniIsReported_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("read-only file") << false;
    QTest::newRow("a folder of that name") << true;
}

void TestStartup::unwritableRunIniIsReported()
{
    QFETCH(bool, folder);
    const QString ini = m_folders->programFolder() + "Run.ini";
    const QByteArray text = "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8() + "\n";
    writeIni(m_folders->programFolder(), text);
    // The start must succeed first, so that only the exit meets the unwritable Run.ini.
    QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->texts().join('|')));
    if (folder) {
        QVERIFY(QFile::remove(ini));
        QVERIFY(QDir().mkpath(ini));
    } else {
        // The file becomes read-only for everyone, so the exit's rewrite fails.
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    QVERIFY(!exitProgram(session()));
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages[0].kind, Prompter::Kind::Error);
    QVERIFY2(m_prompter->last().startsWith("Chyba : nelze zapsat soubor " + ini + "\n\n"), qPrintable(m_prompter->last()));
    // The progress window is hidden again after the failed write.
    QVERIFY(!m_progress->visible);
    if (!folder) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The read-only file keeps exactly what was written before the start.
        QCOMPARE(f.readAll(), text + TestServer::runIniSection());
    }
}

void TestStartup::companyNameOutsideDataFolderIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../other/OUT";
    QTest::newRow("subfolder") << "sub/OUT";
    QTest::newRow("backslashes") << "..\\other\\OUT";
    QTest::newRow("absolute") << "ROOT/other/OUT";
    QTest::newRow("the global database") << "Global";
}

void TestStartup::companyNameOutsideDataFolderIsRefused()
{
    QFETCH(QString, name);
    // ROOT becomes the test tree's absolute root, giving an absolute path outside the data folder.
    name.replace("ROOT", m_folders->root());
    // Company databases that the names would reach.
    QDir().mkpath(m_folders->root() + "/other");
    QDir().mkpath(m_folders->dataFolder() + "sub");
    QFile::copy(TestFolders::buildTemplate("0001.res"), m_folders->root() + "/other/OUT.MDB");
    QFile::copy(TestFolders::buildTemplate("0001.res"), m_folders->dataFolder() + "sub/OUT.MDB");
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8()
                                             + "\n[CONFIG]\nLastDBName=" + name.toUtf8() + "\n");
    m_ui.company = "DEMO";
    QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->texts().join('|')));
    QCOMPARE(m_prompter->messages.first().kind, Prompter::Kind::Warning);
    QVERIFY2(m_prompter->messages.first().text.startsWith("Název databáze firmy \"" + name + "\" není platný"),
             qPrintable(m_prompter->messages.first().text));
    // After the warning, the list opens in place of the refused name, and DEMO from the data
    // folder is opened.
    QCOMPARE(m_ui.companyChoices, 1);  // the list is offered in its place
    QCOMPARE(session().companyName, QString("DEMO"));
    QCOMPARE(session().company.path(), m_folders->dataFolder() + "DEMO.MDB");
    // companyPath gives no path for any of these names, including the global database inside the
    // data folder.
    QVERIFY(session().companyPath(name).isEmpty());
}

void TestStartup::damagedLastCompanyOffersTheList_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : HostileDatabase::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestStartup::damagedLastCompanyOffersTheList()
{
    QFETCH(QString, kind);
    const QString path = m_folders->dataFolder() + "FIRMA1.MDB";
    // On the server, kinds that only a file can have are skipped.
    if (onServer() && !makeHostileSchema(*m_folders, kind, "FIRMA1"))
        QSKIP("damage only a file can have");
    QVERIFY(onServer() || HostileDatabase::make(kind, path));
    // The contents are taken before the start and compared after each start, to show the damaged
    // database is left as it was.
    const QByteArray before = HostileDatabase::contents(path);
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8()
                                             + "\n[CONFIG]\nLastDBName=FIRMA1\n");
    // The file is named; another company can be opened (there the data can be restored).
    m_ui.company = "DEMO";
    QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->texts().join('|')));
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages[0].kind, Prompter::Kind::Error);
    QVERIFY2(m_prompter->last().contains(named(path)), qPrintable(m_prompter->last()));
    QVERIFY(databaseExists(m_folders->dataFolder(), "FIRMA1"));
    QCOMPARE(m_ui.companyChoices, 1);
    QCOMPARE(session().companyName, QString("DEMO"));
    QCOMPARE(HostileDatabase::contents(path), before);

    // Storno in the list ends the start as a missing company does.
    newSession();
    // newSession resets the scripted UI, so the company list is now closed without a choice.
    QVERIFY(!startProgram(session(), m_ui));
    QCOMPARE(m_prompter->texts().last(), QString("Nebyla vybrána žádná firma, program bude ukončen."));
    QCOMPARE(HostileDatabase::contents(path), before);
}

void TestStartup::damagedGlobalEndsWithCzechMessage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("verdict");
    for (const QString &kind : HostileDatabase::kinds())
        QTest::newRow(qPrintable(kind)) << kind << (kind == "foreign schema" ? "Soubor %1 není databází programu Kvindal: "
                                                                            : "Hlavní databáze %1 je poškozená: ");
}

void TestStartup::damagedGlobalEndsWithCzechMessage()
{
    QFETCH(QString, kind);
    QFETCH(QString, verdict);
    const QString path = m_folders->dataFolder() + "Global.MDB";
    if (onServer()) {
        if (!makeHostileSchema(*m_folders, kind, "Global"))
            QSKIP("damage only a file can have");
        // On the server, the message calls it a database, not a file.
        verdict.replace("Soubor ", "Databáze ");
    }
    QVERIFY(onServer() || HostileDatabase::make(kind, path));
    const QByteArray before = HostileDatabase::contents(path);
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8() + "\n");
    QVERIFY(!startProgram(session(), m_ui));
    QCOMPARE(m_prompter->messages.size(), 1);
    QVERIFY2(m_prompter->last().startsWith(verdict.arg(named(path))), qPrintable(m_prompter->last()));
    // Raw engine errors must not leak into the Czech message.
    for (const char *engine : {"no such table", "not a database", "Unable to", "malformed"})
        QVERIFY2(!m_prompter->last().contains(engine), qPrintable(m_prompter->last()));
    QCOMPARE(HostileDatabase::contents(path), before);
}

// The server's password never reaches Run.ini or a message: asked through the prompter's hidden
// input when the server wants it, kept in the settings of the run.
void TestStartup::serverPasswordIsAskedAndKeptInMemory()
{
    QFile f(m_folders->programFolder() + "Run.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8() + "\n");
    f.close();
    // With no [SERVER] section, no connection is returned and the program works on files.
    QVERIFY(!readServerSettings(session()));  // no [SERVER]: files

    QVERIFY(f.open(QIODevice::Append));
    f.write("[SERVER]\nHost=db.kancelar.cz\nPort=6543\nDatabase=kvindal\nUser=novak\nSslMode=require\n");
    f.close();
    const std::shared_ptr<ServerConnection> server = readServerSettings(session());
    QVERIFY(server);
    QCOMPARE(server->host, QString("db.kancelar.cz"));
    QCOMPARE(server->port, 6543);
    QCOMPARE(server->user, QString("novak"));
    QVERIFY(server->password.isEmpty());
    // The password is not read from the file; a callback that asks for it is set instead.
    QVERIFY(server->askPassword);

    m_prompter->passwords = {"Tajné-heslo 1"};
    QString typed;
    // The queued answer is typed into the hidden input. The prompt names the user, the database
    // and the server.
    QVERIFY(server->askPassword(typed));
    QCOMPARE(typed, QString("Tajné-heslo 1"));
    QCOMPARE(m_prompter->texts(),
             QStringList{"Heslo k databázovému serveru\nHeslo uživatele novak k databázi kvindal na serveru db.kancelar.cz:"});
    // The queue is now empty, which counts as cancelling the prompt.
    QVERIFY(!server->askPassword(typed));  // cancelled

    server->password = typed;  // as the connection keeps it for the run
    session().dataFolder = m_folders->dataFolder();
    QVERIFY(writeConfiguration(session()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    QVERIFY(written.contains("Database=kvindal"));
    // The server settings are written back, but the password kept in memory is not.
    QVERIFY(!written.contains("Tajné"));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
