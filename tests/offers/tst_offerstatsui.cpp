/*
 * Drives the offer statistics window on three January 2025 offers typed by hand: one accepted at
 * 1200, one in state 4 at 800 and one open at 300. Tests set a filter, then read which charts
 * show, the table cells in Czech number format, the exported report and the stored filter. Others
 * check that profit columns follow the purchase-price switch and that a failed refresh keeps the
 * old figures. The last checks that a user without the access right is refused.
 */
#include "TestSupport.h"
#include "core/settings/Settings.h"
#include "core/users/Rights.h"
#include "offers/ui/OfferStatisticsWindow.h"

#include <QImage>
#include <QTableWidget>
#include <QtTest>

using namespace offers;

namespace {

// Three offers in January 2025 for companies typed by hand (none from the address book).
struct WindowFixture
{
    WindowFixture()
    {
        // konfigurace names the user configuration the window stores its filter under;
        // filterRememberedOnClose reads it back.
        ok = t.openCompany(QStringLiteral("0001.res"));
        t->settings = readCompanySettings(*t);
        t->user.konfigurace = QStringLiteral("JANA");
        // Every row has AdrCislo 0 and a typed name, so the customer chart has no address-book
        // customer to draw.
        const QList<QVariantList> rows = {{"2025-01-02", 3, 1200, "2025-01-20"},
                                          {"2025-01-15", 4, 800, "2025-02-01"},
                                          {"2025-01-30", 0, 300, QVariant()}};
        for (const QVariantList &r : rows)
            ok = ok && t->company.exec(QStringLiteral("INSERT INTO Nabidky (Doklad, DatVystaveni, IDStav, CelkemBDPH, Zisk, "
                                                      "AdrCislo, AdrNazev, DatVyrizeni, VytvorID) "
                                                      "VALUES ('T', :V, :S, :N, 10, 0, 'Jan Novotný', :R, 0)"),
                                       {{"V", r[0]}, {"S", r[1]}, {"N", r[2]}, {"R", r[3]}});
    }
    // A month range from January to January 2025; the base day only fills the fields this period
    // does not use.
    static StatisticsFilter january()
    {
        StatisticsFilter f = defaultStatisticsFilter(QDate(2025, 6, 1));
        f.period = StatisticsPeriod::Months;
        f.monthFrom = f.monthTo = QDate(2025, 1, 1);
        return f;
    }
    TestSession t;
    bool ok = false;
};

} // namespace

class TestOfferStatsUi : public QObject
{
    Q_OBJECT
private slots:
    void chartsAndTable();
    void emptyPeriodSaysSo();
    void profitFollowsVisibility();
    void badPeriodKeepsTheFigures();
    void filterRememberedOnClose();
    void refusedWithoutTheRight();
};

// Row 0 is January and row 1 the bold total. Column 9 holds the net 1200 + 800 + 300 = 2 300,00.
// Column 11 holds 50,0 %: one accepted of two decided, with the open offer left out.
void TestOfferStatsUi::chartsAndTable()
{
    WindowFixture f;
    QVERIFY(f.ok);
    OfferStatisticsWindow w(*f.t);
    QCOMPARE(w.objectName(), QStringLiteral("TfrmStatistikaNab"));
    w.setFilter(WindowFixture::january());
    for (StatisticsChartKind kind : {StatisticsChartKind::Counts, StatisticsChartKind::Amounts, StatisticsChartKind::Acceptance})
        QVERIFY(w.chartShown(kind));
    // Offers typed by hand belong to no customer of the address book.
    QVERIFY(!w.chartShown(StatisticsChartKind::Customers));
    QTableWidget *table = w.table();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("leden 2025"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("3"));
    QCOMPARE(table->item(0, 9)->text(), QStringLiteral("2 300,00"));
    QCOMPARE(table->item(0, 11)->text(), QStringLiteral("50,0 %"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Celkem"));
    QVERIFY(table->item(1, 0)->font().bold());

    // The report holds four charts: 900 × 430 PNGs for the three shown ones. The customer chart,
    // with nothing to draw, has no image but a text saying so.
    const StatisticsReport r = w.report();
    QCOMPARE(r.period, QStringLiteral("leden 2025"));
    QCOMPARE(r.charts.size(), 4);
    for (int i = 0; i < 3; ++i) {
        const QImage picture = QImage::fromData(r.charts[i].png, "PNG");
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), QSize(900, 430));
    }
    QVERIFY(r.charts[3].png.isEmpty());
    QVERIFY(!r.charts[3].emptyText.isEmpty());
}

// A year without offers still lists twelve months plus the total, 13 rows. The total count is 0
// and a month's acceptance shows a dash, since nothing was decided.
void TestOfferStatsUi::emptyPeriodSaysSo()
{
    WindowFixture f;
    QVERIFY(f.ok);
    OfferStatisticsWindow w(*f.t);
    StatisticsFilter none = WindowFixture::january();
    none.period = StatisticsPeriod::Year;
    none.year = 2019;
    w.setFilter(none);
    for (StatisticsChartKind kind : kStatisticsCharts)
        QVERIFY(!w.chartShown(kind));
    QCOMPARE(w.table()->rowCount(), 13);
    QCOMPARE(w.table()->item(12, 1)->text(), QStringLiteral("0"));
    QCOMPARE(w.table()->item(0, 11)->text(), QStringLiteral("–"));
    for (const StatisticsChart &c : w.report().charts)
        QVERIFY(c.png.isEmpty());
}

// Turning the switch off and calling refresh drops the thirteenth column, Zisk, in the same
// window, and the statistics no longer mark profit as shown.
void TestOfferStatsUi::profitFollowsVisibility()
{
    WindowFixture f;
    QVERIFY(f.ok);
    f.t->showPurchasePrices = true;
    OfferStatisticsWindow w(*f.t);
    w.setFilter(WindowFixture::january());
    QCOMPARE(w.table()->columnCount(), 13);
    QCOMPARE(w.table()->horizontalHeaderItem(12)->text(), QStringLiteral("Zisk"));
    f.t->showPurchasePrices = false;  // as Ctrl+Q leaves it
    QVERIFY(w.refresh());
    QCOMPARE(w.table()->columnCount(), 12);
    QVERIFY(!w.statistics().profitShown);
}

// refresh fails on reversed dates and leaves in place the statistics of the earlier January
// filter, three offers.
void TestOfferStatsUi::badPeriodKeepsTheFigures()
{
    WindowFixture f;
    QVERIFY(f.ok);
    OfferStatisticsWindow w(*f.t);
    w.setFilter(WindowFixture::january());
    StatisticsFilter reversed = WindowFixture::january();
    reversed.period = StatisticsPeriod::Dates;
    reversed.from = QDate(2025, 3, 1);
    reversed.to = QDate(2025, 1, 1);
    w.setFilter(reversed);
    QVERIFY(!w.refresh());
    QCOMPARE(w.statistics().summary.count, 3);
}

// The window lives in its own scope, so reject and destruction happen before the load. A new
// window starts with the filter stored under JANA and has already counted its three offers.
void TestOfferStatsUi::filterRememberedOnClose()
{
    WindowFixture f;
    QVERIFY(f.ok);
    {
        OfferStatisticsWindow w(*f.t);
        w.setFilter(WindowFixture::january());
        w.reject();
    }
    QCOMPARE(loadStatisticsFilter(*f.t, QDate(2025, 6, 1)), WindowFixture::january());
    OfferStatisticsWindow again(*f.t);
    QCOMPARE(again.filter(), WindowFixture::january());
    QCOMPARE(again.statistics().summary.count, 3);
}

// With the offers module graded 3, opening the statistics leaves the access-rights refusal as the
// prompter's last message.
void TestOfferStatsUi::refusedWithoutTheRight()
{
    WindowFixture f;
    QVERIFY(f.ok);
    f.t->user.graded[size_t(Module::Nabidky)] = 3;
    openOfferStatistics(*f.t, nullptr);
    QCOMPARE(f.t.prompter.last(), QStringLiteral("Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva."));
}

QTEST_MAIN(TestOfferStatsUi)
#include "tst_offerstatsui.moc"
