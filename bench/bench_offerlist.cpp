// Benchmark of the offer list on a company with many offers, each figure beside the same work
// on SQLite's C API in the same run:
//     build/bench/bench_offerlist [offers, default 100000]
// Reading the list in each sort, a prefilter and a filter, one page of rows, "Součet cen",
// showing the window (offscreen) and type-to-search in each kind of column.
#include "RawTable.h"
#include "TestSupport.h"
#include "core/DateFormat.h"
#include "core/db/Database.h"
#include "offers/OfferList.h"
#include "offers/OfferTotals.h"
#include "offers/ui/OfferListModel.h"
#include "offers/ui/OfferListWindow.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <cstdio>
#include <vector>

using namespace offers;

namespace {

bool fill(Database &db, int count)
{
    // Fixed seed: every run fills the same offers, so figures from separate runs compare.
    QRandomGenerator rng(1);
    const QStringList names = {QStringLiteral("Čížek"), QStringLiteral("Adámek"), QStringLiteral("Řehoř"),
                               QStringLiteral("Šimůnek"), QStringLiteral("Chalupa"), QStringLiteral("Hrubý"),
                               QStringLiteral("Žák"), QStringLiteral("Ondráček"), QStringLiteral("Černý"),
                               QStringLiteral("Dvořák")};
    // One transaction around all inserts. The first failed insert returns false before the commit
    // is reached.
    Transaction transaction(db);
    QSqlQuery q = db.prepare(QStringLiteral(
        "INSERT INTO Nabidky (Doklad, AdrNazev, Popis, DatVystaveni, DatPlatnosti, CelkemBDPH, Celkem, Zisk, "
        "VytvorID, Vytvoril, IDStav, Zamek) VALUES (:D, :N, :P, :V, :T, :B, :C, :Z, :U, :J, :S, 0)"));
    for (int i = 0; i < count; ++i) {
        // Issue dates are spread over 3650 days from a fixed start. Each validity date is the
        // issue date plus 30 days.
        const QDate issued = QDate(2015, 1, 1).addDays(rng.bounded(3650));
        const double net = rng.bounded(500000.0);
        // Six-digit zero padding: i = 0 gives NB000001, so text order of Doklad follows insert
        // order up to 999 999 offers.
        q.bindValue(QStringLiteral(":D"), QStringLiteral("NB%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        // One of ten surnames plus a number below 5000, so company names repeat often and differ
        // in their accented first letters.
        q.bindValue(QStringLiteral(":N"), names[rng.bounded(10)] + QStringLiteral(" s.r.o. %1").arg(rng.bounded(5000)));
        q.bindValue(QStringLiteral(":P"), QStringLiteral("Rekonstrukce %1").arg(rng.bounded(100)));
        q.bindValue(QStringLiteral(":V"), issued.toString(Qt::ISODate));
        q.bindValue(QStringLiteral(":T"), issued.addDays(30).toString(Qt::ISODate));
        q.bindValue(QStringLiteral(":B"), net);
        // Celkem is net times 1.21 and Zisk is net times 0.2. For example, net 1000 gives 1210 and
        // 200.
        q.bindValue(QStringLiteral(":C"), net * 1.21);
        q.bindValue(QStringLiteral(":Z"), net * 0.2);
        // VytvorID runs 0 to 9. The prefilter below keeps three of these ten values.
        q.bindValue(QStringLiteral(":U"), rng.bounded(10));
        q.bindValue(QStringLiteral(":J"), QStringLiteral("Uživatel %1").arg(rng.bounded(10)));
        q.bindValue(QStringLiteral(":S"), rng.bounded(7));
        if (!db.execPrepared(q))
            return false;
    }
    return transaction.commit();
}

// Raw: the IDs of a statement.
std::vector<qint64> rawIds(raw::Connection &c, const QString &sql)
{
    // Steps the whole result and keeps column 0 of each row as a 64-bit integer. A failed step
    // just ends the list.
    std::vector<qint64> ids;
    raw::Statement q(c, sql);
    while (q.step())
        ids.push_back(sqlite3_column_int64(*q, 0));
    return ids;
}

// Turns the program's sort key into the raw ORDER BY. An empty key gives ID; any other key gives
// the column searchField returns, with ID after it.
QString orderOf(const char *sort)
{
    const QString s = QString::fromLatin1(sort);
    if (s.isEmpty())
        return QStringLiteral("ID");
    const QString field = searchField(s);
    // Only the company name sorts under CZECH. ID breaks ties so both sides produce one total
    // order whose sizes can be compared.
    return field + (field == QLatin1String("AdrNazev") ? QStringLiteral(" COLLATE CZECH, ID") : QStringLiteral(", ID"));
}

// Raw type-to-search in a text column: the same seek through the index.
qint64 rawSeek(raw::Connection &c, const QString &field, bool czech, const QString &low, const QString &high,
               const QString &pattern)
{
    // The range bounds compare under CZECH for the company name, while CZFOLD in the LIKE takes
    // the bare column.
    const QString column = czech ? field + QStringLiteral(" COLLATE CZECH") : field;
    // The range narrows the rows, and the LIKE on the folded text confirms the prefix. The first
    // row in list order wins.
    raw::Statement q(c, QStringLiteral("SELECT ID FROM Nabidky WHERE %1 >= ? AND %1 < ? AND CZFOLD(%2) LIKE ? ESCAPE '\\' "
                                       "ORDER BY %1, ID LIMIT 1")
                            .arg(column, field));
    q.bind(1, low);
    q.bind(2, high);
    q.bind(3, pattern);
    // Returns 0 when no row matches. The caller then compares 0 with the model's ID.
    return q.step() ? sqlite3_column_int64(*q, 0) : 0;
}

// Raw type-to-search in dates: walks the list's order comparing the shown text of each date.
qint64 rawDateWalk(raw::Connection &c, const QString &prefix)
{
    // A shown date cannot be sought as a range of stored text, so every row is read in list order
    // until one matches.
    raw::Statement q(c, QStringLiteral("SELECT ID, DatVystaveni FROM Nabidky ORDER BY DatVystaveni, ID"));
    const QString pattern = shortDatePattern();
    while (q.step())
        if (QDate::fromString(q.text(1).left(10), Qt::ISODate).toString(pattern).startsWith(prefix))
            return sqlite3_column_int64(*q, 0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication exists, so the window can be shown and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Defaults to 100000 offers. A non-numeric argument gives 0.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    TestSession t;
    if (!t.openCompany() || !fill(t->company, count))
        return 1;
    Database &db = t->company;
    // A second connection to the same file, so the raw side reads the very data the program just
    // wrote.
    raw::Connection c(db.path());
    std::printf("%d offers\n", count);
    raw::header("");
    raw::Stopwatch w;
    QList<qint64> ids;
    // The empty key is listed last and sorts by ID on both sides.
    for (const char *sort : {"DOKLAD", "ADRNAZEV", "DATVYSTAVENI", "CELKEM", ""}) {
        w.start();
        loadOfferIds(db, {}, QLatin1String(sort), ids);
        const double program = w.ms();
        w.start();
        // Only the counts are compared; a differing count is noted beside the times.
        const std::vector<qint64> rawList = rawIds(c, QStringLiteral("SELECT ID FROM Nabidky ORDER BY ") + orderOf(sort));
        raw::report(qPrintable(QStringLiteral("list sorted by %1").arg(*sort ? sort : "ID")), program, w.ms(),
                    rawList.size() == size_t(ids.size()) ? "" : "(raw count differs)");
    }
    {
        // Column 3 of EXPLAIN QUERY PLAN is the detail text. It shows how SQLite orders by the
        // CZECH collation.
        raw::Statement plan(c, QStringLiteral("EXPLAIN QUERY PLAN SELECT ID FROM Nabidky ORDER BY AdrNazev COLLATE CZECH, ID"));
        while (plan.step())
            std::printf("  plan by company name: %s\n", qPrintable(plan.text(3)));
    }

    w.start();
    // Prefilter of creators 1, 3 and 7 with no filter condition, matched on the raw side by
    // VytvorID IN.
    loadOfferIds(db, {QList<int>{1, 3, 7}, {}}, QStringLiteral("DOKLAD"), ids);
    double program = w.ms();
    w.start();
    std::vector<qint64> rawList = rawIds(c, QStringLiteral("SELECT ID FROM Nabidky WHERE VytvorID IN (1, 3, 7) ORDER BY Doklad, ID"));
    raw::report(qPrintable(QStringLiteral("prefilter of 3 users (%1)").arg(ids.size())), program, w.ms());

    OfferFilter filter;
    // The chained assignment sets all three flags true.
    filter.active = filter.byCompanyText = filter.byAmount = true;
    filter.companyText = QStringLiteral("čer");
    filter.amountFrom = 1000;
    filter.amountTo = 200000;
    w.start();
    loadOfferIds(db, {std::nullopt, filterCondition(filter)}, QStringLiteral("ADRNAZEV"), ids);
    program = w.ms();
    w.start();
    rawList = rawIds(c, QStringLiteral("SELECT ID FROM Nabidky WHERE CZFOLD(AdrNazev) LIKE '%čer%' AND Celkem >= 1000 AND "
                                       "Celkem <= 200000 ORDER BY AdrNazev COLLATE CZECH, ID"));
    raw::report(qPrintable(QStringLiteral("filter text and amount (%1)").arg(ids.size())), program, w.ms());

    loadOfferIds(db, {}, QStringLiteral("DOKLAD"), ids);
    // A page of up to 100 IDs taken from the middle of the Doklad-sorted list.
    const QList<qint64> page = ids.mid(ids.size() / 2, 100);
    w.start();
    readOfferRows(db, page);
    program = w.ms();
    w.start();
    {
        raw::Statement q(c, QStringLiteral("SELECT ID, Doklad, AdrNazev, Popis, Vytvoril, DatVystaveni, DatPlatnosti, "
                                           "CelkemBDPH, Celkem, Zisk, Zamek, IDStav FROM Nabidky WHERE ID = ?"));
        QStringList texts;
        for (qint64 id : page) {
            // One prepared statement is reused: bind, step, then reset before the next ID.
            sqlite3_bind_int64(*q, 1, id);
            while (q.step())
                texts << q.text(1) << q.text(2) << q.text(3) << q.text(4);
            sqlite3_reset(*q);
        }
    }
    raw::report("one page of rows", program, w.ms());

    w.start();
    // Sums over every offer of the company. The raw side only adds Celkem, the column at index 2.
    const OfferListSums sums = sumOffers(*t, ListScope{});
    program = w.ms();
    w.start();
    double total = 0;
    {
        raw::Statement q(c, QStringLiteral("SELECT IDStav, CelkemBDPH, Celkem, Zisk FROM Nabidky"));
        while (q.step())
            total += sqlite3_column_double(*q, 2);
    }
    raw::report(qPrintable(QStringLiteral("sums of every offer (%1)").arg(sums.all.count)), program, w.ms());

    // The window: the list read, the remembered offer made current, the first screen painted;
    // then type-to-search in the columns of each kind.
    struct Search
    {
        const char *sort;
        QString typed;
    };
    const Search searches[] = {
        {"DOKLAD", QStringLiteral("NB05")},   {"DOKLAD", QStringLiteral("NB050")},
        {"ADRNAZEV", QStringLiteral("čer")},  {"ADRNAZEV", QStringLiteral("chalupa s.r.o. 49")},
        // Dates: the first character and the whole of a date shown a third down the list.
        {"DATVYSTAVENI", QStringLiteral("<1>")}, {"DATVYSTAVENI", QStringLiteral("<all>")},
        {"DATVYSTAVENI", QStringLiteral("9")},
    };
    // The remembered offer is the middle ID, so opening the window makes an offer far from the top
    // current.
    t->userSettings.nabidkyId = count / 2;
    std::unique_ptr<OfferListWindow> window;
    const char *shownSort = nullptr;
    for (const Search &search : searches) {
        // A new window is built only when the sort changes. Searches in the same sort reuse it,
        // and only their findPrefix is timed.
        if (!shownSort || qstrcmp(shownSort, search.sort) != 0) {
            shownSort = search.sort;
            // The old window goes before the sort setting changes and before the next one is
            // timed.
            window.reset();
            t->userSettings.nabidkySort = QLatin1String(search.sort);
            w.start();
            window = std::make_unique<OfferListWindow>(*t);
            window->load();
            window->show();
            // processEvents lets the shown window paint within the timed span.
            QApplication::processEvents();
            program = w.ms();
            w.start();
            rawList = rawIds(c, QStringLiteral("SELECT ID FROM Nabidky ORDER BY ") + orderOf(search.sort));
            raw::report(qPrintable(QStringLiteral("window shown, by %1").arg(search.sort)), program, w.ms(),
                        qPrintable(QStringLiteral("raw: IDs only; RSS %1 MiB").arg(raw::rssMiB(), 0, 'f', 0)));
        }
        QString typed = search.typed;
        if (typed.startsWith(QLatin1Char('<'))) {
            // The <1> and <all> entries take the shown text of column 3 at the row a third down.
            // <1> keeps its first character.
            const QString shown = window->model()->index(window->model()->rowCount() / 3, 3).data().toString();
            typed = typed == QLatin1String("<1>") ? shown.left(1) : shown;
        }
        w.start();
        const int row = window->model()->findPrefix(typed);
        program = w.ms();
        w.start();
        qint64 rawId = 0;
        const QString field = searchField(QLatin1String(search.sort));
        // The bounds span both cases in binary order. Typed "nb05" gives low "NB05" and high
        // "nb05" followed by U+FFFF, with the LIKE on folded text.
        if (field == QLatin1String("Doklad"))
            rawId = rawSeek(c, field, false, typed.toUpper(), typed.toLower() + QChar(0xFFFF),
                            typed.toCaseFolded() + QLatin1Char('%'));
        else if (field == QLatin1String("AdrNazev"))
            rawId = rawSeek(c, field, true, typed.toLower(), typed + QChar(0xFFFF), typed.toCaseFolded() + QLatin1Char('%'));
        else
            rawId = rawDateWalk(c, typed);
        // Checks that the model's ID at the found row matches the raw result.
        raw::report(qPrintable(QStringLiteral("search '%1' -> row %2").arg(typed).arg(row)), program, w.ms(),
                    window->model()->idAt(row) == rawId ? "" : "(raw found another)");
    }
    // Fails when the raw sum of Celkem is not positive.
    return total > 0 ? 0 : 1;
}
