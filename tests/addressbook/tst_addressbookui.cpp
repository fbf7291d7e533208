/*
 * Drives the address book's windows the way a user would, through Qt Test. Before each slot, init
 * builds a fresh AddressBookFixture. The slot then opens cards, lists and dialogs against it,
 * clicks buttons and types keys, and checks the fixture's prompter messages and the database rows.
 * A modal dialog blocks the call that opened it, so whenModal polls from a timer and inspects the
 * dialog while that call waits. For register lookups, a CannedServer's address is written into
 * Run.ini before the card is built, and the tests wait on the card's registerQuery child until it
 * has run and stopped.
 */
#include "AddressBookFixture.h"
#include "addressbook/Ares.h"
#include "addressbook/ui/AddressBookWindows.h"
#include "addressbook/ui/AddressCard.h"
#include "addressbook/ui/AddressList.h"
#include "addressbook/ui/AddressListModel.h"
#include "addressbook/ui/ContactDialog.h"
#include "addressbook/ui/PostCodeDialog.h"
#include "addressbook/ui/PostCodeList.h"
#include "core/locks/RecordLock.h"
#include "core/ui/WorkingWindow.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxyFactory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace addressbook;

namespace {

// Searches all descendants of w, not only direct children, and returns the first push button whose
// text matches exactly; it returns nullptr if none does.
QPushButton *button(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Runs check on the next modal dialog once it shows, then closes it unless check did.
void whenModal(std::function<void(QWidget *)> check, int tries = 500)
{
    // The timer fires on the event loop, which a modal dialog's own loop keeps running, so this
    // lambda runs while the opening call is still blocked. Each retry waits 10 ms, so the default
    // 500 tries give up after roughly five seconds. After that, check is never called and the
    // caller's own assertion fails instead.
    QTimer::singleShot(10, qApp, [check, tries] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {  // not yet: a register query may still be running
            if (tries > 0)
                whenModal(check, tries - 1);
            return;
        }
        check(w);
        // Closes the dialog only when check left it open. Some checks already close it themselves
        // by clicking a button such as "Ano".
        if (w->isVisible())
            w->close();
    });
}

// A field of the address card by its column.
QLineEdit *field(QWidget *card, const char *column) { return card->findChild<QLineEdit *>(column); }

// Whether the card's register query has started and answered.
bool registerAnswered(AddressCard &card)
{
    // A missing child counts as not answered, so a QTRY wait also covers the time before the card
    // has created its query.
    const auto *query = card.findChild<ares::Lookup *>("registerQuery");
    return query && !query->isRunning();
}

// Overwrites Run.ini in the program folder with an [ARES] section whose Adresa key is base. The
// tests call this before they build the card that performs the lookup.
void writeRegisterAddress(Session &s, const QString &base)
{
    QFile ini(s.programFolder + "Run.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write(("[ARES]\nAdresa=" + base + "\n").toUtf8());
}

} // namespace

// The address book's windows as the user drives them.
class TestAddressBookUi : public QObject
{
    Q_OBJECT
private slots:
    // Without the system proxy, requests to the local canned server go out directly.
    void initTestCase() { QNetworkProxyFactory::setUseSystemConfiguration(false); }
    void init();
    void cardNeedsName();
    void rights_data();
    void rights();
    void registerComparisonAcceptsValues();
    void registerLoadAndFailure();
    void registerCancelKeepsTheCard();
    void changedStampReloadsBeforeTheCard();
    void searchAndDeleteMarked();
    void xmlExportOfMarkedOrAll();
    void contactNeedsSurname();
    void postCodeListSortedByCode();
    void postCodes();
    void leaveWithoutSaving_data();
    void leaveWithoutSaving();
    void deletedByAnotherStation_data();
    void deletedByAnotherStation();

private:
    // Rebuilt in init for every test, so no rows, locks or prompter messages carry over from the
    // previous test.
    std::unique_ptr<AddressBookFixture> f;
};

void TestAddressBookUi::init()
{
    // Runs before the fixture is built, so a skipped test creates nothing.
    KVINDAL_SKIP_WITHOUT_SERVER();
    f = std::make_unique<AddressBookFixture>();
    QVERIFY(f->opened);
}

void TestAddressBookUi::cardNeedsName()
{
    AddressCard card(f->session, CardMode::New, 0);
    QVERIFY(card.prepare());
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // Focus starts on another field so the later check proves that the failed OK moved focus to
    // the name field.
    field(&card, "Ulice")->setFocus();
    // A name of spaces only must count as empty: the card shows the message, stays open, and
    // writes no row.
    field(&card, "Nazev")->setText("   ");
    button(&card, "OK")->click();
    QCOMPARE(f->prompter.last(), "Musíte vyplnit název adresy.");
    QVERIFY(card.isVisible());
    QCOMPARE(QApplication::focusWidget(), field(&card, "Nazev"));
    QCOMPARE(f->count("SELECT count(*) FROM Adresar"), 0);

    field(&card, "Nazev")->setText("Nová firma");
    field(&card, "Psc")->setText("1234567890123");  // the column's width holds
    // Return in a field acts as OK once the name is filled in.
    QTest::keyClick(field(&card, "Nazev"), Qt::Key_Return);
    QCOMPARE(card.result(), int(QDialog::Accepted));
    QCOMPARE(f->value("SELECT Nazev FROM Adresar WHERE ID = :Id", {{"Id", card.savedId()}}).toString(), "Nová firma");
    // No WHERE clause is needed because exactly one row exists. The 13 typed digits come back as
    // the first 10, "1234567890", cut to the column's width.
    QCOMPARE(f->value("SELECT Psc FROM Adresar").toString(), "1234567890");
}

void TestAddressBookUi::rights_data()
{
    // A higher level means fewer rights: 3 refuses opening the address book, 2 allows reading
    // only, and 1 refuses deletion.
    QTest::addColumn<int>("level");
    QTest::newRow("3 cannot open") << 3;
    QTest::newRow("2 reads only") << 2;
    QTest::newRow("1 cannot delete") << 1;
}

void TestAddressBookUi::rights()
{
    QFETCH(int, level);
    const qint64 id = f->addCompany("Firma");
    // Rights are looked up per module, indexed by the Module enum.
    f->session.user.graded[size_t(Module::Adresar)] = level;
    if (level == 3) {
        openAddressBook(f->session, nullptr);  // refused before any window shows
        QCOMPARE(f->prompter.texts(), QStringList{kRefusalText});
        return;
    }
    AddressList list(f->session, AddressList::Mode::Maintain);
    QVERIFY(list.load());
    if (level == 2) {
        bool viewOnly = false;
        // Armed before editCompany because the view-only card is modal and editCompany returns
        // only after it closes. The card must carry the viewing title and a hidden OK button.
        whenModal([&](QWidget *w) {
            viewOnly = w->windowTitle() == "Karta adresy - prohlížení" && button(w, "OK")->isHidden();
        });
        list.editCompany();
        QVERIFY(viewOnly);
        // Besides the card, the read-only notice must be the only message shown.
        QCOMPARE(f->prompter.texts(), QStringList{kReadOnlyText});
        list.addCompany();
        QCOMPARE(f->prompter.last(), kRefusalText);
        // No record lock may be left behind for the company that was only viewed.
        QVERIFY(!QFile::exists(lockPath(f->session, kTable, id)));
    } else {
        // The confirmation is pre-answered yes. Even so, the refusal must be the only text, so the
        // question is never asked and the single row survives.
        f->prompter.answers = {true};
        list.deleteCompanies();
        QCOMPARE(f->prompter.texts(), QStringList{kRefusalText});
        QCOMPARE(f->count("SELECT count(*) FROM Adresar"), 1);
    }
}

void TestAddressBookUi::registerComparisonAcceptsValues()
{
    // The canned register record differs from the card in street number, post code and the letter
    // case of the town, and matches it in name and IČO.
    CannedServer server(CannedServer::http(
        200, "application/json",
        R"({"ico":"27074358","obchodniJmeno":"Stavby Šťastný s.r.o.","dic":"CZ27074358",)"
        R"("sidlo":{"nazevObce":"Brno","nazevUlice":"Údolní","cisloDomovni":567,"psc":60200}})"));
    writeRegisterAddress(f->session, server.base());

    AddressCard card(f->session, CardMode::New, 0);
    QVERIFY(card.prepare());
    field(&card, "Nazev")->setText("Stavby Šťastný s.r.o.");
    field(&card, "Ulice")->setText("Údolní 5");
    field(&card, "Misto")->setText("brno");
    field(&card, "ICO")->setText("270 74 358");
    field(&card, "DIC")->setText("CZ00000000");  // a DIČ on the card stays
    QStringList bold;
    // Labels registry0 to registry3 mark in bold the register values that differ from the card.
    // The expected list is the street "Údolní 567" against "Údolní 5", the post code against an
    // empty field, and "Brno" against "brno". "Ano" then takes the register's values, while IČO
    // keeps its spaced form and the card's own DIČ stays.
    whenModal([&](QWidget *w) {
        QCOMPARE(w->windowTitle(), "Ověření dle registru ARES");
        for (int i = 0; i < 4; ++i)
            if (w->findChild<QLabel *>(QStringLiteral("registry%1").arg(i))->font().bold())
                bold << w->findChild<QLabel *>(QStringLiteral("registry%1").arg(i))->text();
        button(w, "Ano")->click();
    });
    card.findChild<QToolButton *>("ares")->click();
    // The lookup is asynchronous, so the test waits up to 20 s for the query to stop before
    // looking at the fields.
    QTRY_VERIFY_WITH_TIMEOUT(registerAnswered(card), 20000);
    QCOMPARE(bold, (QStringList{"Údolní 567", "60200", "Brno"}));  // letter case counts
    QCOMPARE(field(&card, "Nazev")->text(), "Stavby Šťastný s.r.o.");
    QCOMPARE(field(&card, "Ulice")->text(), "Údolní 567");
    QCOMPARE(field(&card, "Psc")->text(), "60200");
    QCOMPARE(field(&card, "Misto")->text(), "Brno");
    QCOMPARE(field(&card, "ICO")->text(), "270 74 358");
    QCOMPARE(field(&card, "DIC")->text(), "CZ00000000");

    // The same values again: no dialog, just the message; an empty DIČ takes the register's.
    field(&card, "DIC")->clear();
    card.findChild<QToolButton *>("ares")->click();
    QTRY_VERIFY_WITH_TIMEOUT(registerAnswered(card), 20000);
    QCOMPARE(f->prompter.last(), ares::kMatchText);
    QCOMPARE(field(&card, "DIC")->text(), "CZ27074358");
}

void TestAddressBookUi::registerLoadAndFailure()
{
    // The record has only a name, IČO, DIČ and town, so the other fields have nothing to fill.
    CannedServer server(CannedServer::http(
        200, "application/json", R"({"ico":"27074358","obchodniJmeno":"Stavby","dic":"CZ27074358","sidlo":{"nazevObce":"Brno"}})"));
    writeRegisterAddress(f->session, server.base());

    AddressCard card(f->session, CardMode::New, 0);
    // Passing an IČO to prepare starts the lookup at once. Once it answers, the fields are filled
    // and IČO takes the register's form, digits only: "27074358".
    QVERIFY(card.prepare("270 74 358"));  // a new card from the list's register command
    QTRY_VERIFY_WITH_TIMEOUT(registerAnswered(card), 20000);
    QCOMPARE(field(&card, "Nazev")->text(), "Stavby");
    QCOMPARE(field(&card, "Misto")->text(), "Brno");
    QCOMPARE(field(&card, "ICO")->text(), "27074358");
    QCOMPARE(field(&card, "DIC")->text(), "CZ27074358");

    field(&card, "ICO")->clear();
    // With IČO empty, the click gives the missing-IČO message right away; no wait is needed before
    // checking it.
    card.findChild<QToolButton *>("ares")->click();
    QCOMPARE(f->prompter.last(), ares::kIcoMissingText);

    server.close();  // nobody answers any more
    AddressCard failed(f->session, CardMode::New, 0);
    QVERIFY(failed.prepare("270 74 358"));
    // With the server closed, the lookup fails with the connection message and leaves the typed
    // IČO and the empty name as they were.
    QTRY_VERIFY_WITH_TIMEOUT(registerAnswered(failed), 20000);
    QCOMPARE(f->prompter.last(), "Adresu z internetu nelze načíst: přístup k registru ARES selhal, ověřte připojení k internetu.");
    QCOMPARE(field(&failed, "ICO")->text(), "270 74 358");
    QCOMPARE(field(&failed, "Nazev")->text(), "");
}

// A slow register holds nobody: the card stays usable while the query runs, shows its working
// window, and "..." again cancels without a message and without touching the card.
void TestAddressBookUi::registerCancelKeepsTheCard()
{
    CannedServer server(CannedServer::http(200, "application/json", R"({"ico":"27074358","obchodniJmeno":"Stavby"})"), 200);
    writeRegisterAddress(f->session, server.base());

    AddressCard card(f->session, CardMode::New, 0);
    QVERIFY(card.prepare("270 74 358"));
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // The working window is checked only once the server has seen a request, so the query is known
    // to be in flight.
    QTRY_VERIFY_WITH_TIMEOUT(!server.requests.isEmpty(), 20000);
    auto *wait = card.findChild<WorkingWindow *>();
    QVERIFY(wait && wait->isVisible());
    QVERIFY(card.findChild<ares::Lookup *>("registerQuery")->isRunning());

    // Typing into the card while the query runs proves the card still accepts input.
    field(&card, "Telefon")->setFocus();
    QTest::keyClicks(field(&card, "Telefon"), "603123456");
    // A second click on the register button while the query runs cancels it.
    card.findChild<QToolButton *>("ares")->click();
    QTRY_VERIFY_WITH_TIMEOUT(registerAnswered(card), 20000);
    QVERIFY(!wait->isVisible());
    QCOMPARE(f->prompter.messages.size(), 0);
    QCOMPARE(field(&card, "Telefon")->text(), "603123456");
    QCOMPARE(field(&card, "ICO")->text(), "270 74 358");
    QCOMPARE(field(&card, "Nazev")->text(), "");

    // Closing the card ends a query still running.
    card.findChild<QToolButton *>("ares")->click();
    QVERIFY(card.findChild<ares::Lookup *>("registerQuery")->isRunning());
    // Rejecting the card with a query still running ends the query and shows no message.
    card.done(QDialog::Rejected);
    QTRY_VERIFY_WITH_TIMEOUT(registerAnswered(card), 20000);
    QCOMPARE(f->prompter.messages.size(), 0);
}

void TestAddressBookUi::changedStampReloadsBeforeTheCard()
{
    const qint64 first = f->addCompany("A první");
    f->addCompany("B druhá");
    AddressList list(f->session, AddressList::Mode::Maintain);
    QVERIFY(list.load());
    list.setCurrentId(first);

    // Another station deletes the company and stamps the change: the stamp file, or on the
    // server the stamp's row, holds a value the list never read.
    SecondStation other(f->session);
    QVERIFY(other.opened);
    // The other station deletes the row behind the list, which still shows it as current.
    QVERIFY(other.session.company.exec("DELETE FROM Adresar WHERE ID = :Id", {{"Id", first}}));
    // On a server the stamp is a row of public.Razitka, and the test first checks that exactly one
    // row took the new value. Without a server it is a file, overwritten with eight 0x01 bytes.
    if (TestServer::requested()) {
        QVERIFY(other.session.company.exec("UPDATE public.Razitka SET Hodnota = 1 WHERE Tabulka = 'ADRESAR'"));
        QCOMPARE(other.session.company.scalar("SELECT count(*) FROM public.Razitka WHERE Hodnota = 1").toInt(), 1);
    } else {
        QFile stamp(stamps::stampPath(f->session, stamps::kAdresar));
        QVERIFY(stamp.open(QIODevice::WriteOnly));
        stamp.write(QByteArray(8, '\x01'));
        stamp.close();
    }

    // editCompany reloads the list first, finds its current company gone, shows the reload message
    // and opens no card, so no whenModal is needed. One row remains.
    list.editCompany();  // no card shows: nothing to close
    QCOMPARE(f->prompter.last(), kReloadFailedText);
    QCOMPARE(list.model()->rowCount(), 1);
}

void TestAddressBookUi::searchAndDeleteMarked()
{
    // Sorted by name, the expected order is cukr, Čáp, Hrad, Chmel, Žába: "ch" sorts after "h", as
    // in Czech ordering, and case is ignored.
    for (const char *name : {"Chmel", "Čáp", "cukr", "Hrad", "Žába"})
        f->addCompany(name);
    f->session.userSettings.adresarSort = "nazev";
    AddressList list(f->session, AddressList::Mode::Maintain);
    QVERIFY(list.load());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTableView *view = list.view();
    view->setFocus();
    // A key event with no key code but text "Č" counts as typed text. It opens the view's search
    // box and jumps to row 1, Čáp.
    QTest::sendKeyEvent(QTest::Press, view, Qt::Key_unknown, QString("Č"), {});
    QCOMPARE(view->currentIndex().row(), 1);  // cukr, Čáp, Hrad, Chmel, Žába
    auto *box = view->findChild<QLineEdit *>();
    QVERIFY(box->isVisible());
    // The search text becomes "Čh". No name starts with it, so the current row stays on Čáp.
    QTest::keyClicks(box, "h");
    QCOMPARE(view->currentIndex().row(), 1);  // nothing begins with "čh": stays
    box->setText("");
    // The box is cleared first so the search is "ch" alone, which lands on Chmel at row 3. Return
    // then hides the box.
    QTest::keyClicks(box, "ch");
    QCOMPARE(view->currentIndex().row(), 3);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!box->isVisible());

    // Marked: Čáp and Chmel; the current one (Chmel) goes, so Žába follows.
    list.model()->toggleMark(1);
    list.model()->toggleMark(3);
    f->prompter.answers = {true};
    list.deleteCompanies();
    // Deleting several rows at once must start its confirmation with the multi-row warning.
    QVERIFY(f->prompter.texts().first().startsWith("Varování: chystáte se smazat několik záznamů najednou!\n\n"));
    QCOMPARE(list.model()->rowCount(), 3);
    QCOMPARE(list.model()->markedCount(), 0);
    QCOMPARE(list.model()->index(list.view()->currentIndex().row(), 0).data().toString(), "Žába");
}

void TestAddressBookUi::xmlExportOfMarkedOrAll()
{
    for (const char *name : {"Chmel", "Čáp", "cukr"})
        f->addCompany(name);
    f->session.userSettings.adresarSort = "nazev";
    AddressList list(f->session, AddressList::Mode::Maintain);
    QVERIFY(list.load());
    QAction *item = nullptr;
    for (QAction *a : list.findChildren<QAction *>())
        if (a->text() == "Export do XML")
            item = a;
    QVERIFY(item);
    // The item stays disabled until setXmlHook installs an export. It becomes enabled as soon as
    // the hook is set, with no reload.
    QVERIFY(!item->isEnabled());  // without the program's export
    QList<QList<qint64>> calls;
    list.setXmlHook([&](Session &, const QList<qint64> &ids, QWidget *) { calls << ids; });
    QVERIFY(item->isEnabled());
    QList<qint64> all;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        all << list.model()->idAt(row);
    item->trigger();  // none marked: the whole list in list order
    // Marks are set in the order 2, then 0. The hook must still receive them in list order, all[0]
    // then all[2].
    list.model()->toggleMark(2);
    list.model()->toggleMark(0);
    item->trigger();  // the marked ones in list order
    QCOMPARE(calls, (QList<QList<qint64>>{all, {all[0], all[2]}}));
}

void TestAddressBookUi::contactNeedsSurname()
{
    Contact c;
    // zobrazit is set before the dialog opens so the test can check that accepting keeps it.
    c.zobrazit = true;
    ContactDialog dialog(f->session, c);
    dialog.show();
    // OK with an empty surname shows the message and leaves the dialog open.
    button(&dialog, "OK")->click();
    QCOMPARE(f->prompter.last(), "Musíte vyplnit alespoň Příjmení.");
    QVERIFY(dialog.isVisible());
    dialog.findChildren<QLineEdit *>().at(2)->setText("Novák");  // after the two title boxes
    button(&dialog, "OK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.contact().prijmeni, "Novák");
    QVERIFY(dialog.contact().zobrazit);
}

// A new run opens the list sorted by post code, and a post code typed on a card fills the town
// from the list every data folder starts with.
void TestAddressBookUi::postCodeListSortedByCode()
{
    AddressCard card(f->session, CardMode::New, 0);
    QVERIFY(card.prepare());
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    field(&card, "Psc")->setFocus();
    // Typed with a space and left with Tab, the post code fills the town from the list every data
    // folder starts with. This runs before Mista is cleared below.
    QTest::keyClicks(field(&card, "Psc"), "602 00");
    QTest::keyClick(field(&card, "Psc"), Qt::Key_Tab);
    QCOMPARE(field(&card, "Misto")->text(), "Brno");

    QVERIFY(f->session.global.exec("DELETE FROM Mista"));
    // Added out of order so the list's ascending order by code, together with the sort indicator
    // on column 0, can come only from the list's own sorting.
    for (const char *psc : {"70030", "11000", "60200"})
        postcodes::add(f->session, psc, "Město");
    PostCodeList list(f->session, true);
    QVERIFY(list.load());
    QStringList codes;
    for (int r = 0; r < list.table()->rowCount(); ++r)
        codes << list.table()->item(r, 0)->text();
    QCOMPARE(codes, (QStringList{"11000", "60200", "70030"}));
    QCOMPARE(list.table()->horizontalHeader()->sortIndicatorSection(), 0);
}

void TestAddressBookUi::postCodes()
{
    QVERIFY(f->session.global.exec("DELETE FROM Mista"));  // a small list of our own
    // The post code is given with spaces around and inside. accept must then refuse with the
    // missing message, while psc() reads "11000", the form without spaces.
    PostCodeDialog detail(f->session, " 110 00 ", "", false);
    detail.accept();
    QCOMPARE(f->prompter.last(), postcodes::kMissingText);
    QCOMPARE(detail.psc(), "11000");  // the field shows the stored form

    for (const char *psc : {"11000", "60200", "70030"})
        postcodes::add(f->session, psc, "Město");
    PostCodeList list(f->session, true);
    QVERIFY(list.load());
    // Removes the last row, 70030. The row that is now last, 60200, becomes current.
    list.table()->setCurrentCell(2, 0);
    list.remove();  // the last entry: the new last becomes current
    QCOMPARE(list.table()->rowCount(), 2);
    QCOMPARE(list.current()->psc, "60200");

    // At level 2 removal is refused and the two rows stay.
    f->session.user.graded[size_t(Module::Adresar)] = 2;  // choose only
    list.remove();
    QCOMPARE(f->prompter.last(), kRefusalText);
    QCOMPARE(list.table()->rowCount(), 2);
}

void TestAddressBookUi::leaveWithoutSaving_data()
{
    // Each row gives the edit to make, the answer to a leave question, whether the question must
    // appear, and whether the card ends up closed.
    QTest::addColumn<QString>("edit");  // none, typed, contact
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("untouched closes at once") << "none" << false << false << true;
    QTest::newRow("typed, stay") << "typed" << false << true << false;
    QTest::newRow("typed, leave") << "typed" << true << true << true;
    QTest::newRow("note typed, stay") << "note" << false << true << false;
    // Searching a contact list and clearing the search is not an edit, so Esc closes the card at
    // once.
    QTest::newRow("contacts searched only") << "search" << false << false << true;
}

// Esc throws the card's edits away only after asking, as the offer card does.
void TestAddressBookUi::leaveWithoutSaving()
{
    QFETCH(QString, edit);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    AddressCard card(f->session, CardMode::New, 0);
    QVERIFY(card.prepare());
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    if (edit == "typed") {
        field(&card, "Nazev")->setFocus();
        QTest::keyClicks(field(&card, "Nazev"), "Firma");
    } else if (edit == "note") {
        auto *note = card.findChild<QPlainTextEdit *>();
        note->setFocus();
        QTest::keyClicks(note, "pozn");
    } else if (edit == "search") {
        for (QTableWidget *t : card.findChildren<QTableWidget *>())
            if (QLineEdit *box = t->findChild<QLineEdit *>()) {
                // Filling and then clearing a table's search box stands in for typing a search
                // into that list.
                box->setText("x");  // what typing into the list shows there
                box->clear();
            }
    }
    f->prompter.answers = {answer};
    QTest::keyClick(&card, Qt::Key_Escape);
    // The question counts as asked only when the last message is the leave text. With no messages
    // at all, the left side is false.
    QCOMPARE(!f->prompter.messages.isEmpty() && f->prompter.last() == AddressCard::kLeaveUnsavedText, asked);
    QCOMPARE(card.isVisible(), !closed);
    // No row is written whether the card stays open or closes.
    QCOMPARE(f->count("SELECT count(*) FROM Adresar"), 0);
}

// Station B deletes a company while station A opens it for editing and saves it.
//   "while reading": B deletes (honouring record locks) the moment A's card has read the
//     company; the card holds the lock by then, so B is refused and A saves normally.
//   "after opening": B deletes without looking at the lock: A's save fails with the "deleted"
//     message, the card stays open and nothing is written.
void TestAddressBookUi::deletedByAnotherStation_data()
{
    QTest::addColumn<bool>("whileReading");
    QTest::newRow("while reading") << true;
    QTest::newRow("after opening") << false;
}

void TestAddressBookUi::deletedByAnotherStation()
{
    QFETCH(bool, whileReading);
    const qint64 id = f->addCompany("Stará firma");
    // A contact linked through CisloAdr shows whether the company's contacts survive, or go along
    // with the company.
    f->add("Kontakty", {{"Prijmeni", "Novák"}, {"CisloAdr", id}, {"RepID", Database::newGuid()}});
    SecondStation b(f->session);
    QVERIFY(b.opened);
    QList<qint64> deletedByB;
    if (whileReading) {
        // The hook clears itself first so it runs only once, at the first hide of the progress
        // window during prepare. B's deleteCompanies returns the IDs it actually deleted.
        f->progress.onHide = [&] {
            f->progress.onHide = nullptr;
            deletedByB = deleteCompanies(b.session, {id});
        };
    }
    AddressCard card(f->session, CardMode::Edit, id);
    QVERIFY(card.prepare());
    // Cleared in case the progress window never hid, so the hook cannot fire later in the test.
    f->progress.onHide = nullptr;
    if (!whileReading)
        QVERIFY(deleteCompany(b.session, id));
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    field(&card, "Nazev")->setText("Nový název");
    button(&card, "OK")->click();

    if (whileReading) {
        // B deleted nothing and was told the record is in use. A's save goes through, and the
        // contact stays.
        QVERIFY(deletedByB.isEmpty());
        QVERIFY(b.prompter.last().startsWith(kRecordInUseDeleteText));
        QCOMPARE(card.result(), int(QDialog::Accepted));
        QCOMPARE(f->value("SELECT Nazev FROM Adresar WHERE ID = :Id", {{"Id", id}}).toString(), "Nový název");
        QCOMPARE(f->count("SELECT count(*) FROM Kontakty WHERE CisloAdr = :Id", {{"Id", id}}), 1);
        return;
    }
    // The save fails with the deleted message and the card stays open. Both tables are empty, so
    // B's deletion also took the contact and A's save wrote nothing back.
    QCOMPARE(f->prompter.last(), kRowDeletedText);
    QVERIFY(card.isVisible());
    QCOMPARE(f->count("SELECT count(*) FROM Adresar"), 0);
    QCOMPARE(f->count("SELECT count(*) FROM Kontakty"), 0);
}

// QTEST_MAIN supplies main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestAddressBookUi)
#include "tst_addressbookui.moc"
