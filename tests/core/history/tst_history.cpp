/*
 * Tests offer history against a test server. writeOfferHistory adds an Akce entry per save
 * according to the session's history level, historyEntries lists the entries of one offer oldest
 * first, and loadCopies returns the header and item copies stored with an entry. Each test starts
 * in init from a freshly installed company file, a new Session and a fixed user id, so offer 1 has
 * no entries yet. The copy tests compare takeOfferCopy with what loadCopies reads back, cell by
 * cell. The viewer tests build a HistoryViewer over offer 1 and read its child widgets by object
 * name.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/history/History.h"
#include "core/history/ui/HistoryViewer.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

// The demonstration company: offer 1 has ordinary, heading and text items.
class TestHistory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void levels_data();
    void levels();
    void loweredLevelKeepsEarlierCopies();
    void copyKeepsEveryColumnAndRow_data();
    void copyKeepsEveryColumnAndRow();
    void failedInsertReportsAkce();
    void viewerListsEntriesAndPreviewsCopies();
    void viewerPurchaseTotals_data();
    void viewerPurchaseTotals();

private:
    // writeOfferHistory reads this level at each call, so a test can change it between two saves
    // of the same offer.
    void setLevel(int level) { m_s->settings.urovenHistorie = level; }
    std::unique_ptr<TestFolders> m_folders;
    // Collects messages instead of showing them; tests expect it to be empty after successful
    // writes and to hold the error text after a failed one.
    ScriptedPrompter m_prompter;
    SilentProgress m_progress;
    // Declared after the prompter and progress it is built from, so it is destroyed before them.
    std::unique_ptr<Session> m_s;
};

// A Czech default locale makes money texts use a decimal comma and a no-break space between
// thousands, as the expected strings do.
void TestHistory::initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic)); }

void TestHistory::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_folders = std::make_unique<TestFolders>();
    // Assigning a fresh value keeps the same object but drops the messages of the previous test.
    m_prompter = ScriptedPrompter();
    m_s = std::make_unique<Session>(m_prompter, m_progress);
    TestServer::use(*m_s);
    // A new copy of the template goes into fresh folders for every test, so rows written by
    // earlier tests never carry over.
    QVERIFY(m_s->company.open(m_folders->installTemplate("0003.res", "DEMO.MDB")));
    // This id is the one the levels test expects in Akce.UserID.
    m_s->user.uzivId = 3;
    m_s->user.jmeno = "Eva Malá";
}

void TestHistory::levels_data()
{
    // Level 0 writes no entry, level 1 writes entries without copies, level 2 writes entries with
    // header and item copies.
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("copies");
    QTest::newRow("0 off") << 0 << false << false;
    QTest::newRow("1 basic") << 1 << true << false;
    QTest::newRow("2 detailed") << 2 << true << true;
}

void TestHistory::levels()
{
    QFETCH(int, level);
    QFETCH(bool, written);
    QFETCH(bool, copies);
    setLevel(level);
    // These two values fix the description checked below: the status text for IDStav 0 and 12345.6
    // formatted as "12 345,60 Kč".
    QVERIFY(m_s->company.exec("UPDATE Nabidky SET IDStav = 0, Celkem = 12345.6 WHERE ID = 1"));

    // Saved for the first time, then saved again.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // true is the first save, recorded as Added; the false call that follows is recorded as
    // Changed.
    QVERIFY(writeOfferHistory(*m_s, 1, true));
    QVERIFY(writeOfferHistory(*m_s, 1, false));
    QVERIFY(m_prompter.messages.isEmpty());

    const QList<HistoryEntry> entries = historyEntries(*m_s, 1);
    if (!written) {
        QVERIFY(entries.isEmpty());
        QCOMPARE(m_s->company.scalar("SELECT count(*) FROM Akce").toInt(), 0);
        return;
    }
    // Entries come oldest first, so the Added entry has the smaller id.
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].actionType, ActionType::Added);
    QCOMPARE(entries[1].actionType, ActionType::Changed);
    QVERIFY(entries[0].id < entries[1].id);
    for (const HistoryEntry &e : entries) {
        QCOMPARE(e.userName, "Eva Malá");
        QCOMPARE(e.description, QString::fromUtf8("Stav: rozpracovaná (zatím neodeslaná), Celkem s DPH: 12\u00a0345,60 Kč"));
        // The window from one second before the saves until now bounds each entry's time.
        QVERIFY(e.actionDate >= before && e.actionDate <= QDateTime::currentDateTime());
        const OfferCopy copy = loadCopies(*m_s, e.id);
        // A copied header holds exactly the single offer row; without copies it holds none.
        QCOMPARE(copy.header.rows.size(), copies ? 1 : 0);
        QCOMPARE(copy.items.isEmpty(), !copies);
    }
    // Offer entries store the session's user id and ObjectType 0.
    QCOMPARE(m_s->company.scalar("SELECT UserID FROM Akce WHERE ID = :ID", {{"ID", entries[0].id}}).toInt(), 3);
    QCOMPARE(m_s->company.scalar("SELECT ObjectType FROM Akce WHERE ID = :ID", {{"ID", entries[0].id}}).toInt(), 0);
    // Copies not taken are empty texts, not NULL.
    QCOMPARE(m_s->company.scalar("SELECT count(*) FROM Akce WHERE ActionData1 IS NULL OR ActionData2 IS NULL").toInt(), 0);
    // Entries are kept per offer: offer 2 has none.
    QVERIFY(historyEntries(*m_s, 2).isEmpty());
}

// Lowering the level affects only later saves: the level-2 copy stays loadable, while the level-1
// entry has an empty header.
void TestHistory::loweredLevelKeepsEarlierCopies()
{
    setLevel(2);
    QVERIFY(writeOfferHistory(*m_s, 1, true));
    setLevel(1);
    QVERIFY(writeOfferHistory(*m_s, 1, false));
    const QList<HistoryEntry> entries = historyEntries(*m_s, 1);
    QCOMPARE(entries.size(), 2);
    const OfferCopy first = loadCopies(*m_s, entries[0].id);
    QCOMPARE(first.header.value(0, "Doklad").toString(), "NB00001");
    // The item copy has as many rows as NabPolozky holds for offer 1.
    QCOMPARE(first.items.rows.size(), m_s->company.scalar("SELECT count(*) FROM NabPolozky WHERE CisloNab = 1").toInt());
    QVERIFY(loadCopies(*m_s, entries[1].id).header.isEmpty());
}

// Treats every integer width and double alike, so a value read back in another numeric type still
// compares by value.
static bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:  // the server's driver reads a BIGINT that is not negative so
    case QMetaType::Double: return true;
    default: return false;
    }
}

// NULL stays NULL, numbers stay numbers of the same value, texts stay the same texts.
static bool sameValue(const QVariant &a, const QVariant &b)
{
    // A NULL matches only another NULL, never an empty text or zero.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isNumber(a) != isNumber(b))
        return false;
    // Numbers compare as doubles, so Int 5 and Double 5.0 match; anything else compares as text.
    return isNumber(a) ? a.toDouble() == b.toDouble() : a.toString() == b.toString();
}

// Requires the same column names in the same order, the same row count and each row exactly as
// wide as the columns; a failing cell reports its row, column, restored and original value.
static void compareCopies(const TableCopy &restored, const TableCopy &original)
{
    QCOMPARE(restored.columns, original.columns);
    QCOMPARE(restored.rows.size(), original.rows.size());
    for (qsizetype r = 0; r < original.rows.size(); ++r) {
        QCOMPARE(restored.rows[r].size(), original.columns.size());
        for (qsizetype c = 0; c < original.columns.size(); ++c)
            QVERIFY2(sameValue(restored.rows[r][c], original.rows[r][c]),
                     qPrintable(QString("row %1 %2: %3 / %4").arg(r).arg(original.columns[c], restored.rows[r][c].toString(),
                                                                         original.rows[r][c].toString())));
    }
}

void TestHistory::copyKeepsEveryColumnAndRow_data()
{
    // Each row puts one awkward value into one Nabidky column and into one item, and checks that
    // it comes back unchanged.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("quotes, backslash, line breaks") << "Popis" << QVariant("a \"b\" 'c' \\d\r\ne\n\tf");
    QTest::newRow("non-ASCII") << "AdrNazev" << QVariant("Žluťoučký kůň úpěl ďábelské ódy € ß 漢");
    QTest::newRow("looks like the format") << "Poznamka" << QVariant("{\"columns\":[\"ID\"],\"rows\":[[null]]}");
    QTest::newRow("rich text") << "TextPred" << QVariant("<p style=\"x\">a&amp;b</p>\n<br />");
    QTest::newRow("empty text") << "AdrICO" << QVariant("");
    // A QVariant with a type but no value is a typed NULL.
    QTest::newRow("NULL date") << "DatPlatnosti" << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("NULL number") << "Zisk" << QVariant(QMetaType::fromType<double>());
    // 0.1 + 0.2 is not exactly 0.3 in binary, so a copy that rounded it would fail the comparison.
    QTest::newRow("binary fraction") << "Celkem" << QVariant(0.1 + 0.2);
    QTest::newRow("negative, many digits") << "CelkemNC" << QVariant(-1e15 / 3);
    // 2147483647 is the largest 32-bit signed integer.
    QTest::newRow("large integer") << "VytvorID" << QVariant(qlonglong(2147483647));
}

void TestHistory::copyKeepsEveryColumnAndRow()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    // Test-owned column names from the rows above.
    QVERIFY(m_s->company.exec(QString("UPDATE Nabidky SET %1 = :V WHERE ID = 1").arg(column), {{"V", value}}));
    // The same value goes into item 2 so item copies are checked too; NULL rows store "x" there
    // instead.
    QVERIFY(m_s->company.exec(QString("UPDATE NabPolozky SET Popis = :V WHERE CisloNab = 1 AND Poradi = 2"),
                              {{"V", value.isNull() ? QVariant("x") : value}}));

    const OfferCopy original = takeOfferCopy(*m_s, 1);
    QCOMPARE(original.header.rows.size(), 1);
    // More than 20 items make the copy cover many rows, not just one.
    QVERIFY(original.items.rows.size() > 20);
    // The header copy takes every column of Nabidky.
    QCOMPARE(original.header.columns.size(), m_s->company.query("SELECT * FROM Nabidky").record().count());
    QVERIFY(sameValue(original.header.value(0, column), value));

    setLevel(2);
    QVERIFY(writeOfferHistory(*m_s, 1, false));
    // The last entry is the one written just above.
    const OfferCopy restored = loadCopies(*m_s, historyEntries(*m_s, 1).last().id);
    compareCopies(restored.header, original.header);
    compareCopies(restored.items, original.items);
    QVERIFY(sameValue(restored.header.value(0, column), value));
    // Items keep their order.
    for (qsizetype r = 1; r < restored.items.rows.size(); ++r)
        QVERIFY(restored.items.value(r - 1, "Poradi").toInt() <= restored.items.value(r, "Poradi").toInt());
}

void TestHistory::failedInsertReportsAkce()
{
    // Without the Akce table the insert fails, so writeOfferHistory returns false and reports one
    // error.
    QVERIFY(m_s->company.exec("DROP TABLE Akce"));
    QVERIFY(!writeOfferHistory(*m_s, 1, true));
    QCOMPARE(m_prompter.texts(),
             QStringList{"Při ukládání záznamu do tabulky Akce došlo k chybě: metoda \"Execute\" selhala."});
    QCOMPARE(m_prompter.messages.last().kind, Prompter::Kind::Error);
}

void TestHistory::viewerListsEntriesAndPreviewsCopies()
{
    // Level 1 and then level 2 give one entry without copies and one with copies.
    setLevel(1);
    QVERIFY(writeOfferHistory(*m_s, 1, true));
    setLevel(2);
    QVERIFY(writeOfferHistory(*m_s, 1, false));
    const HistoryEntry last = historyEntries(*m_s, 1).last();

    HistoryViewer viewer(*m_s, 1);
    QCOMPARE(viewer.windowTitle(), "Historie akcí");
    // Both tables are found by object name; the preview stack is the only QStackedWidget.
    auto *list = viewer.findChild<QTableWidget *>("entries");
    auto *preview = viewer.findChild<QStackedWidget *>();
    auto *items = viewer.findChild<QTableWidget *>("items");
    QVERIFY(list && preview && items);
    QStringList titles;
    for (int c = 0; c < list->columnCount(); ++c)
        titles << list->horizontalHeaderItem(c)->text();
    QCOMPARE(titles, (QStringList{"Datum", "Čas", "Typ akce", "Uživatel", "Popis"}));
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->item(0, 2)->text(), "Přidání");
    QCOMPARE(list->item(1, 2)->text(), "Změna");
    QCOMPARE(list->item(1, 0)->text(), last.actionDate.toString("dd.MM.yyyy"));
    QCOMPARE(list->item(1, 1)->text(), last.actionDate.toString("hh:mm"));
    QCOMPARE(list->item(1, 3)->text(), "Eva Malá");
    // The viewer opens on the newest entry.
    QCOMPARE(list->currentRow(), 1);  // the newest

    // The detailed entry: the offer as saved.
    QCOMPARE(preview->currentIndex(), 1);
    QCOMPARE(viewer.findChild<QLabel *>("title")->text(),
             "Náhled na nabídku NB00001 k " + last.actionDate.toString("dd.MM.yyyy hh:mm") + " hod.");
    // The live items still match the copy, since nothing changed them after the save.
    QSqlQuery q = m_s->company.query("SELECT Poradi, Popis, Nadpisova, Textova, MJ FROM NabPolozky WHERE CisloNab = 1 ORDER BY Poradi");
    int row = 0, headings = 0, texts = 0;
    for (; q.next(); ++row) {
        // Heading rows show a bold description; heading and text rows leave columns 1 to 3 empty,
        // while other rows show MJ in column 2.
        const bool heading = q.value(2).toBool(), text = q.value(3).toBool();
        headings += heading;
        texts += text;
        // The vertical header shows each item's Poradi.
        QCOMPARE(items->verticalHeaderItem(row)->text(), q.value(0).toString());
        QCOMPARE(items->item(row, 0)->text(), q.value(1).toString());
        QCOMPARE(items->item(row, 0)->font().bold(), heading);
        QCOMPARE(items->item(row, 1)->text().isEmpty(), heading || text);
        QCOMPARE(items->item(row, 2)->text(), heading || text ? QString() : q.value(4).toString());
        QCOMPARE(items->item(row, 3)->text().isEmpty(), heading || text);
    }
    QCOMPARE(items->rowCount(), row);
    // The demonstration offer has both kinds of special rows, so both branches above are
    // exercised.
    QVERIFY(headings > 0 && texts > 0);

    // The basic entry has nothing to show.
    list->setCurrentCell(0, 0);
    QCOMPARE(preview->currentIndex(), 0);
    QCOMPARE(static_cast<QLabel *>(preview->currentWidget())->text(), "Náhled není k dispozici.");
}

void TestHistory::viewerPurchaseTotals_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden") << false;
}

void TestHistory::viewerPurchaseTotals()
{
    QFETCH(bool, shown);
    // The purchase total and the profit are given exact values so their formatted texts can be
    // checked.
    QVERIFY(m_s->company.exec("UPDATE Nabidky SET CelkemNC = 1000, Zisk = 234.5, CelkemBDPH = 1234.5, Celkem = 1493.75 WHERE ID = 1"));
    QVERIFY(writeOfferHistory(*m_s, 1, true));
    // Set after the save and before the viewer is built, so only the viewer is affected.
    m_s->showPurchasePrices = shown;
    HistoryViewer viewer(*m_s, 1);
    auto *nc = viewer.findChild<QLineEdit *>("celkemNC");
    auto *zisk = viewer.findChild<QLineEdit *>("zisk");
    QCOMPARE(nc->isHidden(), !shown);
    QCOMPARE(zisk->isHidden(), !shown);
    // 1000 formats as "1 000,00 Kč" with a no-break space, whether or not the field is hidden.
    QCOMPARE(nc->text(), QString::fromUtf8("1\u00a0000,00 Kč"));
    QCOMPARE(zisk->text(), QString::fromUtf8("234,50 Kč"));
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
