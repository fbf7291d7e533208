// The report data files: the exact text of the DataSet layout, value formats, escaping, pictures,
// relations, and what the runner reads back.
#include "efrprint/DataSetReader.h"
#include "output/DotNetDataSet.h"
#include "output/ReportTables.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace output;

Q_DECLARE_METATYPE(output::ColumnType)

namespace {

// Reads the whole text with a stream reader and reports whether it is well-formed XML. The
// optional error receives the reader's message, which is empty when nothing went wrong.
bool wellFormed(const QString &xml, QString *error = nullptr)
{
    QXmlStreamReader r(xml);
    // The reader only notices malformed content once it reaches it, so the loop must run to the
    // end before hasError means anything.
    while (!r.atEnd())
        r.readNext();
    if (error)
        *error = r.errorString();
    return !r.hasError();
}

// Builds the bytes of a w×h PNG filled with one half-transparent red. pictures() uses it to check
// the stored size and how transparency is flattened.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // Alpha 128 leaves every pixel half transparent, so the colour written later shows what
    // background it was laid on.
    image.fill(QColor(200, 30, 30, 128));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    // The format string selects the PNG writer. The encoded file lands in the byte array behind
    // the buffer.
    image.save(&b, "PNG");
    return bytes;
}

} // namespace

// Each private slot is one QtTest case. A slot ending in _data supplies rows for the slot of the
// same name without the suffix.
class TestReportData : public QObject
{
    Q_OBJECT

private slots:
    void systemDataFileByteForByte();
    void valueFormats_data();
    void valueFormats();
    void escapingKeepsTheFileWellFormed();
    void pictures();
    void emptyTableAndRelations();
    void saveFailureText();
};

// Checks the saved system data set against the exact expected bytes. This includes CRLF line ends,
// the escaped ampersand in the printer name, the UTF-8 form of non-ASCII text and the fixed schema
// text.
void TestReportData::systemDataFileByteForByte()
{
    RunSettings r;
    r.printerName = QStringLiteral("Kancelář & sklad");
    r.pageFrom = 2;
    // A page-to value below 1 must come out as 1 in PageRangeTo, as the expected text shows.
    r.pageTo = 0;  // clamped to 1
    r.copies = 3;
    r.exportFile = QStringLiteral("/tmp/nabídka.pdf");
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
        "<SystemDataset>\r\n"
        "<xs:schema id=\"SystemDataset\" xmlns=\"\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">\r\n"
        "<xs:element name=\"SystemDataset\" msdata:IsDataSet=\"true\" msdata:UseCurrentLocale=\"true\">\r\n"
        "<xs:complexType>\r\n"
        "<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">\r\n"
        "<xs:element name=\"Info\">\r\n"
        "<xs:complexType>\r\n"
        "<xs:sequence>\r\n"
        "<xs:element name=\"OperationType\" msdata:Caption=\"OperationType\" type=\"xs:string\" minOccurs=\"0\" />\r\n"
        "<xs:element name=\"ReportFileName\" msdata:Caption=\"ReportFileName\" type=\"xs:string\" minOccurs=\"0\" />\r\n"
        "<xs:element name=\"PrinterName\" msdata:Caption=\"PrinterName\" type=\"xs:string\" minOccurs=\"0\" />\r\n"
        "<xs:element name=\"PageRangeFrom\" msdata:Caption=\"PageRangeFrom\" type=\"xs:int\" minOccurs=\"0\" />\r\n"
        "<xs:element name=\"PageRangeTo\" msdata:Caption=\"PageRangeTo\" type=\"xs:int\" minOccurs=\"0\" />\r\n"
        "<xs:element name=\"PageCopies\" msdata:Caption=\"PageCopies\" type=\"xs:int\" minOccurs=\"0\" />\r\n"
        "<xs:element name=\"ExportFileName\" msdata:Caption=\"ExportFileName\" type=\"xs:string\" minOccurs=\"0\" />\r\n"
        "</xs:sequence>\r\n"
        "</xs:complexType>\r\n"
        "</xs:element>\r\n"
        "</xs:choice>\r\n"
        "</xs:complexType>\r\n"
        "</xs:element>\r\n"
        "</xs:schema>\r\n"
        "<Info>\r\n"
        "<OperationType>PDFEXPORT</OperationType>\r\n"
        "<ReportFileName>/data/PRINT/_NABKSP.frx</ReportFileName>\r\n"
        "<PrinterName>Kancelář &amp; sklad</PrinterName>\r\n"
        "<PageRangeFrom>2</PageRangeFrom>\r\n"
        "<PageRangeTo>1</PageRangeTo>\r\n"
        "<PageCopies>3</PageCopies>\r\n"
        "<ExportFileName>/tmp/nabídka.pdf</ExportFileName>\r\n"
        "</Info>\r\n"
        "</SystemDataset>\r\n");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("{SYSTEM}"));
    DotNetDataSet ds = systemDataSet(Operation::PdfExport, QStringLiteral("/data/PRINT/_NABKSP.frx"), r);
    // The save must succeed before the file's bytes are read back and compared.
    QVERIFY(ds.save(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Comparing with the UTF-8 bytes of the expected text fixes the file encoding, with no
    // byte-order mark or other extra bytes.
    QCOMPARE(f.readAll(), expected.toUtf8());

    // Without PDF export the export file stays empty.
    QVERIFY(systemDataSet(Operation::Print, QString(), r).text().contains(QLatin1String("<ExportFileName></ExportFileName>")));
}

// Each row gives a column type, an input value and the exact text valueText must return for that
// pair.
void TestReportData::valueFormats_data()
{
    QTest::addColumn<ColumnType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    const auto row = [](const char *name, ColumnType t, const QVariant &v, const char *text) {
        QTest::newRow(name) << t << v << QString::fromUtf8(text);
    };
    row("float zero", ColumnType::Float, 0.0, "0");
    // Negative zero must be written without a sign, the same as plain zero.
    row("float negative zero", ColumnType::Float, -0.0, "0");
    row("float whole", ColumnType::Float, 192791.0, "192791");
    row("float no trailing zeros", ColumnType::Float, 1234.5, "1234.5");
    // The difference is not exactly 0.47 in binary. At most 15 significant digits are written, so
    // the error shows as 0.470000000000027.
    row("float difference of sums", ColumnType::Float, 1235.0 - 1234.53, "0.470000000000027");
    // 2/3 at 15 significant digits rounds the last digit up, giving 0.666666666666667.
    row("float 15 digits", ColumnType::Float, 2.0 / 3.0, "0.666666666666667");
    row("float smallest fixed", ColumnType::Float, 0.0001, "0.0001");
    // Below 0.0001 the text switches to exponent form with a capital E and no padded exponent:
    // 0.0000015 becomes 1.5E-6.
    row("float small exponent", ColumnType::Float, 0.0000015, "1.5E-6");
    row("float large exponent", ColumnType::Float, 1e20, "1E20");
    // Fifteen digits still fit in fixed notation; 1e20 in the row above needs the exponent form.
    row("float below 1E15 fixed", ColumnType::Float, 123456789012345.0, "123456789012345");
    row("float negative", ColumnType::Float, -0.2, "-0.2");
    // A null float, like the null integer and boolean rows, writes 0 rather than an empty text.
    row("float null", ColumnType::Float, QVariant(), "0");
    // Currency rounds to four decimals, so 1.23456 becomes 1.2346.
    row("currency rounded to 4 places", ColumnType::Currency, 1.23456, "1.2346");
    // A value just above the 32-bit range must be kept whole, so the Int column carries 64-bit
    // values.
    row("integer", ColumnType::Int, qint64(4294967296), "4294967296");
    row("integer null", ColumnType::Int, QVariant(), "0");
    row("short", ColumnType::Short, -12, "-12");
    row("boolean true", ColumnType::Boolean, true, "1");
    row("boolean false", ColumnType::Boolean, false, "0");
    row("boolean null", ColumnType::Boolean, QVariant(), "0");
    row("date", ColumnType::Date, QDate(2024, 3, 5), "2024-03-05");
    // This date is written exactly like a null date, so it counts as "no date".
    row("date zero", ColumnType::Date, QDate(1899, 12, 30), "0001-01-01T00:00:00");
    row("date null", ColumnType::Date, QVariant(), "0001-01-01T00:00:00");
    // A time alone is written on the same fixed first day that null dates use, with the T
    // separator before the clock.
    row("time", ColumnType::Time, QTime(7, 5, 9), "0001-01-01T07:05:09");
    row("date-time", ColumnType::DateTime, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)), "2024-03-05T14:30:00");
    row("date-time null", ColumnType::DateTime, QVariant(), "0001-01-01T00:00:00");
    row("string null", ColumnType::String, QVariant(), "");
    // Memo text keeps its CR LF pair unchanged.
    row("memo keeps line breaks", ColumnType::Memo, QStringLiteral("a\r\nb"), "a\r\nb");
}

void TestReportData::valueFormats()
{
    QFETCH(ColumnType, type);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // Only the type matters to valueText here; the name, zero width and empty caption are fillers.
    // The result is optional, so the comparison also fails when no text is returned.
    QCOMPARE(valueText(Column{QStringLiteral("X"), type, 0, {}}, value), std::optional<QString>(text));
}

// Writes a value with every XML special character and every control character below 0x20. It then
// checks the escaping, the cut to the column width, and what the runner's reader gets back.
void TestReportData::escapingKeepsTheFileWellFormed()
{
    QString nasty = QStringLiteral("Stavby Hrubeš & Kolář <s.r.o.> \"A\" 'B'");
    // The loop adds NUL, tab, LF and CR together with all the other control characters.
    for (ushort c = 0; c < 0x20; ++c)
        nasty += QChar(c);

    DataTable t;
    t.name = QStringLiteral("mtTest");
    // Width 0 on Nazev leaves its value uncut, while width 5 on Kratky cuts the eight letters to
    // five. The caption holds & and < to test escaping inside an attribute.
    t.columns = {{QStringLiteral("Nazev"), ColumnType::String, 0, QStringLiteral("Název & <popis>")},
                 {QStringLiteral("Kratky"), ColumnType::String, 5, {}}};
    t.addRow({{QStringLiteral("Nazev"), nasty}, {QStringLiteral("Kratky"), QStringLiteral("ABCDEFGH")}});
    DotNetDataSet ds(QStringLiteral("ReportDataset"));
    ds.addTable(t);
    const QString text = ds.text();

    QString error;
    QVERIFY2(wellFormed(text, &error), qPrintable(error));
    // All five XML special characters become entities in element text, the apostrophe and quote
    // included.
    QVERIFY(text.contains(QStringLiteral("Stavby Hrubeš &amp; Kolář &lt;s.r.o.&gt; &quot;A&quot; &apos;B&apos;")));
    QVERIFY(text.contains(QStringLiteral("msdata:Caption=\"Název &amp; &lt;popis&gt;\"")));
    QVERIFY(text.contains(QStringLiteral("<Kratky>ABCDE</Kratky>")));

    // The runner reads back what was written: control characters other than tab, CR and LF are
    // blanks, the text is cut to the column width.
    QTemporaryDir dir;
    QVERIFY(ds.save(dir.filePath(QStringLiteral("data"))));
    // The result is tested as a truth value and then dereferenced. An empty result means the read
    // failed, and error holds the reason.
    const auto read = efrprint::readDataSet(dir.filePath(QStringLiteral("data")), &error);
    QVERIFY2(read, qPrintable(error));
    QString expected = QStringLiteral("Stavby Hrubeš & Kolář <s.r.o.> \"A\" 'B'");
    // Builds the expected read-back: tab is kept, LF and CR each become LF, and every other
    // control character becomes a space.
    for (ushort c = 0; c < 0x20; ++c)  // a lone CR is read as a line feed
        expected += c == '\t' ? QChar(u'\t') : c == '\n' || c == '\r' ? QChar(u'\n') : QChar(u' ');
    // table() gives null when no table of that name was read, which the next check catches before
    // any dereference.
    const efrprint::DataTableData *rt = read->table(QStringLiteral("mtTest"));
    QVERIFY(rt);
    // The caption comes back with its entities turned back into & and <.
    QCOMPARE(rt->columns.first().caption, QStringLiteral("Název & <popis>"));
    QCOMPARE(rt->rows.first().value(QStringLiteral("Kratky")), QStringLiteral("ABCDE"));
    QCOMPARE(rt->rows.first().value(QStringLiteral("Nazev")), expected);
}

// Three rows cover a real picture, an empty byte array and bytes that are not an image.
void TestReportData::pictures()
{
    DataTable t;
    t.name = QStringLiteral("mtHlavickaNab");
    t.columns = {{QStringLiteral("Doklad"), ColumnType::String, 10, {}},
                 {QStringLiteral("Logo"), ColumnType::Picture, 0, QStringLiteral("Dodavatel - Logo")}};
    t.addRow({{QStringLiteral("Doklad"), QStringLiteral("A")}, {QStringLiteral("Logo"), png(30, 20)}});
    t.addRow({{QStringLiteral("Doklad"), QStringLiteral("B")}, {QStringLiteral("Logo"), QByteArray()}});
    t.addRow({{QStringLiteral("Doklad"), QStringLiteral("C")}, {QStringLiteral("Logo"), QByteArray("no picture")}});
    DotNetDataSet ds(QStringLiteral("ReportDataset"));
    ds.addTable(t);
    const QString text = ds.text();

    // The schema declares the column; only the row with a picture has its element.
    QVERIFY(text.contains(QStringLiteral("<xs:element name=\"Logo\" msdata:Caption=\"Dodavatel - Logo\" type=\"xs:base64Binary\" minOccurs=\"0\" />")));
    // Only row A has a Logo element. The empty array and the undecodable bytes both leave the
    // element out, while the schema still declares the column.
    QCOMPARE(text.count(QStringLiteral("<Logo>")), 1);
    // 6 is the length of "<Logo>", so start points at the first base64 character.
    const qsizetype start = text.indexOf(QStringLiteral("<Logo>")) + 6;
    // The picture is stored as BMP, whatever format it arrived in; a BMP file begins with "BM".
    const QByteArray bmp = QByteArray::fromBase64(text.mid(start, text.indexOf(QStringLiteral("</Logo>")) - start).toLatin1());
    QVERIFY(bmp.startsWith("BM"));
    QImage image;
    QVERIFY(image.loadFromData(bmp, "BMP"));
    QCOMPARE(image.size(), QSize(30, 20));
    // Transparent parts are laid on white, not black.
    QVERIFY(qRed(image.pixel(0, 0)) > 200 && qGreen(image.pixel(0, 0)) > 100);
}

// Two tables with no rows and two relations over the same parent and child columns.
void TestReportData::emptyTableAndRelations()
{
    // Brace order is name, columns, rows; the empty last brace leaves the table without rows.
    DataTable groups{QStringLiteral("mtTiskSkupiny"), {{QStringLiteral("ID"), ColumnType::Int, 0, {}}}, {}};
    DataTable items{QStringLiteral("mtTiskZasoby"), {{QStringLiteral("Skupina"), ColumnType::Int, 0, {}}}, {}};
    DotNetDataSet ds(QStringLiteral("ReportDataset"));
    ds.addTable(groups);
    ds.addTable(items);
    ds.addRelation(QStringLiteral("Skupiny_Zasoby"), QStringLiteral("mtTiskSkupiny"), QStringLiteral("ID"),
                   QStringLiteral("mtTiskZasoby"), QStringLiteral("Skupina"));
    ds.addRelation(QStringLiteral("Skupiny_Dalsi"), QStringLiteral("mtTiskSkupiny"), QStringLiteral("ID"),
                   QStringLiteral("mtTiskZasoby"), QStringLiteral("Skupina"));
    const QString text = ds.text();
    QVERIFY(wellFormed(text));
    QVERIFY(text.contains(QStringLiteral("<xs:element name=\"mtTiskSkupiny\">")));
    // A table without rows is declared in the schema but writes no row element.
    QVERIFY(!text.contains(QStringLiteral("<mtTiskSkupiny>")));
    // Both relations use the same parent column, so one unique constraint C1 is written and both
    // keyrefs refer to it.
    QCOMPARE(text.count(QStringLiteral("<xs:unique ")), 1);
    QVERIFY(text.contains(QStringLiteral("<xs:unique name=\"C1\">\r\n<xs:selector xpath=\".//mtTiskSkupiny\" />\r\n"
                                         "<xs:field xpath=\"ID\" />\r\n</xs:unique>")));
    QVERIFY(text.contains(QStringLiteral("<xs:keyref name=\"Skupiny_Zasoby\" refer=\"C1\">\r\n"
                                         "<xs:selector xpath=\".//mtTiskZasoby\" />\r\n<xs:field xpath=\"Skupina\" />\r\n</xs:keyref>")));
    QVERIFY(text.contains(QStringLiteral("<xs:keyref name=\"Skupiny_Dalsi\" refer=\"C1\">")));
    // The keys stand after the choice, inside the data set's element.
    QVERIFY(text.indexOf(QStringLiteral("</xs:choice>")) < text.indexOf(QStringLiteral("<xs:unique")));
}

// Saving into a folder that does not exist must fail and leave an error text naming the path.
void TestReportData::saveFailureText()
{
    DotNetDataSet ds(QStringLiteral("ReportDataset"));
    const QString path = QStringLiteral("/nonexistent-folder/{A}");
    QVERIFY(!ds.save(path));
    QVERIFY(ds.errorText().startsWith(QStringLiteral("Při ukládání souboru /nonexistent-folder/{A} došlo k chybě. ")));
    // The fixed words around the path take 37 characters, so requiring more than path plus 40
    // means at least four characters of reason follow them.
    QVERIFY(ds.errorText().size() > path.size() + 40);
}

QTEST_MAIN(TestReportData)
#include "tst_reportdata.moc"
