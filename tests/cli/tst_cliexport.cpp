/*
 * Each row runs init on fresh folders, then pricelist export to cenik.xlsx with the row's options.
 * A failing row must exit with the expected code, show the message and leave no file. A successful
 * row reads the cells back through a Python helper and matches them against the DEMO.MDB items
 * selected by the row's WHERE clause. An item counts as found when a row's description cell names
 * it and the row has a first price cell; every price cell must be numeric and equal to the
 * database value. A single-cell row holding a group name counts as a group heading.
 */
#include "TestSupport.h"
#include "core/db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

// kvindal-cli pricelist export: the demonstration price list as a workbook from a script, read
// back with openpyxl and compared with the company database.
class TestCliExport : public QObject
{
    Q_OBJECT
private slots:
    void exportWorkbook_data();
    void exportWorkbook();
};

// Same as the other suites' helper, but waits up to 120 seconds.
static QString cli(const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"), args);
    p.waitForFinished(120000);
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The cells of the workbook's first sheet.
static QJsonArray cells(const QString &path)
{
    // Runs dump_workbook.py with /usr/bin/python3 and takes the cells of the first element of its
    // JSON array. Each cell has row, col, type and value, as read below. Unparsable output yields
    // an empty array.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KVINDAL_SOURCE_DIR "/tests/output/dump_workbook.py"), path});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array().at(0).toObject().value(QStringLiteral("cells")).toArray();
}

void TestCliExport::exportWorkbook_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("itemWhere");  // which items the workbook holds
    QTest::addColumn<QStringList>("priceColumns");  // their price columns in order, "-" for none
    QTest::addColumn<bool>("groupHeadings");
    QTest::addColumn<QString>("message");

    // Selects every item.
    const QString all = QStringLiteral("1 = 1");
    QTest::newRow("whole price list with groups")
        << QStringList{} << 0 << all << QStringList{"PrCenaBDPH", "PrCenaSDPH"} << true << "";
    // The sheet is found by name although it is given as "materiál" and stored as "Materiál".
    QTest::newRow("one sheet by name, without groups, notes")
        << QStringList{"--sheet", "materiál", "--no-groups", "--template", "_CENP"} << 0
        << "Sklad = (SELECT ID FROM Sklady WHERE Nazev = 'Materiál')" << QStringList{"PrCenaBDPH", "PrCenaSDPH"} << false << "";
    QTest::newRow("dealer list: level and basic price with VAT")
        << QStringList{"--dealer", "vo", "--dealer", "zakl:s"} << 0 << all << QStringList{"-", "PrCenaSDPH"} << true << "";
    QTest::newRow("unknown level") << QStringList{"--dealer", "NIC"} << 2 << "" << QStringList{} << false << "Cenová hladina NIC neexistuje.";
    QTest::newRow("unknown sheet") << QStringList{"--sheet", "999"} << 2 << "" << QStringList{} << false << "List 999 neexistuje.";
    QTest::newRow("missing template")
        << QStringList{"--template", "NENI"} << 1 << "" << QStringList{} << false << "Převodní šablona - soubor";
    // A template name that climbs out of the print folder is refused with 2.
    QTest::newRow("template outside the print folder")
        << QStringList{"--template", "../Global"} << 2 << "" << QStringList{} << false << "bez složky";
    // Seven dealer columns are one over the limit of six.
    QTest::newRow("seven dealer columns")
        << QStringList{"--dealer", "VO", "--dealer", "VO", "--dealer", "VO", "--dealer", "VO", "--dealer", "VO",
                       "--dealer", "VO", "--dealer", "VO"} << 2 << "" << QStringList{} << false << "nejvýše 6";
}

void TestCliExport::exportWorkbook()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, itemWhere);
    QFETCH(QStringList, priceColumns);
    QFETCH(bool, groupHeadings);
    QFETCH(QString, message);

    TestFolders folders;
    const QStringList base{"--program-folder", folders.programFolder(), "--data-folder", folders.dataFolder()};
    int code = -1;
    cli(base + QStringList{"init"}, &code);
    QCOMPARE(code, 0);
    const QString file = folders.root() + QStringLiteral("/cenik.xlsx");
    const QString output = cli(base + QStringList{"pricelist", "export", file} + options, &code);
    QCOMPARE(code, exitCode);
    if (exitCode != 0) {
        QVERIFY2(output.contains(message), qPrintable(output));
        // A failed export must not leave a workbook behind.
        QVERIFY(!QFileInfo::exists(file));
        return;
    }
    QVERIFY2(output.contains(file), qPrintable(output));

    // The items of the company (cost items left out), each with its prices as numbers.
    Database db("expected");
    QVERIFY(db.open(folders.dataFolder() + QStringLiteral("DEMO.MDB")));
    // Cost items, those with non-zero Nakladova, are left out, as the export leaves them out.
    QSqlQuery q = db.query(QStringLiteral("SELECT Popis, PrCenaBDPH, PrCenaSDPH FROM Zasoby WHERE COALESCE(Nakladova, 0) = 0 AND ")
                           + itemWhere);
    QMap<QString, QList<double>> expected;
    while (q.next())
        expected.insert(q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toDouble()});
    const QStringList groups = [&] {
        QStringList g;
        QSqlQuery gq = db.query(QStringLiteral("SELECT Nazev FROM Skupiny"));
        while (gq.next())
            g << gq.value(0).toString();
        return g;
    }();
    // The query is cleared before close(), so the connection has no active query when it is
    // closed.
    q = QSqlQuery();
    db.close();
    // More than 10 items keeps a filter that matches almost nothing from passing the checks
    // trivially.
    QVERIFY(expected.size() > 10);

    const QJsonArray all = cells(file);
    // QMap keeps rows and columns in ascending order.
    QMap<int, QMap<int, QJsonObject>> rows;
    for (const QJsonValue v : all) {
        const QJsonObject c = v.toObject();
        rows[c.value("row").toInt()][c.value("col").toInt()] = c;
    }
    // With a "-" first price, the description is in column 0 and prices start at column 1.
    // Otherwise, for example {"PrCenaBDPH","PrCenaSDPH"}, the description is in column 1 and
    // prices sit in columns 2 and 3.
    const int descCol = priceColumns.first() == u"-" ? 0 : 1;
    const int firstPrice = descCol + 1;
    int found = 0;
    bool sawGroup = false;
    for (const auto &row : rows) {
        const QString text = row.value(descCol).value("value").toString();
        // Only a row with exactly one cell whose text is a group name counts as a heading.
        if (row.size() == 1 && groups.contains(row.first().value("value").toString()))
            sawGroup = true;
        // Rows with no known item or no first price cell, such as headers and headings, are
        // skipped.
        if (!expected.contains(text) || !row.contains(firstPrice))
            continue;
        ++found;
        for (int i = 0; i < priceColumns.size(); ++i) {
            const QJsonObject price = row.value(firstPrice + i);
            // Type "n" means the cell holds a number, not text.
            QCOMPARE(price.value("type").toString(), QStringLiteral("n"));
            if (priceColumns[i] == u"PrCenaBDPH")
                QCOMPARE(price.value("value").toDouble(), expected[text][0]);
            else if (priceColumns[i] == u"PrCenaSDPH")
                QCOMPARE(price.value("value").toDouble(), expected[text][1]);
        }
    }
    // found counts the matching rows, and it must equal the number of expected items.
    QCOMPARE(found, int(expected.size()));
    QCOMPARE(sawGroup, groupHeadings);
}

QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_cliexport.moc"
