/*
 * Drives runImport end to end against a company database. Each test builds a RunFixture, writes a
 * semicolon-separated CSV into its folder or points at a shared XLS or DBF file, and fills a
 * Definition that maps source columns to price-list or address-book fields. It then runs the
 * import into a Protocol and checks the RunResult counters, the stored rows and the protocol's
 * lines. Order matters in every test: fixture rows, database refusals, deletions and locks are set
 * up before runImport, because the run reads the candidates and checks the definition's sheets and
 * groups when it starts.
 */
#include "TestServer.h"
// Import runs into the price list and the address book on a real company database.
#include "PriceListFixture.h"
#include "addressbook/TableStamps.h"
#include "core/locks/RecordLock.h"
#include "core/users/Rights.h"
#include "import/ImportDefinition.h"
#include "import/ImportRun.h"

#include <QFile>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

using namespace import;

namespace {

// Extends PriceListFixture with two sheets, each holding one group, so tests can put items in
// either sheet and check where new items land and where the filter searches.
struct RunFixture : PriceListFixture
{
    // The first sheet and group are where priceDefinition puts new items; the other pair is used
    // only by the filter and refusal tests.
    RunFixture()
    {
        sheet = add("Sklady", {{"Nazev", "Materiál"}, {"Poradi", 1}});
        group = add("Skupiny", {{"Sklad", sheet}, {"Nazev", "Dodavatel"}, {"Zakladni", 0}});
        otherSheet = add("Sklady", {{"Nazev", "Práce"}, {"Poradi", 2}});
        otherGroup = add("Skupiny", {{"Sklad", otherSheet}, {"Nazev", "Servis"}, {"Zakladni", 0}});
    }

    // A zero sheet or group falls back to the fixture's own pair. Sale prices are derived from the
    // purchase price: 50 gives PrCenaBDPH 100 and PrCenaSDPH 121, which is 2 × 1.21. Chyba starts
    // at 0, so any Chyba = 1 row seen later was written by the run. Each item gets a fresh RepID.
    qint64 item(const QString &katalog, const QString &popis, double nakCena, qint64 inSheet = 0, qint64 inGroup = 0)
    {
        return add("Zasoby", {{"Sklad", inSheet ? inSheet : sheet}, {"Skupina", inGroup ? inGroup : group},
                              {"Katalog", katalog}, {"Popis", popis}, {"NakCena", nakCena}, {"PrCenaBDPH", nakCena * 2},
                              {"PrCenaSDPH", nakCena * 2.42}, {"SazbaDPH", 21.0}, {"SDPH", 0}, {"Chyba", 0},
                              {"TextMJ", "ks"}, {"Zaok", 0}, {"Prepocitat", 0}, {"TypHodnoty", 0},
                              {"Znacka", "2020-01-01T00:00:00"}, {"RepID", Database::newGuid()}});
    }

    // Writes the text as UTF-8 into the fixture's root folder under the given name and returns the
    // full path. If the file can't be opened it returns an empty string, and the definition then
    // points at no file.
    QString csv(const QString &text, const QString &name = QStringLiteral("cenik.csv"))
    {
        const QString path = folders.root() + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(text.toUtf8());
        return path;
    }

    // Matching by catalogue number from "Kat", new items into the fixture's sheet and group.
    Definition priceDefinition(const QString &file)
    {
        Definition d = Definition::newPriceList();
        d.nazev = QStringLiteral("Dodavatel");
        d.dbSource = QStringLiteral("CSV");
        d.dbFileName = file;
        d.price.idListu = sheet;
        d.price.idSkup = group;
        d.price.fields[PfKatalog] = {true, kFromColumn, QStringLiteral("Kat")};
        d.price.fields[PfPopis] = {true, kFromColumn, QStringLiteral("Nazev")};
        d.price.fields[PfNakCena] = {true, kFromColumn, QStringLiteral("Cena")};
        // Runs after the fields are set, because the reference is derived from the mapped fields.
        // With Katalog mapped from "Kat", the protocol later reports a search by catalogue number
        // from column [Kat].
        deriveReference(d);
        return d;
    }

    // Every column of an item, to compare before and after.
    QVariantMap row(qint64 id)
    {
        // Returns an empty map when no row has the ID. A comparison against an earlier snapshot
        // then fails instead of passing silently.
        QSqlQuery q = session.company.query("SELECT * FROM Zasoby WHERE ID = :ID", {{"ID", id}});
        QVariantMap m;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i), q.value(i));
        return m;
    }

    // The condition is appended as it is, so it must begin with a space, as in " WHERE Chyba = 1".
    qint64 count(const QString &where = {}) { return value("SELECT count(*) FROM Zasoby" + where).toLongLong(); }

    // IDs set by the constructor; 0 only if an add failed.
    qint64 sheet = 0, group = 0, otherSheet = 0, otherGroup = 0;
};

// Header line shared by most price-list sources: catalogue, name, price, VAT rate and unit,
// separated by semicolons and ended with CRLF.
const QString kHeader = QStringLiteral("Kat;Nazev;Cena;DPH;MJ\r\n");

} // namespace

// Test slots use Qt Test; slots ending in _data supply rows for the slot of the same name.
class TestImportRun : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function, so each one is skipped when the database server it needs
    // isn't available.
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    // Covers matching, updating, inserting and the protocol of one run. The source rows are
    // lower-case versions of stored catalogue numbers (one with Czech diacritics), plus a new
    // reference given twice with an over-long name, a number with a thousands space and a unit too
    // long for its column.
    void createsUpdatesAndCuts()
    {
        RunFixture f;
        QVERIFY(f.opened);
        // Matched by "abc-1" although stored upper-case.
        const qint64 abc = f.item("ABC-1", "Starý popis", 50);
        // Matched by "čep-ř2": case folding also covers accented letters.
        const qint64 cep = f.item("ČEP-Ř2", "Čep", 10);
        // Not in the source; its full row is compared after the run to prove nothing touched it.
        const qint64 other = f.item("JINÉ", "Beze změny", 5);
        const QVariantMap otherBefore = f.row(other);
        // 60 characters, longer than the description column, which keeps 50 (checked below).
        const QString longName = QString(60, QLatin1Char('x'));
        // Numbers come in three forms: "100", "12,5" with a decimal comma, and "1 234,5" with a
        // space between thousands, read as 1234.5. The last row uses a decimal point, 7.25.
        const QString file = f.csv(kHeader + "abc-1;Nový popis;100;21;ks\r\n"
                                             "čep-ř2;Čep nový;12,5;21;ks\r\n"
                                             "NOVA-1;" + longName + ";1 234,5;21;kus\r\n"
                                             "NOVA-1;Druhá nová;7.25;21;balení po deseti\r\n");
        Definition d = f.priceDefinition(file);
        // The VAT rate and unit are mapped only here, on top of the three fields priceDefinition
        // maps.
        d.price.fields[PfSazbaDPH] = {true, kFromColumn, QStringLiteral("DPH")};
        d.price.fields[PfTextMJ] = {true, kFromColumn, QStringLiteral("MJ")};
        Protocol p;
        const RunResult r = runImport(f.session, d, p);
        QVERIFY2(r.ok(), qPrintable(p.texts().join('\n')));
        // Two existing items matched, two inserted, and every one of the four written rows goes
        // through phase II.
        QCOMPARE(r.updated, 2);
        QCOMPARE(r.added, 2);  // the same new reference twice: candidates are read before the run
        QCOMPARE(r.recalculated, 4);

        // The description and purchase price of the matched item are replaced with the source's
        // values.
        QCOMPARE(f.value("SELECT Popis FROM Zasoby WHERE ID = :ID", {{"ID", abc}}).toString(), QStringLiteral("Nový popis"));
        QCOMPARE(f.value("SELECT NakCena FROM Zasoby WHERE ID = :ID", {{"ID", abc}}).toDouble(), 100.0);
        // The mapped catalogue number is written as the source has it.
        QCOMPARE(f.value("SELECT Katalog FROM Zasoby WHERE ID = :ID", {{"ID", cep}}).toString(), QStringLiteral("čep-ř2"));
        QCOMPARE(f.value("SELECT NakCena FROM Zasoby WHERE ID = :ID", {{"ID", cep}}).toDouble(), 12.5);
        // Every column, Znacka and RepID included, equals the snapshot taken before the run.
        QCOMPARE(f.row(other), otherBefore);

        QCOMPARE(f.count(" WHERE Katalog = 'NOVA-1'"), 2);
        // Both new rows went into the sheet and group set in the definition (idListu and idSkup).
        QCOMPARE(f.count(" WHERE Katalog = 'NOVA-1' AND Sklad = " + QString::number(f.sheet) + " AND Skupina = " +
                         QString::number(f.group)),
                 2);
        // The first NOVA-1 row: 60 x's cut to 50.
        QCOMPARE(f.value("SELECT Popis FROM Zasoby WHERE Katalog = 'NOVA-1' ORDER BY ID").toString(), QString(50, 'x'));
        // "1 234,5" read as 1234.5.
        QCOMPARE(f.value("SELECT NakCena FROM Zasoby WHERE Katalog = 'NOVA-1' ORDER BY ID").toDouble(), 1234.5);
        // The second NOVA-1 row: "balení po deseti" cut to its first 10 characters, "balení po ",
        // trailing space kept.
        QCOMPARE(f.value("SELECT TextMJ FROM Zasoby WHERE Katalog = 'NOVA-1' ORDER BY ID DESC").toString(),
                 QStringLiteral("balení po "));
        // Phase II recalculated every row of the run.
        QCOMPARE(f.count(" WHERE Chyba = 1"), 0);
        // A new row gets a RepID in braces, as Database::newGuid gives for the fixture's own rows.
        QVERIFY(f.value("SELECT RepID FROM Zasoby WHERE Katalog = 'NOVA-1'").toString().startsWith('{'));

        const QStringList lines = p.texts();
        // The protocol opens with a start line carrying a time, and its third line names the
        // import kind.
        QVERIFY(lines.first().startsWith(QStringLiteral("Import dat - Start ")));
        QCOMPARE(lines[2], QStringLiteral("Import ceníku"));
        QVERIFY(lines.contains(QStringLiteral("• zdroj dat: Textový soubor (*.csv)")));
        QVERIFY(lines.contains(QStringLiteral(
            "• zahájen import dat - hledat podle (ref. pol.): Katalogu, ref. pol. zdroj. databáze: [Kat]")));
        QVERIFY(lines.contains(QStringLiteral("  - filtr: vypnutý (hledat ref. pol. ve všech listech)")));
        QVERIFY(lines.contains(QStringLiteral("• I. fáze - import dat ze zdrojového souboru")));
        QVERIFY(lines.contains(QStringLiteral("• II. fáze - přepočet cen importovaných záznamů... [počkejte prosím na dokončení]")));
        // The separate waiting line is not written when phase II announces its own wait.
        QVERIFY(!lines.contains(QStringLiteral("• [prosím čekejte]")));
        // Found by its exact text, which carries the source's row count of 4; the four lines after
        // it are the price-list totals.
        const qsizetype totals = lines.indexOf(QStringLiteral("• počet záznamů ve zdrojové databázi: 4"));
        QVERIFY(totals > 0);
        QCOMPARE(lines.mid(totals + 1, 4),
                 (QStringList{"• ceník:", "  + přidáno nových záznamů: 2", "  + zaktualizováno záznamů: 2",
                              "  = počet naimportovaných záznamů celkem: 4"}));
        // The protocol ends with an empty line and then the completion line, whose last word is "
        // hod".
        QCOMPARE(lines[lines.size() - 2], QString());
        QVERIFY(lines.last().startsWith(QStringLiteral("Import dat - Dokončeno ")));
        QVERIFY(lines.last().endsWith(QStringLiteral(" hod")));
    }

    // An update leaves an indexed text out when it stays as stored; what the item holds afterwards
    // and its indexes must be the same as when every mapped column is written.
    void keptTexts_data()
    {
        // "stored" is a QVariant so that the last row can hold a null description.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("source");
        QTest::newRow("same description") << QVariant("Ventil DN15") << "Ventil DN15";
        QTest::newRow("changed description") << QVariant("Ventil DN15") << "Ventil DN20";
        QTest::newRow("only the case differs") << QVariant("ventil dn15") << "Ventil DN15";
        // NULL stored and an empty source: the expected "|text|..." result below needs Popis to
        // become empty text. A NULL Popis would make the whole || expression NULL.
        QTest::newRow("none stored, empty source") << QVariant() << "";
    }

    void keptTexts()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, source);
        // typeof is SQLite's function, so this test runs only when no server database was
        // requested.
        if (TestServer::requested())
            QSKIP("reads SQLite's storage class of the kept text (typeof)");
        RunFixture f;
        QVERIFY(f.opened);
        const qint64 id = f.item("V-15", "x", 40);
        // BarCode is set to the same value that the definition writes as a fixed value, so the bar
        // code also stays as stored.
        QVERIFY(f.session.company.exec("UPDATE Zasoby SET Popis = :Popis, BarCode = '8590001' WHERE ID = :ID",
                                       {{"Popis", stored}, {"ID", id}}));
        // The purchase price changes from 40 to 41, so every row is an update even when the
        // description stays the same.
        Definition d = f.priceDefinition(f.csv(kHeader + "V-15;" + source + ";41;21;ks\r\n"));
        d.price.fields[PfBarCode] = {true, kFixedValue, QStringLiteral("8590001")};
        Protocol p;
        const RunResult r = runImport(f.session, d, p);
        QVERIFY2(r.ok(), qPrintable(p.texts().join('\n')));
        QCOMPARE(r.updated, 1);
        // Checks in one string that the description is stored as text and that the catalogue
        // number, bar code and price hold the run's values.
        QCOMPARE(f.value("SELECT Popis || '|' || typeof(Popis) || '|' || Katalog || '|' || BarCode || '|' || NakCena "
                         "FROM Zasoby WHERE ID = :ID", {{"ID", id}}).toString(),
                 source + "|text|V-15|8590001|41.0");
        // Forces the lookup through the Zasoby_Popis index. A stale index entry would make the
        // count differ from 1 even when the table row is right.
        QCOMPARE(f.value("SELECT count(*) FROM Zasoby INDEXED BY Zasoby_Popis WHERE Popis = :Popis", {{"Popis", source}})
                     .toLongLong(), 1);
        // Any index left out of step with the table fails SQLite's integrity check.
        QCOMPARE(f.value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }

    // New items are written several rows to a statement: every row arrives once, in the source's
    // order, with its own values and RepID, whatever the count around a statement's size.
    void newRowsInStatements_data()
    {
        // Counts placed around a statement of 32 rows (as the row names put it) and around the
        // batch of 40 set below.
        QTest::addColumn<int>("rows");
        QTest::newRow("one") << 1;
        QTest::newRow("one short of a statement") << 31;
        QTest::newRow("one statement") << 32;
        QTest::newRow("one over") << 33;
        QTest::newRow("several, a batch boundary inside") << 75;
    }

    void newRowsInStatements()
    {
        QFETCH(int, rows);
        RunFixture f;
        QVERIFY(f.opened);
        QString content = kHeader;
        for (int i = 0; i < rows; ++i)
            content += QStringLiteral("K%1;Položka %1;%2,5;21;ks\r\n").arg(i).arg(i + 1);
        Definition d = f.priceDefinition(f.csv(content));
        RunOptions o;
        // 40 is not a multiple of 32, so with 75 rows the batch boundaries and the statement
        // boundaries fall in different places.
        o.batchSize = 40;
        Protocol p;
        const RunResult r = runImport(f.session, d, p, o);
        QVERIFY2(r.ok(), qPrintable(p.texts().join('\n')));
        QCOMPARE(r.added, rows);
        QCOMPARE(r.recalculated, rows);
        QCOMPARE(f.count(), rows);
        // Every new row has its own braced RepID; a RepID repeated within a statement would lower
        // this count.
        QCOMPARE(f.value("SELECT count(DISTINCT RepID) FROM Zasoby WHERE RepID LIKE '{%}'").toInt(), rows);
        // Ordered by ID, so the loop below checks that rows were inserted in the source's order.
        QSqlQuery q = f.session.company.query("SELECT Katalog, Popis, NakCena, Chyba FROM Zasoby ORDER BY ID");
        for (int i = 0; i < rows; ++i) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("K%1").arg(i));
            QCOMPARE(q.value(1).toString(), QStringLiteral("Položka %1").arg(i));
            // Each row's own price. A row that took a neighbour's values would be off by a whole
            // number.
            QCOMPARE(q.value(2).toDouble(), i + 1.5);
            QCOMPARE(q.value(3).toInt(), 0);
        }
        QVERIFY(p.texts().contains(QStringLiteral("  + přidáno nových záznamů: %1").arg(rows)));
    }

    void matchingRules_data()
    {
        // createNew sets novaPolozka; filter restricts the reference search to the other sheet.
        QTest::addColumn<bool>("createNew");
        QTest::addColumn<bool>("filter");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("updated");
        // Two rows are added with novaPolozka on: the row with an empty reference and "NIC".
        // Without it, no row is added.
        QTest::newRow("not found, vytvoř novou") << true << false << 2 << 1;
        QTest::newRow("not found, without vytvoř novou") << false << false << 0 << 1;
        QTest::newRow("filter: only the other sheet") << true << true << 2 << 1;
    }
    void matchingRules()
    {
        QFETCH(bool, createNew);
        QFETCH(bool, filter);
        QFETCH(int, added);
        QFETCH(int, updated);
        RunFixture f;
        // "DUP" and "dup" both match "Dup"; only the first created item, the lower ID, is changed.
        const qint64 first = f.item("DUP", "první", 1);
        const qint64 second = f.item("dup", "druhý", 1);
        // Same reference in the other sheet; found only when the filter limits the search to that
        // sheet.
        const qint64 elsewhere = f.item("DUP", "v jiném listu", 1, f.otherSheet, f.otherGroup);
        // Source row 2 has an empty catalogue number; it is reported as a warning, not as a
        // failure.
        const QString file = f.csv(kHeader + "Dup;Změněno;3;21;ks\r\n;Bez kódu;4;21;ks\r\nNIC;Nové;5;21;ks\r\n");
        Definition d = f.priceDefinition(file);
        d.price.novaPolozka = createNew;
        d.price.hledatPouzeV = filter;
        // Set in every row but used only when hledatPouzeV is on.
        d.price.idListuHledatV = f.otherSheet;
        Protocol p;
        const RunResult r = runImport(f.session, d, p);
        QVERIFY2(r.ok(), qPrintable(p.texts().join('\n')));
        QCOMPARE(r.added, added);
        QCOMPARE(r.updated, updated);
        // A reference matching several items updates only the first one found.
        const qint64 changed = filter ? elsewhere : first;
        QCOMPARE(f.value("SELECT Popis FROM Zasoby WHERE ID = :ID", {{"ID", changed}}).toString(), QStringLiteral("Změněno"));
        // Whatever the filter, the second match is never written.
        QCOMPARE(f.value("SELECT Popis FROM Zasoby WHERE ID = :ID", {{"ID", second}}).toString(), QStringLiteral("druhý"));
        // Rows are numbered from 1 after the header, so the empty reference is "row 2".
        QVERIFY(p.texts().contains(QStringLiteral("• varování: zdroj. řádek č. 2 - prázdná referenční položka (Kat)")));
        if (filter) {
            QVERIFY(p.texts().contains(QStringLiteral("• filtr: zapnutý, hledat ref. pol. - pouze v listu \"Práce\"")));
            // With the filter on, the match in the fixture's own sheet is left as it was.
            QCOMPARE(f.value("SELECT Popis FROM Zasoby WHERE ID = :ID", {{"ID", first}}).toString(), QStringLiteral("první"));
        }
    }

    void failures_data()
    {
        // "change" selects an alteration of the definition or the database made before the run;
        // "written" is how many rows stay flagged Chyba = 1.
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("written");
        // Row A is written before row B's price "dvě" stops the run, so one row is left flagged.
        QTest::newRow("number that does not read")
            << kHeader + "A;a;1;21;ks\r\nB;b;dvě;21;ks\r\nC;c;3;21;ks\r\n" << ""
            << "!CHYBA při čtení zdroje pro \"NakCena\": hodnotu \"dvě\" nelze převést na číslo" << 1;
        // The margin (PfHodnota) is mapped to the DPH column, whose "x" fails on the first row,
        // before anything is written.
        QTest::newRow("margin that does not read")
            << kHeader + "A;a;1;x;ks\r\n" << "margin"
            << "!CHYBA při čtení zdroje pro \"Marze\" nebo \"Rabat\": hodnotu \"x\" nelze převést na číslo" << 0;
        // The header lacks "Cena", so the run stops before the first row.
        QTest::newRow("missing column")
            << QString("Kat;Nazev\r\nA;a\r\n") << ""
            << "!CHYBA při čtení zdroje pro \"NakCena\": sloupec \"Cena\" ve zdrojové tabulce není" << 0;
        QTest::newRow("unterminated quote")
            << kHeader + "A;a;1;21;ks\r\nB;\"b;2;21;ks\r\n" << ""
            << "!CHYBA při čtení zdroje: Na řádku 3 zdrojového souboru chybí ukončující uvozovky." << 1;
        // No content; the definition points at a file that was never written.
        QTest::newRow("missing file") << QString() << "nofile" << "!CHYBA - zdrojový soubor neexistuje" << 0;
        // The fixture's group, the target for new items, is deleted before the run.
        QTest::newRow("deleted group for new items")
            << kHeader + "A;a;1;21;ks\r\n" << "nogroup"
            << "!CHYBA - list nebo skupina pro zařazení nových položek již neexistuje - opravte definici importu" << 0;
        // The filter points at the other sheet and group; one of them is deleted in the test
        // below.
        QTest::newRow("deleted filter sheet")
            << kHeader + "A;a;1;21;ks\r\n" << "nofiltersheet"
            << "!CHYBA - list, ve kterém má program hledat referenční položku (filtr) již neexistuje - opravte definici importu"
            << 0;
        QTest::newRow("deleted filter group")
            << kHeader + "A;a;1;21;ks\r\n" << "nofiltergroup"
            << "!CHYBA - skupina, ve které má program hledat referenční položku (filtr) již neexistuje - opravte definici importu"
            << 0;
    }
    void failures()
    {
        QFETCH(QString, content);
        QFETCH(QString, change);
        QFETCH(QString, line);
        QFETCH(int, written);
        RunFixture f;
        // For "nofile" no CSV is written, so the path names a file that doesn't exist.
        const QString file = change == "nofile" ? f.folders.root() + "/chybi.csv" : f.csv(content);
        Definition d = f.priceDefinition(file);
        if (change == "margin")
            d.price.fields[PfHodnota] = {true, kFromColumn, QStringLiteral("DPH")};
        if (change == "nogroup")
            QVERIFY(f.session.company.exec("DELETE FROM Skupiny WHERE ID = :ID", {{"ID", f.group}}));
        // The filter is switched on for both the sheet and the group, so deleting either one must
        // stop the run.
        if (change.startsWith("nofilter")) {
            d.price.hledatPouzeV = true;
            d.price.idListuHledatV = f.otherSheet;
            d.price.hledatVeSkup = true;
            d.price.idSkupHledatV = f.otherGroup;
            QVERIFY(f.session.company.exec(change == "nofiltersheet" ? "DELETE FROM Sklady WHERE ID = :ID"
                                                                      : "DELETE FROM Skupiny WHERE ID = :ID",
                                           {{"ID", change == "nofiltersheet" ? f.otherSheet : f.otherGroup}}));
        }
        Protocol p;
        const RunResult r = runImport(f.session, d, p);
        // Each case is a failure, never an interrupted or successful run.
        QCOMPARE(r.outcome, RunOutcome::Failed);
        QVERIFY2(p.texts().contains(line), qPrintable(p.texts().join('\n')));
        // The failure line must also carry the red style; searching texts alone would not show
        // that.
        const auto red = std::find_if(p.lines().begin(), p.lines().end(), [&](const Protocol::Line &l) { return l.text == line; });
        QCOMPARE(red->style, Protocol::Style::Red);
        // Rows written before the failure stay, flagged until recalculated.
        QCOMPARE(f.count(" WHERE Chyba = 1"), written);
        // A failed run still ends with the completion line.
        QVERIFY(p.texts().last().startsWith(QStringLiteral("Import dat - Dokončeno ")));
    }

    // A row the database refuses in the middle of a batch: the run stops there as failed, and the
    // rows before it in the same batch stay written and counted, on both engines (the server
    // aborts a transaction at a failed statement: the runs put each row behind a savepoint
    // there, and a statement of several new items that fails goes again row by row).
    void refusedRowMidBatch_data()
    {
        QTest::addColumn<QString>("kind");
        // Number of source rows; for "chunk" 40 new rows fill a statement of 32 and spill past it.
        QTest::addColumn<int>("rows");     // source rows
        QTest::addColumn<int>("refused");  // the source row the database refuses (from 0)
        QTest::newRow("update of the 3rd of 5 items") << "update" << 5 << 2;
        QTest::newRow("new item 20 in a statement of 32") << "chunk" << 40 << 19;
        // New rows refused by an insert condition on one catalogue number rather than by a
        // constraint.
        QTest::newRow("new item 6 of the last 10, row by row") << "insert" << 10 << 5;
        // The same refusal in the address-book run, on an insert into Adresar.
        QTest::newRow("company 2 of 4 of the address book") << "address" << 4 << 1;
    }
    void refusedRowMidBatch()
    {
        QFETCH(QString, kind);
        QFETCH(int, rows);
        QFETCH(int, refused);
        RunFixture f;
        QVERIFY(f.opened);
        // Refusals and indexes are created through this handle before runImport, so the run meets
        // them as part of the database.
        Database &db = f.session.company;
        Definition d;
        if (kind == "address") {
            QString content = "IC;Firma\r\n";
            for (int i = 0; i < rows; ++i)
                content += QStringLiteral("%1;Firma %1\r\n").arg(i);
            d = Definition::newAddressBook();
            d.nazev = QStringLiteral("Odběratelé");
            d.dbSource = QStringLiteral("CSV");
            d.dbFileName = f.csv(content);
            d.address.fields[AfICO] = {true, kFromColumn, QStringLiteral("IC")};
            d.address.fields[AfNazev] = {true, kFromColumn, QStringLiteral("Firma")};
            deriveReference(d);
            // The refusal is given as an operation, a table and a condition on the new row, so
            // only the row with that ICO is turned away.
            QVERIFY(refuseChanges(db, "INSERT", "Adresar", QStringLiteral("NEW.ICO = '%1'").arg(refused)));
        } else {
            QString content = kHeader;
            for (int i = 0; i < rows; ++i) {
                // Prices from 100 upward, so rows the run didn't write keep the fixture price of 1
                // and can be counted apart.
                content += QStringLiteral("K%1;Položka %1;%2;21;ks\r\n").arg(i).arg(i + 100);
                // For "update" every source row has a matching item first; the other kinds insert
                // only.
                if (kind == "update")
                    f.item(QStringLiteral("K%1").arg(i), QStringLiteral("Položka %1").arg(i), 1);
            }
            d = f.priceDefinition(f.csv(content));
            if (kind == "update")
                QVERIFY(refuseChanges(db, "UPDATE", "Zasoby", QStringLiteral("OLD.Katalog = 'K%1'").arg(refused)));
            else if (kind == "insert")
                QVERIFY(refuseChanges(db, "INSERT", "Zasoby", QStringLiteral("NEW.Katalog = 'K%1'").arg(refused)));
            else {
                // A constraint of the database: another item already has the description.
                f.item("JINÁ", QStringLiteral("Položka %1").arg(refused), 1);
                // With "JINÁ" already holding "Položka <refused>", the unique index makes the
                // insert of that description fail inside the statement of several rows.
                QVERIFY(db.exec("CREATE UNIQUE INDEX JedinyPopis ON Zasoby (Popis)"));
            }
        }
        Protocol p;
        const RunResult r = runImport(f.session, d, p);
        QCOMPARE(r.outcome, RunOutcome::Failed);
        // Collects the red lines; a refusal must produce exactly one, not also a line for each
        // later row.
        const QStringList red = [&] {
            QStringList out;
            for (const Protocol::Line &l : p.lines())
                if (l.style == Protocol::Style::Red)
                    out << l.text;
            return out;
        }();
        QCOMPARE(red.size(), 1);
        QVERIFY2(red[0].startsWith("!CHYBA při ukládání do databáze: "), qPrintable(red[0]));
        QStringList expected;
        // Expected numbers "0" up to refused − 1: only rows before the refused one are stored.
        for (int i = 0; i < refused; ++i)
            expected << QString::number(i);
        // Address rows are checked by ICO, in insert order; the refused one and all after it are
        // absent.
        if (kind == "address") {
            QCOMPARE(r.added, refused);
            QSqlQuery q = db.query("SELECT ICO FROM Adresar ORDER BY ID");
            QStringList stored;
            while (q.next())
                stored << q.value(0).toString();
            QCOMPARE(stored, expected);
            return;
        }
        // Written rows carry the run's values and wait for their recalculation (Chyba).
        QSqlQuery q = db.query("SELECT substr(Katalog, 2) FROM Zasoby WHERE Chyba = 1 ORDER BY ID");
        // Numbers taken from the catalogue numbers of rows flagged by the run; the "JINÁ" item
        // keeps Chyba 0 and is left out.
        QStringList written;
        while (q.next())
            written << q.value(0).toString();
        QCOMPARE(written, expected);
        if (kind == "update") {
            QCOMPARE(r.updated, refused);
            // Update: with 5 rows and 2 written, 3 items keep the fixture's price of 1.
            QCOMPARE(f.count(" WHERE NakCena = 1"), rows - refused);
        } else {
            QCOMPARE(r.added, refused);
            // Only the written rows carry a K code, since "JINÁ" doesn't start with K.
            QCOMPARE(f.count(" WHERE Katalog LIKE 'K%'"), refused);
        }
    }

    // Sources with sheets or tables are read through the same runs (files written by other programs).
    void otherSources_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("ok");
        // When ok is false the last column holds the red protocol line instead of a query.
        QTest::addColumn<QString>("check");  // a query giving 1 when the row arrived, or the red line
        QTest::newRow("xls sheet") << "XLS" << "xls/profiles.xls" << "PROFILEDEF" << true
                                   << "SELECT count(*) FROM Zasoby WHERE Katalog = 'P8.2' AND NakCena = 100";
        // A sheet name missing from the workbook fails when the source table is opened.
        QTest::newRow("xls sheet that is not there")
            << "XLS" << "xls/profiles.xls" << "NENI" << false
            << "!CHYBA - nepodařilo se otevřít zdrojovou tabulku [NENI] - zkontrolujte, zda nemáte soubor otevřený v "
               "nějaké jiné aplikaci (např. MS Excel, apod.)";
        // Empty table: the name is taken from implicitTableName for the DBF file.
        QTest::newRow("dbf into the address book") << "DBF" << "dbf/people.dbf" << "" << true
                                                   << "SELECT count(*) FROM Adresar WHERE Nazev = 'Alice'";
    }
    void otherSources()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(bool, ok);
        QFETCH(QString, check);
        const QString beside = QStringLiteral(KVINDAL_SOURCE_DIR "/../../shared/fixtures/") + file;
        // Looks beside the checkout first, then under a fixed shared folder, and skips the test
        // when neither has the file.
        const QString path = QFile::exists(beside) ? beside : QStringLiteral("/work/shared/fixtures/") + file;
        if (!QFile::exists(path))
            QSKIP("the shared fixtures are not beside the checkout");
        RunFixture f;
        Definition d;
        if (kind == "DBF") {
            d = Definition::newAddressBook();
            // With comparing turned off, every source row becomes a new company, so added equals
            // sourceRows.
            d.address.porovnavat = false;
            d.address.fields[AfNazev] = {true, kFromColumn, QStringLiteral("NAME")};
        } else {
            d = f.priceDefinition(path);
            // PROFIL feeds both the catalogue number and the description, and the purchase price
            // comes from column "a".
            d.price.fields[PfKatalog] = {true, kFromColumn, QStringLiteral("PROFIL")};
            d.price.fields[PfPopis] = {true, kFromColumn, QStringLiteral("PROFIL")};
            d.price.fields[PfNakCena] = {true, kFromColumn, QStringLiteral("a")};
            // Derived again because the catalogue column changed after priceDefinition derived it
            // from "Kat".
            deriveReference(d);
        }
        d.dbSource = kind;
        d.dbFileName = path;
        // Set after the definition is built, so both branches use the same source type and path.
        d.dbTableName = table.isEmpty() ? implicitTableName(kind, path) : table;
        Protocol p;
        const RunResult r = runImport(f.session, d, p);
        QCOMPARE(r.ok(), ok);
        if (ok) {
            QVERIFY(r.added > 0);
            // Every source row arrived as a new item or company.
            QCOMPARE(r.added, r.sourceRows);
            QCOMPARE(f.value(check).toInt(), 1);
        } else {
            QVERIFY2(p.texts().contains(check), qPrintable(p.texts().join('\n')));
        }
    }

    // A source with only a header still succeeds and reports zero totals.
    void emptySource()
    {
        RunFixture f;
        Definition d = f.priceDefinition(f.csv(kHeader));
        Protocol p;
        const RunResult r = runImport(f.session, d, p);
        QVERIFY(r.ok());
        QVERIFY(p.texts().contains(QStringLiteral("• zdrojová databáze je prázdná")));
        QVERIFY(p.texts().contains(QStringLiteral("  = počet naimportovaných záznamů celkem: 0")));
    }

    // Interrupting phase I removes the rows this run inserted and puts the rows it updated back.
    void interruption_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined, the run goes on") << false;
    }
    void interruption()
    {
        QFETCH(bool, confirm);
        RunFixture f;
        QList<qint64> existing;
        QList<QVariantMap> before;
        // 30 items E0..E29 with prices 10..39, snapshotted so they can be compared after a
        // rollback.
        for (int i = 0; i < 30; ++i) {
            existing << f.item(QStringLiteral("E%1").arg(i), QStringLiteral("Původní %1").arg(i), 10 + i);
            before << f.row(existing.last());
        }
        const qint64 untouched = f.item("MIMO", "Nedotčená", 99);
        const QVariantMap untouchedBefore = f.row(untouched);
        QString content = kHeader;
        // Updates of E0..E29 (E3 twice) mixed with new rows.
        for (int i = 0; i < 30; ++i)
            content += QStringLiteral("e%1;Nový %1;%2;21;ks\r\nN%1;Nová %1;5;21;ks\r\n").arg(i).arg(500 + i);
        content += QStringLiteral("E3;Podruhé;1;21;ks\r\n");
        Definition d = f.priceDefinition(f.csv(content));
        RunOptions o;
        o.batchSize = 7;
        o.checkEvery = 5;
        // Asks for cancel once progress reports 40 done rows. The run then asks the question and
        // takes the prepared answer.
        o.progress = [&](qint64 done, qint64) {
            if (done >= 40)
                f.progress.requestCancel();
        };
        // One answer for the one stop question.
        f.prompter.answers = {confirm};
        Protocol p;
        const RunResult r = runImport(f.session, d, p, o);
        // The question is asked in both rows of the data.
        QCOMPARE(f.prompter.messages.first().text, kStopImportQuestion);
        if (!confirm) {
            QVERIFY(r.ok());
            QCOMPARE(r.added, 30);
            // Declined: 30 new rows and 31 updates, E3 counted twice, giving 30 + 1 + 30 rows.
            QCOMPARE(r.updated, 31);
            QCOMPARE(f.count(), 30 + 1 + 30);
            return;
        }
        QCOMPARE(r.outcome, RunOutcome::Interrupted);
        QVERIFY(r.added > 0 && r.updated > 0);
        // Every inserted row was removed and every updated row was restored.
        QCOMPARE(r.removed, r.added);
        // E3 updated twice must still come back as its first snapshot, not as the row after its
        // first update.
        QCOMPARE(r.restored, r.updated);
        // New rows gone, updated rows exactly as before, the other row untouched.
        QCOMPARE(f.count(), 31);
        for (int i = 0; i < existing.size(); ++i)
            QCOMPARE(f.row(existing[i]), before[i]);
        QCOMPARE(f.row(untouched), untouchedBefore);
        const QStringList lines = p.texts();
        QVERIFY(lines.contains(QStringLiteral(
            "• stisknuto \"Přerušit\" - probíhá oprava integrity (odstranění nepřepočtených záznamů)...")));
        // The third line from the end, before the empty line and the completion line.
        QCOMPARE(lines[lines.size() - 3], QStringLiteral("Operace přerušena uživatelem!"));
        // An interrupted run writes no price-list totals.
        QVERIFY(!lines.contains(QStringLiteral("• ceník:")));
    }

    // The sale-price pair and phase II: 121 with VAT at 21 % gives the net 99,9944 and, as the
    // item stays net-primary, 120,9932; purchase 100 with a 10 % margin gives 110 / 133,1.
    void workedFigures_data()
    {
        // line is one source row; margin switches between a margin case and a sale price given
        // with VAT.
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("margin");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("gross");
        QTest::newRow("121 with VAT at 21 %") << "A;Zboží;121;21;ks" << false << 99.9944 << 120.9932;
        // 100 with a 10 % margin gives 110 net; 110 × 1.21 gives 133.1 with VAT.
        QTest::newRow("purchase 100, margin 10 %") << "A;Zboží;100;10;ks" << true << 110.0 << 133.1;
    }
    void workedFigures()
    {
        QFETCH(QString, line);
        QFETCH(bool, margin);
        QFETCH(double, net);
        QFETCH(double, gross);
        RunFixture f;
        Definition d = f.priceDefinition(f.csv(kHeader + line + "\r\n"));
        if (margin) {
            // The DPH column carries the margin (10), while VAT is fixed at 21 for the new item.
            d.price.fields[PfHodnota] = {true, kFromColumn, QStringLiteral("DPH")};
            d.price.fields[PfSazbaDPH] = {true, kFixedValue, QStringLiteral("21")};
            d.price.checkPrepocitat = true;  // "ano", "pevné marže"
        } else {
            // Purchase price unmapped; the Cena column feeds the sale price instead.
            d.price.fields[PfNakCena].check = false;
            d.price.fields[PfSazbaDPH] = {true, kFromColumn, QStringLiteral("DPH")};
            d.price.fields[PfProdCena] = {true, kFromColumn, QStringLiteral("Cena")};
            d.price.prodCenaTypCeny = 1;  // "s daní"
        }
        Protocol p;
        QVERIFY2(runImport(f.session, d, p).ok(), qPrintable(p.texts().join('\n')));
        QCOMPARE(f.value("SELECT PrCenaBDPH FROM Zasoby").toDouble(), net);
        QCOMPARE(f.value("SELECT PrCenaSDPH FROM Zasoby").toDouble(), gross);
        // SDPH stays 0 in both cases, and Chyba 0 shows phase II finished the row.
        QCOMPARE(f.value("SELECT SDPH FROM Zasoby").toInt(), 0);
        QCOMPARE(f.value("SELECT Chyba FROM Zasoby").toInt(), 0);
    }

    // Checks the settings given only to new items and the cutting of fixed values to column
    // widths.
    void newItemDefaults()
    {
        RunFixture f;
        // A price group whose items keep their own settings; the code is cut to its width.
        QVERIFY(f.add("CenSkup", {{"Zkratka", "SKUPINA-DL"}, {"Popis", "Dodavatel"}, {"Vlastni", 1}}));
        // Cut to 10 characters, "SKUPINA-DLOUHA" becomes "SKUPINA-DL", the code of the price group
        // added above.
        Definition d = f.priceDefinition(f.csv(kHeader + "A;a;1;21;ks\r\n"));
        // 31 characters, cut to the first 20: "DODAVATEL-ZKRATKA-PŘ".
        d.price.fields[PfZkratka] = {true, kFixedValue, QStringLiteral("DODAVATEL-ZKRATKA-PŘÍLIŠ-DLOUHÁ")};
        d.price.checkCenSkup = true;
        d.price.cenSkupina = QStringLiteral("SKUPINA-DLOUHA");
        d.price.checkTypCeny = true;
        // With typCeny 1, the new item's SDPH is 1.
        d.price.typCeny = 1;
        Protocol p;
        QVERIFY(runImport(f.session, d, p).ok());
        // Without "Sazba DPH" mapped a new item has 0 %.
        QCOMPARE(f.value("SELECT SazbaDPH FROM Zasoby").toDouble(), 0.0);
        QCOMPARE(f.value("SELECT Zkratka FROM Zasoby").toString(), QStringLiteral("DODAVATEL-ZKRATKA-PŘ"));
        QCOMPARE(f.value("SELECT CenSkupina FROM Zasoby").toString(), QStringLiteral("SKUPINA-DL"));
        QCOMPARE(f.value("SELECT SDPH FROM Zasoby").toInt(), 1);
    }

    // Settings restricted to new items leave the matched ones as they were.
    void settingsOnNewOnly()
    {
        // A, already stored, is updated; B is new.
        RunFixture f;
        const qint64 old = f.item("A", "a", 1);
        Definition d = f.priceDefinition(f.csv(kHeader + "A;a;1;21;ks\r\nB;b;2;21;ks\r\n"));
        d.price.checkIdentif = true;
        d.price.identif = QStringLiteral("_X_");
        // nastavNaNove limits the identifier to new items, so old A keeps an empty Identif.
        d.price.nastavNaNove = true;
        Protocol p;
        QVERIFY(runImport(f.session, d, p).ok());
        QCOMPARE(f.value("SELECT Identif FROM Zasoby WHERE ID = :ID", {{"ID", old}}).toString(), QString());
        QCOMPARE(f.value("SELECT Identif FROM Zasoby WHERE Katalog = 'B'").toString(), QStringLiteral("_X_"));
    }

    // An item or company open in a card on another station is not written under it.
    void heldRecordsSkipped_data()
    {
        QTest::addColumn<bool>("addresses");
        QTest::newRow("price-list item") << false;
        QTest::newRow("company") << true;
    }
    void heldRecordsSkipped()
    {
        QFETCH(bool, addresses);
        RunFixture f;
        Definition d;
        // ID of the stored record that is locked below.
        qint64 id = 0;
        if (addresses) {
            id = f.add("Adresar", {{"Nazev", "Stará firma"}, {"ICO", "12345678"}, {"RepID", Database::newGuid()}});
            d = Definition::newAddressBook();
            d.dbSource = QStringLiteral("CSV");
            d.dbFileName = f.csv(QStringLiteral("ICO;Firma\r\n12345678;Nová firma\r\n"));
            d.address.fields[AfICO] = {true, kFromColumn, QStringLiteral("ICO")};
            d.address.fields[AfNazev] = {true, kFromColumn, QStringLiteral("Firma")};
            deriveReference(d);
        } else {
            id = f.item("A", "Stará", 1);
            d = f.priceDefinition(f.csv(kHeader + "A;Nová;2;21;ks\r\n"));
        }
        const QString table = addresses ? QStringLiteral("Adresar") : QStringLiteral("Zasoby");
        // The lock is held under the record's lock path for the run's duration, as another station
        // would hold it.
        LockHeldElsewhere other(lockPath(f.session, table, id));
        QVERIFY(other.ready());
        Protocol p;
        const RunResult r = runImport(f.session, d, p);
        QVERIFY(r.ok());
        // The held record is skipped, not updated, and the run still ends as ok.
        QCOMPARE(r.skipped, 1);
        QCOMPARE(r.updated, 0);
        QVERIFY2(p.texts().contains(QStringLiteral("• varování: zdroj. řádek č. 1 - ") +
                                    (addresses ? QStringLiteral("firma") : QStringLiteral("položka")) +
                                    QStringLiteral(" je právě otevřená na jiné stanici, řádek nebyl naimportován")),
                 qPrintable(p.texts().join('\n')));
        // The record keeps its old name or description.
        QCOMPARE(f.value("SELECT " + QString(addresses ? "Nazev" : "Popis") + " FROM " + table + " WHERE ID = :ID", {{"ID", id}})
                     .toString(),
                 addresses ? QStringLiteral("Stará firma") : QStringLiteral("Stará"));
    }

    void addressBook()
    {
        RunFixture f;
        // Stored with ICO "CZ99" and price level "MO".
        const qint64 known = f.add("Adresar", {{"Nazev", "Stavby Říha"}, {"ICO", "CZ99"}, {"Ulice", "Stará 1"},
                                               {"CenHladina", "MO"}, {"RepID", Database::newGuid()}});
        Definition d = Definition::newAddressBook();
        d.nazev = QStringLiteral("Odběratelé");
        d.dbSource = QStringLiteral("CSV");
        // "cz99" matches "CZ99". The second company has a 55-character name, a street over 30
        // characters and an empty Tel, which is not mapped.
        d.dbFileName = f.csv(QStringLiteral("IC;Firma;Ulice;Tel\r\ncz99;Stavby Říha s.r.o.;Nová 2;123\r\n"
                                            "777;%1;Dlouhá ulice se jménem delším než třicet znaků;\r\n")
                                 .arg(QString(55, QLatin1Char('F'))));
        d.address.fields[AfICO] = {true, kFromColumn, QStringLiteral("IC")};
        d.address.fields[AfNazev] = {true, kFromColumn, QStringLiteral("Firma")};
        d.address.fields[AfUlice] = {true, kFromColumn, QStringLiteral("Ulice")};
        d.address.fields[AfStat] = {true, kFixedValue, QStringLiteral("Česká republika")};
        d.address.checkCenHlad = true;
        d.address.cenHlad = QStringLiteral("VO");
        d.address.nastavNaNove = true;
        deriveReference(d);
        // An empty string from validate means the definition has no error.
        QCOMPARE(validate(d), QString());
        Protocol p;
        const RunResult r = runImport(f.session, d, p);
        QVERIFY2(r.ok(), qPrintable(p.texts().join('\n')));
        QCOMPARE(r.updated, 1);
        QCOMPARE(r.added, 1);
        QCOMPARE(p.texts()[2], QStringLiteral("Import adresáře"));
        QVERIFY(p.texts().contains(QStringLiteral("• adresář:")));
        QCOMPARE(f.value("SELECT Nazev FROM Adresar WHERE ID = :ID", {{"ID", known}}).toString(), QStringLiteral("Stavby Říha s.r.o."));
        QCOMPARE(f.value("SELECT Ulice FROM Adresar WHERE ID = :ID", {{"ID", known}}).toString(), QStringLiteral("Nová 2"));
        // The level is set on new companies only.
        QCOMPARE(f.value("SELECT CenHladina FROM Adresar WHERE ID = :ID", {{"ID", known}}).toString(), QStringLiteral("MO"));
        QCOMPARE(f.value("SELECT CenHladina FROM Adresar WHERE ICO = '777'").toString(), QStringLiteral("VO"));
        // Name cut from 55 to 50 characters.
        QCOMPARE(f.value("SELECT Nazev FROM Adresar WHERE ICO = '777'").toString(), QString(50, QLatin1Char('F')));
        // The long street name is cut to 30 characters.
        QCOMPARE(f.value("SELECT Ulice FROM Adresar WHERE ICO = '777'").toString().size(), 30);
        QCOMPARE(f.value("SELECT Stat FROM Adresar WHERE ICO = '777'").toString(), QStringLiteral("Česká republika"));
    }

    void addressReferenceColumnMissing()
    {
        RunFixture f;
        Definition d = Definition::newAddressBook();
        d.dbSource = QStringLiteral("CSV");
        // The source has only "Firma", while the reference is ICO from "IC".
        d.dbFileName = f.csv(QStringLiteral("Firma\r\nA\r\n"));
        d.address.fields[AfICO] = {true, kFromColumn, QStringLiteral("IC")};
        deriveReference(d);
        Protocol p;
        QCOMPARE(runImport(f.session, d, p).outcome, RunOutcome::Failed);
        // Reported as a read error of the source, not as a warning per row.
        QVERIFY(p.texts().contains(QStringLiteral("!CHYBA při čtení zdroje: sloupec \"IC\" ve zdrojové tabulce není")));
        // Stopped without totals.
        QVERIFY(!p.texts().contains(QStringLiteral("• adresář:")));
    }

    // Other stations see the change: the stamps of the tables are written before and after a run.
    void stampsWritten_data()
    {
        QTest::addColumn<bool>("addresses");
        QTest::newRow("price list") << false;
        QTest::newRow("address book") << true;
    }
    void stampsWritten()
    {
        QFETCH(bool, addresses);
        RunFixture f;
        // A price-list run stamps both Zasoby and Skupiny; an address run stamps Adresar.
        const QStringList tables = addresses ? QStringList{stamps::kAdresar} : QStringList{stamps::kZasoby, stamps::kSkupiny};
        QList<double> before;
        for (const QString &t : tables)
            before << stamps::read(f.session, t);
        // Gives the clock time to move, so a stamp written by the run can be strictly greater.
        QThread::msleep(20);
        Definition d;
        if (addresses) {
            d = Definition::newAddressBook();
            d.dbSource = QStringLiteral("CSV");
            d.dbFileName = f.csv(QStringLiteral("Firma\r\nNová\r\n"));
            // No comparing, so the one row is inserted as a new company.
            d.address.porovnavat = false;
            d.address.fields[AfNazev] = {true, kFromColumn, QStringLiteral("Firma")};
        } else {
            d = f.priceDefinition(f.csv(kHeader + "A;a;1;21;ks\r\n"));
        }
        Protocol p;
        QVERIFY(runImport(f.session, d, p).ok());
        // Each stamp must grow; the table name is printed when one doesn't.
        for (int i = 0; i < tables.size(); ++i)
            QVERIFY2(stamps::read(f.session, tables[i]) > before[i], qPrintable(tables[i]));
    }

    void protocolSavedAsUtf8()
    {
        QTemporaryDir dir;
        Protocol p;
        // The Bold style does not reach the saved text.
        p.add(QStringLiteral("Import ceníku"), Protocol::Style::Bold);
        p.add(QStringLiteral("• zdrojový soubor: čeština.csv"));
        const QString path = dir.filePath(QStringLiteral("protokol.txt"));
        QString error;
        QVERIFY(p.save(path, &error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each line ends with "\n" and the text is UTF-8, accented letters included.
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("Import ceníku\n• zdrojový soubor: čeština.csv\n"));
        // Saving into a directory that doesn't exist fails and sets the error text.
        QVERIFY(!p.save(dir.filePath(QStringLiteral("chybí/protokol.txt")), &error));
        QVERIFY(error.startsWith(QStringLiteral("Protokol se nepodařilo uložit do souboru ")));
    }

    void rights_data()
    {
        // Grades as given in graded: 0 full, 1 without delete, 2 read only.
        QTest::addColumn<int>("importRight");
        QTest::addColumn<int>("cenikRight");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("full") << 0 << 0 << true;
        QTest::newRow("without delete") << 1 << 1 << true;
        // A read-only grade in either module forbids the run.
        QTest::newRow("import read only") << 2 << 0 << false;
        QTest::newRow("price list read only") << 0 << 2 << false;
    }
    void rights()
    {
        QFETCH(int, importRight);
        QFETCH(int, cenikRight);
        QFETCH(bool, allowed);
        RunFixture f;
        // Indexed by module, so each module's grade is set on its own.
        f.session.user.graded[size_t(Module::Import)] = importRight;
        f.session.user.graded[size_t(Module::Cenik)] = cenikRight;
        QCOMPARE(mayRunDefinition(f.session, Definition::newPriceList()), allowed);
        // A refusal is shown to the user as a message; an allowed run shows none.
        QCOMPARE(f.prompter.messages.isEmpty(), allowed);
    }
};

// Runs the tests without a GUI application; the moc include below is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestImportRun)
#include "tst_importrun.moc"
