#pragma once

// "Statistika nabídek" on paper, in PDF and in a workbook: the report data for the form
// _NABSTAT (charts as pictures, the summary, the per-month table) run through the report runner
// like every other report, and the per-month table written as an .xlsx workbook.

#include "offers/OfferStatistics.h"
#include "output/DotNetDataSet.h"
#include "output/ReportTables.h"

#include <QString>

struct Session;

namespace output {

inline const QString kStatisticsForm = QStringLiteral("_NABSTAT");

// mtHlavStat (one row: company, period, conditions, user, summary texts), mtGrafy (title, picture,
// the text for a chart without data), mtMesice (the per-month table, then the total row).
DotNetDataSet statisticsDataSet(Session &s, const offers::StatisticsReport &report);

// PRINT/_NABSTAT.frx, or the program's own copy when the data folder has none yet (folders set
// up before the report existed).
QString statisticsFormPath(const Session &s);

// One run of the report runner (print, preview or PDF); true when it did its work. Failures are
// shown through the prompter; a PDF that was not finished is removed.
bool runStatisticsReport(Session &s, const offers::StatisticsReport &report, Operation op, const RunSettings &settings);

// The per-month table in sheet "Statistika nabídek": a title, the period, Czech headings, numbers
// and amounts as numbers (rates as percent cells), the total row. False with the reason on failure.
bool writeStatisticsWorkbook(const offers::StatisticsReport &report, const QString &company, const QString &currency,
                             const QString &path, QString *error);

} // namespace output
