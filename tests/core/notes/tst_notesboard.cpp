/*
 * Exercises NotesBoard against a TestSession whose global notes table is emptied before each test,
 * so each test inserts exactly the notes it inspects. The board's widgets are reached through Qt's
 * object tree: buttons by their visible caption, the list as the first QTreeWidget child and the
 * preview as the first QTextBrowser child. The print callback passed to the constructor lets a
 * test capture what would be printed without touching a printer.
 */
#include "TestSupport.h"
#include "core/Session.h"
#include "core/notes/ui/NotesBoard.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

// The board in the main window: what it lists, the filter button, the commands' state.
class TestNotesBoard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void listsAndFilters();
    void emptyBoardDisablesCommands();
    void printsTheSelectedNote();

private:
    QPushButton *button(NotesBoard &b, const QString &text);
    std::unique_ptr<TestSession> m_t;
    Session *m_s = nullptr;
};

// Qt Test runs this before every test function. Both opens must succeed before the DELETE, which
// clears whatever notes the templates carry.
void TestNotesBoard::init()
{
    m_t = std::make_unique<TestSession>();
    m_s = &m_t->session;
    QVERIFY(m_t->openGlobal());
    QVERIFY(m_t->openCompany("0001.res", "DEMO"));
    QVERIFY(m_s->global.exec("DELETE FROM Poznamky"));
}

// Ampersands are removed before comparing, so a caption carrying a mnemonic marker still matches
// its plain text. Returns nullptr when no button matches; a QVERIFY on the result turns that into
// a test failure, whereas calling through it would crash.
QPushButton *TestNotesBoard::button(NotesBoard &b, const QString &text)
{
    for (QPushButton *p : b.findChildren<QPushButton *>())
        if (p->text().remove('&') == text)
            return p;
    return nullptr;
}

void TestNotesBoard::listsAndFilters()
{
    QVERIFY(m_s->global.exec("INSERT INTO Poznamky (Nazev, Detail, Firma, ZobrazOst, VytvorID, Vyrizeno) VALUES "
                             "('otevřená', '<p>první <b>text</b></p>', '', 1, 0, 0), ('hotová', 'druhý', '', 1, 0, 1)"));
    // Only the second inserted row has Vyrizeno = 1, so this picks the resolved note whatever IDs
    // the database assigns.
    const qint64 resolvedId = m_s->global.scalar("SELECT ID FROM Poznamky WHERE Vyrizeno = 1").toLongLong();
    // An empty print callback is enough because nothing is printed in this test.
    NotesBoard board(*m_s, {});
    board.reload(resolvedId);  // not on the board while resolved notes are hidden: the first is selected
    auto *list = board.findChild<QTreeWidget *>();
    auto *text = board.findChild<QTextBrowser *>();
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->currentItem()->text(1), "otevřená");
    QCOMPARE(text->toPlainText(), "první text");
    QVERIFY(button(board, "Zobrazit i vyřízené"));

    // Clicking toggles the filter: showResolved becomes true, the caption switches to the hiding
    // text and the list is filled with both notes.
    button(board, "Zobrazit i vyřízené")->click();
    QVERIFY(board.showResolved());
    QVERIFY(button(board, "Skrýt vyřízené"));
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->currentItem()->text(1), "otevřená");  // the selection is kept
    // Making the second row current refreshes the preview and stores that note's ID in the user
    // settings, as the next two checks show.
    list->setCurrentItem(list->topLevelItem(1));
    QCOMPARE(text->toPlainText(), "druhý");
    QCOMPARE(m_s->userSettings.poznamkyId, int(resolvedId));  // remembered for key 29
    // The flag in UserRole + 1 of column 1 is set only on the resolved note and cleared on the
    // open one.
    QCOMPARE(list->topLevelItem(1)->data(1, Qt::UserRole + 1).toBool(), true);  // drawn in dark green
    QCOMPARE(list->topLevelItem(0)->data(1, Qt::UserRole + 1).toBool(), false);
}

void TestNotesBoard::emptyBoardDisablesCommands()
{
    NotesBoard board(*m_s, [](const QString &, const QString &, QWidget *) {});
    // The notes table is empty, so -1001 selects nothing. Adding stays enabled, while editing,
    // removing and printing need a current note.
    board.reload(-1001);
    QVERIFY(board.board().isEmpty());
    QVERIFY(button(board, "Přidat poznámku")->isEnabled());
    QVERIFY(!button(board, "Opravit poznámku")->isEnabled());
    QVERIFY(!button(board, "Vyjmout poznámku")->isEnabled());
    QVERIFY(!button(board, "Vytisknout poznámku")->isEnabled());
    QVERIFY(board.findChild<QTextBrowser *>()->toPlainText().isEmpty());
}

void TestNotesBoard::printsTheSelectedNote()
{
    QVERIFY(m_s->global.exec("INSERT INTO Poznamky (Nazev, Detail, Firma, ZobrazOst, VytvorID, Vyrizeno) VALUES "
                             "('k tisku', '<p>obsah</p>', '', 1, 0, 0)"));
    QString printed;
    NotesBoard board(*m_s, [&](const QString &nazev, const QString &detail, QWidget *) { printed = nazev + "|" + detail; });
    // With a single note on the board, that note ends up current after the reload. The callback
    // receives the name and the raw HTML detail, not the plain text shown in the preview.
    board.reload(0);
    QVERIFY(button(board, "Vytisknout poznámku")->isEnabled());
    button(board, "Vytisknout poznámku")->click();
    QCOMPARE(printed, "k tisku|<p>obsah</p>");
}

QTEST_MAIN(TestNotesBoard)
#include "tst_notesboard.moc"
