#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

struct Session;
class Database;

// Action history: table Akce of the company database. The offer card records every successful
// save; the viewer "Historie akcí" (core/history/ui) lists the entries and previews the copies.
//
// Copy format (ActionData1 = the offer's Nabidky row, ActionData2 = its NabPolozky rows by
// Poradi): one JSON object, UTF-8, compact:
//     {"columns": ["ID", "Doklad", ...], "rows": [[15, "NB00015", null, ...], ...]}
// "columns" lists every column of the query result in its order; each row is an array with one
// value per column: null for NULL, a number for integer and floating columns (written shortest
// round-trip), a string for text and dates (ISO-8601 as stored). An empty memo means no copy.

enum class HistoryLevel { Off = 0, Basic = 1, Detailed = 2 };
enum class ActionType { Added = 0, Changed = 1 };
inline constexpr int kObjectTypeOffer = 0;

// Rows of one query result with all their columns.
struct TableCopy {
    QStringList columns;
    QList<QVariantList> rows;

    bool isEmpty() const { return columns.isEmpty(); }
    // Invalid QVariant for a column the copy does not have.
    QVariant value(qsizetype row, const QString &column) const;
};

struct OfferCopy {
    TableCopy header;  // the Nabidky row
    TableCopy items;   // NabPolozky rows ordered by Poradi
};

struct HistoryEntry {
    int id = 0;
    ActionType actionType = ActionType::Added;
    QString userName;
    QDateTime actionDate;
    QString description;
};

// Offer state 0..6 as shown ("rozpracovaná (zatím neodeslaná)" …); empty for another value.
QString offerStateText(int state);
// An amount as the offer shows it: two decimals in the locale's notation.
QString amountText(double value);

TableCopy copyRows(Database &db, const QString &sql, const QVariantMap &params = {});
OfferCopy takeOfferCopy(Session &s, int offerId);
QString copyToText(const TableCopy &copy);
TableCopy copyFromText(const QString &text);

// Inserts one entry for an offer; empty texts for copies not given. A failure shows
// "Při ukládání záznamu do tabulky Akce došlo k chybě: metoda "Execute" selhala." and gives false.
bool recordAction(Session &s, ActionType type, int offerId, const QString &description,
                  const QString &headerCopy = {}, const QString &itemsCopy = {});
// Called by the offer card once the offer, its items and its documents are saved. isNew: the
// offer was saved for the first time (also when made by copying another). The level is the
// company setting loaded in the session (key 19): nothing at 0, the entry without copies at 1,
// with both copies at 2. The summary line is "Stav: <state>, Celkem s DPH: <Celkem> <currency>"
// from the saved row and the currency symbol of the settings (key 18). False only when the
// insert failed (the offer stays saved).
bool writeOfferHistory(Session &s, int offerId, bool isNew);

// Entries of one offer, oldest first.
QList<HistoryEntry> historyEntries(Session &s, int offerId);
// The copies of one entry; an empty memo gives an empty copy.
OfferCopy loadCopies(Session &s, int entryId);
