/*
 * Tests for moving a company's address book and price list between installations through a zipped
 * package. They cover the statement builders and column matching, the export's checks and archive,
 * remembered choices and rights, and imports into companies made from the real templates. Most
 * tests pair an exporting demonstration Station with an importing target Station and compare
 * TransferFixture dumps: logicalDump for equal data whatever the IDs, fullDump for a company that
 * must stay exactly as it was. Queued prompter answers are set just before each runExport or
 * runImport. importPackage is called directly where the dialog's remembering of choices must stay
 * out of the picture.
 */
#include "TestServer.h"
#include "TransferFixture.h"
#include "core/db/Upgrade.h"
#include "core/db/Statement.h"
#include "core/settings/Settings.h"

#include <QtTest>

using namespace transferfixture;

namespace {

// Compared with the prompter's last message, which runImport leaves after a successful import.
const QString kDone = QStringLiteral("Import dat z přenosového souboru proběhl úspěšně.");
// The export's closing message; exportHoldsOneEntry expects it as the last text after a successful
// runExport.
const QString kExportDone = QStringLiteral("Vytvoření přenosového souboru proběhlo úspěšně.");
// The question runImport asks before writing; importInto queues one Yes for it, and a No stops the
// import with nothing changed.
const QString kConfirm = QStringLiteral("Opravdu chcete provést tuto operaci a přepsat stávající data?");

// Exports the station's company to path with the dialog's rules (questions answered Yes).
bool exportFrom(Station &st, const QString &path, bool addresses = true, bool priceList = true)
{
    // The queue is replaced on each call, so answers left over from an earlier run never carry
    // over. An existing path asks whether to replace it (see exportReplacesExistingFile), and any
    // question past the queue gets ScriptedPrompter's default No.
    st.prompter.answers = {true, true};
    return transfer::runExport(*st, {path, addresses, priceList}, st.progress);
}

// The parameters come in the order addresses, priceList, fullSync, but ImportChoice is built as
// {path, addresses, fullSync, priceList}. A change to either order must keep the brace list below
// in step.
bool importInto(Station &st, const QString &path, bool addresses = true, bool priceList = true, bool fullSync = false)
{
    // One Yes, for the kConfirm question.
    st.prompter.answers = {true};
    return transfer::runImport(*st, {path, addresses, fullSync, priceList}, st.progress);
}

// The row of the demonstration company with the given RepID: its column's value.
QVariant valueOf(Database &db, const QString &sql, const QVariantMap &params = {}) { return db.scalar(sql, params); }

} // namespace

// QtTest runs each slot that has a matching _data slot once per row that slot adds, fetching the
// row's values with QFETCH.
class TestTransfer : public QObject
{
    Q_OBJECT
private slots:
    void statements_data();
    void statements();
    void sharedColumnsOnlyOwnNames();
    void exportHoldsOneEntry_data();
    void exportHoldsOneEntry();
    void exportChecks_data();
    void exportChecks();
    void exportReplacesExistingFile();
    void exportCancelLeavesNothing();
    void choicesRemembered();
    void rightsChecked_data();
    void rightsChecked();
    void roundTripOfDemo();
    void samePackageTwiceIsOnce();
    void renamedCompanyUpdated();
    void missingPartRefusedBeforeWriting_data();
    void missingPartRefusedBeforeWriting();
    void otherVersionRefused();
    void neitherPartChecksAndSucceeds();
    void localOnlyRows_data();
    void localOnlyRows();
    void itemOfLocalOnlyGroupDeleted();
    void changedRowsUpdated();
    void wholePriceListKeepsIndexes_data();
    void wholePriceListKeepsIndexes();
    void codesComparedLikeTheProgram();
    void badArchives_data();
    void badArchives();
    void craftedEntriesStayInside();
    void hostileValuesCopiedAsText();
    void interruptedImportLeavesCompany_data();
    void interruptedImportLeavesCompany();
};

// Each row gives the exact SQL text expected, so any change to spacing, separators or column order
// in the builders shows here.
void TestTransfer::statements_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("update");
    QTest::addColumn<QStringList>("withoutId");

    QTest::newRow("one column") << "CenHlad" << QStringList{"Zkratka"} << "INSERT INTO CenHlad (Zkratka) VALUES (:Zkratka)"
                                << "UPDATE CenHlad SET Zkratka = :Zkratka WHERE ID = :ID" << QStringList{"Zkratka"};
    QTest::newRow("several") << "Sklady" << QStringList{"Nazev", "Poradi", "RepID"}
                             << "INSERT INTO Sklady (Nazev, Poradi, RepID) VALUES (:Nazev, :Poradi, :RepID)"
                             << "UPDATE Sklady SET Nazev = :Nazev, Poradi = :Poradi, RepID = :RepID WHERE ID = :ID"
                             << QStringList{"Nazev", "Poradi", "RepID"};
    // The package keeps the IDs; the company database leaves them out, in any spelling.
    QTest::newRow("with ID") << "Kontakty" << QStringList{"ID", "CisloAdr", "Prijmeni"}
                             << "INSERT INTO Kontakty (ID, CisloAdr, Prijmeni) VALUES (:ID, :CisloAdr, :Prijmeni)"
                             << "UPDATE Kontakty SET ID = :ID, CisloAdr = :CisloAdr, Prijmeni = :Prijmeni WHERE ID = :ID"
                             << QStringList{"CisloAdr", "Prijmeni"};
    // withoutId still drops a lower-case id, while updateStatement's WHERE clause keeps the fixed
    // spelling ID whatever the columns are called.
    QTest::newRow("id in lower case") << "Adresar" << QStringList{"id", "Nazev"} << "INSERT INTO Adresar (id, Nazev) VALUES (:id, :Nazev)"
                                      << "UPDATE Adresar SET id = :id, Nazev = :Nazev WHERE ID = :ID" << QStringList{"Nazev"};
}

// The three builders are pure functions of the table name and column list; no database is opened.
void TestTransfer::statements()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QString, insert);
    QFETCH(QString, update);
    QFETCH(QStringList, withoutId);
    QCOMPARE(transfer::insertStatement(table, columns), insert);
    QCOMPARE(transfer::updateStatement(table, columns), update);
    QCOMPARE(transfer::withoutId(columns), withoutId);
}

// The second database stands for a package: the empty-company template with one column added and
// one removed, so the shared list must come from both sides.
void TestTransfer::sharedColumnsOnlyOwnNames()
{
    Station st;
    QVERIFY(st.opened);
    const QString file = st.folders.root() + "/other.mdb";
    // Copied from the build's template, and made owner-writable because the copy may keep the
    // template's read-only permissions.
    QVERIFY(QFile::copy(TestFolders::buildTemplate("0001.res"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    Database other("other");
    QVERIFY(other.open(file));
    // A package with a column of a hostile name and without one of ours.
    QVERIFY(other.exec("ALTER TABLE CenHlad ADD COLUMN \"Popis = 1; DROP TABLE Zasoby; --\" TEXT"));
    // SDPH exists only on the company side, so it is missing from both expected lists below.
    QVERIFY(other.exec("ALTER TABLE CenHlad DROP COLUMN SDPH"));
    const QStringList shared = transfer::sharedColumns(st.db(), other, "CenHlad");
    // Spelled as the company's own table has them: the server folds unquoted names to lower case.
    const QStringList own{"ID", "Zkratka", "Popis", "Hodnota", "TypHodnoty", "VychCena", "Zaok", "Prepocitat"};
    // On the server the company side is read from the server catalogue, so every name is compared
    // in lower case.
    QCOMPARE(shared, TestServer::connection() ? QString(own.join('|')).toLower().split('|') : own);
    // Both ways round: a company file as the target gives its own spelling too.
    QCOMPARE(transfer::sharedColumns(other, st.db(), "CenHlad"),
             (QStringList{"ID", "Zkratka", "Popis", "Hodnota", "TypHodnoty", "VychCena", "Zaok", "Prepocitat"}));
    // Tables outside the package's fixed list give nothing.
    QVERIFY(transfer::sharedColumns(st.db(), other, "Nastaveni").isEmpty());
    // An unknown table name gives an empty list rather than an error, even when it reads like a
    // statement.
    QVERIFY(transfer::sharedColumns(st.db(), other, "Zasoby; DROP TABLE Adresar").isEmpty());
}

void TestTransfer::exportHoldsOneEntry_data()
{
    QTest::addColumn<bool>("addresses");
    QTest::addColumn<bool>("priceList");
    QTest::newRow("both") << true << true;
    QTest::newRow("address book") << true << false;
    QTest::newRow("price list") << false << true;
}

// For each choice of parts, the package holds only the chosen tables' rows and nothing else of the
// company.
void TestTransfer::exportHoldsOneEntry()
{
    QFETCH(bool, addresses);
    QFETCH(bool, priceList);
    Station demo("0003.res", "DEMO");
    QVERIFY(demo.opened);
    const QString path = demo.folders.root() + "/prenos.dat";
    // exportFrom also queues Yes answers, although a fresh path asks no replacement question.
    QVERIFY(exportFrom(demo, path, addresses, priceList));
    QCOMPARE(demo.prompter.last(), kExportDone);
    // Exactly one entry, under the fixed name that import looks for.
    QCOMPARE(entryNames(path), QStringList{"sync_data.mdb"});
    // No leftover file with ".part" appended to the path remains after a finished export.
    QVERIFY(!QFileInfo::exists(path + ".part"));

    archive::Reader reader;
    QVERIFY(reader.open(path));
    const QString extracted = demo.folders.root() + "/check.mdb";
    QVERIFY(reader.extract("sync_data.mdb", extracted));
    // One self-contained file, whatever journal the stations' folders use.
    QVERIFY(!Database::fileUsesWriteAheadLog(extracted));
    Database package("package");
    QVERIFY(package.open(extracted));
    // The package carries the program's company version in a single Verze row, which import
    // compares (see otherVersionRefused).
    QCOMPARE(package.scalar("SELECT VerID FROM Verze").toInt(), kCompanyVersion);
    QCOMPARE(package.scalar("SELECT count(*) FROM Verze").toInt(), 1);
    // An unchosen part's tables are present but empty, so the count is zero rather than a
    // missing-table error.
    for (const QString &table : transfer::addressTables())
        QCOMPARE(package.scalar("SELECT count(*) FROM " + table).toInt(),
                 addresses ? demo.count("SELECT count(*) FROM " + table) : 0);
    for (const QString &table : transfer::priceListTables())
        QCOMPARE(package.scalar("SELECT count(*) FROM " + table).toInt(),
                 priceList ? demo.count("SELECT count(*) FROM " + table) : 0);
    // IDs travel with the rows: the references inside the package point at them.
    if (priceList)
        QCOMPARE(package.scalar("SELECT count(*) FROM Zasoby z JOIN Skupiny s ON s.ID = z.Skupina").toInt(),
                 demo.count("SELECT count(*) FROM Zasoby"));
    // Nothing else of the company goes along.
    QCOMPARE(package.scalar("SELECT count(*) FROM Nabidky").toInt(), 0);
    // SezIdentif and Dokumenty are not among the transferred tables, so they must stay empty in
    // the package.
    QCOMPARE(package.scalar("SELECT count(*) FROM SezIdentif").toInt(), 0);
    QCOMPARE(package.scalar("SELECT count(*) FROM Dokumenty").toInt(), 0);
}

void TestTransfer::exportChecks_data()
{
    // Paths starting with '/' are joined to the test root in exportChecks; others are used as they
    // stand.
    QTest::addColumn<QString>("path");  // relative to the test root; "" stays empty
    QTest::addColumn<bool>("addresses");
    QTest::addColumn<bool>("priceList");
    QTest::addColumn<QString>("message");
    QTest::newRow("no path") << "" << true << true << "Není zadáno umístění přenosového souboru.";
    QTest::newRow("blank path") << "   " << true << true << "Není zadáno umístění přenosového souboru.";
    // %1 is filled with the test root, so the message names the missing folder's full path.
    QTest::newRow("missing folder") << "/chybi/prenos.dat" << true << true
                                    << "Složka \"%1/chybi\" neexistuje, zadejte platné umístění.";
    // The path is valid here, so only the empty choice of parts can raise the message.
    QTest::newRow("nothing ticked") << "/prenos.dat" << false << false << "Není určen rozsah exportu (adresář nebo ceník).";
}

void TestTransfer::exportChecks()
{
    QFETCH(QString, path);
    QFETCH(bool, addresses);
    QFETCH(bool, priceList);
    QFETCH(QString, message);
    Station demo("0003.res", "DEMO");
    QVERIFY(demo.opened);
    const QString root = demo.folders.root();
    // "" and "   " pass through unchanged, which tests the blank check; a trimmed "   " would be
    // empty too.
    const QString full = path.startsWith('/') ? root + path : path;
    QVERIFY(!transfer::runExport(*demo, {full, addresses, priceList}, demo.progress));
    // Exactly one message: each check refuses before any question is asked or any work starts.
    QCOMPARE(demo.prompter.texts(), QStringList{message.contains("%1") ? message.arg(root) : message});
    QVERIFY(!QFileInfo::exists(root + "/prenos.dat"));
    // Nor is the working file made in the temporary folder, so the checks come before any copying.
    QVERIFY(!QFileInfo::exists(transfer::workingFile(*demo)));
    // The progress was never shown, which places every check ahead of the long-running part.
    QVERIFY(demo.progress.shown.isEmpty());
}

void TestTransfer::exportReplacesExistingFile()
{
    Station demo("0003.res", "DEMO");
    QVERIFY(demo.opened);
    const QString path = demo.folders.root() + "/prenos.dat";
    {
        // A file that is not a ZIP, so replacing it cannot work by adding an entry to an existing
        // archive.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("puvodni obsah, ktery neni ZIP");
    }
    // No: the file stays as it was.
    demo.prompter.answers = {false};
    QVERIFY(!transfer::runExport(*demo, {path, true, true}, demo.progress));
    // The exact replacement question, including the space before the question mark.
    QCOMPARE(demo.prompter.texts(), QStringList{"Soubor " + path + " již existuje, opravdu ho chcete přepsat ?"});
    // A No leaves the old bytes untouched, not even truncated.
    QCOMPARE(HostileDatabase::contents(path), QByteArray("puvodni obsah, ktery neni ZIP"));
    // Yes: replaced by a whole new archive, never added to.
    QVERIFY(exportFrom(demo, path));
    QCOMPARE(entryNames(path), QStringList{"sync_data.mdb"});
    // The second export, with the address book only, still gives one entry: the archive is
    // rewritten, not added to.
    QVERIFY(exportFrom(demo, path, true, false));
    QCOMPARE(entryNames(path), QStringList{"sync_data.mdb"});
}

void TestTransfer::exportCancelLeavesNothing()
{
    Station demo("0003.res", "DEMO");
    QVERIFY(demo.opened);
    const QString path = demo.folders.root() + "/prenos.dat";
    // CancelAt(3) raises the cancel flag at the third poll, so the export stops part-way after
    // some work has begun.
    CancelAt progress(3);
    QVERIFY(!transfer::runExport(*demo, {path, true, true}, progress));
    QCOMPARE(demo.prompter.last(), QString("Operace byla přerušena uživatelem."));
    // Neither the target file nor its ".part" form survives a cancelled export.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(path + ".part"));
    // The progress must end hidden even on a cancelled run.
    QVERIFY(!progress.visible);
}

void TestTransfer::choicesRemembered()
{
    Station st;
    QVERIFY(st.opened);
    // With nothing stored yet, both parts are ticked, full synchronisation is off and the path is
    // empty.
    transfer::ExportChoice e = transfer::loadExportChoice(*st);
    QVERIFY(e.addresses && e.priceList && e.path.isEmpty());
    transfer::ImportChoice i = transfer::loadImportChoice(*st);
    QVERIFY(i.addresses && i.priceList && !i.fullSync && i.path.isEmpty());

    const QString path = st.folders.root() + "/prenos.dat";
    // A successful export remembers its choice for the company.
    QVERIFY(exportFrom(st, path, false, true));
    e = transfer::loadExportChoice(*st);
    QCOMPARE(e.path, path);
    QVERIFY(!e.addresses && e.priceList);
    // Booleans are stored as the strings "0" and "-1", not "true" or "false".
    QCOMPARE(loadUserValue(*st, UserStore::Company, transfer::Key::ExportAdresar), QString("0"));
    QCOMPARE(loadUserValue(*st, UserStore::Company, transfer::Key::ExportCenik), QString("-1"));

    st.prompter.answers = {false};  // the warning answered No: nothing is imported, the choice stays
    // The choice is {path, addresses false, fullSync true, priceList true}; it is remembered
    // although the answer below stops the import.
    QVERIFY(!transfer::runImport(*st, {path, false, true, true}, st.progress));
    QCOMPARE(st.prompter.last(), kConfirm);
    i = transfer::loadImportChoice(*st);
    QCOMPARE(i.path, path);
    QVERIFY(!i.addresses && i.fullSync && i.priceList);
    // The stored row also carries its description text, read back here from the company's
    // Uzivatelske table.
    QCOMPARE(st.db().scalar("SELECT Popis FROM Uzivatelske WHERE IDHodnoty = 56").toString(),
             QString("Synchronizace - plná synchr. adresáře firem"));
}

void TestTransfer::rightsChecked_data()
{
    // Enums are passed as int columns so that QFETCH needs no metatype registration for them.
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("permission");
    QTest::newRow("export") << int(transfer::Direction::Export) << int(Permission::PrenosNaJinyPCExport);
    QTest::newRow("import") << int(transfer::Direction::Import) << int(Permission::PrenosNaJinyPCImport);
}

void TestTransfer::rightsChecked()
{
    QFETCH(int, direction);
    QFETCH(int, permission);
    Station st;
    const auto d = transfer::Direction(direction);
    // A fresh Station's user holds every right, so mayOpen passes without a message.
    QVERIFY(transfer::mayOpen(*st, d));
    QVERIFY(st.prompter.messages.isEmpty());
    // yesNo is indexed by the Permission value, so clearing one entry takes away just that right.
    st->user.yesNo[size_t(permission)] = false;
    QVERIFY(!transfer::mayOpen(*st, d));
    // The refusal is one message with the shared refusal text.
    QCOMPARE(st.prompter.texts(), QStringList{kRefusalText});
    // The other direction's right does not open this one.
    st->user.yesNo.fill(true);
    st->user.yesNo[size_t(permission)] = false;
    QVERIFY(transfer::mayOpen(*st, d == transfer::Direction::Export ? transfer::Direction::Import : transfer::Direction::Export));
}

// Export from the demonstration company into an empty one, then compare the transferred tables
// without IDs.
void TestTransfer::roundTripOfDemo()
{
    Station demo("0003.res", "DEMO");
    Station target;
    QVERIFY(demo.opened && target.opened);
    const QString path = demo.folders.root() + "/prenos.dat";
    QVERIFY(exportFrom(demo, path));
    QVERIFY(importInto(target, path));
    // Exactly the confirmation question and the success message, and nothing in between.
    QCOMPARE(target.prompter.texts(), (QStringList{kConfirm, kDone}));
    const QStringList expected = logicalDump(demo.db());
    // More than 200 rows, so that the equal dumps are not two nearly empty lists.
    QVERIFY(expected.size() > 200);
    QCOMPARE(logicalDump(target.db()), expected);
    // Rows travel, not the IDs of the other installation's documents or offers.
    QCOMPARE(target.count("SELECT count(*) FROM Nabidky"), 0);
    QCOMPARE(target.count("SELECT count(*) FROM Dokumenty"), 0);
    // The change stamps say so once, after the commit.
    for (const QString &table : {stamps::kAdresar, stamps::kZasoby, stamps::kSkupiny})
        QVERIFY2(stamped(*target, table), qPrintable(table));
}

// Importing the same package twice with full synchronisation must change nothing but the rows that
// are always renumbered.
void TestTransfer::samePackageTwiceIsOnce()
{
    Station demo("0003.res", "DEMO");
    Station target;
    QVERIFY(demo.opened && target.opened);
    const QString path = demo.folders.root() + "/prenos.dat";
    QVERIFY(exportFrom(demo, path));
    QVERIFY(importInto(target, path, true, true, true));
    QStringList once = fullDump(target.db());
    QVERIFY(importInto(target, path, true, true, true));
    QStringList twice = fullDump(target.db());
    // Only the price-group rows are numbered anew: they are deleted and inserted every time.
    auto withoutPriceGroupRows = [](QStringList rows) {
        rows.removeIf([](const QString &r) {
            // (The server's dump names its tables in lower case.)
            return r.startsWith("CenSkupPol|", Qt::CaseInsensitive) || r.startsWith("sqlite_sequence|CenSkupPol/")
                   || r.startsWith("Uzivatelske|", Qt::CaseInsensitive) || r.startsWith("sqlite_sequence|Uzivatelske/");
        });
        return rows;
    };
    // Uzivatelske rows are dropped too, because each run remembers its choice there.
    QCOMPARE(withoutPriceGroupRows(twice), withoutPriceGroupRows(once));
    QCOMPARE(logicalDump(target.db()), logicalDump(demo.db()));
    // Autoincrement IDs are not reused. With N price-group rows the first import numbers them
    // 1..N; the second deletes them all and inserts N+1..2N, so min(ID) is N+1.
    QCOMPARE(target.count("SELECT min(ID) FROM CenSkupPol"), demo.count("SELECT count(*) FROM CenSkupPol") + 1);
}

// A changed name on the exporting side must update the matching row on the target, not add a
// second company.
void TestTransfer::renamedCompanyUpdated()
{
    Station demo("0003.res", "DEMO");
    Station target;
    QVERIFY(demo.opened && target.opened);
    const QString path = demo.folders.root() + "/prenos.dat";
    QVERIFY(exportFrom(demo, path, true, false));
    QVERIFY(importInto(target, path, true, false));
    const int companies = target.count("SELECT count(*) FROM Adresar");
    // The first company's RepID is the key that both sides share; IDs may differ between
    // installations.
    const QString rep = valueOf(demo.db(), "SELECT RepID FROM Adresar ORDER BY ID").toString();
    QVERIFY(demo.db().exec("UPDATE Adresar SET Nazev = 'Nový název s.r.o.' WHERE RepID = :R", {{"R", rep}}));
    QVERIFY(exportFrom(demo, path, true, false));
    QVERIFY(importInto(target, path, true, false));
    // The count is unchanged: the row was found by its RepID and updated in place.
    QCOMPARE(target.count("SELECT count(*) FROM Adresar"), companies);
    QCOMPARE(valueOf(target.db(), "SELECT Nazev FROM Adresar WHERE RepID = :R", {{"R", rep}}).toString(),
             QString("Nový název s.r.o."));
    QCOMPARE(logicalDump(target.db()).filter("Adresar|"), logicalDump(demo.db()).filter("Adresar|"));
}

void TestTransfer::missingPartRefusedBeforeWriting_data()
{
    QTest::addColumn<bool>("exportAddresses");
    QTest::addColumn<bool>("exportPriceList");
    QTest::addColumn<bool>("importAddresses");
    QTest::addColumn<bool>("importPriceList");
    QTest::addColumn<QString>("message");
    QTest::newRow("price list only, address book chosen")
        << false << true << true << true << "Byl zvolen import adresáře firem, přenosový soubor však tato data neobsahuje.";
    QTest::newRow("address book only, price list chosen")
        << true << false << true << true << "Byl zvolen import ceníku, přenosový soubor však tato data neobsahuje.";
}

// A package lacking a chosen part is refused with an error, before anything in the target is
// written.
void TestTransfer::missingPartRefusedBeforeWriting()
{
    QFETCH(bool, exportAddresses);
    QFETCH(bool, exportPriceList);
    QFETCH(bool, importAddresses);
    QFETCH(bool, importPriceList);
    QFETCH(QString, message);
    Station demo("0003.res", "DEMO");
    // Made from the demonstration template under another name, so the target already has rows a
    // write could change.
    Station target("0003.res", "CIL");
    QVERIFY(demo.opened && target.opened);
    // Local edits that no import carries, so that any write would change the dump.
    QVERIFY(target.db().exec("UPDATE Zasoby SET Popis = 'místní' WHERE ID = 1"));
    QVERIFY(target.db().exec("UPDATE Adresar SET Nazev = 'místní' WHERE ID = 1"));
    const QString path = demo.folders.root() + "/prenos.dat";
    QVERIFY(exportFrom(demo, path, exportAddresses, exportPriceList));
    // The choice is remembered; the company's own tables stay exactly as they were.
    const QStringList before = fullDump(target.db());
    target.prompter.answers = {true};
    QVERIFY(!transfer::runImport(*target, {path, importAddresses, false, importPriceList}, target.progress));
    QCOMPARE(target.prompter.last(), message);
    // It must be an Error message, not a warning or a question.
    QCOMPARE(target.prompter.messages.last().kind, Prompter::Kind::Error);
    auto data = [](QStringList rows) {
        // Uzivatelske rows are left out because the choice is remembered before the refusal.
        rows.removeIf([](const QString &r) { return r.startsWith("Uzivatelske|", Qt::CaseInsensitive) || r.startsWith("sqlite_sequence|Uzivatelske"); });
        return rows;
    };
    QCOMPARE(data(fullDump(target.db())), data(before));
    // The refusal writes no change stamp for other stations.
    QVERIFY(!stamped(*target, stamps::kAdresar));
}

// The package's Verze row decides whether the import may run at all.
void TestTransfer::otherVersionRefused()
{
    Station target;
    QVERIFY(target.opened);
    const QString path = target.folders.root() + "/jina-verze.dat";
    QVERIFY(makePackage(path, target.folders.root(), [](Database &db) {
        // 9 differs from the program's company version, so the package must be refused.
        db.exec("UPDATE Verze SET VerID = 9");
        db.exec("INSERT INTO Adresar (Nazev, RepID) VALUES ('A', '{A}')");
        db.exec("INSERT INTO Sklady (Nazev, RepID) VALUES ('L', '{L}')");
    }));
    QVERIFY(!importInto(target, path));
    QCOMPARE(target.prompter.last(), QString("Přenosový soubor byl vytvořen v jiné verzi programu, import nelze provést."));
    // An empty Verze counts as version 0.
    QVERIFY(makePackage(path, target.folders.root(), [](Database &db) { db.exec("DELETE FROM Verze"); }));
    // With neither part chosen the version is still checked, and before anything is read from the
    // parts.
    QVERIFY(!importInto(target, path, false, false));
    QCOMPARE(target.prompter.last(), QString("Přenosový soubor byl vytvořen v jiné verzi programu, import nelze provést."));
    // The address row placed in the first package never arrived.
    QCOMPARE(target.count("SELECT count(*) FROM Adresar"), 0);
}

// An empty package with neither part chosen passes every check and succeeds with kDone.
void TestTransfer::neitherPartChecksAndSucceeds()
{
    Station target;
    QVERIFY(target.opened);
    const QString path = target.folders.root() + "/prazdny.dat";
    QVERIFY(makePackage(path, target.folders.root(), {}));
    QVERIFY(importInto(target, path, false, false));
    QCOMPARE(target.prompter.last(), kDone);
}

void TestTransfer::localOnlyRows_data()
{
    QTest::addColumn<bool>("fullSync");
    QTest::newRow("without full synchronisation") << false;
    QTest::newRow("full synchronisation") << true;
}

// Rows that exist only on the target are kept or deleted depending on full synchronisation.
void TestTransfer::localOnlyRows()
{
    QFETCH(bool, fullSync);
    Station demo("0003.res", "DEMO");
    Station target;
    QVERIFY(demo.opened && target.opened);
    const QString path = demo.folders.root() + "/prenos.dat";
    QVERIFY(exportFrom(demo, path, true, false));
    QVERIFY(importInto(target, path, true, false));

    // Local additions: a company of its own with a contact and a document link, and a contact of
    // its own under an imported company.
    const qint64 own = target.add("Adresar", {{"Nazev", "Jen tady s.r.o."}, {"RepID", Database::newGuid()}});
    // A Kontakty row under the target's own company, which full synchronisation must delete along
    // with that company.
    target.add("Kontakty", {{"CisloAdr", own}, {"Prijmeni", "Místní"}, {"RepID", Database::newGuid()}});
    target.add("Dokumenty", {{"CisloAdr", own}, {"Popis", "Smlouva"}, {"Soubor", "/tmp/smlouva.pdf"}});
    // The lowest ID is the first imported company, since the target started empty.
    const qint64 imported = target.db().scalar("SELECT ID FROM Adresar ORDER BY ID").toLongLong();
    target.add("Kontakty", {{"CisloAdr", imported}, {"Prijmeni", "Navíc"}, {"RepID", Database::newGuid()}});
    target.add("Dokumenty", {{"CisloAdr", imported}, {"Popis", "Nabídka"}, {"Soubor", "/tmp/nabidka.pdf"}});

    QVERIFY(importInto(target, path, true, false, fullSync));
    // The contact that exists only here under an imported company goes either way.
    QCOMPARE(target.count("SELECT count(*) FROM Kontakty WHERE Prijmeni = 'Navíc'"), 0);
    // The document link of the imported company stays either way; only its extra contact goes.
    QCOMPARE(target.count("SELECT count(*) FROM Dokumenty WHERE CisloAdr = :I", {{"I", imported}}), 1);
    // The target's own company survives only without full synchronisation.
    QCOMPARE(target.count("SELECT count(*) FROM Adresar WHERE ID = :I", {{"I", own}}), fullSync ? 0 : 1);
    // A deleted company leaves neither contacts nor document links behind.
    QCOMPARE(target.count("SELECT count(*) FROM Kontakty WHERE CisloAdr = :I", {{"I", own}}), fullSync ? 0 : 1);
    QCOMPARE(target.count("SELECT count(*) FROM Dokumenty WHERE CisloAdr = :I", {{"I", own}}), fullSync ? 0 : 1);
    if (fullSync)
        QCOMPARE(logicalDump(target.db()).filter("Adresar|"), logicalDump(demo.db()).filter("Adresar|"));
}

// The price list is mirrored whole: rows found only on the target are removed even without full
// synchronisation.
void TestTransfer::itemOfLocalOnlyGroupDeleted()
{
    Station demo("0003.res", "DEMO");
    Station target;
    QVERIFY(demo.opened && target.opened);
    const QString path = demo.folders.root() + "/prenos.dat";
    QVERIFY(exportFrom(demo, path, false, true));
    QVERIFY(importInto(target, path, false, true));
    // The first sheet that came with the import, used to hang a local group and item on it.
    const qint64 sheet = target.db().scalar("SELECT ID FROM Sklady ORDER BY ID").toLongLong();
    const qint64 group = target.add("Skupiny", {{"Sklad", sheet}, {"Nazev", "Jen tady"}, {"Zakladni", 0}, {"RepID", Database::newGuid()}});
    target.add("Zasoby", {{"Sklad", sheet}, {"Skupina", group}, {"Popis", "Místní položka"}, {"RepID", Database::newGuid()}});
    // add returns 0 when the insert fails, so a positive ID shows the row exists before the
    // import.
    const qint64 ownLevel = target.add("CenHlad", {{"Zkratka", "MISTNI"}, {"Popis", "Jen tady"}});
    QVERIFY(ownLevel > 0);
    QVERIFY(importInto(target, path, false, true));
    // The local item, its group and its price level all go when the package does not hold them.
    QCOMPARE(target.count("SELECT count(*) FROM Zasoby WHERE Popis = 'Místní položka'"), 0);
    QCOMPARE(target.count("SELECT count(*) FROM Skupiny WHERE ID = :G", {{"G", group}}), 0);
    QCOMPARE(target.count("SELECT count(*) FROM CenHlad WHERE Zkratka = 'MISTNI'"), 0);
    // Only the price list moved, so the demonstration dump is compared without the Adresar and
    // Kontakty rows; the pattern is a negative lookahead at the line start.
    QCOMPARE(logicalDump(target.db()), logicalDump(demo.db()).filter(QRegularExpression("^(?!Adresar|Kontakty)")) );
}

// Changes made after a first transfer must reach the target on the next one, including a reference
// that changes alone and a value set to NULL.
void TestTransfer::changedRowsUpdated()
{
    Station demo("0003.res", "DEMO");
    Station target;
    QVERIFY(demo.opened && target.opened);
    const QString path = demo.folders.root() + "/prenos.dat";
    QVERIFY(exportFrom(demo, path));
    QVERIFY(importInto(target, path));
    // On the exporting side: an item moves to another group (only a reference changes), another
    // gets a new price and loses its catalogue number, a contact moves to another company.
    const qint64 item = demo.db().scalar("SELECT ID FROM Zasoby ORDER BY ID").toLongLong();
    const qint64 otherGroup = demo.db().scalar("SELECT max(ID) FROM Skupiny").toLongLong();
    QVERIFY(demo.db().exec("UPDATE Zasoby SET Skupina = :G WHERE ID = :I", {{"G", otherGroup}, {"I", item}}));
    QVERIFY(demo.db().exec("UPDATE Zasoby SET PrCenaBDPH = 1234.5, Katalog = NULL WHERE ID = :I", {{"I", item + 1}}));
    const qint64 lastCompany = demo.db().scalar("SELECT max(ID) FROM Adresar").toLongLong();
    QVERIFY(demo.db().exec("UPDATE Kontakty SET CisloAdr = :A WHERE ID = (SELECT min(ID) FROM Kontakty)", {{"A", lastCompany}}));
    QVERIFY(exportFrom(demo, path));
    QVERIFY(importInto(target, path));
    QCOMPARE(logicalDump(target.db()), logicalDump(demo.db()));
}

void TestTransfer::wholePriceListKeepsIndexes_data()
{
    QTest::addColumn<bool>("fail");
    QTest::newRow("imported") << false;
    QTest::newRow("failed half-way") << true;
}

// A large package run to the end or failed near the end: the item indexes of Zasoby must be the
// same afterwards either way.
void TestTransfer::wholePriceListKeepsIndexes()
{
    QFETCH(bool, fail);
    Station target;
    QVERIFY(target.opened);
    const QString path = target.folders.root() + "/velky.dat";
    // A whole price list arriving at once: the item indexes are made after the copy.
    QVERIFY(makePackage(path, target.folders.root(), [](Database &db) {
        db.exec("INSERT INTO Sklady (ID, Nazev, RepID) VALUES (1, 'List', '{S}')");
        db.exec("INSERT INTO Skupiny (ID, Sklad, Nazev, RepID) VALUES (1, 1, 'Skupina', '{G}')");
        // A recursive CTE makes 25000 items; printf gives each a RepID such as {00000001} for i =
        // 1.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000) "
                "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, PrCenaBDPH, RepID) "
                "SELECT 1, 1, 'Položka ' || i, 'K' || (i * 7919 % 25013), i * 1.5, printf('{%08d}', i) FROM n");
    }));
    // The index names are taken before the import, to compare with those after it.
    const QStringList indexesBefore = indexNames(target.db(), "Zasoby", true);
    QVERIFY(indexesBefore.size() > 20);
    if (fail)
        QVERIFY(refuseChanges(target.db(), "INSERT", "Zasoby", "NEW.Popis = 'Položka 20000'"));
    const QStringList before = fullDump(target.db());
    const transfer::Outcome o = transfer::importPackage(*target, {path, false, false, true}, target.progress);
    QCOMPARE(o.ok, !fail);
    // Sorted on both sides, since the listing order of the indexes is not what is compared.
    QStringList indexesAfter = indexNames(target.db(), "Zasoby", true);
    QStringList expected = indexesBefore;
    indexesAfter.sort();
    expected.sort();
    QCOMPARE(indexesAfter, expected);
    if (fail) {
        // A failed import leaves every row as before, not just the indexes.
        QCOMPARE(fullDump(target.db()), before);
        return;
    }
    QCOMPARE(target.count("SELECT count(*) FROM Zasoby"), 25000);
    QCOMPARE(target.count("SELECT count(*) FROM Zasoby WHERE Skupina = (SELECT ID FROM Skupiny WHERE RepID = '{G}')"), 25000);
    // The indexes serve again: a sorted page of the group comes from its index.
    if (serverOf(target.db())) {
        QCOMPARE(target.db().scalar("SELECT Popis FROM Zasoby WHERE Skupina = 1 ORDER BY Popis COLLATE CZECH LIMIT 1").toString(),
                 QString("Položka 1"));
        return;
    }
    // integrity_check returns the single row "ok" when the file and its indexes agree.
    QCOMPARE(target.db().scalar("PRAGMA integrity_check").toString(), QString("ok"));
    // INDEXED BY makes SQLite raise an error when the named index is missing or cannot serve the
    // query, so a result proves the index exists and is usable.
    QCOMPARE(target.db().scalar("SELECT Popis FROM Zasoby INDEXED BY Zasoby_SkupinaPopis WHERE Skupina = 1 "
                                "ORDER BY Popis COLLATE CZECH LIMIT 1").toString(), QString("Položka 1"));
}

// Codes of price levels and price groups are matched without regard to case, Czech letters
// included.
void TestTransfer::codesComparedLikeTheProgram()
{
    Station target;
    QVERIFY(target.opened);
    // The local code in capitals, against the package's lower-case 'část'.
    const qint64 level = target.add("CenHlad", {{"Zkratka", "ČÁST"}, {"Popis", "místní"}});
    const qint64 group = target.add("CenSkup", {{"Zkratka", "žlutá"}, {"Popis", "místní"}});
    const QString path = target.folders.root() + "/kody.dat";
    QVERIFY(makePackage(path, target.folders.root(), [](Database &db) {
        db.exec("INSERT INTO Sklady (ID, Nazev, RepID) VALUES (7, 'List', '{S}')");
        db.exec("INSERT INTO CenHlad (Zkratka, Popis) VALUES ('část', 'z balíčku')");
        // Package IDs 4 and 7 differ from the target's, so the item's IDCenSkup must be mapped by
        // code to the local group.
        db.exec("INSERT INTO CenSkup (ID, Zkratka, Popis) VALUES (4, 'ŽLUTÁ', 'z balíčku')");
        db.exec("INSERT INTO CenSkupPol (IDCenSkup, Zkratka) VALUES (4, 'část')");
    }));
    QVERIFY(importInto(target, path, false, true));
    // Codes differing only in case (Czech letters too) are the same code: updated, not added.
    QCOMPARE(target.count("SELECT count(*) FROM CenHlad"), 1);
    QCOMPARE(target.db().scalar("SELECT Popis FROM CenHlad WHERE ID = :I", {{"I", level}}).toString(), QString("z balíčku"));
    QCOMPARE(target.count("SELECT count(*) FROM CenSkup"), 1);
    // The matched group takes the package's spelling of its code.
    QCOMPARE(target.db().scalar("SELECT Zkratka FROM CenSkup WHERE ID = :I", {{"I", group}}).toString(), QString("ŽLUTÁ"));
    // The item now points at the target's own group ID, not the package's 4.
    QCOMPARE(target.db().scalar("SELECT IDCenSkup FROM CenSkupPol").toLongLong(), group);
}

// Each kind builds one broken package; the expected message is compared as a prefix.
void TestTransfer::badArchives_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("message");  // %1 = package path
    QTest::newRow("not a ZIP") << QByteArray("text")
                               << "Při dekomprimaci ZIP souboru %1 došlo k chybě (ErrorCode: 19, Message: soubor není archiv ZIP).";
    QTest::newRow("ZIP without the entry") << QByteArray("other entry") << "Soubor %1 není platný přenosový soubor.";
    QTest::newRow("entry in a folder") << QByteArray("folder") << "Soubor %1 není platný přenosový soubor.";
    QTest::newRow("entry in other case") << QByteArray("case") << "Soubor %1 není platný přenosový soubor.";
    // Only the start is fixed; the driver's own error text follows it.
    QTest::newRow("entry not a database") << QByteArray("garbage")
                                          << "Při pokusu o připojení temp databáze došlo k následující chybě: ";
}

void TestTransfer::badArchives()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, message);
    Station target("0003.res", "CIL");
    QVERIFY(target.opened);
    const QString root = target.folders.root();
    const QString path = root + "/balik.dat";
    // Plain text under the package name, so unzipping fails before any entry is looked for.
    if (kind == "text") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Toto není archiv.");
    } else if (kind == "other entry") {
        QVERIFY(makePackage(path, root, {}, {"data.mdb"}));
    } else if (kind == "folder") {
        // The right file name inside a subfolder does not count as the entry.
        QVERIFY(makePackage(path, root, {}, {"podslozka/sync_data.mdb"}));
    } else if (kind == "case") {
        // The entry name is compared with its case, so the upper-case form is refused.
        QVERIFY(makePackage(path, root, {}, {"SYNC_DATA.MDB"}));
    } else {
        // The right entry name with contents that are not a database, repeated 50 times to give it
        // some size.
        QVERIFY(makePackage(path, root, {}, {}, {{"sync_data.mdb", QByteArray("nesmysl, žádná databáze").repeated(50)}}));
    }
    const QStringList before = fullDump(target.db());
    QVERIFY(!importInto(target, path, false, false));
    const QString expected = message.contains("%1") ? message.arg(path) : message;
    // The last message is printed when the check fails, since only its beginning is fixed.
    QVERIFY2(target.prompter.last().startsWith(expected), qPrintable(target.prompter.last()));
    QCOMPARE(target.prompter.messages.last().kind, Prompter::Kind::Error);
    auto data = [](QStringList rows) {
        rows.removeIf([](const QString &r) { return r.startsWith("Uzivatelske|", Qt::CaseInsensitive) || r.startsWith("sqlite_sequence|Uzivatelske"); });
        return rows;
    };
    // Every data row stays as it was; Uzivatelske rows are left out because the choice is
    // remembered.
    QCOMPARE(data(fullDump(target.db())), data(before));
}

// Extra entries whose names climb out of the folder or are absolute must not be written anywhere.
void TestTransfer::craftedEntriesStayInside()
{
    Station target;
    QVERIFY(target.opened);
    const QString root = target.folders.root();
    const QString path = root + "/balik.dat";
    QVERIFY(makePackage(
        path, root,
        [](Database &db) {
            db.exec("INSERT INTO Adresar (ID, Nazev, RepID) VALUES (1, 'Firma', '{F}')");
        },
        {"sync_data.mdb"},
        {{"../utek.txt", "ven"}, {"../../utek2.txt", "ven"}, {"/tmp/kvindal-utek.txt", "ven"}, {"podslozka/sync_data.mdb", "x"}}));
    QVERIFY(importInto(target, path, true, false));
    QCOMPARE(target.count("SELECT count(*) FROM Adresar"), 1);
    // None of those names exist outside the temporary folder, nor as a subfolder inside it.
    for (const QString &outside : {target->tempFolder + "../utek.txt", target->tempFolder + "../../utek2.txt",
                                   root + "/utek.txt", QString("/tmp/kvindal-utek.txt"), target->tempFolder + "podslozka"})
        QVERIFY2(!QFileInfo::exists(outside), qPrintable(outside));
    // The temporary folder holds the working file only.
    QCOMPARE(QDir(target->tempFolder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"sync_data.mdb"});
}

// Values and column names that read like SQL arrive as plain values, and no statement is run from
// them.
void TestTransfer::hostileValuesCopiedAsText()
{
    Station target;
    QVERIFY(target.opened);
    const QString path = target.folders.root() + "/balik.dat";
    const QString code = "X'); DROP TABLE Zasoby; --";
    const QString quoted = "\"Nazev\" ' \" ; DELETE FROM Adresar";
    QVERIFY(makePackage(path, target.folders.root(), [&](Database &db) {
        // Bound parameters, so the hostile text lands in the package unchanged.
        db.exec("INSERT INTO Adresar (ID, Nazev, CenHladina, RepID) VALUES (1, :N, :C, '{F}')", {{"N", quoted}, {"C", code}});
        // A RepID containing a quote must still match itself on the next import.
        db.exec("INSERT INTO Sklady (ID, Nazev, RepID) VALUES (1, :N, :R)", {{"N", quoted}, {"R", "{S}' OR 1=1 --"}});
        db.exec("INSERT INTO CenHlad (Zkratka, Popis) VALUES (:C, :N)", {{"C", code}, {"N", quoted}});
        db.exec("INSERT INTO CenSkup (ID, Zkratka) VALUES (2, :C)", {{"C", code}});
        db.exec("INSERT INTO CenSkupPol (IDCenSkup, Zkratka) VALUES (2, :C)", {{"C", code}});
        // A column the program does not know, named like a statement: never put into one.
        db.exec("ALTER TABLE Adresar ADD COLUMN \"Nazev = 'x'; DROP TABLE Kontakty; --\" TEXT");
    }));
    QVERIFY(importInto(target, path));
    QCOMPARE(target.prompter.last(), kDone);
    QCOMPARE(target.db().scalar("SELECT Nazev FROM Adresar").toString(), quoted);
    QCOMPARE(target.db().scalar("SELECT CenHladina FROM Adresar").toString(), code);
    QCOMPARE(target.db().scalar("SELECT RepID FROM Sklady").toString(), QString("{S}' OR 1=1 --"));
    QCOMPARE(target.db().scalar("SELECT Zkratka FROM CenHlad").toString(), code);
    QCOMPARE(target.db().scalar("SELECT Zkratka FROM CenSkupPol").toString(), code);
    // The tables named in the hostile texts still exist.
    QVERIFY(!columnNames(target.db(), "Zasoby").isEmpty());
    QVERIFY(!columnNames(target.db(), "Kontakty").isEmpty());
    // Again: the same rows are found and updated.
    QVERIFY(importInto(target, path));
    // One row in each table after the second import: the same rows were found again by RepID or
    // code.
    QCOMPARE(target.count("SELECT count(*) FROM Adresar"), 1);
    QCOMPARE(target.count("SELECT count(*) FROM Sklady"), 1);
    QCOMPARE(target.count("SELECT count(*) FROM CenHlad"), 1);
}

// Each row interrupts an import, by cancelling or by a refused insert, and expects the target
// untouched.
void TestTransfer::interruptedImportLeavesCompany_data()
{
    QTest::addColumn<int>("cancelAt");      // the look at the cancel flag that finds it raised; 0: none
    QTest::addColumn<bool>("fullSync");
    QTest::addColumn<QString>("failWhen");  // the insert that fails: table, condition on the new row
    QTest::addColumn<QString>("message");
    const QString cancelled = "Operace byla přerušena uživatelem.";
    // Cancelling at the sixth poll lands inside the item copy.
    QTest::newRow("cancel in the items") << 6 << false << "" << cancelled;
    // With full synchronisation the fourth poll falls while companies are being deleted.
    QTest::newRow("cancel while deleting companies") << 4 << true << "" << cancelled;
    // The 11th of the 13 items the target lacks.
    QTest::newRow("failed item half-way") << 0 << false << "Zasoby|NEW.RepID = '{8C4E2A10-3B7F-4D21-A5E0-300000000097}'"
                                          << "Při ukládání záznamu došlo k chybě: metoda \"Execute\" tabulky Zasoby selhala.";
    // The CenSkupPol row for group 3 is refused; this table is written last, so the rollback spans
    // the whole import.
    QTest::newRow("failed price-group row at the end")
        << 0 << true << "CenSkupPol|NEW.IDCenSkup = 3"
        << "Při ukládání záznamu došlo k chybě: metoda \"Execute\" tabulky CenSkupPol selhala.";
}

void TestTransfer::interruptedImportLeavesCompany()
{
    QFETCH(int, cancelAt);
    QFETCH(bool, fullSync);
    QFETCH(QString, failWhen);
    QFETCH(QString, message);
    Station demo("0003.res", "DEMO");
    Station target("0003.res", "CIL");
    QVERIFY(demo.opened && target.opened);
    // The target differs from the package in every part, so that any write would show.
    QVERIFY(demo.db().exec("UPDATE Zasoby SET Popis = Popis || ' (nová)', NakCena = NakCena + 1"));
    QVERIFY(demo.db().exec("UPDATE Adresar SET Nazev = Nazev || ' (nová)'"));
    QVERIFY(demo.db().exec("DELETE FROM Kontakty WHERE ID = 1"));
    // Forty companies found only on the target give full synchronisation something to delete.
    for (int i = 0; i < 40; ++i)
        target.add("Adresar", {{"Nazev", QString("Místní %1").arg(i)}, {"RepID", Database::newGuid()}});
    target.add("Dokumenty", {{"CisloAdr", 1}, {"Popis", "Smlouva"}, {"Soubor", "/tmp/smlouva.pdf"}});
    // The target lacks the items above ID 140, so the package has items to insert.
    QVERIFY(target.db().exec("DELETE FROM Zasoby WHERE ID > 140"));
    const QString path = demo.folders.root() + "/prenos.dat";
    QVERIFY(exportFrom(demo, path));
    // failWhen.section splits "Zasoby|NEW.RepID = ..." into the table "Zasoby" and the condition
    // after the bar.
    if (!failWhen.isEmpty())
        QVERIFY(refuseChanges(target.db(), "INSERT", failWhen.section('|', 0, 0), failWhen.section('|', 1)));
    // The remembered choice is the same as stored already: the company stays byte for byte.
    QVERIFY(saveUserValue(*target, UserStore::Company, transfer::Key::ImportAdresar, "-1"));
    QVERIFY(saveUserValue(*target, UserStore::Company, transfer::Key::ImportPlna, fullSync ? "-1" : "0"));
    QVERIFY(saveUserValue(*target, UserStore::Company, transfer::Key::ImportSoubor, path));
    QVERIFY(saveUserValue(*target, UserStore::Company, transfer::Key::ImportCenik, "-1"));
    const QStringList before = fullDump(target.db());

    // With -1 the counter goes -2, -3 and so on and never reaches 0, so no cancel is raised.
    CancelAt cancelling(cancelAt > 0 ? cancelAt : -1);
    target.prompter.answers = {true};
    // runImport's order of fields is {path, addresses, fullSync, priceList}.
    QVERIFY(!transfer::runImport(*target, {path, true, fullSync, true}, cancelling));
    QCOMPARE(target.prompter.last(), message);
    QCOMPARE(target.prompter.messages.last().kind, Prompter::Kind::Error);
    if (cancelAt > 0)
        QCOMPARE(cancelling.polls(), 0);
    // The progress is hidden even when the run ends in an error.
    QVERIFY(!cancelling.visible);
    // The whole dump, Uzivatelske included, is unchanged, because the values stored above match
    // the choice.
    QCOMPARE(fullDump(target.db()), before);
    // The file's bytes, read after the first run, are the baseline for the second run.
    const QByteArray fileBefore = HostileDatabase::contents(target.db().path());
    // Without the dialog's remembering of the choice not even the file's change counter moves.
    CancelAt again(cancelAt > 0 ? cancelAt : -1);
    // importPackage reports cancel and error through Outcome instead of messages.
    const transfer::Outcome outcome = transfer::importPackage(*target, {path, true, fullSync, true}, again);
    QVERIFY(!outcome.ok);
    // cancelled is set only for the cancelling rows; a refused insert is an error, not a cancel.
    QCOMPARE(outcome.cancelled, cancelAt > 0);
    QCOMPARE(outcome.error, message);
    QCOMPARE(HostileDatabase::contents(target.db().path()), fileBefore);
    // No stamp tells other stations of a change that did not happen.
    QVERIFY(!stamped(*target, stamps::kAdresar));
    QVERIFY(!stamped(*target, stamps::kZasoby));
}

// QTEST_MAIN builds main() for the class; the included moc file supplies its Q_OBJECT code.
QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
