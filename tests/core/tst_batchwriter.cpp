/*
 * Writes rows through BatchInsert, BatchUpdate and BatchDelete and checks each outcome with plain
 * queries. Each test opens its own copy of the 0001.res template on the test server. Covered are
 * the order of inserted IDs, values of every kind read back unchanged, and rows gone before an
 * update or delete being counted by missing(). A refused row must leave the writer failed while
 * the caller's transaction rolls back.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/db/BatchWriter.h"
#include "core/db/Database.h"

#include <QSqlQuery>
#include <QtTest>

#include <cstring>

// Many rows of a table written through BatchInsert/BatchUpdate inside a transaction: with SQLite
// row by row, in the _pg variant in chunks of one statement each. Small chunks here, so that a few
// rows make full chunks, a partial one and the reuse of the full chunk's statement.
class TestBatchWriter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void insertGivesIdsInOrder_data();
    void insertGivesIdsInOrder();
    void valuesKeepTheirKind();
    void updateWritesEveryRow_data();
    void updateWritesEveryRow();
    void sameRowTwiceEndsWithTheLaterValues();
    void deleteRemovesEveryRow_data();
    void deleteRemovesEveryRow();
    void refusedRowFailsTheWriter_data();
    void refusedRowFailsTheWriter();

private:
    // One CenHlad row as read back by stored(); the defaults (empty text, null value, type 0) are
    // what an ID with no row yields.
    struct Row
    {
        QString zkratka;
        QVariant hodnota;
        qint64 typ = 0;
    };
    Row stored(qint64 id);
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<Database> m_db;
};

// Each inserted value list gives its text, value and type in this order.
const QStringList kColumns = {QStringLiteral("Zkratka"), QStringLiteral("Hodnota"), QStringLiteral("TypHodnoty")};

void TestBatchWriter::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_folders = std::make_unique<TestFolders>();
    m_db = std::make_unique<Database>(QStringLiteral("company"));
    TestServer::use(*m_db);
    QVERIFY(m_db->open(m_folders->installTemplate("0001.res", "FIRMA.MDB")));
    // A writer with the default chunk must batch exactly when the server setup asked for it;
    // otherwise every test would quietly run the other path.
    QCOMPARE(BatchInsert(*m_db, "CenHlad", kColumns).batched(), TestServer::requested());
}

TestBatchWriter::Row TestBatchWriter::stored(qint64 id)
{
    QSqlQuery q = m_db->query("SELECT Zkratka, Hodnota, TypHodnoty FROM CenHlad WHERE ID = :ID", {{"ID", id}});
    Row r;
    if (q.next()) {
        r.zkratka = q.value(0).toString();
        // A NULL column becomes an invalid QVariant, so the checks can use isNull without
        // depending on the driver's typed null.
        r.hodnota = q.value(1).isNull() ? QVariant() : q.value(1);
        r.typ = q.value(2).toLongLong();
    }
    return r;
}

void TestBatchWriter::insertGivesIdsInOrder_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("chunk");
    // With a chunk of 4: none writes nothing, 3 is a lone partial chunk, 4 is exactly one full
    // chunk, and 11 gives two full chunks and a rest of 3. The last row uses the default size: two
    // full chunks and 7 left.
    QTest::newRow("none") << 0 << 4;
    QTest::newRow("one") << 1 << 4;
    QTest::newRow("one short of a chunk") << 3 << 4;
    QTest::newRow("one chunk") << 4 << 4;
    QTest::newRow("chunks and a rest") << 11 << 4;
    QTest::newRow("more than the default chunk") << kBatchRows * 2 + 7 << kBatchRows;
}

void TestBatchWriter::insertGivesIdsInOrder()
{
    QFETCH(int, rows);
    QFETCH(int, chunk);
    // Counted first because the template may already hold CenHlad rows.
    const qint64 before = m_db->scalar("SELECT count(*) FROM CenHlad").toLongLong();
    Transaction t(*m_db);
    BatchInsert insert(*m_db, "CenHlad", kColumns, chunk);
    for (int i = 0; i < rows; ++i)
        QVERIFY2(insert.add({QString("R%1").arg(i), i * 0.5, qlonglong(i)}), qPrintable(insert.error()));
    // flush follows the last add and comes before commit, so a partial rest such as the last 3 of
    // 11 rows is written too.
    QVERIFY2(insert.flush(), qPrintable(insert.error()));
    QVERIFY(t.commit());

    const QList<qint64> ids = insert.ids();
    QCOMPARE(ids.size(), rows);
    QCOMPARE(m_db->scalar("SELECT count(*) FROM CenHlad").toLongLong(), before + rows);
    for (int i = 0; i < rows; ++i) {
        // Each ID names the row added in its place, and later rows get higher IDs as with SQLite.
        if (i > 0)
            QVERIFY(ids[i] > ids[i - 1]);
        const Row r = stored(ids[i]);
        QCOMPARE(r.zkratka, QString("R%1").arg(i));
        QCOMPARE(r.typ, qint64(i));
    }
    // The table's own numbering goes on after the batch.
    QVERIFY(m_db->exec("INSERT INTO CenHlad (Zkratka) VALUES ('next')"));
    // An empty batch compares against 0, so any positive new ID passes.
    QVERIFY(m_db->lastInsertId() > (ids.isEmpty() ? 0 : ids.last()));
}

void TestBatchWriter::valuesKeepTheirKind()
{
    // 0.1 + 0.2 is not exactly 0.3, so a value rounded on the way through text would fail the
    // bitwise comparison below.
    const double exact = 0.1 + 0.2;
    const QList<QVariantList> rows = {
        {QString("O'Neil \"\\ :v1 $1"), exact, qlonglong(9007199254740993)},
        {QVariant(), QVariant(), QVariant()},
        {QString("Příliš žluť"), 1e-300, true},
        {QString(""), -0.0, qlonglong(-42)},
        // Text that looks like the parts of a list or an empty value stays text.
        {QString("NULL"), 1.0, 0},
        {QString("{a,\"b\"},) \\"), 2.5, 1},
    };
    Transaction t(*m_db);
    // A chunk of 3 splits the six rows into two full chunks.
    BatchInsert insert(*m_db, "CenHlad", kColumns, 3);
    for (const QVariantList &row : rows)
        QVERIFY2(insert.add(row), qPrintable(insert.error()));
    QVERIFY2(insert.flush(), qPrintable(insert.error()));
    QVERIFY(t.commit());
    for (int i = 0; i < rows.size(); ++i) {
        QSqlQuery q = m_db->query("SELECT Zkratka, Hodnota, TypHodnoty FROM CenHlad WHERE ID = :ID", {{"ID", insert.ids()[i]}});
        QVERIFY(q.next());
        for (int c = 0; c < 3; ++c) {
            const QVariant expected = rows[i][c];
            if (expected.isNull()) {
                QVERIFY(q.value(c).isNull());
            } else if (expected.typeId() == QMetaType::Double) {
                const double got = q.value(c).toDouble(), want = expected.toDouble();
                // memcmp compares the bit patterns, so any rounding is caught; the second
                // condition lets -0.0 come back as +0.0.
                QVERIFY2(std::memcmp(&got, &want, sizeof got) == 0 || (got == 0 && want == 0), qPrintable(q.value(c).toString()));
            } else if (expected.typeId() == QMetaType::QString) {
                QCOMPARE(q.value(c).toString(), expected.toString());
                // An empty string must come back as empty text, not NULL.
                QVERIFY(!q.value(c).isNull());
            } else {
                QCOMPARE(q.value(c).toLongLong(), expected.toLongLong());
            }
        }
    }
}

void TestBatchWriter::updateWritesEveryRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QList<int>>("gone");
    QTest::newRow("one") << 1 << 4 << QList<int>{};
    QTest::newRow("chunks and a rest") << 11 << 4 << QList<int>{};
    // Indexes 0, 5 and 10 (first, middle and last) are deleted before the update, so missing()
    // must report 3 while the other rows still change.
    QTest::newRow("rows deleted meanwhile") << 11 << 4 << QList<int>{0, 5, 10};
}

void TestBatchWriter::updateWritesEveryRow()
{
    QFETCH(int, rows);
    QFETCH(int, chunk);
    QFETCH(QList<int>, gone);
    QList<qint64> ids;
    for (int i = 0; i < rows; ++i) {
        QVERIFY(m_db->exec("INSERT INTO CenHlad (Zkratka, Hodnota, TypHodnoty) VALUES ('old', 1, 1)"));
        ids << m_db->lastInsertId();
    }
    for (int i : gone)
        QVERIFY(m_db->exec("DELETE FROM CenHlad WHERE ID = :ID", {{"ID", ids[i]}}));

    Transaction t(*m_db);
    BatchUpdate update(*m_db, "CenHlad", {QStringLiteral("Zkratka"), QStringLiteral("Hodnota")}, chunk);
    for (int i = 0; i < rows; ++i)
        QVERIFY2(update.add(ids[i], {QString("N%1").arg(i), i % 3 == 1 ? QVariant() : QVariant(i + 0.25)}),
                 qPrintable(update.error()));
    QVERIFY2(update.flush(), qPrintable(update.error()));
    QVERIFY(t.commit());
    QCOMPARE(update.missing(), qint64(gone.size()));
    for (int i = 0; i < rows; ++i) {
        if (gone.contains(i))
            continue;
        const Row r = stored(ids[i]);
        QCOMPARE(r.zkratka, QString("N%1").arg(i));
        QCOMPARE(r.hodnota.isNull(), i % 3 == 1);
        if (i % 3 != 1)
            QCOMPARE(r.hodnota.toDouble(), i + 0.25);
        QCOMPARE(r.typ, qint64(1));  // a column not written stays
    }
}

void TestBatchWriter::sameRowTwiceEndsWithTheLaterValues()
{
    QVERIFY(m_db->exec("INSERT INTO CenHlad (Zkratka) VALUES ('old')"));
    const qint64 id = m_db->lastInsertId();
    Transaction t(*m_db);
    // A chunk of 10 puts both updates in one chunk, so the later values must win even when the two
    // rows are written together.
    BatchUpdate update(*m_db, "CenHlad", {QStringLiteral("Zkratka")}, 10);
    QVERIFY(update.add(id, {QString("first")}));
    QVERIFY(update.add(id, {QString("second")}));
    QVERIFY(update.flush());
    QVERIFY(t.commit());
    QCOMPARE(stored(id).zkratka, QString("second"));
    QCOMPARE(update.missing(), qint64(0));
}

void TestBatchWriter::deleteRemovesEveryRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QList<int>>("gone");
    QTest::newRow("one") << 1 << 4 << QList<int>{};
    QTest::newRow("chunks and a rest") << 11 << 4 << QList<int>{};
    QTest::newRow("rows deleted meanwhile") << 11 << 4 << QList<int>{1, 4, 9};
}

void TestBatchWriter::deleteRemovesEveryRow()
{
    QFETCH(int, rows);
    QFETCH(int, chunk);
    QFETCH(QList<int>, gone);
    QList<qint64> ids;
    // One row more than is handed to the writer; the last ID is never added and must survive.
    for (int i = 0; i < rows + 1; ++i) {
        QVERIFY(m_db->exec("INSERT INTO CenHlad (Zkratka) VALUES ('old')"));
        ids << m_db->lastInsertId();
    }
    for (int i : gone)
        QVERIFY(m_db->exec("DELETE FROM CenHlad WHERE ID = :ID", {{"ID", ids[i]}}));
    // Counted after the manual deletes, so the expected drop leaves out rows already gone: 11 - 3
    // = 8 in the last data row.
    const qint64 before = m_db->scalar("SELECT count(*) FROM CenHlad").toLongLong();

    Transaction t(*m_db);
    BatchDelete remove(*m_db, "CenHlad", chunk);
    for (int i = 0; i < rows; ++i)
        QVERIFY2(remove.add(ids[i]), qPrintable(remove.error()));
    QVERIFY2(remove.flush(), qPrintable(remove.error()));
    QVERIFY(t.commit());
    QCOMPARE(remove.missing(), qint64(gone.size()));
    QCOMPARE(m_db->scalar("SELECT count(*) FROM CenHlad").toLongLong(), before - (rows - gone.size()));
    // The row not listed stays.
    QCOMPARE(stored(ids.last()).zkratka, QString("old"));
}

void TestBatchWriter::refusedRowFailsTheWriter_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("bad");
    // With a chunk of 4, row 4 opens the second chunk and row 6 follows two accepted rows of that
    // chunk.
    QTest::newRow("insert, first of a chunk") << "INSERT" << 4;
    QTest::newRow("insert, inside a chunk") << "INSERT" << 6;
    QTest::newRow("update, first of a chunk") << "UPDATE" << 4;
    QTest::newRow("update, inside a chunk") << "UPDATE" << 6;
}

void TestBatchWriter::refusedRowFailsTheWriter()
{
    QFETCH(QString, event);
    QFETCH(int, bad);
    const bool inserting = event == QLatin1String("INSERT");
    QList<qint64> ids;
    for (int i = 0; i < 8; ++i) {
        QVERIFY(m_db->exec("INSERT INTO CenHlad (Zkratka) VALUES ('old')"));
        ids << m_db->lastInsertId();
    }
    const qint64 before = m_db->scalar("SELECT count(*) FROM CenHlad").toLongLong();
    // The table refuses the given event whenever the new Zkratka is CHYBA.
    QVERIFY(refuseChanges(*m_db, event, "CenHlad", "NEW.Zkratka = 'CHYBA'"));
    {
        // The transaction is never committed, and leaving this scope destroys it.
        Transaction t(*m_db);
        BatchInsert insert(*m_db, "CenHlad", kColumns, 4);
        BatchUpdate update(*m_db, "CenHlad", {QStringLiteral("Zkratka")}, 4);
        // A reference to the common base lets the checks below apply to whichever writer is in
        // use.
        BatchWriterBase &writer = inserting ? static_cast<BatchWriterBase &>(insert) : update;
        bool written = true;
        // Adding stops at the first false return, which can come at the bad row or later when its
        // chunk is written; flush is tried only if every add succeeded.
        for (int i = 0; i < 8 && written; ++i) {
            const QString zkratka = i == bad ? QStringLiteral("CHYBA") : QStringLiteral("ok");
            written = inserting ? insert.add({zkratka, 1.0, qlonglong(1)}) : update.add(ids[i], {zkratka});
        }
        if (written)
            written = inserting ? insert.flush() : update.flush();
        QVERIFY(!written);
        QVERIFY(!writer.ok());
        QVERIFY(!writer.error().isEmpty());
        // The failing row is known, and the rows before it are written as separate statements
        // would have left them; the transaction goes on.
        QCOMPARE(writer.failedRow(), qint64(bad));
        // For bad = 6 this means rows 0 to 5 are in the table: four from the first chunk and two
        // before the refused one.
        QCOMPARE(m_db->scalar("SELECT count(*) FROM CenHlad WHERE Zkratka = 'ok'").toLongLong(), qint64(bad));
        if (inserting)
            QCOMPARE(insert.ids().size(), bad);
        // Stays failed: nothing more is written.
        QVERIFY(inserting ? !insert.add({QString("x"), 1.0, qlonglong(1)}) && !insert.flush()
                          : !update.add(ids[7], {QString("x")}) && !update.flush());
    }
    // The caller's transaction rolled back: nothing of the batch stays.
    QCOMPARE(m_db->scalar("SELECT count(*) FROM CenHlad").toLongLong(), before);
    QCOMPARE(m_db->scalar("SELECT count(*) FROM CenHlad WHERE Zkratka <> 'old'").toLongLong(), 0);
}

QTEST_GUILESS_MAIN(TestBatchWriter)
#include "tst_batchwriter.moc"
