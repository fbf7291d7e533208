#pragma once
// The demonstration company's older offers: a history of about two years, so that the offer
// statistics have something to show on the first start. Made at build time with the program's own
// item calculation and totals from the demonstration price list and address book, so every offer
// is exactly what the offer card would have saved. The choices follow a fixed pseudo-random
// sequence: the same build day gives the same offers; dates count back from the build day, as the
// other demonstration offers do.
#include <QString>

// Adds `count` offers to the company database at `path`; false with the reason in `error`.
bool addOfferHistory(const QString &path, int count, QString *error);
