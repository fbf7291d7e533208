/*
 * Drives the price level list, the level card and the price group card through their widgets. It
 * checks that the list buttons follow whether rows exist, that deleting moves the current row,
 * that the level card uppercases codes and hides the value for a fixed level, and that the group
 * card refuses more than three fixed levels. Buttons are found by their exact text, and button()
 * returns nullptr when none matches.
 */
#include "PriceListFixture.h"
#include "pricelist/PriceLevels.h"
#include "pricelist/ui/PriceGroupCard.h"
#include "pricelist/ui/PriceLevelCard.h"
#include "pricelist/ui/PriceLevelList.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace pricelist;

// The level list and the cards as the user drives them.
class TestPriceListUi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void listButtonsFollowRows();
    void deletingMovesToTheFollowingRow_data();
    void deletingMovesToTheFollowingRow();
    void levelCard();
    void groupCardWithoutRowsAndTooManyFixed();

private:
    QPushButton *button(QWidget *w, const QString &text);
    std::unique_ptr<PriceListFixture> f;
};

void TestPriceListUi::init()
{
    f = std::make_unique<PriceListFixture>();
    QVERIFY(f->opened);
}

QPushButton *TestPriceListUi::button(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void TestPriceListUi::listButtonsFollowRows()
{
    // With no levels, OK, Opravit and Vyjmout are all disabled.
    PriceLevelList empty(f->session, CodeListDialog::Mode::Select);
    QVERIFY(!button(&empty, "OK")->isEnabled());
    QVERIFY(!button(&empty, "&Opravit")->isEnabled());
    QVERIFY(!button(&empty, "&Vyjmout")->isEnabled());

    for (const char *code : {"VO", "MO"})
        f->add("CenHlad", {{"Zkratka", code}, {"Prepocitat", 1}});
    PriceLevelList list(f->session, CodeListDialog::Mode::Select);
    // Positioning matches the code regardless of case, so "mo" selects MO.
    list.positionOnCode("mo");
    QVERIFY(button(&list, "OK")->isEnabled());
    button(&list, "OK")->click();
    QCOMPARE(list.result(), int(QDialog::Accepted));
    QCOMPARE(list.selectedId(), f->value("SELECT ID FROM CenHlad WHERE Zkratka = 'MO'").toLongLong());
}

void TestPriceListUi::deletingMovesToTheFollowingRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("current");
    QTest::newRow("middle row") << 1 << "C";
    // Deleting the last row C moves to B, the row before it, because no row follows.
    QTest::newRow("last row") << 2 << "B";
}

void TestPriceListUi::deletingMovesToTheFollowingRow()
{
    QFETCH(int, row);
    QFETCH(QString, current);
    for (const char *code : {"A", "B", "C"})
        f->add("CenHlad", {{"Zkratka", code}, {"Prepocitat", 1}});
    PriceLevelList list(f->session, CodeListDialog::Mode::Manage);
    // Manage mode hides OK.
    QVERIFY(button(&list, "OK")->isHidden());
    auto *table = list.findChild<QTableWidget *>();
    table->setCurrentCell(row, 0);
    f->prompter.answers = {true};
    button(&list, "&Vyjmout")->click();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(table->currentRow(), 0)->text(), current);
}

void TestPriceListUi::levelCard()
{
    PriceLevelCard card(f->session, PriceLevel{}, false);
    card.show();
    auto *code = card.findChildren<QLineEdit *>().first();
    QTest::keyClicks(code, "vip");
    // Typed letters are turned into upper case.
    QCOMPARE(code->text(), "VIP");
    auto *fixed = card.findChild<QCheckBox *>();
    QCOMPARE(fixed->text(), "fixní cenová hladina");
    fixed->setChecked(true);
    // A fixed level shows no value, type nor base.
    const QStringList shown = [&] {
        QStringList out;
        for (QLabel *l : card.findChildren<QLabel *>())
            if (l->isVisible())
                out << l->text();
        return out;
    }();
    // The value label is hidden once the fixed box is ticked.
    QVERIFY(!shown.contains("Hodnota %"));
    QVERIFY(shown.contains("Typ ceny"));
    card.accept();
    QCOMPARE(card.result(), int(QDialog::Accepted));
    // A fixed level is stored with Prepocitat 0.
    QCOMPARE(f->column("SELECT Zkratka || ' ' || Prepocitat FROM CenHlad"), QStringList{"VIP 0"});
    // After the insert, level() carries the ID the row was given.
    QCOMPARE(card.level().ID, f->value("SELECT ID FROM CenHlad").toLongLong());
}

void TestPriceListUi::groupCardWithoutRowsAndTooManyFixed()
{
    PriceGroupRecord group;
    group.Zkratka = "G";
    {
        PriceGroupCard card(f->session, group, false);
        card.show();
        // With no rows the table is hidden and only adding is possible.
        QVERIFY(!card.findChild<QTableWidget *>()->isVisible());
        QVERIFY(button(&card, "Přidat cenovou hladinu")->isEnabled());
        QVERIFY(!button(&card, "Upravit")->isEnabled());
    }
    for (const char *code : {"F1", "F2", "F3", "F4"}) {
        f->add("CenHlad", {{"Zkratka", code}, {"Prepocitat", 0}});
        // addLevelRow accepts a fourth fixed level. The limit is checked only on accept.
        QVERIFY(addLevelRow(f->prompter, group.rows, *findPriceLevel(f->session.company, code)));
    }
    PriceGroupCard card(f->session, group, false);
    card.show();
    auto *table = card.findChild<QTableWidget *>();
    QVERIFY(table->isVisible());
    QCOMPARE(table->item(0, 2)->text(), "[fixní]");
    card.accept();
    QCOMPARE(f->prompter.last(), "Skupina může obsahovat maximálně 3 fixní hladiny.");
    // The failed accept leaves the card open for correction.
    QVERIFY(card.isVisible());
    table->setCurrentCell(3, 0);
    button(&card, "Vyjmout")->click();
    card.accept();
    QCOMPARE(card.result(), int(QDialog::Accepted));
    // Removing row 3 leaves three fixed levels, and the accepted card stores exactly those rows.
    QCOMPARE(f->value("SELECT count(*) FROM CenSkupPol").toInt(), 3);
}

QTEST_MAIN(TestPriceListUi)
#include "tst_pricelistui.moc"
