/*
 * Qt Test cases drive the repricing and bulk change wizards, and the price-list window's commands
 * that open them, against a fixture with one sheet, two groups and three items that init rebuilds
 * before each test. The wizard tests move through pages with next and back, check the page reached
 * and the prompter's last message, and then query Zasoby to see which rows the run wrote. The
 * window tests trigger an action from the Other menu; because the wizard opens modally and blocks
 * the trigger, a zero-delay timer set up first finds the active modal wizard and presses next
 * until it closes.
 */
#include "PriceListFixture.h"
#include "pricelist/PriceListModels.h"
#include "pricelist/SheetsAndGroups.h"
#include "pricelist/ui/BulkChangeWizard.h"
#include "pricelist/ui/PriceListWindow.h"
#include "pricelist/ui/RepricingWizard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace pricelist;

// The repricing and bulk change wizards as the user drives them: page order with the checks and
// messages, the run at the end, and the commands of the price-list window.
class TestBulkWizards : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void repricingPagesAndChecks();
    void bulkChangeRefusesAddingNothing();
    void windowCommands_data();
    void windowCommands();
    void markedGroupBecomesCurrent_data();
    void markedGroupBecomesCurrent();

private:
    // Compares labels with the '&' mnemonic markers removed; returns the first match, or null when
    // no label matches.
    QCheckBox *box(QWidget *w, const QString &text)
    {
        for (QCheckBox *c : w->findChildren<QCheckBox *>())
            if (c->text().remove(QLatin1Char('&')) == text)
                return c;
        return nullptr;
    }
    std::unique_ptr<PriceListFixture> f;
    qint64 m_sheet = 0, m_g1 = 0, m_g2 = 0;
    QList<qint64> m_items;  // A, B in G1; C in G2
};

void TestBulkWizards::init()
{
    // Runs before every test, so each one starts from a freshly opened fixture, or is skipped when
    // no server is available.
    KVINDAL_SKIP_WITHOUT_SERVER();
    f = std::make_unique<PriceListFixture>();
    QVERIFY(f->opened);
    m_sheet = createSheet(f->session, "List 1");
    m_g1 = f->add("Skupiny", {{"Sklad", m_sheet}, {"Nazev", "G1"}, {"Zakladni", 0}});
    m_g2 = f->add("Skupiny", {{"Sklad", m_sheet}, {"Nazev", "G2"}, {"Zakladni", 0}});
    m_items.clear();
    // Every item starts at purchase price 100, margin 10 % and sale prices of 1, so any
    // recalculation shows up as a change: repricing gives 100 + 10 % = 110 net.
    for (const auto &[name, group] : {std::pair{"A", m_g1}, std::pair{"B", m_g1}, std::pair{"C", m_g2}})
        m_items << f->add("Zasoby", {{"Sklad", m_sheet}, {"Skupina", group}, {"Popis", name}, {"NakCena", 100}, {"Marze", 10},
                                     {"SazbaDPH", 21}, {"SDPH", 0}, {"Prepocitat", 1}, {"Zaok", 0}, {"PrCenaBDPH", 1},
                                     {"PrCenaSDPH", 1}, {"Chyba", 0}, {"RepID", Database::newGuid()}});
    // The session's user settings point at the new sheet with groups visible, which the window
    // tests rely on when they select G1 and G2.
    f->session.userSettings.cenikList = int(m_sheet);
    f->session.userSettings.cenikSkupinyViditelne = true;
}

void TestBulkWizards::repricingPagesAndChecks()
{
    RunScope scope;
    RepricingWizard w(f->session, scope);
    w.show();
    // Page 0 is the welcome page, before Settings, Filter and Confirm.
    QCOMPARE(w.page(), 0);
    w.next();
    QCOMPARE(w.page(), int(BulkWizard::Filter));
    // The all-items option unticked with no other row: refused, the page stays.
    ScopeFilter filter;
    filter.allItems = false;
    w.setFilter(filter);
    w.next();
    QCOMPARE(w.page(), int(BulkWizard::Filter));
    QCOMPARE(f->prompter.last(), QString("Nastavte správně filtr nebo jej vypněte (zaškrtněte \"Provést změny na všech položkách...\")."));
    // Ticking the sheet criterion without choosing a sheet gives the second refusal.
    filter.bySheet = true;
    w.setFilter(filter);
    w.next();
    QCOMPARE(f->prompter.last(), QString("Vyberte list nebo filtr vypněte."));
    // Back to the welcome page; with the settings option the settings page comes first.
    w.back();
    QCOMPARE(w.page(), 0);
    w.settingsOption()->setChecked(true);
    w.next();
    QCOMPARE(w.page(), int(BulkWizard::Settings));
    // A raised basic sale price unticks and disables the price type.
    QCheckBox *price = box(&w, "zákl. prodejní cenu");
    QCheckBox *type = box(&w, "Typ ceny *)");
    type->setChecked(true);
    price->setChecked(true);
    QVERIFY(type->isEnabled());
    // Only the two price rows have exactly three actions ending in "Vynásobit koef."; choosing
    // action 1 on the second one, the basic sale price, unticks and disables the price type.
    QList<QComboBox *> threeActions;
    for (QComboBox *c : w.findChildren<QComboBox *>())
        if (c->count() == 3 && c->itemText(2) == "Vynásobit koef.")
            threeActions << c;
    QCOMPARE(threeActions.size(), 2);  // purchase price, basic sale price
    threeActions[1]->setCurrentIndex(1);
    QVERIFY(!type->isChecked());
    QVERIFY(!type->isEnabled());
    // The filter still asks for a sheet with none chosen, so the next setFilter fills in the sheet
    // and narrows it to G2.
    w.next();
    filter.sheet = m_sheet;
    filter.byGroup = true;
    filter.group = m_g2;
    w.setFilter(filter);
    w.next();
    QCOMPARE(w.page(), int(BulkWizard::Confirm));
    w.back();
    QCOMPARE(w.page(), int(BulkWizard::Filter));
    // From Filter to Confirm; the next call then starts the run.
    w.next();
    // The run: only the item of G2 is written and recalculated; the wizard closes as run.
    w.next();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(f->prompter.last(), kRepricingDone);
    // Only C in G2 gets the run mark, and its net price becomes 110, while A keeps 1.
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Znacka IS NOT NULL").toInt(), 1);
    QCOMPARE(f->value("SELECT PrCenaBDPH FROM Zasoby WHERE ID = :ID", {{"ID", m_items[2]}}).toDouble(), 110.0);
    QCOMPARE(f->value("SELECT PrCenaBDPH FROM Zasoby WHERE ID = :ID", {{"ID", m_items[0]}}).toDouble(), 1.0);
}

void TestBulkWizards::bulkChangeRefusesAddingNothing()
{
    RunScope scope;
    // With marked items the wizard skips the filter page, so the first next leads straight to
    // Settings.
    scope.kind = BulkScope::MarkedItems;
    scope.items = {m_items[1]};
    BulkChangeWizard w(f->session, scope);
    w.show();
    w.next();
    QCOMPARE(w.page(), int(BulkWizard::Settings));
    box(&w, "Identifikátory")->setChecked(true);
    // Picks "Přidat" in every combo that offers it while no identifier is chosen, which the wizard
    // refuses.
    for (QComboBox *c : w.findChildren<QComboBox *>())
        if (c->itemText(1) == "Přidat")
            c->setCurrentIndex(1);
    w.next();
    QCOMPARE(w.page(), int(BulkWizard::Settings));
    QVERIFY(f->prompter.last().startsWith("Vyberte alespoň jeden identifikátor"));
    // Setting an empty text is allowed: it removes all identifiers. Marked items skip the filter.
    for (QComboBox *c : w.findChildren<QComboBox *>())
        if (c->itemText(1) == "Přidat")
            c->setCurrentIndex(0);
    w.next();
    QCOMPARE(w.page(), int(BulkWizard::Confirm));
    w.back();
    QCOMPARE(w.page(), int(BulkWizard::Settings));
}

void TestBulkWizards::windowCommands_data()
{
    QTest::addColumn<bool>("repricing");
    QTest::addColumn<QList<int>>("markedItems");
    QTest::addColumn<bool>("markGroup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("written");
    // Each row gives the command, the indexes into m_items to mark, whether G1 is marked, the
    // expected last message and the indexes expected to be written.
    QTest::newRow("nothing marked") << true << QList<int>{} << false
                                    << "Musíte nejprve označit položky nebo skupiny, se kterými chcete pracovat.\n\nPokud se "
                                       "jedná o hromadnou změnu údajů nebo o hromadné přecenění, spusťte požadovanou funkci z "
                                       "hlavní plochy (menu Ostatní >> Operace s ceníkem)."
                                    << QList<int>{};
    QTest::newRow("both marked") << false << QList<int>{0} << true
                                 << "Jsou označené položky i skupiny - musíte označit jen položky nebo jen skupiny." << QList<int>{};
    QTest::newRow("marked items repriced") << true << QList<int>{0, 1} << false << QString(kRepricingDone) << QList<int>{0, 1};
    QTest::newRow("marked group changed") << false << QList<int>{} << true << QString(kBulkChangeDone) << QList<int>{0, 1};
}

void TestBulkWizards::windowCommands()
{
    QFETCH(bool, repricing);
    QFETCH(QList<int>, markedItems);
    QFETCH(bool, markGroup);
    QFETCH(QString, message);
    QFETCH(QList<int>, written);
    PriceListWindow w(f->session, PriceListWindow::Mode::Manage);
    QVERIFY(w.load());
    w.show();
    // G1 is made current before any marking so the test can check afterwards that the window
    // returns to it.
    w.groupView()->setCurrentIndex(w.groupView()->model()->index(w.groupModel()->rowOf(m_g1), 0));
    for (int i : markedItems)
        w.itemModel()->toggleMark(w.itemModel()->rowOf(m_items[i]));
    if (markGroup)
        w.groupModel()->toggleMark(w.groupModel()->rowOf(m_g1));
    QAction *command = nullptr;
    for (QAction *a : w.otherMenu()->actions())
        if (a->text() == (repricing ? "Přecenit nákupní a prodejní ceny" : "Hromadně nastavit údaje na položkách"))
            command = a;
    QVERIFY(command);
    // Whatever wizard opens goes straight through to its run.
    QTimer::singleShot(0, this, [] {
        if (auto *wizard = qobject_cast<BulkWizard *>(QApplication::activeModalWidget()))
            for (int i = 0; i < 4 && wizard->isVisible(); ++i)
                wizard->next();
    });
    // Blocks until the wizard closes or the refusal message has been given.
    command->trigger();
    QCOMPARE(f->prompter.last(), message);
    QList<int> changed;
    for (int i = 0; i < m_items.size(); ++i)
        // The bulk change writes the run mark; the repricing without settings only the prices.
        if (f->value("SELECT Znacka IS NOT NULL OR PrCenaBDPH <> 1 FROM Zasoby WHERE ID = :ID", {{"ID", m_items[i]}}).toBool())
            changed << i;
    QCOMPARE(changed, written);
    // After a run both mark lists are empty and G1 is current again.
    if (!written.isEmpty()) {
        // The marks are gone and the window is back at its group.
        QVERIFY(w.itemModel()->marks().isEmpty());
        QVERIFY(w.groupModel()->marks().isEmpty());
        QCOMPARE(w.groupModel()->idAt(w.groupView()->currentIndex().row()), m_g1);
    }
}

void TestBulkWizards::markedGroupBecomesCurrent_data()
{
    QTest::addColumn<bool>("repricing");
    QTest::newRow("repricing") << true;
    QTest::newRow("bulk change") << false;
}

// A run over marked groups shows each group with its items in the window while it works on it,
// and ends back at the group the user had.
void TestBulkWizards::markedGroupBecomesCurrent()
{
    QFETCH(bool, repricing);
    PriceListWindow w(f->session, PriceListWindow::Mode::Manage);
    QVERIFY(w.load());
    w.show();
    w.groupView()->setCurrentIndex(w.groupView()->model()->index(w.groupModel()->rowOf(m_g1), 0));
    w.groupModel()->toggleMark(w.groupModel()->rowOf(m_g2));
    QList<qint64> shown;
    bool itemsOfGroupShown = false;
    // Records each group made current during the run; when G2 comes up it checks that the item
    // list shows C and not A.
    connect(w.groupView()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [&](const QModelIndex &current) {
        if (!current.isValid())
            return;
        const qint64 group = w.groupModel()->idAt(current.row());
        shown << group;
        if (group == m_g2)
            itemsOfGroupShown = w.itemModel()->rowOf(m_items[2]) >= 0 && w.itemModel()->rowOf(m_items[0]) < 0;
    });
    QTimer::singleShot(0, this, [] {
        if (auto *wizard = qobject_cast<BulkWizard *>(QApplication::activeModalWidget()))
            for (int i = 0; i < 4 && wizard->isVisible(); ++i)
                wizard->next();
    });
    for (QAction *a : w.otherMenu()->actions())
        if (a->text() == (repricing ? "Přecenit nákupní a prodejní ceny" : "Hromadně nastavit údaje na položkách"))
            a->trigger();
    QCOMPARE(f->prompter.last(), repricing ? kRepricingDone : kBulkChangeDone);
    QVERIFY(!shown.isEmpty());
    // The marked G2 is shown first, and afterwards the window is back at G1 with A listed again.
    QCOMPARE(shown.first(), m_g2);
    QVERIFY(itemsOfGroupShown);
    QCOMPARE(w.groupModel()->idAt(w.groupView()->currentIndex().row()), m_g1);
    QVERIFY(w.itemModel()->rowOf(m_items[0]) >= 0);
    QVERIFY(w.groupModel()->marks().isEmpty());
}

QTEST_MAIN(TestBulkWizards)
#include "tst_bulkwizards.moc"
