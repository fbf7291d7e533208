// Benchmark of "Statistika nabídek" on a company with many offers:
//     build/bench/bench_offerstats [offers, default 100000]
// The offers are spread over ten years (about 10 000 a year) and 2 000 customers. For one year
// and for all ten years: each chart's grouped query (beside the same statement on SQLite's C
// API), then each chart's drawing (built and painted at the window's size), and the whole window
// filled. Wall and CPU time: the machine may be shared.
#include "RawTable.h"
#include "TestSupport.h"
#include "core/db/Database.h"
#include "core/db/SqlDialect.h"
#include "offers/ItemCalculation.h"
#include "offers/OfferData.h"
#include "offers/OfferStatistics.h"
#include "offers/ui/OfferStatisticsWindow.h"
#include "offers/ui/StatisticsCharts.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <cstdio>
#include <memory>

using namespace offers;

namespace {

bool fill(Database &db, int count)
{
    // Fixed seed 7: every run fills the same offers.
    QRandomGenerator rng(7);
    const QStringList names = {QStringLiteral("Čížek"),   QStringLiteral("Adámek"), QStringLiteral("Řehoř"),
                               QStringLiteral("Šimůnek"), QStringLiteral("Chalupa"), QStringLiteral("Hrubý"),
                               QStringLiteral("Žák"),     QStringLiteral("Ondráček"), QStringLiteral("Černý"),
                               QStringLiteral("Dvořák")};
    Transaction transaction(db);
    QSqlQuery a = db.prepare(QStringLiteral("INSERT INTO Adresar (ID, Nazev) VALUES (:ID, :N)"));
    // Address IDs 1 to 2000. Names combine surname i mod 10 with the number, matching the offers'
    // AdrNazev below.
    for (int i = 1; i <= 2000; ++i) {
        a.bindValue(QStringLiteral(":ID"), i);
        a.bindValue(QStringLiteral(":N"), names[i % 10] + QStringLiteral(" a syn %1 s.r.o.").arg(i));
        if (!db.execPrepared(a))
            return false;
    }
    QSqlQuery q = db.prepare(QStringLiteral(
        "INSERT INTO Nabidky (Doklad, AdrCislo, AdrNazev, DatVystaveni, DatVyrizeni, CelkemBDPH, Celkem, Zisk, "
        "VytvorID, Vytvoril, IDStav, Zamek) VALUES (:D, :A, :N, :V, :R, :B, :C, :Z, :U, :J, :S, 0)"));
    for (int i = 0; i < count; ++i) {
        // Issue dates are spread over 3652 days from a fixed start, about ten years.
        const QDate issued = QDate(2015, 1, 1).addDays(rng.bounded(3652));
        const double net = rng.bounded(500000.0);
        const int state = rng.bounded(7);
        // One offer in twenty has customer 0, no address and the fixed name. The top-customer
        // query leaves these out with AdrCislo > 0.
        const int customer = rng.bounded(20) == 0 ? 0 : 1 + rng.bounded(2000);
        q.bindValue(QStringLiteral(":D"), QStringLiteral("NB%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        q.bindValue(QStringLiteral(":A"), customer);
        q.bindValue(QStringLiteral(":N"), customer ? names[customer % 10] + QStringLiteral(" a syn %1 s.r.o.").arg(customer)
                                                   : QStringLiteral("Ruční zákazník"));
        q.bindValue(QStringLiteral(":V"), issued.toString(Qt::ISODate));
        // Only states 3 to 6 get a settlement date, within 60 days of issue. The rest store NULL,
        // which COUNT(DatVyrizeni) skips.
        q.bindValue(QStringLiteral(":R"), state >= 3 ? QVariant(issued.addDays(rng.bounded(60)).toString(Qt::ISODate)) : QVariant());
        q.bindValue(QStringLiteral(":B"), net);
        q.bindValue(QStringLiteral(":C"), net * 1.21);
        q.bindValue(QStringLiteral(":Z"), net * 0.2);
        q.bindValue(QStringLiteral(":U"), rng.bounded(10));
        q.bindValue(QStringLiteral(":J"), QStringLiteral("Uživatel %1").arg(rng.bounded(10)));
        q.bindValue(QStringLiteral(":S"), state);
        if (!db.execPrepared(q))
            return false;
    }
    return transaction.commit();
}

// The raw statement: every row read, nothing kept.
double rawQuery(raw::Connection &c, const QString &sql)
{
    // Times prepare plus every step. Column 2 is read so each row's value is fetched; the sum is
    // dropped.
    raw::Stopwatch w;
    w.start();
    raw::Statement q(c, sql);
    double sum = 0;
    while (q.step())
        sum += sqlite3_column_double(*q, 2);
    return w.ms();
}

void measure(Session &s, raw::Connection &c, const StatisticsFilter &f, const char *title)
{
    const DateRange range = periodRange(f);
    const QString from = range.first.toString(Qt::ISODate);
    // The last day plus one makes the upper bound exclusive, so the whole last day counts in the
    // text comparison.
    const QString to = range.last.addDays(1).toString(Qt::ISODate);
    // The top-customer statement appends AND conditions to this WHERE.
    const QString where = QStringLiteral(" WHERE DatVystaveni >= '%1' AND DatVystaveni < '%2'").arg(from, to);
    std::printf("\n%s\n", title);
    raw::header("query");
    raw::Stopwatch w;
    // st is filled by the two reads below and then drawn in every chart.
    OfferStatistics st;
    st.range = range;
    st.profitShown = true;

    // The program's CPU time in the note: on a shared machine it tells more than the wall time.
    const auto cpu = [&] { return QStringLiteral("CPU %1 ms").arg(w.cpuMs(), 0, 'f', 1).toUtf8(); };
    w.start();
    readMonthFigures(s, f, true, st.months, st.summary);
    double program = w.ms();
    QByteArray note = cpu();
    // Groups by month, the first seven characters of the ISO date, and by state. The day count
    // comes from the dialect's expression.
    raw::report("month x state (charts 1-3, summary)", program,
                rawQuery(c, QStringLiteral("SELECT substr(DatVystaveni, 1, 7), IDStav, COUNT(*), SUM(CelkemBDPH), "
                                           "COUNT(DatVyrizeni), SUM(%1), SUM(Zisk) FROM Nabidky%2 "
                                           "GROUP BY substr(DatVystaveni, 1, 7), IDStav")
                                .arg(sqlDaysBetween(s.company, QStringLiteral("DatVystaveni"), QStringLiteral("DatVyrizeni")), where)),
                note.constData());
    w.start();
    readTopCustomers(s, f, 10, st.topCustomers);
    program = w.ms();
    note = cpu();
    // Only state 3 with a customer, by sum descending; ties are broken by name under CZECH.
    raw::report("top 10 customers (chart 4)", program,
                rawQuery(c, QStringLiteral("SELECT t.AdrCislo, a.Nazev, t.Castka FROM (SELECT AdrCislo, SUM(CelkemBDPH) AS "
                                           "Castka FROM Nabidky%1 AND IDStav = 3 AND AdrCislo > 0 GROUP BY AdrCislo) t "
                                           "LEFT JOIN Adresar a ON a.ID = t.AdrCislo ORDER BY t.Castka DESC, 2 COLLATE CZECH "
                                           "LIMIT 10")
                                .arg(where)),
                note.constData());
    w.start();
    // The full computation for all charts. It is printed with its own CPU time, not beside a raw
    // statement.
    const OfferStatistics all = computeStatistics(s, f);
    std::printf("%-34s %9.1f ms %9.1f ms   (all charts, %d offers)\n", "computeStatistics", w.ms(), w.cpuMs(), all.summary.count);

    std::printf("%-34s %12s %12s   (%d offers, %lld months)\n", "drawing at 560 x 260", "wall", "CPU",
                st.summary.count, qint64(st.months.size()));
    // Each chart is set into a 560 by 260 view.
    for (StatisticsChartKind kind : kStatisticsCharts) {
        w.start();
        QChartView view;
        view.resize(560, 260);
        view.setRenderHint(QPainter::Antialiasing);
        view.setChart(buildChart(kind, st, QStringLiteral("Kč"), false));
        view.grab();  // built, laid out and painted
        std::printf("%-34s %9.1f ms %9.1f ms\n", qPrintable(chartTitle(kind).left(34)), w.ms(), w.cpuMs());
    }
    for (StatisticsChartKind kind : kStatisticsCharts) {
        w.start();
        // Each chart as a 900 by 430 picture. Its size is printed in whole kB.
        const QByteArray png = chartPicture(kind, st, QStringLiteral("Kč"), QSize(900, 430));
        std::printf("%-34s %9.1f ms %9.1f ms  %lld kB\n", qPrintable(QStringLiteral("report picture %1").arg(int(kind) + 1)),
                    w.ms(), w.cpuMs(), qint64(png.size() / 1024));
    }
}

// What the statistics index costs the writer: offers of 20 items saved as new and then edited
// (state, settlement date and totals changed) among the filled offers, mean per save.
void measureSaves(Session &s, int runs)
{
    // Each mean divides the whole span by runs.
    std::printf("\n%-34s %12s %12s   (mean of %d)\n", "offer save among them", "wall", "CPU", runs);
    QList<Offer> saved;
    raw::Stopwatch w;
    w.start();
    for (int r = 0; r < runs; ++r) {
        Offer offer;
        offer.header.Doklad = QStringLiteral("NS%1").arg(r + 1, 5, 10, QLatin1Char('0'));
        // r times 37 mod 3000 days spreads the dates over about eight years. Customers cycle
        // through 1 to 2000.
        offer.header.DatVystaveni = QDate(2020, 1, 1).addDays(r * 37 % 3000);
        offer.header.AdrCislo = 1 + r % 2000;
        offer.header.SazDPHZakl = 21;
        offer.header.SazDPHSniz = 12;
        for (int i = 0; i < 20; ++i) {
            OfferItem item;
            item.Poradi = i + 1;
            item.Popis = QStringLiteral("Položka %1").arg(i);
            item.MJ = QStringLiteral("ks");
            item.PocetMJ = 1 + i % 7;
            item.NakCena = 10 + i * 1.37;
            item.ProdCena = item.NakCena * 1.35;
            item.SazbaDPH = 21;
            // valueChanged after ProdCena lets the item recompute before the save.
            valueChanged(item, ItemField::ProdCena);
            offer.items << item;
        }
        if (!saveOffer(s, offer))
            std::printf("save failed\n");
        // The offers are kept for the second pass, which changes and saves each again.
        saved << offer;
    }
    std::printf("%-34s %9.2f ms %9.2f ms\n", "new", w.ms() / runs, w.cpuMs() / runs);
    w.start();
    for (Offer &offer : saved) {
        // Sets the state to StateUzavrena, a settlement date nine days after issue and item 3 two
        // units more.
        offer.header.IDStav = StateUzavrena;
        offer.header.DatVyrizeni = offer.header.DatVystaveni.addDays(9);
        offer.items[3].PocetMJ += 2;
        valueChanged(offer.items[3], ItemField::PocetMJ);
        if (!saveOffer(s, offer))
            std::printf("save failed\n");
    }
    std::printf("%-34s %9.2f ms %9.2f ms\n", "edited (state, totals)", w.ms() / runs, w.cpuMs() / runs);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    TestSession t;
    if (!t.openCompany() || !fill(t->company, count))
        return 1;
    // The window and charts are filled with purchase prices shown.
    t->showPurchasePrices = true;
    raw::Connection c(t->company.path());
    std::printf("%d offers, 2000 customers, 2015-2024\n", count);

    // The default filter for a fixed day, then narrowed to the year 2020.
    StatisticsFilter year = defaultStatisticsFilter(QDate(2024, 6, 1));
    year.year = 2020;
    measure(*t, c, year, "one year (2020)");
    StatisticsFilter all = year;
    // A date period over all ten filled years.
    all.period = StatisticsPeriod::Dates;
    all.from = QDate(2015, 1, 1);
    all.to = QDate(2024, 12, 31);
    measure(*t, c, all, "ten years (120 months)");

    // The creators of the filter's user list, read when the window opens.
    raw::Stopwatch c0;
    c0.start();
    const int creators = int(offerCreators(*t).size());
    std::printf("\n%-34s %9.1f ms %9.1f ms   (%d users)\n", "creators for the user list", c0.ms(), c0.cpuMs(), creators);

    // The whole window: filter read, four queries, four charts, summary and table, painted.
    saveStatisticsFilter(*t, year);
    raw::Stopwatch w;
    w.start();
    auto window = std::make_unique<OfferStatisticsWindow>(*t);
    window->resize(1366, 768);
    // grab lays out and paints the whole window within the timed span.
    window->grab();
    std::printf("\nwindow opened and painted (one year)  %9.1f ms %9.1f ms\n", w.ms(), w.cpuMs());
    w.start();
    window->setFilter(all);
    window->grab();
    std::printf("window switched to ten years          %9.1f ms %9.1f ms\n", w.ms(), w.cpuMs());
    // The window is destroyed before the save measurements.
    window.reset();
    measureSaves(*t, 50);
    return 0;
}
