// Report catalogue, user reports, copy naming, the properties checks, the question that marks an
// offer as sent, the runner's command line, preparing a run, and the runner's PDFs.
#include "OutputFixture.h"
#include "output/PriceListTables.h"
#include "output/ReportRun.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

using namespace output;

// Same per-test fixture pattern as the print form tests: built in init, destroyed in cleanup.
class TestPrinting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { f.reset(); }

    void builtInCatalogue_data();
    void builtInCatalogue();
    void userReportsPerModule();
    void copyNaming_data();
    void copyNaming();
    void propertiesChecks_data();
    void propertiesChecks();
    void markAsSent_data();
    void markAsSent();
    void commandLine_data();
    void commandLine();
    void preparingARun();
    void offerPdf_data();
    void offerPdf();
    void everyBuiltInFormRenders_data();
    void everyBuiltInFormRenders();
    void picturesAreEmbedded_data();
    void picturesAreEmbedded();
    void longOfferRepeatsTheTableHeader();
    void tableRowsNeverSplit_data();
    void tableRowsNeverSplit();
    void documentTitle_data();
    void documentTitle();
    void hostileInput_data();
    void hostileInput();
    void runnerFailureIsReported_data();
    void runnerFailureIsReported();
    void unreadableFormIsReported_data();
    void unreadableFormIsReported();

private:
    std::optional<OutputFixture> f;
    Session &s() { return f->s(); }
    ScriptedPrompter &prompter() { return f->t.prompter; }
};

void TestPrinting::init()
{
    // Czech becomes the default locale before each fixture is built. The expected amounts below
    // use its decimal comma, as in "192 791,00 Kč".
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    f.emplace();
    QVERIFY(f->opened);
}

void TestPrinting::builtInCatalogue_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<QStringList>("files");
    // Modules 1 to 5, plus the export variants 102 and 103, each with their built-in report files
    // in catalogue order. The export variants add a "P2" form.
    QTest::newRow("offers") << 1 << QStringList{"_NABKSP", "_NABKS", "_NABKSPO", "_NABKP", "_NABK", "_NABKPC", "_NABKC", "_NABSZ"};
    QTest::newRow("price list with groups") << 2 << QStringList{"_CENSK", "_CENSKP", "_CEND4SK", "_CEND4SKP", "_CEND6SK", "_CEND6SKP"};
    QTest::newRow("price list") << 3 << QStringList{"_CEN", "_CENP", "_CEND4", "_CEND4P", "_CEND6", "_CEND6P"};
    QTest::newRow("address book") << 4 << QStringList{"_ADRSZ", "_ADRSZKT"};
    QTest::newRow("notes") << 5 << QStringList{"_POZN"};
    QTest::newRow("export with groups") << 102 << QStringList{"_CENSK", "_CENSKP", "_CENSKP2", "_CEND4SK", "_CEND4SKP", "_CEND6SK", "_CEND6SKP"};
    QTest::newRow("export") << 103 << QStringList{"_CEN", "_CENP", "_CENP2", "_CEND4", "_CEND4P", "_CEND6", "_CEND6P"};
}

void TestPrinting::builtInCatalogue()
{
    QFETCH(int, module);
    QFETCH(QStringList, files);
    QStringList got;
    // Every built-in row is original and has both a title and a description. Only "_NABSZ" is of
    // TypSest 2.
    for (const ReportRow &r : builtInReports(module)) {
        got << r.Soubor;
        QVERIFY(r.Original);
        QCOMPARE(r.TypSest, r.Soubor == QLatin1String("_NABSZ") ? 2 : 1);
        QVERIFY(!r.Nazev.isEmpty() && !r.Popis.isEmpty());
    }
    // Compared as a list, so the order of the catalogue is checked as well.
    QCOMPARE(got, files);
    // The forms of the modules that print exist.
    if (module == 1 || module == 4 || module == 5)
        for (const QString &file : files)
            QVERIFY2(QFileInfo(formPath(s(), file)).isFile(), qPrintable(file));
}

void TestPrinting::userReportsPerModule()
{
    QList<ReportRow> rows = reportCatalogue(s(), ModuleNabidky);
    // Two user rows are added to the full catalogue of offers: one of TypSest 1 and one of TypSest
    // 2.
    rows << ReportRow{false, QStringLiteral("Moje nabídka"), QStringLiteral("MOJE"), QStringLiteral("popis"), 1}
         << ReportRow{false, QStringLiteral("Můj seznam"), QStringLiteral("SEZNAM"), QString(), 2};
    QVERIFY(saveUserReports(s(), ModuleNabidky, rows));
    QVERIFY(saveUserReports(s(), ModuleAdresar, {ReportRow{false, QStringLiteral("Adresy"), QStringLiteral("ADR"), QString(), 1}}));
    // Saving the whole catalogue stores only the user rows: 2 for offers and 1 for the address
    // book, 3 in all.
    QCOMPARE(s().global.scalar(QStringLiteral("SELECT count(*) FROM Sestavy")).toInt(), 3);

    QList<ReportRow> read = reportCatalogue(s(), ModuleNabidky);
    // 10 rows: 8 built-ins and 2 user rows, with the user rows after the built-ins from index 8.
    QCOMPARE(read.size(), 10);
    QCOMPARE(read[8].Nazev, QStringLiteral("Moje nabídka"));
    QVERIFY(!read[8].Original);
    // "TypSest=1" after a new offer: single-offer reports only.
    read = reportCatalogue(s(), ModuleNabidky, KindNabidka);
    QCOMPARE(read.size(), 8);
    QVERIFY(std::none_of(read.begin(), read.end(), [](const ReportRow &r) { return r.TypSest != 1; }));

    // Rewriting one module leaves the others.
    QVERIFY(saveUserReports(s(), ModuleNabidky, builtInReports(ModuleNabidky)));
    QCOMPARE(loadUserReports(s().global, ModuleNabidky).size(), 0);
    QCOMPARE(loadUserReports(s().global, ModuleAdresar).size(), 1);
}

void TestPrinting::copyNaming_data()
{
    QTest::addColumn<QString>("soubor");
    QTest::addColumn<QString>("nazev");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("newSoubor");
    QTest::addColumn<QString>("newNazev");
    // A first copy drops the leading underscore and gets "[2]" on both the file name and the
    // title.
    QTest::newRow("first copy") << "_NABKSP" << "Nabídka standardní" << QStringList{} << "NABKSP[2]" << "Nabídka standardní[2]";
    // A file "nabksp[2].FRX" still takes [2], so the free-name check ignores case, and the copy
    // becomes [3].
    QTest::newRow("[2] taken, any case") << "_NABKSP" << "Nabídka standardní" << QStringList{"nabksp[2].FRX"}
                                         << "NABKSP[3]" << "Nabídka standardní[3]";
    // A copy of a copy replaces its "[3]" suffix rather than adding another one. It is
    // upper-cased, and with [2] and [3] taken it becomes NABKSP[4], with the title "Moje[4]".
    QTest::newRow("copy of a copy") << "nabksp[3]" << "Moje[3]" << QStringList{"NABKSP[2].frx", "NABKSP[3].frx"}
                                    << "NABKSP[4]" << "Moje[4]";
    // " _adrsz " is trimmed, stripped of its underscore and upper-cased to "ADRSZ[2]".
    QTest::newRow("blanks trimmed") << " _adrsz " << "Seznam adresáře" << QStringList{} << "ADRSZ[2]" << "Seznam adresáře[2]";
}

void TestPrinting::copyNaming()
{
    QFETCH(QString, soubor);
    QFETCH(QString, nazev);
    QFETCH(QStringList, present);
    QFETCH(QString, newSoubor);
    QFETCH(QString, newNazev);
    // Empty files are created in the print folder to take names. Each QFile closes at the end of
    // its iteration.
    for (const QString &p : present) {
        QFile file(s().printFolder + p);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The source row is original, while the copy is not. The copy keeps TypSest and Popis.
    const ReportRow copy = copyOf(s(), ReportRow{true, nazev, soubor, QStringLiteral("popis"), 2});
    QCOMPARE(copy.Soubor, newSoubor);
    QCOMPARE(copy.Nazev, newNazev);
    QVERIFY(!copy.Original);
    QCOMPARE(copy.TypSest, 2);
    QCOMPARE(copy.Popis, QStringLiteral("popis"));
}

void TestPrinting::propertiesChecks_data()
{
    QTest::addColumn<QString>("nazev");
    QTest::addColumn<QString>("soubor");
    QTest::addColumn<QString>("message");
    // An empty message means the row passes and nothing is shown.
    QTest::newRow("ok") << "Moje" << "MOJE" << "";
    QTest::newRow("no file") << "Moje" << "  " << "Musíte zadat název souboru.";
    // A leading underscore is refused for a user report's file name.
    QTest::newRow("underscore") << "Moje" << "_MOJE"
                                << "Název souboru uživatelské sestavy nesmí začínat znakem \"_\". Opravte název souboru.";
    // A path with a folder part is refused; only a bare file name is accepted.
    QTest::newRow("folder part") << "Moje" << "../MOJE" << "Zadejte pouze název souboru, bez cesty ke složce.";
    // A title of only blanks counts as missing.
    QTest::newRow("no name") << " " << "MOJE" << "Musíte zadat název sestavy.";
}

void TestPrinting::propertiesChecks()
{
    QFETCH(QString, nazev);
    QFETCH(QString, soubor);
    QFETCH(QString, message);
    QCOMPARE(checkReportProperties(prompter(), ReportRow{false, nazev, soubor, {}, 1}), message.isEmpty());
    // For the valid row the last prompt is expected to be empty.
    QCOMPARE(prompter().last(), message);
}

void TestPrinting::markAsSent_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("after");
    // Columns: offer state, lock, the user's right for offers, the answer given, whether the
    // question is expected, and the state afterwards. States 0 and 2 ask with rights 0 and 1.
    QTest::newRow("in progress, yes") << 0 << false << 0 << true << true << 1;
    QTest::newRow("correction, yes") << 2 << false << 1 << true << true << 1;
    QTest::newRow("in progress, no") << 0 << false << 0 << false << true << 0;
    // No other state asks, so the state is left as it was.
    for (int state : {1, 3, 4, 5, 6})
        QTest::addRow("state %d: not asked", state) << state << false << 0 << true << false << state;
    // A locked offer and right 2 ask nothing either.
    QTest::newRow("locked offer") << 0 << true << 0 << true << false << 0;
    QTest::newRow("read-only right") << 0 << false << 2 << true << false << 0;
}

void TestPrinting::markAsSent()
{
    QFETCH(int, state);
    QFETCH(bool, locked);
    QFETCH(int, right);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(int, after);
    QVERIFY(s().company.exec(QStringLiteral("UPDATE Nabidky SET IDStav = :S, Zamek = :Z WHERE ID = 4"),
                             {{QStringLiteral("S"), state}, {QStringLiteral("Z"), locked ? 1 : 0}}));
    // Sets the user's right for the offers module that this row checks.
    s().user.graded[size_t(Module::Nabidky)] = right;
    prompter().answers = {answer};
    // The result is true only when the question was asked and answered yes.
    QCOMPARE(offerToMarkSent(s(), 4), asked && answer);
    QCOMPARE(prompter().messages.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(prompter().last(),
                 QStringLiteral("Chcete nabídku NB00004 označit příznakem \"odeslaná (čekáme na vyjádření odběratele)\" ?"));
    // State 1 after a yes; otherwise the row's state is unchanged.
    QCOMPARE(s().company.scalar(QStringLiteral("SELECT IDStav FROM Nabidky WHERE ID = 4")).toInt(), after);
}

void TestPrinting::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("report");
    // Both paths contain a blank and braces, to check that parsing keeps each path whole.
    const RunFiles spaced{QStringLiteral("/tmp/my data/{A}"), QStringLiteral("/tmp/my data/{B}")};
    // The arguments exactly as runnerArguments builds them, then the same joined into one
    // argument, and then that line split at every blank. All three must give back the same two
    // paths.
    QTest::newRow("as the program starts it") << runnerArguments(spaced) << spaced.systemData << spaced.reportData;
    QTest::newRow("one argument") << QStringList{runnerArguments(spaced).join(QLatin1Char(' '))} << spaced.systemData
                                  << spaced.reportData;
    QTest::newRow("split at the blanks") << runnerArguments(spaced).join(QLatin1Char(' ')).split(QLatin1Char(' '))
                                         << spaced.systemData << spaced.reportData;
    // Malformed marker sequences and an empty argument list give no result.
    QTest::newRow("report marker missing") << QStringList{"?SYSTEMDATA=/a?SYSTEMDATA", "?REPORTDATA=/b"} << QString() << QString();
    QTest::newRow("nothing") << QStringList{} << QString() << QString();
}

void TestPrinting::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, system);
    QFETCH(QString, report);
    const std::optional<RunFiles> files = parseRunnerArguments(arguments);
    // A result exists exactly when a system data path is expected.
    QCOMPARE(files.has_value(), !system.isEmpty());
    if (files) {
        QCOMPARE(files->systemData, system);
        QCOMPARE(files->reportData, report);
    }
}

void TestPrinting::preparingARun()
{
    PrintSource source;
    source.offerId = 1;
    QStringList written;

    // A built-in form that is missing asks for a reinstallation; a user report's does not.
    QFile::remove(s().printFolder + QStringLiteral("_NABK.frx"));
    // A missing built-in form adds the advice to reinstall the program.
    QVERIFY(!prepareRun(s(), source, builtInReports(1)[4], Operation::Print, {}, written));
    QCOMPARE(prompter().last(), QStringLiteral("Formulářový soubor ") + s().printFolder
                                    + QStringLiteral("_NABK.frx nebyl nalezen !\n\nProveďte reinstalaci programu."));
    // A missing user form gives the same message without that advice.
    QVERIFY(!prepareRun(s(), source, ReportRow{false, QStringLiteral("Moje"), QStringLiteral("MOJE"), {}, 1},
                        Operation::Print, {}, written));
    QCOMPARE(prompter().last(), QStringLiteral("Formulářový soubor ") + s().printFolder + QStringLiteral("MOJE.frx nebyl nalezen !"));
    // A stored name with a folder part never leaves the print folder.
    QFile outside(s().dataFolder + QStringLiteral("ven.frx"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    QVERIFY(!prepareRun(s(), source, ReportRow{false, QStringLiteral("Ven"), QStringLiteral("../ven"), {}, 1},
                        Operation::Print, {}, written));
    QVERIFY(prompter().last().endsWith(QStringLiteral("nebyl nalezen !")));
    // None of the failed preparations left a data file behind.
    QVERIFY(written.isEmpty());

    // The form is found without regard to case; two files named by GUIDs in the temporary folder.
    QVERIFY(QFile::rename(s().printFolder + QStringLiteral("_NABKSP.frx"), s().printFolder + QStringLiteral("_NABKSP.FRX")));
    const std::optional<RunFiles> files = prepareRun(s(), source, builtInReports(1)[0], Operation::Preview, {}, written);
    QVERIFY(files);
    // written lists both data files, the system data first.
    QCOMPARE(written, (QStringList{files->systemData, files->reportData}));
    // Each file name is a GUID in braces: 36 hexadecimal digits and hyphens, in either case.
    static const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &file : written) {
        QVERIFY(QFileInfo(file).isFile());
        // tempFolder ends with a slash, hence the one appended to the folder path.
        QCOMPARE(QFileInfo(file).absolutePath() + QLatin1Char('/'), s().tempFolder);
        QVERIFY2(guid.match(QFileInfo(file).fileName()).hasMatch(), qPrintable(file));
    }
    QFile sys(files->systemData);
    QVERIFY(sys.open(QIODevice::ReadOnly));
    // The system data names the form by its full path as found on disk, with the ".FRX" spelling.
    QVERIFY(sys.readAll().contains("<ReportFileName>" + (s().printFolder + QStringLiteral("_NABKSP.FRX")).toUtf8() + "</ReportFileName>"));

    // An offer that has gone meanwhile.
    source.offerId = 999;
    QVERIFY(!prepareRun(s(), source, builtInReports(1)[0], Operation::Print, {}, written));
    QCOMPARE(prompter().last(),
             QStringLiteral("Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně smazán jiným uživatelem."));
}

void TestPrinting::offerPdf_data()
{
    QTest::addColumn<qint64>("offer");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("texts");
    // Texts that must appear somewhere in the PDF, including amounts in Czech format and the page
    // numbering "Strana 1 z 2".
    QTest::newRow("NB00001 standard") << qint64(1) << "_NABKSP"
        << QStringList{"Cenová nabídka", "č. NB00001", "Stavby Hrubeš & Kolář s.r.o.", "Vondráček & Liška, instalace s.r.o.",
                       "IČO: 73164821", "Zařizovací předměty", "Umyvadlo 60 cm s otvorem pro", "Zaokrouhlení",
                       "-0,20 Kč", "Celkem s DPH", "192 791,00 Kč", "163 656,00 Kč", "127 669,60", "Strana 1 z 2",
                       "Strana 2 z 2", "Sada dvou nástěnek s montážní deskou."};
    QTest::newRow("NB00003 discounts") << qint64(3) << "_NABKSP"
        << QStringList{"NB00003", "Hotel Skalní brána s.r.o.", "Termostatická sprchová baterie", "v tom poskytnutá sleva s DPH", "90 012,00 Kč"};
    QTest::newRow("NB00008 without item prices") << qint64(8) << "_NABKC"
        << QStringList{"NB00008", "Jaroslav Klimeš", "Servisní prohlídka plynového kotle", "4 377,00 Kč"};
}

void TestPrinting::offerPdf()
{
    QFETCH(qint64, offer);
    QFETCH(QString, form);
    QFETCH(QStringList, texts);
    // A temporary folder with blanks in its path.
    s().tempFolder = f->t.folders.root() + QStringLiteral("/dočasná složka/");
    QVERIFY(QDir().mkpath(s().tempFolder));
    const QString pdf = f->t.folders.root() + QStringLiteral("/nabídka.pdf");
    // The number is built as "NB0000" plus the ID, which holds only for one-digit IDs like these.
    QCOMPARE(offerIdByNumber(s(), QStringLiteral("NB0000%1").arg(offer)), offer);
    QVERIFY(exportOfferPdf(s(), offer, pdf, form));
    // simplified() collapses line breaks and runs of blanks, so wrapped text still matches.
    const QString text = pdfText(pdf).simplified();
    for (const QString &t : texts)
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in: ") + text.left(2000)));
    // The data files are gone.
    QCOMPARE(QDir(s().tempFolder).entryList(QDir::Files).size(), 0);
}

void TestPrinting::everyBuiltInFormRenders_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("text");
    // Each built-in report of modules 1, 4 and 5 gets a row. List reports (TypSest 2) expect a
    // total amount; single-offer reports expect a customer's name.
    for (const int module : {1, 4, 5})
        for (const ReportRow &r : builtInReports(module))
            QTest::newRow(qPrintable(r.Soubor)) << module << r.Soubor
                                                << (module == 4   ? QStringLiteral("Bytové družstvo Jasanová")
                                                    : module == 5 ? QStringLiteral("Porada v pondělí")
                                                    : r.TypSest == 2 ? QStringLiteral("572 529,00 Kč")
                                                                     : QStringLiteral("Penzion U Tří lip"));
    // The demonstration price list: an item with its gross basic price (dealer lists: column 2).
    for (const int module : {2, 3})
        for (const ReportRow &r : builtInReports(module))
            QTest::newRow(qPrintable(QString::number(module) + r.Soubor))
                << module << r.Soubor
                << (module == 2 ? QStringLiteral("Armatury a ventily|") : QStringLiteral("Materiál|"))
                       + QStringLiteral("Kulový kohout 1/2\" s páčkou|KK-12-P|189,00");
}

void TestPrinting::everyBuiltInFormRenders()
{
    QFETCH(int, module);
    QFETCH(QString, form);
    QFETCH(QString, text);
    PrintSource source;
    source.module = module;
    source.offerId = 2;
    // IDs 1 to 8 give the list reports all the offers to print.
    for (qint64 id = 1; id <= 8; ++id)
        source.offerIds << id;
    source.companyIds = {2, 3};
    source.noteTitle = QStringLiteral("Porada v pondělí");
    source.noteText = QStringLiteral("<p>Projít <b>nabídky</b>.</p>");
    // The price list modules need a data set prepared beforehand: all sheets, dealer mode, and
    // three columns (basic price without and with VAT, then "VO").
    if (module == 2 || module == 3) {
        pricelist::PrintRequest r;
        r.context.groupsShown = module == 2;
        r.settings.sheetChoice = pricelist::SheetChoice::All;
        r.settings.dealer = true;
        r.settings.columns[0] = {pricelist::kBasicPrice, false, QStringLiteral("Bez DPH")};
        r.settings.columns[1] = {pricelist::kBasicPrice, true, QStringLiteral("S DPH")};
        r.settings.columns[2] = {QStringLiteral("VO"), false, QStringLiteral("VO")};
        SilentProgress progress;
        source.priceList = std::make_shared<DotNetDataSet>(priceListDataSet(s(), r, progress));
    }
    ReportRow report;
    // Takes the built-in row with this file name; if none matches, report stays
    // default-constructed.
    for (const ReportRow &r : builtInReports(module))
        if (r.Soubor == form)
            report = r;
    RunSettings settings;
    settings.exportFile = f->t.folders.root() + QStringLiteral("/out.pdf");
    QStringList written;
    const std::optional<RunFiles> files = prepareRun(s(), source, report, Operation::PdfExport, settings, written);
    QVERIFY(files);
    int code = -1;
    // Runs the runner and waits for it. code receives its exit code, which must be 0.
    QVERIFY(runReportRunner(s(), *files, {}, &code));
    QCOMPARE(code, 0);
    const QString pdf = pdfText(settings.exportFile).simplified();
    for (const QString &part : text.split(QLatin1Char('|')))
        QVERIFY2(pdf.contains(part), qPrintable(part + QStringLiteral(" in ") + pdf.left(3000)));
    // Named by what it is, never by the form's file.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {settings.exportFile});
    QVERIFY(info.waitForFinished(30000));
    const QString title = QRegularExpression(QStringLiteral("Title:\\s+(.*)")).match(QString::fromUtf8(info.readAllStandardOutput())).captured(1);
    QVERIFY2(!title.isEmpty() && !title.contains(form), qPrintable(title));
}

void TestPrinting::picturesAreEmbedded_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<int>("images");
    // Only "_NABKSPO" prints item pictures. The logo counts as one more picture whenever it is
    // set.
    QTest::newRow("logo and item picture") << "_NABKSPO" << true << 2;
    QTest::newRow("item picture only") << "_NABKSPO" << false << 1;
    QTest::newRow("logo only") << "_NABKSP" << true << 1;
    QTest::newRow("none") << "_NABK" << false << 0;
}

void TestPrinting::picturesAreEmbedded()
{
    QFETCH(QString, form);
    QFETCH(bool, logo);
    QFETCH(int, images);
    // A 120×90 solid picture is saved in the picture storage and assigned to stock item 70. Offer
    // 1's item picture comes from there.
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    QVERIFY(picture.save(s().settings.ulozisteObrazku + QStringLiteral("umyvadlo.png")));
    QVERIFY(s().company.exec(QStringLiteral("UPDATE Zasoby SET Obrazek = 'umyvadlo.png' WHERE ID = 70")));
    if (logo) {
        // The logo is written as PNG bytes straight into settings.logo.
        QBuffer buffer(&s().settings.logo);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.scaled(60, 40).save(&buffer, "PNG"));
    }
    const QString pdf = f->t.folders.root() + QStringLiteral("/obrazky.pdf");
    QVERIFY(exportOfferPdf(s(), 1, pdf, form));
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY(list.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdfimages -list prints two heading lines and then one line per image.
    QCOMPARE(lines.size() - 2, images);  // two heading lines
}

void TestPrinting::longOfferRepeatsTheTableHeader()
{
    // Every item costs 100 without VAT and 121 with 21% VAT.
    QSqlQuery q = s().company.prepare(QStringLiteral(
        "INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, MJ, SazbaDPH, PocetMJ, ProdCena, PCBDPHMJ, PCSDPHMJ, "
        "PCBDPHPOL, PCSDPHPOL, VyseDPHPol, Sleva, Nadpisova, Textova, Nakladova) "
        "VALUES (8, :Poradi, :Popis, 'KAT', 'ks', 21, 1, 100, 100, 121, 100, 121, 21, 0, 0, 0, 0)"));
    // Adds 300 items, numbered 10 to 309, to offer 8 so that its table runs over several pages.
    for (int i = 10; i < 310; ++i) {
        q.bindValue(QStringLiteral(":Poradi"), i);
        q.bindValue(QStringLiteral(":Popis"), QStringLiteral("Položka číslo %1").arg(i));
        QVERIFY(s().company.execPrepared(q));
    }
    const QString pdf = f->t.folders.root() + QStringLiteral("/dlouha.pdf");
    QVERIFY(exportOfferPdf(s(), 8, pdf));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    QVERIFY(m.hasMatch());
    const int pages = m.captured(1).toInt();
    // At least 6 pages are expected.
    QVERIFY2(pages >= 6, qPrintable(m.captured(0)));
    // pdfText separates pages with form feeds, so the piece count must equal pdfinfo's page count.
    const QStringList pageTexts = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pageTexts.size(), pages);
    for (int p = 0; p < pages; ++p) {
        QVERIFY(pageTexts[p].contains(QStringLiteral("Strana %1 z %2").arg(p + 1).arg(pages)));
        // Every page except the last must carry the "Množství" column heading.
        if (p + 1 < pages)
            QVERIFY2(pageTexts[p].contains(QStringLiteral("Množství")), qPrintable(QString::number(p + 1)));
    }
    // The last inserted item is printed.
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Položka číslo 309")));
}

void TestPrinting::tableRowsNeverSplit_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("items");
    QTest::newRow("without item prices") << "_NABKPC" << 160;
    QTest::newRow("standard") << "_NABKSP" << 160;
    QTest::newRow("without prices and notes") << "_NABKC" << 160;
    QTest::newRow("long table, laid out in parts") << "_NABKPC" << 700;
}

void TestPrinting::tableRowsNeverSplit()
{
    // Items of two lines (description, catalogue code below it) and some of several, so that page
    // ends fall at every height of a row.
    QFETCH(QString, form);
    QFETCH(int, items);
    QSqlQuery q = s().company.prepare(QStringLiteral(
        "INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, Poznamka, MJ, SazbaDPH, PocetMJ, ProdCena, PCBDPHMJ, "
        "PCSDPHMJ, PCBDPHPOL, PCSDPHPOL, VyseDPHPol, Sleva, Nadpisova, Textova, Nakladova) "
        "VALUES (8, :Poradi, :Popis, :Katalog, :Poznamka, 'ks', 21, 1, 100, 100, 121, 100, 121, 21, 0, 0, 0, 0)"));
    // Items 100 to 100 + items − 1. Every 7th (105, 112, …) has a description that wraps, and
    // every 11th (110, 121, …) has a note, so rows differ in height.
    for (int i = 100; i < 100 + items; ++i) {
        q.bindValue(QStringLiteral(":Poradi"), i);
        q.bindValue(QStringLiteral(":Popis"), QStringLiteral("Položka číslo %1%2").arg(i).arg(i % 7 == 0 ? QStringLiteral(" s dlouhým popisem, který se do sloupce nevejde na jeden řádek a zalomí se") : QString()));
        q.bindValue(QStringLiteral(":Katalog"), QStringLiteral("KAT-%1").arg(i));
        q.bindValue(QStringLiteral(":Poznamka"), i % 11 == 0 ? QStringLiteral("Poznámka %1").arg(i) : QString());
        QVERIFY(s().company.execPrepared(q));
    }
    const QString pdf = f->t.folders.root() + QStringLiteral("/radky.pdf");
    QVERIFY(exportOfferPdf(s(), 8, pdf, form));
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // At least 4 pages, so that there are page ends to check.
    QVERIFY(pages.size() >= 4);
    static const QRegularExpression item(QStringLiteral("Položka číslo (\\d+)"));
    int seen = 0;
    for (int p = 0; p < pages.size(); ++p) {
        for (auto it = item.globalMatch(pages[p]); it.hasNext();) {
            const QString n = it.next().captured(1);
            ++seen;
            // \b keeps a code from matching as part of a longer one.
            const QRegularExpression code(QStringLiteral("\\bKAT-%1\\b").arg(n));
            QVERIFY2(code.match(pages[p]).hasMatch(), qPrintable(QStringLiteral("item %1 and its code are on different pages (page %2)").arg(n).arg(p + 1)));
        }
        // Every page the table continues on starts with its header, once.
        if (p > 0 && item.match(pages[p]).hasMatch())
            QVERIFY2(pages[p].count(QStringLiteral("Popis")) == 1, qPrintable(QString::number(p + 1)));
    }
    // Every item is printed exactly once; a row repeated across pages would raise the count.
    QCOMPARE(seen, items);
}

void TestPrinting::documentTitle_data()
{
    QTest::addColumn<qint64>("offer");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    // The expected title is the document's heading, its number, an en dash, and the customer.
    QTest::newRow("standard") << qint64(1) << "_NABKSP" << "Cenová nabídka NB00001 – Stavby Hrubeš & Kolář s.r.o.";
    QTest::newRow("without item prices") << qint64(8) << "_NABKPC" << "Nabídka servisu NB00008 – Jaroslav Klimeš";
}

void TestPrinting::documentTitle()
{
    // The PDF is named by the document, not by the form's file.
    QFETCH(qint64, offer);
    QFETCH(QString, form);
    QFETCH(QString, title);
    const QString pdf = f->t.folders.root() + QStringLiteral("/nazev.pdf");
    QVERIFY(exportOfferPdf(s(), offer, pdf, form));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Title:\\s+(.*)")).match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    // Trimmed because pdfinfo pads the value.
    QCOMPARE(m.captured(1).trimmed(), title);
}

void TestPrinting::hostileInput_data()
{
    // The texts before the items (another user of the shared folder may write them) and a form of
    // the print folder; "images" is the number of pictures in a PDF that is made (-1: none made).
    QTest::addColumn<QString>("textPred");
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("images");
    QTest::addColumn<QString>("message");
    const QString plain = QStringLiteral("<!--page size=A4-->\n<!--body-->\n{{#mtHlavickaNab}}{{{TextPred_html}}}{{/mtHlavickaNab}}");
    // 3000 nested tables in the text are refused.
    QTest::newRow("thousands of nested tables") << QString(QStringLiteral("<table><tr><td>").repeated(3000) + QStringLiteral("x"))
                                                << plain << -1 << "tabulky jsou vnořeny do sebe hlouběji";
    QTest::newRow("tens of thousands of nested blocks") << QString(QStringLiteral("<div>").repeated(30000) + QStringLiteral("x"))
                                                        << plain << -1 << "prvky textu jsou vnořeny do sebe hlouběji";
    QTest::newRow("nested lists and quotes") << QString(QStringLiteral("<ul><li><blockquote>").repeated(2000)) << plain << -1
                                             << "prvky textu jsou vnořeny";
    // 5 << 20 = 5,242,880 letters, over the length limit.
    QTest::newRow("very long text") << QString(QStringLiteral("<p>") + QString(5 << 20, QLatin1Char('a')) + QStringLiteral("</p>"))
                                    << plain << -1 << "text je delší než";
    // Device paths given as image sources, backgrounds and a stylesheet: the PDF is made with no
    // real picture.
    QTest::newRow("picture from a device") << QStringLiteral("<p style=\"background-image: url(/dev/urandom)\"><img src=\"/dev/zero\">"
                                                            "<img src=\"file:///dev/urandom\">Vážení,</p>"
                                                            "<table background=\"/dev/zero\"><tr><td background=\"/dev/zero\">x</td></tr></table>"
                                                            "<link rel=\"stylesheet\" href=\"/dev/zero\">")
                                           << plain << 0 << "";
    // Replaced below by a 40 MiB file, which is never read.
    QTest::newRow("picture from a big file") << QStringLiteral("<p><img src=\"@BIG@\">Vážení,</p>") << plain << 0 << "";
    // A data URI picture is embedded and counted as one.
    QTest::newRow("embedded picture") << QStringLiteral("<p><img src=\"@EMBEDDED@\">Vážení,</p>") << plain << 1 << "";
    // 40 nested sections in the form are refused.
    QTest::newRow("form with deeply nested sections")
        << QStringLiteral("<p>x</p>") << QString(QStringLiteral("<!--page size=A4-->\n") + QStringLiteral("{{#mtHlavickaNab}}").repeated(40) + QStringLiteral("x") + QStringLiteral("{{/mtHlavickaNab}}").repeated(40))
        << -1 << "vnořuje oddíly";
    // 9 nested item sections are refused as too much work.
    QTest::newRow("form with nested sections over the items")
        << QStringLiteral("<p>x</p>") << QString(QStringLiteral("<!--page size=A4-->\n") + QStringLiteral("{{#mtPolozkyNab}}").repeated(9) + QStringLiteral("{{Popis}}") + QStringLiteral("{{/mtPolozkyNab}}").repeated(9))
        << -1 << "příliš mnoho práce";
    // A form that changes the tag delimiters is refused.
    QTest::newRow("form changing tag delimiters") << QStringLiteral("<p>x</p>") << QStringLiteral("<!--page size=A4-->\n{{=<% %>=}}<%Doklad%>")
                                                  << -1 << "oddělovače značek";
    // 1000 nested tables in the form are refused.
    QTest::newRow("form with a thousand nested tables") << QStringLiteral("<p>x</p>")
        << QString(QStringLiteral("<!--page size=A4-->\n") + QStringLiteral("<table><tr><td>").repeated(1000)) << -1 << "tabulky jsou vnořeny";
}

void TestPrinting::hostileInput()
{
    QFETCH(QString, textPred);
    QFETCH(QString, form);
    QFETCH(int, images);
    QFETCH(QString, message);
    // A valid 64×64 PNG is padded to 40 << 20 = 41,943,040 bytes, over the size cap.
    if (textPred.contains(QLatin1String("@BIG@"))) {
        // Over the size cap: never read, whatever it holds.
        QFile big(f->t.folders.root() + QStringLiteral("/velky.png"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QImage(64, 64, QImage::Format_RGB32).save(&big, "PNG");
        big.resize(40 << 20);
        textPred.replace(QStringLiteral("@BIG@"), big.fileName());
    }
    // A 40×30 PNG is embedded as a base64 data URI.
    if (textPred.contains(QLatin1String("@EMBEDDED@"))) {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        textPred.replace(QStringLiteral("@EMBEDDED@"), QStringLiteral("data:image/png;base64,") + QString::fromLatin1(buffer.data().toBase64()));
    }
    // The text is stored as offer 1's text before the items.
    QVERIFY(s().company.exec(QStringLiteral("UPDATE Nabidky SET TextPred = :TextPred WHERE ID = 1"),
                             {{QStringLiteral("TextPred"), textPred}}));
    // The row's form is written as ZLY.frx in the print folder and used for the export.
    QFile file(s().printFolder + QStringLiteral("ZLY.frx"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(form.toUtf8());
    file.close();

    const QString pdf = f->t.folders.root() + QStringLiteral("/zly.pdf");
    const bool made = exportOfferPdf(s(), 1, pdf, QStringLiteral("ZLY"));
    // A PDF is made exactly when the row expects pictures, zero included.
    QCOMPARE(made, images >= 0);
    if (!made) {
        QVERIFY2(prompter().last().contains(message), qPrintable(prompter().last()));
        // A refusal must not read like the crash message, which contains "neočekávaně".
        QVERIFY2(!prompter().last().contains(QLatin1String("neočekávaně")), qPrintable(prompter().last()));
        QVERIFY(!QFileInfo::exists(pdf));
        return;
    }
    // Pictures that may not be read show as the small placeholder of a missing picture.
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY(list.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int shown = 0;
    // After the two heading lines, column 3 of pdfimages -list is the width. Only images wider
    // than 16 px count, so the small placeholders are left out.
    for (const QString &line : lines.mid(2))
        shown += line.simplified().split(QLatin1Char(' ')).value(3).toInt() > 16;
    QCOMPARE(shown, images);
    // The greeting text is printed despite the refused pictures.
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Vážení")));
}

void TestPrinting::runnerFailureIsReported_data()
{
    // A runner that crashes, fails, or says it succeeded without a PDF.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("crash") << "kill -SEGV $$" << "byl neočekávaně ukončen, sestava nebyla vytvořena.";
    QTest::newRow("failure with a reason") << "echo 'efrprint: Tiskárna chybí.' >&2; exit 1" << "Sestavu se nepodařilo vytvořit.\n\nTiskárna chybí.";
    QTest::newRow("failure without a word") << "exit 3" << "Tiskový program skončil s chybou (kód 3).";
    QTest::newRow("no PDF") << "exit 0" << "Tiskový program nevytvořil soubor ";
    // Creates a zero-length file at $PDF and exits with code 0, which must still count as no PDF.
    QTest::newRow("empty PDF") << "for a in \"$@\"; do :; done; : > \"$PDF\"; exit 0" << "Tiskový program nevytvořil soubor ";
}

void TestPrinting::runnerFailureIsReported()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    const QString pdf = f->t.folders.root() + QStringLiteral("/selhani.pdf");
    const QString runner = s().programFolder + QStringLiteral("efrprint");
    QFile::remove(runner);
    QFile file(runner);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script: a shebang, PDF set in single quotes, and then the row's commands.
    file.write(QStringLiteral("#!/bin/sh\nPDF='%1'\n%2\n").arg(pdf, script).toUtf8());
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Every case fails the export with a message.
    QVERIFY(!exportOfferPdf(s(), 1, pdf));
    QVERIFY2(prompter().last().contains(message), qPrintable(prompter().last()));
    // No file is left at the PDF path, not even the empty one.
    QVERIFY(!QFileInfo::exists(pdf));
    // The data files are gone all the same.
    QCOMPARE(QDir(s().tempFolder).entryList(QDir::Files).size(), 0);
}

void TestPrinting::unreadableFormIsReported_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("reason");
    // A form must begin with the page setup line "<!--page size=…-->".
    QTest::newRow("no page setup") << "<p>{{Doklad}}</p>" << "chybí úvodní řádek s nastavením stránky";
    QTest::newRow("unknown paper") << "<!--page size=B7-->\n<p>x</p>" << "neplatné nastavení stránky size=\"B7\"";
    // A section that is opened but never closed is a template error.
    QTest::newRow("unclosed section") << "<!--page size=A4-->\n{{#mtPolozkyNab}}<p>x</p>" << "chyba v šabloně";
    // Bytes that form no text are reported as a missing first line.
    QTest::newRow("binary junk") << QString::fromLatin1("\x01\x02\xff\xfe") << "chybí úvodní řádek";
}

void TestPrinting::unreadableFormIsReported()
{
    QFETCH(QString, content);
    QFETCH(QString, reason);
    QFile form(s().printFolder + QStringLiteral("ZLY.frx"));
    QVERIFY(form.open(QIODevice::WriteOnly));
    form.write(content.toUtf8());
    form.close();
    PrintSource source;
    source.offerId = 1;
    RunSettings settings;
    settings.exportFile = f->t.folders.root() + QStringLiteral("/zly.pdf");
    QStringList written;
    // Preparing succeeds; the form is read only by the runner.
    const std::optional<RunFiles> files = prepareRun(s(), source, ReportRow{false, QStringLiteral("Zlý"), QStringLiteral("ZLY"), {}, 1},
                                                     Operation::PdfExport, settings, written);
    QVERIFY(files);
    QProcess runner;
    // The runner is started directly so that its exit code and stderr can be read.
    runner.start(runnerPath(s()), runnerArguments(*files));
    QVERIFY(runner.waitForFinished(30000));
    QCOMPARE(runner.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 1, not a crash.
    QCOMPARE(runner.exitCode(), 1);
    const QString err = QString::fromUtf8(runner.readAllStandardError());
    // stderr names the form by its full path and gives the row's reason.
    QVERIFY2(err.contains(QStringLiteral("Formulářový soubor ") + form.fileName()) && err.contains(reason), qPrintable(err));
    QVERIFY(!QFileInfo::exists(settings.exportFile));
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
