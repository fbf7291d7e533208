#pragma once
#include <QStringList>

// kvindal-cli pricelist pdf FILE.pdf [--report NAME] [--sheet S ...] [--group N ...] [--dealer LEVEL ...]:
// the price list as a PDF through the report runner, as "Tisk - export ceníku" with "tisknout
// ceník" and the print form's PDF make it, for scripts.
namespace cli {

// True when the command line asks for "pricelist pdf", which parses its own options.
bool isPriceListPdf(const QStringList &arguments);
// Runs it: 0 when the PDF was written, 1 when it failed, 2 for a wrong command line. Progress goes
// to standard error.
int priceListPdf(const QStringList &arguments);

} // namespace cli
