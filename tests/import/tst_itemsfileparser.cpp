/*
 * Tests ItemsFileParser, which reads key and quantity pairs from clipboard text, xlsx and xls
 * workbooks and dBase tables. initTestCase writes the fixture files into one temporary directory,
 * and the data functions pair settings built by settingsFor with either the expected validation
 * message or the expected error text and records. validation checks ItemsFileParser::validate on
 * its own; reading validates first and then reads into a parser that already holds records from an
 * earlier clipboard read, so every row also shows that a new read replaces the old records and
 * numbers them from 1 again. settingsNames covers the display names and the default settings.
 */
#include "SourceFiles.h"
#include "import/ItemsFileParser.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace import;

// Lets ItemsFileSettings travel as a QTest data column.
Q_DECLARE_METATYPE(import::ItemsFileSettings)

namespace {
using Records = QList<QPair<QString, double>>;

// The source is stored as an int. The header row defaults to true and the default quantity to
// false here, while a default-built ItemsFileSettings has defaultQuantity true (see
// settingsNames), so rows that need otherwise say so explicitly.
ItemsFileSettings settingsFor(ItemsSource source, const QString &file, const QString &key, const QString &quantity,
                              bool header = true, bool defaultQuantity = false)
{
    ItemsFileSettings s;
    s.source = int(source);
    s.fileName = file;
    s.keyColumn = key;
    s.quantityColumn = quantity;
    s.headerRow = header;
    s.defaultQuantity = defaultQuantity;
    return s;
}

// Tries the three base folders in order and returns the first one that holds the file; it returns
// an empty string when none does, and reading_data then leaves out the xls row.
QString sharedFixture(const QString &relative)
{
    for (const QString &base : {QStringLiteral(KVINDAL_SOURCE_DIR "/../shared/fixtures/"),
                                QStringLiteral(KVINDAL_SOURCE_DIR "/../../shared/fixtures/"), QStringLiteral("/work/shared/fixtures/")})
        if (QFile::exists(base + relative))
            return base + relative;
    return {};
}
} // namespace

class TestItemsFileParser : public QObject
{
    Q_OBJECT

private:
    // Holds every fixture written by initTestCase for the lifetime of the test object.
    QTemporaryDir m_dir;
    QString m_xlsx;       // Katalog | Počet, rows A1 2, B7 "1,5", blank row, C3 0.25
    QString m_headerOnly; // header row only
    QString m_dbf;        // KAT, POCET (N), POZN
    QString m_emptyDbf;
    QString m_badDbf;     // a quantity that is no number

private slots:
    void initTestCase();
    void validation_data();
    void validation();
    void reading_data();
    void reading();
    void settingsNames();
};

void TestItemsFileParser::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_xlsx = m_dir.filePath(QStringLiteral("klice.xlsx"));
    // Sheet Objednávka has a header, data rows 2, 3 and 5 with no row 4, and a second sheet. The
    // reading rows expect only the first sheet's three records, the number 12345 read back as the
    // key "12345", "1,5" as 1.5, and 0.123456 as 0.1235.
    QVERIFY(sourcefiles::writeXlsx(m_xlsx, {{QStringLiteral("Objednávka"),
        "<row r=\"1\"><c t=\"inlineStr\"><is><t>Katalog</t></is></c><c t=\"inlineStr\"><is><t>Počet</t></is></c></row>"
        "<row r=\"2\"><c t=\"inlineStr\"><is><t>A1</t></is></c><c><v>2</v></c></row>"
        "<row r=\"3\"><c><v>12345</v></c><c t=\"inlineStr\"><is><t>1,5</t></is></c></row>"
        "<row r=\"5\"><c t=\"inlineStr\"><is><t>C3</t></is></c><c><v>0.123456</v></c></row>"},
        {QStringLiteral("Druhý"), "<row r=\"1\"><c t=\"inlineStr\"><is><t>X</t></is></c></row>"}}));
    m_headerOnly = m_dir.filePath(QStringLiteral("hlavicka.xlsx"));
    QVERIFY(sourcefiles::writeXlsx(m_headerOnly, {{QStringLiteral("L"),
        "<row r=\"1\"><c t=\"inlineStr\"><is><t>Katalog</t></is></c><c t=\"inlineStr\"><is><t>Počet</t></is></c></row>"}}));
    // Text in the dBase file is encoded as windows-1250, so reading must decode these bytes back
    // to "Kůň".
    QStringEncoder cp1250("windows-1250");
    const QByteArray name = cp1250.encode(QStringLiteral("Kůň"));
    m_dbf = m_dir.filePath(QStringLiteral("klice.dbf"));
    // The final {1} marks the second record, SMAZ, as the one the reading rows expect to be
    // skipped as deleted.
    QVERIFY(sourcefiles::writeDbf(m_dbf, 200, {{"KAT", 'C', 12, 0}, {"POCET", 'N', 10, 3}, {"POZN", 'C', 10, 0}},
                                  {{"A1", "2", name}, {"SMAZ", "9", ""}, {"B7", "1.5", ""}}, {1}));
    m_emptyDbf = m_dir.filePath(QStringLiteral("prazdna.dbf"));
    // Has a field but no records.
    QVERIFY(sourcefiles::writeDbf(m_emptyDbf, 200, {{"KAT", 'C', 12, 0}}, {}));
    m_badDbf = m_dir.filePath(QStringLiteral("chybna.dbf"));
    // POCET is a character field here, so the text "dva" reaches the quantity conversion and fails
    // there.
    QVERIFY(sourcefiles::writeDbf(m_badDbf, 200, {{"KAT", 'C', 12, 0}, {"POCET", 'C', 10, 0}}, {{"A1", "2"}, {"B7", "dva"}}));
}

void TestItemsFileParser::validation_data()
{
    QTest::addColumn<ItemsFileSettings>("settings");
    QTest::addColumn<QString>("message");
    // This path is never created, so the "file not found" row always applies.
    const QString missing = m_dir.filePath(QStringLiteral("neni.xls"));
    // A name made only of blanks counts as missing.
    QTest::newRow("no file name") << settingsFor(ItemsSource::Xls, QStringLiteral("  "), "1", "2") << "Zadejte název zdrojového souboru.";
    QTest::newRow("file not found") << settingsFor(ItemsSource::Dbf, missing, "KAT", "POCET")
                                    << QStringLiteral("Zdrojový soubor \"%1\" nebyl nalezen.").arg(missing);
    // An empty expected message means the settings pass; a clipboard source needs no file name.
    QTest::newRow("clipboard needs no file") << settingsFor(ItemsSource::Clipboard, QString(), "1", "2") << QString();
    // With both the file and the columns missing, the file message comes first, which fixes the
    // order of the checks.
    QTest::newRow("file checked before columns") << settingsFor(ItemsSource::Xls, QString(), "", "") << "Zadejte název zdrojového souboru.";
    QTest::newRow("key column blank") << settingsFor(ItemsSource::Xlsx, m_xlsx, " ", "2") << "Určete všechna přiřazení sloupců ve zdroji dat.";
    QTest::newRow("quantity column empty") << settingsFor(ItemsSource::Clipboard, QString(), "1", "")
                                           << "Určete všechna přiřazení sloupců ve zdroji dat.";
    QTest::newRow("quantity column not needed with default quantity")
        << settingsFor(ItemsSource::Clipboard, QString(), "1", "", true, true) << QString();
    // Workbook and clipboard columns are numbers; "A" and "1,5" are rejected, and 0 or -2 fail the
    // greater-than-zero rule.
    QTest::newRow("key column not a number") << settingsFor(ItemsSource::Xlsx, m_xlsx, "A", "2") << "Sloupec ve zdroji dat musí být číslo.";
    QTest::newRow("quantity column not a number") << settingsFor(ItemsSource::Clipboard, QString(), "1", "1,5")
                                                  << "Sloupec ve zdroji dat musí být číslo.";
    QTest::newRow("key column zero") << settingsFor(ItemsSource::Clipboard, QString(), "0", "2")
                                     << "Sloupec ve zdroji dat musí být číslo větší než nula.";
    QTest::newRow("quantity column negative") << settingsFor(ItemsSource::Xlsx, m_xlsx, "1", "-2")
                                              << "Sloupec ve zdroji dat musí být číslo větší než nula.";
    // With the default quantity on, the quantity column is not checked at all, so even "x" passes.
    QTest::newRow("quantity column ignored with default quantity")
        << settingsFor(ItemsSource::Xlsx, m_xlsx, "1", "x", true, true) << QString();
    // A dBase source names its columns by field, so text column names are valid there.
    QTest::newRow("dBase takes field names") << settingsFor(ItemsSource::Dbf, m_dbf, "KAT", "POCET") << QString();
}

void TestItemsFileParser::validation()
{
    QFETCH(ItemsFileSettings, settings);
    QFETCH(QString, message);
    // validate returns an empty string for valid settings, and otherwise the first problem it
    // finds.
    QCOMPARE(ItemsFileParser::validate(settings), message);
}

void TestItemsFileParser::reading_data()
{
    QTest::addColumn<ItemsFileSettings>("settings");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("error");
    QTest::addColumn<Records>("records");
    // The lines end in CR LF, while other rows use LF only, so both endings must split lines.
    const QString clip = QStringLiteral("Katalog\tPočet\r\nA1\t2\r\nB7\t1,5\r\n");
    QTest::newRow("clipboard with header") << settingsFor(ItemsSource::Clipboard, {}, "1", "2") << clip << QString()
                                           << Records{{"A1", 2.0}, {"B7", 1.5}};
    QTest::newRow("clipboard without header fails on line 1") << settingsFor(ItemsSource::Clipboard, {}, "1", "2", false) << clip
        << QStringLiteral("Chyba ve zdroji na řádku 1: hodnotu \"Počet\" nelze konvertovat na počet mj.") << Records{};
    // With the default quantity, column 7 is never read, and each record gets 1.0 with the text of
    // column 2 as its key.
    QTest::newRow("clipboard default quantity reads no quantity")
        << settingsFor(ItemsSource::Clipboard, {}, "2", "7", false, true) << clip << QString()
        << Records{{QStringLiteral("Počet"), 1.0}, {"2", 1.0}, {"1,5", 1.0}};
    // A line too short for the key column gives an empty key instead of an error: B7 has no third
    // piece.
    QTest::newRow("clipboard short line gives an empty key") << settingsFor(ItemsSource::Clipboard, {}, "3", "2")
        << QStringLiteral("K\tP\tX\nA1\t2\tZ9\nB7\t1\n") << QString() << Records{{"Z9", 2.0}, {"", 1.0}};
    // Two tabs in a row leave an empty piece, so column 3 is Q1 and column 1 is 4.
    QTest::newRow("clipboard two tabs give an empty piece") << settingsFor(ItemsSource::Clipboard, {}, "3", "1", false)
        << QStringLiteral("4\t\tQ1") << QString() << Records{{"Q1", 4.0}};
    // A header alone leaves no data, which gives the clipboard's no-data message.
    QTest::newRow("clipboard header only") << settingsFor(ItemsSource::Clipboard, {}, "1", "2") << QStringLiteral("Katalog\tPočet\n")
        << QStringLiteral("Schránka neobsahuje požadovaná data.") << Records{};
    QTest::newRow("clipboard empty") << settingsFor(ItemsSource::Clipboard, {}, "1", "2", false) << QString()
        << QStringLiteral("Schránka neobsahuje požadovaná data.") << Records{};
    QTest::newRow("clipboard quantity line number counts the header")
        << settingsFor(ItemsSource::Clipboard, {}, "1", "2") << QStringLiteral("K\tP\nA\t1\nB\t1.234,5\n")
        << QStringLiteral("Chyba ve zdroji na řádku 3: hodnotu \"1.234,5\" nelze konvertovat na počet mj.") << Records{};
    // An empty quantity is an error, not zero.
    QTest::newRow("clipboard empty quantity") << settingsFor(ItemsSource::Clipboard, {}, "1", "2", false) << QStringLiteral("A\t\n")
        << QStringLiteral("Chyba ve zdroji na řádku 1: hodnotu \"\" nelze konvertovat na počet mj.") << Records{};

    QTest::newRow("workbook with header") << settingsFor(ItemsSource::Xlsx, m_xlsx, "1", "2") << QString() << QString()
                                          << Records{{"A1", 2.0}, {"12345", 1.5}, {"C3", 0.1235}};
    QTest::newRow("workbook without header fails on row 1") << settingsFor(ItemsSource::Xlsx, m_xlsx, "1", "2", false) << QString()
        << QStringLiteral("Chyba ve zdrojovém souboru na řádku 1: hodnotu \"Počet\" nelze konvertovat na počet mj.") << Records{};
    // Column 3 lies beyond the data and reads as empty; the error names row 2, the first data row.
    QTest::newRow("workbook column beyond the data") << settingsFor(ItemsSource::Xlsx, m_xlsx, "1", "3") << QString()
        << QStringLiteral("Chyba ve zdrojovém souboru na řádku 2: hodnotu \"\" nelze konvertovat na počet mj.") << Records{};
    QTest::newRow("workbook header only") << settingsFor(ItemsSource::Xlsx, m_headerOnly, "1", "2") << QString()
        << QStringLiteral("Zdrojový soubor neobsahuje požadovaná data.") << Records{};
    // With no header row and the default quantity, the heading row itself becomes the one record,
    // Katalog.
    QTest::newRow("workbook header only, no header row") << settingsFor(ItemsSource::Xlsx, m_headerOnly, "1", "2", false, true)
        << QString() << QString() << Records{{"Katalog", 1.0}};
    // The file starts like a zip archive but holds no workbook, which produces the open-failure
    // message naming the file.
    const QString garbage = m_dir.filePath(QStringLiteral("poskozeny.xlsx"));
    QFile g(garbage);
    if (g.open(QIODevice::WriteOnly))
        g.write("PK this is not a workbook");
    g.close();
    QTest::newRow("workbook that cannot be opened") << settingsFor(ItemsSource::Xlsx, garbage, "1", "2") << QString()
        << QStringLiteral("Nastala chyba při načítání souboru \"%1\". Zkontrolujte prosím, zda není používán jiným programem "
                          "(např. zda není otevřen v MS Excel, apod.).").arg(garbage)
        << Records{};
    const QString ragged = sharedFixture(QStringLiteral("xls/ragged.xls"));
    // The xls row exists only when the shared fixture is found, so its absence removes the case
    // rather than failing it.
    if (!ragged.isEmpty())
        QTest::newRow("xls workbook") << settingsFor(ItemsSource::Xls, ragged, "1", "", true, true) << QString() << QString()
                                      << Records{{"d", 1.0}, {"f", 1.0}, {"g", 1.0}, {"k", 1.0}};

    // Field names match regardless of case: "kat" and "Pocet" find KAT and POCET.
    QTest::newRow("dBase, deleted record skipped") << settingsFor(ItemsSource::Dbf, m_dbf, "kat", "Pocet") << QString() << QString()
                                                   << Records{{"A1", 2.0}, {"B7", 1.5}};
    // The POZN field is decoded from windows-1250, and B7's empty POZN gives an empty key; SMAZ is
    // still skipped.
    QTest::newRow("dBase text field as key") << settingsFor(ItemsSource::Dbf, m_dbf, "POZN", "", true, true) << QString() << QString()
                                             << Records{{QStringLiteral("Kůň"), 1.0}, {"", 1.0}};
    QTest::newRow("dBase missing key field") << settingsFor(ItemsSource::Dbf, m_dbf, "KLIC", "POCET") << QString()
        << QStringLiteral("Sloupec \"KLIC\" nebyl ve zdrojovém souboru nalezen.") << Records{};
    QTest::newRow("dBase missing quantity field") << settingsFor(ItemsSource::Dbf, m_dbf, "KAT", "MNOZSTVI") << QString()
        << QStringLiteral("Sloupec \"MNOZSTVI\" nebyl ve zdrojovém souboru nalezen.") << Records{};
    QTest::newRow("dBase missing quantity field unused with default quantity")
        << settingsFor(ItemsSource::Dbf, m_dbf, "KAT", "MNOZSTVI", true, true) << QString() << QString()
        << Records{{"A1", 1.0}, {"B7", 1.0}};
    // A table without records reports no data, even though the key field KLIC does not exist.
    QTest::newRow("dBase without records") << settingsFor(ItemsSource::Dbf, m_emptyDbf, "KLIC", "X") << QString()
        << QStringLiteral("Zdrojový soubor neobsahuje požadovaná data.") << Records{};
    // Row 2 counts the record B7, the second record in the file.
    QTest::newRow("dBase quantity no number") << settingsFor(ItemsSource::Dbf, m_badDbf, "KAT", "POCET") << QString()
        << QStringLiteral("Chyba ve zdrojovém souboru na řádku 2: hodnotu \"dva\" nelze konvertovat na počet mj.") << Records{};
}

void TestItemsFileParser::reading()
{
    QFETCH(ItemsFileSettings, settings);
    QFETCH(QString, clipboard);
    QFETCH(QString, error);
    QFETCH(Records, records);
    // Every reading row must pass validate, so reading never has to test invalid settings.
    QCOMPARE(ItemsFileParser::validate(settings), QString());
    ItemsFileParser parser;
    // Records of an earlier read never survive the next one.
    QVERIFY(parser.read(settingsFor(ItemsSource::Clipboard, {}, "1", "", false, true), QStringLiteral("X\nY"), nullptr));
    QCOMPARE(parser.records().size(), 2);
    QString message;
    // read returns true exactly when no error is expected, and it fills the message only on
    // failure.
    QCOMPARE(parser.read(settings, clipboard, &message), error.isEmpty());
    QCOMPARE(message, error);
    Records read;
    int number = 0;
    for (const ItemsFileRecord &r : parser.records()) {
        read.append({r.key, r.quantity});
        // Numbers run from 1 without gaps over the records kept, even when a deleted record or a
        // blank row was skipped.
        QCOMPARE(r.number, ++number);
    }
    QCOMPARE(read, records);
}

void TestItemsFileParser::settingsNames()
{
    QCOMPARE(itemsSourceName(ItemsSource::Clipboard), QStringLiteral("Schránka Windows"));
    QCOMPARE(keyFieldName(1), QStringLiteral("Čárový kód"));
    QCOMPARE(keyFieldColumn(1), QStringLiteral("BarCode"));
    QCOMPARE(keyFieldColumn(4), QStringLiteral("Popis"));
    // A default-built ItemsFileSettings uses source 0 and has both the header row and the default
    // quantity on.
    const ItemsFileSettings defaults;
    QCOMPARE(defaults.source, 0);
    QVERIFY(defaults.headerRow);
    QVERIFY(defaults.defaultQuantity);
}

// QTEST_GUILESS_MAIN is enough here, because the parser tests create no widgets.
QTEST_GUILESS_MAIN(TestItemsFileParser)
#include "tst_itemsfileparser.moc"
