/*
 * Tests creating, listing, deleting and restoring backup archives: ZIP files named *.zbf that hold
 * info.ini, the databases and print forms. They run through the backup namespace with a session
 * that has the global database and the company FIRMA open. Creating and restoring always happen
 * between ExclusiveAccess begin and end; begin checks the user's permission and refuses while
 * another station has a database open, and makeBackup wraps that sequence. Local helpers build
 * ZIPs by hand with libzip, so listing and restore can be fed archives the program would never
 * write, and they read entries and file hashes back for comparison. In the server variant the
 * databases are schemas, and the file-only checks are skipped.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/DateFormat.h"
#include "core/Session.h"
#include "core/backup/Archive.h"
#include "core/backup/Backup.h"
#include "core/db/Database.h"
#include "core/db/Upgrade.h"
#include "core/ini/IniFile.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QtTest>

#include <zip.h>

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Returns an empty array when the file cannot be opened.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The firm's name stored in a database: the file, or in the server variant the schema of its name.
QString companyName(const QString &path)
{
    Database db("read");
    TestServer::use(db);
    if (!db.open(path))
        return {};
    // Row IDHodnoty 1 of Nastaveni holds the name; a path that cannot be opened gives an empty
    // string.
    return db.scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1").toString();
}

void setCompanyName(Database &db, const QString &name)
{
    // Deleting first and then inserting sets the name whether or not the row exists.
    QVERIFY(db.exec("DELETE FROM Nastaveni WHERE IDHodnoty = 1"));
    QVERIFY(db.exec("INSERT INTO Nastaveni (IDHodnoty, Hodnota) VALUES (1, :Hodnota)", {{"Hodnota", name}}));
}

QStringList entryNames(const QString &archivePath)
{
    QStringList names;
    int err = 0;
    // An archive that cannot be opened gives an empty list. zip_discard closes the read-only
    // handle without writing, and the names are sorted case-insensitively, so the expected lists
    // mix FIRMA.MDB with lower-case names.
    zip_t *za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &err);
    if (!za)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
    zip_discard(za);
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Entries written as given, names unchecked: for archives made by someone else.
void rawZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    int err = 0;
    QFile::remove(path);
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(za);
    // With 0 as its last argument zip_source_buffer neither copies nor frees the data, and libzip
    // reads the sources during zip_close.
    QList<QByteArray> keep;  // buffers live until zip_close
    for (const auto &e : entries) {
        keep.append(e.second);
        zip_source_t *src = zip_source_buffer(za, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // Names are stored as given in UTF-8, so names such as '../venku.frx' or '/tmp/venku4.frx'
        // reach the archive unchanged.
        QVERIFY(zip_file_add(za, e.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) >= 0);
    }
    QCOMPARE(zip_close(za), 0);
}

// Global and FRM both come from the same flag, and Name is derived from the ID; for example, id 3
// gives 'Firma 3', which listing() expects as agendaName.
QByteArray infoIni(const QString &program, const QString &agendaFile, int id, bool global = false)
{
    IniFile ini;
    ini.setValue("MAIN", "Program", program);
    ini.setValue("MAIN", "AgendaFile", agendaFile);
    ini.setBool("MAIN", "Global", global);
    ini.setBool("MAIN", "FRM", global);
    ini.setValue("MAIN", "Name", "Firma " + QString::number(id));
    ini.setValue("MAIN", "ID", QString::number(id));
    return ini.serialize();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void naming_data();
    void naming();
    void twoBackupsOnOneDay();
    void entries_data();
    void entries();
    void infoKeys();
    void cancelLeavesNoArchive();
    void missingFolder();
    void listing_data();
    void listing();
    void listingOrder();
    void deleteArchive();
    void restoreOtherCompanyOverOpenOne();
    void restoreGlobalAndForms();
    void refusedWithOtherStation_data();
    void refusedWithOtherStation();
    void refusedWithoutRight();
    void damagedArchiveLeavesCurrent_data();
    void damagedArchiveLeavesCurrent();
    void craftedEntriesStayInside();
    void commitsStillInTheLogAreBackedUp();

private:
    QString makeBackup(bool shared);
    QStringList tempEntries();
    std::unique_ptr<TestSession> m_t;
    Session *m_s = nullptr;
    QString m_folder;
};

void TestBackup::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_t = std::make_unique<TestSession>();
    m_s = &m_t->session;
    QVERIFY(m_t->openGlobal());
    QVERIFY(m_t->openCompany("0001.res", "FIRMA"));
    m_s->backupFolder = m_t->folders.root() + "/program/ZALOHY/";
    QDir().mkpath(m_s->backupFolder);
    m_folder = m_s->backupFolder;
    m_s->backupId = 7;
    m_s->user.jmeno = "Jana Nováková";
    m_s->companyTitle = "Firma s.r.o.";
}

// Runs one backup the way the program does: exclusive access with the backup permission, the
// archive, then release. Returns an empty path when access is refused or createBackup fails.
QString TestBackup::makeBackup(bool shared)
{
    backup::ExclusiveAccess access(*m_s);
    if (!access.begin(Permission::VytvoreniZalohy))
        return {};
    const QString path = backup::createBackup(*m_s, m_folder, shared);
    access.end();
    return path;
}

// What the temporary folder holds. On the server the station keeps its own lock files in LOCK/
// there: the folder stays, no lock file may (~program.lck is let go at the end of every run).
QStringList TestBackup::tempEntries()
{
    QStringList entries = QDir(m_s->tempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    // In the server variant the LOCK folder is taken out of the listing, and only the files found
    // under it, hidden ones included, are added by their full paths; an empty list therefore still
    // means no lock file remains.
    if (TestServer::requested() && entries.removeOne("LOCK"))
        for (QDirIterator it(m_s->tempFolder + "LOCK", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            entries << it.next();
    return entries;
}

void TestBackup::naming_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("allTaken");
    // Names are day-month-year, company and a serial; the lowest free serial from 1 is taken, so a
    // gap at 1 is filled before 3.
    QTest::newRow("first of the day") << QStringList{} << "24-03-2008_DEMO_1.zbf" << false;
    QTest::newRow("second") << QStringList{"24-03-2008_DEMO_1.zbf"} << "24-03-2008_DEMO_2.zbf" << false;
    QTest::newRow("gap is reused") << QStringList{"24-03-2008_DEMO_2.zbf"} << "24-03-2008_DEMO_1.zbf" << false;
    QTest::newRow("other day or company ignored")
        << QStringList{"23-03-2008_DEMO_1.zbf", "24-03-2008_FIRMA1_1.zbf"} << "24-03-2008_DEMO_1.zbf" << false;
    QStringList all;
    for (int n = 1; n <= 999; ++n)
        all << QString("24-03-2008_DEMO_%1.zbf").arg(n);
    // With all 999 serials taken the name for 999 comes back and taken is set, so the caller can
    // tell the name is already in use.
    QTest::newRow("all 999 taken") << all << "24-03-2008_DEMO_999.zbf" << true;
}

void TestBackup::naming()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QFETCH(bool, allTaken);
    for (const QString &name : existing)
        writeFile(m_folder + name, "x");
    bool taken = false;
    // archivePath only chooses the name; the files above are one-byte placeholders.
    QCOMPARE(backup::archivePath(m_folder, "DEMO", QDate(2008, 3, 24), &taken), m_folder + expected);
    QCOMPARE(taken, allTaken);
}

void TestBackup::twoBackupsOnOneDay()
{
    // Another run of the same user (a window beside a command line) is busy in the same temporary
    // folder: its working files are neither in the way nor touched.
    const QStringList otherRun = {"info.ini", "zaloha-FIRMA.MDB", "zaloha-Global.MDB"};
    // They are folders, not files, and the final tempEntries comparison shows all three still
    // there and nothing added.
    for (const QString &name : otherRun)
        QVERIFY(QDir().mkpath(m_s->tempFolder + name));
    const QString day = QDate::currentDate().toString("dd-MM-yyyy");
    // Two backups on the same day get serials 1 and 2.
    QCOMPARE(makeBackup(false), m_folder + day + "_FIRMA_1.zbf");
    QCOMPARE(makeBackup(false), m_folder + day + "_FIRMA_2.zbf");
    QCOMPARE(m_t->prompter.last(),
             "Vytvoření záložní kopie proběhlo úspěšně.\n\nByl vytvořen záložní soubor " + m_folder + day + "_FIRMA_2.zbf");
    QVERIFY(m_s->global.isOpen());
    QVERIFY(m_s->company.isOpen());
    // After access ends both databases are open again and the exclusive marker is gone.
    QVERIFY(!QFileInfo::exists(m_s->lockFolder + "~program.lck"));
    QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 2);  // no temporary leftovers
    QCOMPARE(tempEntries(), otherRun);
}

void TestBackup::entries_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("company only") << false << QStringList{"FIRMA.MDB", "info.ini"};
    // Of the files written in entries(), the .frx, .xls and .xlsx ones not starting with '_' go
    // into the archive; logo.png and the underscore names do not.
    QTest::newRow("with shared data")
        << true << QStringList{"cenik.xls", "cenik.xlsx", "FIRMA.MDB", "Global.MDB", "info.ini", "moje nabídka.frx"};
}

void TestBackup::entries()
{
    QFETCH(bool, shared);
    QFETCH(QStringList, expected);
    for (const char *name : {"moje nabídka.frx", "_NABKSP.frx", "cenik.xls", "cenik.xlsx", "_cenik.xlsx", "logo.png"})
        writeFile(m_s->printFolder + QString::fromUtf8(name), "form");
    const QString path = makeBackup(shared);
    QVERIFY(!path.isEmpty());
    QCOMPARE(entryNames(path), expected);
}

void TestBackup::infoKeys()
{
    const QString path = makeBackup(true);
    QVERIFY(!path.isEmpty());
    archive::Reader reader;
    QVERIFY(reader.open(path));
    const QString info = m_t->folders.root() + "/info.ini";
    QVERIFY(reader.extract("info.ini", info));
    IniFile ini;
    QVERIFY(ini.load(info));
    // The keys are compared in order: info.ini must hold exactly these ten, in this sequence.
    QCOMPARE(ini.keys("MAIN"), (QStringList{"Program", "FullPath", "AgendaFile", "Global", "FRM", "Name", "Creator",
                                            "DateTime", "Version", "ID"}));
    QCOMPARE(ini.value("MAIN", "Program"), "KV");
    QCOMPARE(ini.value("MAIN", "FullPath"), path);
    QCOMPARE(ini.value("MAIN", "AgendaFile"), "FIRMA.MDB");
    QCOMPARE(ini.value("MAIN", "Global"), "1");
    QCOMPARE(ini.value("MAIN", "FRM"), "1");
    QCOMPARE(ini.value("MAIN", "Name"), "Firma s.r.o.");
    QCOMPARE(ini.value("MAIN", "Creator"), "Jana Nováková");
    QVERIFY(QDateTime::fromString(ini.value("MAIN", "DateTime"), shortDatePattern() + " H:mm:ss").isValid());
    QCOMPARE(ini.value("MAIN", "Version"), QString(kProgramVersion));
    // The archive records the session's backupId 7 from init, and creating it advances the counter
    // to 8.
    QCOMPARE(ini.value("MAIN", "ID"), "7");
    QCOMPARE(m_s->backupId, 8);
    // The archived database is a consistent copy of the company.
    const QString copy = m_t->folders.root() + "/copy.MDB";
    QVERIFY(reader.extract("FIRMA.MDB", copy));
    QString reason;
    QVERIFY2(backup::checkDatabase(copy, false, "FIRMA", reason), qPrintable(reason));
}

void TestBackup::cancelLeavesNoArchive()
{
    backup::ExclusiveAccess access(*m_s);
    QVERIFY(access.begin(Permission::VytvoreniZalohy));
    // Cancelling before createBackup starts makes it return an empty path.
    m_t->progress.requestCancel();
    QVERIFY(backup::createBackup(*m_s, m_folder, true).isEmpty());
    access.end();
    // Not even a hidden partial file may remain in the backup folder.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{});
    QVERIFY(m_t->prompter.last().startsWith("Při vytváření záložního souboru "));
    QVERIFY(m_s->company.isOpen());
}

void TestBackup::missingFolder()
{
    m_folder = m_t->folders.root() + "/neni/";
    QVERIFY(makeBackup(false).isEmpty());
    QCOMPARE(m_t->prompter.last(), "Složka pro zálohování neexistuje - zadejte platnou složku.");
}

void TestBackup::listing_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("listed");
    const QByteArray db = "db";
    QTest::newRow("complete") << infoIni("KV", "DEMO.MDB", 3) << QStringList{"info.ini", "DEMO.MDB"} << true;
    QTest::newRow("marker in lower case") << infoIni("kv", "DEMO.MDB", 3) << QStringList{"info.ini", "DEMO.MDB"} << true;
    QTest::newRow("other program") << infoIni("XY", "DEMO.MDB", 3) << QStringList{"info.ini", "DEMO.MDB"} << false;
    QTest::newRow("no marker") << infoIni("", "DEMO.MDB", 3) << QStringList{"info.ini", "DEMO.MDB"} << false;
    QTest::newRow("no AgendaFile") << infoIni("KV", "", 3) << QStringList{"info.ini", "DEMO.MDB"} << false;
    QTest::newRow("AgendaFile with a path") << infoIni("KV", "../DEMO.MDB", 3) << QStringList{"info.ini", "DEMO.MDB"} << false;
    QTest::newRow("named entry missing") << infoIni("KV", "DEMO.MDB", 3) << QStringList{"info.ini"} << false;
    QTest::newRow("shared data missing") << infoIni("KV", "DEMO.MDB", 3, true) << QStringList{"info.ini", "DEMO.MDB"} << false;
    QTest::newRow("no info.ini") << QByteArray() << QStringList{"DEMO.MDB"} << false;
    QTest::newRow("not a ZIP") << QByteArray("nonsense") << QStringList{} << false;
}

void TestBackup::listing()
{
    QFETCH(QByteArray, info);
    QFETCH(QStringList, entries);
    QFETCH(bool, listed);
    const QString path = m_folder + "zaloha.zbf";
    // With no entries the info bytes are written as a plain file, so 'not a ZIP' is just the text
    // 'nonsense'.
    if (entries.isEmpty()) {
        writeFile(path, info);
    } else {
        QList<QPair<QString, QByteArray>> content;
        for (const QString &e : entries)
            content.append({e, e == "info.ini" ? info : QByteArray("data")});
        rawZip(path, content);
    }
    // A file that is no archive lies beside the candidate and must not be listed.
    writeFile(m_folder + "jiny.txt", "not an archive");
    const QList<backup::ArchiveInfo> list = backup::listArchives(*m_s, m_folder);
    QCOMPARE(list.size(), listed ? 1 : 0);
    if (listed) {
        // The short name comes back in upper case (zaloha.zbf as ZALOHA.ZBF), while souborPlny
        // keeps the path as written.
        QCOMPARE(list[0].soubor, "ZALOHA.ZBF");
        QCOMPARE(list[0].souborPlny, path);
        QCOMPARE(list[0].agendaFile, "DEMO.MDB");
        QCOMPARE(list[0].agendaName, "Firma 3");
        QCOMPARE(list[0].idZal, 3);
    }
    // Listing leaves nothing behind in the temporary folder, even for rejected archives.
    QCOMPARE(tempEntries(), QStringList{});
}

void TestBackup::listingOrder()
{
    for (int id : {4, 12, 9}) {
        rawZip(m_folder + QString("z%1.zbf").arg(id), {{"info.ini", infoIni("KV", "DEMO.MDB", id)}, {"DEMO.MDB", "x"}});
    }
    const QList<backup::ArchiveInfo> list = backup::listArchives(*m_s, m_folder);
    QCOMPARE(list.size(), 3);
    // Order follows the ID in info.ini, highest first, not the file names or the order of
    // creation: 4, 12, 9 comes back as 12, 9, 4.
    QCOMPARE(list[0].idZal, 12);
    QCOMPARE(list[1].idZal, 9);
    QCOMPARE(list[2].idZal, 4);
}

void TestBackup::deleteArchive()
{
    rawZip(m_folder + "a.zbf", {{"info.ini", infoIni("KV", "DEMO.MDB", 1)}, {"DEMO.MDB", "x"}});
    const backup::ArchiveInfo info = backup::listArchives(*m_s, m_folder).value(0);
    QVERIFY(!backup::deleteArchive(*m_s, info));  // answered No
    QCOMPARE(m_t->prompter.last(), "Opravdu chcete smazat soubor " + m_folder + "a.zbf ?\n\nPozor: tato operace je nevratná!");
    QVERIFY(QFileInfo::exists(info.souborPlny));
    // The next question is answered Yes, so the file is removed.
    m_t->prompter.answers = {true};
    QVERIFY(backup::deleteArchive(*m_s, info));
    QVERIFY(!QFileInfo::exists(info.souborPlny));
}

void TestBackup::restoreOtherCompanyOverOpenOne()
{
    // FIRMA1 is backed up ...
    m_s->company.close();
    m_s->companyName = "FIRMA1";
    QVERIFY(m_s->company.open(m_t->folders.installTemplate("0001.res", "FIRMA1.MDB")));
    setCompanyName(m_s->company, "Firma jedna");
    const QString path = makeBackup(false);
    QVERIFY(!path.isEmpty());

    // ... and restored while DEMO is open: DEMO.MDB holds FIRMA1's data, FIRMA1 stays as it was.
    m_s->company.close();
    QVERIFY(m_t->openCompany("0003.res", "DEMO"));
    // The file-level checks below apply only without the server, where the databases are files.
    const bool files = !TestServer::requested();
    const QByteArray firma1 = fileHash(m_s->dataFolder + "FIRMA1.MDB");
    writeFile(m_s->dataFolder + "DEMO.MDB-journal", "");  // a stale journal must not meet the new file
    const std::optional<backup::ArchiveInfo> info = backup::readArchive(*m_s, path);
    QVERIFY(info);
    QCOMPARE(info->agendaFile, "FIRMA1.MDB");
    backup::ExclusiveAccess access(*m_s);
    QVERIFY(access.begin(Permission::ObnoveniZalohy));
    // The archive's company, FIRMA1, is restored into the open company's file DEMO.MDB, and
    // access.end(false) leaves the company closed.
    QVERIFY(backup::restoreArchive(*m_s, *info, {}));
    access.end(false);
    QVERIFY(!m_s->company.isOpen());
    QCOMPARE(companyName(m_s->dataFolder + "DEMO.MDB"), "Firma jedna");
    QCOMPARE(companyName(m_s->dataFolder + "FIRMA1.MDB"), "Firma jedna");
    if (files) {
        // FIRMA1.MDB is unchanged byte for byte, and only DEMO.MDB itself remains; the stale
        // journal is gone.
        QCOMPARE(fileHash(m_s->dataFolder + "FIRMA1.MDB"), firma1);
        QCOMPARE(QDir(m_s->dataFolder).entryList({"DEMO.MDB*"}, QDir::Files), QStringList{"DEMO.MDB"});
    }
    QCOMPARE(tempEntries(), QStringList{});
}

void TestBackup::restoreGlobalAndForms()
{
    QVERIFY(m_s->global.exec("INSERT INTO Poznamky (Nazev) VALUES ('zálohovaná')"));
    writeFile(m_s->printFolder + "moje.frx", "původní");
    const QString path = makeBackup(true);
    QVERIFY(!path.isEmpty());
    QVERIFY(m_s->global.exec("DELETE FROM Poznamky"));
    writeFile(m_s->printFolder + "moje.frx", "změněný");
    const std::optional<backup::ArchiveInfo> info = backup::readArchive(*m_s, path);
    QVERIFY(info && info->global && info->frm);
    backup::ExclusiveAccess access(*m_s);
    QVERIFY(access.begin(Permission::ObnoveniZalohy));
    // With these flags the global database and the forms are restored, so the deleted note returns
    // and the form gets its original text back.
    QVERIFY(backup::restoreArchive(*m_s, *info, {false, true, true}));
    access.end();
    QCOMPARE(m_s->global.scalar("SELECT Nazev FROM Poznamky").toString(), "zálohovaná");
    QCOMPARE(fileBytes(m_s->printFolder + "moje.frx"), QByteArray("původní"));
}

void TestBackup::refusedWithOtherStation_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("restore");
    QTest::newRow("backup, global open elsewhere") << "Global.ldb" << false;
    QTest::newRow("restore, global open elsewhere") << "Global.ldb" << true;
    QTest::newRow("restore, company open elsewhere") << "FIRMA.ldb" << true;
}

void TestBackup::refusedWithOtherStation()
{
    QFETCH(QString, marker);
    QFETCH(bool, restore);
    // A station with the database open: the marker file held shared, or on the server a
    // connection to the schema (holding its marker as an advisory lock).
    std::unique_ptr<OtherStation> file;
    Database other("other station");
    if (TestServer::requested()) {
        TestServer::use(other);
        // The marker's base name picks the database: Global.ldb opens Global.MDB, and FIRMA.ldb
        // opens FIRMA.MDB.
        QVERIFY(other.open(m_s->dataFolder + QFileInfo(marker).completeBaseName() + ".MDB"));
    } else {
        file = std::make_unique<OtherStation>(m_s->dataFolder + marker, false);
        QVERIFY(file->ready());
    }
    backup::ExclusiveAccess access(*m_s);
    // Each row is refused while one database is open elsewhere; both of the session's databases
    // stay open, and no exclusive marker is left.
    QVERIFY(!access.begin(restore ? Permission::ObnoveniZalohy : Permission::VytvoreniZalohy));
    QCOMPARE(m_t->prompter.last(),
             "Zálohování nyní nelze spustit - na některé další stanici v síti je program stále spuštěný. Ukončete na "
             "všech stanicích tento program a zkuste to znovu.");
    QVERIFY(m_s->global.isOpen());
    QVERIFY(m_s->company.isOpen());
    QVERIFY(!QFileInfo::exists(m_s->lockFolder + "~program.lck"));
}

void TestBackup::refusedWithoutRight()
{
    // Clearing only the backup right makes begin fail with the standard refusal text.
    m_s->user.yesNo[size_t(Permission::VytvoreniZalohy)] = false;
    QVERIFY(makeBackup(false).isEmpty());
    QCOMPARE(m_t->prompter.last(), kRefusalText);
    QVERIFY(m_s->company.isOpen());
}

void TestBackup::damagedArchiveLeavesCurrent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a database") << "garbage" << "nelze obnovit: soubor není databáze";
    QTest::newRow("truncated") << "truncated" << "nelze obnovit: ";
    QTest::newRow("global database as company") << "global" << "nelze obnovit: nejde o databázi firmy tohoto programu";
    QTest::newRow("newer structure") << "newer" << newerDatabaseText("FIRMA", 99);
    QTest::newRow("entry fails its checksum") << "crc" << "nelze rozbalit soubor FIRMA.MDB";
}

void TestBackup::damagedArchiveLeavesCurrent()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString source = m_t->folders.root() + "/archived.MDB";
    QByteArray content;
    if (kind == "garbage") {
        content = QByteArray(8192, 'x');
    } else {
        QFile::copy(TestFolders::buildTemplate(kind == "global" ? "0002.res" : "0003.res"), source);
        // The copy gets owner read and write permission, so the 'newer' row can raise its version.
        QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
        if (kind == "newer") {
            Database db("newer");
            QVERIFY(db.open(source));
            QVERIFY(db.exec("UPDATE Verze SET VerID = 99"));
        }
        content = fileBytes(source);
        // Half the file plus 100 bytes; for example, a 40960-byte file keeps 20580.
        if (kind == "truncated")
            content = content.left(content.size() / 2 + 100);
    }
    const QString path = m_folder + "poskozena.zbf";
    rawZip(path, {{"info.ini", infoIni("KV", "FIRMA.MDB", 1)}, {"FIRMA.MDB", content}});
    if (kind == "crc") {
        // Flip one byte of the stored data: the entry reads back with a wrong checksum.
        QByteArray zip = fileBytes(path);
        // If the entry is stored uncompressed the SQLite header shows in the archive bytes, and
        // changing its third byte leaves the stored checksum wrong. Otherwise a byte in the middle
        // is flipped with XOR 0x55.
        const int at = zip.indexOf("SQLite format 3");
        if (at >= 0)
            zip[at + 2] = 'X';
        else
            zip[zip.size() / 2] = char(zip[zip.size() / 2] ^ 0x55);
        writeFile(path, zip);
    }
    setCompanyName(m_s->company, "Současná");
    // Only the path and the agenda file are filled in: restoreArchive gets the archive without
    // readArchive being run on it.
    backup::ArchiveInfo info;
    info.souborPlny = path;
    info.agendaFile = "FIRMA.MDB";
    backup::ExclusiveAccess access(*m_s);
    QVERIFY(access.begin(Permission::ObnoveniZalohy));
    // Taken with every connection closed: the write-ahead log is in the file by then.
    const QByteArray before = fileHash(m_s->dataFolder + "FIRMA.MDB");
    QVERIFY(!backup::restoreArchive(*m_s, info, {}));
    access.end();
    QVERIFY2(m_t->prompter.last().contains(message), qPrintable(m_t->prompter.last()));
    // Whatever is wrong with the archive, the current company keeps its name and stays open.
    QCOMPARE(companyName(m_s->dataFolder + "FIRMA.MDB"), "Současná");
    QVERIFY(m_s->company.isOpen());
    if (TestServer::requested())
        return;  // the schema is checked above; the rest is about the file
    QCOMPARE(fileHash(m_s->dataFolder + "FIRMA.MDB"), before);
    // Nothing left of the attempt; the open connection's own log files aside.
    QStringList left = QDir(m_s->dataFolder).entryList({"FIRMA.MDB*"}, QDir::Files);
    // -wal and -shm belong to the company's open connection, not to the restore attempt.
    left.removeAll("FIRMA.MDB-wal");
    left.removeAll("FIRMA.MDB-shm");
    QCOMPARE(left, QStringList{"FIRMA.MDB"});
    QVERIFY(m_s->company.isOpen());
}

void TestBackup::craftedEntriesStayInside()
{
    const QString path = m_folder + "podvrh.zbf";
    QFile::copy(TestFolders::buildTemplate("0001.res"), m_t->folders.root() + "/c.MDB");
    // The entries climb out with '..', use a backslash, are absolute, sit in a subfolder or are an
    // .exe, beside a single proper form.
    rawZip(path, {{"info.ini", infoIni("KV", "FIRMA.MDB", 1)},
                  {"FIRMA.MDB", fileBytes(m_t->folders.root() + "/c.MDB")},
                  {"../venku.frx", "x"},
                  {"../../venku2.xls", "x"},
                  {"..\\venku3.frx", "x"},
                  {"/tmp/venku4.frx", "x"},
                  {"podslozka/vnoreny.frx", "x"},
                  {"..", "x"},
                  {"spravny.frx", "ok"},
                  {"jiny.exe", "x"}});
    const std::optional<backup::ArchiveInfo> info = backup::readArchive(*m_s, path);
    QVERIFY(info);
    const QStringList before = QDir(m_t->folders.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    backup::ExclusiveAccess access(*m_s);
    QVERIFY(access.begin(Permission::ObnoveniZalohy));
    QVERIFY(backup::restoreArchive(*m_s, *info, {false, false, true}));
    access.end();
    // Only spravny.frx lands in the print folder, the test root lists the same entries as before,
    // and nothing appears in the data folder or in /tmp.
    QCOMPARE(QDir(m_s->printFolder).entryList(QDir::Files), QStringList{"spravny.frx"});
    QCOMPARE(QDir(m_t->folders.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(!QFileInfo::exists(m_s->dataFolder + "venku.frx"));
    QVERIFY(!QFileInfo::exists("/tmp/venku4.frx"));
}

// On a local disk the newest commits may sit in FIRMA.MDB-wal when the backup starts (an engine
// connection without a marker, such as the price list's background reader, keeps the log from
// being folded in). The archive holds them, in one file in rollback-journal mode.
void TestBackup::commitsStillInTheLogAreBackedUp()
{
    if (TestServer::requested())
        QSKIP("SQLite's write-ahead log; the server copies its schemas (tst_serverbackup)");
    const QString companyPath = m_s->company.path();
    // The company connection uses a write-ahead log, so a commit can stay in the -wal file instead
    // of reaching FIRMA.MDB.
    QVERIFY(m_s->company.usesWriteAheadLog());
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "reader");
        reader.setDatabaseName(companyPath);
        QVERIFY(reader.open());
        // The query makes the second connection actually open the file, and it stays open across
        // the backup.
        QSqlQuery(reader).exec("SELECT count(*) FROM Verze");
        setCompanyName(m_s->company, "Jen v logu");
        const QString path = makeBackup(false);
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(companyPath + "-wal").size() > 0);  // the commit had not reached the file
        reader.close();
        archive::Reader zip;
        QVERIFY(zip.open(path));
        const QString copy = m_t->folders.root() + "/copy.MDB";
        QVERIFY(zip.extract("FIRMA.MDB", copy, 64 * 1024 * 1024));
        // The copy is in rollback-journal mode and, read on its own with no -wal beside it, still
        // has the name that was committed only to the log.
        QVERIFY(!Database::fileUsesWriteAheadLog(copy));
        QCOMPARE(companyName(copy), "Jen v logu");
    }
    QSqlDatabase::removeDatabase("reader");
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
