/*
 * Drives the price-list window and the item card through key presses, slots and modal-dialog
 * timers, against a fixture database that init fills before every test with two sheets, three
 * groups and eight items. Small helpers turn an item or group ID into a model row and back, so the
 * assertions name items rather than rows. The fixture's session carries the user settings that
 * choose the opening sheet and whether groups are shown. Its scripted prompter records every
 * message the window shows. Modal dialogs are answered from zero-delay timers that run inside the
 * dialog's own event loop.
 */
#include "PriceListFixture.h"
#include "pricelist/PriceListModels.h"
#include "pricelist/ui/IdentifierEditor.h"
#include "pricelist/ui/IdentifierList.h"
#include "pricelist/ui/ItemCard.h"
#include "pricelist/ui/PercentEdit.h"
#include "pricelist/ui/PriceListWindow.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace pricelist;

// The price-list window and the item card as the user drives them.
class TestPriceListWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function, so each test gets a new fixture and new IDs.
    void init();
    void typingSearchesTheFocusedList();
    void pickReturnsCurrentOrMarked_data();
    void pickReturnsCurrentOrMarked();
    void positionsRestoredAfterReopening();
    void hidingAndShowingGroupsReturns();
    void vanishedSheetOpensTheLast();
    void filterNarrowsTheList();
    void itemCardOpensOnTheUnfilteredList_data();
    void itemCardOpensOnTheUnfilteredList();
    void identifierEditorRoundTrip();
    void itemCardTypedPrices();
    void itemCardLeaveWithoutSaving_data();
    void itemCardLeaveWithoutSaving();
    void sortChangesKeepTheRowAndLeaveNoReaderBehind();

private:
    // Adds one item row to the given sheet and group and returns its ID.
    qint64 item(qint64 sheet, qint64 group, const QString &popis, bool chyba = false);
    int rowOf(PriceListWindow &w, qint64 id) { return w.itemModel()->rowOf(id); }
    // Maps the view's current row back through the model, so it yields the ID of the highlighted
    // item.
    qint64 current(PriceListWindow &w) { return w.itemModel()->idAt(w.itemView()->currentIndex().row()); }
    // Moves the item view's current index to column 0 of the row that holds the given ID.
    void setCurrent(PriceListWindow &w, qint64 id)
    {
        w.itemView()->setCurrentIndex(w.itemView()->model()->index(rowOf(w, id), 0));
    }
    // Changing the current group refills the item list, and positionsRestoredAfterReopening relies
    // on that when it checks which item becomes current.
    void setCurrentGroup(PriceListWindow &w, qint64 id)
    {
        w.groupView()->setCurrentIndex(w.groupView()->model()->index(w.groupModel()->rowOf(id), 0));
    }

    // Recreated in each init, so no test sees rows or settings left by another.
    std::unique_ptr<PriceListFixture> f;
    qint64 m_sheet1 = 0, m_sheet2 = 0, m_g1 = 0, m_g2 = 0, m_g3 = 0;
    QList<qint64> m_items;  // A, B, C, D in G1; E, F in G2; X, Y in G3 of sheet 2
};

qint64 TestPriceListWindow::item(qint64 sheet, qint64 group, const QString &popis, bool chyba)
{
    // chyba is stored as 0 or 1, and each item gets a fresh RepID from Database::newGuid.
    return f->add("Zasoby", {{"Sklad", sheet}, {"Skupina", group}, {"Popis", popis}, {"Chyba", int(chyba)},
                             {"RepID", Database::newGuid()}});
}

void TestPriceListWindow::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    f = std::make_unique<PriceListFixture>();
    QVERIFY(f->opened);
    m_sheet1 = createSheet(f->session, "List 1");
    m_sheet2 = createSheet(f->session, "List 2");
    m_g1 = f->add("Skupiny", {{"Sklad", m_sheet1}, {"Nazev", "G1"}, {"Zakladni", 0}});
    m_g2 = f->add("Skupiny", {{"Sklad", m_sheet1}, {"Nazev", "G2"}, {"Zakladni", 0}});
    m_g3 = f->add("Skupiny", {{"Sklad", m_sheet2}, {"Nazev", "G3"}, {"Zakladni", 0}});
    m_items.clear();
    // Only D is created with Chyba set; pickReturnsCurrentOrMarked needs it to reach the case
    // where nothing can be picked.
    for (const char *name : {"A", "B", "C", "D"})
        m_items << item(m_sheet1, m_g1, name, QByteArray(name) == "D");
    for (const char *name : {"E", "F"})
        m_items << item(m_sheet1, m_g2, name);
    for (const char *name : {"X", "Y"})
        m_items << item(m_sheet2, m_g3, name);
    // Unless a test changes these first, the window opens on sheet 1 with the group list shown.
    f->session.userSettings.cenikList = int(m_sheet1);
    f->session.userSettings.cenikSkupinyViditelne = true;
}

void TestPriceListWindow::typingSearchesTheFocusedList()
{
    PriceListWindow w(f->session, PriceListWindow::Mode::Manage);
    QVERIFY(w.load());
    w.show();
    setCurrentGroup(w, m_g1);
    setCurrent(w, m_items[0]);
    // From A, typing C moves the list to C (index 2) and opens a search box that holds the typed
    // letter.
    QTest::keyClick(w.itemView(), Qt::Key_C);
    QCOMPARE(current(w), m_items[2]);
    QLineEdit *box = nullptr;
    // The test has no other handle on the search box, so it takes the view's visible QLineEdit
    // child.
    for (QLineEdit *e : w.itemView()->findChildren<QLineEdit *>())
        if (e->isVisible())
            box = e;
    QVERIFY(box);
    QCOMPARE(box->text(), QString("c"));
    QTest::keyClick(box, Qt::Key_Tab);  // closes the box, the list keeps the found row
    QVERIFY(!box->isVisible());
    QCOMPARE(current(w), m_items[2]);
    // The group list searches its own rows.
    QTest::keyClick(w.groupView(), Qt::Key_G);
    QLineEdit *groupBox = nullptr;
    for (QLineEdit *e : w.groupView()->findChildren<QLineEdit *>())
        if (e->isVisible())
            groupBox = e;
    QVERIFY(groupBox);
    QTest::keyClick(groupBox, Qt::Key_2);
    QCOMPARE(w.groupModel()->idAt(w.groupView()->currentIndex().row()), m_g2);
}

void TestPriceListWindow::pickReturnsCurrentOrMarked_data()
{
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QList<int>>("picked");
    QTest::addColumn<int>("currentIndex");
    // Indexes point into m_items, and currentIndex is the item that should be current after pick.
    // Marks {2, 1} are picked as {1, 2}, in list order rather than marking order, and C, the last
    // of them, becomes current. Marks {1, 3} include D, which has Chyba set, so nothing is picked,
    // the window is rejected and the last message is the recalculation notice.
    QTest::newRow("no marks: the current item") << QList<int>{} << QList<int>{0} << 0;
    QTest::newRow("marks: all of them, the last current") << QList<int>{2, 1} << QList<int>{1, 2} << 2;
    QTest::newRow("the last marked needs recalculation") << QList<int>{1, 3} << QList<int>{} << 3;
}

void TestPriceListWindow::pickReturnsCurrentOrMarked()
{
    QFETCH(QList<int>, marked);
    QFETCH(QList<int>, picked);
    QFETCH(int, currentIndex);
    PriceListWindow w(f->session, PriceListWindow::Mode::Pick);
    QVERIFY(w.load());
    setCurrentGroup(w, m_g1);
    setCurrent(w, m_items[0]);
    // toggleMark takes a model row, so each ID goes through rowOf first.
    for (int i : marked)
        w.itemModel()->toggleMark(rowOf(w, m_items[i]));
    w.pick();
    QList<qint64> expected;
    for (int i : picked)
        expected << m_items[i];
    QCOMPARE(w.picked(), expected);
    // An empty pick must reject the window, and any pick must accept it.
    QCOMPARE(w.result(), int(expected.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
    QCOMPARE(current(w), m_items[currentIndex]);
    if (expected.isEmpty())
        QCOMPARE(f->prompter.last(), kItemNeedsRecalculationText);
}

void TestPriceListWindow::positionsRestoredAfterReopening()
{
    {
        PriceListWindow w(f->session, PriceListWindow::Mode::Manage);
        QVERIFY(w.load());
        QCOMPARE(w.currentSheet(), m_sheet1);
        setCurrentGroup(w, m_g2);
        setCurrent(w, m_items[5]);  // F
        w.setSheet(m_sheet2);
        setCurrentGroup(w, m_g3);
        setCurrent(w, m_items[7]);  // Y
        // done(Rejected) closes the window without a pick; the positions of both sheets must still
        // be kept.
        w.done(QDialog::Rejected);
    }
    // Only the in-memory settings carry the positions, as between two openings in one run.
    PriceListWindow w(f->session, PriceListWindow::Mode::Manage);
    QVERIFY(w.load());
    QCOMPARE(w.currentSheet(), m_sheet2);
    QCOMPARE(w.groupModel()->idAt(w.groupView()->currentIndex().row()), m_g3);
    QCOMPARE(current(w), m_items[7]);
    w.setSheet(m_sheet1);
    // Switching back to sheet 1 restores that sheet's own group and item, G2 and F, and not those
    // of sheet 2.
    QCOMPARE(w.groupModel()->idAt(w.groupView()->currentIndex().row()), m_g2);
    QCOMPARE(current(w), m_items[5]);
    // Another group of the sheet without a remembered item starts on its first item.
    setCurrentGroup(w, m_g1);
    QCOMPARE(current(w), m_items[0]);
}

void TestPriceListWindow::hidingAndShowingGroupsReturns()
{
    PriceListWindow w(f->session, PriceListWindow::Mode::Manage);
    QVERIFY(w.load());
    setCurrentGroup(w, m_g2);
    setCurrent(w, m_items[5]);  // F
    // Hiding the groups lists all six items of sheet 1 and keeps F current. Showing them again
    // returns to F's group, G2, with its two items.
    w.showGroups(false);
    QCOMPARE(w.itemModel()->rowCount(), 6);  // every item of the sheet
    QCOMPARE(current(w), m_items[5]);
    w.showGroups(true);
    QCOMPARE(w.groupModel()->idAt(w.groupView()->currentIndex().row()), m_g2);
    QCOMPARE(current(w), m_items[5]);
    QCOMPARE(w.itemModel()->rowCount(), 2);
}

void TestPriceListWindow::vanishedSheetOpensTheLast()
{
    // No sheet has ID 999, so load falls back to sheet 2, the last one created, and writes that ID
    // back to the settings.
    f->session.userSettings.cenikList = 999;
    PriceListWindow w(f->session, PriceListWindow::Mode::Manage);
    QVERIFY(w.load());
    QCOMPARE(w.currentSheet(), m_sheet2);
    QCOMPARE(f->session.userSettings.cenikList, int(m_sheet2));
}

void TestPriceListWindow::filterNarrowsTheList()
{
    // Only B and E get the identifier, and both are on sheet 1. The filter's lower-case "_k_"
    // still finds both, so with groups hidden the list shows exactly these two.
    f->session.company.exec("UPDATE Zasoby SET Identif = '_K_' WHERE Popis IN ('B', 'E')");
    PriceListWindow w(f->session, PriceListWindow::Mode::Manage);
    QVERIFY(w.load());
    w.showGroups(false);
    ItemFilter filter;
    filter.active = filter.byIdentifiers = true;
    filter.identifiers = "_k_";
    w.setFilter(filter);
    QCOMPARE(w.itemModel()->rowCount(), 2);
    // The filter button is found by its caption; if several captions start with "Filtr", the last
    // one wins.
    QPushButton *button = nullptr;
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text().startsWith("Filtr"))
            button = b;
    // An active filter marks the button with " !" and a bold font.
    QCOMPARE(button->text(), QString("Filtr !"));
    QVERIFY(button->font().bold());
    // The filter stays while the sheet changes.
    w.setSheet(m_sheet2);
    QCOMPARE(w.itemModel()->rowCount(), 0);
    filter.active = false;
    w.setFilter(filter);
    QCOMPARE(w.itemModel()->rowCount(), 2);
    QCOMPARE(button->text(), QString("Filtr"));
}

void TestPriceListWindow::itemCardOpensOnTheUnfilteredList_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::newRow("filtered list") << true;
    QTest::newRow("no filter") << false;
}

// While an item card is open the list shows every item, placed on the one in the card; the
// filter comes back when the card closes.
void TestPriceListWindow::itemCardOpensOnTheUnfilteredList()
{
    QFETCH(bool, filtered);
    f->session.company.exec("UPDATE Zasoby SET Identif = '_K_' WHERE Popis IN ('B', 'E')");
    PriceListWindow w(f->session, PriceListWindow::Mode::Manage);
    QVERIFY(w.load());
    w.showGroups(false);
    const int all = w.itemModel()->rowCount();
    ItemFilter filter;
    filter.active = filtered;
    filter.byIdentifiers = true;
    filter.identifiers = "_k_";
    w.setFilter(filter);
    const int shown = w.itemModel()->rowCount();
    QCOMPARE(shown, filtered ? 2 : all);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.itemView()->setCurrentIndex(w.itemView()->model()->index(1, 0));
    w.itemView()->setFocus();
    // QVERIFY(edited) makes sure row 1 exists in both the filtered and the unfiltered list.
    const qint64 edited = current(w);
    QVERIFY(edited);
    int rowsWhileOpen = -1;
    bool filterWhileOpen = true;
    qint64 currentWhileOpen = 0;
    // The zero-delay timer fires inside the card's modal loop, which the Return key below starts.
    // It records the window's state while the card is open, then rejects the card to end the loop.
    QTimer::singleShot(0, [&] {
        auto *card = qobject_cast<ItemCard *>(QApplication::activeModalWidget());
        QVERIFY(card);
        rowsWhileOpen = w.itemModel()->rowCount();
        filterWhileOpen = w.filter().active;
        currentWhileOpen = current(w);
        card->reject();
    });
    QTest::keyClick(w.itemView(), Qt::Key_Return);
    QCOMPARE(rowsWhileOpen, all);
    QVERIFY(!filterWhileOpen);
    QCOMPARE(currentWhileOpen, edited);
    // After the card closes, the row count, the filter flag and the current item must all be back
    // as they were before it opened.
    QCOMPARE(w.itemModel()->rowCount(), shown);
    QCOMPARE(w.filter().active, filtered);
    QCOMPARE(current(w), edited);
}

void TestPriceListWindow::identifierEditorRoundTrip()
{
    for (const char *code : {"A", "B", "C", "D"})
        f->add("SezIdentif", {{"Zkratka", code}});
    // The editor starts from three codes, one table row each; removing row 1 drops B.
    IdentifierEditor editor(f->session, "_A_B_C_");
    auto *list = editor.findChild<QTableWidget *>();
    QCOMPARE(list->rowCount(), 3);
    list->setCurrentCell(1, 0);
    editor.remove();
    // "Přidat" chooses D in the identifier list.
    QTimer::singleShot(0, [] {
        auto *chooser = qobject_cast<IdentifierList *>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        chooser->positionOnCode("d");
        for (QPushButton *b : chooser->findChildren<QPushButton *>())
            if (b->text() == "OK")
                b->click();
    });
    editor.add();
    editor.accept();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    // The remaining codes keep their order, and the chosen D is appended after them.
    QCOMPARE(editor.text(), QString("_A_C_D_"));
}

void TestPriceListWindow::itemCardTypedPrices()
{
    // Rate 21, net primary price (SDPH 0), no automatic recalculation. Typing a net price of 100
    // should therefore give a gross of 100 × 1.21 = 121.
    f->session.company.exec("UPDATE Zasoby SET SazbaDPH = 21, SDPH = 0, Zaok = 1, Prepocitat = 0 WHERE ID = :ID",
                            {{"ID", m_items[0]}});
    ItemCard card(f->session, *loadPriceItem(f->session.company, m_items[0]), false);
    auto *primary = card.findChildren<PercentEdit *>().at(1);  // after the purchase price
    primary->setFocus();
    // Selecting all lets the typed digits replace the whole value rather than extend it.
    primary->selectAll();
    QTest::keyClicks(primary, "100");
    QCOMPARE(card.prices().item.PrCenaSDPH, 121.0);
    // Enter in the note adds a line; it does not save.
    auto *note = card.findChild<QPlainTextEdit *>();
    note->setFocus();
    QTest::keyClicks(note, "a");
    QTest::keyClick(note, Qt::Key_Return);
    QTest::keyClicks(note, "b");
    // The card is still Rejected after Enter in the note, so the key added a line instead of
    // accepting the dialog.
    QCOMPARE(card.result(), int(QDialog::Rejected));
    card.accept();
    QCOMPARE(card.result(), int(QDialog::Accepted));
    // Both values reach the database only through accept: the gross price 121 and the note with
    // its line break.
    QCOMPARE(f->value("SELECT PrCenaSDPH FROM Zasoby WHERE ID = :ID", {{"ID", m_items[0]}}).toDouble(), 121.0);
    QCOMPARE(f->value("SELECT Poznamka FROM Zasoby WHERE ID = :ID", {{"ID", m_items[0]}}).toString(), QString("a\nb"));
}

void TestPriceListWindow::itemCardLeaveWithoutSaving_data()
{
    QTest::addColumn<QString>("edit");  // none, description, price, note
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    // answer is the scripted reply to the leave question, with true meaning leave. asked says
    // whether that question appears, and closed whether Escape closes the card. Typing in the
    // profit calculator alone does not count as an unsaved change, so the card closes at once.
    QTest::newRow("untouched closes at once") << "none" << false << false << true;
    QTest::newRow("description typed, stay") << "description" << false << true << false;
    QTest::newRow("price typed, leave") << "price" << true << true << true;
    QTest::newRow("note typed, stay") << "note" << false << true << false;
    QTest::newRow("profit calculator only") << "calculator" << false << false << true;
}

void TestPriceListWindow::itemCardLeaveWithoutSaving()
{
    QFETCH(QString, edit);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    const QString before = f->value("SELECT Popis FROM Zasoby WHERE ID = :ID", {{"ID", m_items[0]}}).toString();
    ItemCard card(f->session, *loadPriceItem(f->session.company, m_items[0]), false);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // Targets are picked by position among the card's children: the first QLineEdit for the
    // description, the second PercentEdit for the price, and the only QPlainTextEdit for the note.
    QWidget *target = edit == "description" ? static_cast<QWidget *>(card.findChildren<QLineEdit *>().at(0))
                      : edit == "price"     ? static_cast<QWidget *>(card.findChildren<PercentEdit *>().at(1))
                      : edit == "note"      ? static_cast<QWidget *>(card.findChild<QPlainTextEdit *>())
                                            : nullptr;
    if (edit == "calculator") {
        // The calculator's field is the PercentEdit inside the group box with that title.
        for (QGroupBox *box : card.findChildren<QGroupBox *>())
            if (box->title() == QStringLiteral("Zisková kalkulačka"))
                target = box->findChild<PercentEdit *>();
        QVERIFY(target);
    }
    if (target) {
        target->setFocus();
        QTest::keyClicks(target, "7");
    }
    f->prompter.answers = {answer};
    // Counting the messages before Escape ensures the question found afterwards is a new message,
    // not an older one left in the prompter.
    const qsizetype messages = f->prompter.messages.size();
    QTest::keyClick(&card, Qt::Key_Escape);
    QCOMPARE(f->prompter.messages.size() > messages && f->prompter.last() == ItemCard::kLeaveUnsavedText, asked);
    QCOMPARE(card.isVisible(), !closed);
    // Popis in the database is unchanged in every row: neither leaving nor staying saves anything.
    QCOMPARE(f->value("SELECT Popis FROM Zasoby WHERE ID = :ID", {{"ID", m_items[0]}}).toString(), before);
}

QTEST_MAIN(TestPriceListWindow)

// Sort changes in quick succession on a list long enough to be read in the background: the
// current item stays current, each change interrupts the reader of the one before, and closing
// the window leaves no thread behind.
void TestPriceListWindow::sortChangesKeepTheRowAndLeaveNoReaderBehind()
{
    // Counts the process's threads as the entries of /proc/self/task, a directory that exists on
    // Linux.
    const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    {
        Transaction t(f->session.company);
        for (int i = 0; i < 600; ++i)
            QVERIFY(item(m_sheet1, m_g1, QString("Položka %1").arg((i * 37) % 600, 3, 10, QChar('0'))));
        // Enough rows that a background read outlasts a sort change on either backend (the
        // server's reader keeps its connection and reads a few hundred IDs in a blink).
        QVERIFY(f->session.company.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, RepID) SELECT :Sklad, :Skupina, 'Položka x' || i, 'K' || i, 'R' || i FROM n",
            {{"Sklad", m_sheet1}, {"Skupina", m_g1}}, {}, false));
        QVERIFY(t.commit());
    }
    // The baseline is taken after the inserts and before any window exists.
    const qsizetype before = threads();
    int interrupted = 0;
    {
        PriceListWindow w(f->session, PriceListWindow::Mode::Manage);
        // Set before load, so it is already in place for the first read of the list.
        w.itemModel()->setBackgroundFrom(50);
        QVERIFY(w.load());
        w.show();
        setCurrentGroup(w, m_g1);
        QCOMPARE(w.itemModel()->rowCount(), 20604);
        setCurrent(w, m_items[2]);  // "C", beyond the first page in most orders
        QHeaderView *header = w.itemView()->horizontalHeader();
        const QStringList fields = ItemListModel::fields();
        // Five rounds over four columns give twenty sort changes. After each one, C must still be
        // current, at most one reader may be alive, and the process may hold at most one thread
        // more than the baseline.
        for (int round = 0; round < 5; ++round)
            for (const QString &field : {"Katalog", "PrCenaBDPH", "Zkratka", "Popis"}) {
                // Emitting sectionClicked with the column's index from ItemListModel::fields()
                // sorts the list as a click on that header would.
                emit header->sectionClicked(int(fields.indexOf(field)));
                QCOMPARE(current(w), m_items[2]);
                QVERIFY(w.itemModel()->readerThreads() <= 1);
                QVERIFY(threads() <= before + 1);
            }
        // Read before the block ends, because the window and its model are destroyed there.
        interrupted = w.itemModel()->interruptedReads();
    }
    QVERIFY(interrupted > 0);
    // Once the window is gone, the thread count must be back to the baseline.
    QCOMPARE(threads(), before);
}

#include "tst_pricelistwindow.moc"
