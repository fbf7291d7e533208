#pragma once
// "Export do Excelu", "PDF" and "Tisk" of the offer statistics window.
#include "offers/ui/OfferStatisticsWindow.h"

namespace output {

// The hooks the statistics window runs: a file name asked for, then the workbook or the report.
StatisticsHooks statisticsHooks();
// The window with those hooks ("Statistika nabídek" of the main window and of the offer list).
void openStatistics(Session &s, QWidget *parent);

} // namespace output
