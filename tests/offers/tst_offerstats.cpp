/*
 * Checks offer statistics against a fixed company whose figures were worked out by hand from the
 * table below. A fixture fills the address book and thirteen offers around the first quarter of
 * 2025. Each test reads figures through readMonthFigures, readTopCustomers or computeStatistics
 * and compares them with those hand sums. Further tests cover the SQL day difference, the query
 * plan of the monthly pass, and profit hidden by the right or by the display switch. The remaining
 * tests cover the user's prefilter and the filter stored per user configuration and as JSON text.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/db/SqlDialect.h"
#include "core/users/Rights.h"
#include "offers/OfferStatistics.h"

#include <QtTest>

using namespace offers;

namespace {

// A small company with offers around the first quarter of 2025:
//  issued                 state  net   profit customer              creator  settled
//  2024-12-31T23:59:59    3      9999  999    2 Cihelna Brno        3        2025-01-05  (day before)
//  2025-01-01             0      1000  100    1 Dvořák a syn        3        -           (first day, midnight)
//  2025-01-15T10:30:00    3      2000  300    2 Cihelna Brno        7        2025-01-25
//  2025-01-20             5       100   10    2 Cihelna Brno        7        2025-01-28
//  2025-01-31             4       500   50    1 Dvořák a syn        3        2025-02-10
//  2025-02-03             3      4000  400    3 Čermák s.r.o.       3        2025-02-13
//  2025-02-20             5       700   70    0 (typed) Ruční s.r.o. 3       2025-03-01
//  2025-02-21             6       300   30    1 Dvořák a syn        7        2025-02-22
//  2025-02-22             1       900   90    3 Čermák s.r.o.       7        -
//  2025-03-10             3      4000  400    4 Chládek             3        2025-03-20
//  2025-03-12             3      6000  600    0 (typed) Ruční s.r.o. 7       2025-03-14
//  2025-03-31T23:59:00    3      4000  400    5 Hora                3        2025-04-02  (last day)
//  2025-04-01             3      8888  888    5 Hora                3        2025-04-03  (day after)
// Accepted net amounts in Q1: Čermák, Hora, Chládek 4000 each (Czech order: Č < H < CH), Cihelna
// 2000; the typed customer's 6000 belongs to no customer.
struct StatsFixture
{
    // Each insert runs only while ok is still true, so the first failed statement leaves ok false
    // and skips the rest. Every test therefore checks ok before reading figures. Address IDs 1 to
    // 5 follow the order of names, which the offers' AdrCislo values refer to, and 0 has no
    // address-book row.
    StatsFixture()
    {
        ok = t.openCompany(QStringLiteral("0001.res"));
        const QStringList names = {"Dvořák a syn", "Cihelna Brno", "Čermák s.r.o.", "Chládek", "Hora"};
        for (int i = 0; i < names.size(); ++i)
            ok = ok && t->company.exec(QStringLiteral("INSERT INTO Adresar (ID, Nazev) VALUES (:ID, :Nazev)"),
                                       {{"ID", i + 1}, {"Nazev", names[i]}});
        // Columns: issue date, state, net amount, profit, address ID, creator ID and settlement
        // date. The first and last rows lie one second before and one day after the quarter, so
        // they test its boundaries.
        const QList<QVariantList> rows = {
            {"2024-12-31T23:59:59", 3, 9999, 999, 2, 3, "2025-01-05"},
            {"2025-01-01", 0, 1000, 100, 1, 3, QVariant()},
            {"2025-01-15T10:30:00", 3, 2000, 300, 2, 7, "2025-01-25"},
            {"2025-01-20", 5, 100, 10, 2, 7, "2025-01-28"},
            {"2025-01-31", 4, 500, 50, 1, 3, "2025-02-10"},
            {"2025-02-03", 3, 4000, 400, 3, 3, "2025-02-13"},
            {"2025-02-20", 5, 700, 70, 0, 3, "2025-03-01"},
            {"2025-02-21", 6, 300, 30, 1, 7, "2025-02-22"},
            {"2025-02-22", 1, 900, 90, 3, 7, QVariant()},
            {"2025-03-10", 3, 4000, 400, 4, 3, "2025-03-20"},
            {"2025-03-12", 3, 6000, 600, 0, 7, "2025-03-14"},
            {"2025-03-31T23:59:00", 3, 4000, 400, 5, 3, "2025-04-02"},
            {"2025-04-01", 3, 8888, 888, 5, 3, "2025-04-03"},
        };
        // Document numbers run NB00001 upward, five digits wide. The gross total is the net amount
        // times 1.21, so 1000 net gives 1210.
        int n = 0;
        for (const QVariantList &r : rows) {
            const int adr = r[4].toInt();
            // Address 0 gets the typed name Ruční s.r.o. and any other address its address-book
            // name. Creator 3 is named Jana Nováková and any other creator Petr Dvořák, the name
            // offerCreators reports later.
            ok = ok && t->company.exec(
                QStringLiteral("INSERT INTO Nabidky (Doklad, DatVystaveni, IDStav, CelkemBDPH, Celkem, Zisk, AdrCislo, "
                               "AdrNazev, VytvorID, Vytvoril, DatVyrizeni) VALUES (:Doklad, :D, :S, :N, :G, :Z, :A, "
                               ":AN, :U, :UN, :DV)"),
                {{"Doklad", QStringLiteral("NB%1").arg(++n, 5, 10, QLatin1Char('0'))}, {"D", r[0]}, {"S", r[1]},
                 {"N", r[2]}, {"G", r[2].toDouble() * 1.21}, {"Z", r[3]}, {"A", adr},
                 {"AN", adr == 0 ? QStringLiteral("Ruční s.r.o.") : names[adr - 1]}, {"U", r[5]},
                 {"UN", r[5].toInt() == 3 ? QStringLiteral("Jana Nováková") : QStringLiteral("Petr Dvořák")},
                 {"DV", r[6]}});
        }
        // profitHidden shows that computeStatistics reports profit only with this switch on and
        // the purchase-price right held, so the profits asserted elsewhere need it set.
        t->showPurchasePrices = true;
    }

    // Built from the defaults for a fixed day, so results do not depend on when the tests run. The
    // filters test shows these defaults select every customer, state and creator, 11 offers in
    // all.
    static StatisticsFilter quarter()
    {
        StatisticsFilter f = defaultStatisticsFilter(QDate(2025, 6, 1));
        f.period = StatisticsPeriod::Quarter;
        f.year = 2025;
        f.quarter = 1;
        return f;
    }

    // The company connection and the user whose rights, prefilter and configuration the tests
    // change.
    TestSession t;
    bool ok = false;
};

} // namespace

class TestOfferStats : public QObject
{
    Q_OBJECT
private slots:
    // Qt runs init before every test function, so the macro's check applies to each one of them.
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    void monthFigures_data();
    void monthFigures();
    void acceptance_data();
    void acceptance();
    void topCustomersInCzechOrder();
    void monthFiguresReadTheDateIndexAlone_data();
    void monthFiguresReadTheDateIndexAlone();
    void periodBoundaries_data();
    void periodBoundaries();
    void filters_data();
    void filters();
    void summary();
    void daysBetween_data();
    void daysBetween();
    void profitHidden_data();
    void profitHidden();
    void prefilterLimitsTheFigures();
    void filterRememberedPerUser();
    void filterText_data();
    void filterText();
};

// Traced from the fixture. January holds states 0, 3, 4 and 5 with nets 1000, 2000, 500 and 100
// and profits 100 + 300 + 50 + 10 = 460. March holds three accepted offers of 4000, 6000 and 4000,
// including the one issued at 23:59 on the last day.
void TestOfferStats::monthFigures_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QList<int>>("counts");      // by state 0..6
    QTest::addColumn<QList<double>>("amounts");  // net by state 0..6
    QTest::addColumn<double>("profit");
    QTest::newRow("January") << 1 << QList<int>{1, 0, 0, 1, 1, 1, 0}
                             << QList<double>{1000, 0, 0, 2000, 500, 100, 0} << 460.0;
    QTest::newRow("February") << 2 << QList<int>{0, 1, 0, 1, 0, 1, 1}
                              << QList<double>{0, 900, 0, 4000, 0, 700, 300} << 590.0;
    QTest::newRow("March") << 3 << QList<int>{0, 0, 0, 3, 0, 0, 0}
                           << QList<double>{0, 0, 0, 14000, 0, 0, 0} << 1400.0;
}

// A quarter always yields three entries dated the first of each month; the month under test is
// found by index, and each state's count and net amount are compared one by one.
void TestOfferStats::monthFigures()
{
    QFETCH(int, month);
    QFETCH(QList<int>, counts);
    QFETCH(QList<double>, amounts);
    QFETCH(double, profit);
    StatsFixture f;
    QVERIFY(f.ok);
    QList<MonthFigures> months;
    StatisticsSummary summary;
    QVERIFY(readMonthFigures(*f.t, StatsFixture::quarter(), true, months, summary));
    QCOMPARE(months.size(), 3);
    const MonthFigures &m = months[month - 1];
    QCOMPARE(m.month, QDate(2025, month, 1));
    for (int state = 0; state < kStateCount; ++state) {
        QCOMPARE(m.count[size_t(state)], counts[state]);
        QCOMPARE(m.net[size_t(state)], amounts[state]);
    }
    QCOMPARE(m.profit, profit);
}

// Traced: in January state 3 counts as accepted while states 4 and 5 both count as rejected,
// giving 1 of 3. In February the offers in states 1 and 6 drop out, leaving 1 of 2.
void TestOfferStats::acceptance_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("accepted");
    QTest::addColumn<int>("rejected");
    QTest::addColumn<double>("rate");
    // Open offers (states 0-2) and cancelled ones (6) are no decision of the customer.
    QTest::newRow("January: one accepted, no reaction and rejected") << 1 << 1 << 2 << 1.0 / 3;
    QTest::newRow("February: open and cancelled left out") << 2 << 1 << 1 << 0.5;
    QTest::newRow("March: all accepted") << 3 << 3 << 0 << 1.0;
}

// The expected rates equal accepted / (accepted + rejected), so 1 and 2 give 1/3. Every month of
// the fixture has at least one decision, so a rate must be present before it is compared.
void TestOfferStats::acceptance()
{
    QFETCH(int, month);
    QFETCH(int, accepted);
    QFETCH(int, rejected);
    QFETCH(double, rate);
    StatsFixture f;
    QVERIFY(f.ok);
    QList<MonthFigures> months;
    StatisticsSummary summary;
    QVERIFY(readMonthFigures(*f.t, StatsFixture::quarter(), true, months, summary));
    const MonthFigures &m = months[month - 1];
    QCOMPARE(m.accepted, accepted);
    QCOMPARE(m.rejected, rejected);
    QVERIFY(m.acceptanceRate().has_value());
    QCOMPARE(*m.acceptanceRate(), rate);
}

// Only accepted offers of the quarter count. Cihelna's rejected 100 and its 9999 from the day
// before are out, and Hora's 8888 from the day after is out. With a limit of 2 the list stops
// after Hora.
void TestOfferStats::topCustomersInCzechOrder()
{
    StatsFixture f;
    QVERIFY(f.ok);
    QList<CustomerFigures> top;
    QVERIFY(readTopCustomers(*f.t, StatsFixture::quarter(), 10, top));
    QStringList names;
    for (const CustomerFigures &c : top)
        names << c.name + QLatin1Char(' ') + QString::number(c.net);
    // Equal amounts in Czech order (Č after C, CH after H); the typed customer is in no entry;
    // Dvořák has no accepted offer.
    QCOMPARE(names, (QStringList{"Čermák s.r.o. 4000", "Hora 4000", "Chládek 4000", "Cihelna Brno 2000"}));
    QVERIFY(readTopCustomers(*f.t, StatsFixture::quarter(), 2, top));
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[1].name, QStringLiteral("Hora"));

    // A renamed company is shown under its name in the address book.
    QVERIFY(f.t->company.exec(QStringLiteral("UPDATE Adresar SET Nazev = 'Ateliér Hora' WHERE ID = 5")));
    QVERIFY(readTopCustomers(*f.t, StatsFixture::quarter(), 10, top));
    QCOMPARE(top[0].name, QStringLiteral("Ateliér Hora"));

    // A company gone from the address book keeps the name on its accepted offers, and is ordered
    // by it.
    QVERIFY(f.t->company.exec(QStringLiteral("DELETE FROM Adresar WHERE ID = 3")));
    // Only the accepted row is renamed, since only it counts. With Adresar row 3 gone, the offer's
    // own name Bednář is shown and sorted between Ateliér Hora and Chládek.
    QVERIFY(f.t->company.exec(QStringLiteral("UPDATE Nabidky SET AdrNazev = 'Bednář' WHERE AdrCislo = 3 AND IDStav = 3")));
    QVERIFY(readTopCustomers(*f.t, StatsFixture::quarter(), 10, top));
    names.clear();
    for (const CustomerFigures &c : top)
        names << c.name;
    QCOMPARE(names, (QStringList{"Ateliér Hora", "Bednář", "Chládek", "Cihelna Brno"}));
}

// Each row sets the prefilter, customer, state and creator of one query and names the index its
// plan must use. An empty prefilter leaves the user as the fixture made them.
void TestOfferStats::monthFiguresReadTheDateIndexAlone_data()
{
    QTest::addColumn<QString>("prefilter");  // "": every offer
    QTest::addColumn<qint64>("customer");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("creator");
    QTest::addColumn<QString>("index");
    const QString covering = QStringLiteral("COVERING INDEX Nabidky_DatVystaveniSouhrn");
    QTest::newRow("every offer") << QString() << qint64(0) << -1 << -1 << covering;
    QTest::newRow("prefilter of one user") << "7" << qint64(0) << -1 << -1 << covering;
    QTest::newRow("prefilter of two users and a creator chosen") << "3;7" << qint64(0) << -1 << 7 << covering;
    QTest::newRow("state chosen") << QString() << qint64(0) << 3 << -1 << covering;
    // One company's few offers are found through their own index.
    QTest::newRow("customer chosen") << QString() << qint64(2) << -1 << -1 << "INDEX Nabidky_AdrCislo";
}

// The grouped pass over ten years of offers is fast only while it reads the covering date index
// and never the table: a column added to the query but not to the index, or a plan through the
// creators' index, would visit every offer's row again.
void TestOfferStats::monthFiguresReadTheDateIndexAlone()
{
    QFETCH(QString, prefilter);
    QFETCH(qint64, customer);
    QFETCH(int, state);
    QFETCH(int, creator);
    QFETCH(QString, index);
    // EXPLAIN QUERY PLAN is SQLite syntax and its detail column is SQLite's, so the test is
    // skipped when a server database is requested.
    if (TestServer::requested())
        QSKIP("the query plan read here is SQLite's");
    StatsFixture f;
    QVERIFY(f.ok);
    // The same setup as prefilterLimitsTheFigures: user 7 without the right to every offer, with
    // the row's prefilter.
    if (!prefilter.isEmpty()) {
        f.t->user.uzivId = 7;
        f.t->user.yesNo[size_t(Permission::VsechnyNabidky)] = false;
        f.t->user.prefiltr = prefilter;
    }
    StatisticsFilter filter = StatsFixture::quarter();
    filter.customerId = customer;
    filter.state = state;
    filter.creator = creator;
    const pricelist::SqlCondition statement = monthFiguresStatement(*f.t, filter, true);
    // The statement is only explained, never run; its SQL and bound parameters go to SQLite
    // unchanged.
    QSqlQuery plan = f.t->company.query(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.params);
    QStringList details;
    // Column 3 of each plan row holds the detail text. All rows are joined, so the expected index
    // may appear at any step of the plan.
    while (plan.next())
        details << plan.value(3).toString();
    QVERIFY2(details.join('|').contains("USING " + index), qPrintable(details.join('|')));
}

// The month range from 17 January to 2 March still gives 11 offers, so it counts whole months. The
// year gives 12 because only the 2024 offer is outside it. Single days still catch offers stored
// with a late time of day, and reversed dates give neither offers nor months.
void TestOfferStats::periodBoundaries_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("months");
    const QDate none;
    QTest::newRow("quarter: first day at midnight and last day at 23:59 in, neighbours out")
        << int(StatisticsPeriod::Quarter) << none << none << 11 << 3;
    QTest::newRow("year") << int(StatisticsPeriod::Year) << none << none << 12 << 12;
    QTest::newRow("month range January to March")
        << int(StatisticsPeriod::Months) << QDate(2025, 1, 17) << QDate(2025, 3, 2) << 11 << 3;
    QTest::newRow("dates: the last day alone holds the offer stored with a time")
        << int(StatisticsPeriod::Dates) << QDate(2025, 3, 31) << QDate(2025, 3, 31) << 1 << 1;
    QTest::newRow("dates: New Year's Eve alone") << int(StatisticsPeriod::Dates) << QDate(2024, 12, 31)
                                                 << QDate(2024, 12, 31) << 1 << 1;
    QTest::newRow("dates across the year") << int(StatisticsPeriod::Dates) << QDate(2024, 12, 31)
                                           << QDate(2025, 1, 1) << 2 << 2;
    QTest::newRow("reversed dates give nothing") << int(StatisticsPeriod::Dates) << QDate(2025, 3, 31)
                                                 << QDate(2025, 1, 1) << 0 << 0;
}

void TestOfferStats::periodBoundaries()
{
    QFETCH(int, period);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, count);
    QFETCH(int, months);
    StatsFixture f;
    QVERIFY(f.ok);
    // Month and date fields both get the row's values while the year stays 2025. The New Year's
    // Eve rows show that the year does not limit a date range.
    StatisticsFilter filter = StatsFixture::quarter();
    filter.period = StatisticsPeriod(period);
    filter.monthFrom = filter.from = from;
    filter.monthTo = filter.to = to;
    const OfferStatistics st = computeStatistics(*f.t, filter);
    QVERIFY(st.ok);
    QCOMPARE(st.months.size(), months);
    QCOMPARE(st.summary.count, count);
}

// Traced from the fixture. Dvořák (ID 1) has 1000 + 500 + 300 = 1800, and accepted offers sum to
// 2000 + 4000 + 4000 + 6000 + 4000 = 20000. Creator 7 has 2000 + 100 + 300 + 900 + 6000 = 9300.
// The last row leaves only Cihelna's state-5 offer of 100 from 20 January.
void TestOfferStats::filters_data()
{
    QTest::addColumn<qint64>("customer");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("creator");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("net");
    QTest::newRow("everything") << qint64(0) << -1 << -1 << 11 << 23500.0;
    QTest::newRow("customer Dvořák") << qint64(1) << -1 << -1 << 3 << 1800.0;
    QTest::newRow("state accepted") << qint64(0) << 3 << -1 << 5 << 20000.0;
    QTest::newRow("creator 7") << qint64(0) << -1 << 7 << 5 << 9300.0;
    QTest::newRow("customer, state and creator") << qint64(2) << 5 << 7 << 1 << 100.0;
}

void TestOfferStats::filters()
{
    QFETCH(qint64, customer);
    QFETCH(int, state);
    QFETCH(int, creator);
    QFETCH(int, count);
    QFETCH(double, net);
    StatsFixture f;
    QVERIFY(f.ok);
    StatisticsFilter filter = StatsFixture::quarter();
    filter.customerId = customer;
    filter.state = state;
    filter.creator = creator;
    const OfferStatistics st = computeStatistics(*f.t, filter);
    QVERIFY(st.ok);
    QCOMPARE(st.summary.count, count);
    QCOMPARE(st.summary.net, net);
}

// The average net divides the total by all eleven offers, open and cancelled ones included. Profit
// is 460 + 590 + 1400 = 2450. The acceptance rate counts accepted offers (state 3) against
// accepted plus rejected (states 4 and 5).
void TestOfferStats::summary()
{
    StatsFixture f;
    QVERIFY(f.ok);
    const OfferStatistics st = computeStatistics(*f.t, StatsFixture::quarter());
    QVERIFY(st.ok);
    QCOMPARE(st.summary.count, 11);
    QCOMPARE(st.summary.net, 23500.0);
    QCOMPARE(st.summary.averageNet, 23500.0 / 11);
    QCOMPARE(st.summary.profit, 2450.0);
    // 5 accepted of 8 decided.
    QCOMPARE(*st.summary.acceptanceRate, 5.0 / 8);
    // Settled offers (states 3-6): 10 + 8 + 10 + 10 + 9 + 1 + 10 + 2 + 2 days (times of day ignored).
    QCOMPARE(*st.summary.averageDays, 62.0 / 9);
    // Four customers: the typed customer's accepted 6000 makes no entry.
    QCOMPARE(st.topCustomers.size(), 4);

    // A period without offers has no rates.
    StatisticsFilter empty = StatsFixture::quarter();
    // With no offers in 2019, the rate and the average days are left empty rather than zero. The
    // quarter still yields its three months.
    empty.year = 2019;
    const OfferStatistics none = computeStatistics(*f.t, empty);
    QCOMPARE(none.summary.count, 0);
    QVERIFY(!none.summary.acceptanceRate);
    QVERIFY(!none.summary.averageDays);
    QVERIFY(none.topCustomers.isEmpty());
    QCOMPARE(none.months.size(), 3);
}

// An invalid expected value means the SQL expression must yield NULL; a typed null string stands
// for a missing settlement date. Times of day are expected to be dropped, so 23:59:59 to 00:00:01
// the next day counts as one day. Settlement before issue gives a negative count.
void TestOfferStats::daysBetween_data()
{
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<QVariant>("days");  // invalid: no figure
    QTest::newRow("same day") << QVariant("2025-01-15") << QVariant("2025-01-15") << QVariant(0);
    QTest::newRow("over a leap day") << QVariant("2024-02-28") << QVariant("2024-03-01") << QVariant(2);
    QTest::newRow("over the new year") << QVariant("2024-12-31") << QVariant("2025-01-01") << QVariant(1);
    QTest::newRow("times of day ignored: a second apart over midnight")
        << QVariant("2025-03-31T23:59:59") << QVariant("2025-04-01T00:00:01") << QVariant(1);
    QTest::newRow("times of day ignored: late issue, settled that day")
        << QVariant("2025-01-15T23:59:59.999") << QVariant("2025-01-15") << QVariant(0);
    QTest::newRow("settled before issued") << QVariant("2025-01-20 08:00") << QVariant("2025-01-18") << QVariant(-2);
    QTest::newRow("no settlement date") << QVariant("2025-01-15") << QVariant(QMetaType(QMetaType::QString)) << QVariant();
    QTest::newRow("not a date") << QVariant("2025-01-15") << QVariant("brzy") << QVariant();
}

// The expression from sqlDaysBetween is evaluated alone in a SELECT with :Od and :Do bound to the
// row's values. Nullness is compared first, and the whole number of days only when one is
// expected.
void TestOfferStats::daysBetween()
{
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    QFETCH(QVariant, days);
    TestSession t;
    QVERIFY(t.openCompany());
    const QVariant v = t->company.scalar(QStringLiteral("SELECT ") + sqlDaysBetween(t->company, QStringLiteral(":Od"), QStringLiteral(":Do")),
                                         {{QStringLiteral("Od"), from}, {QStringLiteral("Do"), to}});
    QCOMPARE(v.isNull(), !days.isValid());
    if (days.isValid())
        QCOMPARE(v.toLongLong(), days.toLongLong());
}

// Profit shows only with both the purchase-price right and the switch; either one missing zeroes
// the total.
void TestOfferStats::profitHidden_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<double>("profit");
    QTest::newRow("right and shown") << true << true << 2450.0;
    QTest::newRow("hidden by Ctrl+Q") << true << false << 0.0;
    QTest::newRow("no right to purchase prices") << false << true << 0.0;
}

void TestOfferStats::profitHidden()
{
    QFETCH(bool, right);
    QFETCH(bool, shown);
    QFETCH(double, profit);
    StatsFixture f;
    QVERIFY(f.ok);
    f.t->user.yesNo[size_t(Permission::NakupniCeny)] = right;
    f.t->showPurchasePrices = shown;
    const OfferStatistics st = computeStatistics(*f.t, StatsFixture::quarter());
    QCOMPARE(st.profitShown, right && shown);
    QCOMPARE(st.summary.profit, profit);
    // The month profits are summed and compared with the summary, so hiding also zeroes every
    // month and not only the total.
    double months = 0;
    for (const MonthFigures &m : st.months)
        months += m.profit;
    QCOMPARE(months, profit);
}

// Creator 7's five offers of the quarter are all this user sees. Naming creator 3 in the filter
// gives none rather than widening what the prefilter allows. offerCreators lists only the name the
// fixture gave creator 7.
void TestOfferStats::prefilterLimitsTheFigures()
{
    StatsFixture f;
    QVERIFY(f.ok);
    f.t->user.uzivId = 7;
    f.t->user.yesNo[size_t(Permission::VsechnyNabidky)] = false;
    f.t->user.prefiltr = QStringLiteral("7");
    const OfferStatistics st = computeStatistics(*f.t, StatsFixture::quarter());
    QCOMPARE(st.summary.count, 5);
    // Another user's offers stay out even when asked for by name.
    StatisticsFilter other = StatsFixture::quarter();
    other.creator = 3;
    QCOMPARE(computeStatistics(*f.t, other).summary.count, 0);
    const QList<CreatorEntry> creators = offerCreators(*f.t);
    QCOMPARE(creators.size(), 1);
    QCOMPARE(creators[0].name, QStringLiteral("Petr Dvořák"));
}

// The filter is stored under the user's configuration name, so EVA still gets the defaults after
// ADAM saves. On load the customer's name is looked up in Adresar, which is why the expected
// filter gains customerName before comparing. Once that address row is deleted, the loaded filter
// falls back to every customer, ID 0.
void TestOfferStats::filterRememberedPerUser()
{
    StatsFixture f;
    QVERIFY(f.ok);
    const QDate today(2025, 5, 20);
    f.t->user.konfigurace = QStringLiteral("ADAM");
    QCOMPARE(loadStatisticsFilter(*f.t, today), defaultStatisticsFilter(today));
    StatisticsFilter adam = StatsFixture::quarter();
    adam.customerId = 3;
    adam.state = 5;
    adam.creator = 7;
    QVERIFY(saveStatisticsFilter(*f.t, adam));
    f.t->user.konfigurace = QStringLiteral("EVA");
    QCOMPARE(loadStatisticsFilter(*f.t, today), defaultStatisticsFilter(today));
    f.t->user.konfigurace = QStringLiteral("ADAM");
    adam.customerName = QStringLiteral("Čermák s.r.o.");
    QCOMPARE(loadStatisticsFilter(*f.t, today), adam);
    // The customer has gone from the address book meanwhile: every customer again.
    QVERIFY(f.t->company.exec(QStringLiteral("DELETE FROM Adresar WHERE ID = 3")));
    QCOMPARE(loadStatisticsFilter(*f.t, today).customerId, qint64(0));
}

// Empty text, text that is not JSON, or reversed dates fall back to the year of the given day,
// 2025. Valid JSON names the period in obdobi, with months written as year-month and dates as
// year-month-day.
void TestOfferStats::filterText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing stored") << QString() << int(StatisticsPeriod::Year) << "rok 2025";
    QTest::newRow("not JSON") << "rok=2020" << int(StatisticsPeriod::Year) << "rok 2025";
    QTest::newRow("quarter") << R"({"obdobi":"ctvrtleti","rok":2024,"ctvrtleti":4})" << int(StatisticsPeriod::Quarter)
                             << "4. čtvrtletí 2024";
    QTest::newRow("month range") << R"({"obdobi":"mesice","mesicOd":"2024-11","mesicDo":"2025-02"})"
                                 << int(StatisticsPeriod::Months) << "listopad 2024 – únor 2025";
    QTest::newRow("reversed dates fall back to the year")
        << R"({"obdobi":"data","od":"2025-03-01","do":"2025-01-01"})" << int(StatisticsPeriod::Year) << "rok 2025";
}

// The round trip uses a different day, 1 January 2000. It therefore passes only if filterToText
// writes every value, the fallback year included, instead of leaving it to the day of loading.
void TestOfferStats::filterText()
{
    QFETCH(QString, text);
    QFETCH(int, period);
    QFETCH(QString, shown);
    const StatisticsFilter f = filterFromText(text, QDate(2025, 5, 20));
    QCOMPARE(int(f.period), period);
    QCOMPARE(periodText(f), shown);
    QCOMPARE(filterFromText(filterToText(f), QDate(2000, 1, 1)), f);
}

QTEST_GUILESS_MAIN(TestOfferStats)
#include "tst_offerstats.moc"
