#pragma once
// kvindal-cli offer stats [--from DATE] [--to DATE] [--customer ICO] [--format csv|json] [--company NAME]
//   the per-month figures of the offer statistics window ("Statistika nabídek") for the issue
//   dates from..to (both included; default the current year up to its end), of one customer of
//   the address book by IČO when given. CSV: a heading line with the column keys, then one line
//   per month, "," between fields, "." in numbers, the rate as a fraction (empty when no offer
//   was decided). JSON: the period, the months and their sum and the summary.
#include "cli/CliSupport.h"

#include <QString>

struct Session;

namespace cli {

struct OfferStatsOptions
{
    QString from, to;    // yyyy-mm-dd or d.m.yyyy; empty: the current year's bound
    QString customer;    // IČO
    QString format;      // csv (default) or json
    CommonOptions where; // folders and the company (the current one when none is named)
};

int offerStats(Session &s, const OfferStatsOptions &options);

} // namespace cli
