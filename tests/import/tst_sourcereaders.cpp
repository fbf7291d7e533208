#include "import/SourceReader.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace import;

class TestSourceReaders : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return path;
    }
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
};

void TestSourceReaders::csvHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("quoted and bare names") << QByteArray("\"Kat\";\"Nazev\";Cena\r\n1;a;2\r\n") << QStringList{"Kat", "Nazev", "Cena"};
    QTest::newRow("an empty name ends the list") << QByteArray("A;;B\n") << QStringList{"A"};
    QTest::newRow("a quote on one side stays") << QByteArray("\"A;B\"\n") << QStringList{"\"A", "B\""};
    QTest::newRow("empty quotes end the list") << QByteArray("A;\"\";B\n") << QStringList{"A"};
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFKat;Cena\n") << QStringList{"Kat", "Cena"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("trailing delimiter") << QByteArray("A;B;\n") << QStringList{"A", "B"};
}

void TestSourceReaders::csvHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, columns);
    const QString path = write(QStringLiteral("hlavicka.csv"), bytes);
    auto reader = makeReader(SourceKind::Text);
    QString error;
    QVERIFY2(reader->open(path, &error), qPrintable(error));
    QCOMPARE(reader->tables(), QStringList{QStringLiteral("hlavicka#csv")});
    QVERIFY(reader->selectTable(QStringLiteral("hlavicka#csv"), &error));
    QCOMPARE(reader->columns(), columns);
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
    QTest::newRow("blank lines skipped, short row") << QByteArray("A;B\r\n\r\n1\r\n\r\n") << QList<QStringList>{{"1"}} << QList<qint64>{3};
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
        for (int c = 0; c < 2; ++c)
            if (!reader->isNull(c))
                row.append(reader->text(c));
        read.append(row);
        readLines.append(reader->sourceRow());
    }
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
    QTest::newRow("non-breaking space") << QStringLiteral("1\u00A0234,5") << true << 1234.5;
    QTest::newRow("surrounding spaces") << "  7,5 " << true << 7.5;
    QTest::newRow("plus sign") << "+3" << true << 3.0;
    QTest::newRow("grouped with point") << "1 234.5" << false << 0.0;
    QTest::newRow("point thousands") << "1.234,5" << false << 0.0;
    QTest::newRow("comma thousands") << "1,234.5" << false << 0.0;
    QTest::newRow("bad grouping") << "12 34,5" << false << 0.0;
    QTest::newRow("exponent") << "1e5" << false << 0.0;
    QTest::newRow("currency") << QStringLiteral("12 Kč") << false << 0.0;
    QTest::newRow("text") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("lone comma") << "," << false << 0.0;
}

void TestSourceReaders::numberRule()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double v = -1;
    QString error;
    QCOMPARE(readNumber(text, &v, &error), ok);
    if (ok) {
        QCOMPARE(v, value);
        QVERIFY(error.isEmpty());
        // The text form of a number reads back to the same number.
        double back = 0;
        QVERIFY(readNumber(numberText(v), &back));
        QCOMPARE(back, v);
    } else {
        QVERIFY(error.contains(text));
    }
}

void TestSourceReaders::kinds()
{
    bool ok = false;
    QCOMPARE(kindForSuffix(QStringLiteral("XLS"), &ok), SourceKind::Xls);
    QVERIFY(ok);
    QCOMPARE(kindForSuffix(QStringLiteral("txt"), &ok), SourceKind::Text);
    QCOMPARE(kindForSuffix(QStringLiteral("accdb"), &ok), SourceKind::Access);
    kindForSuffix(QStringLiteral("doc"), &ok);
    QVERIFY(!ok);
    QCOMPARE(kindName(SourceKind::Text), QStringLiteral("Textový soubor (*.csv)"));
    QCOMPARE(numberText(1.5), QStringLiteral("1.5"));
    QCOMPARE(numberText(12345), QStringLiteral("12345"));
    QCOMPARE(numberText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
}

QTEST_GUILESS_MAIN(TestSourceReaders)
#include "tst_sourcereaders.moc"
