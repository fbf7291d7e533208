/*
 * Tests the statistics report over a fixture company with four offers. It checks the data set
 * handed to the report form with profit shown and hidden, and the spreadsheet export read back
 * through a Python script. It also checks that an existing file is kept when that export fails,
 * and the PDF made by the external runner, read with pdftotext and pdfinfo. Each test builds its
 * own ReportFixture, which must report ok before report() is called; report() then computes
 * January–February statistics and attaches four charts.
 */
#include "TestSupport.h"
#include "core/settings/Settings.h"
#include "output/StatisticsReport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace offers;
using namespace output;

namespace {

// A company with four offers in January and February 2025 and the program's forms in PRINT/.
struct ReportFixture
{
    ReportFixture()
    {
        ok = t.openGlobal() && t.openCompany(QStringLiteral("0001.res"), QStringLiteral("FIRMA"));
        t->settings = readCompanySettings(*t);
        t->settings.nazev = QStringLiteral("Vondráček & Liška, instalace s.r.o.");
        t->user.jmeno = QStringLiteral("Jana Testová");
        const QString forms = QStringLiteral(KVINDAL_PROGRAM_DIR "/RES/FRMRES/");
        // Copies every .frx form into the company's print folder, where the report looks for its
        // form first; pdfThroughTheRunner removes one copy to test the fallback.
        for (const QString &f : QDir(forms).entryList({QStringLiteral("*.frx")}, QDir::Files))
            QFile::copy(forms + f, t->printFolder + f);
        // Makes the efrprint runner available in the session's program folder through a symbolic
        // link rather than a copy.
        QFile::link(QStringLiteral(KVINDAL_PROGRAM_DIR "/efrprint"), t->programFolder + QStringLiteral("efrprint"));
        // January holds 2000.5 + 1000 = 3000.50 with profit 300 + 100 = 400, and February holds
        // 500 + 1500, so all four total 5000.5. The three dated offers take 9, 5 and 2 days to
        // DatVyrizeni, a mean of 16/3, which matches the expected 5,3 dne; the February offer with
        // a null date adds nothing to it.
        const QList<QVariantList> rows = {
            {"2025-01-01", 3, 2000.5, 300, "2025-01-10"},
            {"2025-01-31", 5, 1000, 100, "2025-02-05"},
            {"2025-02-10", 1, 500, 50, QVariant()},
            {"2025-02-28", 3, 1500, 200, "2025-03-02"},
        };
        // The && short-circuits, so after the first failed insert the remaining rows are skipped
        // and ok stays false.
        for (const QVariantList &r : rows)
            ok = ok && t->company.exec(QStringLiteral("INSERT INTO Nabidky (Doklad, DatVystaveni, IDStav, CelkemBDPH, Zisk, "
                                                      "AdrCislo, AdrNazev, DatVyrizeni, VytvorID) "
                                                      "VALUES ('T', :V, :S, :N, :Z, 0, 'Jan Novotný', :R, 0)"),
                                       {{"V", r[0]}, {"S", r[1]}, {"N", r[2]}, {"Z", r[3]}, {"R", r[4]}});
    }

    StatisticsReport report(bool profit = true, bool pictures = true)
    {
        // showPurchasePrices decides whether profit appears: with it off, the month table's S13
        // cell is empty and SeZiskem is false.
        t->showPurchasePrices = profit;
        // Only the starting values come from the default filter; period and month range are
        // overwritten to January through February 2025, with monthTo naming the first day of the
        // last month.
        StatisticsFilter f = defaultStatisticsFilter(QDate(2025, 6, 1));
        f.period = StatisticsPeriod::Months;
        f.monthFrom = QDate(2025, 1, 1);
        f.monthTo = QDate(2025, 2, 1);
        StatisticsReport r;
        r.statistics = computeStatistics(*t, f);
        r.period = periodText(f);
        // Pictures as the window draws them; the last chart without data.
        QImage image(900, 430, QImage::Format_RGB32);
        image.fill(QColor(0x5C, 0xB8, 0x6E));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The first three charts get the PNG unless pictures is false, and the fourth never has
        // one; every chart is given the no-data text, yet dataSet expects BezDat to carry it only
        // for the picture-less fourth chart.
        for (int i = 0; i < 4; ++i)
            r.charts.append({QStringLiteral("Graf %1").arg(i + 1), pictures && i < 3 ? png : QByteArray(),
                             QStringLiteral("Za zvolené období nejsou žádné údaje.")});
        return r;
    }

    TestSession t;
    bool ok = false;
};

// Runs the dump script on the workbook and parses its standard output as a JSON array of sheets.
// On a timeout after 60 s or a nonzero exit it returns an empty array and puts the script's
// standard error into error, which the caller shows when its check fails.
QJsonArray readBack(const QString &path, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KVINDAL_SOURCE_DIR "/tests/output/dump_workbook.py"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // Non-breaking spaces become plain spaces so that thousand-grouped amounts such as 3 000,50
    // match the expected strings.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0x00A0), QLatin1Char(' '));
}

// Reads the page count from pdfinfo's Pages: line; returns -1 when no such line appears, which
// makes the caller's comparison fail.
int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

class TestStatisticsReport : public QObject
{
    Q_OBJECT
private slots:
    void dataSet_data();
    void dataSet();
    void workbookHoldsNumbers();
    void workbookFailureKeepsTheOldFile();
    void pdfThroughTheRunner();
};

// Runs dataSet twice: once with profit shown, where January's profit cell is 300 + 100 = 400,00,
// and once hidden, where that cell is empty.
void TestStatisticsReport::dataSet_data()
{
    QTest::addColumn<bool>("profit");
    QTest::addColumn<QString>("profitCell");
    QTest::newRow("profit shown") << true << "400,00";
    QTest::newRow("profit hidden") << false << "";
}

void TestStatisticsReport::dataSet()
{
    QFETCH(bool, profit);
    QFETCH(QString, profitCell);
    ReportFixture f;
    QVERIFY(f.ok);
    const DotNetDataSet ds = statisticsDataSet(*f.t, f.report(profit));
    QCOMPARE(ds.tables().size(), 4);
    // Table index 3 is the month table; its rows are January, February and a total row.
    const DataTable &months = ds.tables()[3];
    QCOMPARE(months.name, QStringLiteral("mtMesice"));
    QCOMPARE(months.rows.size(), 3);  // January, February, the total
    const auto cell = [&](int row, const QString &column) { return months.rows[row][months.columnIndex(column)].toString(); };
    QCOMPARE(cell(0, "S1"), QStringLiteral("leden 2025"));
    QCOMPARE(cell(0, "S10"), QStringLiteral("3 000,50"));
    // One of January's two offers counts as a success; workbookHoldsNumbers sees the same rate as
    // the number 0.5.
    QCOMPARE(cell(0, "S12"), QStringLiteral("50,0 %"));
    QCOMPARE(cell(0, "S13"), profitCell);
    QCOMPARE(cell(2, "S1"), QStringLiteral("Celkem"));
    QCOMPARE(cell(2, "S2"), QStringLiteral("4"));
    const DataTable &head = ds.tables()[0];
    QCOMPARE(head.rows[0][head.columnIndex("SeZiskem")].toBool(), profit);
    QCOMPARE(head.rows[0][head.columnIndex("Obdobi")].toString(), QStringLiteral("leden – únor 2025"));
    QCOMPARE(head.rows[0][head.columnIndex("Doba")].toString(), QStringLiteral("5,3 dne"));
    const DataTable &charts = ds.tables()[1];
    QCOMPARE(charts.rows.size(), 4);
    QCOMPARE(charts.rows[3][charts.columnIndex("BezDat")].toString(), QStringLiteral("Za zvolené období nejsou žádné údaje."));
    QVERIFY(charts.rows[0][charts.columnIndex("BezDat")].toString().isEmpty());
}

// The sheet has headers in row 4 and January in row 5, with zero-based columns, so data set column
// Sn lands in column n−1. S10's 3000.5 sits in column 9, S12's rate in 11 and S13's profit in 12.
void TestStatisticsReport::workbookHoldsNumbers()
{
    ReportFixture f;
    QVERIFY(f.ok);
    const QString path = f.t.folders.root() + QStringLiteral("/statistika nabídek.xlsx");
    QString error;
    QVERIFY2(writeStatisticsWorkbook(f.report(), f.t->settings.nazev, QStringLiteral("Kč"), path, &error), qPrintable(error));
    // A successful write leaves no .part temporary file behind.
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    const QJsonArray sheets = readBack(path, &error);
    QVERIFY2(!sheets.isEmpty(), qPrintable(error));
    const QJsonObject sheet = sheets[0].toObject();
    QCOMPARE(sheet["name"].toString(), QStringLiteral("Statistika nabídek"));
    QHash<QString, QJsonObject> cells;
    for (const QJsonValue &v : sheet["cells"].toArray()) {
        const QJsonObject c = v.toObject();
        cells.insert(QStringLiteral("%1:%2").arg(c["row"].toInt()).arg(c["col"].toInt()), c);
    }
    QCOMPARE(cells["4:0"]["value"].toString(), QStringLiteral("Měsíc"));
    QCOMPARE(cells["4:11"]["value"].toString(), QStringLiteral("Úspěšnost"));
    QCOMPARE(cells["5:0"]["value"].toString(), QStringLiteral("leden 2025"));
    // Numbers as numbers, with their formats.
    QCOMPARE(cells["5:1"]["type"].toString(), QStringLiteral("n"));
    QCOMPARE(cells["5:1"]["value"].toDouble(), 2.0);
    QCOMPARE(cells["5:9"]["value"].toDouble(), 3000.5);
    QCOMPARE(cells["5:9"]["format"].toString(), QStringLiteral("#,##0.00"));
    QCOMPARE(cells["5:11"]["value"].toDouble(), 0.5);
    QCOMPARE(cells["5:11"]["format"].toString(), QStringLiteral("0.0%"));
    QCOMPARE(cells["5:12"]["value"].toDouble(), 400.0);
    QCOMPARE(cells["6:11"]["value"].toDouble(), 1.0);
    QCOMPARE(cells["7:0"]["value"].toString(), QStringLiteral("Celkem"));
    QVERIFY(cells["7:0"]["bold"].toBool());
    QCOMPARE(cells["7:9"]["value"].toDouble(), 5000.5);
}

void TestStatisticsReport::workbookFailureKeepsTheOldFile()
{
    ReportFixture f;
    QVERIFY(f.ok);
    // A folder in the way of the temporary file: the export fails and the old file stays.
    const QString path = f.t.folders.root() + QStringLiteral("/stara.xlsx");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("stará data");
    old.close();
    // A directory at path.part, made non-empty by its child x, takes the temporary file's name, so
    // the write fails before the old file would be replaced.
    QVERIFY(QDir().mkpath(path + QStringLiteral(".part/x")));
    QString error;
    QVERIFY(!writeStatisticsWorkbook(f.report(), QString(), QStringLiteral("Kč"), path, &error));
    QVERIFY(error.contains(QStringLiteral("stara.xlsx")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("stará data"));
}

void TestStatisticsReport::pdfThroughTheRunner()
{
    ReportFixture f;
    QVERIFY(f.ok);
    // A data folder set up before the report existed: the program's own form is used.
    QVERIFY(QFile::remove(f.t->printFolder + kStatisticsForm + QStringLiteral(".frx")));
    QVERIFY(statisticsFormPath(*f.t).startsWith(f.t->programFolder));
    const QString pdf = f.t.folders.root() + QStringLiteral("/statistika.pdf");
    RunSettings settings;
    settings.exportFile = pdf;
    // On failure, the prompter's collected messages are printed to explain why.
    QVERIFY2(runStatisticsReport(*f.t, f.report(), Operation::PdfExport, settings), qPrintable(f.t.prompter.texts().join('\n')));
    // Two pages, which the Strana 2 z 2 footer checked below confirms.
    QCOMPARE(pdfPages(pdf), 2);
    const QString text = pdfText(pdf);
    for (const QString &expected : {QStringLiteral("Statistika nabídek"), QStringLiteral("leden – únor 2025"),
                                    QStringLiteral("Vondráček & Liška, instalace s.r.o."),
                                    QStringLiteral("Za zvolené období nejsou žádné údaje."), QStringLiteral("leden 2025"),
                                    QStringLiteral("3 000,50"), QStringLiteral("Celkový zisk"), QStringLiteral("Strana 2 z 2")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
    // The temporary data files are gone.
    QCOMPARE(QDir(f.t->tempFolder).entryList(QDir::Files).size(), 0);
}

// Generates main() to run every private slot; the moc include supplies the Q_OBJECT code for a
// class defined in a .cpp file.
QTEST_MAIN(TestStatisticsReport)
#include "tst_statisticsreport.moc"
