#pragma once
#include <QDate>
#include <QString>

// Dates are shown and typed without blanks: when the locale's date separator is longer than one
// character ("d. M. yyyy" in Czech), it is cut to its first non-blank character everywhere in
// the short pattern, giving "d.M.yyyy".
QString adjustedDatePattern(const QString &pattern);
// The process-wide short date pattern derived from the system locale.
QString shortDatePattern();

// A date as a user types it, in the order of the pattern's day, month and year: parts separated
// by any of ". / - " (leading zeros optional), or run together as 6 or 8 digits; a year of two
// digits falls in the century around today's year (80 years back, 19 ahead), a missing year is
// today's. Anything else, or a day that the month does not have, gives an invalid date.
QDate parseTypedDate(const QString &text, const QString &pattern, const QDate &today);
