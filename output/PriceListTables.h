#pragma once

// The four print tables of a price-list print or export, as the report forms and the workbook
// templates read them:
//   mtTiskHlavicka  one row: column headings, own company, logo, title
//   mtTiskSklady    the chosen sheets
//   mtTiskSkupiny   the chosen groups of those sheets (only with groups)
//   mtTiskZasoby    the items, in the list's sort within their group (or sheet)
// with the relations Sklady_Skupiny and Skupiny_Zasoby (with groups) or Sklady_Zasoby (without).
// Table, column and relation names are the contract of the forms and templates.

#include "output/DotNetDataSet.h"
#include "pricelist/PriceListPrint.h"

class Progress;
struct Session;

namespace output {

// Builds the tables. The items are read as a stream, one group (or sheet) at a time; cost items
// are left out. Purchase prices are 0 for a user without the right to see them. A cancel through
// the progress ends the build: the returned set then has no tables (progress.cancelRequested()
// tells why).
DotNetDataSet priceListDataSet(Session &s, const pricelist::PrintRequest &request, Progress &progress);

} // namespace output
