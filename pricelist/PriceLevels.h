#pragma once

// Price levels (CenHlad) and price groups (CenSkup with rows CenSkupPol): saving with the checks
// and messages of their cards, renames that reach the rows, items and addresses naming a code,
// deletions, and the consistency check the repricing runs first. Every save, rename cascade and
// deletion is one transaction. Statements that match a stored code compare it without regard to
// case, as codes are matched everywhere else in the price list; the uniqueness and consistency
// checks compare codes exactly.

#include "pricelist/PriceListData.h"

class Prompter;
class RecordLock;

namespace pricelist {

enum class SaveResult { Saved, KeepOpen };

inline const QString kLevelTable = QStringLiteral("CenHlad");
inline const QString kGroupTable = QStringLiteral("CenSkup");

// Before a card of an existing level (kLevelTable) or group (kGroupTable) opens: the right to
// open, the row re-read (gone: message), read-only by right 2 (notice), the record lock (in use
// elsewhere: notice and read-only). False when the card must not open.
bool prepareCard(Session &s, const QString &table, qint64 id, bool &readOnly, RecordLock &lock);
// Before a card of a new level or group opens.
bool mayCreate(Session &s);

// OK on the level card. storedCode is the code the level had when its card opened (ignored for
// a new level). Saved: the level is written (a new one gets its ID) and, for an existing level,
// the code and the parameters are passed to the group rows, a changed code to the item slots and,
// on request, the address book. Offers keep the code they were priced with.
SaveResult savePriceLevel(Session &s, PriceLevel &level, const QString &storedCode);
// "Vyjmout" of a level, from the rights check to the deletion of the level and its group rows.
bool deletePriceLevel(Session &s, qint64 id);

// OK on the group card. The rows are checked against the levels first: rows of vanished levels
// are dropped and rows that take over a changed level refreshed, which keeps the card open with a
// warning so the user can look at them. Saved: the group and its rows are written (new ones get
// their IDs) and a changed code reaches the items.
SaveResult savePriceGroup(Session &s, PriceGroupRecord &group, const QString &storedCode);
// "Vyjmout" of a group with its rows.
bool deletePriceGroup(Session &s, qint64 id);

// Consistency check of the group rows: every row names an existing level and a row that takes
// over carries exactly the level's parameters. The first fault found is reported; false then.
bool checkPriceGroupRows(Session &s);

// The working list of a group card.
inline constexpr int kMaxFixedLevels = 3;
int fixedLevelCount(const QList<PriceGroupRow> &rows);
bool rowMatchesLevel(const PriceGroupRow &row, const PriceLevel &level);
// The row takes the level's code and parameters and takes them over from now on.
void takeOverLevel(PriceGroupRow &row, const PriceLevel &level);
// "Přidat cenovou hladinu": a level already among the rows (any case) is refused with a message.
bool addLevelRow(Prompter &p, QList<PriceGroupRow> &rows, const PriceLevel &level);
// Refreshes the row from its level; false with a message when the level no longer exists.
bool refreshRowFromLevel(Session &s, PriceGroupRow &row);

} // namespace pricelist
