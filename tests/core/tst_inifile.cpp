/*
 * Checks IniFile, which parses INI text into sections and keys, looks them up by name without
 * regard to case, and serializes back with CRLF line ends. Serializing keeps comments, blank lines
 * and the original order, and new keys and sections are appended. Values pass through as written,
 * backslashes included, and Windows-1250 text survives a parse and serialize round trip.
 */
#include "core/ini/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void readsCaseInsensitivelyWithLiteralBackslashes();
    void writeKeepsOrderCommentsAndOtherKeys();
    void booleans_data();
    void booleans();
    void windows1250RoundTrip();
    void missingFileIsEmpty();
};

void TestIniFile::readsCaseInsensitivelyWithLiteralBackslashes()
{
    IniFile ini;
    // Section and key names differ in case from the lookups below, and the data path has
    // backslashes and a trailing blank.
    ini.parse("; comment\r\n[Path]\r\ndatapath = C:\\Data\\novy \r\n[CONFIG]\r\nLastDBName=FIRMA1\r\n");
    // Both names are matched without case; the trailing blank is dropped and the backslashes stay
    // literal.
    QCOMPARE(ini.value("PATH", "DataPath"), QString("C:\\Data\\novy"));
    QCOMPARE(ini.value("config", "lastdbname"), QString("FIRMA1"));
    QCOMPARE(ini.value("CONFIG", "Missing", "DEMO"), QString("DEMO"));
}

void TestIniFile::writeKeepsOrderCommentsAndOtherKeys()
{
    IniFile ini;
    ini.parse("; station settings\n[PATH]\nDataPath=/old/\n\n[CONFIG]\nBuilderMode=1\nRunPrgFirst=1\n");
    // The existing key keeps its written spelling DataPath even though it is set under another
    // case.
    ini.setValue("path", "DATAPATH", "/srv/data/");
    ini.setBool("CONFIG", "RunPrgFirst", false);
    // A new key goes to the end of its section, before the blank line that separates sections.
    ini.setValue("CONFIG", "LastDBName", "DEMO");
    // A new section is appended at the end of the file, after a blank line.
    ini.setValue("NEW", "Key", "x");
    QCOMPARE(QString::fromUtf8(ini.serialize()),
             QString("; station settings\r\n[PATH]\r\nDataPath=/srv/data/\r\n\r\n[CONFIG]\r\nBuilderMode=1\r\n"
                     "RunPrgFirst=0\r\nLastDBName=DEMO\r\n\r\n[NEW]\r\nKey=x\r\n"));
}

void TestIniFile::booleans_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("one") << QByteArray("1") << true;
    QTest::newRow("minus one") << QByteArray("-1") << true;
    QTest::newRow("seven") << QByteArray("7") << true;
    QTest::newRow("zero") << QByteArray("0") << false;
    // Any nonzero integer reads as true and zero as false; text that is not a number leaves the
    // default, here true.
    QTest::newRow("text keeps default") << QByteArray("ano") << true;
}

void TestIniFile::booleans()
{
    QFETCH(QByteArray, text);
    IniFile ini;
    ini.parse("[CONFIG]\nRunPrgFirst=" + text + "\n");
    QFETCH(bool, expected);
    QCOMPARE(ini.boolValue("CONFIG", "RunPrgFirst", true), expected);
}

void TestIniFile::windows1250RoundTrip()
{
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    IniFile ini;
    ini.parse("[RPO]\nTitle=" + IniFile::encodeWindows1250(czech) + "\n");
    // The encoding is detected from the parsed bytes, and serialize writes them back in that
    // encoding.
    QVERIFY(ini.isWindows1250());
    QCOMPARE(ini.value("RPO", "Title"), czech);
    QCOMPARE(IniFile::decodeWindows1250(ini.serialize()), QString("[RPO]\r\nTitle=") + czech + "\r\n");
}

void TestIniFile::missingFileIsEmpty()
{
    QTemporaryDir dir;
    IniFile ini;
    // A missing file loads successfully as an empty file, so a first save can create it.
    QVERIFY(ini.load(dir.filePath("Run.ini")));
    QCOMPARE(ini.value("PATH", "DataPath"), QString());
    ini.setValue("PATH", "DataPath", "/data/");
    QVERIFY(ini.save(dir.filePath("Run.ini")));
    IniFile again;
    QVERIFY(again.load(dir.filePath("Run.ini")));
    QCOMPARE(again.value("PATH", "DataPath"), QString("/data/"));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
