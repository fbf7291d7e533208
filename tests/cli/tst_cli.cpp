/*
 * Drives the kvindal-cli executable as a separate process against throwaway program and data
 * folders from TestFolders, and checks its exit code, its output text and the files it leaves
 * behind. Most tests first run init to create the data folder and Run.ini, then run one command
 * with the same --program-folder and --data-folder pair. The tree helper snapshots a folder before
 * and after a command, so read-only and refused commands can be shown to change nothing. The offer
 * tests link or replace the efrprint runner in the program folder, and the mail test puts an
 * xdg-email script first on PATH to capture what is handed to it.
 */
#include "TestSupport.h"
#include "core/db/Database.h"
#include "core/ini/IniFile.h"

#include <QCryptographicHash>
#include <QDirIterator>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows that its
// same-named test fetches, once per row.
class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void initAndInfoInEmptyFolder();
    void offerPdf();
    void offerMail_data();
    void offerMail();
    void infoChangesNothing();
    void initSetsUpAnotherFolderCompletely();
    void unreadableRunIniStops_data();
    void unreadableRunIniStops();
    void companyAddAndList();
    void companyAddRefusals_data();
    void companyAddRefusals();
};

// Runs kvindal-cli with args, waits up to 60 seconds and stores the exit code through exitCode,
// which must not be null. It returns standard output followed by standard error as one UTF-8
// string, so message checks don't depend on which stream carried the text.
static QString cli(const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"), args);
    p.waitForFinished(60000);
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Only the plain address should reach the mail program, with exit 0. An address with a query part
// after it, and one beginning with a dash that could be read as an option, must both be refused
// with exit 2 before anything is handed over.
void TestCli::offerMail_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("plain address") << "jan@firma.example" << 0 << true;
    QTest::newRow("crafted address") << "jan@firma.example?attach=/etc/passwd" << 2 << false;
    QTest::newRow("an option") << "-x@firma.example" << 2 << false;
}

void TestCli::offerMail()
{
    QFETCH(QString, to);
    QFETCH(int, exitCode);
    QFETCH(bool, handedOver);
    TestFolders folders;
    // offer needs the efrprint runner in the program folder, and a symbolic link to the built one
    // is enough.
    QVERIFY(QFile::link(QStringLiteral(KVINDAL_PROGRAM_DIR "/efrprint"), folders.programFolder() + "efrprint"));
    const QStringList where = {"--program-folder", folders.programFolder(), "--data-folder", folders.dataFolder()};
    int code = -1;
    QString out = cli(where + QStringList{"init"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    // A stand-in for xdg-email, found first on the PATH, that writes its arguments ended by NUL.
    const QString bin = folders.root() + "/bin";
    QVERIFY(QDir().mkpath(bin));
    const QString argsFile = folders.root() + "/args";
    QFile script(bin + "/xdg-email");
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The args file exists only if the script ran, and each argument is followed by a NUL so that
    // arguments with spaces or newlines split back apart exactly.
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> '%1'; done\n").arg(argsFile).toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With bin prepended, the lookup finds this script before any installed xdg-email.
    env.insert("PATH", bin + ":" + env.value("PATH"));
    p.setProcessEnvironment(env);
    // QProcess is used directly instead of cli() because the child must get the altered PATH.
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"), where + QStringList{"offer", "mail", "NB00001", "--to", to});
    QVERIFY(p.waitForFinished(60000));
    out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QVERIFY2(p.exitCode() == exitCode, qPrintable(out));
    QFile got(argsFile);
    // The args file existing is the proof that the mail program was called, so for a refused
    // address it must not exist.
    QCOMPARE(got.exists(), handedOver);
    if (handedOver) {
        QVERIFY(got.open(QIODevice::ReadOnly));
        // SkipEmptyParts drops the empty piece after the final NUL.
        const QStringList args = QString::fromUtf8(got.readAll()).split(QChar(0), Qt::SkipEmptyParts);
        // Eight entries: four option names (--utf8, --subject, --body, --attach), three values
        // that follow --subject, --body and --attach, and the address last.
        QCOMPARE(args.size(), 8);
        // The company's message text, then the PDF and the address.
        QCOMPARE(args[0], QString("--utf8"));
        QCOMPARE(args[1], QString("--subject"));
        QVERIFY2(args[2].startsWith("Nabídka NB00001 - "), qPrintable(args[2]));
        QCOMPARE(args[3], QString("--body"));
        QVERIFY2(args[4].contains("nabídku č. NB00001"), qPrintable(args[4]));
        QCOMPARE(args[5], QString("--attach"));
        // The attachment must be a generated PDF of more than 1000 bytes, not an empty file.
        QVERIFY(args[6].endsWith("/nabidka.pdf") && QFileInfo(args[6]).size() > 1000);
        QCOMPARE(args[7], to);
        QVERIFY2(out.contains("předána poštovnímu programu"), qPrintable(out));
    } else {
        QVERIFY2(out.contains("Zadejte platnou e-mailovou adresu."), qPrintable(out));
    }
}

// init given a data folder that doesn't exist yet must create it with Global.MDB and DEMO.MDB, and
// must write Run.ini into the program folder.
void TestCli::initAndInfoInEmptyFolder()
{
    TestFolders folders;
    const QStringList where = {"--program-folder", folders.programFolder(), "--data-folder", folders.root() + "/nova"};
    int code = -1;
    QString out = cli(where + QStringList{"init"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY(QFileInfo::exists(folders.root() + "/nova/Global.MDB"));
    QVERIFY(QFileInfo::exists(folders.root() + "/nova/DEMO.MDB"));
    QVERIFY(QFileInfo::exists(folders.programFolder() + "Run.ini"));

    // Without --data-folder the recorded folder is used.
    out = cli({"--program-folder", folders.programFolder(), "info"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    // The expected path ends in a slash, although --data-folder was given without one.
    QVERIFY2(out.contains("Datová složka: " + folders.root() + "/nova/"), qPrintable(out));
    QVERIFY2(out.contains("Global.MDB: verze 5"), qPrintable(out));
    QVERIFY2(out.contains("DEMO: verze 10, "), qPrintable(out));
}

// Generates a main() without a GUI application. The moc include brings in TestCli's meta-object
// code, and the slot definitions below still belong to the same translation unit.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

void TestCli::offerPdf()
{
    TestFolders folders;
    QVERIFY(QFile::link(QStringLiteral(KVINDAL_PROGRAM_DIR "/efrprint"), folders.programFolder() + "efrprint"));
    const QStringList where = {"--program-folder", folders.programFolder(), "--data-folder", folders.dataFolder()};
    int code = -1;
    QString out = cli(where + QStringList{"init"}, &code);
    QVERIFY2(code == 0, qPrintable(out));

    // A file name with a space and a non-ASCII letter checks that the path reaches the runner
    // intact.
    const QString pdf = folders.root() + "/nabídka 1.pdf";
    out = cli(where + QStringList{"offer", "pdf", "NB00001", pdf}, &code);
    QVERIFY2(code == 0 && QFileInfo(pdf).size() > 0, qPrintable(out));
    QProcess text;
    // With "-" as the output, pdftotext writes the extracted text to standard output, so this test
    // needs pdftotext on PATH.
    text.start("pdftotext", {pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(content.contains("NB00001") && content.contains("Cenová nabídka"), qPrintable(content.left(400)));

    // An offer number that isn't in the company gives exit 1 and a message naming that number.
    out = cli(where + QStringList{"offer", "pdf", "NB99999", pdf}, &code);
    QCOMPARE(code, 1);
    QVERIFY2(out.contains("Nabídka NB99999 neexistuje."), qPrintable(out));

    // A runner that crashes: non-zero exit with the reason, no PDF.
    QVERIFY(QFile::remove(folders.programFolder() + "efrprint"));
    QFile runner(folders.programFolder() + "efrprint");
    QVERIFY(runner.open(QIODevice::WriteOnly));
    // The script sends SIGSEGV to its own shell, so the runner ends by a signal instead of by an
    // exit call.
    runner.write("#!/bin/sh\nkill -SEGV $$\n");
    runner.close();
    QVERIFY(runner.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The PDF from the first run is deleted so that the final existence check shows that the
    // failed run wrote nothing.
    QFile::remove(pdf);
    out = cli(where + QStringList{"offer", "pdf", "NB00001", pdf}, &code);
    QCOMPARE(code, 1);
    QVERIFY2(out.contains("byl neočekávaně ukončen, sestava nebyla vytvořena."), qPrintable(out));
    QVERIFY(!QFileInfo::exists(pdf));
}

namespace {
// Every entry under a folder with its size and contents' checksum: equal listings, equal trees.
QStringList tree(const QString &root)
{
    QStringList out;
    // Hidden and System include dot-files and special entries, and Subdirectories walks the whole
    // tree. A directory yields a line with only its relative path.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi(path);
        // Cutting the root prefix makes the lines relative, so that two snapshots of the same root
        // can be compared.
        QString line = path.mid(root.size());
        if (fi.isFile())
            line += " " + QString::number(fi.size()) + " "
                + QString::fromLatin1(QCryptographicHash::hash(HostileDatabase::contents(path), QCryptographicHash::Sha1).toHex());
        out << line;
    }
    // Sorting removes any dependence on the iterator's order.
    out.sort();
    return out;
}

// Overwrites Run.ini in programFolder, which must end with a separator. On failure QVERIFY returns
// only from this helper, but the test is still marked as failed.
void writeIni(const QString &programFolder, const QByteArray &text)
{
    QFile f(programFolder + "Run.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

// info must only read. With two installed templates, a zero-length PRAZDNA.MDB and a Run.ini that
// holds only the data path, it reports each database, and every file must stay byte for byte as
// before.
void TestCli::infoChangesNothing()
{
    TestFolders folders;
    folders.installTemplate("0002.res", "Global.MDB");
    folders.installTemplate("0003.res", "DEMO.MDB");
    QVERIFY(HostileDatabase::make("zero-length", folders.dataFolder() + "PRAZDNA.MDB"));
    // Run.ini as a station left it before its first set-up: forms and notes still to be copied.
    writeIni(folders.programFolder(), "[PATH]\nDataPath=" + folders.dataFolder().toUtf8() + "\n");
    const QStringList before = tree(folders.root());
    int code = -1;
    const QString out = cli({"--program-folder", folders.programFolder(), "info"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY2(out.contains("Global.MDB: verze 5"), qPrintable(out));
    QVERIFY2(out.contains("DEMO: verze 10, Vondráček & Liška, instalace s.r.o."), qPrintable(out));
    // A broken database is reported on its own line and doesn't make info fail.
    QVERIFY2(out.contains("PRAZDNA: poškozená databáze: soubor je prázdný (0 bajtů)"), qPrintable(out));
    QCOMPARE(tree(folders.root()), before);

    // Without a data folder it says so and still creates nothing.
    QVERIFY(QFile::remove(folders.programFolder() + "Run.ini"));
    const QStringList bare = tree(folders.root());
    const QString none = cli({"--program-folder", folders.programFolder(), "info"}, &code);
    // With no Run.ini and no --data-folder there is no data folder to report, so info exits with
    // 1.
    QCOMPARE(code, 1);
    QVERIFY2(none.contains("Datová složka není určena"), qPrintable(none));
    QCOMPARE(tree(folders.root()), bare);
}

// A second init that points the same program folder at another, empty folder must install a full
// set there and repoint Run.ini. A third init on that folder, now set up, must leave its files and
// its current company alone.
void TestCli::initSetsUpAnotherFolderCompletely()
{
    TestFolders folders;
    int code = -1;
    QString out = cli({"--program-folder", folders.programFolder(), "--data-folder", folders.root() + "/prvni", "init"}, &code);
    QVERIFY2(code == 0, qPrintable(out));

    // A second init from the same program folder with a new, empty folder.
    const QString second = folders.root() + "/druha/";
    out = cli({"--program-folder", folders.programFolder(), "--data-folder", second, "init"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    // Samples of a full set-up: both databases, a print form under PRINT, and the LOCK and
    // index.rpo entries.
    for (const char *entry : {"Global.MDB", "DEMO.MDB", "PRINT/_NABKSP.frx", "LOCK", "index.rpo"})
        QVERIFY2(QFileInfo::exists(second + entry), entry);
    IniFile ini;
    QVERIFY(ini.load(folders.programFolder() + "Run.ini"));
    QCOMPARE(ini.value("PATH", "DataPath"), second);
    QCOMPARE(ini.value("CONFIG", "LastDBName"), QString("DEMO"));
    // pricelist stats without --data-folder goes by Run.ini, so its first line shows which company
    // is current.
    out = cli({"--program-folder", folders.programFolder(), "pricelist", "stats"}, &code);
    QVERIFY2(code == 0 && out.startsWith("Firma: DEMO\n"), qPrintable(out));

    // init on a folder that is set up already keeps its company and installs nothing again.
    const QString company = folders.root() + "/druha/FIRMA1.MDB";
    // A copy of template 0001.res plays a company added by the user, and it is made current in
    // Run.ini below.
    QVERIFY(QFile::copy(TestFolders::buildTemplate("0001.res"), company));
    // Owner read and write are set so that the copied company file can be written.
    QFile::setPermissions(company, QFile::ReadOwner | QFile::WriteOwner);
    ini.setValue("CONFIG", "LastDBName", "FIRMA1");
    QVERIFY(ini.save(folders.programFolder() + "Run.ini"));
    // DEMO.MDB is deleted so that it would reappear if init installed the demonstration company
    // again.
    QVERIFY(QFile::remove(second + "DEMO.MDB"));
    out = cli({"--program-folder", folders.programFolder(), "--data-folder", second, "init"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY(!QFileInfo::exists(second + "DEMO.MDB"));
    QVERIFY(ini.load(folders.programFolder() + "Run.ini"));
    QCOMPARE(ini.value("CONFIG", "LastDBName"), QString("FIRMA1"));
}

void TestCli::unreadableRunIniStops_data()
{
    // Every command that depends on Run.ini is tried, including ones that would create data.
    QTest::addColumn<QStringList>("command");
    QTest::newRow("init") << QStringList{"init"};
    QTest::newRow("info") << QStringList{"info"};
    QTest::newRow("pricelist stats") << QStringList{"pricelist", "stats"};
    QTest::newRow("company list") << QStringList{"company", "list"};
    QTest::newRow("company add") << QStringList{"company", "add", "Nová"};
    QTest::newRow("offer pdf") << QStringList{"offer", "pdf", "NB00001", "/tmp/kvindal-nikdy.pdf"};
}

void TestCli::unreadableRunIniStops()
{
    QFETCH(QStringList, command);
    TestFolders folders;
    QVERIFY(QDir().mkpath(folders.programFolder() + "Run.ini"));  // a folder where the file should be
    const QStringList before = tree(folders.root());
    int code = -1;
    const QString out = cli(QStringList{"--program-folder", folders.programFolder()} + command, &code);
    // Only a non-zero exit is required, since the exact value may differ from command to command.
    QVERIFY(code != 0);
    QVERIFY2(out.contains("Soubor s nastavením programu " + folders.programFolder() + "Run.ini nelze přečíst"),
             qPrintable(out));
    QCOMPARE(tree(folders.root()), before);  // no fresh data folder, no demonstration company
}

void TestCli::companyAddAndList()
{
    TestFolders folders;
    const QStringList where = {"--program-folder", folders.programFolder(), "--data-folder", folders.dataFolder()};
    int code = -1;
    QString out = cli(where + QStringList{"init"}, &code);
    QVERIFY2(code == 0, qPrintable(out));

    out = cli(where + QStringList{"company", "add", "Novák & syn, s.r.o."}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    // The output is exactly one line: the new file name, a tab and the name as given. The first
    // company added becomes FIRMA1.MDB.
    QCOMPARE(out, QString("Nová firma: FIRMA1.MDB\tNovák & syn, s.r.o.\n"));
    {
        // Made as "Přidat novou firmu" makes it: number series, name, first sheet, VAT 21/12.
        Database db("check");
        // The enclosing block closes this connection before kvindal-cli runs again.
        QVERIFY(db.open(folders.dataFolder() + "FIRMA1.MDB"));
        QCOMPARE(db.scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1").toString(), QString("Novák & syn, s.r.o."));
        QCOMPARE(db.scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 13").toString(), QString("21"));
        QCOMPARE(db.scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 14").toString(), QString("12"));
        // Prefix NB, next number 1 and width 5 give NB00001 as the first offer number, which the
        // offer tests rely on.
        QCOMPARE(db.scalar("SELECT PrefixOzn || '|' || Cislo || '|' || PocetMist FROM CisRady WHERE ModulOzn = 'NB'").toString(),
                 QString("NB|1|5"));
        QCOMPARE(db.scalar("SELECT Nazev FROM Sklady").toString(), QString("List 1"));
    }
    out = cli(where + QStringList{"company", "add", "Beta"}, &code);
    // The second company added takes the next file number.
    QVERIFY2(code == 0 && out.startsWith("Nová firma: FIRMA2.MDB"), qPrintable(out));

    // The list, sorted by name, the current company marked; a file that is no company is named.
    QVERIFY(HostileDatabase::make("random bytes", folders.dataFolder() + "SMETI.MDB"));
    const QStringList before = tree(folders.root());
    out = cli(where + QStringList{"company", "list"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    // The order is by company name (Beta, then the N... company, then the demonstration company),
    // not by file name. Only the current company carries the marker, and the warning comes last.
    QCOMPARE(out.split('\n', Qt::SkipEmptyParts),
             (QStringList{"FIRMA2.MDB\tBeta", "FIRMA1.MDB\tNovák & syn, s.r.o.",
                          "DEMO.MDB\tVondráček & Liška, instalace s.r.o.\t(aktuální)",
                          "Upozornění: Soubor SMETI.MDB nelze načíst jako firmu: poškozená databáze: soubor nemá formát "
                          "databáze (je poškozený, nebo jde o jiný druh souboru)"}));
    // Listing creates and changes no files, not even for the unreadable one.
    QCOMPARE(tree(folders.root()), before);
    IniFile ini;
    QVERIFY(ini.load(folders.programFolder() + "Run.ini"));
    // Adding companies leaves the current company unchanged.
    QCOMPARE(ini.value("CONFIG", "LastDBName"), QString("DEMO"));
}

void TestCli::companyAddRefusals_data()
{
    // PROGRAM/ in the expected message is replaced by the real program folder before comparing.
    QTest::addColumn<QStringList>("name");
    QTest::addColumn<bool>("removeTemplate");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("template missing") << QStringList{"Nová"} << true << 1
                                      << "Chyba: Nebyl nalezen zdrojový soubor PROGRAM/Res/0001.res Proveďte reinstalaci programu!\n";
    // A name of only spaces counts as no name, which gives the usage message and exit 2.
    QTest::newRow("no name") << QStringList{"  "} << false << 2 << "Chyba: Použití: kvindal-cli company add NÁZEV\n";
    // 256 characters is one more than the 255 allowed.
    QTest::newRow("name too long") << QStringList{QString(256, 'x')} << false << 2
                                   << "Chyba: Název firmy může mít nejvýše 255 znaků.\n";
}

void TestCli::companyAddRefusals()
{
    QFETCH(QStringList, name);
    QFETCH(bool, removeTemplate);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    TestFolders folders;
    const QStringList where = {"--program-folder", folders.programFolder(), "--data-folder", folders.dataFolder()};
    int code = -1;
    QString out = cli(where + QStringList{"init"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    if (removeTemplate)
        QVERIFY(QFile::remove(folders.programFolder() + "Res/0001.res"));
    // Only the data folder is snapshotted, because removing the template has already changed the
    // program folder.
    const QStringList before = tree(folders.dataFolder());
    out = cli(where + QStringList{"company", "add"} + name, &code);
    QCOMPARE(code, exitCode);
    // The whole combined output must match the expected text exactly.
    QCOMPARE(out, QString(message).replace("PROGRAM/", folders.programFolder()));
    QCOMPARE(tree(folders.dataFolder()), before);
}
