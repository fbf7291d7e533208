/*
 * Prepares a data folder with kvindal-cli init, with efrprint linked in from the build. Each row
 * then runs pricelist pdf with its options. A success must name the PDF path in its output, and
 * the text that pdftotext -layout reads back must hold every expected text and none of the absent
 * ones. A failure must give the expected exit code and messages and leave no PDF file. The same
 * run() helper starts kvindal-cli, sqlite3 and pdftotext.
 */
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// kvindal-cli pricelist pdf: the demonstration price list as a PDF from a script, its item
// descriptions and prices read back with pdftotext, and the exit status of every failure.
class TestCliPriceListPdf : public QObject
{
    Q_OBJECT
private slots:
    void pricelistPdf_data();
    void pricelistPdf();
};

// A crash gives -1, which no row expects, instead of whatever exit code QProcess reports for it;
// the wait allows up to 180000 ms.
static QString run(const QString &program, const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(180000);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

void TestCliPriceListPdf::pricelistPdf_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("texts");  // in the PDF, or in the output on failure
    QTest::addColumn<QStringList>("absent"); // not in the PDF

    QTest::newRow("whole price list with groups")
        << QStringList{} << 0
        << QStringList{"Armatury a ventily", "Kulový kohout 1/2\" s páčkou", "KK-12-P", "156,00", "189,00", "Strana 1 z"}
        << QStringList{};
    QTest::newRow("one sheet, one group, notes")
        << QStringList{"--sheet", "materiál", "--group", "@ARM", "--report", "_CENSKP"} << 0
        << QStringList{"Armatury a ventily", "Kulový kohout 1/2\" s páčkou"} << QStringList{"Baterie a sprchy", "Práce a služby"};
    // Six --dealer columns; going by the expected texts, a level with ":s" is headed "s DPH"
    // (AKCE:s) and one without it "bez DPH" (VO).
    QTest::newRow("dealer list without groups, six columns")
        << QStringList{"--no-groups", "--dealer", "zakl", "--dealer", "zakl:s", "--dealer", "VO", "--dealer", "VO:s",
                       "--dealer", "MONT", "--dealer", "AKCE:s", "--title", "Ceník pro partnery"} << 0
        << QStringList{"Ceník pro partnery", "VO bez DPH", "AKCE s DPH", "Kulový kohout 1/2\" s páčkou", "143,50"}
        << QStringList{"Armatury a ventily"};
    // Unknown levels, unknown groups and a report path outside the print folder give exit code 2,
    // while a report that isn't found gives 1.
    QTest::newRow("unknown level") << QStringList{"--dealer", "NIC"} << 2 << QStringList{"Cenová hladina NIC neexistuje."} << QStringList{};
    QTest::newRow("unknown group") << QStringList{"--group", "x1"} << 2 << QStringList{"Skupina x1 neexistuje."} << QStringList{};
    QTest::newRow("missing report") << QStringList{"--report", "NENI"} << 1 << QStringList{"nebyl nalezen"} << QStringList{};
    QTest::newRow("report outside the print folder")
        << QStringList{"--report", "../Global"} << 2 << QStringList{"bez složky"} << QStringList{};
}

void TestCliPriceListPdf::pricelistPdf()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, absent);

    TestFolders folders;
    QVERIFY(QFile::link(QStringLiteral(KVINDAL_PROGRAM_DIR "/efrprint"), folders.programFolder() + QStringLiteral("efrprint")));
    const QString cli = QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli");
    const QStringList base{"--program-folder", folders.programFolder(), "--data-folder", folders.dataFolder()};
    int code = -1;
    run(cli, base + QStringList{"init"}, &code);
    QCOMPARE(code, 0);
    // A group by its ID: "@ARM" stands for the demonstration group with code ARM.
    for (QString &o : options)
        if (o.startsWith(QLatin1Char('@'))) {
            const QString out = run(QStringLiteral("sqlite3"),
                                    {folders.dataFolder() + QStringLiteral("DEMO.MDB"),
                                     QStringLiteral("SELECT ID FROM Skupiny WHERE Kod = '%1'").arg(o.mid(1))}, &code);
            o = out.trimmed();
        }
    const QString pdf = folders.root() + QStringLiteral("/cenik.pdf");
    const QString output = run(cli, base + QStringList{"pricelist", "pdf", pdf} + options, &code);
    QCOMPARE(code, exitCode);
    if (exitCode != 0) {
        for (const QString &t : texts)
            QVERIFY2(output.contains(t), qPrintable(output));
        // A failed run must leave no file at the PDF path, not even a partial one.
        QVERIFY(!QFileInfo::exists(pdf));
        return;
    }
    QVERIFY2(output.contains(pdf), qPrintable(output));
    // U+00A0 is replaced by a plain space so that the expected texts, written with ordinary
    // spaces, match either kind of space in the extracted text.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &code)
                             .replace(QChar(0x00A0), QLatin1Char(' '));
    for (const QString &t : texts)
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" in ") + text.left(2000)));
    for (const QString &t : absent)
        QVERIFY2(!text.contains(t), qPrintable(t));
}

QTEST_GUILESS_MAIN(TestCliPriceListPdf)
#include "tst_clipricelistpdf.moc"
