#pragma once

// "Statistika nabídek": how the offers of a period fared, month by month. Every figure comes from
// a grouped query over Nabidky (the offers are never loaded one by one), limited to the offers the
// user may see (the prefilter) and to the filter's period, customer, state and creating user.
//
// Periods are taken on the issue date as half-open ranges [first day, day after the last day), so
// an offer stored with a time of day on the last day still counts in its period.

#include "offers/OfferData.h"
#include "pricelist/ItemFilter.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

struct Session;
class Database;

namespace offers {

// Company user store key of the remembered filter (one row per user).
inline constexpr int kStatisticsFilterKey = 60;

enum class StatisticsPeriod { Year, Quarter, Months, Dates };

struct StatisticsFilter
{
    StatisticsPeriod period = StatisticsPeriod::Year;
    int year = 0;           // Year and Quarter
    int quarter = 1;        // 1..4
    QDate monthFrom;        // Months: any day of the first and of the last month
    QDate monthTo;
    QDate from, to;         // Dates: first and last day, both included
    qint64 customerId = 0;  // Adresar.ID (AdrCislo); 0: every customer
    QString customerName;   // shown only
    int state = -1;         // IDStav; -1: every state
    int creator = -1;       // VytvorID; -1: every user

    bool operator==(const StatisticsFilter &) const = default;
};

// The filter a user starts with: the current year, everything else open.
StatisticsFilter defaultStatisticsFilter(const QDate &today);

struct DateRange
{
    QDate first, last;  // both included
    bool isValid() const { return first.isValid() && last.isValid() && first <= last; }
};
// First and last day of the filter's period; invalid when its dates are missing or reversed.
DateRange periodRange(const StatisticsFilter &filter);
// "rok 2026", "1. čtvrtletí 2026", "leden – březen 2026", "1. 3. 2026 – 31. 3. 2026"
QString periodText(const StatisticsFilter &filter);

// Stored form (compact JSON; the customer's name is read again from the address book).
QString filterToText(const StatisticsFilter &filter);
StatisticsFilter filterFromText(const QString &text, const QDate &today);
// The user's remembered filter (company user store); the default when none is stored or the
// stored customer has gone from the address book.
StatisticsFilter loadStatisticsFilter(Session &s, const QDate &today);
bool saveStatisticsFilter(Session &s, const StatisticsFilter &filter);

// Czech month names: 1 -> "leden"; short: "led".
QString monthName(int month);
QString shortMonthName(int month);

// ---------------------------------------------------------------------------------------------
// Figures

struct MonthFigures
{
    QDate month;  // first day of the month
    std::array<int, kStateCount> count{};
    std::array<double, kStateCount> net{};  // CelkemBDPH
    double profit = 0;                      // Zisk; 0 when profit is hidden
    // Settled offers only (a settlement date set): accepted = state 3, rejected = states 4 and 5.
    int accepted = 0;
    int rejected = 0;

    int totalCount() const;
    double totalNet() const;
    // accepted / (accepted + rejected); nullopt when no offer of the month was settled so.
    std::optional<double> acceptanceRate() const;
};

struct CustomerFigures
{
    qint64 id = 0;   // Adresar.ID
    QString name;    // the address book's name, else the name on the offers
    double net = 0;  // accepted (state 3) net amount
    int count = 0;
};

struct StatisticsSummary
{
    int count = 0;
    double net = 0;
    double averageNet = 0;
    std::optional<double> acceptanceRate;
    std::optional<double> averageDays;  // issue to settlement, settled offers (states 3..6)
    double profit = 0;                  // 0 when profit is hidden
};

struct OfferStatistics
{
    DateRange range;
    bool profitShown = false;
    QList<MonthFigures> months;          // every month of the period in order, empty ones too
    QList<CustomerFigures> topCustomers;  // at most 10, by accepted net amount, then name (Czech)
    StatisticsSummary summary;
    bool ok = true;  // false when a query failed
};

// The period's months, without figures.
QList<MonthFigures> emptyMonths(const DateRange &range);

// Counts, amounts and profit by month and state, each month's acceptance and the period's summary
// in one grouped statement (one pass over the covering date index); `profit` adds SUM(Zisk) where
// it is shown. Offers with a state outside 0..6 count in no state.
bool readMonthFigures(Session &s, const StatisticsFilter &filter, bool profit, QList<MonthFigures> &months,
                      StatisticsSummary &summary);
// Its statement and bound values: month ("2026-03"), IDStav, COUNT(*), SUM(CelkemBDPH), the settled
// offers, their days to settlement, SUM(Zisk) when `profit`.
pricelist::SqlCondition monthFiguresStatement(Session &s, const StatisticsFilter &filter, bool profit);
// Offers typed without a company of the address book (AdrCislo 0) belong to no customer here.
bool readTopCustomers(Session &s, const StatisticsFilter &filter, int limit, QList<CustomerFigures> &customers);

// Everything the window shows; profit only when purchase prices are shown (Ctrl+Q and the right).
OfferStatistics computeStatistics(Session &s, const StatisticsFilter &filter);

// ---------------------------------------------------------------------------------------------
// The per-month table: the same columns in the window, the workbook, the report and kvindal-cli.

struct StatisticsColumn
{
    enum Kind { Month, Count, Money, Rate };
    QString title;  // Czech heading
    QString key;    // name in CSV and JSON
    Kind kind = Count;
};
// Month, the count of offers and by state, net total and accepted net, acceptance rate; profit
// last when shown.
QList<StatisticsColumn> statisticsColumns(bool profit);
// One month in those columns: the month as its first day, counts as int, amounts as double, the
// rate as a fraction (an invalid QVariant when no offer was decided).
QVariantList statisticsRow(const MonthFigures &month, bool profit);
// The sums of the period in the same columns; the first cell is the text "Celkem".
QVariantList statisticsTotalRow(const OfferStatistics &statistics);
// "leden 2025"
QString monthLabel(const QDate &month);
// Czech number texts: "12 345", "12 345,50 Kč", "62,5 %", "8,4 dne".
QString czechNumber(double value, int decimals);
QString czechMoney(double value, const QString &currency);
QString czechPercent(double fraction);
QString czechDays(double days);

// What the printed report and the PDF show: the figures with the charts drawn as PNG pictures
// (empty where a chart had nothing to show, with the text said instead).
struct StatisticsChart
{
    QString title;
    QByteArray png;
    QString emptyText;
};
struct StatisticsReport
{
    OfferStatistics statistics;
    QString period;       // periodText
    QString conditions;   // customer, state and user chosen, "" when none
    QList<StatisticsChart> charts;
};

// The creating users that occur in the offers the user sees (VytvorID with a name written on them).
struct CreatorEntry
{
    int id = 0;
    QString name;
};
QList<CreatorEntry> offerCreators(Session &s);

} // namespace offers
