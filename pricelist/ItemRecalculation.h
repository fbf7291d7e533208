#pragma once

// Recalculation of stored price-list items (PrepocetPolozky on the database): each item is read
// with its price group and levels, recalculated and written back with Chyba False and its fixed
// levels in the slots. Runs over one item or many in batches: each batch is read, recalculated
// and written in one transaction with prepared statements, so memory stays at one batch and a
// failure leaves every item either recalculated or as it was.

#include "pricelist/PriceArithmetic.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

struct Session;

namespace pricelist {

// The items of a run: every condition set narrows it. Nothing set: the whole price list.
struct ItemScope
{
    QList<qint64> ids;                  // these items (in this order), when not empty
    std::optional<qint64> group;        // Zasoby.Skupina
    std::optional<qint64> sheet;        // Zasoby.Sklad
    std::optional<QString> priceGroup;  // Zasoby.CenSkupina, without regard to case
    std::optional<double> rate;         // Zasoby.SazbaDPH
    std::optional<QDateTime> mark;      // items a bulk run marked: Chyba True and Znacka = mark
};

// Page cache of a repricing or bulk change run, in MiB. Every item written moves its entries in
// the four price indexes from one place to another all over them; with a million items these
// indexes alone outgrow the connection's usual 64 MiB and every write read its pages back from
// the file. Taken only as pages are used, given back when the run ends (see docs/database.md).
inline constexpr int kBulkRunCacheMiB = 256;

struct RecalcOptions
{
    // Items per transaction. Each commit writes every index page the batch touched, and a batch
    // moves entries all over the four price indexes, so small batches write the same pages again
    // and again (see docs/database.md); 50 000 hold the write lock for about a second and a half
    // on a price list of a million items.
    int batchSize = 50000;
    // After every batch, with the number of items written so far.
    std::function<void(qint64 done)> progress;
    // Asked when the user asks to stop (Progress::cancelRequested); true stops the run. Unset: stop.
    std::function<bool()> confirmStop;
};

struct RecalcResult
{
    bool ok = true;         // false: a statement failed; the run stopped there
    bool stopped = false;   // the user stopped the run
    qint64 written = 0;     // items recalculated and stored
    QStringList lines;      // problems, one line each, for "Při hromadné operaci došlo k těmto chybám:"
};

class ItemRecalculator
{
public:
    // Reads the price groups with their level rows once; every item of the runs uses this copy.
    explicit ItemRecalculator(Session &s);

    RecalcResult run(const ItemScope &scope, const RecalcOptions &options = {});
    // One item, e.g. after the card saved it or an import wrote it. A failed write shows the
    // database layer's error; false also when the item does not exist.
    bool recalculate(qint64 id);

private:
    Session &m_s;
    QList<pricing::PriceGroup> m_groups;
};

} // namespace pricelist
