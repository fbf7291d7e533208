/*
 * Drives the offer card dialog against the database that OffersFixture opens. For each prepare
 * mode (New, Edit, Copy) it checks what a save writes to the offer, item, document, number-series
 * and history tables. Every test builds its own fixture. The fixture's prompter records each
 * message the card shows and hands out scripted answers and inputs, so refusals and questions are
 * checked without a user. Most tests call prepare, then change named child widgets or call card
 * methods, then accept, and finally compare result() with the stored rows. Timers answer modal
 * dialogs, and a second station is used to exercise record locks.
 */
#include "OffersFixture.h"
#include "core/locks/RecordLock.h"
#include "core/locks/StationLocks.h"
#include "offers/OfferList.h"
#include "offers/PriceListSource.h"
#include "offers/ui/DateField.h"
#include "offers/ui/OfferCard.h"
#include "offers/ui/OfferItemsView.h"
#include "offers/ui/TemplateList.h"
#include "pricelist/PriceListData.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace offers;

namespace {

// Accepts every modal dialog that opens while `run` executes; the number accepted.
int acceptDialogs(const std::function<void()> &run)
{
    // The counter is captured by reference, so it has to live as long as the timer does. Both sit
    // on this stack frame, and the timer is destroyed on return, so no tick can fire after `run`
    // has finished.
    int accepted = 0;
    QTimer timer;
    timer.setInterval(10);
    // Polls every 10 ms. A modal dialog runs its own event loop inside `run`, and timers keep
    // firing there, so each dialog that opens is found and accepted in turn.
    QObject::connect(&timer, &QTimer::timeout, [&accepted] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            ++accepted;
            d->accept();
        }
    });
    timer.start();
    // Ticks only happen while some event loop runs. If `run` never opens a modal dialog, no tick
    // finds one and the function returns 0.
    run();
    return accepted;
}

// Finds the button by its visible text, not by object name. Returns null when no child button
// reads exactly "OK".
QPushButton *okButton(const OfferCard &card)
{
    for (QPushButton *b : card.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("OK"))
            return b;
    return nullptr;
}

// Looks up a line edit by its object name. A failed QVERIFY returns only from this helper, so the
// calling test records the failure but keeps running.
void type(const OfferCard &card, const char *field, const QString &text)
{
    auto *edit = card.findChild<QLineEdit *>(QLatin1String(field));
    QVERIFY(edit);
    // Sets the text directly, with no focus change or key events, so only the edit's text-change
    // handling runs.
    edit->setText(text);
}

} // namespace

class TestOfferCard : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function, so each test is skipped on its own when no database
    // server is available.
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    void fitsSmallScreens_data();
    void fitsSmallScreens();
    void newOfferTakesNextNumber();
    void editKeepsCreator();
    void copyStartsAfresh();
    void readOnly_data();
    void readOnly();
    void validation_data();
    void validation();
    void missingNumberSeries();
    void customerLevelPricesPickedItems();
    void customerChangeReprices();
    void pickedItems_data();
    void pickedItems();
    void defaultTemplate();
    void defaultTemplateChosenInTheList();
    void templateQuestionOnce();
    void deletedByAnotherStation_data();
    void deletedByAnotherStation();
};

void TestOfferCard::newOfferTakesNextNumber()
{
    OffersFixture f;
    QVERIFY(f.opened);
    // Pins the NB series counter at 42 so the next number can be predicted. The saved offer must
    // get "NB00042" (the series code plus the counter padded to five digits), and the counter must
    // then read 43.
    f.session.company.exec(QStringLiteral("UPDATE CisRady SET Cislo = 42 WHERE ModulOzn = 'NB'"));
    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::New));
    // Until the save, the number field shows the automatic-number text instead of a number; the
    // real number is drawn from the series when the card is accepted.
    QCOMPARE(card.findChild<QLineEdit *>("Doklad")->text(), kAutomaticNumberText);
    type(card, "Nadpis", QString());  // an empty heading is stored as "Nabídka"
    card.accept();
    QCOMPARE(card.result(), int(QDialog::Accepted));
    const qint64 id = card.offer().header.ID;
    QCOMPARE(f.value("SELECT Doklad FROM Nabidky WHERE ID = :ID", {{"ID", id}}).toString(), QStringLiteral("NB00042"));
    QCOMPARE(f.value("SELECT Cislo FROM CisRady WHERE ModulOzn = 'NB'").toInt(), 43);
    QCOMPARE(f.value("SELECT Nadpis FROM Nabidky WHERE ID = :ID", {{"ID", id}}).toString(), QStringLiteral("Nabídka"));
    // 7 is the ID of the session user; editKeepsCreator expects the same value as the last editor.
    QCOMPARE(f.value("SELECT VytvorID FROM Nabidky WHERE ID = :ID", {{"ID", id}}).toInt(), 7);
    // History: one entry "Přidání" (action 0) for the new offer.
    QCOMPARE(f.value("SELECT ActionType FROM Akce WHERE ObjectType = 0 AND ObjectID = :ID", {{"ID", id}}).toInt(), 0);
    // The whole history table holds exactly one row, so the fixture starts with no history and
    // creating the offer writes a single entry.
    QCOMPARE(f.value("SELECT count(*) FROM Akce").toInt(), 1);
}

void TestOfferCard::editKeepsCreator()
{
    OffersFixture f;
    QVERIFY(f.opened);
    // Gives offer 4 a creator other than the session user, so the test can tell whether saving
    // overwrites the creator fields.
    f.session.company.exec(QStringLiteral("UPDATE Nabidky SET VytvorID = 3, Vytvoril = 'Petr Dvořák' WHERE ID = 4"));
    {
        // The card lives in its own scope so it is destroyed before the stored values are read.
        // The lock release is checked inside the scope, straight after accept, and does not wait
        // for the destructor.
        OfferCard card(f.session);
        QVERIFY(card.prepare(CardMode::Edit, 4));
        // Opening for edit takes the record lock for offer 4; a successful accept must give it up.
        QVERIFY(lockHeld(f.session, lockPath(f.session, kOfferTable, 4)));
        type(card, "Popis", QStringLiteral("Změněný popis"));
        card.accept();
        QCOMPARE(card.result(), int(QDialog::Accepted));
        QVERIFY(!lockHeld(f.session, lockPath(f.session, kOfferTable, 4)));
    }
    QCOMPARE(f.value("SELECT Popis FROM Nabidky WHERE ID = 4").toString(), QStringLiteral("Změněný popis"));
    // Editing never renumbers: the offer keeps its existing number.
    QCOMPARE(f.value("SELECT Doklad FROM Nabidky WHERE ID = 4").toString(), QStringLiteral("NB00004"));
    QCOMPARE(f.value("SELECT VytvorID FROM Nabidky WHERE ID = 4").toInt(), 3);
    QCOMPARE(f.value("SELECT Vytvoril FROM Nabidky WHERE ID = 4").toString(), QStringLiteral("Petr Dvořák"));
    // The editor becomes the session user (7), while the creator ID and name keep the values
    // written above.
    QCOMPARE(f.value("SELECT UpravID FROM Nabidky WHERE ID = 4").toInt(), 7);
    // History: "Změna" (action 1).
    QCOMPARE(f.value("SELECT ActionType FROM Akce WHERE ObjectID = 4").toInt(), 1);
}

void TestOfferCard::copyStartsAfresh()
{
    OffersFixture f;
    QVERIFY(f.opened);
    // Offer 7 is locked, closed and has a shared-folder document.
    const QString sourceFolder = sharedOfferFolder(f.session, 7);
    QVERIFY(QDir().mkpath(sourceFolder));
    QFile plan(sourceFolder + QStringLiteral("plan.pdf"));
    QVERIFY(plan.open(QIODevice::WriteOnly));
    plan.write("plan");
    plan.close();
    // The token is stored in lower case here; the copy's row is expected with the token in upper
    // case (see below).
    f.session.company.exec(
        QStringLiteral("INSERT INTO DokumentyNab (CisloNab, Popis, Soubor) VALUES (7, 'Plán', '%sdilena_slozka%plan.pdf')"));
    // Counted before copying, so the copy's item count and the source's untouched count can both
    // be compared with it.
    const int sourceItems = f.value("SELECT count(*) FROM NabPolozky WHERE CisloNab = 7").toInt();

    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::Copy, 7));
    // Offer 7 is locked and closed, yet a copy of it must open editable.
    QVERIFY(!card.isReadOnly());
    card.accept();
    QCOMPARE(card.result(), int(QDialog::Accepted));
    const QVariantMap id = {{"ID", card.offer().header.ID}};
    // The fixture's offers end at ID 8, so a new row gets a higher ID; its number NB00009 is the
    // next one in the series.
    QVERIFY(card.offer().header.ID > 8);
    QCOMPARE(f.value("SELECT Doklad FROM Nabidky WHERE ID = :ID", id).toString(), QStringLiteral("NB00009"));
    // A copy starts over: state 0, no offer lock, today's issue date, and no closing or validity
    // date.
    QCOMPARE(f.value("SELECT IDStav FROM Nabidky WHERE ID = :ID", id).toInt(), 0);
    QCOMPARE(f.value("SELECT Zamek FROM Nabidky WHERE ID = :ID", id).toInt(), 0);
    QCOMPARE(f.value("SELECT DatVystaveni FROM Nabidky WHERE ID = :ID", id).toString(),
             QDate::currentDate().toString(Qt::ISODate));
    QVERIFY(f.value("SELECT DatVyrizeni FROM Nabidky WHERE ID = :ID", id).isNull());
    QVERIFY(f.value("SELECT DatPlatnosti FROM Nabidky WHERE ID = :ID", id).isNull());
    // Texts, customer and level stay; the items are new rows.
    QCOMPARE(f.value("SELECT AdrCislo FROM Nabidky WHERE ID = :ID", id).toInt(), 4);
    QCOMPARE(f.value("SELECT CenHladina FROM Nabidky WHERE ID = :ID", id).toString(), QStringLiteral("AKCE"));
    QCOMPARE(f.value("SELECT count(*) FROM NabPolozky WHERE CisloNab = :ID", id).toInt(), sourceItems);
    // The items are copied as new rows, not moved: offer 7 still has all of its items.
    QCOMPARE(f.value("SELECT count(*) FROM NabPolozky WHERE CisloNab = 7").toInt(), sourceItems);
    // The document is copied into the new offer's own folder; the source keeps its file.
    QCOMPARE(f.value("SELECT Soubor FROM DokumentyNab WHERE CisloNab = :ID", id).toString(),
             QStringLiteral("%SDILENA_SLOZKA%plan.pdf"));
    // The file now exists in the new offer's own shared folder as well as in the source folder, so
    // copying duplicated it on disk.
    QVERIFY(QFile::exists(sharedOfferFolder(f.session, card.offer().header.ID) + QStringLiteral("plan.pdf")));
    QVERIFY(QFile::exists(sourceFolder + QStringLiteral("plan.pdf")));
    // The copy is logged as a new offer (action 0), not as a change to offer 7.
    QCOMPARE(f.value("SELECT ActionType FROM Akce WHERE ObjectID = :ID", id).toInt(), 0);
}

void TestOfferCard::readOnly_data()
{
    // Each row gives the offer ID, the user's grade for the offers module, whether another station
    // holds the record lock, whether prepare succeeds, whether the card is read-only, and the
    // exact messages the prompter shows.
    QTest::addColumn<qint64>("offer");
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("heldElsewhere");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("free") << qint64(3) << 0 << false << true << false << QStringList{};
    // Grade 2 opens the card read-only with a notice; grade 3 refuses to open it at all.
    QTest::newRow("right 2") << qint64(3) << 2 << false << true << true << QStringList{kReadOnlyText};
    QTest::newRow("right 3") << qint64(3) << 3 << false << false << true << QStringList{kRefusalText};
    QTest::newRow("in use elsewhere") << qint64(3) << 0 << true << true << true << QStringList{kRecordInUseText};
    // Offer 7 carries its own lock flag (see copyStartsAfresh). That alone makes the card
    // read-only, even though no other station holds the lock.
    QTest::newRow("offer lock") << qint64(7) << 0 << false << true << true << QStringList{kOfferLockedText};
    // An ID with no stored row makes prepare fail with the lost-record message and leaves the
    // read-only flag false.
    QTest::newRow("vanished") << qint64(999999) << 0 << false << false << false << QStringList{kLostRecordText};
}

void TestOfferCard::readOnly()
{
    QFETCH(qint64, offer);
    QFETCH(int, right);
    QFETCH(bool, heldElsewhere);
    QFETCH(bool, opens);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, messages);
    OffersFixture f;
    QVERIFY(f.opened);
    // Only the offers module's entry in the user's grades is changed; grade 0 is the free case.
    f.session.user.graded[size_t(Module::Nabidky)] = right;
    std::unique_ptr<LockHeldElsewhere> other;
    if (heldElsewhere) {
        // Simulates another station holding the offer's lock. `other` keeps it alive until the
        // test ends, so the lock stays taken through prepare.
        other = std::make_unique<LockHeldElsewhere>(lockPath(f.session, kOfferTable, offer));
        QVERIFY(other->ready());
    }
    OfferCard card(f.session);
    QCOMPARE(card.prepare(CardMode::Edit, offer), opens);
    QCOMPARE(f.prompter.texts(), messages);
    // A card that did not open has nothing more to check.
    if (!opens)
        return;
    QCOMPARE(card.isReadOnly(), readOnly);
    // OK is enabled exactly when the card is editable. okButton must find a button here, because a
    // card that opened has one.
    QCOMPARE(okButton(card)->isEnabled(), !readOnly);
    // accept is called directly, bypassing the disabled button, to show that the card itself
    // refuses to save when read-only (result Rejected).
    card.accept();
    QCOMPARE(card.result(), readOnly ? int(QDialog::Rejected) : int(QDialog::Accepted));
}

void TestOfferCard::validation_data()
{
    QTest::addColumn<bool>("typedNumber");  // the automatic number cancelled, the field left empty
    QTest::addColumn<QString>("customer");  // typed by hand
    QTest::addColumn<int>("state");
    // The prompter hands out `answers` to the card's questions in order; lastMessage is the last
    // text it showed.
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("lastMessage");
    const QString noLink = QStringLiteral("Zadaná adresa nemá vazbu na adresář firem (doporučení: pokud je to možné, "
                                          "vybírejte adresu z adresáře). Opravdu chcete pokračovat ?");
    const QString noDate = QStringLiteral("Není vyplněný datum vyřízeni (zamítnutí). Chcete dosadit dnešní datum ?");
    // With the automatic number cancelled and the field empty, the save stops on the
    // required-number message and nothing is stored.
    QTest::newRow("empty number") << true << QString() << 0 << QList<bool>{true} << false
                                  << QStringLiteral("Musíte vyplnit číslo dokladu.");
    // A customer name typed by hand, not linked to the address book, triggers a question: No stops
    // the save, Yes lets it go on.
    QTest::newRow("customer without link, No") << false << QStringLiteral("Novák") << 0 << QList<bool>{false} << false
                                               << noLink;
    QTest::newRow("customer without link, Yes") << false << QStringLiteral("Novák") << 0 << QList<bool>{true} << true
                                                << noLink;
    // State index 3 with no closing date asks whether to fill in today. With Yes the offer is
    // saved with today's closing date (checked at the end of validation).
    QTest::newRow("closed without date, No") << false << QString() << 3 << QList<bool>{false} << false << noDate;
    QTest::newRow("closed without date, Yes") << false << QString() << 3 << QList<bool>{true} << true << noDate;
}

void TestOfferCard::validation()
{
    QFETCH(bool, typedNumber);
    QFETCH(QString, customer);
    QFETCH(int, state);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, saved);
    QFETCH(QString, lastMessage);
    OffersFixture f;
    QVERIFY(f.opened);
    // The offer count before saving, so a save shows up as exactly one more row.
    const int before = f.count(QStringLiteral("Nabidky"));
    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::New));
    // Answers are set after prepare so that no question during prepare can use them up.
    f.prompter.answers = answers;
    if (typedNumber)
        card.clearNumber();
    type(card, "AdrNazev", customer);
    card.findChild<QComboBox *>("IDStav")->setCurrentIndex(state);
    // A precondition for the closing-date rows: a new card starts with no closing date.
    QVERIFY(!card.findChild<DateField *>("DatVyrizeni")->value().isValid());
    card.accept();
    QCOMPARE(f.prompter.last(), lastMessage);
    QCOMPARE(card.result(), saved ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(f.count(QStringLiteral("Nabidky")), before + (saved ? 1 : 0));
    // Only a saved offer with state 3 must have received today's date as its closing date.
    if (saved && state == 3)
        QCOMPARE(f.value("SELECT DatVyrizeni FROM Nabidky WHERE ID = :ID", {{"ID", card.offer().header.ID}}).toString(),
                 QDate::currentDate().toString(Qt::ISODate));
}

void TestOfferCard::missingNumberSeries()
{
    OffersFixture f;
    QVERIFY(f.opened);
    // With every number series deleted there is no automatic number, so the card has to ask for
    // one when saving.
    f.session.company.exec(QStringLiteral("DELETE FROM CisRady"));
    const int offers = f.count(QStringLiteral("Nabidky"));
    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::New));
    // Cancelled: the card stays open, nothing is stored.
    card.accept();
    // The prompter has no inputs yet, so asking for the number ends as if cancelled. The result
    // stays Rejected, no row is stored, and the same card can be accepted again.
    QCOMPARE(card.result(), int(QDialog::Rejected));
    QCOMPARE(f.count(QStringLiteral("Nabidky")), offers);
    // The typed number has leading and trailing spaces; it is stored trimmed, as "RUCNI-1".
    f.prompter.inputs = {QStringLiteral(" RUCNI-1 ")};
    card.accept();
    QCOMPARE(card.result(), int(QDialog::Accepted));
    QCOMPARE(f.value("SELECT Doklad FROM Nabidky WHERE ID = :ID", {{"ID", card.offer().header.ID}}).toString(),
             QStringLiteral("RUCNI-1"));
}

void TestOfferCard::customerLevelPricesPickedItems()
{
    OffersFixture f;
    QVERIFY(f.opened);
    // With the bulk-insertion setting on, a set of picked price-list items is added without
    // opening an item card for each one.
    f.session.userSettings.hromadneVlozeni = true;
    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::New));
    card.setCustomer(1);  // level VO, primary contact Petra Sýkorová
    // setCustomer copies the address number and the customer's primary contact (surname first)
    // into the header and shows the customer's level.
    QCOMPARE(card.offer().header.AdrCislo, 1);
    QCOMPARE(card.offer().header.AdrKontakt, QStringLiteral("Sýkorová Petra"));
    QCOMPARE(card.shownLevel(), QStringLiteral("VO"));
    // Several picked items with the bulk setting: silently, quantity 1, at the level.
    QCOMPARE(acceptDialogs([&] { card.addPicked({5, 6}, true); }), 0);
    QCOMPARE(card.offer().items.size(), 2);
    for (const OfferItem &item : card.offer().items) {
        // Each item's price-list row gives the expected price: the VO level's gross price when
        // that level is priced with VAT, otherwise its net price.
        const std::optional<PriceListRow> row = readPriceListRow(f.session.company, item.CisloKarty);
        const LevelChoice &vo = row->levels[levelIndex(row->levels, QStringLiteral("VO"))];
        QCOMPARE(item.CenHladina, QStringLiteral("VO"));
        QCOMPARE(item.ProdCena, vo.SDPH ? vo.gross : vo.net);
        QCOMPARE(item.PocetMJ, 1.0);
    }
    // The last picked item comes first.
    QCOMPARE(card.offer().items[0].CisloKarty, 6);
    // Adding items marks the card as modified.
    QVERIFY(card.isModified());
}

void TestOfferCard::customerChangeReprices()
{
    OffersFixture f;
    QVERIFY(f.opened);
    f.session.userSettings.hromadneVlozeni = true;
    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::New));
    // With no customer set yet, picked items carry no level (empty CenHladina), meaning the basic
    // selling price.
    card.addPicked({5, 1}, true);
    QCOMPARE(card.offer().items[0].CenHladina, QString());
    // One Yes for the question asked when changing the customer changes the shown level, so the
    // items are repriced.
    f.prompter.answers = {true};
    card.setCustomer(1);
    const QStringList texts = f.prompter.texts();
    // Two messages: first the question naming the new level "VO", then a warning listing the items
    // that could not take it.
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts[0].startsWith(QStringLiteral("Došlo ke změně adresy")));
    QVERIFY(texts[0].contains(QStringLiteral("hladina \"VO\"")));
    // The item of a group with VO takes it; the other has no such level and is listed.
    QVERIFY(texts[1].startsWith(QStringLiteral("Upozornění - nebylo možné aktualizovat tyto položky:")));
    // Picked as {5, 1}, the last one picked comes first, so card 5 is at index 1; its group has a
    // VO level, so the item takes it.
    const OfferItem &mat = card.offer().items[1];
    QCOMPARE(mat.CisloKarty, 5);
    QCOMPARE(mat.CenHladina, QStringLiteral("VO"));

    // Unticking "z adresy" changes the shown level to the offer's own (none): asked again.
    f.prompter.answers = {true};
    card.setFromAddress(false);
    QCOMPARE(card.shownLevel(), QString());
    QVERIFY(f.prompter.last().contains(QStringLiteral("zákl. prod. cena")));
    // Yes to the second question takes the level away again: the item goes back to the basic
    // selling price (empty level).
    QCOMPARE(card.offer().items[1].CenHladina, QString());
}

void TestOfferCard::pickedItems_data()
{
    // Columns: the bulk setting, the picked card IDs, whether they arrive as a marked set or as
    // the current row, how many item cards open (as counted by acceptDialogs), and how many items
    // are added.
    QTest::addColumn<bool>("bulk");
    QTest::addColumn<QList<qint64>>("picked");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("added");
    // Rules shown by the rows: a single current item always opens its card, even in bulk; a single
    // marked item in bulk is added silently; without bulk each marked item opens its own card; in
    // bulk a marked set opens none.
    QTest::newRow("current item: its card") << false << QList<qint64>{5} << false << 1 << 1;
    QTest::newRow("current item in bulk: its card") << true << QList<qint64>{5} << false << 1 << 1;
    QTest::newRow("one marked item in bulk: silently") << true << QList<qint64>{5} << true << 0 << 1;
    QTest::newRow("marked items: a card each") << false << QList<qint64>{5, 6, 7} << true << 3 << 3;
    QTest::newRow("marked items in bulk") << true << QList<qint64>{5, 6, 7} << true << 0 << 3;
    // Item 8 needs recalculation: refused, the others are added.
    QTest::newRow("refused item") << false << QList<qint64>{8, 6} << true << 1 << 1;
}

void TestOfferCard::pickedItems()
{
    QFETCH(bool, bulk);
    QFETCH(QList<qint64>, picked);
    QFETCH(bool, marked);
    QFETCH(int, cards);
    QFETCH(int, added);
    OffersFixture f;
    QVERIFY(f.opened);
    // Flags stock card 8 with an error, so the price list refuses it with the recalculation
    // message while item 6 in the same pick is still added.
    f.session.company.exec(QStringLiteral("UPDATE Zasoby SET Chyba = 1 WHERE ID = 8"));
    f.session.userSettings.hromadneVlozeni = bulk;
    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::New));
    // Counts the item cards that addPicked opens, accepting each one so every offered item is
    // added.
    QCOMPARE(acceptDialogs([&] { card.addPicked(picked, marked); }), cards);
    QCOMPARE(card.offer().items.size(), added);
    if (picked.contains(8))
        QCOMPARE(f.prompter.last(), pricelist::kItemNeedsRecalculationText);
}

void TestOfferCard::defaultTemplate()
{
    OffersFixture f;
    QVERIFY(f.opened);
    // With a default template set, a new card takes its heading, its validity (today plus 30 days)
    // and its opening text, all without showing a message.
    f.session.userSettings.sablona = QStringLiteral("std");
    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::New));
    QCOMPARE(card.offer().header.Nadpis, QStringLiteral("Cenová nabídka"));
    QCOMPARE(card.offer().header.DatPlatnosti, QDate::currentDate().addDays(30));
    QVERIFY(card.offer().header.TextPred.contains(QStringLiteral("Vážení")));
    QCOMPARE(card.findChild<QLineEdit *>("Nadpis")->text(), QStringLiteral("Cenová nabídka"));
    QVERIFY(f.prompter.messages.isEmpty());
    // A copy keeps the source's texts; a vanished default template is ignored.
    OfferCard copy(f.session);
    // A copy ignores the default template: offer 8's own heading is kept.
    QVERIFY(copy.prepare(CardMode::Copy, 8));
    QCOMPARE(copy.offer().header.Nadpis, QStringLiteral("Nabídka servisu"));
    // A default code that matches no template is ignored without a message, and the card falls
    // back to the standard heading.
    f.session.userSettings.sablona = QStringLiteral("ZADNA");
    OfferCard plain(f.session);
    QVERIFY(plain.prepare(CardMode::New));
    QCOMPARE(plain.offer().header.Nadpis, kDefaultHeading);
}

void TestOfferCard::fitsSmallScreens_data()
{
    // The screen size, and the least number of item rows the grid must show on that screen.
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("rows");
    QTest::newRow("1366x768") << QSize(1366, 768) << 12;
    QTest::newRow("1024x768") << QSize(1024, 768) << 10;
}

// On a laptop screen the items grid gets the room, the totals stay in view and the customer's
// name and numbers can be read whole (offer 1 has heading sums).
void TestOfferCard::fitsSmallScreens()
{
    QFETCH(QSize, screen);
    QFETCH(int, rows);
    OffersFixture f;
    QVERIFY(f.opened);
    QWidget host;  // outlives the card it holds
    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::Edit, 1));
    // The window inside the screen, less a title bar. The test platform's screen is smaller than
    // a laptop's, so the card is laid out inside a host rather than as a window of its own.
    card.setParent(&host, Qt::Widget);
    // The card is given the screen less 16 px of frame width and 40 px of title bar; for 1366x768
    // that is 1350x728.
    card.setGeometry(0, 0, screen.width() - 16, screen.height() - 40);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    // The layout keeps exactly that size, and its minimum size hint fits inside it, so nothing is
    // forced larger than the screen.
    QCOMPARE(card.size(), QSize(screen.width() - 16, screen.height() - 40));
    QVERIFY(card.minimumSizeHint().width() <= card.width());
    QVERIFY(card.minimumSizeHint().height() <= card.height());
    auto *items = card.findChild<OfferItemsView *>();
    QTableView *grid = items->grid();
    // Visible rows are the viewport height divided by the default row height, using integer
    // division so a partly shown row does not count; for example 300 px / 24 px gives 12.
    const int shownRows = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
    QVERIFY2(shownRows >= rows, qPrintable(QString::number(shownRows)));
    QLabel *gross = nullptr;
    for (QLabel *l : card.findChildren<QLabel *>())
        if (l->text() == QStringLiteral("Celkem s DPH po zaokrouhlení"))
            gross = l;
    QVERIFY(gross && gross->isVisible());
    // Maps the label's origin into card coordinates, so the label's whole rectangle can be checked
    // to lie inside the card.
    const QRect inCard(gross->mapTo(&card, QPoint(0, 0)), gross->size());
    QVERIFY(card.rect().contains(inCard));
    for (const char *name : {"AdrNazev", "AdrICO"}) {
        auto *e = card.findChild<QLineEdit *>(name);
        // Each field has to be at least as wide as its text plus 8 px, so the name and the company
        // ID show whole.
        QVERIFY2(e->width() >= e->fontMetrics().horizontalAdvance(e->text()) + 8, name);
    }
}

void TestOfferCard::defaultTemplateChosenInTheList()
{
    OffersFixture f;
    QVERIFY(f.opened);
    QString shownCode;
    // A zero-delay timer fires once the list's modal loop is running inside chooseTemplateCode; it
    // drives the list and then closes it with OK. A QVERIFY here returns only from the lambda.
    QTimer::singleShot(0, [&] {
        auto *list = qobject_cast<TemplateList *>(QApplication::activeModalWidget());
        QVERIFY(list);
        // Opened on the current default, with the commands to add and edit templates.
        for (const char *text : {"&Přidat", "&Opravit"}) {
            bool found = false;
            for (QPushButton *b : list->findChildren<QPushButton *>())
                found |= b->text() == QString::fromUtf8(text) && b->isVisible();
            QVERIFY2(found, text);
        }
        // Positioned with the code in lower case; the code returned afterwards is "SERVIS".
        list->positionOnCode(QStringLiteral("servis"));
        for (QPushButton *b : list->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("OK"))
                b->click();
    });
    // The list opens on "std" as the current default. value_or turns "no choice" into an empty
    // string, which makes the comparison fail.
    shownCode = chooseTemplateCode(f.session, QStringLiteral("std"), nullptr).value_or(QString());
    QCOMPARE(shownCode, QStringLiteral("SERVIS"));
}

void TestOfferCard::templateQuestionOnce()
{
    OffersFixture f;
    QVERIFY(f.opened);
    // Both templates must exist in the fixture, because the results are dereferenced without a
    // check.
    const OfferTemplate servis = *findTemplate(f.session.company, QStringLiteral("SERVIS"));
    const OfferTemplate empty = *findTemplate(f.session.company, QStringLiteral("PRAZDNA"));
    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::Edit, 1));
    // The offer has texts: asked; No keeps them.
    card.applyTemplate(servis);
    // Offer 1 already has texts, so applying a template asks kTemplateQuestion first; with No, the
    // heading stays as it was.
    QCOMPARE(f.prompter.texts(), QStringList{kTemplateQuestion});
    QCOMPARE(card.findChild<QLineEdit *>("Nadpis")->text(), QStringLiteral("Cenová nabídka"));
    // Asked at most once: the next choice applies at once.
    card.applyTemplate(servis);
    // No second question: the next apply replaces the heading at once.
    QCOMPARE(f.prompter.texts().size(), 1);
    QCOMPARE(card.findChild<QLineEdit *>("Nadpis")->text(), QStringLiteral("Nabídka servisu"));

    // Empty texts: no question.
    OfferCard other(f.session);
    QVERIFY(other.prepare(CardMode::New));
    // A new card's texts are empty, so neither apply asks anything. The shared prompter still
    // holds only the first card's question.
    other.applyTemplate(empty);
    other.applyTemplate(servis);
    QCOMPARE(f.prompter.texts().size(), 1);
}

QTEST_MAIN(TestOfferCard)
// Station B deletes offer 4 while station A opens it for editing and saves it.
//   "while reading": B deletes (honouring record locks) the moment A's card has read the offer;
//     the card holds the lock by then, so B is refused and A saves normally.
//   "after opening": B deletes without looking at the lock (a station that lost its lock folder,
//     a restore): A's save fails with the "deleted" message and writes nothing, items included.
void TestOfferCard::deletedByAnotherStation_data()
{
    QTest::addColumn<bool>("whileReading");
    QTest::newRow("while reading") << true;
    QTest::newRow("after opening") << false;
}

void TestOfferCard::deletedByAnotherStation()
{
    QFETCH(bool, whileReading);
    OffersFixture f;
    QVERIFY(f.opened);
    // A second station with its own session, prompter and locks, working on the same database.
    SecondStation b(f.session);
    QVERIFY(b.opened);
    // Offer 4 must have stored items, otherwise the item counts below would prove nothing.
    const int storedItems = f.value("SELECT count(*) FROM NabPolozky WHERE CisloNab = 4").toInt();
    QVERIFY(storedItems > 0);
    QList<qint64> deletedByB;
    if (whileReading) {
        // Station B answers Yes to its own delete confirmation, so its delete is held back only by
        // the lock.
        b.prompter.answers = {true};
        // The hook runs when A's progress indicator hides after reading. It clears itself first so
        // it runs only once; by then A holds the lock, and B's delete is refused.
        f.progress.onHide = [&] {
            f.progress.onHide = nullptr;
            // deleteOffers returns the IDs it actually deleted; with the lock held the result is
            // expected to be empty.
            deletedByB = deleteOffers(b.session, {4}, false);
        };
    }
    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::Edit, 4));
    // Cleared anyway, so no later hide of the progress indicator can trigger a deletion.
    f.progress.onHide = nullptr;
    if (!whileReading)
        QVERIFY(deleteOffer(b.session, 4));
    else
        QCOMPARE(b.prompter.last(), kRecordInUseDeleteText);

    type(card, "Popis", QStringLiteral("Změna po smazání"));
    f.session.userSettings.hromadneVlozeni = true;
    card.addPicked({5, 6}, true);  // two new items from the price list, added without their cards
    // The card's own list holds the stored items plus the two new ones, whatever has happened in
    // the database.
    QCOMPARE(card.offer().items.size(), storedItems + 2);
    card.accept();

    if (whileReading) {
        QVERIFY(deletedByB.isEmpty());
        QCOMPARE(card.result(), int(QDialog::Accepted));
        QCOMPARE(f.value("SELECT Popis FROM Nabidky WHERE ID = 4").toString(), QStringLiteral("Změna po smazání"));
        QCOMPARE(f.value("SELECT count(*) FROM NabPolozky WHERE CisloNab = 4").toInt(), storedItems + 2);
        return;
    }
    // The save fails with the deleted-row message, and no offer, item, document or history row for
    // ID 4 appears, so the save wrote nothing back.
    QVERIFY(card.result() != int(QDialog::Accepted));
    QCOMPARE(f.prompter.last(), kRowDeletedText);
    QCOMPARE(f.value("SELECT count(*) FROM Nabidky WHERE ID = 4").toInt(), 0);
    QCOMPARE(f.value("SELECT count(*) FROM NabPolozky WHERE CisloNab = 4").toInt(), 0);
    QCOMPARE(f.value("SELECT count(*) FROM DokumentyNab WHERE CisloNab = 4").toInt(), 0);
    QCOMPARE(f.value("SELECT count(*) FROM Akce WHERE ObjectID = 4").toInt(), 0);
}

#include "tst_offercard.moc"
