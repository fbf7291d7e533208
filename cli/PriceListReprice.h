#pragma once
#include <QStringList>

// kvindal-cli pricelist reprice: the repricing of the whole price list (or of a sheet, a group or
// the items of a VAT rate) with optional settings, for scripts that apply a supplier's price change.
namespace cli {

// True when the command line asks for "pricelist reprice", which parses its own options.
bool isPriceListReprice(const QStringList &arguments);
// Runs it: 0 when the repricing finished, 1 when it failed, 2 for a wrong command line.
// Progress goes to standard error.
int priceListReprice(const QStringList &arguments);

} // namespace cli
