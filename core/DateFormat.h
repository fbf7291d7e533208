#pragma once
#include <QString>

// Dates are shown and typed without blanks: when the locale's date separator is longer than one
// character ("d. M. yyyy" in Czech), it is cut to its first non-blank character everywhere in
// the short pattern, giving "d.M.yyyy".
QString adjustedDatePattern(const QString &pattern);
// The process-wide short date pattern derived from the system locale.
QString shortDatePattern();
