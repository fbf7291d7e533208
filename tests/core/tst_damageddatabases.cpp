/*
 * Checks how company and global database files are judged before use. The shipped templates pass
 * checkDatabase with their expected structure version. Each hostile file made by HostileDatabase
 * is refused by openCompanyDatabase with exactly one error message. Every case reads the file's
 * bytes before the check and compares them afterwards, so a check that writes to the file fails
 * the test. WatchingPrompter forwards each message to the scripted prompter and records whether
 * the progress window was visible at that moment.
 */
#include "TestSupport.h"
#include "core/Session.h"
#include "core/db/CompanyDatabase.h"
#include "core/db/DatabaseCheck.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
// Remembers whether the working window was up when a message was shown: a message behind the
// always-on-top working window cannot be read.
class WatchingPrompter : public ScriptedPrompter
{
public:
    // Keeps a reference to the progress object, so that object must outlive the prompter; in
    // companyIsRefusedUnchanged the progress is declared first and so is destroyed last.
    explicit WatchingPrompter(SilentProgress &p) : m_progress(p) {}
    void error(const QString &text) override
    {
        // Sampled before forwarding, so the flag reflects the window at the moment the message was
        // raised; the |= keeps it set once any message came under the window.
        shownUnderWorkingWindow |= m_progress.visible;
        ScriptedPrompter::error(text);
    }
    void warning(const QString &text) override
    {
        // Warnings are sampled the same way as errors, so either kind of message shown under the
        // window is caught.
        shownUnderWorkingWindow |= m_progress.visible;
        ScriptedPrompter::warning(text);
    }
    // Starts false and is never reset, so one message under the window is enough to fail the test.
    bool shownUnderWorkingWindow = false;

private:
    SilentProgress &m_progress;
};

// Engine texts that must never reach the user.
const QStringList kEngineTexts = {"no such table", "not a database", "Unable to", "malformed", "disk image", "datatype"};
} // namespace

// Damaged and foreign company databases: refused with a Czech message that names the file and
// says what to do, and left byte for byte as they were.
class TestDamagedDatabases : public QObject
{
    Q_OBJECT
private slots:
    void templatesAreSound_data();
    void templatesAreSound();
    void companyIsRefusedUnchanged_data();
    void companyIsRefusedUnchanged();
    void wrongKindIsForeign();
    void journalBesideIsLeftToTheEngine();
};

void TestDamagedDatabases::templatesAreSound_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("version");
    // Each row pairs a template resource with the name it is installed as and the structure
    // version its check must report: 10 for both company files, 5 for the global one.
    QTest::newRow("empty company") << "0001.res" << "FIRMA.MDB" << 10;
    QTest::newRow("global") << "0002.res" << "Global.MDB" << 5;
    QTest::newRow("demonstration company") << "0003.res" << "DEMO.MDB" << 10;
}

void TestDamagedDatabases::templatesAreSound()
{
    QFETCH(QString, templateName);
    QFETCH(QString, fileName);
    QFETCH(int, version);
    TestFolders folders;
    const QString path = folders.installTemplate(templateName, fileName);
    // Taken before the check, so the final comparison catches any write the check makes, even one
    // that leaves the file sound.
    const QByteArray before = HostileDatabase::contents(path);
    // databaseKindOf derives the expected kind from the path alone, so Global.MDB is checked as
    // the global database and the other two as companies.
    const DatabaseCheck check = checkDatabase(path, databaseKindOf(path));
    // The check's reason is printed only when the template is judged unsound, to show why.
    QVERIFY2(check.sound(), qPrintable(check.reason));
    QCOMPARE(check.version, version);
    QCOMPARE(HostileDatabase::contents(path), before);
}

void TestDamagedDatabases::companyIsRefusedUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("reason");
    // The verdict and the reason are matched as one run of text directly after the file path, so
    // the message must join path, verdict and reason in exactly this order.
    QTest::newRow("zero-length") << "zero-length" << " je poškozená: " << "soubor je prázdný (0 bajtů)";
    // Only the opening of the truncated file's reason is given; the message goes on past the
    // matched text.
    QTest::newRow("truncated") << "truncated" << " je poškozená: " << "soubor je zkrácený: má ";
    QTest::newRow("random bytes") << "random bytes" << " je poškozená: " << "soubor nemá formát databáze";
    // The foreign schema is the only row with the not-a-database verdict; every other row shares
    // the damaged verdict.
    QTest::newRow("foreign schema") << "foreign schema" << " není databází programu Kvindal: "
                                    << "chybí v ní tabulky Verze, Nastaveni";
    QTest::newRow("empty Verze") << "empty Verze" << " je poškozená: " << "tabulka Verze je prázdná";
    QTest::newRow("non-numeric VerID") << "non-numeric VerID" << " je poškozená: "
                                       << "strukturní verze v tabulce Verze není kladné celé číslo (\"abc\")";
}

void TestDamagedDatabases::companyIsRefusedUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(QString, verdict);
    QFETCH(QString, reason);
    TestFolders folders;
    SilentProgress progress;
    WatchingPrompter prompter(progress);
    // The session reports through the watching prompter and the same progress object, so the
    // prompter can see whether that progress was visible.
    Session s(prompter, progress);
    useTestFolders(s, folders);
    // Built after useTestFolders, which sets the session's data folder, so the hostile file lands
    // where openCompanyDatabase looks for FIRMA.
    const QString path = s.dataFolder + "FIRMA.MDB";
    QVERIFY(HostileDatabase::make(kind, path));
    const QByteArray before = HostileDatabase::contents(path);

    QVERIFY(!openCompanyDatabase(s, "FIRMA"));
    QVERIFY(!s.company.isOpen());
    // Exactly one message: a second one, such as an engine error added after the check's own,
    // fails here.
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].kind, Prompter::Kind::Error);
    const QString text = prompter.last();
    // Path, verdict and reason are checked as one substring, so a message that names another file
    // or rewords the verdict fails.
    QVERIFY2(text.contains(path + verdict + reason), qPrintable(text));
    QVERIFY2(text.contains("Soubor byl ponechán beze změny.") && text.contains("ze zálohy"), qPrintable(text));
    // Compared without case, so a capitalised engine fragment such as "Malformed" is caught as
    // well.
    for (const QString &engine : kEngineTexts)
        QVERIFY2(!text.contains(engine, Qt::CaseInsensitive), qPrintable(text));
    // Both the flag and the final state are checked: the message must come after the working
    // window is hidden, and the window must not stay up after the refusal.
    QVERIFY(!prompter.shownUnderWorkingWindow);
    QVERIFY(!progress.visible);
    QCOMPARE(HostileDatabase::contents(path), before);
    // No journal file may appear beside the refused database, since that would be a change made
    // next to a file that must stay as it was.
    QVERIFY(!QFile::exists(path + "-journal"));
}

void TestDamagedDatabases::wrongKindIsForeign()
{
    TestFolders folders;
    const QString global = folders.installTemplate("0002.res", "FIRMA.MDB");  // a global database renamed
    // The kind passed in decides the verdict, not the file name: the global template installed as
    // FIRMA.MDB and checked as a company is Foreign rather than Damaged.
    DatabaseCheck check = checkDatabase(global, DatabaseKind::Company);
    QCOMPARE(check.state, DatabaseCheck::State::Foreign);
    QCOMPARE(check.reason, QString("jde o hlavní databázi programu, ne o databázi firmy"));
    const QString company = folders.installTemplate("0003.res", "Global.MDB");
    check = checkDatabase(company, DatabaseKind::Global);
    QCOMPARE(check.state, DatabaseCheck::State::Foreign);
    QCOMPARE(check.reason, QString("jde o databázi firmy, ne o hlavní databázi programu"));
}

void TestDamagedDatabases::journalBesideIsLeftToTheEngine()
{
    // A file cut short by a crash in the middle of a write is whole again once its journal is
    // played back: with a journal beside it, the length alone does not condemn it.
    TestFolders folders;
    const QString path = folders.dataFolder() + "FIRMA.MDB";
    QVERIFY(HostileDatabase::make("truncated", path));
    // Without a journal, the short length alone makes the file Damaged.
    QCOMPARE(checkDatabaseFile(path).state, DatabaseCheck::State::Damaged);
    QFile journal(path + "-journal");
    QVERIFY(journal.open(QIODevice::WriteOnly));
    // The journal's 512 bytes are all zeros; only its presence differs between the two checks.
    journal.write(QByteArray(512, '\0'));
    journal.close();
    // The same truncated bytes now pass, so the journal beside the file is what changes the
    // verdict.
    QVERIFY(checkDatabaseFile(path).sound());
}

QTEST_GUILESS_MAIN(TestDamagedDatabases)
#include "tst_damageddatabases.moc"
