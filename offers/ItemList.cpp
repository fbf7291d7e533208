/*
 * Keeps the item list's order and its Poradi numbers in step. Each reorder builds a permutation of
 * indices, applies it with reorder and numbers positions from 1, returning the new index of a
 * tracked item. renumber and putItem place an edited or new item by its Poradi among the others,
 * moveItem swaps neighbours, and sortItems sorts by position, catalogue or description. The
 * remaining functions handle marks, locks and copies.
 */
#include "offers/ItemList.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace offers {

namespace {

// Reorders the items by the permutation (new position -> old index); returns the new index of
// `tracked`.
int reorder(QList<OfferItem> &items, const QList<int> &order, int tracked)
{
    QList<OfferItem> sorted;
    sorted.reserve(items.size());
    int found = -1;
    for (int i = 0; i < order.size(); ++i) {
        // Each item is moved, not copied, so order must name each old index exactly once; an
        // untracked index (-1) leaves found at -1.
        sorted.append(std::move(items[order[i]]));
        if (order[i] == tracked)
            found = i;
    }
    items = std::move(sorted);
    return found;
}

QList<int> identity(int n)
{
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

void numberInOrder(QList<OfferItem> &items)
{
    for (int i = 0; i < items.size(); ++i)
        items[i].Poradi = i + 1;
}

} // namespace

int renumber(QList<OfferItem> &items, int placed, bool placedAfterEquals)
{
    // Among equal positions the placed item goes first (or last); the others keep their order.
    const auto tie = [&](int i) { return i != placed ? 0 : placedAfterEquals ? 1 : -1; };
    QList<int> order = identity(int(items.size()));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (items[a].Poradi != items[b].Poradi)
            return items[a].Poradi < items[b].Poradi;
        return tie(a) < tie(b);
    });
    const int index = reorder(items, order, placed);
    numberInOrder(items);
    return index;
}

int putItem(QList<OfferItem> &items, const OfferItem &item, int index)
{
    if (index < 0 || index >= items.size()) {
        items.append(item);
        // An appended item is placed by its own Poradi, not necessarily at the end.
        return renumber(items, int(items.size()) - 1);
    }
    // An item moved from position 2 to position 4 goes after the old fourth item; moved up, it
    // goes before the item at its new number.
    const bool movedDown = item.Poradi > items[index].Poradi;
    items[index] = item;
    return renumber(items, index, movedDown);
}

int newItemPosition(const QList<OfferItem> &items, int current)
{
    // Without a valid current item, the new item gets position 1.
    return current >= 0 && current < items.size() ? items[current].Poradi + 1 : 1;
}

int moveItem(QList<OfferItem> &items, int index, bool up)
{
    const int other = up ? index - 1 : index + 1;
    if (index < 0 || index >= items.size() || other < 0 || other >= items.size())
        return index;
    // Swapping the numbers too keeps Poradi in list order without a renumber.
    std::swap(items[index].Poradi, items[other].Poradi);
    items.swapItemsAt(index, other);
    return other;
}

int sortItems(QList<OfferItem> &items, const QString &field, int current)
{
    QList<int> order = identity(int(items.size()));
    if (field.compare(QStringLiteral("Poradi"), Qt::CaseInsensitive) == 0) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return items[a].Poradi < items[b].Poradi; });
    } else {
        const bool byKatalog = field.compare(QStringLiteral("Katalog"), Qt::CaseInsensitive) == 0;
        // An unknown field leaves the list and its numbering unchanged.
        if (!byKatalog && field.compare(QStringLiteral("Popis"), Qt::CaseInsensitive) != 0)
            return current;
        // Czech collation without regard to case; the stable sort keeps equal keys in their
        // current order.
        QCollator collator{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const auto key = [&](int i) -> const QString & { return byKatalog ? items[i].Katalog : items[i].Popis; };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return collator.compare(key(a), key(b)) < 0; });
    }
    const int index = reorder(items, order, current);
    numberInOrder(items);
    return index;
}

bool hasHeadings(const QList<OfferItem> &items)
{
    return std::any_of(items.begin(), items.end(), [](const OfferItem &i) { return i.Nadpisova; });
}

int markedCount(const QList<OfferItem> &items)
{
    return int(std::count_if(items.begin(), items.end(), [](const OfferItem &i) { return i.marked; }));
}

void markAll(QList<OfferItem> &items, bool marked)
{
    for (OfferItem &item : items)
        item.marked = marked;
}

QList<int> markedOr(const QList<OfferItem> &items, const QList<int> &fallback)
{
    QList<int> indices;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].marked)
            indices.append(i);
    // With no marks, the fallback is returned as given.
    return indices.isEmpty() ? fallback : indices;
}

void setLocked(QList<OfferItem> &items, const QList<int> &indices, bool locked)
{
    // Out-of-range and non-ordinary indices are ignored.
    for (int i : indices)
        if (i >= 0 && i < items.size() && items[i].isOrdinary())
            items[i].IgnorHr = locked;
}

OfferItem copyOf(const QList<OfferItem> &items, int current)
{
    // An out-of-range current yields a default-constructed item; the copy gets LockID -1, no mark,
    // and the position after current.
    OfferItem copy = items.value(current);
    copy.LockID = -1;
    copy.marked = false;
    copy.Poradi = newItemPosition(items, current);
    return copy;
}

} // namespace offers
