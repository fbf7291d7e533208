#pragma once
// The four charts of "Statistika nabídek", built from the figures for the window and drawn as
// pictures for the printed report. Czech labels and number formats; a chart without data is not
// built at all (the caller shows its text instead of empty axes).
#include "offers/OfferStatistics.h"

#include <QBrush>
#include <QByteArray>
#include <QSize>
#include <QString>

class QChart;

namespace offers {

enum class StatisticsChartKind { Counts, Amounts, Acceptance, Customers };
inline constexpr StatisticsChartKind kStatisticsCharts[] = {StatisticsChartKind::Counts, StatisticsChartKind::Amounts,
                                                             StatisticsChartKind::Acceptance,
                                                             StatisticsChartKind::Customers};

QString chartTitle(StatisticsChartKind kind);
// The text shown instead of a chart without data.
QString chartEmptyText(StatisticsChartKind kind);
bool chartHasData(StatisticsChartKind kind, const OfferStatistics &statistics);
// A new chart (owned by the caller), or nullptr when there is nothing to draw. Without legend the
// charts by state leave theirs to the window, which shows one for both.
QChart *buildChart(StatisticsChartKind kind, const OfferStatistics &statistics, const QString &currency,
                   bool legend = true);
// The fill of a state in the charts (the offer list's colours; "stornovaná" hatched) and its name.
QBrush stateChartBrush(int state);
QString stateChartName(int state);
// The chart drawn on white as PNG; empty when there is nothing to draw.
QByteArray chartPicture(StatisticsChartKind kind, const OfferStatistics &statistics, const QString &currency,
                        const QSize &size);

} // namespace offers
