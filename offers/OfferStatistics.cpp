/*
 * Computes the offer statistics: a period filter saved per user as compact JSON, per-month counts
 * and net amounts by offer state, the top customers by accepted net amount, and Czech texts for
 * the figures. statisticsCondition builds the one WHERE clause that every statistics query uses,
 * from visibleCreators and the filter, so the month figures and the customer list cover the same
 * offers. computeStatistics runs readMonthFigures, then readTopCustomers, under a progress scope.
 * emptyMonths fills in the months first, so a month without offers still gets a row.
 * statisticsColumns and statisticsRow must stay in step, because the row's values follow the
 * column list in order.
 */
#include "offers/OfferStatistics.h"

#include "core/Progress.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/RowReader.h"
#include "core/db/SqlDialect.h"
#include "core/settings/Settings.h"
#include "offers/OfferList.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace offers {

namespace {

// Full month names, January first; monthName maps months 1..12 onto them.
const QStringList kMonthNames = {
    QStringLiteral("leden"),  QStringLiteral("únor"),     QStringLiteral("březen"),   QStringLiteral("duben"),
    QStringLiteral("květen"), QStringLiteral("červen"),   QStringLiteral("červenec"), QStringLiteral("srpen"),
    QStringLiteral("září"),   QStringLiteral("říjen"),    QStringLiteral("listopad"), QStringLiteral("prosinec"),
};
// Three-letter month names in the same order, read by shortMonthName.
const QStringList kShortMonthNames = {
    QStringLiteral("led"), QStringLiteral("úno"), QStringLiteral("bře"), QStringLiteral("dub"),
    QStringLiteral("kvě"), QStringLiteral("čvn"), QStringLiteral("čvc"), QStringLiteral("srp"),
    QStringLiteral("zář"), QStringLiteral("říj"), QStringLiteral("lis"), QStringLiteral("pro"),
};

// An invalid date stays invalid, so an unset filter date gives an invalid range rather than some
// other month.
QDate firstOfMonth(const QDate &d) { return d.isValid() ? QDate(d.year(), d.month(), 1) : QDate(); }
QDate lastOfMonth(const QDate &d) { return d.isValid() ? QDate(d.year(), d.month(), d.daysInMonth()) : QDate(); }

// These texts are stored under "obdobi" in the saved JSON, and filterFromText matches them back,
// so changing one makes stored filters fall back to the default period.
QString periodName(StatisticsPeriod p)
{
    switch (p) {
    case StatisticsPeriod::Year: return QStringLiteral("rok");
    case StatisticsPeriod::Quarter: return QStringLiteral("ctvrtleti");
    case StatisticsPeriod::Months: return QStringLiteral("mesice");
    case StatisticsPeriod::Dates: return QStringLiteral("data");
    }
    // Reached only for a value outside the enum; the empty text matches no period when a filter is
    // read back.
    return {};
}

// The WHERE clause of every statistics query: the offers the user sees, in the period, of the
// chosen customer, state and creating user. Values are bound, never written into the text.
SqlCondition statisticsCondition(Session &s, const StatisticsFilter &f)
{
    ListScope scope;
    scope.creators = visibleCreators(s.user);
    // The creator terms of the scope and of the filter are then checked only on rows the query
    // reads, so the scan follows the date range.
    scope.creatorIndex = false;
    const DateRange range = periodRange(f);
    QStringList terms;
    QVariantMap p;
    if (!range.isValid()) {
        // With no valid period every query returns no rows instead of every offer.
        terms << QStringLiteral("0 = 1");
    } else {
        // Half-open upper bound on text. For March 2026, Od is "2026-03-01" and Do is
        // "2026-04-01", so a DatVystaveni text on 31 March sorts below Do even if more text
        // follows the date.
        terms << QStringLiteral("DatVystaveni >= :Od AND DatVystaveni < :Do");
        p.insert(QStringLiteral("Od"), range.first.toString(Qt::ISODate));
        p.insert(QStringLiteral("Do"), range.last.addDays(1).toString(Qt::ISODate));
    }
    // customerId 0 means any customer; a state or creator of -1 means any, which are the defaults
    // filterFromText falls back to.
    if (f.customerId > 0) {
        terms << QStringLiteral("AdrCislo = :AdrCislo");
        p.insert(QStringLiteral("AdrCislo"), f.customerId);
    }
    if (f.state >= 0) {
        terms << QStringLiteral("IDStav = :IDStav");
        p.insert(QStringLiteral("IDStav"), f.state);
    }
    if (f.creator >= 0) {
        // Unary plus: read through the date index (see creatorIndex).
        terms << QStringLiteral("+VytvorID = :Vystavil");
        p.insert(QStringLiteral("Vystavil"), f.creator);
    }
    // Never an empty condition, because the period term or "0 = 1" is always first.
    scope.filter = SqlCondition{terms.join(QStringLiteral(" AND ")), p};
    return scopeCondition(scope);
}

// Index of a stored month text ("2026-03") among the period's months, -1 outside.
int monthIndex(const DateRange &range, const QString &text)
{
    // Only the year and month are read: "2026-03-15" becomes "2026-03-01".
    const QDate d = QDate::fromString(text.left(7) + QStringLiteral("-01"), Qt::ISODate);
    if (!d.isValid() || !range.isValid())
        return -1;
    // Months counted from the first month of the range. For 2025-11..2026-02 and text "2026-01": i
    // = 12 + 1 - 11 = 2, last = 12 + 2 - 11 = 3.
    const int i = (d.year() - range.first.year()) * 12 + d.month() - range.first.month();
    const int last = (range.last.year() - range.first.year()) * 12 + range.last.month() - range.first.month();
    return i >= 0 && i <= last ? i : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Filter

StatisticsFilter defaultStatisticsFilter(const QDate &today)
{
    StatisticsFilter f;
    f.year = today.year();
    // For example, August: (8 - 1) / 3 + 1 = 3rd quarter.
    f.quarter = (today.month() - 1) / 3 + 1;
    // Months defaults to January through the current month, and Dates to 1 January through today;
    // the period itself keeps the struct's default.
    f.monthFrom = QDate(today.year(), 1, 1);
    f.monthTo = firstOfMonth(today);
    f.from = QDate(today.year(), 1, 1);
    f.to = today;
    return f;
}

DateRange periodRange(const StatisticsFilter &f)
{
    switch (f.period) {
    case StatisticsPeriod::Year:
        // Out-of-range years give an invalid range instead of building an invalid QDate.
        if (f.year < 1 || f.year > 9999)
            return {};
        return {QDate(f.year, 1, 1), QDate(f.year, 12, 31)};
    case StatisticsPeriod::Quarter: {
        if (f.year < 1 || f.year > 9999 || f.quarter < 1 || f.quarter > 4)
            return {};
        // Quarter 3 starts in month 7; two months later is September, so the range ends on 30
        // September.
        const QDate first(f.year, (f.quarter - 1) * 3 + 1, 1);
        return {first, lastOfMonth(first.addMonths(2))};
    }
    // Widened to whole months; an invalid month date stays invalid.
    case StatisticsPeriod::Months: return {firstOfMonth(f.monthFrom), lastOfMonth(f.monthTo)};
    case StatisticsPeriod::Dates: return {f.from, f.to};
    }
    return {};
}

QString periodText(const StatisticsFilter &f)
{
    const DateRange r = periodRange(f);
    if (!r.isValid())
        return QStringLiteral("neplatné období");
    switch (f.period) {
    case StatisticsPeriod::Year: return QStringLiteral("rok %1").arg(f.year);
    case StatisticsPeriod::Quarter: return QStringLiteral("%1. čtvrtletí %2").arg(f.quarter).arg(f.year);
    case StatisticsPeriod::Months:
        // Same year: "březen 2026" for one month, "březen – květen 2026" for several; across
        // years: "listopad 2025 – únor 2026".
        if (r.first.year() == r.last.year())
            return r.first.month() == r.last.month()
                       ? QStringLiteral("%1 %2").arg(monthName(r.first.month())).arg(r.first.year())
                       : QStringLiteral("%1 – %2 %3").arg(monthName(r.first.month()), monthName(r.last.month())).arg(r.first.year());
        return QStringLiteral("%1 %2 – %3 %4")
            .arg(monthName(r.first.month())).arg(r.first.year()).arg(monthName(r.last.month())).arg(r.last.year());
    case StatisticsPeriod::Dates: {
        // Day, month and year without leading zeros, e.g. "5. 3. 2026".
        const auto day = [](const QDate &d) { return QStringLiteral("%1. %2. %3").arg(d.day()).arg(d.month()).arg(d.year()); };
        return day(r.first) + QStringLiteral(" – ") + day(r.last);
    }
    }
    return {};
}

QString filterToText(const StatisticsFilter &f)
{
    QJsonObject o;
    o[QStringLiteral("obdobi")] = periodName(f.period);
    o[QStringLiteral("rok")] = f.year;
    o[QStringLiteral("ctvrtleti")] = f.quarter;
    // Months are stored as "yyyy-MM"; filterFromText adds "-01" to read them.
    o[QStringLiteral("mesicOd")] = f.monthFrom.toString(QStringLiteral("yyyy-MM"));
    o[QStringLiteral("mesicDo")] = f.monthTo.toString(QStringLiteral("yyyy-MM"));
    o[QStringLiteral("od")] = f.from.toString(Qt::ISODate);
    o[QStringLiteral("do")] = f.to.toString(Qt::ISODate);
    o[QStringLiteral("firma")] = double(f.customerId);
    o[QStringLiteral("stav")] = f.state;
    o[QStringLiteral("vystavil")] = f.creator;
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

StatisticsFilter filterFromText(const QString &text, const QDate &today)
{
    // Defaults come first, so every missing or unreadable key keeps today's default, and invalid
    // JSON or an empty object returns the defaults unchanged.
    StatisticsFilter f = defaultStatisticsFilter(today);
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    if (o.isEmpty())
        return f;
    const QString period = o.value(QStringLiteral("obdobi")).toString();
    // An unknown period name leaves the default period.
    for (StatisticsPeriod p : {StatisticsPeriod::Year, StatisticsPeriod::Quarter, StatisticsPeriod::Months, StatisticsPeriod::Dates})
        if (period == periodName(p))
            f.period = p;
    f.year = o.value(QStringLiteral("rok")).toInt(f.year);
    f.quarter = qBound(1, o.value(QStringLiteral("ctvrtleti")).toInt(f.quarter), 4);
    const auto month = [&](const char *key, const QDate &fallback) {
        const QDate d = QDate::fromString(o.value(QLatin1String(key)).toString() + QStringLiteral("-01"), Qt::ISODate);
        return d.isValid() ? d : fallback;
    };
    f.monthFrom = month("mesicOd", f.monthFrom);
    f.monthTo = month("mesicDo", f.monthTo);
    const auto day = [&](const char *key, const QDate &fallback) {
        const QDate d = QDate::fromString(o.value(QLatin1String(key)).toString(), Qt::ISODate);
        return d.isValid() ? d : fallback;
    };
    f.from = day("od", f.from);
    f.to = day("do", f.to);
    // A negative or missing customer becomes 0, meaning any customer.
    f.customerId = qMax<qint64>(0, qint64(o.value(QStringLiteral("firma")).toDouble(0)));
    const int state = o.value(QStringLiteral("stav")).toInt(-1);
    // A state outside 0..kStateCount-1 becomes -1, meaning any state.
    f.state = state >= 0 && state < kStateCount ? state : -1;
    // Values below -1 become -1; 0 is kept as a real creator ID, which offerCreators lists as a
    // user without a name.
    f.creator = qMax(-1, o.value(QStringLiteral("vystavil")).toInt(-1));
    // A saved period that no longer gives a valid range falls back to Year.
    if (!periodRange(f).isValid())
        f.period = StatisticsPeriod::Year;
    return f;
}

StatisticsFilter loadStatisticsFilter(Session &s, const QDate &today)
{
    StatisticsFilter f = filterFromText(loadUserValue(s, UserStore::Company, kStatisticsFilterKey), today);
    // When the address book no longer holds the saved customer, the ID is reset to 0, which
    // removes the customer term from every query.
    if (f.customerId > 0) {
        const QVariant name = s.company.scalar(QStringLiteral("SELECT Nazev FROM Adresar WHERE ID = :ID"),
                                               {{QStringLiteral("ID"), f.customerId}});
        if (name.isValid())
            f.customerName = name.toString();
        else
            f.customerId = 0;
    }
    return f;
}

bool saveStatisticsFilter(Session &s, const StatisticsFilter &filter)
{
    return saveUserValue(s, UserStore::Company, kStatisticsFilterKey, filterToText(filter));
}

// A month outside 1..12 gives an empty text.
QString monthName(int month) { return month >= 1 && month <= 12 ? kMonthNames[month - 1] : QString(); }
QString shortMonthName(int month) { return month >= 1 && month <= 12 ? kShortMonthNames[month - 1] : QString(); }

// ---------------------------------------------------------------------------------------------
// Figures

int MonthFigures::totalCount() const
{
    int n = 0;
    for (int c : count)
        n += c;
    return n;
}

double MonthFigures::totalNet() const
{
    double sum = 0;
    for (double v : net)
        sum += v;
    return sum;
}

std::optional<double> MonthFigures::acceptanceRate() const
{
    // No settled accepted, rejected or no-reaction offers: no rate instead of a division by zero,
    // and the row shows an empty cell.
    if (accepted + rejected == 0)
        return std::nullopt;
    return double(accepted) / double(accepted + rejected);
}

QList<MonthFigures> emptyMonths(const DateRange &range)
{
    QList<MonthFigures> months;
    if (!range.isValid())
        return months;
    // One entry per calendar month that the range touches: 15 January to 3 March gives January,
    // February and March.
    for (QDate m = firstOfMonth(range.first); m <= range.last; m = m.addMonths(1)) {
        MonthFigures f;
        f.month = m;
        months.append(f);
    }
    return months;
}

// Result columns: 0 month text, 1 state, 2 count, 3 net sum, 4 settled count, 5 summed days, and 6
// the profit when asked; where.sql supplies the " WHERE ..." after Nabidky.
SqlCondition monthFiguresStatement(Session &s, const StatisticsFilter &filter, bool profit)
{
    const SqlCondition where = statisticsCondition(s, filter);
    // COUNT(DatVyrizeni): the settled offers of the group; the days are summed where both dates
    // can be read.
    return {QStringLiteral("SELECT substr(DatVystaveni, 1, 7), IDStav, COUNT(*), SUM(CelkemBDPH), COUNT(DatVyrizeni), "
                           "SUM(%1)%2 FROM Nabidky%3 GROUP BY substr(DatVystaveni, 1, 7), IDStav")
                .arg(sqlDaysBetween(s.company, QStringLiteral("DatVystaveni"), QStringLiteral("DatVyrizeni")),
                     profit ? QStringLiteral(", SUM(Zisk)") : QString(), where.sql),
            where.params};
}

bool readMonthFigures(Session &s, const StatisticsFilter &filter, bool profit, QList<MonthFigures> &months,
                      StatisticsSummary &summary)
{
    const DateRange range = periodRange(filter);
    // Both outputs are reset, so earlier values never leak in; after a failed query the months
    // stay at zero and false is returned.
    months = emptyMonths(range);
    summary = StatisticsSummary();
    const SqlCondition statement = monthFiguresStatement(s, filter, profit);
    RowReader rows(s.company, statement.sql, statement.params);
    int settled = 0;
    double days = 0;
    bool daysRead = false;
    while (rows.next()) {
        const int i = monthIndex(range, rows.text(0));
        const qint64 state = rows.integer(1);
        // Groups outside the period's months or with an unknown state are dropped, and the summary
        // below does not count them either.
        if (i < 0 || state < 0 || state >= kStateCount)
            continue;
        MonthFigures &m = months[i];
        m.count[size_t(state)] += int(rows.integer(2));
        m.net[size_t(state)] += rows.real(3);
        if (profit)
            m.profit += rows.real(6);
        // Settled offers only: accepted (3) against no reaction and rejected (4, 5); the days to
        // settlement of every closed state (3..6).
        const int withDate = int(rows.integer(4));
        // Only offers with a settlement date count toward acceptance, so an accepted offer without
        // DatVyrizeni does not change the rate.
        if (state == StateUzavrena)
            m.accepted += withDate;
        else if (state == StateBezReakce || state == StateZamitnuta)
            m.rejected += withDate;
        if (state >= StateUzavrena) {
            settled += withDate;
            // The sum is NULL when no offer of the group had both dates readable; daysRead leaves
            // averageDays unset when no group gave any days.
            if (!rows.isNull(5)) {
                days += rows.real(5);
                daysRead = true;
            }
        }
    }

    int accepted = 0, rejected = 0;
    // The summary is built from the months rather than from the raw rows, so it covers exactly
    // what the table shows.
    for (const MonthFigures &m : months) {
        summary.count += m.totalCount();
        summary.net += m.totalNet();
        summary.profit += profit ? m.profit : 0;
        accepted += m.accepted;
        rejected += m.rejected;
    }
    if (summary.count > 0)
        summary.averageNet = summary.net / summary.count;
    if (accepted + rejected > 0)
        summary.acceptanceRate = double(accepted) / double(accepted + rejected);
    // The summed days are divided by every settled offer of the closed states, including those
    // whose days could not be read.
    if (settled > 0 && daysRead)
        summary.averageDays = days / double(settled);
    return rows.ok();
}

bool readTopCustomers(Session &s, const StatisticsFilter &filter, int limit, QList<CustomerFigures> &customers)
{
    customers.clear();
    const SqlCondition where = statisticsCondition(s, filter);
    QVariantMap params = where.params;
    // The limit is bound like the other values.
    params.insert(QStringLiteral("Pocet"), limit);
    // Grouped first (the covering date index holds every column of the grouping), then named: the
    // address book's current name, else the name on the company's accepted offers, looked up only
    // for a company the address book no longer names.
    const QString name = QStringLiteral("COALESCE(NULLIF(a.Nazev, ''), (SELECT MAX(AdrNazev) FROM Nabidky%1 "
                                        "AND AdrCislo = t.AdrCislo AND IDStav = %2))")
                             .arg(where.sql)
                             .arg(StateUzavrena);
    // where.sql is written twice, in the name lookup and in the grouping, and one parameter map
    // serves both because the names are the same. The appended " AND ..." needs a WHERE already
    // there, which the period term of statisticsCondition always provides. Ties in amount are
    // ordered by name in Czech order, then by ID.
    RowReader rows(s.company,
                   QStringLiteral("SELECT t.AdrCislo, %1, t.Castka, t.Pocet FROM "
                                  "(SELECT AdrCislo, SUM(CelkemBDPH) AS Castka, COUNT(*) AS Pocet "
                                  "FROM Nabidky%2 AND IDStav = %3 AND AdrCislo > 0 GROUP BY AdrCislo) t "
                                  "LEFT JOIN Adresar a ON a.ID = t.AdrCislo "
                                  "ORDER BY t.Castka DESC, %1 %4, t.AdrCislo LIMIT :Pocet")
                       .arg(name, where.sql)
                       .arg(StateUzavrena)
                       .arg(QLatin1String(kCzechCollate)),
                   params);
    while (rows.next()) {
        CustomerFigures c;
        c.id = rows.integer(0);
        c.name = rows.text(1);
        c.net = rows.real(2);
        c.count = int(rows.integer(3));
        customers.append(c);
    }
    return rows.ok();
}

OfferStatistics computeStatistics(Session &s, const StatisticsFilter &filter)
{
    ProgressScope progress(s.progress, QStringLiteral("Počítám statistiku nabídek\nprosím čekejte..."));
    OfferStatistics st;
    st.range = periodRange(filter);
    // Profit needs both purchase prices shown in the session and the NakupniCeny permission.
    st.profitShown = s.showPurchasePrices && s.user.has(Permission::NakupniCeny);
    st.ok = readMonthFigures(s, filter, st.profitShown, st.months, st.summary);
    // readTopCustomers is called before the && so that it runs even when the month figures failed;
    // ok is false if either query failed.
    st.ok = readTopCustomers(s, filter, 10, st.topCustomers) && st.ok;
    return st;
}

QList<StatisticsColumn> statisticsColumns(bool profit)
{
    QList<StatisticsColumn> c = {
        {QStringLiteral("Měsíc"), QStringLiteral("mesic"), StatisticsColumn::Month},
        {QStringLiteral("Nabídky"), QStringLiteral("nabidky"), StatisticsColumn::Count},
        {QStringLiteral("Rozpracované"), QStringLiteral("rozpracovane"), StatisticsColumn::Count},
        {QStringLiteral("Odeslané"), QStringLiteral("odeslane"), StatisticsColumn::Count},
        {QStringLiteral("Korekce"), QStringLiteral("korekce"), StatisticsColumn::Count},
        {QStringLiteral("Uzavřené"), QStringLiteral("uzavrene"), StatisticsColumn::Count},
        {QStringLiteral("Bez reakce"), QStringLiteral("bez_reakce"), StatisticsColumn::Count},
        {QStringLiteral("Zamítnuté"), QStringLiteral("zamitnute"), StatisticsColumn::Count},
        {QStringLiteral("Stornované"), QStringLiteral("stornovane"), StatisticsColumn::Count},
        {QStringLiteral("Celkem bez DPH"), QStringLiteral("celkem_bez_dph"), StatisticsColumn::Money},
        {QStringLiteral("Uzavřené bez DPH"), QStringLiteral("uzavrene_bez_dph"), StatisticsColumn::Money},
        {QStringLiteral("Úspěšnost"), QStringLiteral("uspesnost"), StatisticsColumn::Rate},
    };
    if (profit)
        c.append({QStringLiteral("Zisk"), QStringLiteral("zisk"), StatisticsColumn::Money});
    return c;
}

QVariantList statisticsRow(const MonthFigures &m, bool profit)
{
    // The same order as statisticsColumns: month, total count, one count per state, total net,
    // accepted net, rate, then profit when shown.
    QVariantList row{m.month, m.totalCount()};
    for (int c : m.count)
        row << c;
    row << m.totalNet() << m.net[StateUzavrena];
    const std::optional<double> rate = m.acceptanceRate();
    row << (rate ? QVariant(*rate) : QVariant());
    if (profit)
        row << m.profit;
    return row;
}

QVariantList statisticsTotalRow(const OfferStatistics &st)
{
    MonthFigures all;
    // Accepted and rejected are summed over the whole period, so the total rate is not an average
    // of the monthly rates.
    for (const MonthFigures &m : st.months) {
        for (int i = 0; i < kStateCount; ++i) {
            all.count[size_t(i)] += m.count[size_t(i)];
            all.net[size_t(i)] += m.net[size_t(i)];
        }
        all.profit += m.profit;
        all.accepted += m.accepted;
        all.rejected += m.rejected;
    }
    QVariantList row = statisticsRow(all, st.profitShown);
    // The month cell is replaced by the label of the total row.
    row[0] = QStringLiteral("Celkem");
    return row;
}

QString monthLabel(const QDate &month) { return monthName(month.month()) + QLatin1Char(' ') + QString::number(month.year()); }

QString czechNumber(double value, int decimals)
{
    // Group separator as an ordinary blank, as Czech texts are printed.
    return QLocale(QLocale::Czech, QLocale::CzechRepublic)
        .toString(value, 'f', decimals)
        .replace(QChar(0x00A0), QLatin1Char(' '))
        .replace(QChar(0x202F), QLatin1Char(' '));
}

QString czechMoney(double value, const QString &currency)
{
    return czechNumber(value, 2) + (currency.isEmpty() ? QString() : QLatin1Char(' ') + currency);
}

QString czechPercent(double fraction) { return czechNumber(fraction * 100, 1) + QStringLiteral(" %"); }

QString czechDays(double days)
{
    // 1 den, 2-4 dny, 5 dnů; a fraction takes "dne".
    const double rounded = std::round(days * 10) / 10;
    // Rounded to tenths first: 2.46 gives "2,5 dne", 3.96 gives "4 dny", 0 gives "0 dnů".
    if (rounded != std::floor(rounded))
        return czechNumber(rounded, 1) + QStringLiteral(" dne");
    const qint64 whole = qint64(rounded);
    const QString unit = whole == 1 ? QStringLiteral("den") : (whole >= 2 && whole <= 4 ? QStringLiteral("dny") : QStringLiteral("dnů"));
    return czechNumber(rounded, 0) + QLatin1Char(' ') + unit;
}

QList<CreatorEntry> offerCreators(Session &s)
{
    // No filter and the default creatorIndex: every visible offer's creator is listed, whatever
    // period is chosen.
    ListScope scope;
    scope.creators = visibleCreators(s.user);
    const SqlCondition where = scopeCondition(scope);
    QList<CreatorEntry> list;
    RowReader rows(s.company,
                   QStringLiteral("SELECT VytvorID, MAX(Vytvoril) FROM Nabidky%1 GROUP BY VytvorID ORDER BY MAX(Vytvoril) %2, VytvorID")
                       .arg(where.sql, QLatin1String(kCzechCollate)),
                   where.params);
    while (rows.next()) {
        CreatorEntry e;
        e.id = int(rows.integer(0));
        e.name = rows.text(1).trimmed();
        // A blank name gets a placeholder, with a fixed text for ID 0.
        if (e.name.isEmpty())
            e.name = e.id == 0 ? QStringLiteral("[uživatel bez jména]") : QStringLiteral("uživatel %1").arg(e.id);
        list.append(e);
    }
    return list;
}

} // namespace offers
