/*
 * Exercises the price list's repricing and bulk change. Most tests call the pure helpers that
 * build scope conditions, check filters and settings, order the wizard pages, edit identifier
 * strings, and read marks and rights. The rest call the two run functions, which write items in
 * the fixture database. Before every test, init fills two price groups, two sheets, three groups
 * and twelve items, with fields chosen so that expected prices can be worked out by hand. Each run
 * returns a BulkRunResult and stamps every row it writes with the run's mark in Znacka, which the
 * tests count to see which rows a run touched. Interruption is staged through one shared
 * InterruptingProgress that requests a cancel at a chosen look at the flag.
 */
#include "TestServer.h"
#include "PriceListFixture.h"
#include "addressbook/TableStamps.h"
#include "core/db/BatchWriter.h"
#include "pricelist/Repricing.h"

#include <QtTest>

using namespace pricelist;

namespace {

// Raises the interruption flag at the n-th look at it, as "Přerušit" pressed during the run.
class InterruptingProgress : public Progress
{
public:
    void show(const QString &, bool) override {}
    void hide() override {}
    // Each call counts one look, and at look interruptAt it requests the cancel. It returns what
    // Progress::cancelRequested then reports. With interruptAt at -1 the count, which starts at 1
    // and only grows, never matches.
    bool cancelRequested() override
    {
        if (++looks == interruptAt)
            requestCancel();
        return Progress::cancelRequested();
    }
    // looks counts the calls so far; interruptAt is the call at which the cancel is requested.
    int looks = 0;
    int interruptAt = -1;
};

} // namespace

// Lets both settings structs travel as QTest data columns and through QFETCH.
Q_DECLARE_METATYPE(RepricingSettings)
Q_DECLARE_METATYPE(BulkChangeSettings)

// Repricing and bulk change: scope conditions, filter and settings checks, page order,
// identifiers, the two phases with their writes, interruption per phase and scope, rights.
class TestRepricing : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void scopeCondition_data();
    void scopeCondition();
    void filterCheck_data();
    void filterCheck();
    void pageOrder_data();
    void pageOrder();
    void identifiers_data();
    void identifiers();
    void marks_data();
    void marks();
    void rights_data();
    void rights();

    void settingsWritten_data();
    void settingsWritten();
    void runScope_data();
    void runScope();
    void interruption_data();
    void interruption();
    void inconsistentGroupsChangeNothing();
    void manyItemsInOneBatch_data();
    void manyItemsInOneBatch();
    void failedRowKeepsTheRowsBefore_data();
    void failedRowKeepsTheRowsBefore();
    void stampsWrittenAroundRun();

    void bulkChange_data();
    void bulkChange();
    void bulkChangeTooLongIdentifiers();
    void bulkChangeInterrupted();

private:
    QVariant column(int item, const QString &name)
    {
        return f->value(QStringLiteral("SELECT %1 FROM Zasoby WHERE ID = :ID").arg(name), {{"ID", m_items[item]}});
    }
    // Builds a RunScope of the given kind from m_items indexes.
    RunScope scopeOf(int kind, const QList<int> &items = {}) const;

    std::unique_ptr<PriceListFixture> f;
    // One object serves the whole test class, so init resets its count, its target and its cancel
    // flag; no run inherits an earlier interruption.
    InterruptingProgress m_progress;
    QList<qint64> m_items;
    qint64 m_s1 = 0, m_s2 = 0, m_g1 = 0, m_g2 = 0, m_g3 = 0;
};

void TestRepricing::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    f = std::make_unique<PriceListFixture>();
    QVERIFY(f->opened);
    m_progress.looks = 0;
    m_progress.interruptAt = -1;
    m_progress.clearCancel();
    // SAN imposes a 35 % margin on a gross price rounded to crowns; its items follow it whatever
    // phase I wrote.
    f->add("CenSkup", {{"Zkratka", "SAN"}, {"Vlastni", 0}, {"TypHodnoty", 0}, {"Marze", 35}, {"Rabat", 0},
                       {"SDPH", 1}, {"Zaok", 1}, {"Prepocitat", 1}});
    // MAT has Vlastni 1 and no imposed values; item 3 belongs to it.
    f->add("CenSkup", {{"Zkratka", "MAT"}, {"Vlastni", 1}});

    m_s1 = f->add("Sklady", {{"Nazev", "A"}, {"Poradi", 1}});
    m_s2 = f->add("Sklady", {{"Nazev", "B"}, {"Poradi", 2}});
    m_g1 = f->add("Skupiny", {{"Sklad", m_s1}, {"Nazev", "G1"}});
    m_g2 = f->add("Skupiny", {{"Sklad", m_s1}, {"Nazev", "G2"}});
    m_g3 = f->add("Skupiny", {{"Sklad", m_s2}, {"Nazev", "G3"}});
    m_items = {
        // 0: computed from the purchase price, 10 % margin, gross primary.
        f->add("Zasoby", {{"Sklad", m_s1}, {"Skupina", m_g1}, {"Popis", "a"}, {"NakCena", 100}, {"Marze", 10}, {"Rabat", 0},
                          {"SazbaDPH", 21}, {"Zaok", 0}, {"SDPH", 1}, {"Prepocitat", 1}, {"TypHodnoty", 0},
                          {"PrCenaBDPH", 1}, {"PrCenaSDPH", 1}, {"Chyba", 0}, {"Identif", "_B_c_"}}),
        // 1: own gross price 121.
        f->add("Zasoby", {{"Sklad", m_s1}, {"Skupina", m_g1}, {"Popis", "b"}, {"NakCena", 100}, {"Marze", 0}, {"Rabat", 0},
                          {"SazbaDPH", 21}, {"Zaok", 0}, {"SDPH", 1}, {"Prepocitat", 0}, {"TypHodnoty", 0},
                          {"PrCenaBDPH", 100}, {"PrCenaSDPH", 121}, {"Chyba", 0}, {"Identif", "_A_B_"}}),
        // 2: in the price group SAN, 10.5 %.
        f->add("Zasoby", {{"Sklad", m_s1}, {"Skupina", m_g2}, {"Popis", "c"}, {"NakCena", 100}, {"Marze", 5}, {"Rabat", 0},
                          {"SazbaDPH", 10.5}, {"Zaok", 0}, {"SDPH", 0}, {"Prepocitat", 0}, {"TypHodnoty", 1},
                          {"PrCenaBDPH", 80}, {"PrCenaSDPH", 88.4}, {"CenSkupina", "SAN"}, {"Chyba", 0}}),
        // 3: on the other sheet, 12 %, net primary.
        f->add("Zasoby", {{"Sklad", m_s2}, {"Skupina", m_g3}, {"Popis", "d"}, {"NakCena", 40}, {"Marze", 0}, {"Rabat", 0},
                          {"SazbaDPH", 12}, {"Zaok", 2}, {"SDPH", 0}, {"Prepocitat", 0}, {"TypHodnoty", 0},
                          {"PrCenaBDPH", 50}, {"PrCenaSDPH", 56}, {"CenSkupina", "MAT"}, {"Chyba", 0}}),
    };
    // 4..11: more items of the other sheet, so that a run can be interrupted half-way.
    for (int i = 0; i < 8; ++i)
        m_items << f->add("Zasoby", {{"Sklad", m_s2}, {"Skupina", m_g3}, {"Popis", QString("x%1").arg(i)}, {"NakCena", 10},
                                     {"SazbaDPH", 21}, {"Zaok", 0}, {"SDPH", 0}, {"Prepocitat", 0}, {"TypHodnoty", 0},
                                     {"PrCenaBDPH", 10}, {"PrCenaSDPH", 12.1}, {"Chyba", 0}});
    // Checks that every insert returned a nonzero ID.
    QVERIFY(!m_items.contains(0));
}

RunScope TestRepricing::scopeOf(int kind, const QList<int> &items) const
{
    RunScope scope;
    scope.kind = BulkScope(kind);
    // Kind 2 lists the chosen items as marked. Kind 1 marks the groups G3 and then G1, in the
    // order runScope expects to see them started. Kind 0 takes the whole list, and the caller sets
    // the filter.
    if (kind == 2)
        for (int i : items)
            scope.items << m_items[i];
    if (kind == 1) {
        scope.groups = {{m_g3, "G3"}, {m_g1, "G1"}};
    }
    return scope;
}

void TestRepricing::scopeCondition_data()
{
    QTest::addColumn<bool>("repricing");
    QTest::addColumn<bool>("all");
    QTest::addColumn<qint64>("sheet");  // 0: row not ticked
    QTest::addColumn<qint64>("group");
    QTest::addColumn<double>("rate");   // < 0: row not ticked
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVariantMap>("params");
    // With all items ticked, the condition is empty whatever else is set. In repricing, each
    // ticked row adds a parenthesised term, with group before sheet and the SazbaDPH rate last. In
    // the bulk change, a ticked group alone replaces the sheet, and no parentheses are written.
    QTest::newRow("all items") << true << true << qint64(3) << qint64(7) << 21.0 << "" << QVariantMap{};
    QTest::newRow("rate without sheet")
        << true << false << qint64(0) << qint64(0) << 21.0 << " WHERE (SazbaDPH = :SazbaDPH)" << QVariantMap{{"SazbaDPH", 21.0}};
    QTest::newRow("group before sheet")
        << true << false << qint64(3) << qint64(7) << -1.0 << " WHERE (Skupina = :Skupina) AND (Sklad = :Sklad)"
        << QVariantMap{{"Skupina", qint64(7)}, {"Sklad", qint64(3)}};
    QTest::newRow("sheet and fractional rate")
        << true << false << qint64(3) << qint64(0) << 10.5 << " WHERE (Sklad = :Sklad) AND (SazbaDPH = :SazbaDPH)"
        << QVariantMap{{"Sklad", qint64(3)}, {"SazbaDPH", 10.5}};
    QTest::newRow("bulk change: group only")
        << false << false << qint64(3) << qint64(7) << -1.0 << " WHERE Skupina = :Skupina" << QVariantMap{{"Skupina", qint64(7)}};
    QTest::newRow("bulk change: sheet") << false << false << qint64(3) << qint64(0) << -1.0 << " WHERE Sklad = :Sklad"
                                        << QVariantMap{{"Sklad", qint64(3)}};
}

void TestRepricing::scopeCondition()
{
    QFETCH(bool, repricing);
    QFETCH(bool, all);
    QFETCH(qint64, sheet);
    QFETCH(qint64, group);
    QFETCH(double, rate);
    QFETCH(QString, where);
    QFETCH(QVariantMap, params);
    ScopeFilter filter;
    filter.allItems = all;
    filter.bySheet = sheet > 0;
    filter.sheet = sheet;
    filter.byGroup = group > 0;
    filter.group = group;
    filter.byRate = rate >= 0;
    filter.rate = rate;
    const ScopeCondition c = pricelist::scopeCondition(filter, repricing);
    QCOMPARE(c.where, where);
    // Keys must match exactly. Values are compared as doubles, so a qint64 ID and the rate 10.5
    // compare alike.
    QCOMPARE(c.params.keys(), params.keys());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        QCOMPARE(c.params.value(it.key()).toDouble(), it.value().toDouble());
}

void TestRepricing::filterCheck_data()
{
    QTest::addColumn<bool>("repricing");
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("sheetRow");  // 0 unticked, 1 ticked empty, 2 ticked with a sheet
    QTest::addColumn<int>("groupRow");
    QTest::addColumn<bool>("rateRow");
    QTest::addColumn<QString>("message");
    const QString off = "Nastavte správně filtr nebo jej vypněte (zaškrtněte \"Provést změny na všech položkách...\").";
    // With all items off, a group alone never suffices, and a rate alone suffices only in
    // repricing. A ticked sheet or group row without its value gets a message that names that
    // choice.
    QTest::newRow("all items") << true << true << 0 << 0 << false << "";
    QTest::newRow("nothing ticked") << true << false << 0 << 0 << false << off;
    QTest::newRow("group alone") << true << false << 0 << 2 << false << off;
    QTest::newRow("rate alone") << true << false << 0 << 0 << true << "";
    QTest::newRow("rate alone in the bulk change") << false << false << 0 << 0 << true << off;
    QTest::newRow("sheet not chosen") << true << false << 1 << 0 << false << "Vyberte list nebo filtr vypněte.";
    QTest::newRow("group not chosen") << false << false << 2 << 1 << false << "Vyberte skupinu nebo filtr vypněte.";
    QTest::newRow("sheet and group") << false << false << 2 << 2 << false << "";
}

void TestRepricing::filterCheck()
{
    QFETCH(bool, repricing);
    QFETCH(bool, all);
    QFETCH(int, sheetRow);
    QFETCH(int, groupRow);
    QFETCH(bool, rateRow);
    QFETCH(QString, message);
    ScopeFilter filter;
    filter.allItems = all;
    filter.bySheet = sheetRow > 0;
    filter.sheet = sheetRow == 2 ? 3 : 0;
    filter.byGroup = groupRow > 0;
    filter.group = groupRow == 2 ? 7 : 0;
    filter.byRate = rateRow;
    QCOMPARE(checkFilter(filter, repricing), message);
}

void TestRepricing::pageOrder_data()
{
    QTest::addColumn<bool>("repricing");
    QTest::addColumn<int>("scope");
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<QList<int>>("forward");  // pages from 0 by "Další >"
    // Page 1 appears in repricing only with settings, and always in the bulk change. Page 2
    // appears only for the whole list, never for marked items or marked groups.
    QTest::newRow("repricing, whole list") << true << 0 << false << QList<int>{0, 2, 3, 4};
    QTest::newRow("repricing, whole list with settings") << true << 0 << true << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("repricing, marked items") << true << 2 << false << QList<int>{0, 3, 4};
    QTest::newRow("repricing, marked groups with settings") << true << 1 << true << QList<int>{0, 1, 3, 4};
    QTest::newRow("bulk change, whole list") << false << 0 << false << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("bulk change, marked items") << false << 2 << false << QList<int>{0, 1, 3, 4};
}

void TestRepricing::pageOrder()
{
    QFETCH(bool, repricing);
    QFETCH(int, scope);
    QFETCH(bool, withSettings);
    QFETCH(QList<int>, forward);
    const PageFlow flow{repricing, BulkScope(scope), withSettings};
    QList<int> pages{0};
    // Follows next from page 0 until it reaches page 4, the last.
    while (pages.last() != 4)
        pages << flow.next(pages.last());
    QCOMPARE(pages, forward);
    // "< Zpět" retraces the same pages from the confirmation page.
    QList<int> back{3};
    while (back.last() != 0)
        back << flow.previous(back.last());
    // Going back from page 3 must give the forward list without its last page, reversed. For
    // example, {0, 2, 3, 4} yields {3, 2, 0}.
    QList<int> expected = forward.mid(0, forward.size() - 1);
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(back, expected);
}

void TestRepricing::identifiers_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("result");
    // Adding upper-cases both strings, keeps the item's own order and appends only codes not yet
    // present, so _B_c_ plus _A_B_ gives _B_C_A_. Removing matches codes in any case and drops
    // every repeat. It matches only whole codes between underscores, so _A_ leaves _AB_ alone, and
    // removing every code leaves an empty string.
    QTest::newRow("add to another case") << true << "_B_c_" << "_A_B_" << "_B_C_A_";
    QTest::newRow("add to empty") << true << "" << "_a_" << "_A_";
    QTest::newRow("add nothing keeps the text, upper-cased") << true << "_b_" << "" << "_B_";
    QTest::newRow("add what is there") << true << "_A_B_" << "_b_a_" << "_A_B_";
    QTest::newRow("remove all") << false << "_A_B_" << "_A_B_" << "";
    QTest::newRow("remove in any case") << false << "_a_B_c_" << "_b_" << "_A_C_";
    QTest::newRow("remove repeated") << false << "_A_A_B_" << "_A_" << "_B_";
    QTest::newRow("remove what is missing") << false << "_A_" << "_X_" << "_A_";
    QTest::newRow("remove a code only whole") << false << "_AB_" << "_A_" << "_AB_";
}

void TestRepricing::identifiers()
{
    QFETCH(bool, add);
    QFETCH(QString, item);
    QFETCH(QString, chosen);
    QFETCH(QString, result);
    QCOMPARE(add ? addIdentifiers(item, chosen) : removeIdentifiers(item, chosen), result);
}

void TestRepricing::marks_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("scope");  // -1: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing marked")
        << 0 << 0 << -1
        << "Musíte nejprve označit položky nebo skupiny, se kterými chcete pracovat.\n\nPokud se jedná o hromadnou změnu "
           "údajů nebo o hromadné přecenění, spusťte požadovanou funkci z hlavní plochy (menu Ostatní >> Operace s ceníkem).";
    QTest::newRow("both marked") << 2 << 1 << -1 << "Jsou označené položky i skupiny - musíte označit jen položky nebo jen skupiny.";
    // Items alone give scope 2 and groups alone give scope 1, with no message. Nothing marked, or
    // both kinds marked, is refused with its own message.
    QTest::newRow("items") << 3 << 0 << 2 << "";
    QTest::newRow("groups") << 0 << 1 << 1 << "";
}

void TestRepricing::marks()
{
    QFETCH(int, items);
    QFETCH(int, groups);
    QFETCH(int, scope);
    QFETCH(QString, message);
    const std::optional<BulkScope> s = scopeFromMarks(f->prompter, items, groups);
    QCOMPARE(s ? int(*s) : -1, scope);
    QCOMPARE(f->prompter.last(), message);
}

void TestRepricing::rights_data()
{
    QTest::addColumn<int>("cenik");
    QTest::addColumn<bool>("preceneni");
    QTest::addColumn<bool>("nastaveni");
    QTest::addColumn<bool>("mayReprice");
    QTest::addColumn<bool>("mayChange");
    // Cenik grades 0 and 1 allow both functions, while 2 and 3 refuse both. At grade 0,
    // HromadnePreceneni gates only mayReprice and HromadneNastaveni gates only mayBulkChange.
    QTest::newRow("full") << 0 << true << true << true << true;
    QTest::newRow("no delete") << 1 << true << true << true << true;
    QTest::newRow("read only") << 2 << true << true << false << false;
    QTest::newRow("no access") << 3 << true << true << false << false;
    QTest::newRow("no repricing right") << 0 << false << true << false << true;
    QTest::newRow("no bulk change right") << 0 << true << false << true << false;
}

void TestRepricing::rights()
{
    QFETCH(int, cenik);
    QFETCH(bool, preceneni);
    QFETCH(bool, nastaveni);
    QFETCH(bool, mayReprice);
    QFETCH(bool, mayChange);
    f->session.user.graded[size_t(Module::Cenik)] = cenik;
    f->session.user.yesNo[size_t(Permission::HromadnePreceneni)] = preceneni;
    f->session.user.yesNo[size_t(Permission::HromadneNastaveni)] = nastaveni;
    QCOMPARE(pricelist::mayReprice(f->session), mayReprice);
    // A refusal shows kRefusalText. The messages are cleared between the two checks, so the second
    // last() reads only what mayBulkChange showed.
    QCOMPARE(f->prompter.last(), mayReprice ? QString() : kRefusalText);
    f->prompter.messages.clear();
    QCOMPARE(mayBulkChange(f->session), mayChange);
    QCOMPARE(f->prompter.last(), mayChange ? QString() : kRefusalText);
}

void TestRepricing::settingsWritten_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<RepricingSettings>("settings");
    QTest::addColumn<QVariantMap>("expected");  // after both phases
    // Item 0: a purchase of 100 × 1.1 = 110, plus the 10 % margin, gives 121 net and 121 × 1.21 =
    // 146.41 gross. In these rows each expected net equals the gross less 0.1736 of it, rounded to
    // four places: 146.41 − 25.4168 = 120.9932, 131 − 22.7416 = 108.2584, and 133.1 − 23.1062 =
    // 109.9938.
    RepricingSettings nak;
    nak.NakCena = ValueChange{ChangeAction::Multiply, 1.1};
    // 110 is written unrounded; the sale price follows from the margin: net 121, gross 146.41,
    // net derived back from the gross primary price.
    QTest::newRow("purchase price multiplied") << 0 << nak
        << QVariantMap{{"NakCena", 100 * 1.1}, {"PrCenaSDPH", 146.41}, {"PrCenaBDPH", 120.9932}, {"Chyba", 0}};
    RepricingSettings raise;
    raise.ProdejniCena = ValueChange{ChangeAction::Increase, 10};
    // Item 1 keeps its own gross price, so 121 + 10 = 131, and SDPH stays 1.
    QTest::newRow("gross price raised") << 1 << raise
        << QVariantMap{{"PrCenaSDPH", 131.0}, {"PrCenaBDPH", 108.2584}, {"SDPH", 1}, {"Chyba", 0}};
    // The price follows the purchase price again: setting it has no lasting effect.
    RepricingSettings price;
    price.ProdejniCena = ValueChange{ChangeAction::Set, 500};
    // The 500 is not kept: a 10 % margin on the purchase of 100 gives 110 net and 110 × 1.21 =
    // 133.1 gross.
    QTest::newRow("sale price of a computed item") << 0 << price
        << QVariantMap{{"PrCenaSDPH", 133.1}, {"PrCenaBDPH", 109.9938}};
    RepricingSettings own;
    own.Marze = ValueChange{ChangeAction::Increase, 5};
    own.Zaok = 2;
    own.SDPH = false;
    own.Prepocitat = true;
    own.TypHodnoty = 0;
    own.SazbaDPH = 15;
    // Margin 10 + 5 = 15 and rate 15 on a net primary price: net 100 × 1.15 = 115, and gross 115 ×
    // 1.15 = 132.25, which is expected as 132.3 under Zaok 2.
    QTest::newRow("own settings") << 0 << own
        << QVariantMap{{"Marze", 15.0}, {"Zaok", 2}, {"SDPH", 0}, {"Prepocitat", 1}, {"TypHodnoty", 0},
                       {"SazbaDPH", 15.0}, {"PrCenaBDPH", 115.0}, {"PrCenaSDPH", 132.3}};
    // SAN imposes margin 35, crowns, gross primary and automatic recalculation, whatever phase I wrote.
    RepricingSettings group;
    group.Marze = ValueChange{ChangeAction::Set, 50};
    group.Rabat = ValueChange{ChangeAction::Increase, 3};
    group.Zaok = 2;
    group.SDPH = false;
    group.Prepocitat = false;
    group.TypHodnoty = 1;
    // SAN's margin of 35 on the purchase of 100 gives 135 net. At 10.5 % that is 149.175 gross,
    // rounded to crowns as 149.
    QTest::newRow("price group overrides") << 2 << group
        << QVariantMap{{"Marze", 35.0}, {"Zaok", 1}, {"SDPH", 1}, {"Prepocitat", 1}, {"TypHodnoty", 0},
                       {"PrCenaSDPH", 149.0}, {"CenSkupina", "SAN"}};
    RepricingSettings leave;
    leave.CenSkupina = QString();
    leave.Rabat = ValueChange{ChangeAction::Set, 20};
    // Item 2 has Prepocitat 0, so its prices of 80 and 88.4 stay and its own margin of 5 is kept;
    // only the group and the discount change.
    QTest::newRow("price group cleared") << 2 << leave
        << QVariantMap{{"CenSkupina", ""}, {"Rabat", 20.0}, {"Marze", 5.0}, {"PrCenaBDPH", 80.0}, {"PrCenaSDPH", 88.4}};
    // A raised price keeps no room for a price group or a price type.
    RepricingSettings conflict;
    conflict.ProdejniCena = ValueChange{ChangeAction::Multiply, 2};
    conflict.CenSkupina = QStringLiteral("SAN");
    conflict.SDPH = true;
    // Item 3's net primary price of 50 doubles to 100, which is 112 gross at 12 %. SDPH and the
    // group MAT stay as they were, although the settings ask for a gross price and SAN.
    QTest::newRow("raised price drops type and group") << 3 << conflict
        << QVariantMap{{"PrCenaBDPH", 100.0}, {"PrCenaSDPH", 112.0}, {"SDPH", 0}, {"CenSkupina", "MAT"}};
}

void TestRepricing::settingsWritten()
{
    QFETCH(int, item);
    QFETCH(RepricingSettings, settings);
    QFETCH(QVariantMap, expected);
    const BulkRunResult r = runRepricing(f->session, scopeOf(2, {item}), settings);
    QCOMPARE(int(r.outcome), int(RunOutcome::Finished));
    QCOMPARE(r.written, 1);
    // Every row expects one write and one recalculation, even where the item's prices end up
    // unchanged.
    QCOMPARE(r.recalculated, 1);
    QCOMPARE(f->prompter.last(), kRepricingDone);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant actual = column(item, it.key());
        // Doubles are compared fuzzily and other values as text, so an int flag or a string needs
        // no exact type match.
        const bool same = it.value().typeId() == QMetaType::Double ? qFuzzyCompare(actual.toDouble(), it.value().toDouble())
                                                                    : actual.toString() == it.value().toString();
        QVERIFY2(same, qPrintable(QString("%1: %2, expected %3").arg(it.key(), actual.toString(), it.value().toString())));
    }
    QCOMPARE(column(item, "Znacka").toDateTime(), r.mark);
    // The other items are untouched.
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Znacka IS NOT NULL").toInt(), 1);
}

void TestRepricing::runScope_data()
{
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("filter");  // scope 0: 0 all, 1 rate 21, 2 sheet A + group G2, 3 rate 10.5
    QTest::addColumn<QList<int>>("marked");
    const QList<int> sheetB{3, 4, 5, 6, 7, 8, 9, 10, 11};
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Each expected list holds the indexes of the recalculated items. Rate 21 takes every item
    // except 2 (10.5 %) and 3 (12 %). Sheet A with group G2 holds only item 2. Marked groups G3
    // and G1 give items 3 to 11, then 0 and 1. Marked items are 1 and 3, because scopeOf is called
    // with {3, 1}.
    for (const bool settings : {false, true}) {
        const char *s = settings ? "with settings: " : "recalculation: ";
        QTest::addRow("%swhole list", s) << settings << 0 << 0 << all;
        QTest::addRow("%srate 21", s) << settings << 0 << 1 << QList<int>{0, 1, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::addRow("%ssheet and group", s) << settings << 0 << 2 << QList<int>{2};
        QTest::addRow("%srate 10.5 as a number", s) << settings << 0 << 3 << QList<int>{2};
        QTest::addRow("%smarked groups", s) << settings << 1 << 0 << (sheetB + QList<int>{0, 1});
        QTest::addRow("%smarked items", s) << settings << 2 << 0 << QList<int>{1, 3};
    }
}

void TestRepricing::runScope()
{
    QFETCH(bool, withSettings);
    QFETCH(int, kind);
    QFETCH(int, filter);
    QFETCH(QList<int>, marked);
    // The data rows for kinds 1 and 2 use filter 0, so allItems is set for them too.
    RunScope scope = scopeOf(kind, {3, 1});
    scope.filter.allItems = filter == 0;
    scope.filter.byRate = filter == 1 || filter == 3;
    scope.filter.rate = filter == 1 ? 21 : 10.5;
    scope.filter.bySheet = filter == 2;
    scope.filter.sheet = m_s1;
    scope.filter.byGroup = filter == 2;
    scope.filter.group = m_g2;
    // Every item's stored prices are stale, so a recalculation is seen in them.
    QVERIFY(f->session.company.exec("UPDATE Zasoby SET PrCenaBDPH = 1, PrCenaSDPH = 1, Prepocitat = 1"));
    QList<qint64> groupsSeen;
    QStringList phases;
    qint64 shownTotal = 0;
    RunFeedback feedback;
    // Keeps the largest total reported, because the total is reported again per group and per
    // phase.
    feedback.progress = [&](qint64, qint64 total) { shownTotal = qMax(shownTotal, total); };
    feedback.groupStarted = [&](qint64 id) { groupsSeen << id; };
    feedback.phase = [&](const QString &t) { phases << t; };
    std::optional<RepricingSettings> settings;
    if (withSettings) {
        settings = RepricingSettings{};
        settings->Rabat = ValueChange{ChangeAction::Increase, 1};
    }
    const BulkRunResult r = runRepricing(f->session, scope, settings, feedback);
    QCOMPARE(int(r.outcome), int(RunOutcome::Finished));
    QCOMPARE(r.recalculated, marked.size());
    QCOMPARE(r.written, withSettings ? marked.size() : 0);
    QList<int> recalculated;
    for (int i = 0; i < m_items.size(); ++i)
        if (column(i, "PrCenaBDPH").toDouble() != 1)
            recalculated << i;
    // Sorted before comparing, because the marked-groups rows list items 3 to 11 before 0 and 1.
    std::sort(marked.begin(), marked.end());
    QCOMPARE(recalculated, marked);
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Chyba = 1").toInt(), 0);
    // Phase I marks the rows it writes with the run mark; phase II leaves it.
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Znacka = :Z", {{"Z", r.mark}}).toInt(),
             withSettings ? marked.size() : 0);
    // The progress bar counts the scope's items: in scope 1 the items of each group, in phase II all rows written.
    QCOMPARE(shownTotal, kind == 1 && !withSettings ? 9 : marked.size());
    if (kind == 1)
        QCOMPARE(groupsSeen, (QList<qint64>{m_g3, m_g1}));
    QCOMPARE(phases.first(), QString("Kontrola cenových hladin, prosím čekejte..."));
    QCOMPARE(phases.last(), withSettings ? QString("II. fáze: přepočet cen aktualizovaných položek [počkejte prosím na dokončení...]")
                                         : QString("Přepočet cen"));
}

void TestRepricing::interruption_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<int>("interruptAt");    // look at the flag at which "Přerušit" is pressed
    QTest::addColumn<QList<bool>>("answers");  // to the phase II question
    QTest::addColumn<int>("written");        // phase I rows
    QTest::addColumn<int>("recalculated");
    QTest::addColumn<int>("waiting");        // rows left with Chyba True
    QTest::addColumn<bool>("closingMessage");
    // Each scan looks at the flag after every item (checkEvery 1), the recalculation after every
    // row (batch 1). The first look comes from the consistency check's working window being none.
    QTest::newRow("whole list, phase I: phase II still runs") << 0 << true << 3 << QList<bool>{} << 3 << 3 << 0 << true;
    QTest::newRow("marked items, phase I: rows wait") << 2 << true << 3 << QList<bool>{} << 3 << 0 << 3 << false;
    QTest::newRow("marked groups, phase I: rows wait") << 1 << true << 2 << QList<bool>{} << 2 << 0 << 2 << false;
    QTest::newRow("phase II, yes: the rest waits") << 0 << true << 14 << QList<bool>{true} << 12 << 2 << 10 << false;
    QTest::newRow("phase II, no: goes on") << 0 << true << 14 << QList<bool>{false} << 12 << 12 << 0 << true;
    QTest::newRow("recalculation: stops") << 0 << false << 4 << QList<bool>{} << 0 << 4 << 0 << false;
    QTest::newRow("recalculation of groups: stops") << 1 << false << 4 << QList<bool>{} << 0 << 4 << 0 << false;
}

void TestRepricing::interruption()
{
    QFETCH(int, kind);
    QFETCH(bool, withSettings);
    QFETCH(int, interruptAt);
    QFETCH(QList<bool>, answers);
    QFETCH(int, written);
    QFETCH(int, recalculated);
    QFETCH(int, waiting);
    QFETCH(bool, closingMessage);
    // A separate session with its own scripted prompter and the shared m_progress, opened on the
    // fixture's database, so the run sees both the staged cancel and the scripted answers.
    ScriptedPrompter prompter;
    prompter.answers = answers;
    Session s(prompter, m_progress);
    TestServer::use(s);
    s.lockFolder = f->session.lockFolder;
    s.companyName = f->session.companyName;
    QVERIFY(s.company.open(f->session.company.path()));
    m_progress.interruptAt = interruptAt;
    RunFeedback feedback;
    feedback.checkEvery = 1;
    feedback.batchSize = 1;
    std::optional<RepricingSettings> settings;
    if (withSettings) {
        settings = RepricingSettings{};
        settings->NakCena = ValueChange{ChangeAction::Increase, 1};
    }
    // The item list {0, ..., 5} matters only for kind 2.
    const BulkRunResult r = runRepricing(s, scopeOf(kind, {0, 1, 2, 3, 4, 5}), settings, feedback);
    QCOMPARE(int(r.outcome), int(closingMessage ? RunOutcome::Finished : RunOutcome::Interrupted));
    QCOMPARE(r.written, written);
    QCOMPARE(r.recalculated, recalculated);
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Chyba = 1").toInt(), waiting);
    if (withSettings)
        QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Znacka = :Z", {{"Z", r.mark}}).toInt(), written);
    // kRepricingDone appears only when the run finishes, and the phase II question only in the
    // rows that script an answer to it.
    QCOMPARE(prompter.texts().contains(kRepricingDone), closingMessage);
    QCOMPARE(prompter.texts().contains(kStopPhaseTwoQuestion), !answers.isEmpty());
}

void TestRepricing::inconsistentGroupsChangeNothing()
{
    // A row of SAN names a level that does not exist.
    const qint64 san = f->value("SELECT ID FROM CenSkup WHERE Zkratka = 'SAN'").toLongLong();
    f->add("CenSkupPol", {{"IDCenSkup", san}, {"Zkratka", "NIC"}, {"Prevzato", 0}, {"Hodnota", 5}, {"TypHodnoty", 0}});
    RepricingSettings settings;
    settings.NakCena = ValueChange{ChangeAction::Set, 1};
    // The inconsistency is found before any write: afterwards no item has NakCena 1 or any mark.
    const BulkRunResult r = runRepricing(f->session, scopeOf(0), settings);
    QCOMPARE(int(r.outcome), int(RunOutcome::Failed));
    QVERIFY(f->prompter.last().startsWith("Zjištěna nekonzistence v databázi:"));
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE NakCena = 1 OR Znacka IS NOT NULL").toInt(), 0);
}

void TestRepricing::manyItemsInOneBatch_data()
{
    QTest::addColumn<bool>("repricing");
    QTest::newRow("repricing") << true;
    QTest::newRow("bulk change") << false;
}

// A batch of more items than one statement of the server's batches takes: every item gets its
// own values, not a neighbour's.
void TestRepricing::manyItemsInOneBatch()
{
    QFETCH(bool, repricing);
    const QString columns = "Sklad, Skupina, Popis, NakCena, Marze, Rabat, SazbaDPH, Zaok, SDPH, Prepocitat, TypHodnoty, "
                            "PrCenaBDPH, PrCenaSDPH, CenSkupina, Chyba, Identif";
    // Each INSERT copies every row, doubling the table from 12 to 24, 48 and so on, until it
    // exceeds twice kBatchRows plus 10. Every description then occurs count / 12 times.
    while (f->value("SELECT count(*) FROM Zasoby").toInt() < kBatchRows * 2 + 10)
        QVERIFY(f->session.company.exec(QString("INSERT INTO Zasoby (%1) SELECT %1 FROM Zasoby ORDER BY ID").arg(columns)));
    const int count = f->value("SELECT count(*) FROM Zasoby").toInt();
    const int kinds = f->value("SELECT count(DISTINCT Popis) FROM Zasoby").toInt();
    BulkRunResult r;
    QString results;
    if (repricing) {
        RepricingSettings nak;
        nak.NakCena = ValueChange{ChangeAction::Multiply, 1.1};
        r = runRepricing(f->session, scopeOf(0), nak);
        QCOMPARE(r.recalculated, count);
        results = "SELECT DISTINCT Popis, NakCena, PrCenaBDPH, PrCenaSDPH, Chyba, Znacka FROM Zasoby";
        QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Popis = 'a' AND PrCenaSDPH = 146.41").toInt(),
                 count / m_items.size());
    } else {
        BulkChangeSettings add;
        add.Identif = "_N_";
        add.identifierAction = IdentifierAction::Add;
        add.Dostupnost = "A";
        r = runBulkChange(f->session, scopeOf(0), add);
        results = "SELECT DISTINCT Popis, Identif, Dostupnost, Znacka FROM Zasoby";
        QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Popis = 'a' AND Identif = '_B_C_N_'").toInt(),
                 count / m_items.size());
    }
    QCOMPARE(int(r.outcome), int(RunOutcome::Finished));
    QCOMPARE(r.written, count);
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Znacka = :Z", {{"Z", r.mark}}).toInt(), count);
    // Copies of one description must end with identical values, so the distinct result rows must
    // number exactly the distinct descriptions; a value written into a neighbour's row would add a
    // row.
    QCOMPARE(f->value(QString("SELECT count(*) FROM (%1) AS r").arg(results)).toInt(), kinds);
}

void TestRepricing::failedRowKeepsTheRowsBefore_data()
{
    QTest::addColumn<bool>("repricing");
    QTest::newRow("repricing") << true;
    QTest::newRow("bulk change") << false;
}

// A row the database refuses stops the run as failed; the rows written before it stay.
void TestRepricing::failedRowKeepsTheRowsBefore()
{
    QFETCH(bool, repricing);
    // The database refuses any UPDATE of item 5. The checks expect exactly items 0 to 4, the five
    // with lower IDs, to be written and kept.
    QVERIFY(refuseChanges(f->session.company, "UPDATE", "Zasoby", QString("OLD.ID = %1").arg(m_items[5])));
    BulkRunResult r;
    if (repricing) {
        RepricingSettings nak;
        nak.NakCena = ValueChange{ChangeAction::Set, 1};
        r = runRepricing(f->session, scopeOf(0), nak);
    } else {
        BulkChangeSettings text;
        text.Dostupnost = "A";
        r = runBulkChange(f->session, scopeOf(0), text);
    }
    QCOMPARE(int(r.outcome), int(RunOutcome::Failed));
    QCOMPARE(r.written, 5);
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Znacka = :Z", {{"Z", r.mark}}).toInt(), 5);
    QCOMPARE(f->value("SELECT max(ID) FROM Zasoby WHERE Znacka = :Z", {{"Z", r.mark}}).toLongLong(), m_items[4]);
    // The refusal is reported to the user through the prompter with the table's name.
    QVERIFY(f->prompter.texts().contains("Při ukládání záznamu do \"Zasoby\" došlo k chybě: metoda \"Execute\" selhala."));
}

void TestRepricing::stampsWrittenAroundRun()
{
    stamps::installStamping(f->session);
    // A stamp is a file in the lock folder, or on the server a row of public.Razitka.
    Database &db = f->session.company;
    // Reports whether a stamp exists for the table, looking in public.Razitka on a server and in
    // the lock folder otherwise.
    const auto stamped = [&](const QString &table) {
        if (serverOf(db))
            return db.scalar("SELECT count(*) FROM public.Razitka WHERE Firma = :F AND Tabulka = :T",
                             {{"F", schemaOf(db)}, {"T", table.toUpper()}})
                       .toInt()
                == 1;
        return QFile::exists(stamps::stampPath(f->session, table));
    };
    // Existing stamps are removed first, so the checks can see only stamps that this run writes.
    if (serverOf(db))
        QVERIFY(db.exec("DELETE FROM public.Razitka WHERE Firma = :F", {{"F", schemaOf(db)}}));
    QFile::remove(stamps::stampPath(f->session, stamps::kZasoby));
    QFile::remove(stamps::stampPath(f->session, stamps::kSkupiny));
    // Both stamps are written when the run starts, before any item is touched.
    bool stampedBefore = false;
    RunFeedback feedback;
    feedback.progress = [&](qint64, qint64) {
        // Runs at every progress report, so stampedBefore holds what the last report saw.
        stampedBefore = stamped(stamps::kZasoby) && stamped(stamps::kSkupiny);
    };
    const BulkRunResult r = runRepricing(f->session, scopeOf(0), std::nullopt, feedback);
    QCOMPARE(int(r.outcome), int(RunOutcome::Finished));
    QVERIFY(stampedBefore);
    QVERIFY(stamped(stamps::kZasoby));
    QVERIFY(stamped(stamps::kSkupiny));
    // Stamping works again after the run.
    const double before = stamps::read(f->session, stamps::kZasoby);
    QTest::qWait(5);
    QVERIFY(f->session.company.exec("UPDATE Zasoby SET Popis = 'z' WHERE ID = :ID", {{"ID", m_items[0]}}));
    QVERIFY(stamps::read(f->session, stamps::kZasoby) != before);
}

void TestRepricing::bulkChange_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<BulkChangeSettings>("settings");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QVariantMap>("expected");  // on every item of the scope
    BulkChangeSettings none;
    // With nothing ticked, every one of the 12 items still gets the mark.
    QTest::newRow("nothing ticked writes the mark") << 0 << none << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}
                                                    << QVariantMap{{"Chyba", 0}};
    BulkChangeSettings texts;
    texts.Popis = QString(60, QChar(u'ř'));
    texts.PLU = "1234567";
    texts.TextMJ = "ks";
    texts.Poznamka = "řádek\ndruhý";
    texts.Dostupnost = "S";
    texts.Katalog = QString();
    // Popis is cut from 60 characters to 50 and PLU from 7 to 6, and an empty Katalog clears the
    // field.
    QTest::newRow("texts cut to their widths") << 2 << texts << QList<int>{1, 3}
        << QVariantMap{{"Popis", QString(50, QChar(u'ř'))}, {"PLU", "123456"}, {"TextMJ", "ks"},
                       {"Poznamka", "řádek\ndruhý"}, {"Dostupnost", "S"}, {"Katalog", ""}, {"Chyba", 0}};
    BulkChangeSettings add;
    add.Identif = "_A_B_";
    add.identifierAction = IdentifierAction::Add;
    // Item 0 adds _A_B_ to _B_c_ and gets _B_C_A_; item 1 removes _A_B_ and is left with nothing.
    QTest::newRow("identifiers added") << 2 << add << QList<int>{0} << QVariantMap{{"Identif", "_B_C_A_"}};
    BulkChangeSettings remove;
    remove.Identif = "_A_B_";
    remove.identifierAction = IdentifierAction::Remove;
    QTest::newRow("identifiers removed") << 2 << remove << QList<int>{1} << QVariantMap{{"Identif", ""}};
    BulkChangeSettings clear;
    clear.Identif = QString();
    // Clearing on the groups G3 and G1 reaches items 0, 1 and 3 to 11.
    QTest::newRow("identifiers cleared") << 1 << clear << QList<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}
                                         << QVariantMap{{"Identif", ""}};
}

void TestRepricing::bulkChange()
{
    QFETCH(int, kind);
    QFETCH(BulkChangeSettings, settings);
    QFETCH(QList<int>, items);
    QFETCH(QVariantMap, expected);
    // Chyba stays as it was: an item awaiting recalculation keeps waiting.
    QVERIFY(f->session.company.exec("UPDATE Zasoby SET Chyba = 0"));
    // Every data row must pass the settings check before the run.
    QCOMPARE(checkBulkSettings(settings), QString());
    const BulkRunResult r = runBulkChange(f->session, scopeOf(kind, items), settings);
    QCOMPARE(int(r.outcome), int(RunOutcome::Finished));
    QCOMPARE(f->prompter.last(), kBulkChangeDone);
    QCOMPARE(r.written, items.size());
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Znacka = :Z", {{"Z", r.mark}}).toInt(), items.size());
    for (int i : items)
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(column(i, it.key()).toString(), it.value().toString());
    // No price is recalculated.
    QCOMPARE(column(0, "PrCenaBDPH").toDouble(), 1.0);
}

void TestRepricing::bulkChangeTooLongIdentifiers()
{
    // Already 252 characters, so adding _NOVY_ would exceed 255. Item 0 keeps its text and item 3
    // gets the code. The run still finishes and lists the error before the done message.
    const QString longText = "_" + QString(250, 'Q') + "_";
    QVERIFY(f->session.company.exec("UPDATE Zasoby SET Identif = :T WHERE ID = :ID", {{"T", longText}, {"ID", m_items[0]}}));
    BulkChangeSettings add;
    add.Identif = "_NOVY_";
    add.identifierAction = IdentifierAction::Add;
    RunScope scope;
    scope.kind = BulkScope::MarkedItems;
    scope.items = {m_items[0], m_items[3]};
    const BulkRunResult r = runBulkChange(f->session, scope, add);
    QCOMPARE(int(r.outcome), int(RunOutcome::Finished));
    QCOMPARE(column(0, "Identif").toString(), longText);
    QCOMPARE(column(3, "Identif").toString(), QString("_NOVY_"));
    QCOMPARE(f->prompter.texts(), (QStringList{"Při hromadné operaci došlo k těmto chybám:\n• Položka \"a\": nelze přidat nové "
                                               "Identifikátory, řetězec může mít max. 255 znaků",
                                               kBulkChangeDone}));
    // Adding or removing needs an identifier; setting an empty text removes them all.
    QCOMPARE(checkBulkSettings(add), QString());
    add.Identif = QString();
    QVERIFY(checkBulkSettings(add).startsWith("Vyberte alespoň jeden identifikátor"));
    add.identifierAction = IdentifierAction::Set;
    QCOMPARE(checkBulkSettings(add), QString());
}

void TestRepricing::bulkChangeInterrupted()
{
    ScriptedPrompter prompter;
    Session s(prompter, m_progress);
    TestServer::use(s);
    s.lockFolder = f->session.lockFolder;
    QVERIFY(s.company.open(f->session.company.path()));
    // With a look at the flag after each item and batches of three, the cancel at look 4 leaves 4
    // items written and kept.
    m_progress.interruptAt = 4;
    BulkChangeSettings settings;
    settings.Zkratka = "Z";
    RunFeedback feedback;
    feedback.checkEvery = 1;
    feedback.batchSize = 3;
    const BulkRunResult r = runBulkChange(s, scopeOf(0), settings, feedback);
    QCOMPARE(int(r.outcome), int(RunOutcome::Interrupted));
    QCOMPARE(r.written, 4);
    // Items already written keep the new values; no closing message.
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE Zkratka = 'Z'").toInt(), 4);
    QVERIFY(!prompter.texts().contains(kBulkChangeDone));
}

// No widget is created, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestRepricing)
#include "tst_repricing.moc"
