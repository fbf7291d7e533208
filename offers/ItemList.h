#pragma once

// Order, positions, marks and locks of the items of an open offer. Items are shown in the order
// of Poradi; positions are renumbered 1..n after the item card or the heading/text dialog closes
// and after a sort by a column. Deleting an item leaves a gap until the next renumbering.

#include "offers/OfferData.h"

namespace offers {

// Sorts the items by Poradi (stably) and numbers them 1..n. The item at index `placed` (when not
// -1) goes before the items of equal position, or after them when placedAfterEquals (an item
// moved down by a typed position). Returns the new index of the placed item, or -1.
int renumber(QList<OfferItem> &items, int placed = -1, bool placedAfterEquals = false);

// Writes an item from the item card or the heading/text dialog into the working copy: appended
// when index is -1, else replacing the item at index; then renumbers with the item placed at its
// typed position. Returns the item's new index.
int putItem(QList<OfferItem> &items, const OfferItem &item, int index);

// Position a new or copied item takes: after the current one, 1 in an empty offer.
int newItemPosition(const QList<OfferItem> &items, int current);

// Exchanges the positions of the item and its neighbour above (up) or below; nothing at the
// first or last item. Returns the item's new index.
int moveItem(QList<OfferItem> &items, int index, bool up);

// Sorts by a sortable column of the items grid ("Popis", "Katalog" in Czech order without regard
// to case, "Poradi") and renumbers in the new order. Returns the new index of `current`.
int sortItems(QList<OfferItem> &items, const QString &field, int current);

bool hasHeadings(const QList<OfferItem> &items);
int markedCount(const QList<OfferItem> &items);
void markAll(QList<OfferItem> &items, bool marked);

// Indices a command acts on: the marked items, or `fallback` when none is marked (the current
// item for the grid menu, every item for the bulk menu).
QList<int> markedOr(const QList<OfferItem> &items, const QList<int> &fallback);
// Sets or clears the lock ("zámek", IgnorHr) of the ordinary items among `indices`.
void setLocked(QList<OfferItem> &items, const QList<int> &indices, bool locked);

// A copy of an item to be edited and added: not stored, not marked, positioned after `current`.
OfferItem copyOf(const QList<OfferItem> &items, int current);

} // namespace offers
