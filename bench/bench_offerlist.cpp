// Benchmark of the offer list on a company with many offers, run by hand:
//     build/bench/bench_offerlist [offers, default 100000]
// Reports the time of reading the list in each sort, of a filter, of the first screen of rows,
// of type-to-search, of "Součet cen" and of showing the window (offscreen).
#include "TestSupport.h"
#include "core/db/Database.h"
#include "offers/OfferList.h"
#include "offers/OfferTotals.h"
#include "offers/ui/OfferListModel.h"
#include "offers/ui/OfferListWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <cstdio>

using namespace offers;

namespace {

bool fill(Database &db, int count)
{
    QRandomGenerator rng(1);
    const QStringList names = {QStringLiteral("Čížek"), QStringLiteral("Adámek"), QStringLiteral("Řehoř"),
                               QStringLiteral("Šimůnek"), QStringLiteral("Chalupa"), QStringLiteral("Hrubý"),
                               QStringLiteral("Žák"), QStringLiteral("Ondráček"), QStringLiteral("Černý"),
                               QStringLiteral("Dvořák")};
    Transaction transaction(db);
    QSqlQuery q = db.prepare(QStringLiteral(
        "INSERT INTO Nabidky (Doklad, AdrNazev, Popis, DatVystaveni, DatPlatnosti, CelkemBDPH, Celkem, Zisk, "
        "VytvorID, Vytvoril, IDStav, Zamek) VALUES (:D, :N, :P, :V, :T, :B, :C, :Z, :U, :J, :S, 0)"));
    for (int i = 0; i < count; ++i) {
        const QDate issued = QDate(2015, 1, 1).addDays(rng.bounded(3650));
        const double net = rng.bounded(500000.0);
        q.bindValue(QStringLiteral(":D"), QStringLiteral("NB%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        q.bindValue(QStringLiteral(":N"), names[rng.bounded(10)] + QStringLiteral(" s.r.o. %1").arg(rng.bounded(5000)));
        q.bindValue(QStringLiteral(":P"), QStringLiteral("Rekonstrukce %1").arg(rng.bounded(100)));
        q.bindValue(QStringLiteral(":V"), issued.toString(Qt::ISODate));
        q.bindValue(QStringLiteral(":T"), issued.addDays(30).toString(Qt::ISODate));
        q.bindValue(QStringLiteral(":B"), net);
        q.bindValue(QStringLiteral(":C"), net * 1.21);
        q.bindValue(QStringLiteral(":Z"), net * 0.2);
        q.bindValue(QStringLiteral(":U"), rng.bounded(10));
        q.bindValue(QStringLiteral(":J"), QStringLiteral("Uživatel %1").arg(rng.bounded(10)));
        q.bindValue(QStringLiteral(":S"), rng.bounded(7));
        if (!db.execPrepared(q))
            return false;
    }
    return transaction.commit();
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
    Database &db = t->company;
    std::printf("%d offers\n", count);
    QElapsedTimer timer;
    QList<qint64> ids;
    for (const char *sort : {"DOKLAD", "ADRNAZEV", "DATVYSTAVENI", "CELKEM", ""}) {
        timer.start();
        loadOfferIds(db, {}, QLatin1String(sort), ids);
        std::printf("list sorted by %-12s %6lld ms\n", *sort ? sort : "ID", timer.elapsed());
    }
    timer.start();
    loadOfferIds(db, {QList<int>{1, 3, 7}, {}}, QStringLiteral("DOKLAD"), ids);
    std::printf("prefilter of 3 users      %6lld ms (%lld offers)\n", timer.elapsed(), qlonglong(ids.size()));

    OfferFilter filter;
    filter.active = filter.byCompanyText = filter.byAmount = true;
    filter.companyText = QStringLiteral("čer");
    filter.amountFrom = 1000;
    filter.amountTo = 200000;
    timer.start();
    loadOfferIds(db, {std::nullopt, filterCondition(filter)}, QStringLiteral("ADRNAZEV"), ids);
    std::printf("filter text and amount    %6lld ms (%lld offers)\n", timer.elapsed(), qlonglong(ids.size()));

    loadOfferIds(db, {}, QStringLiteral("DOKLAD"), ids);
    timer.start();
    readOfferRows(db, ids.mid(ids.size() / 2, 100));
    std::printf("one page of rows          %6lld ms\n", timer.elapsed());
    timer.start();
    const QHash<qint64, QVariant> column = readColumn(db, {}, QStringLiteral("AdrNazev"));
    std::printf("column for the search     %6lld ms\n", timer.elapsed());

    timer.start();
    const OfferListSums sums = sumOffers(*t, ListScope{});
    std::printf("sums of every offer       %6lld ms (%d counted)\n", timer.elapsed(), sums.all.count);
    timer.start();
    const OfferListSums marked = sumOffers(*t, ids.mid(0, 5000));
    std::printf("sums of 5000 marked       %6lld ms (%d counted)\n", timer.elapsed(), marked.all.count);

    // The window: the list read, the remembered offer made current, the first screen painted.
    t->userSettings.nabidkyId = count / 2;
    timer.start();
    OfferListWindow window(*t);
    window.load();
    window.show();
    QApplication::processEvents();
    std::printf("window shown              %6lld ms\n", timer.elapsed());
    timer.start();
    const int row = window.model()->findPrefix(QStringLiteral("NB05"));
    const int next = window.model()->findPrefix(QStringLiteral("NB050"));
    std::printf("type-to-search, 2 keys    %6lld ms (rows %d, %d)\n", timer.elapsed(), row, next);
    return column.size() == count ? 0 : 1;
}
