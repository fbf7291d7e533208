#pragma once

// Sheets (Sklady) and their groups (Skupiny) as the price-list window manages them: the sheet
// card and order, the group card, moving and copying items and groups, deleting items, the
// remembered positions of the lists, and the counts of a price list. Every operation that writes
// several rows is one transaction.

#include "pricelist/PriceLevels.h"
#include "pricelist/PriceListData.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class RecordLock;

namespace pricelist {

inline const QString kSheetTable = QStringLiteral("Sklady");
inline const QString kGroupsTable = QStringLiteral("Skupiny");
inline const QString kNewRowMissingText = QStringLiteral("Chyba: nelze nalézt nově vložený záznam!");
inline const QString kBasicGroupNotice = QStringLiteral("Upozornění: skupinu # Nezařazeno # nelze mazat/přesouvat.");

struct Sheet
{
    qint64 ID = 0;
    QString Nazev;
    int Poradi = 0;
    QString RepID;
};

struct Group
{
    qint64 ID = 0;  // 0: not stored yet
    qint64 Sklad = 0;
    QString Nazev;
    QString Kod;
    bool Zakladni = false;
    QString RepID;
};

inline constexpr int kGroupCodeWidth = 10;

// "SELECT * FROM Sklady ORDER BY Poradi".
QList<Sheet> loadSheets(Database &db);
std::optional<Group> loadGroup(Database &db, qint64 id);
QList<Group> loadGroups(Database &db, qint64 sheet);

// Before the card of a stored sheet, group, item or identifier (table Sklady, Skupiny, Zasoby or
// SezIdentif) opens: the right to open, the row re-read (gone: message), read-only by right 2
// (notice), the record lock (held elsewhere: notice and read-only). False: do not open.
bool prepareRecordCard(Session &s, const QString &table, qint64 id, bool &readOnly, RecordLock &lock);

// Sheet card OK: a new sheet (ID 0) with its basic group, or the new name of a stored one.
SaveResult saveSheet(Session &s, Sheet &sheet);
// "Posunout list dopredu" (step -1) and "dozadu" (step 1): the sheets are numbered 1, 2, 3, … in
// their order and the sheet swaps places with its neighbour. False when nothing moved.
bool moveSheet(Session &s, qint64 id, int step);

// Group card OK: a new group or copy (ID 0) of the sheet, or a stored group. The basic group
// is never changed here.
SaveResult saveGroup(Session &s, Group &group);
// The refusal of a basic group's card, or empty.
QString basicGroupEditText(const Group &group);

// "Vyjmout" of items: the marked ones (marked true) or the current one. Every item's lock is
// tested before anything is deleted, then all go in one transaction. True when deleted.
bool deleteItems(Session &s, const QList<qint64> &ids, bool marked);

// Moving and copying, one transaction each. progress(done, total) after every few rows; false
// stops the run there, keeping what was done.
using RunProgress = std::function<bool(qint64 done, qint64 total)>;
struct RunResult
{
    bool ok = true;              // false: a statement failed and nothing was changed
    bool stopped = false;
    qint64 done = 0;
    bool basicGroupSkipped = false;
    QList<qint64> newIds;        // copies: the new rows
};
// Items into a group (of its sheet); copies get new RepIDs.
RunResult moveItems(Session &s, const QList<qint64> &ids, qint64 group, const RunProgress &progress = {});
RunResult copyItems(Session &s, const QList<qint64> &ids, qint64 group, const RunProgress &progress = {});
// Groups with their items into another sheet; basic groups are skipped.
RunResult moveGroups(Session &s, const QList<qint64> &ids, qint64 sheet, const RunProgress &progress = {});
RunResult copyGroups(Session &s, const QList<qint64> &ids, qint64 sheet, const RunProgress &progress = {});

// Remembered rows of the price-list window: per sheet its group and item, per group its item.
struct ListPositions
{
    struct SheetPosition
    {
        qint64 group = 0;
        qint64 item = 0;
    };
    QHash<qint64, SheetPosition> sheets;  // UzivMemo 6
    QHash<qint64, qint64> groups;         // UzivMemo 7

    static ListPositions parse(const QString &sheets, const QString &groups);
    QString sheetsText() const;
    QString groupsText() const;
};
ListPositions loadListPositions(const Session &s);
void storeListPositions(Session &s, const ListPositions &positions);

struct PriceListCounts
{
    qint64 sheets = 0;
    qint64 groups = 0;
    qint64 items = 0;
    bool complete = true;  // false when a count could not be read (damaged database)
};
PriceListCounts priceListCounts(Database &db);

} // namespace pricelist
