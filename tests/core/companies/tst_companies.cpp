/*
 * Tests the company list on both backends: which databases in the data folder are listed, the next
 * free FIRMAn.MDB name, adding a new or demonstration company, deleting one behind a confirmation
 * and a typed phrase, redirecting the data folder in Run.ini and the external maintenance tool.
 * Before each test the server schemas are dropped and a new TestSession is made, whose current
 * company is DEMO. The scripted prompter hands out yes/no answers and text inputs in queue order
 * and records every message. Tests compare those messages, branch on TestServer::connection() or
 * TestServer::root() where the backends differ, and skip file-only checks on the server.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/companies/CompanyList.h"
#include "core/db/CompanyDatabase.h"
#include "core/db/Database.h"
#include "core/fs/FileLock.h"
#include "core/ini/IniFile.h"
#include "core/settings/Settings.h"

#include <QtTest>

namespace {
// Compared with the prompter's last message in most delete rows, where nothing follows the
// question or the typed phrase.
const QString kDeleteQuestion = "Tato funkce nenávratně smaže vybranou firmu z disku! Před smazáním proto doporučujeme "
                                "zálohu dat: stiskněte NE, otevřete firmu (kterou chcete smazat) a zvolte "
                                "Ostatní/Zálohování/Vytvoření zálohy.\n\nOpravdu chcete pokračovat ?";

void writeFile(const QString &path, const QByteArray &data)
{
    // WriteOnly truncates, so an existing file is replaced; an empty array leaves an empty file.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Inserts setting 1, which the list shows as the company's name (firma1.mdb becomes the second
// listed name).
void setCompanyName(const QString &path, const QString &name)
{
    Database db("test");
    TestServer::use(db);
    QVERIFY(db.open(path));
    QVERIFY(db.exec("INSERT INTO Nastaveni (IDHodnoty, Hodnota) VALUES (:IDHodnoty, :Hodnota)",
                    {{"IDHodnoty", 1}, {"Hodnota", name}}));
}
} // namespace

// The raw pointers point into m_t and are refreshed in init whenever it is replaced.
class TestCompanies : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void listsCompanyDatabasesOnly();
    void newFileName_data();
    void newFileName();
    void newCompanyIsCreatedAndInitialised();
    void addingRefusedOrDeclined_data();
    void addingRefusedOrDeclined();
    void demoCompany();
    void deleteCompany_data();
    void deleteCompany();
    void companyInUseIsNotDeleted();
    void redirectWritesOnlyDataPath();
    void redirectRecordsServerChoice();
    void maintenanceTool();

private:
    std::unique_ptr<TestSession> m_t;
    Session *m_session = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    TestFolders *m_folders = nullptr;
    SilentProgress *m_progress = nullptr;
};

// Registered for both backends: on the server the companies are schemas, made, listed and
// dropped through the same functions.
bool exists(const Session &s, const QString &name) { return TestServer::databaseExists(s.dataFolder, name); }

void TestCompanies::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    // The previous session is destroyed before the schemas are dropped, and only then is a new one
    // made.
    m_t.reset();
    TestServer::dropSchemas();
    m_t = std::make_unique<TestSession>();
    m_session = &m_t->session;
    m_prompter = &m_t->prompter;
    m_folders = &m_t->folders;
    m_progress = &m_t->progress;
    // The title set here is what the list shows for DEMO.MDB instead of the name stored in its
    // file.
    m_session->companyName = "DEMO";
    m_session->companyTitle = "Beta a.s.";
}

void TestCompanies::listsCompanyDatabasesOnly()
{
    // Of the seven files written, only the three company databases are listed. global.mdb, the
    // junk X.MDB, Y.MDB without company settings and the .txt file are all left out. File names
    // come back upper-cased.
    m_folders->installTemplate("0002.res", "global.mdb");
    m_folders->installTemplate("0003.res", "DEMO.MDB");
    setCompanyName(m_folders->installTemplate("0001.res", "firma1.mdb"), "Alfa s.r.o.");
    m_folders->installTemplate("0001.res", "FIRMA2.MDB");            // no name yet
    writeFile(m_folders->dataFolder() + "X.MDB", QByteArray(8192, 'x'));  // not a database
    {
        // Scoped so that this connection is closed before the list is loaded.
        Database other("other");  // a database without company settings
        writeFile(m_folders->dataFolder() + "Y.MDB", {});
        QVERIFY(other.open(m_folders->dataFolder() + "Y.MDB"));
        QVERIFY(other.exec("CREATE TABLE T (ID INTEGER)"));
    }
    writeFile(m_folders->dataFolder() + "poznamky.txt", "x");

    const QList<CompanyEntry> list = loadCompanyList(*m_session);
    QStringList files, names;
    for (const CompanyEntry &e : list) {
        files << e.soubor;
        names << e.nazev;
        QVERIFY(!e.nova);
    }
    // The current company takes the name of the status bar, not the one in its file.
    QCOMPARE(files, QStringList({"FIRMA2.MDB", "FIRMA1.MDB", "DEMO.MDB"}));
    // FIRMA2 has no name setting, so its name is empty.
    QCOMPARE(names, QStringList({"", "Alfa s.r.o.", "Beta a.s."}));
    QVERIFY(hasDemo(list));
    // The auxiliary connection used for reading the files is closed again. The progress text is
    // shown once and hidden at the end.
    QVERIFY(!m_session->aux.isOpen());
    QCOMPARE(m_progress->shown, QStringList{"Načítám seznam firem\nprosím čekejte..."});
    QVERIFY(!m_progress->visible);
}

void TestCompanies::newFileName_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("chosen");
    // The lowest unused n from 1 is chosen, and names are matched without regard to case: FIRMA1
    // and FIRMA3 give FIRMA2, while firma1 and Firma2 give FIRMA3. FIRMA.MDB and FIRMA01.MDB do
    // not count as number 1.
    QTest::newRow("empty folder") << QStringList() << "FIRMA1.MDB";
    QTest::newRow("gap") << QStringList{"FIRMA1.MDB", "FIRMA3.MDB"} << "FIRMA2.MDB";
    QTest::newRow("lower case taken") << QStringList{"firma1.mdb", "Firma2.Mdb"} << "FIRMA3.MDB";
    QTest::newRow("other names ignored") << QStringList{"FIRMA.MDB", "FIRMA01.MDB"} << "FIRMA1.MDB";
}

void TestCompanies::newFileName()
{
    QFETCH(QStringList, present);
    QFETCH(QString, chosen);
    for (const QString &f : present)
        m_folders->installTemplate("0001.res", f);  // the file, and on the server its schema
    // The session overload and the folder overload must choose the same name.
    QCOMPARE(newCompanyFileName(*m_session), chosen);
    QCOMPARE(newCompanyFileName(m_folders->dataFolder()), chosen);
}

void TestCompanies::newCompanyIsCreatedAndInitialised()
{
    m_folders->installTemplate("0002.res", "Global.MDB");
    m_folders->installTemplate("0001.res", "FIRMA1.MDB");
    m_folders->installTemplate("0001.res", "FIRMA3.MDB");
    // The one yes answers the add question, and FIRMA2 fills the gap between the two templates.
    m_prompter->answers = {true};
    const std::optional<CompanyEntry> e = addNewCompany(*m_session);
    QVERIFY(e);
    QCOMPARE(e->soubor, QString("FIRMA2.MDB"));
    QVERIFY(e->nova);
    QCOMPARE(m_prompter->texts(), QStringList{"Tato funkce přidá novou firmu. Chcete pokračovat ?"});
    QCOMPARE(m_progress->shown.last(), QString("Vytvářím novou firmu\nprosím čekejte..."));

    // Opening the new entry sets the session's name from the file and its title from the
    // placeholder name.
    QVERIFY(openCompanyFromList(*m_session, *e));
    QCOMPARE(m_session->companyName, QString("FIRMA2"));
    QCOMPARE(m_session->companyTitle, QString("<bez názvu>"));
    {
        // A new company gets exactly one number series row.
        QSqlQuery q = m_session->company.query("SELECT PrefixOzn, Cislo, PocetMist, ModulOzn FROM CisRady");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("NB"));
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toInt(), 5);
        QCOMPARE(q.value(3).toString(), QString("NB"));
        QVERIFY(!q.next());
    }
    QCOMPARE(m_session->company.scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1").toString(), QString("<bez názvu>"));
    QCOMPARE(m_session->company.scalar("SELECT Popis FROM Nastaveni WHERE IDHodnoty = 1").toString(), QString("Firma - název"));
    // The Czech VAT rates, as the demonstration company has them.
    loadCompanySettings(*m_session);
    QCOMPARE(m_session->settings.sazbaDph, 21.0);
    QCOMPARE(m_session->settings.snizenaSazbaDph, 12.0);
    QCOMPARE(m_session->company.scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 14").toString(), QString("12"));

    // Listed again it is an ordinary company, and opening it adds nothing.
    const QList<CompanyEntry> list = loadCompanyList(*m_session);
    // Three entries, since Global.MDB is not listed; the new company comes last and is no longer
    // flagged new.
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.last().soubor, QString("FIRMA2.MDB"));
    QVERIFY(!list.last().nova);
    QVERIFY(openCompanyFromList(*m_session, list.last()));
    // Opening it a second time adds no second series row and no second name setting.
    QCOMPARE(m_session->company.scalar("SELECT COUNT(*) FROM CisRady").toInt(), 1);
    QCOMPARE(m_session->company.scalar("SELECT COUNT(*) FROM Nastaveni WHERE IDHodnoty = 1").toInt(), 1);
}

void TestCompanies::addingRefusedOrDeclined_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("removeTemplate");
    QTest::addColumn<QString>("message");
    // Level 2 on the list module gets the refusal text. Level 1 gets the question and a no. Level
    // 0 with the template file removed gets the missing-file message, whose placeholder is
    // replaced by the program folder before comparing.
    QTest::newRow("read-only list") << 2 << true << false << kRefusalText;
    QTest::newRow("declined") << 1 << false << false << "Tato funkce přidá novou firmu. Chcete pokračovat ?";
    QTest::newRow("template missing") << 0 << true << true << "Nebyl nalezen zdrojový soubor <program>Res/0001.res Proveďte reinstalaci programu!";
}

void TestCompanies::addingRefusedOrDeclined()
{
    QFETCH(int, level);
    QFETCH(bool, answer);
    QFETCH(bool, removeTemplate);
    QFETCH(QString, message);
    m_session->user.graded[size_t(Module::SeznamAgend)] = level;
    if (removeTemplate)
        QVERIFY(QFile::remove(m_session->programFolder + "Res/0001.res"));
    m_prompter->answers = {answer};
    QVERIFY(!addNewCompany(*m_session));
    QCOMPARE(m_prompter->last(), message.replace("<program>", m_session->programFolder));
    // Whichever way it fails, no file and no database name is left behind.
    QVERIFY(QDir(m_session->dataFolder).entryList({"*.MDB"}).isEmpty());
    QVERIFY(companyDatabaseNames(*m_session).isEmpty());
}

void TestCompanies::demoCompany()
{
    // No answers are queued, and the demonstration company is added without being flagged new.
    const std::optional<CompanyEntry> e = addDemoCompany(*m_session);
    QVERIFY(e);
    QCOMPARE(e->nazev, QString("DEMO - fiktivní firma"));
    QCOMPARE(e->soubor, QString("DEMO.MDB"));
    QVERIFY(!e->nova);
    QVERIFY(exists(*m_session, "DEMO"));
    QCOMPARE(companyDatabaseNames(*m_session).join(',').toUpper(), QString("DEMO"));
    // An existing database is never overwritten.
    QVERIFY(!addDemoCompany(*m_session));
    QVERIFY2(m_prompter->last().startsWith(TestServer::connection() ? "Při vytváření databáze firmy DEMO "
                                                                    : "Při kopírování souboru "),
             qPrintable(m_prompter->last()));
}

void TestCompanies::deleteCompany_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("typed");  // null: the input box is cancelled
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("message");
    const QString wrong = "Kontrolní řetězec nebyl správně zadán, firma nebude smazána.";
    // The phrase is accepted in any case. Other text gets the wrong-phrase message. Empty or
    // cancelled input and a declined question add no message after the question. The active
    // company, DEMO, is refused.
    QTest::newRow("phrase") << "FIRMA1.MDB" << true << kDeletePhrase << true << kDeleteQuestion;
    QTest::newRow("phrase in lower case") << "FIRMA1.MDB" << true << kDeletePhrase.toLower() << true << kDeleteQuestion;
    QTest::newRow("other text") << "FIRMA1.MDB" << true << "GFSU MDKXKIOHTP" << false << wrong;
    QTest::newRow("empty input") << "FIRMA1.MDB" << true << "" << false << kDeleteQuestion;
    QTest::newRow("cancelled input") << "FIRMA1.MDB" << true << QString() << false << kDeleteQuestion;
    QTest::newRow("declined") << "FIRMA1.MDB" << false << kDeletePhrase << false << kDeleteQuestion;
    QTest::newRow("active company") << "DEMO.MDB" << true << kDeletePhrase << false << "Aktivní firmu nelze mazat.";
}

void TestCompanies::deleteCompany()
{
    QFETCH(QString, file);
    QFETCH(bool, answer);
    QFETCH(QString, typed);
    QFETCH(bool, deleted);
    QFETCH(QString, message);
    m_folders->installTemplate("0003.res", "DEMO.MDB");
    m_folders->installTemplate("0001.res", "firma1.mdb");
    // Left by a crash: they go with their database, or a new company of that name would get them.
    const QStringList sidecars = {m_session->dataFolder + "firma1.mdb-wal", m_session->dataFolder + "firma1.mdb-journal"};
    for (const QString &sidecar : sidecars)
        writeFile(sidecar, "left by a crash");
    // A stamp of the company on the server goes with it: a new company of that name starts afresh.
    if (Database *server = TestServer::root())
        QVERIFY(server->exec("INSERT INTO public.Razitka (Firma, Tabulka, Hodnota) VALUES ('kv_firma1', 'ZASOBY', 1)"));
    m_prompter->answers = {answer};
    if (!typed.isNull())
        m_prompter->inputs = {typed};
    // The leading :: reaches the free function, which the test slot of the same name hides.
    QCOMPARE(::deleteCompany(*m_session, CompanyEntry{"", file, false}), deleted);
    if (Database *server = TestServer::root())
        QCOMPARE(server->scalar("SELECT count(*) FROM public.Razitka WHERE Firma = 'kv_firma1'").toInt(),
                 deleted && file == "FIRMA1.MDB" ? 0 : 1);
    QCOMPARE(m_prompter->last(), message);
    QCOMPARE(exists(*m_session, "firma1"), !(deleted && file == "FIRMA1.MDB"));
    QVERIFY(exists(*m_session, "DEMO"));
    if (TestServer::connection())
        return;  // the files of the data folder are not the databases there
    for (const QString &sidecar : sidecars)
        QCOMPARE(QFile::exists(sidecar), !(deleted && file == "FIRMA1.MDB"));
    // No .ldb file is left for firma1 after any outcome.
    QVERIFY(!QFile::exists(m_session->dataFolder + "firma1.ldb"));
}

void TestCompanies::companyInUseIsNotDeleted()
{
    const QString path = m_folders->installTemplate("0001.res", "FIRMA1.MDB");
    Database station("station");  // another station's connection holds the marker
    TestServer::use(station);
    // An open connection from another station blocks the delete, and that connection can still
    // read the version table afterwards.
    QVERIFY(station.open(path));
    m_prompter->answers = {true};
    m_prompter->inputs = {kDeletePhrase};
    QVERIFY(!::deleteCompany(*m_session, CompanyEntry{"", "FIRMA1.MDB", false}));
    QCOMPARE(m_prompter->last(), QString("Firmu se nepodařilo smazat, je pravděpodobně používána jiným uživatelem."));
    QVERIFY(exists(*m_session, "FIRMA1"));
    QCOMPARE(station.scalar("SELECT VerID FROM Verze").toInt(), 10);  // still usable there

    // Once the station has gone, it can be deleted.
    station.close();
    // Answers and inputs are queued again, because the previous call used them up.
    m_prompter->answers = {true};
    m_prompter->inputs = {kDeletePhrase};
    QVERIFY(::deleteCompany(*m_session, CompanyEntry{"", "FIRMA1.MDB", false}));
    QVERIFY(!exists(*m_session, "FIRMA1"));
    m_folders->installTemplate("0001.res", "FIRMA1.MDB");

    // At level 1 the delete is refused with the refusal text as the only message, so no question
    // is asked. Adding a company at the same level still asks.
    m_session->user.graded[size_t(Module::SeznamAgend)] = 1;
    m_prompter->messages.clear();
    QVERIFY(!::deleteCompany(*m_session, CompanyEntry{"", "FIRMA1.MDB", false}));
    QCOMPARE(m_prompter->texts(), QStringList{kRefusalText});
}

void TestCompanies::redirectWritesOnlyDataPath()
{
    // Run.ini starts with CRLF lines, a DataPath and a LastDBName that the redirect must keep.
    writeFile(m_session->programFolder + "Run.ini", "[PATH]\r\nDataPath=/old/\r\n[CONFIG]\r\nLastDBName=FIRMA7\r\n");
    QString offered;
    // The chooser records the path it was offered and keeps it, with no server.
    const auto chooseLocal = [&](const QString &local) -> std::optional<DataLocation> {
        offered = local;
        return DataLocation{local, {}};
    };
    // When the first question is declined, the chooser is never called.
    m_prompter->answers = {false};
    QVERIFY(!redirectDataFolder(*m_session, chooseLocal));
    QVERIFY(offered.isEmpty());

    m_prompter->answers = {true};
    QVERIFY(redirectDataFolder(*m_session, chooseLocal));
    // The offered folder is programFolder + "DATA/", and it exists once the redirect is done. Only
    // DataPath changes, and LastDBName is kept.
    QCOMPARE(offered, m_session->programFolder + "DATA/");
    QVERIFY(QFileInfo(offered).isDir());
    IniFile ini;
    QVERIFY(ini.load(m_session->programFolder + "Run.ini"));
    QCOMPARE(ini.value("PATH", "DataPath"), offered);
    QCOMPARE(ini.value("CONFIG", "LastDBName"), QString("FIRMA7"));
    QCOMPARE(m_prompter->last(),
             QString("Datová složka bude přesměrována až po opětovném spuštění.\n\nProgram se proto nyní ukončí."));
}

// A server chosen in the dialog goes into [SERVER] without a password; a later choice of files
// turns server mode off and keeps the rest of the file.
void TestCompanies::redirectRecordsServerChoice()
{
    const QString iniPath = m_session->programFolder + "Run.ini";
    writeFile(iniPath, "[PATH]\r\nDataPath=/old/\r\n[CONFIG]\r\nLastDBName=FIRMA7\r\n");
    ServerConnection server;
    server.host = "db.kancelar.cz";
    server.port = 6543;
    server.database = "kvindal";
    server.user = "novak";
    server.sslMode = "verify-full";
    server.password = "Tajné-heslo";
    // The chooser captures server by reference, so resetting it below turns the second redirect
    // into a choice of files.
    const auto choose = [&](const QString &local) -> std::optional<DataLocation> { return DataLocation{local, server}; };
    m_prompter->answers = {true};
    QVERIFY(redirectDataFolder(*m_session, choose));
    IniFile ini;
    QVERIFY(ini.load(iniPath));
    const ServerConnection written = ServerConnection::fromIni(ini);
    QCOMPARE(QStringList({written.host, QString::number(written.port), written.database, written.user, written.sslMode}),
             QStringList({"db.kancelar.cz", "6543", "kvindal", "novak", "verify-full"}));
    QCOMPARE(ini.value("PATH", "DataPath"), m_session->programFolder + "DATA/");
    QFile file(iniPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Host, port, database, user and SSL mode are written, but no part of the password ends up in
    // the file.
    QVERIFY(!file.readAll().contains("Tajné"));

    server = ServerConnection();
    m_prompter->answers = {true};
    QVERIFY(redirectDataFolder(*m_session, choose));
    QVERIFY(ini.load(iniPath));
    // After choosing files, the [SERVER] settings read back as unset, while LastDBName survives.
    QVERIFY(!ServerConnection::fromIni(ini).isSet());
    QCOMPARE(ini.value("CONFIG", "LastDBName"), QString("FIRMA7"));
}

void TestCompanies::maintenanceTool()
{
    const QString question = "Tato volba spustí externí nástroj \"Správa databází\" - je však nutné zabezpečit "
                             "jedinečný přístup ke všem databázím, tzn. ukončit program na všech stanicích v síti.\n\n"
                             "Je tato podmínka splněna (volba Ano zároveň ukončí program na této stanici) ?";
    m_prompter->answers = {true};
    // With the tool not yet installed, the yes is followed by a not-installed message and the call
    // returns false; both messages are recorded in order.
    QVERIFY(!confirmMaintenance(*m_session));
    QCOMPARE(m_prompter->texts(),
             QStringList({question, "Program \"Správa databází\" není nainstalován - proveďte reinstalaci programu."}));

    // The built tool is copied to the path the session expects and made executable for its owner.
    QVERIFY(QFile::copy(KVINDAL_PROGRAM_DIR "/compdb", maintenanceToolPath(*m_session)));
    QFile::setPermissions(maintenanceToolPath(*m_session), QFile::ReadOwner | QFile::ExeOwner);
    m_prompter->messages.clear();
    m_prompter->answers = {true};
    QVERIFY(confirmMaintenance(*m_session));

    m_folders->installTemplate("0002.res", "Global.MDB");
    m_folders->installTemplate("0003.res", "DEMO.MDB");
    m_prompter->messages.clear();
    // Running the tool reports one message listing each database with its result, DEMO.MDB before
    // Global.MDB.
    QVERIFY(runMaintenanceTool(*m_session));
    QCOMPARE(m_prompter->texts(),
             QStringList{"Správa databází:\nDEMO.MDB: v pořádku, zkomprimováno\nGlobal.MDB: v pořádku, zkomprimováno"});
}

QTEST_GUILESS_MAIN(TestCompanies)
#include "tst_companies.moc"
