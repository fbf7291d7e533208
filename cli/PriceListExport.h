#pragma once
#include <QStringList>

// kvindal-cli pricelist export FILE.xlsx [--template NAME] [--sheet S ...] [--dealer LEVEL ...]:
// the price list as a spreadsheet workbook, as "Tisk - export ceníku" with "exportovat ceník"
// makes it, for scripts that send customers a price list.
namespace cli {

// True when the command line asks for "pricelist export", which parses its own options.
bool isPriceListExport(const QStringList &arguments);
// Runs it: 0 when the workbook was written, 1 when the export failed, 2 for a wrong command line.
// Progress goes to standard error.
int priceListExport(const QStringList &arguments);

} // namespace cli
