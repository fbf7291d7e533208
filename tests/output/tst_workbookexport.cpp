// Spreadsheet export: the shipped price-list templates filled with the print tables, the
// placeholder and section rules, and the failures that must leave no file behind. Every workbook
// is read back with openpyxl, a reader independent of the writer.
#include "core/Progress.h"
#include "output/DotNetDataSet.h"
#include "output/WorkbookExport.h"
#include "output/XlsxTemplate.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

using namespace output;

namespace {

// Directory of the shipped price-list templates, joined from the KVINDAL_PROGRAM_DIR macro at
// compile time; the trailing slash lets callers append a bare file name, as in kTemplates + "_CEN"
// + ".xlsx".
const QString kTemplates = QStringLiteral(KVINDAL_PROGRAM_DIR "/RES/FRMRES/");

// A workbook as openpyxl reads it: per sheet the cells by (row, column).
struct ReadBack
{
    // One JSON object per sheet, as printed by the dump script; left empty when the script fails
    // or times out.
    QJsonArray sheets;
    // Standard error of a failed or timed-out dump; each test checks it is empty before using
    // sheets.
    QString error;

    // An index past the end yields an empty object, because QJsonArray::at returns an undefined
    // value.
    QJsonObject sheet(int i = 0) const { return sheets.at(i).toObject(); }
    // Keyed by (row, column), so QMap iteration runs row by row and left to right; a repeated
    // position keeps the last cell inserted.
    QMap<QPair<int, int>, QJsonObject> cells(int i = 0) const
    {
        QMap<QPair<int, int>, QJsonObject> out;
        // Rows and columns are zero-based: the placeholders test writes template cell C2 and reads
        // it back as (1, 2).
        for (const QJsonValue v : sheet(i).value(QStringLiteral("cells")).toArray()) {
            const QJsonObject c = v.toObject();
            out.insert({c.value(QStringLiteral("row")).toInt(), c.value(QStringLiteral("col")).toInt()}, c);
        }
        return out;
    }
    // The rows' cells in order, each row as its values joined by " | ".
    QStringList rowTexts(int i = 0) const
    {
        // Keyed by row index, so rows come out ascending; a row whose cells are all null gets no
        // entry, so empty rows vanish and indices into the result count only rows with values.
        QMap<int, QStringList> rows;
        const auto all = cells(i);
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QJsonValue v = it->value(QStringLiteral("value"));
            // Cells that exist only for a format or a comment have a null value and add nothing to
            // the row text.
            if (v.isNull())
                continue;
            // Fifteen significant digits print 39.33 as "39.33" and 450 as "450", matching how
            // shippedTemplates builds its expected rows; non-numbers go through QVariant, so a
            // boolean prints as "true".
            rows[it.key().first].append(v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toVariant().toString());
        }
        QStringList out;
        for (const QStringList &r : rows)
            out.append(r.join(QLatin1String(" | ")));
        return out;
    }
};

// Runs the dump script under the system python3 and waits at most 60 seconds; the script's
// standard output is parsed as a JSON array of sheets.
ReadBack readBack(const QString &path)
{
    ReadBack r;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KVINDAL_SOURCE_DIR "/tests/output/dump_workbook.py"), path});
    // A timeout or a non-zero exit code keeps sheets empty and stores the script's standard error.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        r.error = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    r.sheets = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    return r;
}

// The fourth Column member stays empty; width defaults to 0 for types without a length, such as
// Int, Float and Picture.
Column col(const char *name, ColumnType type, int width = 0)
{
    return {QString::fromLatin1(name), type, width, {}};
}

// Encodes a solid-colour RGB image as PNG bytes in memory, for the Logo picture column.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    QByteArray bytes;
    QBuffer b(&bytes);
    // The buffer writes straight into bytes, so the encoded image ends up there.
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

// One stock item. sheet and group match the ID columns of mtTiskSklady and mtTiskSkupiny; bez and
// s fill PrCenaBDPH and PrCenaSDPH, and bez also drives Cena1 to Cena6.
struct Item
{
    int sheet, group;
    QString popis, katalog, poznamka;
    double bez, s;
};

// The four print tables of the price list, with the columns the templates rely on.
DotNetDataSet priceList(bool groups, const QList<Item> &items)
{
    // The six Nadpis columns are the price headings that the dealer templates print above their
    // price columns.
    DotNetDataSet ds(QStringLiteral("ReportDataset"));
    DataTable h;
    h.name = QStringLiteral("mtTiskHlavicka");
    for (int i = 1; i <= 6; ++i)
        h.columns.append({QStringLiteral("Nadpis%1").arg(i), ColumnType::String, 30, {}});
    h.columns << col("DodNazev", ColumnType::String, 50) << col("DodUlice", ColumnType::String, 30)
              << col("DodPSC", ColumnType::String, 10) << col("DodMisto", ColumnType::String, 40)
              << col("DodICO", ColumnType::String, 10) << col("DodDIC", ColumnType::String, 20)
              << col("DodTel", ColumnType::String, 30) << col("DodFax", ColumnType::String, 30)
              << col("DodMobil", ColumnType::String, 30) << col("DodEmail", ColumnType::String, 50)
              << col("DodWWW", ColumnType::String, 50) << col("DodStat", ColumnType::String, 20)
              << col("Logo", ColumnType::Picture) << col("NadpisCen", ColumnType::String, 255);
    // Only some supplier columns get values; the others, such as DodDIC and DodTel, stay unset, so
    // shippedTemplates checks the address row only by its start.
    h.addRow({{QStringLiteral("Nadpis1"), QStringLiteral("VO bez DPH")},
              {QStringLiteral("Nadpis2"), QStringLiteral("VO s DPH")},
              {QStringLiteral("Nadpis3"), QStringLiteral("Dealer")},
              {QStringLiteral("Nadpis4"), QStringLiteral("Partner")},
              {QStringLiteral("Nadpis5"), QStringLiteral("Sleva 5")},
              {QStringLiteral("Nadpis6"), QStringLiteral("Sleva 6")},
              {QStringLiteral("DodNazev"), QStringLiteral("Žluťoučký kůň & syn s.r.o.")},
              {QStringLiteral("DodUlice"), QStringLiteral("Příční 12")},
              {QStringLiteral("DodPSC"), QStringLiteral("602 00")},
              {QStringLiteral("DodMisto"), QStringLiteral("Brno")},
              {QStringLiteral("DodICO"), QStringLiteral("12345678")},
              {QStringLiteral("Logo"), png(120, 60)},
              {QStringLiteral("NadpisCen"), QStringLiteral("Ceník zboží 2026")}});
    ds.addTable(h);

    DataTable sk;
    sk.name = QStringLiteral("mtTiskSklady");
    sk.columns << col("ID", ColumnType::Int) << col("Nazev", ColumnType::String, 30);
    // IDs 1 and 2 are the values that Item.sheet refers to.
    sk.addRow({{QStringLiteral("ID"), 1}, {QStringLiteral("Nazev"), QStringLiteral("Hlavní sklad")}});
    sk.addRow({{QStringLiteral("ID"), 2}, {QStringLiteral("Nazev"), QStringLiteral("Služby")}});
    ds.addTable(sk);

    if (groups) {
        // Group rows point to their sheet through Sklad, and their own IDs 10, 11 and 20 are the
        // values that Item.group refers to; Kod is never set.
        DataTable g;
        g.name = QStringLiteral("mtTiskSkupiny");
        g.columns << col("Sklad", ColumnType::Int) << col("Nazev", ColumnType::String, 50)
                  << col("Kod", ColumnType::String, 10) << col("ID", ColumnType::Int);
        g.addRow({{QStringLiteral("Sklad"), 1}, {QStringLiteral("Nazev"), QStringLiteral("Kabely")}, {QStringLiteral("ID"), 10}});
        g.addRow({{QStringLiteral("Sklad"), 1}, {QStringLiteral("Nazev"), QStringLiteral("Čidla")}, {QStringLiteral("ID"), 11}});
        g.addRow({{QStringLiteral("Sklad"), 2}, {QStringLiteral("Nazev"), QStringLiteral("Práce")}, {QStringLiteral("ID"), 20}});
        ds.addTable(g);
    }

    DataTable z;
    z.name = QStringLiteral("mtTiskZasoby");
    z.columns << col("Sklad", ColumnType::Int) << col("Skupina", ColumnType::Int) << col("Popis", ColumnType::String, 50)
              << col("ID", ColumnType::Int) << col("Katalog", ColumnType::String, 20)
              << col("BarCode", ColumnType::String, 20) << col("Poznamka", ColumnType::Memo)
              << col("NakCena", ColumnType::Float) << col("PrCenaSDPH", ColumnType::Float)
              << col("PrCenaBDPH", ColumnType::Float) << col("SazbaDPH", ColumnType::Float)
              << col("TextMJ", ColumnType::String, 10) << col("PLU", ColumnType::String, 6)
              << col("Zkratka", ColumnType::String, 20);
    // Cena1 to Cena6 are floats with no width, added after the fixed columns and before Obrazek.
    for (int i = 1; i <= 6; ++i)
        z.columns.append({QStringLiteral("Cena%1").arg(i), ColumnType::Float, 0, {}});
    z.columns << col("Obrazek", ColumnType::String, 255);
    // The pre-increment gives the first item ID 101, the next 102, and so on.
    int id = 100;
    for (const Item &it : items) {
        QVariantMap row{{QStringLiteral("Sklad"), it.sheet}, {QStringLiteral("Skupina"), it.group},
                        {QStringLiteral("Popis"), it.popis}, {QStringLiteral("ID"), ++id},
                        {QStringLiteral("Katalog"), it.katalog}, {QStringLiteral("Poznamka"), it.poznamka},
                        {QStringLiteral("PrCenaBDPH"), it.bez}, {QStringLiteral("PrCenaSDPH"), it.s},
                        {QStringLiteral("SazbaDPH"), 21.0}, {QStringLiteral("TextMJ"), QStringLiteral("ks")}};
        // Cena i is bez × (1 + i/100); for the first demo item with bez 32.5, Cena4 is 32.5 ×
        // 1.04, about 33.8. shippedTemplates recomputes the same expression for its expected
        // dealer columns.
        for (int i = 1; i <= 6; ++i)
            row.insert(QStringLiteral("Cena%1").arg(i), it.bez * (1 + i / 100.0));
        z.addRow(row);
    }
    ds.addTable(z);
    // With groups, the relations chain sheet → group → item; without groups, items hang directly
    // under their sheet. Template sections must nest along these relations.
    if (groups) {
        ds.addRelation(QStringLiteral("Sklady_Skupiny"), QStringLiteral("mtTiskSklady"), QStringLiteral("ID"),
                       QStringLiteral("mtTiskSkupiny"), QStringLiteral("Sklad"));
        ds.addRelation(QStringLiteral("Skupiny_Zasoby"), QStringLiteral("mtTiskSkupiny"), QStringLiteral("ID"),
                       QStringLiteral("mtTiskZasoby"), QStringLiteral("Skupina"));
    } else {
        ds.addRelation(QStringLiteral("Sklady_Zasoby"), QStringLiteral("mtTiskSklady"), QStringLiteral("ID"),
                       QStringLiteral("mtTiskZasoby"), QStringLiteral("Sklad"));
    }
    return ds;
}

// Items in the order the print tables hold them (by sheet, then group).
QList<Item> demoItems()
{
    // Kept in relation order: two items in group 10 and one in group 11 on sheet 1, then one in
    // group 20 on sheet 2. Only items 1 and 4 have notes, and item 1's note holds a line break.
    // Item 2's texts begin with "=" and must come back as strings.
    return {
        {1, 10, QStringLiteral("Kabel CYKY 3×2,5 – metráž"), QStringLiteral("CY-325"), QStringLiteral("Balení po 100 m.\nSkladem."), 32.5, 39.33},
        {1, 10, QStringLiteral("=SUMA(A1:A9)"), QStringLiteral("=1+1"), QString(), 10, 12.1},
        {1, 11, QStringLiteral("Čidlo pohybu PIR"), QStringLiteral("PIR-01"), QString(), 1234.5, 1493.75},
        {2, 20, QStringLiteral("Montáž – hodinová sazba"), QStringLiteral("M-H"), QStringLiteral("Účtuje se každá započatá hodina."), 450, 544.5},
    };
}

// A one-sheet template written by the test: its cells by (row, column) text.
bool writeTemplate(const QString &path, const QList<QPair<QString, QString>> &cells,
                   const QList<QPair<QString, QString>> &comments = {})
{
    // The template is written with libxlsxwriter, a different writer from the one under test; each
    // cell is given as a reference such as "C2" together with its text.
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "List1");
    lxw_format *num = workbook_add_format(wb);
    // String cells in column C carry the "0.000" format, so a placeholder there that becomes a
    // number must keep it; the placeholders test checks that it does.
    format_set_num_format(num, "0.000");
    for (const auto &c : cells) {
        int r = 0, k = 0;
        // Turns a reference such as "C2" into the zero-based row 1 and column 2 that libxlsxwriter
        // expects; the return value is not checked.
        xlsx::parseCellRef(c.first, r, k);
        bool isNumber = false;
        // Only text that parses completely as a number becomes a number cell, so placeholders and
        // "=A1" are written as strings.
        const double d = c.second.toDouble(&isNumber);
        if (isNumber)
            worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(k), d, nullptr);
        else
            worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(k), c.second.toUtf8().constData(),
                                   c.first.startsWith(QLatin1Char('C')) ? num : nullptr);
    }
    // Comments go on after the values, at the positions given by their own cell references.
    for (const auto &c : comments) {
        int r = 0, k = 0;
        xlsx::parseCellRef(c.first, r, k);
        worksheet_write_comment(ws, lxw_row_t(r), lxw_col_t(k), c.second.toUtf8().constData());
    }
    // workbook_close writes and frees the workbook; the helper returns true only if that succeeds.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// A Progress that reports cancellation from its fourth poll onward when built with 3: the counter
// goes 3→2, 2→1 and 1→0 (all false), then 0→-1 (true), and it stays negative for every later poll.
class CancelAfter : public Progress
{
public:
    explicit CancelAfter(int polls) : m_left(polls) {}
    // Showing and hiding are ignored, because this class only drives cancellation.
    void show(const QString &, bool) override {}
    void hide() override {}
    bool cancelRequested() override { return --m_left < 0; }

private:
    int m_left;
};

} // namespace

// All tests share one temporary directory, so files written by earlier tests are still there in
// later ones; the leftover checks look only for hidden-file patterns.
class TestWorkbookExport : public QObject
{
    Q_OBJECT

private slots:
    void shippedTemplates_data();
    void shippedTemplates();
    void templatesSavedByCalc_data();
    void templatesSavedByCalc();
    void placeholders_data();
    void placeholders();
    void sections();
    void failuresLeaveNoFile_data();
    void failuresLeaveNoFile();
    void cancelLeavesNoFile();
    void manyItemsKeepTheirOrder();

private:
    // Removed together with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestWorkbookExport::shippedTemplates_data()
{
    // "dealer" is the number of dealer price columns, with 0 meaning the catalog-and-two-prices
    // layout; "groups" is true for the SK templates, whose dataset includes mtTiskSkupiny; "note"
    // expects a note row under items, and "comment" expects the note as a cell comment.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("groups");
    QTest::addColumn<bool>("note");
    QTest::addColumn<bool>("comment");
    QTest::addColumn<int>("dealer");
    QTest::newRow("_CENSK") << "_CENSK" << true << false << false << 0;
    QTest::newRow("_CENSKP") << "_CENSKP" << true << true << false << 0;
    QTest::newRow("_CENSKP2") << "_CENSKP2" << true << false << true << 0;
    QTest::newRow("_CEND4SK") << "_CEND4SK" << true << false << false << 4;
    QTest::newRow("_CEND4SKP") << "_CEND4SKP" << true << true << false << 4;
    QTest::newRow("_CEND6SK") << "_CEND6SK" << true << false << false << 6;
    QTest::newRow("_CEND6SKP") << "_CEND6SKP" << true << true << false << 6;
    QTest::newRow("_CEN") << "_CEN" << false << false << false << 0;
    QTest::newRow("_CENP") << "_CENP" << false << true << false << 0;
    QTest::newRow("_CENP2") << "_CENP2" << false << false << true << 0;
    QTest::newRow("_CEND4") << "_CEND4" << false << false << false << 4;
    QTest::newRow("_CEND4P") << "_CEND4P" << false << true << false << 4;
    QTest::newRow("_CEND6") << "_CEND6" << false << false << false << 6;
    QTest::newRow("_CEND6P") << "_CEND6P" << false << true << false << 6;
}

void TestWorkbookExport::shippedTemplates()
{
    QFETCH(QString, file);
    QFETCH(bool, groups);
    QFETCH(bool, note);
    QFETCH(bool, comment);
    QFETCH(int, dealer);
    const QList<Item> items = demoItems();
    const DotNetDataSet ds = priceList(groups, items);
    const QString out = m_dir.filePath(file + QStringLiteral(".xlsx"));
    SilentProgress progress;
    QString error;
    QVERIFY2(exportWorkbook(kTemplates + file + QStringLiteral(".xlsx"), ds, out, progress, &error), qPrintable(error));
    // The progress must be shown exactly once, with the export message, and be hidden again after
    // a successful export.
    QCOMPARE(progress.shown, QStringList{workbookExportMessage()});
    QVERIFY(!progress.visible);

    const ReadBack wb = readBack(out);
    QVERIFY2(wb.error.isEmpty(), qPrintable(wb.error));
    QCOMPARE(wb.sheets.size(), 1);
    const QStringList rows = wb.rowTexts();
    // No "{{" may survive anywhere, meaning every placeholder in the template was filled.
    QVERIFY2(!rows.join(u'\n').contains(QLatin1String("{{")), qPrintable(rows.join(u'\n')));
    // The first three rows with values are the price-list title, the supplier name, and the
    // address starting with street, postcode and place, joined by the template.
    QCOMPARE(rows.value(0), QStringLiteral("Ceník zboží 2026"));
    QCOMPARE(rows.value(1), QStringLiteral("Žluťoučký kůň & syn s.r.o."));
    QVERIFY(rows.value(2).startsWith(QStringLiteral("Příční 12, 602 00 Brno")));
    // One image is expected: the Logo picture from the header row.
    QCOMPARE(wb.sheet().value(QStringLiteral("images")).toInt(), 1);  // the logo

    // The body: sheet names, group headings, then the items in order, notes under them.
    QStringList expected;
    // The expected body is rebuilt from the items: a sheet name when the sheet changes, a group
    // name when the group changes (only with groups), the item row, and with notes a row holding
    // the note. For the demo data it starts "Hlavní sklad", "Kabely", then "CY-325 | Kabel CYKY …
    // | 32.5 | 39.33".
    int sheet = 0, group = 0;
    const QStringList groupNames{QString(), QStringLiteral("Kabely"), QStringLiteral("Čidla"), QStringLiteral("Práce")};
    for (const Item &it : items) {
        if (it.sheet != sheet) {
            sheet = it.sheet;
            expected << (sheet == 1 ? QStringLiteral("Hlavní sklad") : QStringLiteral("Služby"));
        }
        if (groups && it.group != group) {
            group = it.group;
            // Maps group ID 10 to Kabely, 11 to Čidla, and anything else (20 here) to Práce.
            expected << groupNames[group == 10 ? 1 : group == 11 ? 2 : 3];
        }
        QStringList cells;
        // The standard layout prints catalog, description and both prices; the dealer layout
        // prints the description followed by Cena1 up to Cena<dealer>.
        if (dealer == 0) {
            cells << it.katalog << it.popis << QString::number(it.bez, 'g', 15) << QString::number(it.s, 'g', 15);
        } else {
            cells << it.popis;
            for (int i = 1; i <= dealer; ++i)
                cells << QString::number(it.bez * (1 + i / 100.0), 'g', 15);
        }
        expected << cells.join(QLatin1String(" | "));
        if (note && !it.poznamka.isEmpty())
            expected << it.poznamka;
    }
    // The body is found by its first expected row, the first sheet name. It must have rows above
    // it, and everything from there to the last row must match exactly, so nothing may follow the
    // items.
    const int body = int(rows.indexOf(expected.first()));
    QVERIFY2(body > 0, qPrintable(rows.join(u'\n')));
    QCOMPARE(rows.mid(body), expected);

    // Column headings, repeated on every printed page; the dealer's from the header row.
    const QStringList headings = rows.mid(body - 1, 1);
    // For dealers, the first heading (over the description) is skipped and the rest must be
    // Nadpis1 up to Nadpis<dealer> from the header row.
    if (dealer == 0)
        QCOMPARE(headings.value(0), QStringLiteral("Katalog | Popis | Cena bez DPH | Cena s DPH"));
    else
        QCOMPARE(headings.value(0).split(QLatin1String(" | ")).mid(1),
                 QStringList({QStringLiteral("VO bez DPH"), QStringLiteral("VO s DPH"), QStringLiteral("Dealer"),
                              QStringLiteral("Partner"), QStringLiteral("Sleva 5"), QStringLiteral("Sleva 6")}).mid(0, dealer));
    QVERIFY(!wb.sheet().value(QStringLiteral("printTitles")).toString().isEmpty());
    // The paper setting must come through from the template unchanged.
    QCOMPARE(wb.sheet().value(QStringLiteral("paper")).toVariant().toInt(), 9);

    // Numbers are numbers in the template's format, texts stay texts (also those beginning
    // with "="), comments carry the notes.
    const auto cells = wb.cells();
    int itemCells = 0, comments = 0;
    for (const QJsonObject &c : cells) {
        const QJsonValue v = c.value(QStringLiteral("value"));
        // Every numeric cell must be a true number with the template's format; the dealer format
        // adds a third, empty section, the zero-hiding variant mentioned in templatesSavedByCalc.
        if (v.isDouble()) {
            QCOMPARE(c.value(QStringLiteral("type")).toString(), QStringLiteral("n"));
            QCOMPARE(c.value(QStringLiteral("format")).toString(),
                     dealer ? QStringLiteral("#,##0.00;-#,##0.00;") : QStringLiteral("#,##0.00"));
            ++itemCells;
        }
        // Item 2's "=SUMA(A1:A9)" and "=1+1" must be stored as strings, not formulas.
        if (v.toString().startsWith(QLatin1Char('=')))
            QCOMPARE(c.value(QStringLiteral("type")).toString(), QStringLiteral("s"));
        // Comments sit in column A for dealer templates and column B otherwise, and can only hold
        // the notes of item 1 or item 4.
        if (!c.value(QStringLiteral("comment")).isNull()) {
            ++comments;
            QCOMPARE(c.value(QStringLiteral("col")).toInt(), dealer ? 0 : 1);
            QVERIFY(c.value(QStringLiteral("comment")).toString() == items[0].poznamka
                    || c.value(QStringLiteral("comment")).toString() == items[3].poznamka);
        }
    }
    // Every numeric cell belongs to an item, so the header must yield none: 4 items × 2 prices
    // gives 8, and with dealer 6 it gives 24.
    QCOMPARE(itemCells, int(items.size()) * (dealer ? dealer : 2));
    // Two comments for the comment variants, one for each item with a note, and none for the rest.
    QCOMPARE(comments, comment ? 2 : 0);
}

void TestWorkbookExport::templatesSavedByCalc_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("groups");
    QTest::newRow("standard, note as a comment") << "_CENSKP2" << true;
    QTest::newRow("dealer, six columns, note row") << "_CEND6SKP" << true;
}

void TestWorkbookExport::templatesSavedByCalc()
{
    // A template saved again by another spreadsheet program fills to the same cells, number
    // formats, comments, merges and print titles as the original.
    QFETCH(QString, file);
    QFETCH(bool, groups);
    const DotNetDataSet ds = priceList(groups, demoItems());
    SilentProgress progress;
    QString error;
    // Distinct prefixes keep the two outputs apart in the shared directory.
    const QString fromOriginal = m_dir.filePath(QStringLiteral("original") + file + QStringLiteral(".xlsx"));
    const QString fromCalc = m_dir.filePath(QStringLiteral("calc") + file + QStringLiteral(".xlsx"));
    QVERIFY2(exportWorkbook(kTemplates + file + QStringLiteral(".xlsx"), ds, fromOriginal, progress, &error), qPrintable(error));
    QVERIFY2(exportWorkbook(QStringLiteral(KVINDAL_SOURCE_DIR "/tests/fixtures/workbooks/calc") + file + QStringLiteral(".xlsx"),
                            ds, fromCalc, progress, &error),
             qPrintable(error));
    const ReadBack a = readBack(fromOriginal), b = readBack(fromCalc);
    QVERIFY2(a.error.isEmpty() && b.error.isEmpty(), qPrintable(a.error + b.error));
    // Format strings that start with "#,##0.00" are reduced to that prefix, so the dealer format
    // with and without its zero section compare equal. Each cell is serialised as compact JSON,
    // whose keys QJsonObject keeps sorted, so the comparison is by content.
    const auto strip = [](const QJsonArray &cells) {
        QStringList out;
        for (const QJsonValue v : cells) {
            QJsonObject c = v.toObject();
            // The dealer fixture predates the zero-hiding format; the rest must be equal.
            if (c.value(QStringLiteral("format")).toString().startsWith(QLatin1String("#,##0.00")))
                c.insert(QStringLiteral("format"), QStringLiteral("#,##0.00"));
            out << QString::fromUtf8(QJsonDocument(c).toJson(QJsonDocument::Compact));
        }
        return out;
    };
    // Compared as ordered lists, so the filled cells must match position for position as well as
    // in content.
    QCOMPARE(strip(b.sheet().value(QStringLiteral("cells")).toArray()), strip(a.sheet().value(QStringLiteral("cells")).toArray()));
    QCOMPARE(b.sheet().value(QStringLiteral("merged")), a.sheet().value(QStringLiteral("merged")));
    QCOMPARE(b.sheet().value(QStringLiteral("printTitles")), a.sheet().value(QStringLiteral("printTitles")));
    QCOMPARE(b.sheet().value(QStringLiteral("paper")), a.sheet().value(QStringLiteral("paper")));
    QCOMPARE(b.sheet().value(QStringLiteral("widths")), a.sheet().value(QStringLiteral("widths")));
    // The re-saved template must still yield the logo image.
    QCOMPARE(b.sheet().value(QStringLiteral("images")).toInt(), 1);
}

void TestWorkbookExport::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("type");

    // Each row gives the template text at C2, the value read back, and the cell type as openpyxl
    // reports it: "n", "s" or "b".
    QTest::newRow("number as a number") << "{{T.Cena}}" << QVariant(1234.5) << "n";
    QTest::newRow("spaces inside the braces") << "{{ T.Cena }}" << QVariant(1234.5) << "n";
    QTest::newRow("integer") << "{{T.ID}}" << QVariant(42) << "n";
    QTest::newRow("text with = stays text") << "{{T.Vzorec}}" << QVariant("=HYPERLINK(\"x\")") << "s";
    QTest::newRow("text with + stays text") << "{{T.Plus}}" << QVariant("+420 123") << "s";
    QTest::newRow("Czech text") << "{{T.Nazev}}" << QVariant("Příliš žluťoučký kůň úpěl ďábelské ódy") << "s";
    // A number embedded in text is formatted Czech style, with a no-break space between thousands
    // and a decimal comma: 1234.5 becomes "1 234,5".
    QTest::newRow("number inside a text, Czech style") << "Cena: {{T.Cena}} Kč" << QVariant(QStringLiteral("Cena: 1\u00A0234,5 Kč")) << "s";
    QTest::newRow("boolean") << "{{T.Ano}}" << QVariant(true) << "b";
    // Divne holds "a\x01b", and the control character must come back as the space in "a b".
    QTest::newRow("control characters") << "{{T.Divne}}" << QVariant("a b") << "s";
    // A placeholder with no table, or with a table but no field after the dot, is kept as literal
    // text rather than rejected.
    QTest::newRow("not a field") << "{{nic}} a {{T.}}" << QVariant("{{nic}} a {{T.}}") << "s";
    // A template string that looks like a formula stays a string.
    QTest::newRow("literal = text of the template") << "=A1" << QVariant("=A1") << "s";
}

void TestWorkbookExport::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QFETCH(QString, type);

    DotNetDataSet ds(QStringLiteral("ReportDataset"));
    DataTable t;
    t.name = QStringLiteral("T");
    // Table T holds one column per case, and its single row supplies every value.
    t.columns << col("Cena", ColumnType::Float) << col("ID", ColumnType::Int) << col("Vzorec", ColumnType::String)
              << col("Plus", ColumnType::String) << col("Nazev", ColumnType::String) << col("Ano", ColumnType::Boolean)
              << col("Divne", ColumnType::Memo);
    t.addRow({{QStringLiteral("Cena"), 1234.5}, {QStringLiteral("ID"), 42},
              {QStringLiteral("Vzorec"), QStringLiteral("=HYPERLINK(\"x\")")}, {QStringLiteral("Plus"), QStringLiteral("+420 123")},
              {QStringLiteral("Nazev"), QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy")},
              {QStringLiteral("Ano"), true}, {QStringLiteral("Divne"), QStringLiteral("a\x01" "b")}});
    ds.addTable(t);

    const QString tpl = m_dir.filePath(QStringLiteral("placeholder.xlsx"));
    // Written at C2, so a string placeholder cell carries the column-C "0.000" format.
    QVERIFY(writeTemplate(tpl, {{QStringLiteral("C2"), text}}));
    const QString out = m_dir.filePath(QStringLiteral("placeholder-out.xlsx"));
    SilentProgress progress;
    QString error;
    QVERIFY2(exportWorkbook(tpl, ds, out, progress, &error), qPrintable(error));
    const ReadBack wb = readBack(out);
    QVERIFY2(wb.error.isEmpty(), qPrintable(wb.error));
    // Template cell C2 read back at zero-based row 1, column 2.
    const QJsonObject c = wb.cells().value({1, 2});
    QCOMPARE(c.value(QStringLiteral("type")).toString(), type);
    QCOMPARE(c.value(QStringLiteral("value")).toVariant(), value);
    // A placeholder filled with a number takes over the format of its template cell.
    if (type == u"n")
        QCOMPARE(c.value(QStringLiteral("format")).toString(), QStringLiteral("0.000"));  // the template's format
}

void TestWorkbookExport::sections()
{
    // Groups of sheets through the relation; a table without a relation repeats all its rows;
    // conditional rows on a value; an inverted section on an empty value; comments filled.
    const DotNetDataSet ds = priceList(true, demoItems());
    // Sheets wrap groups, which wrap items; inside the items, rows 7–9 form an inverted section on
    // Poznamka. After "Konec", a second mtTiskSkupiny section stands outside any sheet. The item
    // row also has a comment placeholder at C6.
    const QString tpl = m_dir.filePath(QStringLiteral("sections.xlsx"));
    QVERIFY(writeTemplate(tpl,
                          {{QStringLiteral("A1"), QStringLiteral("{{#mtTiskSklady}}")},
                           {QStringLiteral("A2"), QStringLiteral("List {{mtTiskSklady.Nazev}}")},
                           {QStringLiteral("A3"), QStringLiteral("{{#mtTiskSkupiny}}")},
                           {QStringLiteral("B4"), QStringLiteral("{{mtTiskSkupiny.Nazev}}")},
                           {QStringLiteral("A5"), QStringLiteral("{{#mtTiskZasoby}}")},
                           {QStringLiteral("C6"), QStringLiteral("{{mtTiskZasoby.Katalog}}")},
                           {QStringLiteral("A7"), QStringLiteral("{{^mtTiskZasoby.Poznamka}}")},
                           {QStringLiteral("C8"), QStringLiteral("bez poznámky")},
                           {QStringLiteral("A9"), QStringLiteral("{{/mtTiskZasoby.Poznamka}}")},
                           {QStringLiteral("A10"), QStringLiteral("{{/mtTiskZasoby}}")},
                           {QStringLiteral("A11"), QStringLiteral("{{/mtTiskSkupiny}}")},
                           {QStringLiteral("A12"), QStringLiteral("{{/mtTiskSklady}}")},
                           {QStringLiteral("A13"), QStringLiteral("Konec")},
                           {QStringLiteral("A14"), QStringLiteral("{{#mtTiskSkupiny}}")},
                           {QStringLiteral("A15"), QStringLiteral("{{mtTiskSkupiny.Nazev}}")},
                           {QStringLiteral("A16"), QStringLiteral("{{/mtTiskSkupiny}}")}},
                          {{QStringLiteral("C6"), QStringLiteral("Pozn.: {{mtTiskZasoby.Poznamka}}")}}));
    const QString out = m_dir.filePath(QStringLiteral("sections-out.xlsx"));
    SilentProgress progress;
    QString error;
    QVERIFY2(exportWorkbook(tpl, ds, out, progress, &error), qPrintable(error));
    const ReadBack wb = readBack(out);
    QVERIFY2(wb.error.isEmpty(), qPrintable(wb.error));
    // Trace: sheet 1 prints "List Hlavní sklad". Kabely gives CY-325, whose note skips the
    // inverted rows, then "=1+1", which has no note and gets "bez poznámky". Čidla gives PIR-01
    // with "bez poznámky". Sheet 2 prints "List Služby", Práce and M-H, which has a note. Then
    // "Konec", and the unrelated groups section repeats all three groups. Marker cells leave no
    // text.
    QCOMPARE(wb.rowTexts(), QStringList({QStringLiteral("List Hlavní sklad"), QStringLiteral("Kabely"),
                                         QStringLiteral("CY-325"), QStringLiteral("=1+1"), QStringLiteral("bez poznámky"),
                                         QStringLiteral("Čidla"), QStringLiteral("PIR-01"), QStringLiteral("bez poznámky"),
                                         QStringLiteral("List Služby"), QStringLiteral("Práce"), QStringLiteral("M-H"),
                                         QStringLiteral("Konec"), QStringLiteral("Kabely"), QStringLiteral("Čidla"),
                                         QStringLiteral("Práce")}));
    // Every item row keeps the comment, with the note filled in.
    QStringList comments;
    // Collected in row-major order, one per item row; items without a note leave just "Pozn.: ".
    for (const QJsonObject &c : wb.cells())
        if (!c.value(QStringLiteral("comment")).isNull())
            comments << c.value(QStringLiteral("comment")).toString();
    QCOMPARE(comments, QStringList({QStringLiteral("Pozn.: Balení po 100 m.\nSkladem."), QStringLiteral("Pozn.: "),
                                    QStringLiteral("Pozn.: "), QStringLiteral("Pozn.: Účtuje se každá započatá hodina.")}));
}

void TestWorkbookExport::failuresLeaveNoFile_data()
{
    // "message" is a substring the returned error must contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing template") << "missing" << "neexistuje";
    QTest::newRow("not a workbook") << "garbage" << "není platný sešit XLSX";
    QTest::newRow("truncated workbook") << "truncated" << "není platný sešit XLSX";
    QTest::newRow("zip without a workbook") << "emptyzip" << "není sešit XLSX";
    QTest::newRow("unknown field") << "unknown" << "neznámé pole {{mtTiskZasoby.Cena}}";
    QTest::newRow("unknown table of a section") << "unknownSection" << "neznámou tabulku nebo pole {{#mtCenik}}";
    QTest::newRow("section left open") << "open" << "není uzavřena značkou {{/mtTiskZasoby}}";
    QTest::newRow("wrong closing mark") << "crossed" << "neuzavírá otevřenou sekci";
    QTest::newRow("missing output folder") << "folder" << "neexistuje";
    QTest::newRow("output over its template") << "self" << "je sama šablona";
}

void TestWorkbookExport::failuresLeaveNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString tpl = m_dir.filePath(kind + QStringLiteral(".xlsx"));
    QString out = m_dir.filePath(kind + QStringLiteral("-out.xlsx"));
    // Written into the output beforehand, so the test can show that a failed export leaves an
    // existing file byte for byte as it was.
    const QByteArray previous("earlier export");
    if (kind == u"garbage" || kind == u"truncated" || kind == u"emptyzip") {
        QFile f(tpl);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == u"garbage") {
            f.write(QByteArray(5000, 'x'));
        } else if (kind == u"truncated") {
            QFile real(kTemplates + QStringLiteral("_CENSK.xlsx"));
            QVERIFY(real.open(QIODevice::ReadOnly));
            // The first half of a real template: the data starts like a workbook but is cut off.
            f.write(real.read(real.size() / 2));
        } else {
            f.write(QByteArray::fromHex("504b0506000000000000000000000000000000000000"));  // empty archive
        }
    } else if (kind == u"unknown") {
        // mtTiskZasoby has Cena1 to Cena6 but no plain Cena, so the second placeholder is unknown
        // even though the first is valid.
        QVERIFY(writeTemplate(tpl, {{QStringLiteral("A1"), QStringLiteral("{{mtTiskZasoby.Popis}} {{mtTiskZasoby.Cena}}")}}));
    } else if (kind == u"unknownSection") {
        // mtCenik is not a table of the dataset.
        QVERIFY(writeTemplate(tpl, {{QStringLiteral("A1"), QStringLiteral("{{#mtCenik}}")},
                                    {QStringLiteral("A3"), QStringLiteral("{{/mtCenik}}")}}));
    } else if (kind == u"open") {
        QVERIFY(writeTemplate(tpl, {{QStringLiteral("A1"), QStringLiteral("{{#mtTiskZasoby}}")},
                                    {QStringLiteral("A2"), QStringLiteral("{{mtTiskZasoby.Popis}}")}}));
    } else if (kind == u"crossed") {
        // The outer section is closed while the inner one is still open.
        QVERIFY(writeTemplate(tpl, {{QStringLiteral("A1"), QStringLiteral("{{#mtTiskSklady}}")},
                                    {QStringLiteral("A2"), QStringLiteral("{{#mtTiskZasoby}}")},
                                    {QStringLiteral("A3"), QStringLiteral("{{/mtTiskSklady}}")},
                                    {QStringLiteral("A4"), QStringLiteral("{{/mtTiskZasoby}}")}}));
    } else if (kind == u"self") {
        // The output path is the template itself; its bytes become the expected content after the
        // failure.
        QVERIFY(QFile::copy(kTemplates + QStringLiteral("_CEN.xlsx"), tpl));
        out = tpl;
    } else if (kind == u"folder") {
        QVERIFY(QFile::copy(kTemplates + QStringLiteral("_CEN.xlsx"), tpl));
        // The parent folder does not exist, and nothing is pre-written here, so no file may
        // appear.
        out = m_dir.filePath(QStringLiteral("no-such-folder/out.xlsx"));
    }
    QByteArray before = previous;
    if (kind == u"self") {
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    } else if (kind != u"folder") {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(previous);
    }

    SilentProgress progress;
    QString error;
    // Without groups, so the dataset relates sheets directly to items.
    QVERIFY(!exportWorkbook(tpl, priceList(false, demoItems()), out, progress, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // Progress must be hidden again even though the export failed.
    QVERIFY(!progress.visible);
    if (kind == u"folder") {
        QVERIFY(!QFileInfo::exists(out));
    } else {
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);  // the earlier file untouched
    }
    // No temporary file left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".*.xlsx.*")}, QDir::Files | QDir::Hidden), QStringList());
}

void TestWorkbookExport::cancelLeavesNoFile()
{
    // 5000 items, enough for several progress polls; all are on sheet 1 with group 0, since the
    // ungrouped dataset ignores the group.
    QList<Item> items;
    for (int i = 0; i < 5000; ++i)
        items.append({1, 0, QStringLiteral("Položka %1").arg(i), QStringLiteral("K%1").arg(i), QString(), double(i), i * 1.21});
    const QString out = m_dir.filePath(QStringLiteral("cancelled.xlsx"));
    // Cancellation is requested on the fourth poll, partway through the items.
    CancelAfter progress(3);
    QString error;
    QVERIFY(!exportWorkbook(kTemplates + QStringLiteral("_CEN.xlsx"), priceList(false, items), out, progress, &error));
    // Cancellation has its own exact message, unlike the substring checks used for the other
    // failures.
    QCOMPARE(error, QStringLiteral("export byl přerušen"));
    QVERIFY(!QFileInfo::exists(out));
    // Neither the output nor any hidden file starting with ".cancelled" may remain.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".cancelled*")}, QDir::Files | QDir::Hidden), QStringList());
}

void TestWorkbookExport::manyItemsKeepTheirOrder()
{
    // Enough rows that libxlsxwriter writes them out as it goes; merged note rows repeat with them.
    QList<Item> items;
    // i / 1500 puts items 0–1499 on sheet 1 and 1500–2999 on sheet 2; every third item (0, 3, …,
    // 2997) has a note, 1000 notes in all.
    for (int i = 0; i < 3000; ++i)
        items.append({1 + i / 1500, 0, QStringLiteral("Položka %1").arg(i), QStringLiteral("K%1").arg(i),
                      i % 3 == 0 ? QStringLiteral("Poznámka %1").arg(i) : QString(), double(i), i * 1.21});
    const QString out = m_dir.filePath(QStringLiteral("many.xlsx"));
    SilentProgress progress;
    QString error;
    QVERIFY2(exportWorkbook(kTemplates + QStringLiteral("_CENP.xlsx"), priceList(false, items), out, progress, &error),
             qPrintable(error));
    // A completed export must report 100 percent.
    QCOMPARE(progress.percent, 100);
    const ReadBack wb = readBack(out);
    QVERIFY2(wb.error.isEmpty(), qPrintable(wb.error));
    const QStringList rows = wb.rowTexts();
    // Item 0 has both prices 0 (0 × 1.21), printed as "0".
    const int first = int(rows.indexOf(QStringLiteral("K0 | Položka 0 | 0 | 0")));
    QVERIFY(first > 0);
    // Item 0's note row follows it directly, and item 1, which has no note, comes straight after.
    QCOMPARE(rows.value(first + 1), QStringLiteral("Poznámka 0"));
    QCOMPARE(rows.value(first + 2), QStringLiteral("K1 | Položka 1 | 1 | 1.21"));
    // 2999 is not a multiple of 3, so the last item has no note and its row is the sheet's last.
    QCOMPARE(rows.last(), QStringLiteral("K2999 | Položka 2999 | 2999 | %1").arg(QString::number(2999 * 1.21, 'g', 15)));
    // The sheet-2 heading appears once, even though 1500 items follow it.
    QCOMPARE(rows.count(QStringLiteral("Služby")), 1);
    // Every note row is merged across the description and the prices.
    const QJsonArray merged = wb.sheet().value(QStringLiteral("merged")).toArray();
    int noteMerges = 0;
    // Merges starting in column B are counted as note rows, and there must be one per note: 1000.
    for (const QJsonValue m : merged)
        if (m.toString().startsWith(QLatin1Char('B')))
            ++noteMerges;
    QCOMPARE(noteMerges, 1000);
}

// Runs the test class without creating a GUI application object.
QTEST_GUILESS_MAIN(TestWorkbookExport)
#include "tst_workbookexport.moc"
