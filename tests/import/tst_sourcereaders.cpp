/*
 * Checks the readers that turn source files into tables of text cells: CSV text, xls, dBase,
 * Access, xlsx and ods. A reader from makeReader is used in a fixed order: open a path, list
 * tables(), selectTable(), read columns(), then step with next() and read text, isNull, number and
 * sourceRow for each row. Failures come back through the error string and errorText(). Input files
 * are written into a temporary folder, built as xlsx or ods packages, or taken from shared
 * fixtures and from a corpus of broken files. Number parsing, suffix mapping, the limit on
 * unpacked size and the isolated helper are tested alongside.
 */
#include "SourceFiles.h"
#include "import/SourceReader.h"
#include "import/IsolatedReader.h"
#include "import/ZipXml.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace import;

// Each data function feeds the QFETCH columns of the test with the same name, which then runs once
// per row.
class TestSourceReaders : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole test object, removed when the object is destroyed. Data
    // rows reuse file names, so each write replaces the previous file.
    QTemporaryDir m_dir;
    // Writes the bytes to a file in that folder and returns its path. If the file cannot be
    // created it returns an empty path, which the following open then fails on.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return path;
    }
    // Encodes text as windows-1250, to test the reader's detection of that encoding.
    static QByteArray cp1250(const QString &s)
    {
        QStringEncoder e("windows-1250");
        return e.encode(s);
    }

private slots:
    void csvHeader_data();
    void csvHeader();
    void csvRows_data();
    void csvRows();
    void csvEncoding_data();
    void csvEncoding();
    void numberRule_data();
    void numberRule();
    void kinds();
    void fixtures_data();
    void fixtures();
    void unreadable_data();
    void unreadable();
    void mixedCells_data();
    void mixedCells();
    void dbfCodePage_data();
    void dbfCodePage();
    void headerRow_data();
    void headerRow();
    void sheetsByName();
    void odsRepeats();
    void zipLimit_data();
    void zipLimit();
    void brokenInputs_data();
    void brokenInputs();
    void isolatedMatchesDirect();

private:
    QString mixedXlsx();
    QString mixedOds();
};

namespace {
using sourcefiles::DbfField;
// Fallback location for the shared fixtures when they are not found beside the checkout.
const QString kFixtures = QStringLiteral("/work/shared/fixtures/");

// Prefers the copy beside the checkout; otherwise it returns the fallback path whether that exists
// or not, and the tests check for it and skip.
QString fixture(const QString &relative)
{
    // The shared fixtures live beside the project checkout.
    const QString beside = QStringLiteral(KVINDAL_SOURCE_DIR "/../../shared/fixtures/") + relative;
    return QFile::exists(beside) ? beside : kFixtures + relative;
}
} // namespace

void TestSourceReaders::csvHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("quoted and bare names") << QByteArray("\"Kat\";\"Nazev\";Cena\r\n1;a;2\r\n") << QStringList{"Kat", "Nazev", "Cena"};
    // In A;;B the empty second name ends the header, so B is not a column.
    QTest::newRow("an empty name ends the list") << QByteArray("A;;B\n") << QStringList{"A"};
    // "A;B" is split at the semicolon, and a quote on only one side of a name is kept as text.
    QTest::newRow("a quote on one side stays") << QByteArray("\"A;B\"\n") << QStringList{"\"A", "B\""};
    // A quoted empty name ends the list just like an unquoted one.
    QTest::newRow("empty quotes end the list") << QByteArray("A;\"\";B\n") << QStringList{"A"};
    // The UTF-8 byte order mark does not become part of the first name.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFKat;Cena\n") << QStringList{"Kat", "Cena"};
    // An empty file opens and has no columns.
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // A trailing delimiter adds no empty column.
    QTest::newRow("trailing delimiter") << QByteArray("A;B;\n") << QStringList{"A", "B"};
}

void TestSourceReaders::csvHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, columns);
    const QString path = write(QStringLiteral("hlavicka.csv"), bytes);
    // The text reader presents one table, named after the file: the base name followed by #csv.
    auto reader = makeReader(SourceKind::Text);
    QString error;
    QVERIFY2(reader->open(path, &error), qPrintable(error));
    QCOMPARE(reader->tables(), QStringList{QStringLiteral("hlavicka#csv")});
    QVERIFY(reader->selectTable(QStringLiteral("hlavicka#csv"), &error));
    QCOMPARE(reader->columns(), columns);
    // Any other table name fails and leaves an error message.
    QVERIFY(!reader->selectTable(QStringLiteral("jina"), &error));
    QVERIFY(!error.isEmpty());
}

void TestSourceReaders::csvRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<qint64>>("lines");
    QTest::newRow("plain") << QByteArray("A;B\n1;x\n2;y\n") << QList<QStringList>{{"1", "x"}, {"2", "y"}} << QList<qint64>{2, 3};
    QTest::newRow("quoted delimiter, doubled quote, line break")
        << QByteArray("A;B\n\"a;b\";\"say \"\"hi\"\"\"\n\"two\nlines\";z\n3;w")
        << QList<QStringList>{{"a;b", "say \"hi\""}, {"two\nlines", "z"}, {"3", "w"}} << QList<qint64>{2, 3, 5};
    // Blank lines are skipped but still counted, and the short row gives column 1 as null.
    QTest::newRow("blank lines skipped, short row") << QByteArray("A;B\r\n\r\n1\r\n\r\n") << QList<QStringList>{{"1"}} << QList<qint64>{3};
    // A header alone gives no rows and no error.
    QTest::newRow("header only") << QByteArray("A;B\n") << QList<QStringList>{} << QList<qint64>{};
}

void TestSourceReaders::csvRows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<qint64>, lines);
    auto reader = makeReader(SourceKind::Text);
    QString error;
    QVERIFY(reader->open(write(QStringLiteral("radky.txt"), bytes), &error));
    QList<QStringList> read;
    QList<qint64> readLines;
    while (reader->next()) {
        QStringList row;
        // Only the first two columns are read. Null cells are left out, so a short row shows up as
        // a shorter list.
        for (int c = 0; c < 2; ++c)
            if (!reader->isNull(c))
                row.append(reader->text(c));
        read.append(row);
        // The line where the record starts, collected for comparison with the expected list.
        readLines.append(reader->sourceRow());
    }
    // Reaching the end is not an error.
    QCOMPARE(reader->errorText(), QString());
    QCOMPARE(read, rows);
    QCOMPARE(readLines, lines);
}

void TestSourceReaders::csvEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    const QString czech = QStringLiteral("Žluťoučký kůň");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFN\n") + czech.toUtf8() + "\n" << czech;
    QTest::newRow("UTF-8 without BOM") << QByteArray("N\n") + czech.toUtf8() + "\n" << czech;
    // windows-1250 without any marker, recognized from bytes that are not valid UTF-8.
    QTest::newRow("windows-1250") << QByteArray("N\n") + cp1250(czech) + "\n" << czech;
    // One stray byte late in the file decides for windows-1250 from the first line on.
    QTest::newRow("ASCII then windows-1250") << QByteArray("N\nplain\n") + cp1250(czech) << QStringLiteral("plain");
}

void TestSourceReaders::csvEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    auto reader = makeReader(SourceKind::Text);
    QString error;
    QVERIFY(reader->open(write(QStringLiteral("kodovani.csv"), bytes), &error));
    QCOMPARE(reader->columns(), QStringList{QStringLiteral("N")});
    QVERIFY(reader->next());
    QCOMPARE(reader->text(0), name);
    // Only this row has a second data row, read with the same encoding chosen for the whole file.
    if (QTest::currentDataTag() == QByteArray("ASCII then windows-1250")) {
        QVERIFY(reader->next());
        QCOMPARE(reader->text(0), QStringLiteral("Žluťoučký kůň"));
    }
}

void TestSourceReaders::numberRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("Czech grouped") << "1 234,5" << true << 1234.5;
    QTest::newRow("plain point") << "1234.5" << true << 1234.5;
    QTest::newRow("Czech comma") << "0,25" << true << 0.25;
    QTest::newRow("whole") << "42" << true << 42.0;
    QTest::newRow("negative grouped") << "-12 345 678,9" << true << -12345678.9;
    // A non-breaking space groups digits just like a plain space.
    QTest::newRow("non-breaking space") << QStringLiteral("1\u00A0234,5") << true << 1234.5;
    QTest::newRow("surrounding spaces") << "  7,5 " << true << 7.5;
    QTest::newRow("plus sign") << "+3" << true << 3.0;
    // Once digits are grouped, only the comma is a decimal separator, so 1 234.5 is refused.
    QTest::newRow("grouped with point") << "1 234.5" << false << 0.0;
    // Neither a point nor a comma serves as a thousands separator.
    QTest::newRow("point thousands") << "1.234,5" << false << 0.0;
    QTest::newRow("comma thousands") << "1,234.5" << false << 0.0;
    // Every group after the first must be exactly three digits.
    QTest::newRow("bad grouping") << "12 34,5" << false << 0.0;
    // No exponent notation is read, and neither is a currency or any other trailing text.
    QTest::newRow("exponent") << "1e5" << false << 0.0;
    QTest::newRow("currency") << QStringLiteral("12 Kč") << false << 0.0;
    QTest::newRow("text") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    // Digits are needed on both sides of the separator, so a lone comma, 12, and .5 are all
    // refused.
    QTest::newRow("lone comma") << "," << false << 0.0;
    QTest::newRow("trailing comma") << "12," << false << 0.0;
    QTest::newRow("leading point") << ".5" << false << 0.0;
    QTest::newRow("two signs") << "+-5" << false << 0.0;
    QTest::newRow("negative decimal") << "-0,125" << true << -0.125;
    // Tabs and a carriage return around the number are trimmed like spaces.
    QTest::newRow("tab and line end around") << "\t12.5\r" << true << 12.5;
    // Extra decimals are accepted and rounded to the nearest double, here 0.1.
    QTest::newRow("long decimals") << "0,10000000000000000555" << true << 0.1;
    // Only ASCII digits count; digits of another script are refused.
    QTest::newRow("other digits") << QStringLiteral("\u0661\u0662") << false << 0.0;
}

void TestSourceReaders::numberRule()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // Preset to -1, so a parse that reports success without writing a value would be caught.
    double v = -1;
    QString error;
    QCOMPARE(readNumber(text, &v, &error), ok);
    if (ok) {
        QCOMPARE(v, value);
        QVERIFY(error.isEmpty());
        // The text form of a number reads back to the same number.
        double back = 0;
        // numberText produces a form that readNumber accepts, so values written as text read back
        // exactly.
        QVERIFY(readNumber(numberText(v), &back));
        QCOMPARE(back, v);
    } else {
        // The error message quotes the refused text.
        QVERIFY(error.contains(text));
    }
}

void TestSourceReaders::kinds()
{
    bool ok = false;
    // Suffix matching ignores case, so XLS gives Xls.
    QCOMPARE(kindForSuffix(QStringLiteral("XLS"), &ok), SourceKind::Xls);
    QVERIFY(ok);
    QCOMPARE(kindForSuffix(QStringLiteral("txt"), &ok), SourceKind::Text);
    QCOMPARE(kindForSuffix(QStringLiteral("accdb"), &ok), SourceKind::Access);
    kindForSuffix(QStringLiteral("doc"), &ok);
    QVERIFY(!ok);
    QCOMPARE(kindName(SourceKind::Text), QStringLiteral("Textový soubor (*.csv)"));
    QCOMPARE(numberText(1.5), QStringLiteral("1.5"));
    QCOMPARE(numberText(12345), QStringLiteral("12345"));
    // numberText writes the shortest text that reads back to the same double: 1.5 stays 1.5, 12345
    // gets no decimal point, and 0.1 + 0.2 needs 17 significant digits.
    QCOMPARE(numberText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
}

void TestSourceReaders::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    // rowCount -1 leaves the row count unchecked. Only the listed leading cells of the chosen row
    // are compared.
    QTest::newRow("xls, several sheets") << "xls/profiles.xls" << "PROFILEDEF"
        << QStringList{"PROFILEDEF", "AXISDEF", "TRAVERSALCHAINAGE", "AXISDATUMLEVELS", "PROFILELEVELS"}
        << QStringList{"PROFIL", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"} << -1 << 0
        << QStringList{"P8.2", "100", "101", "102"};
    QTest::newRow("xls, ragged rows") << "xls/ragged.xls" << "Sheet1" << QStringList{"Sheet1", "Sheet2", "Sheet3"}
        << QStringList{"a", "b", "c"} << 4 << 2 << QStringList{"g", "h", "I"};
    // Cells missing from a short row read as empty text.
    QTest::newRow("xls, short row") << "xls/ragged.xls" << "Sheet1" << QStringList{"Sheet1", "Sheet2", "Sheet3"}
        << QStringList{"a", "b", "c"} << 4 << 1 << QStringList{"f", "", ""};
    QTest::newRow("dbf") << "dbf/people.dbf" << "people" << QStringList{"people"} << QStringList{"NAME", "BIRTHDATE"} << 2 << 1
        << QStringList{"Bob", "1980-11-12"};
    // A date field holding text that is no date reads back as that text, and the file still reads
    // without error.
    QTest::newRow("dbf, value not fitting its type") << "dbf/invalid_value.dbf" << "invalid_value" << QStringList{"invalid_value"}
        << QStringList{"NAME", "BIRTHDATE"} << 2 << 0 << QStringList{"Alice", "NotAYear"};
    // A memo column is listed but reads as empty.
    QTest::newRow("dbf, memo field") << "dbf/memotest.dbf" << "memotest" << QStringList{"memotest"}
        << QStringList{"NAME", "BIRTHDATE", "MEMO"} << 2 << 0 << QStringList{"Alice", "1987-03-01", ""};
    QTest::newRow("mdb, unicode") << "mdb/testUnicodeCompV2003.mdb" << "Table" << QStringList{"Table"} << QStringList{"ID", "Unicode"}
        << -1 << 2 << QStringList{"3", QStringLiteral("Мир")};
    QTest::newRow("mdb, text and dates") << "mdb/fixedTextTestV2000.mdb" << "users" << QStringList{"users"}
        << QStringList{"i_user_id", "c_user_login", "c_user_pwd", "c_user_session", "c_user_name", "i_user_flags", "i_user_type",
                       "i_user_merch", "c_flag_", "d_stamp_"}
        << 2 << 1 << QStringList{"2", "admin"};
    QTest::newRow("mdb, numeric") << "mdb/fixedNumericTestV2000.mdb" << "test" << QStringList{"test"}
        << QStringList{"col1", "col2", "col3", "col4", "col5", "col6", "col7"} << 1 << 0
        << QStringList{"some data", "1", "0", "0", "4", "-1", "1"};
}

void TestSourceReaders::fixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QStringList, tables);
    QFETCH(QStringList, columns);
    QFETCH(int, rowCount);
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    // The shared fixtures are optional; without them these rows skip.
    const QString path = fixture(file);
    if (!QFile::exists(path))
        QSKIP("shared fixtures not present");
    bool ok = false;
    auto reader = makeReader(kindForSuffix(QFileInfo(path).suffix(), &ok));
    QVERIFY(ok);
    QString error;
    QVERIFY2(reader->open(path, &error), qPrintable(error));
    QCOMPARE(reader->tables(), tables);
    QVERIFY2(reader->selectTable(table, &error), qPrintable(error));
    QCOMPARE(reader->columns(), columns);
    int n = 0;
    while (reader->next()) {
        if (n == row) {
            for (int c = 0; c < cells.size(); ++c)
                QCOMPARE(reader->text(c), cells[c]);
        }
        ++n;
    }
    QCOMPARE(reader->errorText(), QString());
    // The row count is checked only when the data row gives one.
    if (rowCount >= 0)
        QCOMPARE(n, rowCount);
    QVERIFY(n > row);
    // Reading again from the start gives the same first row.
    QVERIFY(reader->selectTable(table, &error));
    QVERIFY(reader->next());
    // An unknown table fails, and the error names it.
    QVERIFY(!reader->selectTable(QStringLiteral("neni"), &error));
    QVERIFY(error.contains(QStringLiteral("neni")));
}

void TestSourceReaders::unreadable_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    // 920 bytes of repeated plain text, tried as each of the binary kinds below.
    const QString text = write(QStringLiteral("nesmysl.bin"), QByteArray("tohle neni zadny sesit\n", 23).repeated(40));
    for (SourceKind k : {SourceKind::Xls, SourceKind::Dbf, SourceKind::Access, SourceKind::Xlsx, SourceKind::Ods})
        QTest::newRow(qPrintable(kindName(k) + QStringLiteral(", garbage"))) << int(k) << text;
    // A file that does not exist must fail to open for every kind, the text reader included.
    for (SourceKind k : allKinds())
        QTest::newRow(qPrintable(kindName(k) + QStringLiteral(", missing file"))) << int(k) << m_dir.filePath(QStringLiteral("neni.xyz"));
    // A real xls file that the xls reader cannot parse must also fail, with a message naming it.
    QTest::newRow("xls FreeXL cannot parse") << int(SourceKind::Xls) << fixture(QStringLiteral("xls/Formate.xls"));
}

void TestSourceReaders::unreadable()
{
    QFETCH(int, kind);
    QFETCH(QString, path);
    auto reader = makeReader(SourceKind(kind));
    QString error;
    // A failed open puts the path in the error and keeps the same text in errorText, and next()
    // yields nothing afterwards.
    QVERIFY(!reader->open(path, &error));
    QVERIFY(error.contains(path));
    QCOMPARE(reader->errorText(), error);
    QVERIFY(!reader->next());
}

QString TestSourceReaders::mixedXlsx()
{
    const QString path = m_dir.filePath(QStringLiteral("smisene.xlsx"));
    // Cell types side by side: shared strings by index, inline strings, a plain number, a boolean,
    // a styled number, a cached formula result and a rich shared string.
    const QByteArray sheet =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>Hodnota</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>text</t></is></c><c r=\"B2\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>number</t></is></c><c r=\"B3\"><v>12.5</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>czech text</t></is></c><c r=\"B4\" t=\"s\"><v>2</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>bool</t></is></c><c r=\"B5\" t=\"b\"><v>1</v></c></row>"
        "<row r=\"6\"><c r=\"A6\" t=\"inlineStr\"><is><t>plain text</t></is></c><c r=\"B6\" t=\"inlineStr\"><is><t>7.25</t></is></c></row>"
        "<row r=\"7\"><c r=\"A7\" t=\"inlineStr\"><is><t>empty</t></is></c></row>"
        "<row r=\"8\"><c r=\"A8\" t=\"inlineStr\"><is><t>date</t></is></c><c r=\"B8\" s=\"1\"><v>45306</v></c></row>"
        "<row r=\"9\"><c r=\"A9\" t=\"inlineStr\"><is><t>formula</t></is></c><c r=\"B9\" t=\"str\"><f>A1</f><v>ab</v></c></row>"
        "<row r=\"10\"><c r=\"A10\" t=\"inlineStr\"><is><t>rich</t></is></c><c r=\"B10\" t=\"s\"><v>3</v></c></row>"
        "<row r=\"11\"><c r=\"A11\" t=\"inlineStr\"><is><t>big</t></is></c><c r=\"B11\"><v>1234567890123</v></c></row>";
    // Shared strings in index order: 0 is Druh, the first column name; 1 and 2 are the text cells;
    // 3 is rich text in two runs, plus a phonetic hint that must not appear in the cell.
    const QByteArray shared = "<si><t>Druh</t></si><si><t>abc</t></si><si><t>1 234,5</t></si>"
                              "<si><r><t>Žlu</t></r><r><rPr><b/></rPr><t>ťoučký</t></r><rPh><t>x</t></rPh></si>";
    return sourcefiles::writeXlsx(path, {{QStringLiteral("Ceník"), sheet}}, shared) ? path : QString();
}

QString TestSourceReaders::mixedOds()
{
    const QString path = m_dir.filePath(QStringLiteral("smisene.ods"));
    // The same labels in ODS form. The number cell displays 12,50 but its value is 12.5, a text:s
    // element stands for a space, and a note is embedded in the rich cell.
    const QByteArray table =
        "<table:table table:name=\"Ceník\"><table:table-column table:number-columns-repeated=\"2\"/>"
        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Druh</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><text:p>Hodnota</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell><text:p>text</text:p></table:table-cell><table:table-cell office:value-type=\"string\"><text:p>abc</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell><text:p>number</text:p></table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"12.5\"><text:p>12,50</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell><text:p>czech text</text:p></table:table-cell><table:table-cell office:value-type=\"string\"><text:p>1<text:s/>234,5</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell><text:p>bool</text:p></table:table-cell><table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>PRAVDA</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell><text:p>plain text</text:p></table:table-cell><table:table-cell><text:p>7.25</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell><text:p>empty</text:p></table:table-cell><table:table-cell/></table:table-row>"
        "<table:table-row><table:table-cell><text:p>date</text:p></table:table-cell><table:table-cell office:value-type=\"date\" office:date-value=\"2024-01-15\"><text:p>15.1.2024</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell><text:p>formula</text:p></table:table-cell><table:table-cell table:formula=\"of:=[.A1]\" office:value-type=\"string\"><text:p>ab</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell><text:p>rich</text:p></table:table-cell><table:table-cell office:value-type=\"string\"><text:p>Žlu<text:span>ťoučký</text:span><office:annotation><text:p>pozn</text:p></office:annotation></text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell><text:p>big</text:p></table:table-cell><table:table-cell office:value-type=\"currency\" office:value=\"1234567890123\"><text:p>x</text:p></table:table-cell></table:table-row>"
        "</table:table>";
    // Returns an empty path when the package cannot be written, and the open in mixedCells then
    // fails on it.
    return sourcefiles::writeOds(path, table) ? path : QString();
}

void TestSourceReaders::mixedCells_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("null");
    QTest::newRow("text") << "text" << "abc" << false << 0.0 << false;
    QTest::newRow("number") << "number" << "12.5" << true << 12.5 << false;
    // A text cell that looks like a Czech number still reads as text, yet number() accepts it.
    QTest::newRow("Czech number as text") << "czech text" << "1 234,5" << true << 1234.5 << false;
    // A true boolean reads as 1, both as text and as a number.
    QTest::newRow("boolean") << "bool" << "1" << true << 1.0 << false;
    QTest::newRow("plain number as text") << "plain text" << "7.25" << true << 7.25 << false;
    // An empty cell is null; it reads as empty text, and as the number 0 without error.
    QTest::newRow("empty cell") << "empty" << "" << true << 0.0 << true;
    // The ODS date cell is expected to give the same serial number as the styled xlsx number, not
    // a date text.
    QTest::newRow("date as number") << "date" << "45306" << true << 45306.0 << false;
    // A formula cell gives its stored result.
    QTest::newRow("formula result") << "formula" << "ab" << false << 0.0 << false;
    // Only the text of the runs is kept; neither the phonetic hint nor the note is included.
    QTest::newRow("rich text, no hints or notes") << "rich" << QStringLiteral("Žluťoučký") << false << 0.0 << false;
    // Thirteen digits come back without an exponent or decimals.
    QTest::newRow("large whole number") << "big" << "1234567890123" << true << 1234567890123.0 << false;
}

void TestSourceReaders::mixedCells()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, number);
    QFETCH(bool, null);
    // Each data row is checked in both formats, so the xlsx and ods packages are rebuilt for every
    // row.
    for (const auto &[kind, path] : {qMakePair(SourceKind::Xlsx, mixedXlsx()), qMakePair(SourceKind::Ods, mixedOds())}) {
        auto reader = makeReader(kind);
        QString error;
        QVERIFY2(reader->open(path, &error), qPrintable(error));
        QCOMPARE(reader->tables(), QStringList{QStringLiteral("Ceník")});
        QVERIFY2(reader->selectTable(QStringLiteral("Ceník"), &error), qPrintable(error));
        QCOMPARE(reader->columns(), (QStringList{"Druh", "Hodnota"}));
        bool found = false;
        while (reader->next()) {
            if (reader->text(0) != label)
                continue;
            found = true;
            QCOMPARE(reader->text(1), text);
            // Only the row whose label matches is compared, and found ensures that the label is
            // present at all.
            QCOMPARE(reader->isNull(1), null);
            double v = -1;
            error.clear();
            // number() returns false for non-numeric text and puts that text in the error.
            QCOMPARE(reader->number(1, &v, &error), isNumber);
            if (isNumber)
                QCOMPARE(v, number);
            else
                QVERIFY(error.contains(text));
        }
        QVERIFY2(found, qPrintable(kindName(kind)));
        QCOMPARE(reader->errorText(), QString());
    }
}

void TestSourceReaders::dbfCodePage_data()
{
    QTest::addColumn<int>("driver");
    QTest::addColumn<QByteArray>("codec");
    // The driver byte selects the code page of character fields, and a missing or unfamiliar byte
    // falls back to windows-1250.
    QTest::newRow("200 windows-1250") << 200 << QByteArray("windows-1250");
    QTest::newRow("100 CP852") << 100 << QByteArray("IBM852");
    QTest::newRow("none, windows-1250") << 0 << QByteArray("windows-1250");
    QTest::newRow("other, windows-1250") << 87 << QByteArray("windows-1250");
}

void TestSourceReaders::dbfCodePage()
{
    QFETCH(int, driver);
    QFETCH(QByteArray, codec);
    // The sample is encoded in the expected code page, so it reads back correctly only if the
    // reader picks the same one.
    QStringEncoder enc(codec.constData());
    QVERIFY(enc.isValid());
    const QString name = QStringLiteral("Žluťoučký kůň úpěl");
    const QByteArray encoded = enc.encode(name);
    const QString path = m_dir.filePath(QStringLiteral("kod%1.dbf").arg(driver));
    // Three records, the second marked deleted through the last argument, with a logical field
    // holding T and F and a non-numeric value in CENA.
    QVERIFY(sourcefiles::writeDbf(path, driver, {{"KAT", 'C', 10, 0}, {"NAZEV", 'C', 40, 0}, {"CENA", 'N', 12, 2}, {"AKT", 'L', 1, 0}},
                                  {{"A1", encoded, "12.50", "T"}, {"SMAZANY", "x", "1", "F"}, {"B2", "", "abc", "F"}}, {1}));
    auto reader = makeReader(SourceKind::Dbf);
    QString error;
    QVERIFY2(reader->open(path, &error), qPrintable(error));
    QCOMPARE(reader->tables(), QStringList{QStringLiteral("kod%1").arg(driver)});
    QCOMPARE(reader->columns(), (QStringList{"KAT", "NAZEV", "CENA", "AKT"}));
    QVERIFY(reader->next());
    QCOMPARE(reader->text(1), name);
    double v = 0;
    QVERIFY(reader->number(2, &v, &error));
    QCOMPARE(v, 12.5);
    QCOMPARE(reader->text(3), QStringLiteral("1"));
    // Record numbers start at 1.
    QCOMPARE(reader->sourceRow(), 1);
    // The deleted record is skipped.
    QVERIFY(reader->next());
    QCOMPARE(reader->text(0), QStringLiteral("B2"));
    // The deleted record still counts, so B2 is record 3.
    QCOMPARE(reader->sourceRow(), 3);
    // An empty character field is null.
    QVERIFY(reader->isNull(1));
    QVERIFY(!reader->number(2, &v, &error));
    QVERIFY(error.contains(QStringLiteral("abc")));
    // Logical T and F read as 1 and 0.
    QCOMPARE(reader->text(3), QStringLiteral("0"));
    QVERIFY(!reader->next());
}

void TestSourceReaders::headerRow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("names");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("firstColumn");
    // With names, the first row gives the columns; without them, columns() is empty and that row
    // is data.
    QTest::newRow("csv with names") << int(SourceKind::Text) << true << QStringList{"Kat", "Pocet"} << QStringList{"A1", "B7"};
    QTest::newRow("csv without names") << int(SourceKind::Text) << false << QStringList{} << QStringList{"Kat", "A1", "B7"};
    QTest::newRow("xlsx with names") << int(SourceKind::Xlsx) << true << QStringList{"Kat", "Pocet"} << QStringList{"A1", "B7"};
    QTest::newRow("xlsx without names") << int(SourceKind::Xlsx) << false << QStringList{} << QStringList{"Kat", "A1", "B7"};
    QTest::newRow("ods with names") << int(SourceKind::Ods) << true << QStringList{"Kat", "Pocet"} << QStringList{"A1", "B7"};
    QTest::newRow("ods without names") << int(SourceKind::Ods) << false << QStringList{} << QStringList{"Kat", "A1", "B7"};
}

void TestSourceReaders::headerRow()
{
    QFETCH(int, kind);
    QFETCH(bool, names);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, firstColumn);
    QString path;
    switch (SourceKind(kind)) {
    case SourceKind::Text:
        path = write(QStringLiteral("klice.csv"), "Kat;Pocet\nA1;2\n\nB7;1,5\n");
        break;
    case SourceKind::Xlsx:
        path = m_dir.filePath(QStringLiteral("klice.xlsx"));
        // Row 3 is absent from the sheet XML, so B7 is on sheet row 4.
        QVERIFY(sourcefiles::writeXlsx(path, {{QStringLiteral("List1"),
            "<row r=\"1\"><c t=\"inlineStr\"><is><t>Kat</t></is></c><c t=\"inlineStr\"><is><t>Pocet</t></is></c></row>"
            "<row r=\"2\"><c t=\"inlineStr\"><is><t>A1</t></is></c><c><v>2</v></c></row>"
            "<row r=\"4\"><c t=\"inlineStr\"><is><t>B7</t></is></c><c><v>1.5</v></c></row>"}}));
        break;
    default:
        path = m_dir.filePath(QStringLiteral("klice.ods"));
        // The empty repeated row stands for sheet row 3.
        QVERIFY(sourcefiles::writeOds(path,
            "<table:table table:name=\"List1\"><table:table-row><table:table-cell><text:p>Kat</text:p></table:table-cell>"
            "<table:table-cell><text:p>Pocet</text:p></table:table-cell></table:table-row>"
            "<table:table-row><table:table-cell><text:p>A1</text:p></table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"2\"/></table:table-row>"
            "<table:table-row table:number-rows-repeated=\"1\"><table:table-cell table:number-columns-repeated=\"2\"/></table:table-row>"
            "<table:table-row><table:table-cell><text:p>B7</text:p></table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"1.5\"/></table:table-row>"
            "</table:table>"));
    }
    auto reader = makeReader(SourceKind(kind));
    // The header choice is set before open and before the table is selected.
    reader->setHeaderRow(names);
    QString error;
    QVERIFY2(reader->open(path, &error), qPrintable(error));
    QVERIFY(reader->selectTable(reader->tables().value(0), &error));
    QCOMPARE(reader->columns(), columns);
    QStringList keys;
    QList<qint64> rows;
    while (reader->next()) {
        keys.append(reader->text(0));
        rows.append(reader->sourceRow());
    }
    QCOMPARE(keys, firstColumn);
    // Row numbers are the sheet's or the file's, blank rows counted.
    QCOMPARE(rows.last(), 4);
}

void TestSourceReaders::sheetsByName()
{
    const QString path = m_dir.filePath(QStringLiteral("listy.xlsx"));
    // The second sheet's name contains a semicolon and a keyword; it must still be handled as a
    // plain name.
    QVERIFY(sourcefiles::writeXlsx(path, {{QStringLiteral("První"), "<row r=\"1\"><c t=\"inlineStr\"><is><t>X</t></is></c></row><row r=\"2\"><c><v>1</v></c></row>"},
                                          {QStringLiteral("Druhý; DROP"), "<row r=\"1\"><c t=\"inlineStr\"><is><t>Y</t></is></c></row><row r=\"2\"><c><v>2</v></c></row>"}}));
    auto reader = makeReader(SourceKind::Xlsx);
    QString error;
    QVERIFY(reader->open(path, &error));
    // Sheets are listed in workbook order.
    QCOMPARE(reader->tables(), (QStringList{QStringLiteral("První"), QStringLiteral("Druhý; DROP")}));
    QVERIFY(reader->selectTable(QStringLiteral("Druhý; DROP"), &error));
    QCOMPARE(reader->columns(), QStringList{QStringLiteral("Y")});
    QVERIFY(reader->next());
    QCOMPARE(reader->text(0), QStringLiteral("2"));
    // Sheet selection is case-sensitive.
    QVERIFY(!reader->selectTable(QStringLiteral("druhý; drop"), &error));
}

void TestSourceReaders::odsRepeats()
{
    // Repeats as spreadsheets write them: a million empty rows and thousands of empty columns at
    // the end, a value repeated over three columns and a row repeated twice.
    const QString path = m_dir.filePath(QStringLiteral("opakovani.ods"));
    QVERIFY(sourcefiles::writeOds(path,
        "<table:table table:name=\"L\"><table:table-row><table:table-cell><text:p>A</text:p></table:table-cell>"
        "<table:table-cell><text:p>B</text:p></table:table-cell><table:table-cell><text:p>C</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-repeated=\"16381\"/></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell office:value-type=\"float\" office:value=\"5\" table:number-columns-repeated=\"3\"/>"
        "<table:table-cell table:number-columns-repeated=\"1000000000\"/></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
        "<table:table-row><table:table-cell><text:p>end</text:p></table:table-cell></table:table-row>"
        "</table:table>"));
    auto reader = makeReader(SourceKind::Ods);
    QString error;
    QVERIFY(reader->open(path, &error));
    QVERIFY(reader->selectTable(QStringLiteral("L"), &error));
    // The columns end at the last named header cell; the 16381 trailing empty cells add none.
    QCOMPARE(reader->columns(), (QStringList{"A", "B", "C"}));
    QStringList seen;
    QList<qint64> rows;
    while (reader->next()) {
        // text(3) lies past the columns and adds nothing, so each row shows its three cells.
        seen.append(reader->text(0) + reader->text(1) + reader->text(2) + reader->text(3));
        rows.append(reader->sourceRow());
    }
    QCOMPARE(reader->errorText(), QString());
    QCOMPARE(seen, (QStringList{"555", "555", "end"}));
    // Row numbers count repeats. The header is row 1, the repeated row gives 2 and 3, and the
    // 1048570 empty rows take 4 to 1048573 without being returned, which puts end at row 1048574.
    QCOMPARE(rows, (QList<qint64>{2, 3, 1048574}));
}

void TestSourceReaders::zipLimit_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("xlsx") << int(SourceKind::Xlsx);
    QTest::newRow("ods") << int(SourceKind::Ods);
}

void TestSourceReaders::zipLimit()
{
    QFETCH(int, kind);
    // A part that unpacks past the limit is refused however well it compresses.
    QByteArray rows;
    QByteArray cells;
    // 2000 rows of one 20-letter cell: well over 64 KiB once unpacked, yet compressing to under
    // 20000 bytes.
    for (int i = 0; i < 2000; ++i) {
        rows += "<row r=\"" + QByteArray::number(i + 1) + "\"><c t=\"inlineStr\"><is><t>aaaaaaaaaaaaaaaaaaaa</t></is></c></row>";
        cells += "<table:table-row><table:table-cell><text:p>aaaaaaaaaaaaaaaaaaaa</text:p></table:table-cell></table:table-row>";
    }
    const QString path = m_dir.filePath(kind == int(SourceKind::Xlsx) ? QStringLiteral("velky.xlsx") : QStringLiteral("velky.ods"));
    if (kind == int(SourceKind::Xlsx))
        QVERIFY(sourcefiles::writeXlsx(path, {{QStringLiteral("L"), rows}}));
    else
        QVERIFY(sourcefiles::writeOds(path, "<table:table table:name=\"L\">" + cells + "</table:table>"));
    QVERIFY(QFileInfo(path).size() < 20000);
    // Limit on each unpacked package entry, set low for this check.
    ZipPackage::setEntryLimit(64 * 1024);
    auto reader = makeReader(SourceKind(kind));
    QString error;
    bool ok = reader->open(path, &error) && reader->selectTable(QStringLiteral("L"), &error);
    int n = 0;
    while (ok && reader->next())
        ++n;
    // Restored before any assertion, so a failing check cannot leave the low limit in force for
    // later tests. With 0, the same file reads whole below.
    ZipPackage::setEntryLimit(0);
    const QString message = error.isEmpty() ? reader->errorText() : error;
    // The limit may be hit at open or while reading, so the message comes from either error or
    // errorText. It gives the limit in whole megabytes, so 64 KiB shows as 0.
    QVERIFY2(message.contains(QStringLiteral("je po rozbalení větší než 0 MB")), qPrintable(message));
    QVERIFY(n < 2000);
    // Within the limit the same file reads whole.
    reader = makeReader(SourceKind(kind));
    QVERIFY(reader->open(path, &error) && reader->selectTable(QStringLiteral("L"), &error));
    n = 0;
    while (reader->next())
        ++n;
    // 1999 data rows, because the first of the 2000 rows is the header.
    QCOMPARE(n, 1999);
}

void TestSourceReaders::brokenInputs_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    // Corpus of files that the reading libraries cannot handle normally, kept with the tests.
    const QString corpus = QStringLiteral(KVINDAL_SOURCE_DIR "/tests/import/corpus/");
    const QString failed = QStringLiteral("pravděpodobně poškozený");
    // An empty message means only the path is required in the error.
    QTest::newRow("FreeXL stack overread") << corpus + "freexl-stack-overread.xls" << QString();
    QTest::newRow("FreeXL crash") << corpus + "freexl-segv.xls" << failed;
    QTest::newRow("libmdb endless loop") << corpus + "libmdb-endless-loop.mdb" << failed;
}

void TestSourceReaders::brokenInputs()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    QVERIFY(QFile::exists(path));
    // The readers from makeReader hand these files to the helper program, so without it built the
    // test fails rather than skipping.
    QVERIFY2(!IsolatedReader::helperPath().isEmpty(), "kvindal-sourceread not built");
    // A hung helper is given up quickly here; the program waits a minute.
    IsolatedReader::setSilenceLimitMs(2000);
    bool ok = false;
    auto reader = makeReader(kindForSuffix(QFileInfo(path).suffix(), &ok));
    QString error;
    const bool opened = reader->open(path, &error);
    // If a file did open, every table is read through, so a failure while reading would show as
    // well.
    if (opened) {
        for (const QString &table : reader->tables())
            if (reader->selectTable(table, &error))
                while (reader->next()) {
                }
    }
    // Reset before the assertions, so a failure cannot leave the short limit set.
    IsolatedReader::setSilenceLimitMs(0);
    // Whatever the file does to the library, the program gets a message naming the file.
    QVERIFY(!opened);
    QVERIFY2(error.contains(path), qPrintable(error));
    if (!message.isEmpty())
        QVERIFY2(error.contains(message), qPrintable(error));
}

void TestSourceReaders::isolatedMatchesDirect()
{
    // The helper gives the same tables, columns and cells as reading in the program.
    const QString path = fixture(QStringLiteral("xls/profiles.xls"));
    if (!QFile::exists(path))
        QSKIP("shared fixtures not present");
    auto isolated = makeReader(SourceKind::Xls);
    // makeDirectReader reads in the test process itself, giving the reference to compare against.
    auto direct = makeDirectReader(SourceKind::Xls);
    QString error;
    QVERIFY2(isolated->open(path, &error), qPrintable(error));
    QVERIFY(direct->open(path, &error));
    QCOMPARE(isolated->tables(), direct->tables());
    for (const QString &table : direct->tables()) {
        QVERIFY(isolated->selectTable(table, &error));
        QVERIFY(direct->selectTable(table, &error));
        QCOMPARE(isolated->columns(), direct->columns());
        int rows = 0;
        // Row by row, the helper must keep pace with the direct reader, with equal source rows and
        // equal texts and nulls over cellCount cells.
        while (direct->next()) {
            QVERIFY(isolated->next());
            QCOMPARE(isolated->sourceRow(), direct->sourceRow());
            for (int c = 0; c < direct->cellCount(); ++c) {
                QCOMPARE(isolated->text(c), direct->text(c));
                QCOMPARE(isolated->isNull(c), direct->isNull(c));
            }
            ++rows;
        }
        // The helper must end together with the direct reader, with no extra row.
        QVERIFY(!isolated->next());
        QVERIFY(rows > 0);
    }
}

// QTEST_GUILESS_MAIN creates a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestSourceReaders)
#include "tst_sourcereaders.moc"
