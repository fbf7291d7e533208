#include "TestSupport.h"
#include "app/startup/Startup.h"
#include "core/DateFormat.h"
#include "core/Session.h"
#include "core/fs/FileLock.h"
#include "core/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Answers the data-folder dialog from a queue; an empty entry cancels.
class ScriptedStartupUi : public StartupUi
{
public:
    std::optional<QString> chooseDataFolder(const QString &localFolder) override
    {
        ++dialogs;
        offeredLocal = localFolder;
        if (folders.isEmpty() || folders.first().isNull()) {
            if (!folders.isEmpty())
                folders.removeFirst();
            return std::nullopt;
        }
        const QString f = folders.takeFirst();
        return f == "local" ? localFolder : f;
    }
    std::optional<QString> chooseCompany(Session &) override
    {
        ++companyChoices;
        return company.isEmpty() ? std::nullopt : std::optional<QString>(company);
    }
    QStringList folders;
    QString offeredLocal;
    QString company;
    int dialogs = 0;
    int companyChoices = 0;
};

void writeIni(const QString &programFolder, const QByteArray &text)
{
    QFile f(programFolder + "Run.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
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

private:
    Session &session();
    void newSession();  // a new start on the same folders
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<SilentProgress> m_progress;
    std::unique_ptr<Session> m_session;
    ScriptedStartupUi m_ui;
};

void TestStartup::init()
{
    m_session.reset();
    m_folders = std::make_unique<TestFolders>();
    newSession();
}

void TestStartup::newSession()
{
    m_session.reset();
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_progress = std::make_unique<SilentProgress>();
    m_session = std::make_unique<Session>(*m_prompter, *m_progress);
    m_session->programFolder = m_folders->programFolder();
    m_ui = ScriptedStartupUi();
}

Session &TestStartup::session() { return *m_session; }

void TestStartup::firstStartWithoutRunIni()
{
    m_ui.folders = {"local"};
    QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->last()));
    const QString data = m_folders->programFolder() + "DATA/";
    QCOMPARE(m_ui.dialogs, 1);
    QCOMPARE(m_ui.offeredLocal, data);
    QCOMPARE(session().dataFolder, data);
    for (const char *entry : {"Global.MDB", "DEMO.MDB", "PRINT", "LOCK", "index.rpo", "vitejte.rpo"})
        QVERIFY2(QFileInfo::exists(data + entry), entry);
    QVERIFY(QFileInfo::exists(m_folders->programFolder() + "ZALOHY"));
    QVERIFY(QFileInfo(session().tempFolder).isDir());
    const QFile::Permissions perms = QFile::permissions(session().tempFolder);
    QVERIFY(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                       | QFile::ExeOther)));
    QCOMPARE(session().companyName, QString("DEMO"));
    QVERIFY(!session().runPrgFirst);
    QVERIFY(!session().runPrgSetup);
    QVERIFY(session().company.isOpen());
    QVERIFY(!session().companyTitle.isEmpty());
    // Nothing is written to Run.ini before the exit.
    QVERIFY(!QFileInfo::exists(m_folders->programFolder() + "Run.ini"));
}

void TestStartup::dataPathWithBlanksIsNormalised()
{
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
    m_prompter->answers = {quit};
    m_ui.folders = {m_folders->dataFolder()};
    QCOMPARE(readConfiguration(session(), m_ui), !quit);
    QCOMPARE(m_prompter->messages.first().text,
             "Chyba : složka " + gone + " již neexistuje!\n\nPokud se jedná o síťovou složku, zkontrolujte její dostupnost.");
    QCOMPARE(m_prompter->messages.at(1).kind, Prompter::Kind::Question);
    QCOMPARE(m_ui.dialogs, quit ? 0 : 1);
    if (!quit)
        QCOMPARE(session().dataFolder, m_folders->dataFolder());
}

void TestStartup::cancelledDataFolderDialogEnds()
{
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
    if (held)
        QVERIFY(backup.acquire(marker, FileLock::Mode::Exclusive));
    else
        QFile(marker).open(QIODevice::WriteOnly);
    QCOMPARE(startProgram(session(), m_ui), !held);
    if (held)
        QCOMPARE(m_prompter->texts(),
                 QStringList{"Na některé stanici v síti nyní probíhá operace, která vyžaduje jedinečný přístup (např. "
                             "zálohování). Počkejte na dokončení a zkuste program znovu spustit."});
    else
        QVERIFY(!QFileInfo::exists(marker));
}

void TestStartup::missingGlobalTemplateEnds()
{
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
    QCOMPARE(session().company.scalar("SELECT count(*) FROM Adresar").toInt(), 0);
}

void TestStartup::missingCompanyAsksForOne()
{
    writeIni(m_folders->programFolder(), "[PATH]\nDataPath=" + m_folders->dataFolder().toUtf8()
                                             + "\n[CONFIG]\nLastDBName=ZRUSENA\nRunPrgFirst=0\n");
    m_folders->installTemplate("0001.res", "FIRMA1.MDB");
    QVERIFY(!startProgram(session(), m_ui));
    QCOMPARE(m_ui.companyChoices, 1);
    QCOMPARE(m_prompter->texts(), QStringList{"Nebyla vybrána žádná firma, program bude ukončen."});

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
    for (int round = 0; round < 2; ++round) {  // the second opening adds nothing
        newSession();
        QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->texts().join('|')));
        QSqlQuery q = session().company.query("SELECT Poradi, Nazev, RepID FROM Sklady");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QString("List 1"));
        QCOMPARE(q.value(2).toString().size(), 38);
        QVERIFY(!q.next());
        QCOMPARE(session().company.scalar("SELECT Nazev FROM Skupiny WHERE Zakladni = 1").toString(),
                 QString("# Nezařazeno #"));
        QCOMPARE(session().company.scalar("SELECT count(*) FROM Skupiny").toInt(), 1);
    }
}

void TestStartup::exitWritesConfigurationBack()
{
    writeIni(m_folders->programFolder(), "; stanice\n[CONFIG]\nBuilderMode=1\n");
    m_ui.folders = {"local"};
    QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->texts().join('|')));
    QVERIFY(session().builderMode);
    session().backupId = 42;
    exitProgram(session());
    IniFile ini;
    QVERIFY(ini.load(m_folders->programFolder() + "Run.ini"));
    QCOMPARE(ini.value("PATH", "DataPath"), m_folders->programFolder() + "DATA/");
    QCOMPARE(ini.value("CONFIG", "LastDBName"), QString("DEMO"));
    QCOMPARE(ini.value("CONFIG", "RunPrgFirst"), QString("0"));
    QCOMPARE(ini.value("CONFIG", "RunPrgSetup"), QString("0"));
    QCOMPARE(ini.value("CONFIG", "BuilderMode"), QString("1"));
    QVERIFY(ini.serialize().startsWith("; stanice"));
    Database global("check");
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
        Database old("old");
        QVERIFY(old.open(m_folders->installTemplate("0001.res", "FIRMA1.MDB")));
        QVERIFY(old.exec("DROP INDEX " + index));
    }
    QVERIFY2(startProgram(session(), m_ui), qPrintable(m_prompter->texts().join('|')));
    QCOMPARE(session().company.scalar("SELECT count(*) FROM sqlite_master WHERE name = :Name", {{"Name", index}}).toInt(),
             1);
}

void TestStartup::datePattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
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

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
