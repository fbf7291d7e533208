/*
 * Runs kvindal-cli import run against a fresh DEMO.MDB from template 0003.res with a protocol
 * file, and checks the exit code, the output text and that the saved protocol equals standard
 * output. Exit 0 means success, 1 an import that ran with an error, and 2 a refused command line,
 * for which the protocol isn't checked. money() adds a Money definition to the company, runs it
 * twice against the fixtures folder, and then checks that --file is refused for that kind.
 */
#include "TestSupport.h"
#include "core/db/Database.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

// kvindal-cli import run: a stored definition run from a script, with the exit status telling
// whether the import went through. The demonstration company's sample definition is the subject.
class TestCliImport : public QObject
{
    Q_OBJECT
private slots:
    void run_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("file");  // content of a replacement source file, "" for none
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sample by name")
            << QStringList{"--definition", "Ukázka - ceník dodavatele"} << "" << 0 << "  + zaktualizováno záznamů: 8";
        QTest::newRow("sample by name in other letter case")
            << QStringList{"--definition", "ukázka - CENÍK dodavatele"} << "" << 0 << "  + přidáno nových záznamů: 190";
        // --definition 1 selects a definition by number. The replacement row's price "levně" can't
        // be converted, so the run fails with exit 1.
        QTest::newRow("replacement file with a bad price")
            << QStringList{"--definition", "1"} << "Katalog;Nazev;MJ;NakupniCena;DPH;EAN\nX-1;Zboží;ks;levně;21;1\n" << 1
            << "!CHYBA při čtení zdroje pro \"NakCena\": hodnotu \"levně\" nelze převést na číslo";
        QTest::newRow("missing replacement file")
            << QStringList{"--definition", "1", "--file", "nenalezeno.csv"} << "" << 1 << "!CHYBA - zdrojový soubor neexistuje";
        // An unknown or missing definition is refused with exit 2.
        QTest::newRow("unknown definition") << QStringList{"--definition", "Neznámá"} << "" << 2
                                            << "Importní definice Neznámá neexistuje.";
        QTest::newRow("no definition") << QStringList{} << "" << 2 << "Zadejte importní definici";
    }
    void run()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, file);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        TestFolders folders;
        folders.installTemplate("0003.res", "DEMO.MDB");
        QStringList args{"--program-folder", folders.programFolder(), "--data-folder", folders.dataFolder(), "import", "run"};
        args += options;
        // A non-empty file column is written to nahradni.csv as UTF-8 and passed with --file.
        if (!file.isEmpty()) {
            const QString path = folders.root() + "/nahradni.csv";
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file.toUtf8());
            f.close();
            args << "--file" << path;
        }
        const QString protocol = folders.root() + "/protokol.txt";
        args << "--protocol" << protocol;
        QProcess p;
        p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"), args);
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Both streams are searched for the message, but only standard output is compared with the
        // protocol.
        const QString all = out + QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(all.contains(expected), qPrintable(all));
        QCOMPARE(p.exitCode(), exitCode);
        // A refusal with exit 2 is checked for its message only.
        if (exitCode == 2)
            return;
        // The protocol saved is the protocol shown, as UTF-8 text.
        QFile saved(protocol);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), out);
        QVERIFY(out.startsWith("Import dat - Start "));
        // The "[prosím čekejte]" marker must not appear in the output of a script run.
        QVERIFY(!out.contains("[prosím čekejte]"));
        if (exitCode == 1)
            QVERIFY(all.contains("V průběhu importu dat došlo k chybě!"));
    }

    // A Money definition runs from a script too; the second run finds every document imported.
    void money()
    {
        TestFolders folders;
        const QString company = folders.installTemplate("0003.res", "DEMO.MDB");
        const QString exchange = QStringLiteral(KVINDAL_SOURCE_DIR "/tests/fixtures/money/");
        {
            Database db(QStringLiteral("test"));
            QVERIFY(db.open(company));
            // Type 10 with settings given as CRLF-separated key=value lines, which point both
            // AgendaPath and YearPath at the fixtures folder.
            QVERIFY(db.exec("INSERT INTO Import (TypOperace, Nazev, Popis, Nastaveni) VALUES (10, 'Doklady z Money', '', :N)",
                            {{"N", "AgendaPath=" + exchange + "\r\nYearPath=" + exchange + "\r\nImportPC=-1\r\nDruhDokl=N"}}));
            db.close();
        }
        // The first run must import 2 documents, and the second, finding them already imported,
        // must import 0.
        for (const QString &count : {QStringLiteral("2"), QStringLiteral("0")}) {
            QProcess p;
            p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"),
                    {"--program-folder", folders.programFolder(), "--data-folder", folders.dataFolder(), "import", "run",
                     "--definition", "Doklady z Money"});
            QVERIFY(p.waitForFinished(120000));
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY2(out.contains("• celkem naimportovaných dokladů: " + count), qPrintable(out + p.readAllStandardError()));
            QVERIFY(out.startsWith("Import dat z Money - Start "));
            QCOMPARE(p.exitCode(), 0);
        }
        QProcess p;
        p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"),
                {"--program-folder", folders.programFolder(), "--data-folder", folders.dataFolder(), "import", "run",
                 "--definition", "Doklady z Money", "--file", exchange + "ObSezObj.csv"});
        QVERIFY(p.waitForFinished(120000));
        // --file is refused for a Money definition with exit 2, and the message goes to standard
        // error.
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("Volba --file u importu dokladů z Money neplatí"));
        QCOMPARE(p.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cliimport.moc"
