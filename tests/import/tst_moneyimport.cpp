/*
 * Exercises the import of accounting documents into offers, run against a live company database
 * through a test server. MoneyFixture copies the CSV exchange files into a folder of its own and
 * builds a definition whose settings point both the agenda folder and the year folder there. It
 * then runs the import into its own protocol and reads offers and their items back by document
 * number. The tests cover settings parsing, which documents are chosen, header and item fields,
 * price totals with and without source prices, interruption, rollback of a failing document, the
 * right to run, and the same source as dBase tables.
 */
#include "TestServer.h"
// Import of Money documents into offers, on the CSV exchange fixture (tests/fixtures/money) and on
// Money's own files as dBase tables, against a real company database.
#include "PriceListFixture.h"
#include "SourceFiles.h"
#include "core/users/Rights.h"
#include "import/ImportDefinition.h"
#include "import/ImportRun.h"
#include "import/MoneyImport.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QHash>
#include <QSqlDatabase>
#include <QtTest>

using namespace import;

namespace {

// Read-only source of the exchange files. Every fixture works on copies, so appending rows or
// overwriting a file in one test never reaches the next.
const QString kFixture = QStringLiteral(KVINDAL_SOURCE_DIR "/tests/fixtures/money/");

// Adds the exchange folder and lookups by document number on top of PriceListFixture, whose
// session, folders, opened flag and query helpers the tests use directly. Each test makes its own
// instance, so every run starts from freshly copied files.
struct MoneyFixture : PriceListFixture
{
    MoneyFixture()
    {
        // The trailing slash lets file names be appended directly, as in exchange +
        // "ObSezObj.csv", and the settings text receives the folder in the same form.
        exchange = folders.root() + QStringLiteral("/money/");
        QDir().mkpath(exchange);
        // Only *.csv files are copied. A .dat file placed in this folder is what the import opens
        // instead of the CSV, as notADbaseTable shows, so tests write one only on purpose.
        for (const QString &name : QDir(kFixture).entryList({QStringLiteral("*.csv")}, QDir::Files))
            QFile::copy(kFixture + name, exchange + name);
    }

    // A Money definition reading the exchange folder; extra lines come first, so they win.
    Definition definition(const QString &extra = {})
    {
        // For example, definition("ImportPC=0") yields
        // "ImportPC=0\r\nAgendaPath=<exchange>\r\nYearPath=<exchange>". With no extra text the
        // settings simply begin with an empty line.
        Definition d = newMoneyDefinition();
        d.nazev = QStringLiteral("Money");
        d.rawSettings = extra + QStringLiteral("\r\nAgendaPath=") + exchange + QStringLiteral("\r\nYearPath=") + exchange;
        return d;
    }

    // Runs with no RunOptions, so there is no progress callback and no cancel. The protocol keeps
    // collecting across calls, which is why a test that runs twice resets it in between.
    RunResult run(const Definition &d) { return runImport(session, d, protocol); }

    // Appends raw text to the copied CSV table, named without its suffix. The caller supplies the
    // line endings, and the text is written as UTF-8. QVERIFY here returns from this helper only:
    // the test is still marked failed, but the caller carries on.
    void append(const QString &table, const QString &lines)
    {
        QFile f(exchange + table + QStringLiteral(".csv"));
        QVERIFY(f.open(QIODevice::Append));
        f.write(lines.toUtf8());
    }

    // Ordered by ID, that is by insertion. An offer added before the run comes first, and the
    // created ones follow in import order.
    QStringList numbers() { return column(QStringLiteral("SELECT Doklad FROM Nabidky ORDER BY ID")); }
    // A column as the program spells it: the server reports the names in lower case.
    static QString spelled(const QString &name)
    {
        // Built once per process, on first use, from the template company database's own schema.
        // It maps each lower-case column name of Nabidky and NabPolozky to its spelling there, so
        // the keys the tests look up, such as "PCBDPHMJ", match whatever case the server returns.
        static const QHash<QString, QString> names = [] {
            QHash<QString, QString> out;
            const QString connection = QStringLiteral("spelling");
            {
                // The handle lives in this inner scope so that it is destroyed before
                // removeDatabase, which Qt needs for a connection no longer in use. The file is
                // opened read-only so the template stays untouched.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                db.setDatabaseName(TestFolders::buildTemplate(QStringLiteral("0001.res")));
                db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
                // If the template cannot be opened, the map stays empty and every name passes
                // through as the server spelled it.
                if (db.open())
                    for (const QString &table : {QStringLiteral("Nabidky"), QStringLiteral("NabPolozky")}) {
                        const QSqlRecord r = db.record(table);
                        for (int i = 0; i < r.count(); ++i)
                            out.insert(r.fieldName(i).toLower(), r.fieldName(i));
                    }
            }
            QSqlDatabase::removeDatabase(connection);
            return out;
        }();
        // Unknown names come back unchanged; for example, a column missing from the template keeps
        // the server's lower-case spelling.
        return names.value(name.toLower(), name);
    }
    // Only the first row matching the number is read. With no match the map is empty and value()
    // gives an invalid QVariant, so the comparisons fail instead of crashing.
    QVariantMap offer(const QString &doklad)
    {
        QSqlQuery q = session.company.query(QStringLiteral("SELECT * FROM Nabidky WHERE Doklad = :D"), {{"D", doklad}});
        QVariantMap m;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(spelled(q.record().fieldName(i)), q.value(i));
        return m;
    }
    QList<QVariantMap> items(const QString &doklad)
    {
        // Items reach the offer through CisloNab = Nabidky.ID. They come back by Poradi, ties
        // broken by ID, which is the order that prices and itemFields index into.
        QSqlQuery q = session.company.query(QStringLiteral("SELECT i.* FROM NabPolozky i JOIN Nabidky n ON n.ID = i.CisloNab "
                                                           "WHERE n.Doklad = :D ORDER BY i.Poradi, i.ID"),
                                            {{"D", doklad}});
        QList<QVariantMap> out;
        while (q.next()) {
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(spelled(q.record().fieldName(i)), q.value(i));
            out.append(m);
        }
        return out;
    }
    // The joined protocol text, used as the failure message so that a broken assertion shows the
    // whole run.
    QString protocolText() const { return protocol.texts().join(QLatin1Char('\n')); }

    QString exchange;
    // Filled by run(). Tests read texts() for the wording and lines() for the style of each line.
    Protocol protocol;
};

} // namespace

class TestMoneyImport : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function, so the server check applies to each test,
    // settings included.
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    void settings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("yearPath");
        QTest::addColumn<bool>("importPC");
        QTest::addColumn<QString>("druhDokl");
        // Empty text gives no year folder, prices imported and document kind N.
        QTest::newRow("defaults") << "" << "" << true << "N";
        // The folder gains a trailing slash, the kind is trimmed and upper-cased from " o " to
        // "O", and 0 turns prices off.
        QTest::newRow("folder gets its slash, kind upper case")
            << "YearPath=/data/money/2026\r\nDruhDokl= o \r\nImportPC=0" << "/data/money/2026/" << false << "O";
        // Keys match regardless of case (yearpath), and a value that is not a number leaves
        // ImportPC at its default of true.
        QTest::newRow("unreadable ImportPC is true") << "ImportPC=snad\r\nyearpath=/x/" << "/x/" << true << "N";
    }
    void settings()
    {
        QFETCH(QString, text);
        const MoneySettings m = MoneySettings::parse(text);
        QTEST(m.yearPath, "yearPath");
        QTEST(m.importPC, "importPC");
        QTEST(m.druhDokl, "druhDokl");
    }

    // Which documents become offers, and what the protocol says.
    void selection_data()
    {
        QTest::addColumn<QString>("extra");     // lines of the settings text
        QTest::addColumn<QString>("existing");  // an offer number there before the run
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<QStringList>("lines");
        // The fixture holds NA001 a second time, spelled na001. Numbers compare without regard to
        // case, so that copy is skipped and reported in its own spelling. NA001 still carries the
        // warning that its set item gets a zero VAT rate.
        QTest::newRow("kind N: not settled, with a number, not yet imported")
            << "" << "" << int(RunOutcome::Finished) << QStringList{"NA001", "NA003"}
            << QStringList{"• doklad č. na001 již v nabídkách existuje (stejné číslo dokladu) - nebyl znovu naimportován",
                           "• VAROVÁNÍ - importovaný doklad č. NA001 obsahuje položku typu SADA, - záznam bude naimportován "
                           "s nulovou sazbou DPH. Otevřete naimportovaný doklad a sazbu DPH doplňte ručně!",
                           "• celkem naimportovaných dokladů: 2"};
        // A lower-case o in the settings selects kind O documents, so only OB001 is made.
        QTest::newRow("kind read in upper case") << "DruhDokl=o" << "" << int(RunOutcome::Finished) << QStringList{"OB001"}
                                                 << QStringList{"• celkem naimportovaných dokladů: 1"};
        // An offer numbered Na003 already in the database blocks NA003, again without regard to
        // case. The protocol quotes the source spelling.
        QTest::newRow("number taken by an offer in another letter case")
            << "" << "Na003" << int(RunOutcome::Finished) << QStringList{"NA001"}
            << QStringList{"• doklad č. NA003 již v nabídkách existuje (stejné číslo dokladu) - nebyl znovu naimportován",
                           "• celkem naimportovaných dokladů: 1"};
        // With prices on, the stock list in the agenda folder is required. Neither SkSezZas.dat
        // nor SkSezZas.csv is found there, so the run fails and nothing is written.
        QTest::newRow("stock list missing with prices")
            << "AgendaPath=/nonexistent/money" << "" << int(RunOutcome::Failed) << QStringList{}
            << QStringList{"!CHYBA - soubor /nonexistent/money/SkSezZas.dat neexistuje (ani výměnný soubor SkSezZas.csv)"};
        // ImportPC=0 skips the stock list, so the same missing agenda folder does no harm.
        QTest::newRow("stock list not needed without prices")
            << "AgendaPath=/nonexistent/money\r\nImportPC=0" << "" << int(RunOutcome::Finished)
            << QStringList{"NA001", "NA003"} << QStringList{"• celkem naimportovaných dokladů: 2"};
        // The document list is read from the year folder; without that folder the run fails on
        // ObSezObj.
        QTest::newRow("year folder missing")
            << "YearPath=/nonexistent/rok" << "" << int(RunOutcome::Failed) << QStringList{}
            << QStringList{"!CHYBA - soubor /nonexistent/rok/ObSezObj.dat neexistuje (ani výměnný soubor ObSezObj.csv)"};
    }
    void selection()
    {
        QFETCH(QString, extra);
        QFETCH(QString, existing);
        QFETCH(int, outcome);
        QFETCH(QStringList, created);
        QFETCH(QStringList, lines);
        MoneyFixture f;
        QVERIFY(f.opened);
        // A pre-existing offer with state 0 lets a row test the duplicate-number check against the
        // database, not just within the source.
        if (!existing.isEmpty())
            QVERIFY(f.add("Nabidky", {{"Doklad", existing}, {"IDStav", 0}}));
        const RunResult r = f.run(f.definition(extra));
        QVERIFY2(int(r.outcome) == outcome, qPrintable(f.protocolText()));
        // Drops the pre-existing offer, which sorts first by ID, so only the created numbers are
        // compared.
        QStringList numbers = f.numbers();
        if (!existing.isEmpty())
            numbers.removeFirst();
        QCOMPARE(numbers, created);
        // added must equal the number of offers actually written; on the failed rows both are
        // zero.
        QCOMPARE(r.added, created.size());
        for (const QString &line : lines)
            QVERIFY2(f.protocol.texts().contains(line), qPrintable(line + "\n---\n" + f.protocolText()));
        const QStringList texts = f.protocol.texts();
        // Every run, failed ones too, has the same frame: a start line, the heading as the third
        // line, the finish line third from the end and an empty last line.
        QVERIFY(texts.first().startsWith("Import dat z Money - Start "));
        QCOMPARE(texts.at(2), QStringLiteral("Objednávky/nabídky"));
        QVERIFY(texts.at(texts.size() - 3).startsWith("Import dat z Money - Dokončeno "));
        QVERIFY(texts.last().isEmpty());
        // The error lines are red, and a failed run has one.
        int errors = 0;
        // Any line starting with !CHYBA must be styled red. The count then ties failure to such
        // lines: a finished run has none, and a failed run has at least one.
        for (const Protocol::Line &l : f.protocol.lines())
            if (l.text.startsWith("!CHYBA")) {
                QCOMPARE(l.style, Protocol::Style::Red);
                ++errors;
            }
        QCOMPARE(errors > 0, outcome == int(RunOutcome::Failed));
    }

    void reimportWritesNothing()
    {
        MoneyFixture f;
        QVERIFY(f.opened);
        const Definition d = f.definition();
        QCOMPARE(f.run(d).added, 2);
        // Item count after the first run, to prove that the second run adds no items to the
        // existing offers.
        const qint64 items = f.value("SELECT count(*) FROM NabPolozky").toLongLong();
        // A fresh protocol, so the totals line checked below comes from the second run alone.
        f.protocol = Protocol();
        const RunResult again = f.run(d);
        QVERIFY(again.ok());
        QCOMPARE(again.added, 0);
        QCOMPARE(again.skipped, 3);  // NA001 twice (as na001 too) and NA003, each reported
        QVERIFY(f.protocol.texts().contains("• celkem naimportovaných dokladů: 0"));
        // Still exactly the two offers of the first run.
        QCOMPARE(f.numbers(), (QStringList{"NA001", "NA003"}));
        QCOMPARE(f.value("SELECT count(*) FROM NabPolozky").toLongLong(), items);
    }

    // "Přerušit" is looked at every fifth document; the offers made so far stay, each whole.
    void interruption()
    {
        MoneyFixture f;
        QVERIFY(f.opened);
        RunOptions o;
        QList<qint64> reports;
        // Each report carries the count done and a total of 6. The first two reports are at 0 and
        // 5, matching the check every fifth document.
        o.progress = [&](qint64 done, qint64 total) {
            reports << done;
            QCOMPARE(total, 6);
            // Cancelling at the report for five stops the run before NA003 is reached. The run
            // ends Interrupted, with NA001 whole and all three of its items written.
            if (done == 5)
                f.progress.requestCancel();
        };
        const RunResult r = runImport(f.session, f.definition(), f.protocol, o);
        QCOMPARE(r.outcome, RunOutcome::Interrupted);
        QCOMPARE(reports.mid(0, 2), (QList<qint64>{0, 5}));
        QCOMPARE(f.numbers(), QStringList{"NA001"});
        QCOMPARE(f.items("NA001").size(), 3);
        const QStringList texts = f.protocol.texts();
        QVERIFY(texts.contains("Operace přerušena uživatelem!"));
        QVERIFY(texts.contains("• celkem naimportovaných dokladů: 1"));
        // The cancel request is cleared by the end of the run, so a later run using the same
        // progress object is not interrupted at once.
        QVERIFY(!f.progress.cancelRequested());
    }

    void header()
    {
        MoneyFixture f;
        QVERIFY(f.opened);
        // The creator and editor fields come from the session user: VytvorID and UpravID from
        // uzivId, and Vytvoril from jmeno.
        f.session.user.uzivId = 7;
        f.session.user.jmeno = QStringLiteral("Eva Dvořáková");
        QVERIFY(f.run(f.definition()).ok());
        const QVariantMap h = f.offer("NA001");
        QCOMPARE(h.value("Popis").toString(), QStringLiteral("Regály do skladu"));
        QCOMPARE(h.value("ZpPlatby").toString(), QStringLiteral("převodem"));
        QCOMPARE(h.value("Doprava").toString(), QStringLiteral("vlastní"));
        QCOMPARE(h.value("DatVystaveni").toDate(), QDate(2026, 11, 2));
        QCOMPARE(h.value("DatPlatnosti").toDate(), QDate(2026, 12, 2));
        // The settled-by date is left empty. The server may give either null or an empty string,
        // and both are accepted.
        QVERIFY(h.value("DatVyrizeni").isNull() || h.value("DatVyrizeni").toString().isEmpty());
        // The customer is stored as text fields only, and AdrCislo 0 leaves the offer without a
        // link to a stored address.
        QCOMPARE(h.value("AdrCislo").toInt(), 0);
        QCOMPARE(h.value("AdrNazev").toString(), QStringLiteral("Stavby Novák s.r.o."));
        QCOMPARE(h.value("AdrUlice").toString(), QStringLiteral("Dlouhá 12"));
        QCOMPARE(h.value("AdrPsc").toString(), QStringLiteral("602 00"));
        QCOMPARE(h.value("AdrMisto").toString(), QStringLiteral("Brno"));
        QCOMPARE(h.value("AdrICO").toString(), QStringLiteral("12345678"));
        QCOMPARE(h.value("AdrDIC").toString(), QStringLiteral("CZ12345678"));
        QCOMPARE(h.value("AdrKontakt").toString(), QStringLiteral("Jan Novák"));
        QCOMPARE(h.value("Nadpis").toString(), QStringLiteral("Nabídka"));
        QCOMPARE(h.value("Poznamka").toString(), QStringLiteral("Zákazník chce dodat do konce roku."));
        QCOMPARE(h.value("IDStav").toInt(), 0);
        // Both VAT rates are taken from the document: the standard rate first, the reduced rate
        // second.
        QCOMPARE(h.value("SazDPHZakl").toDouble(), 21.0);
        QCOMPARE(h.value("SazDPHSniz").toDouble(), 12.0);
        QCOMPARE(h.value("CenHladAdr").toInt(), 0);
        QCOMPARE(h.value("CenHladina").toString(), QString());
        // Creator and editor both get the importing user's id, since the offer is new.
        QCOMPARE(h.value("VytvorID").toInt(), 7);
        QCOMPARE(h.value("UpravID").toInt(), 7);
        QCOMPARE(h.value("Vytvoril").toString(), QStringLiteral("Eva Dvořáková"));
        QCOMPARE(h.value("Zamek").toInt(), 0);
        // The texts become rich text in Arial 9, a paragraph per line, the characters escaped.
        const QString before = h.value("TextPred").toString();
        QVERIFY2(before.contains("font-family:'Arial'; font-size:9pt"), qPrintable(before));
        QVERIFY(before.contains(">Dobrý den,</p>"));
        // The angle brackets and the ampersand of the source text arrive as entities, so they
        // cannot open tags in the rich text.
        QVERIFY(before.contains(">nabízíme Vám &lt;regály&gt; &amp; montáž:</p>"));
        QVERIFY(h.value("TextZa").toString().contains(">Děkujeme za poptávku.</p>"));
        // An empty text stays empty; "0" is no date.
        const QVariantMap other = f.offer("NA003");
        QCOMPARE(other.value("TextPred").toString(), QString());
        QVERIFY(!other.value("DatPlatnosti").toDate().isValid());
    }

    // Items and totals with and without the prices of Money.
    void prices_data()
    {
        QTest::addColumn<bool>("importPC");
        QTest::addColumn<QString>("doklad");
        QTest::addColumn<QStringList>("popis");      // items in order: the set's components are left out
        QTest::addColumn<QList<double>>("nakCena");
        QTest::addColumn<QList<double>>("pcbdphmj");
        QTest::addColumn<QList<double>>("pcsdphmj");
        QTest::addColumn<QList<int>>("sdph");
        QTest::addColumn<QList<double>>("totals");   // CelkemBDPH, Celkem, Zisk, CelkemNC
        // Worked totals for NA001 with prices: net 2 × 100 + 90 + 500 = 790, gross 2 × 121 + 109 +
        // 500 = 851, purchase 2 × 60 = 120, and profit 790 − 120 = 670. For NA003 with its card
        // missing: net 3 × 11 = 33, gross 3 × 13 = 39 and purchase 0, so the profit equals the
        // net.
        const QStringList na001{"Police 80 cm", "Montáž", "Sestava regálu"};
        // Police: net 100, purchase 60 from the stock card HL/5; Montáž: "Cena s DPH" 4, so the
        // gross 121 less 10 % is primary (109, whole crowns) and the net is derived; the set at 0 %.
        QTest::newRow("with prices") << true << "NA001" << na001 << QList<double>{60, 0, 0} << QList<double>{100, 90, 500}
                                     << QList<double>{121, 109, 500} << QList<int>{0, 1, 0}
                                     << QList<double>{790, 851, 670, 120};
        // A stock card that is not found gives no purchase price.
        QTest::newRow("with prices, card not found") << true << "NA003" << QStringList{"Šrouby M8"} << QList<double>{0}
                                                     << QList<double>{11} << QList<double>{13} << QList<int>{0}
                                                     << QList<double>{33, 39, 33, 0};
        // Without prices the basic price of Money is the purchase price; 3 x 10.555 adds 31.67.
        QTest::newRow("without prices") << false << "NA003" << QStringList{"Šrouby M8"} << QList<double>{10.555}
                                        << QList<double>{0} << QList<double>{0} << QList<int>{0}
                                        << QList<double>{0, 0, -31.67, 31.67};
        // Without prices every sale price is 0 and each basic price becomes the purchase price.
        // For NA001 that is 2 × 100 + 121 + 500 = 821, giving a profit of −821, just as NA003
        // gives −31.67.
        QTest::newRow("without prices, set") << false << "NA001" << na001 << QList<double>{100, 121, 500}
                                             << QList<double>{0, 0, 0} << QList<double>{0, 0, 0} << QList<int>{0, 0, 0}
                                             << QList<double>{0, 0, -821, 821};
    }
    // Runs with ImportPC forced either way through the settings text, then walks the items in
    // Poradi order against the expected lists, index by index.
    void prices()
    {
        QFETCH(bool, importPC);
        QFETCH(QString, doklad);
        QFETCH(QStringList, popis);
        QFETCH(QList<double>, nakCena);
        QFETCH(QList<double>, pcbdphmj);
        QFETCH(QList<double>, pcsdphmj);
        QFETCH(QList<int>, sdph);
        QFETCH(QList<double>, totals);
        MoneyFixture f;
        QVERIFY(f.opened);
        // -1 turns prices on and 0 turns them off.
        QVERIFY(f.run(f.definition(importPC ? "ImportPC=-1" : "ImportPC=0")).ok());
        const QList<QVariantMap> items = f.items(doklad);
        QCOMPARE(items.size(), popis.size());
        for (int i = 0; i < items.size(); ++i) {
            const QVariantMap &it = items[i];
            QCOMPARE(it.value("Popis").toString(), popis[i]);
            QCOMPARE(it.value("NakCena").toDouble(), nakCena[i]);
            QCOMPARE(it.value("PCBDPHMJ").toDouble(), pcbdphmj[i]);
            QCOMPARE(it.value("PCSDPHMJ").toDouble(), pcsdphmj[i]);
            QCOMPARE(it.value("SDPH").toInt(), sdph[i]);
            // Every imported item carries the rounding flag Zaok = 1, with prices or without.
            QCOMPARE(it.value("Zaok").toInt(), 1);
            // No item is tied to a card number.
            QCOMPARE(it.value("CisloKarty").toInt(), 0);
            // None of the header, text or cost item flags is set; adding the three checks them all
            // at once.
            QCOMPARE(it.value("Nadpisova").toInt() + it.value("Textova").toInt() + it.value("Nakladova").toInt(), 0);
            // Without prices there is no sale price, and so no item profit.
            if (!importPC) {
                QCOMPARE(it.value("ProdCena").toDouble(), 0.0);
                QCOMPARE(it.value("ZiskPol").toDouble(), 0.0);
            }
        }
        const QVariantMap h = f.offer(doklad);
        QCOMPARE(h.value("CelkemBDPH").toDouble(), totals[0]);
        QCOMPARE(h.value("Celkem").toDouble(), totals[1]);
        QCOMPARE(h.value("Zisk").toDouble(), totals[2]);
        QCOMPARE(h.value("CelkemNC").toDouble(), totals[3]);
    }

    // Checks the detailed fields of NA001's items after a default run, with prices included.
    void itemFields()
    {
        MoneyFixture f;
        QVERIFY(f.opened);
        QVERIFY(f.run(f.definition()).ok());
        const QList<QVariantMap> items = f.items("NA001");
        QCOMPARE(items.size(), 3);
        const QVariantMap &police = items[0];
        QCOMPARE(police.value("Katalog").toString(), QStringLiteral("POL-80"));
        QCOMPARE(police.value("BarCode").toString(), QStringLiteral("8590000000011"));
        QCOMPARE(police.value("PLU").toString(), QStringLiteral("101"));
        QCOMPARE(police.value("Zkratka").toString(), QStringLiteral("POL"));
        QCOMPARE(police.value("MJ").toString(), QStringLiteral("ks"));
        QCOMPARE(police.value("PocetMJ").toDouble(), 2.0);
        QCOMPARE(police.value("SazbaDPH").toDouble(), 21.0);
        // The expected values fit the Police item's numbers: profit 2 × (100 − 60) = 80, markup 80
        // / 120 = 66.67 % of purchase, and margin 80 / 200 = 40 % of sale.
        QCOMPARE(police.value("ZiskPol").toDouble(), 80.0);
        QCOMPARE(police.value("Marze").toDouble(), 66.67);
        QCOMPARE(police.value("Rabat").toDouble(), 40.0);
        const QVariantMap &montaz = items[1];
        QCOMPARE(montaz.value("ProdCena").toDouble(), 121.0);
        QCOMPARE(montaz.value("Sleva").toDouble(), 10.0);
        // 121 less 10 % is 108.9, kept as 109 in whole crowns. This is the price with VAT that the
        // net price is derived from.
        QCOMPARE(montaz.value("ProdCenaPo").toDouble(), 109.0);
        QCOMPARE(items[2].value("Poznamka").toString(), QStringLiteral("Sada tří dílů"));
        // The set's VAT rate is 0 whatever the document's rates are, which is what the SADA
        // warning in the protocol announces.
        QCOMPARE(items[2].value("SazbaDPH").toDouble(), 0.0);
    }

    // A document that cannot be written leaves no half offer and fails the run; the offers
    // written before it stay.
    void failedDocument_data()
    {
        // items holds extra ObPolObj rows for document 7, trigger says whether the database
        // refuses an item, line is the expected protocol text, and validUntil is the Vyridit do
        // value of NA007.
        QTest::addColumn<QString>("items");
        QTest::addColumn<bool>("trigger");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("validUntil");
        // Porucha is a readable item that the database trigger refuses, so the failure comes from
        // the write.
        QTest::newRow("write refused by the database")
            << "7;0;;0;;Porucha;;;;;;21;0;2;5;0;1;ks\r\n" << true << "!CHYBA při ukládání do databáze: doklad č. NA007"
            << "";
        // A day that does not exist in its month, given in Vyridit do, makes the header unreadable
        // before anything is written.
        QTest::newRow("unreadable date")
            << "7;0;;0;;Dobrá;;;;;;21;0;1;5;0;1;ks\r\n" << false
            << "!CHYBA při čtení dokladu č. NA007: ObSezObj.csv, pole \"Vyridit do\": hodnotu \"31.11.2026\" nelze převést"
            << "31.11.2026";
        // A non-numeric SlevaZakl on the second of two items fails the document; the error names
        // both the file and the field.
        QTest::newRow("unreadable number")
            << "7;0;;0;;Dobrá;;;;;;21;0;1;5;0;1;ks\r\n7;0;;0;;Špatná;;;;;;21;0;2;pět;0;1;ks\r\n" << false
            << "!CHYBA při čtení dokladu č. NA007: ObPolObj.csv, pole \"SlevaZakl\": hodnotu \"pět\" nelze převést"
            << "";
    }
    // Adds NA007 and NA008 to the exchange data and lets NA007 fail in one of three ways. It then
    // checks that the run stops there, keeping the earlier offers and leaving nothing of NA007.
    void failedDocument()
    {
        QFETCH(QString, items);
        QFETCH(bool, trigger);
        QFETCH(QString, line);
        QFETCH(QString, validUntil);
        MoneyFixture f;
        QVERIFY(f.opened);
        // The two appended documents follow NA001 and NA003 in the file, so those are already
        // written when NA007 fails, and NA008 after it is never made.
        f.append("ObSezObj", "N;0;NA007;7;Porouchaný;;;;" + validUntil + ";;;;;;;;;;;21;12;0;0;0;0\r\n"
                             "N;0;NA008;8;Za porouchaným;;;;;;;;;;;;;;;21;12;0;0;0;0\r\n");
        // A readable item after the test rows, so the failing rows are not the document's only
        // items.
        f.append("ObPolObj", items + "7;0;;0;;První položka;;;;;;21;0;1;5;0;1;ks\r\n");
        // refuseChanges installs a trigger that rejects only inserts of items whose Popis is
        // Porucha, so all other rows go through.
        if (trigger)
            QVERIFY(refuseChanges(f.session.company, "INSERT", "NabPolozky", "NEW.Popis = 'Porucha'"));
        const RunResult r = f.run(f.definition());
        QCOMPARE(r.outcome, RunOutcome::Failed);
        QVERIFY2(f.protocol.texts().join('\n').contains(line), qPrintable(f.protocolText()));
        QCOMPARE(f.numbers(), (QStringList{"NA001", "NA003"}));
        // No item may point at an offer that does not exist, which is what a half-written NA007
        // would leave behind.
        QCOMPARE(f.value("SELECT count(*) FROM NabPolozky WHERE CisloNab NOT IN (SELECT ID FROM Nabidky)").toInt(), 0);
        // The four items are NA001's three and NA003's one; nothing of NA007 remains.
        QCOMPARE(f.value("SELECT count(*) FROM NabPolozky").toInt(), 4);
    }

    // A stock list without the Posl.N.Cen column fails the run before any offer is written, and
    // the protocol names the missing field.
    void missingField()
    {
        MoneyFixture f;
        QVERIFY(f.opened);
        QFile file(f.exchange + "SkSezZas.csv");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Sklad;Cislo;Cena\r\nHL;5;60\r\n");
        file.close();
        const RunResult r = f.run(f.definition());
        QCOMPARE(r.outcome, RunOutcome::Failed);
        // The missing field is reported on its own indented line.
        QVERIFY(f.protocol.texts().contains("  chybí pole \"Posl.N.Cen\""));
        QVERIFY(f.numbers().isEmpty());
    }

    // Access level for the offers module: levels 0 and 1 may run the import, while level 2,
    // read-only, may not.
    void offerRightNeeded_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("full") << 0 << true;
        QTest::newRow("without delete") << 1 << true;
        QTest::newRow("read only") << 2 << false;
    }
    void offerRightNeeded()
    {
        QFETCH(int, level);
        QFETCH(bool, allowed);
        MoneyFixture f;
        // Only the offers module's level is changed. The check itself reads the session and the
        // definition, so opened is not verified here.
        f.session.user.graded[size_t(Module::Nabidky)] = level;
        QCOMPARE(mayRunDefinition(f.session, f.definition()), allowed);
        // A refusal reaches the user through the prompter as kRefusalText, and an allowed run
        // shows nothing.
        QCOMPARE(f.prompter.texts().contains(kRefusalText), !allowed);
    }

    // Money's own files when they are dBase tables.
    void dbfTables()
    {
        MoneyFixture f;
        QVERIFY(f.opened);
        // A folder apart from the CSV copies, so only the .DAT tables written here can be found.
        const QString dir = f.folders.root() + "/dat/";
        QDir().mkpath(dir);
        using sourcefiles::DbfField;
        // Shorthands for character and numeric dBase fields; the date, logical and memo fields are
        // spelled out in full.
        const auto c = [](const char *name, int width) { return DbfField{name, 'C', width, 0}; };
        const auto n = [](const char *name, int width, int decimals) { return DbfField{name, 'N', width, decimals}; };
        // Writes each table with driver byte 200, which the dbf reader takes as windows-1250. It
        // then renames the table to the upper-case .DAT name that the import opens.
        const auto dbf = [&](const QString &name, const QList<DbfField> &fields, const QList<QList<QByteArray>> &rows) {
            QVERIFY(sourcefiles::writeDbf(dir + name + ".dbf", 200, fields, rows));
            QVERIFY(QFile::rename(dir + name + ".dbf", dir + name.toUpper() + ".DAT"));
        };
        // Two kind N documents. The second has Vyrizeno set to T, so it is settled and is not
        // imported.
        dbf("ObSezObj",
            {c("Druh dokl.", 1), DbfField{"Vyrizeno", 'L', 1, 0}, c("Doklad", 10), n("Cislo", 8, 0), c("Popis", 50),
             c("PlatPodm", 20), c("Doprava", 20), DbfField{"Vystaveno", 'D', 8, 0}, DbfField{"Vyridit do", 'D', 8, 0},
             c("O_NazevOb", 50), c("O_UliceOb", 30), c("O_PscOb", 10), c("O_MestoOb", 40), c("A_ICO", 10), c("A_DIC", 20),
             c("TextPredPo", 100), c("TextZaPol", 100), DbfField{"Poznamka", 'M', 10, 0}, c("A_Jmeno", 40), n("SazbaDPH2", 5, 2),
             n("SazbaDPH1", 5, 2), n("Celkem", 12, 2), n("Zaklad0", 12, 2), n("Zaklad5", 12, 2), n("Zaklad22", 12, 2)},
            {{"N", "F", "ND0042", "1", "Kancel\xe1\xf8sk\xe9 \x9e" "aluzie", "", "", "20261105", "", "Firma",
              "", "", "", "", "", "", "", "", "", "21", "12", "0", "0", "0", "0"},
             {"N", "T", "ND0043", "2", "Vy\xf8\xedzeno", "", "", "20261105", "", "", "", "", "", "", "", "", "", "", "",
              "21", "12", "0", "0", "0", "0"}});
        // One item of document 1: stock card 12 in SK1, Cena s DPH 0 so the net price is primary,
        // and 4 units at 99.5 before rounding.
        dbf("ObPolObj",
            {n("Cislo", 8, 0), n("MasterCisl", 8, 0), c("TypPolozky", 1), n("Cislo Zas.", 8, 0), c("Sklad", 5), c("Popis", 50),
             c("Katalog", 20), c("BarCode", 20), c("Poznamka", 50), c("PLU", 6), c("Zkratka", 20), n("Sazba DPH", 5, 2),
             n("Cena s DPH", 2, 0), n("Poradi", 6, 0), n("SlevaZakl", 12, 4), n("Sleva", 6, 2), n("PocetMJ", 10, 4),
             c("MJ", 10)},
            {{"1", "0", "", "12", "SK1", "Pap\xedr A4", "PAP-A4", "", "", "", "", "21", "0", "1", "99.5", "0", "4", "bal"}});
        // Two cards in the same store, so the purchase price must be found by card number.
        dbf("SkSezZas", {c("Sklad", 5), n("Cislo", 8, 0), n("Posl.N.Cen", 12, 4)},
            {{"SK1", "11", "10"}, {"SK1", "12", "70.25"}});
        Definition d = newMoneyDefinition();
        // Settings written directly, with both folders pointing at the .DAT tables.
        d.rawSettings = "YearPath=" + dir + "\r\nAgendaPath=" + dir;
        const RunResult r = f.run(d);
        QVERIFY2(r.ok(), qPrintable(f.protocolText()));
        // The protocol lists each opened table, with native separators.
        QVERIFY(f.protocol.texts().contains(QDir::toNativeSeparators(dir + "OBSEZOBJ.DAT")));
        QCOMPARE(f.numbers(), QStringList{"ND0042"});
        // A memo field is in a file of its own, which is not read: said, not passed over.
        QVERIFY2(f.protocol.texts().contains("• varování - poznámková pole (memo) \"Poznamka\" souboru OBSEZOBJ.DAT nelze "
                                             "přečíst, v nabídkách zůstanou prázdná"),
                 qPrintable(f.protocolText()));
        QCOMPARE(f.offer("ND0042").value("Popis").toString(), QStringLiteral("Kancelářské žaluzie"));
        QCOMPARE(f.offer("ND0042").value("DatVystaveni").toDate(), QDate(2026, 11, 5));
        const QList<QVariantMap> items = f.items("ND0042");
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].value("Popis").toString(), QStringLiteral("Papír A4"));
        // 70.25 comes from card 12; the 10 on card 11 goes unused.
        QCOMPARE(items[0].value("NakCena").toDouble(), 70.25);
        QCOMPARE(items[0].value("PCBDPHMJ").toDouble(), 100.0);  // 99.5 in whole crowns
        QCOMPARE(items[0].value("PocetMJ").toDouble(), 4.0);
    }

    // A .dat file beside the CSV is what the import opens. When it is not a dBase table, the run
    // fails and does not fall back to the exchange CSV.
    void notADbaseTable()
    {
        MoneyFixture f;
        QVERIFY(f.opened);
        QFile dat(f.exchange + "ObSezObj.dat");
        QVERIFY(dat.open(QIODevice::WriteOnly));
        dat.write("Money's own format, not dBase");
        dat.close();
        const RunResult r = f.run(f.definition());
        QCOMPARE(r.outcome, RunOutcome::Failed);
        // The error names the file with native separators.
        QVERIFY2(f.protocol.texts().contains("!CHYBA - nelze otevřít databázi " + QDir::toNativeSeparators(f.exchange + "ObSezObj.dat")),
                 qPrintable(f.protocolText()));
        QVERIFY(f.numbers().isEmpty());
    }
};

// QTEST_GUILESS_MAIN creates a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestMoneyImport)
#include "tst_moneyimport.moc"
