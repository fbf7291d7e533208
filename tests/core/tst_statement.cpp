/*
 * Tests Statement and RowReader on a fresh company database from the empty-company template,
 * opened through TestServer::use so the same cases run on the file or on the server. A Statement
 * is prepared once; its parameters are looked up by name as 1-based numbers, values are bound to
 * them, and then exec runs a write or next steps through rows read by column index. The cases
 * cover value kinds, parameter numbering, reading while writing on one connection, reuse after
 * reset, error states, copying rows between a package file and the company, dates written as text,
 * and dropping and recreating indexes.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/db/Database.h"
#include "core/db/RowReader.h"
#include "core/db/Statement.h"

#include <QtTest>

#include <cmath>
#include <cstring>

// The engine-level statements of the bulk runs (Statement, RowReader) on the company database:
// on the SQLite file, and in the _pg variant on the server, where a package file (always SQLite)
// meets a statement on the server.
class TestStatement : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void valuesKeepTheirKind_data();
    void valuesKeepTheirKind();
    void parametersAreNumberedByName();
    void readWhileWritingOnTheSameConnection();
    void readingStatementRunsAgainWithNewValues();
    void failedWriteIsReportedAndStops();
    void rowsCopyBetweenPackageAndCompany();
    void rowReaderBindsByName();
    void datesAreTheSameTextEverywhere();
    void indexesOfATableCanBeMadeAgain();

private:
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<Database> m_db;
};

void TestStatement::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_folders = std::make_unique<TestFolders>();
    m_db = std::make_unique<Database>(QStringLiteral("company"));
    TestServer::use(*m_db);
    QVERIFY(m_db->open(m_folders->installTemplate("0001.res", "FIRMA.MDB")));
    // A throwaway SELECT 1 shows which engine the connection reached, which must match the
    // requested mode.
    QCOMPARE(Statement(*m_db, "SELECT 1").onServer(), TestServer::requested());
}

// Compares the representation bits, so a value passes only if the exact double comes back, not one
// rounded on the way.
static bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void TestStatement::valuesKeepTheirKind_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("kind");
    QTest::newRow("null") << "CenHlad" << "Zkratka" << QVariant() << "null";
    // 9007199254740993 is 2^53 + 1, which no double can hold, so it comes back intact only if it
    // stays an integer along the whole path.
    QTest::newRow("integer") << "CenHlad" << "TypHodnoty" << QVariant(qlonglong(9007199254740993)) << "integer";
    QTest::newRow("negative integer") << "CenHlad" << "TypHodnoty" << QVariant(qlonglong(-42)) << "integer";
    // true is stored and read back as the integer kind, not as a separate boolean kind.
    QTest::newRow("yes") << "CenHlad" << "Prepocitat" << QVariant(true) << "integer";
    // 0.1 + 0.2 is 0.30000000000000004, which needs every bit of the double to survive.
    QTest::newRow("real that needs every bit") << "CenHlad" << "Hodnota" << QVariant(0.1 + 0.2) << "real";
    QTest::newRow("tiny real") << "CenHlad" << "Hodnota" << QVariant(1e-300) << "real";
    // Quotes, a backslash and text that looks like a named or numbered parameter must all arrive
    // verbatim.
    QTest::newRow("text with quotes") << "CenHlad" << "Zkratka" << QVariant(QString("O'Neil \"\\ :Zkratka $1"))
                                      << "text";
    QTest::newRow("czech text") << "CenHlad" << "Zkratka" << QVariant(QString("Příliš žluťoučký kůň")) << "text";
    // Empty text must stay text and stay distinct from null.
    QTest::newRow("empty text") << "CenHlad" << "Zkratka" << QVariant(QString("")) << "text";
}

void TestStatement::valuesKeepTheirKind()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, kind);
    Statement insert(*m_db, QString("INSERT INTO %1 (%2) VALUES (:Hodnota)").arg(table, column));
    QVERIFY2(insert.ok(), qPrintable(insert.error()));
    const int p = insert.parameter("Hodnota");
    // Parameters are numbered from 1, and this statement has only one.
    QCOMPARE(p, 1);
    insert.bindValue(p, value);
    QVERIFY2(insert.exec(), qPrintable(insert.error()));
    const qint64 id = insert.lastInsertId();
    QVERIFY(id > 0);

    Statement read(*m_db, QString("SELECT %1 FROM %2 WHERE ID = :ID").arg(column, table));
    read.bindInteger(read.parameter("ID"), id);
    QVERIFY(read.next());
    QCOMPARE(read.isNull(0), kind == "null");
    QCOMPARE(read.isInteger(0), kind == "integer");
    QCOMPARE(read.isNumber(0), kind == "integer" || kind == "real");
    QCOMPARE(read.isText(0), kind == "text");
    if (kind == "integer") {
        QCOMPARE(read.integer(0), value.toLongLong());
        // holdsInteger compares exactly with the stored value: one more is not held.
        QVERIFY(read.holdsInteger(0, value.toLongLong()));
        QVERIFY(!read.holdsInteger(0, value.toLongLong() + 1));
    } else if (kind == "real") {
        QVERIFY(sameBits(read.real(0), value.toDouble()));
        QVERIFY(read.holdsReal(0, value.toDouble()));
        // nextafter moves one smallest step toward 1.0, and even that neighbour must not match the
        // stored value.
        QVERIFY(!read.holdsReal(0, std::nextafter(value.toDouble(), 1.0)));
    } else if (kind == "text") {
        QCOMPARE(read.text(0), value.toString());
        QCOMPARE(read.utf8(0).toByteArray(), value.toString().toUtf8());
        // Empty text reads back as a non-null empty string; only NULL gives a null QString.
        QVERIFY(!read.text(0).isNull());
    } else if (kind == "null") {
        QVERIFY(read.text(0).isNull());
        QVERIFY(read.utf8(0).isNull());
    }
    // Exactly one row, and reaching the end leaves the statement ok.
    QVERIFY(!read.next());
    QVERIFY(read.ok());
}

void TestStatement::parametersAreNumberedByName()
{
    // A name used twice is one parameter; text in quotes is no parameter.
    Statement st(*m_db, "SELECT ':Nic', :A + 1, :B, :A FROM Verze WHERE ':B' <> :C");
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QCOMPARE(st.parameter("A"), 1);
    QCOMPARE(st.parameter("B"), 2);
    QCOMPARE(st.parameter("C"), 3);
    // A name that appears only inside quotes gets no number; 0 means no such parameter.
    QCOMPARE(st.parameter("Nic"), 0);
    st.bindInteger(st.parameter("A"), 41);
    st.bindText(st.parameter("B"), "b");
    st.bindText(st.parameter("C"), "c");
    st.bindInteger(st.parameter("Nic"), 7);  // no such parameter: ignored
    QVERIFY(st.next());
    QCOMPARE(st.text(0), QString(":Nic"));
    // A is bound to 41, so :A + 1 gives 42 and the last column repeats 41.
    QCOMPARE(st.integer(1), 42);
    QCOMPARE(st.text(2), QString("b"));
    QCOMPARE(st.integer(3), 41);
    QCOMPARE(st.columnCount(), 4);
    QVERIFY(!st.next());
}

void TestStatement::readWhileWritingOnTheSameConnection()
{
    // Bulk runs write each row while they read the list: the read must go on to its end.
    constexpr int kRows = 50;
    // One transaction covers the inserts and the read-and-update loop, and it is committed only
    // after the loop.
    Transaction t(*m_db);
    Statement insert(*m_db, "INSERT INTO Sklady (Nazev, Poradi) VALUES (:Nazev, :Poradi)");
    for (int i = 0; i < kRows; ++i) {
        insert.bindText(insert.parameter("Nazev"), QString("List %1").arg(i));
        insert.bindInteger(insert.parameter("Poradi"), i);
        QVERIFY2(insert.exec(), qPrintable(insert.error()));
    }
    Statement select(*m_db, "SELECT ID, Poradi FROM Sklady ORDER BY ID");
    Statement update(*m_db, "UPDATE Sklady SET Poradi = :Poradi WHERE ID = :ID");
    int read = 0;
    // The SELECT stays open while the UPDATE runs on the same connection; it must still deliver
    // every one of the 50 rows.
    while (select.next()) {
        update.bindInteger(update.parameter("Poradi"), select.integer(1) * 10);
        update.bindInteger(update.parameter("ID"), select.integer(0));
        QVERIFY2(update.exec(), qPrintable(update.error()));
        ++read;
    }
    QVERIFY2(select.ok(), qPrintable(select.error()));
    QCOMPARE(read, kRows);
    QVERIFY(t.commit());
    // Poradi runs 0 to 49 and each value is multiplied by 10: 10 × 49 × 50 / 2 = 12250.
    QCOMPARE(m_db->scalar("SELECT SUM(Poradi) FROM Sklady").toLongLong(), qlonglong(10 * kRows * (kRows - 1) / 2));
}

void TestStatement::readingStatementRunsAgainWithNewValues()
{
    Statement insert(*m_db, "INSERT INTO Sklady (Nazev, Poradi) VALUES (:Nazev, :Poradi)");
    for (int i = 1; i <= 3; ++i) {
        insert.bindText(insert.parameter("Nazev"), QString("L%1").arg(i));
        insert.bindInteger(insert.parameter("Poradi"), i);
        QVERIFY(insert.exec());
    }
    Statement find(*m_db, "SELECT Nazev FROM Sklady WHERE Poradi >= :Od ORDER BY Poradi");
    // Binding a new value starts the statement again from its first row, and the loop reads until
    // next returns false.
    const auto names = [&](int from) {
        find.bindInteger(find.parameter("Od"), from);
        QStringList out;
        while (find.next())
            out << find.text(0);
        return out;
    };
    QCOMPARE(names(2), (QStringList{"L2", "L3"}));
    QCOMPARE(names(1), (QStringList{"L1", "L2", "L3"}));
    // Left before its end, reset, and read again from the start.
    find.bindInteger(find.parameter("Od"), 1);
    QVERIFY(find.next());
    // Reset after a partial read, so the next binding starts from a clean statement.
    find.reset();
    QCOMPARE(names(3), QStringList{"L3"});
}

void TestStatement::failedWriteIsReportedAndStops()
{
    const QString guid = Database::newGuid();
    Statement insert(*m_db, "INSERT INTO Sklady (Nazev, RepID) VALUES (:Nazev, :RepID)");
    insert.bindText(insert.parameter("Nazev"), "A");
    insert.bindText(insert.parameter("RepID"), guid);
    QVERIFY(insert.exec());
    // The same RepID again breaks the unique index.
    QVERIFY(!insert.exec());
    // After a failure the statement stays failed: ok is false and a further exec fails too, so a
    // bulk run stops instead of going on.
    QVERIFY(!insert.ok());
    QVERIFY(!insert.error().isEmpty());
    QVERIFY(!insert.exec());
    // Only the first insert stored a row.
    QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM Sklady").toInt(), 1);

    // A bulk insert of several rows: undone as a whole at the failing row on the server, rows
    // before it kept by SQLite; a failure either way, and the unique key holds.
    Statement several(*m_db, "INSERT OR FAIL INTO Sklady (Nazev, RepID) VALUES (:A, :GA), (:B, :GB)");
    QVERIFY2(several.ok(), qPrintable(several.error()));
    several.bindText(several.parameter("A"), "B");
    several.bindText(several.parameter("GA"), Database::newGuid());
    several.bindText(several.parameter("B"), "C");
    // The second row reuses the first GUID, so it is the row that fails.
    several.bindText(several.parameter("GB"), guid);
    QVERIFY(!several.exec());
    // Whichever engine kept which rows, the GUID is still held by just one row.
    QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM Sklady WHERE RepID = :G", {{"G", guid}}).toInt(), 1);

    Statement broken(*m_db, "SELECT NoSuchColumn FROM Sklady");
    // A statement that cannot be prepared reports at once: not ok, an error text, and no row from
    // next.
    QVERIFY(!broken.ok());
    QVERIFY(!broken.error().isEmpty());
    QVERIFY(!broken.next());
}

void TestStatement::rowsCopyBetweenPackageAndCompany()
{
    // A package is a SQLite file in every mode; rows go from it into the company and back, each
    // value exactly as stored.
    const QString pkgPath = m_folders->installTemplate("0001.res", "BALIK.MDB");
    {
        Database file("file");
        // Opened without TestServer::use, so it is a file in every mode, as the onServer check
        // below confirms.
        QVERIFY(file.open(pkgPath));
        QCOMPARE(Statement(file, "SELECT 1").onServer(), false);
        QVERIFY(file.exec("INSERT INTO CenHlad (Zkratka, Popis, Hodnota, TypHodnoty, Prepocitat) "
                          "VALUES ('VO', NULL, 0.30000000000000004, 3, 1)"));
        QVERIFY(file.exec("INSERT INTO CenHlad (Zkratka, Popis, Hodnota, TypHodnoty, Prepocitat) "
                          "VALUES ('Žluť', 'a''b', -1.5, NULL, 0)"));
        // A blob value, copied alongside the CenHlad rows to check that bytes pass unchanged.
        QVERIFY(file.exec("INSERT INTO ImgData (IDHodnoty, Hodnota) VALUES (1, x'00ff0a27')"));

        const QString columns = "Zkratka, Popis, Hodnota, TypHodnoty, Prepocitat";
        for (const QString &table : {QString("CenHlad"), QString("ImgData")}) {
            const QString cols = table == "CenHlad" ? columns : QString("IDHodnoty, Hodnota");
            // The parameter count follows from the commas: five columns for CenHlad, two for
            // ImgData.
            const int n = int(cols.count(',')) + 1;
            QStringList params;
            for (int i = 0; i < n; ++i)
                params << QString(":P%1").arg(i);
            Statement from(file, QString("SELECT %1 FROM %2 ORDER BY ID").arg(cols, table));
            Statement into(*m_db, QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, params.join(", ")));
            while (from.next()) {
                for (int i = 0; i < n; ++i)
                    into.bindColumn(into.parameter(QString("P%1").arg(i)), from, i);
                QVERIFY2(into.exec(), qPrintable(into.error()));
            }
            QVERIFY(from.ok());
            // Compared value by value, kind included.
            Statement a(file, QString("SELECT %1 FROM %2 ORDER BY ID").arg(cols, table));
            Statement b(*m_db, QString("SELECT %1 FROM %2 ORDER BY ID").arg(cols, table));
            int rows = 0;
            while (a.next()) {
                QVERIFY(b.next());
                for (int i = 0; i < n; ++i) {
                    // sameValue compares value and kind, and it is checked in both directions.
                    QVERIFY2(a.sameValue(i, b, i), qPrintable(QString("%1 row %2 column %3").arg(table).arg(rows).arg(i)));
                    QVERIFY(b.sameValue(i, a, i));
                }
                ++rows;
            }
            QVERIFY(!b.next());
            QCOMPARE(rows, table == "CenHlad" ? 2 : 1);
        }
        // Back from the company into the package: a changed value is seen as changed.
        QVERIFY(m_db->exec("UPDATE CenHlad SET Hodnota = 2.25 WHERE Zkratka = 'VO'"));
        Statement from(*m_db, "SELECT Hodnota, Zkratka FROM CenHlad ORDER BY ID");
        Statement local(file, "SELECT Hodnota, Zkratka FROM CenHlad ORDER BY ID");
        Statement update(file, "UPDATE CenHlad SET Hodnota = :Hodnota WHERE Zkratka = :Zkratka");
        QVERIFY(from.next() && local.next());
        // 2.25 in the company against 0.30000000000000004 in the package is seen as changed, while
        // the Zkratka values still match.
        QVERIFY(!from.sameValue(0, local, 0));
        QVERIFY(from.sameValue(1, local, 1));
        update.bindColumn(update.parameter("Hodnota"), from, 0);
        update.bindColumn(update.parameter("Zkratka"), from, 1);
        QVERIFY(update.exec());
        // Ends local's read on the package before the package is queried again.
        local.reset();
        QCOMPARE(file.scalar("SELECT Hodnota FROM CenHlad WHERE Zkratka = 'VO'").toDouble(), 2.25);
        // TypHodnoty was not part of the update and keeps its integer kind.
        QCOMPARE(file.scalar("SELECT typeof(TypHodnoty) FROM CenHlad WHERE Zkratka = 'VO'").toString(), QString("integer"));
    }
}

void TestStatement::rowReaderBindsByName()
{
    QVERIFY(m_db->exec("INSERT INTO CenHlad (Zkratka, Hodnota, Prepocitat) VALUES ('A', 1.5, 1)"));
    QVERIFY(m_db->exec("INSERT INTO CenHlad (Zkratka, Hodnota, Prepocitat) VALUES ('B', NULL, 0)"));
    QVERIFY(m_db->exec("INSERT INTO CenHlad (Zkratka, Hodnota, Prepocitat) VALUES ('C', 3, 1)"));
    // Navic does not occur in the SQL; the reader still opens, so extra names are accepted.
    RowReader rows(*m_db, "SELECT Zkratka, Hodnota, Prepocitat FROM CenHlad WHERE Prepocitat = :Ano OR Zkratka = :Kod ORDER BY ID",
                   {{"Ano", true}, {"Kod", "B"}, {"Navic", 5}});
    QVERIFY(rows.ok());
    QStringList seen;
    while (rows.next())
        seen << QString("%1 %2 %3 %4").arg(rows.text(0)).arg(rows.isNull(1) ? "-" : QString::number(rows.real(1))).arg(rows.integer(2)).arg(rows.isNull(0));
    QVERIFY(rows.ok());
    QCOMPARE(seen, (QStringList{"A 1.5 1 0", "B - 0 0", "C 3 1 0"}));

    RowReader broken(*m_db, "SELECT NoSuchColumn FROM CenHlad");
    // A broken reader gives no rows, and ok tells that failure apart from an empty result.
    QVERIFY(!broken.next());
    QVERIFY(!broken.ok());
}

void TestStatement::datesAreTheSameTextEverywhere()
{
    // A run marks its rows with a date and time bound here and finds them again through the
    // connection's own queries: both must write the same text (ISO 8601 with milliseconds).
    const QDateTime mark(QDate(2026, 12, 13), QTime(14, 5, 6, 789));
    Statement insert(*m_db, "INSERT INTO Zasoby (Popis, Znacka) VALUES (:Popis, :Znacka)");
    insert.bindText(insert.parameter("Popis"), "a");
    insert.bindDateTime(insert.parameter("Znacka"), mark);
    QVERIFY(insert.exec());
    // Database::exec binds the QDateTime itself; the count of 2 below shows both paths wrote the
    // same text, and the row 1 ms later does not match.
    QVERIFY(m_db->exec("INSERT INTO Zasoby (Popis, Znacka) VALUES ('b', :Znacka)", {{"Znacka", mark}}));
    QVERIFY(m_db->exec("INSERT INTO Zasoby (Popis, Znacka) VALUES ('c', :Znacka)", {{"Znacka", mark.addMSecs(1)}}));
    QCOMPARE(m_db->scalar("SELECT count(*) FROM Zasoby WHERE Znacka = :Z", {{"Z", mark}}).toInt(), 2);
    QCOMPARE(m_db->scalar("SELECT Znacka FROM Zasoby WHERE Popis = 'b'").toString(), QString("2026-12-13T14:05:06.789"));
    // A QDate on its own is stored as the date without any time part.
    QVERIFY(m_db->exec("INSERT INTO Zasoby (Popis, Znacka) VALUES ('d', :Den)", {{"Den", QDate(2026, 1, 2)}}));
    QCOMPARE(m_db->scalar("SELECT Znacka FROM Zasoby WHERE Popis = 'd'").toString(), QString("2026-01-02"));
}

void TestStatement::indexesOfATableCanBeMadeAgain()
{
    // With true the list includes the unique RepID index, which false leaves out, so the full list
    // has exactly one more name.
    const QStringList all = indexNames(*m_db, "Zasoby", true);
    const QStringList plain = indexNames(*m_db, "Zasoby", false);
    const auto has = [](const QStringList &names, const QString &name) {
        return names.contains(name, Qt::CaseInsensitive);
    };
    QVERIFY(has(all, "Zasoby_RepID"));
    QVERIFY(!has(plain, "Zasoby_RepID"));
    QVERIFY(has(plain, "Zasoby_Popis"));
    QCOMPARE(all.size(), plain.size() + 1);
    // SQL for the plain indexes, one statement per index, run below to recreate them.
    const QStringList definitions = indexDefinitions(*m_db, "Zasoby", false);
    QCOMPARE(definitions.size(), plain.size());
    for (const QString &name : plain)
        QVERIFY(m_db->exec("DROP INDEX " + name, {}, {}, false));
    // Dropping them all leaves no plain index on the table.
    QCOMPARE(indexNames(*m_db, "Zasoby", false), QStringList());
    for (const QString &sql : definitions)
        QVERIFY2(m_db->exec(sql, {}, {}, false), qPrintable(sql + ": " + m_db->lastError()));
    QStringList again = indexNames(*m_db, "Zasoby", false);
    QStringList before = plain;
    // Both lists are sorted without case, since the engine's order of names is not what is
    // compared.
    again.sort(Qt::CaseInsensitive);
    before.sort(Qt::CaseInsensitive);
    QCOMPARE(again, before);
}

QTEST_GUILESS_MAIN(TestStatement)
#include "tst_statement.moc"
