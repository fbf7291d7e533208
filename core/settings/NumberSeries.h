#pragma once
#include <QString>
#include <optional>

struct Session;

// Document number series, table CisRady of the company database. Offers use module "NB".
inline const QString kOfferSeries = QStringLiteral("NB");

struct NumberSeries {
    qint64 id = 0;  // 0: the company has no row for the module
    QString prefix;
    int cislo = 1;      // the next number to issue
    int pocetMist = 4;  // minimum number of digits
};

// The module's first row, or {0, "", 1, 4} when there is none (as the settings dialog shows it).
NumberSeries readNumberSeries(Session &s, const QString &module);
// Updates the row (id != 0) or inserts one; failures reported with the "CisRady" error text.
bool writeNumberSeries(Session &s, const QString &module, const NumberSeries &series);

// Prefix + the number, with zeros in front up to the minimum digits (at most five zeros):
// NB, 42, 5 -> NB00042; NB, 123456, 5 -> NB123456; NB, 7, 3 -> NB007.
QString formatDocumentNumber(const QString &prefix, qint64 number, int places);

struct DocumentNumber {
    QString number;  // formatted
    QString prefix;
    qint64 value = 0;  // the Cislo used
};

// Issues the next number of the module's series and advances it, atomically across stations: the
// row is advanced first (taking the write lock) and read back in the same transaction. nullopt
// when the company has no series for the module (the user types the number) or the write failed
// (reported). Call it outside a transaction or as the first statement of the caller's one.
std::optional<DocumentNumber> nextDocumentNumber(Session &s, const QString &module = kOfferSeries);
