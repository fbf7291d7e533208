// An offer of many items: save as new, load, recompute the totals after a change, save as
// edited (one item removed and a hundred changed: the changed rows written whole, the moved
// ones given their new place), each beside the same statements on
// SQLite's C API in the same run.
//     bench_offers [items ...]          (default 200 2000 20000)
// Goal: saving an edited offer of 20 000 items under 150 ms, growing linearly.

#include "OfferGenerator.h"
#include "RawTable.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "offers/ItemCalculation.h"
#include "offers/ItemList.h"
#include "offers/OfferTotals.h"

#include <QCoreApplication>
#include <QSet>

#include <cstdio>
#include <vector>

using namespace offers;

namespace {

// The item table's columns without ID and CisloNab, as the database lists them.
QStringList itemColumns(raw::Connection &c)
{
    // Column names come from table_info in declaration order, skipping ID and CisloNab. The same
    // order drives the read and every bound parameter.
    QStringList columns;
    raw::Statement q(c, QStringLiteral("SELECT name FROM pragma_table_info('NabPolozky')"));
    while (q.step())
        if (q.text(0) != QLatin1String("ID") && q.text(0) != QLatin1String("CisloNab"))
            columns << q.text(0);
    return columns;
}

// One stored row as the edited save must write it: its whole values, or only its new place.
struct RawWrite
{
    // The row ID, used to keep, delete and update rows.
    qint64 id;
    // The Poradi the row must get after renumbering.
    int order;
    const std::vector<QVariant> *values;  // null: only Poradi changed
};

// Raw save of the edited offer: the header, the stored IDs, the missing row deleted, then each
// row that changed written whole and each row that only moved given its place, in one transaction.
double rawSaveEdited(raw::Connection &c, qint64 offerId, const QStringList &columns, const std::vector<RawWrite> &writes)
{
    // Times the whole raw save, from BEGIN to COMMIT.
    raw::Stopwatch w;
    w.start();
    c.exec("BEGIN");
    {
        // Celkem = Celkem writes the same value. It still updates the header row.
        raw::Statement header(c, QStringLiteral("UPDATE Nabidky SET Celkem = Celkem, UpravID = 1 WHERE ID = ?"));
        sqlite3_bind_int64(*header, 1, offerId);
        header.run();
    }
    // Every stored item of the offer whose ID is not among the writes is deleted.
    QSet<qint64> kept;
    kept.reserve(qsizetype(writes.size()));
    for (const RawWrite &row : writes)
        kept.insert(row.id);
    {
        raw::Statement stored(c, QStringLiteral("SELECT ID FROM NabPolozky WHERE CisloNab = ?"));
        raw::Statement remove(c, QStringLiteral("DELETE FROM NabPolozky WHERE ID = ?"));
        sqlite3_bind_int64(*stored, 1, offerId);
        // Deletes run while the SELECT over the same table is still stepping.
        while (stored.step()) {
            const qint64 id = sqlite3_column_int64(*stored, 0);
            if (kept.contains(id))
                continue;
            sqlite3_bind_int64(*remove, 1, id);
            remove.run();
        }
    }
    QStringList assignments;
    for (const QString &column : columns)
        assignments << column + QStringLiteral(" = ?");
    // One UPDATE sets every column from itemColumns, and the ID goes last.
    raw::Statement update(c, QStringLiteral("UPDATE NabPolozky SET %1 WHERE ID = ?").arg(assignments.join(QStringLiteral(", "))));
    raw::Statement order(c, QStringLiteral("UPDATE NabPolozky SET Poradi = ? WHERE ID = ?"));
    // Where Poradi sits among the values, or -1 if absent; with -1 no value is replaced.
    const int poradi = int(columns.indexOf(QStringLiteral("Poradi")));
    for (const RawWrite &row : writes) {
        // A row that only moved gets the short two-parameter update.
        if (!row.values) {
            sqlite3_bind_int(*order, 1, row.order);
            sqlite3_bind_int64(*order, 2, row.id);
            order.run();
            continue;
        }
        const std::vector<QVariant> &values = *row.values;
        for (int i = 0; i < int(values.size()); ++i) {
            const QVariant &v = values[size_t(i)];
            // The stored values hold the old place, so the new order replaces the Poradi value.
            if (i == poradi)
                sqlite3_bind_int(*update, i + 1, row.order);
            else if (v.isNull())
                sqlite3_bind_null(*update, i + 1);
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(*update, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(*update, i + 1, v.toLongLong());
            else
                update.bind(i + 1, v.toString());
        }
        // The ID is bound after all column parameters: with n columns it is parameter n + 1.
        sqlite3_bind_int64(*update, int(values.size()) + 1, row.id);
        update.run();
    }
    c.exec("COMMIT");
    return w.ms();
}

// Each count gets fresh folders and a company made from the template. Timings therefore start from
// an empty item table.
bool run(int count)
{
    TestFolders folders;
    ScriptedPrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);
    s.dataFolder = folders.dataFolder();
    s.companyName = QStringLiteral("FIRMA");
    if (!s.company.open(folders.installTemplate(QStringLiteral("0001.res"), QStringLiteral("FIRMA.MDB"))))
        return false;
    raw::Connection c(s.company.path());
    const QStringList columns = itemColumns(c);

    // The offer is saved new by the program first; its rows are then read back for the raw side.
    Offer offer = generatedOffer(count);
    raw::Stopwatch w;
    w.start();
    if (!saveOffer(s, offer))
        return false;
    const double insert = w.ms();
    // Raw: the same rows inserted again under another offer.
    std::vector<std::pair<qint64, std::vector<QVariant>>> rows;
    {
        // Read in Poradi order, each value kept with the type SQLite stored it as.
        raw::Statement read(c, QStringLiteral("SELECT ID, %1 FROM NabPolozky WHERE CisloNab = ? ORDER BY Poradi")
                                   .arg(columns.join(QStringLiteral(", "))));
        sqlite3_bind_int64(*read, 1, offer.header.ID);
        while (read.step()) {
            std::vector<QVariant> values;
            for (int i = 1; i <= columns.size(); ++i) {
                switch (sqlite3_column_type(*read, i)) {
                case SQLITE_NULL: values.emplace_back(); break;
                case SQLITE_INTEGER: values.emplace_back(qlonglong(sqlite3_column_int64(*read, i))); break;
                case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(*read, i)); break;
                default: values.emplace_back(read.text(i));
                }
            }
            rows.emplace_back(sqlite3_column_int64(*read, 0), std::move(values));
        }
    }
    w.start();
    c.exec("BEGIN");
    {
        QStringList marks;
        // One mark more than there are columns, for CisloNab in first place.
        for (qsizetype i = 0; i <= columns.size(); ++i)
            marks << QStringLiteral("?");
        raw::Statement add(c, QStringLiteral("INSERT INTO NabPolozky (CisloNab, %1) VALUES (%2)")
                                  .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const auto &row : rows) {
            // ID + 1000 puts the raw copy under another offer number.
            sqlite3_bind_int64(*add, 1, offer.header.ID + 1000);
            // Values start at parameter 2, after CisloNab, and use the same type mapping as the
            // read.
            for (int i = 0; i < int(row.second.size()); ++i) {
                const QVariant &v = row.second[size_t(i)];
                if (v.isNull())
                    sqlite3_bind_null(*add, i + 2);
                else if (v.typeId() == QMetaType::Double)
                    sqlite3_bind_double(*add, i + 2, v.toDouble());
                else if (v.typeId() == QMetaType::LongLong)
                    sqlite3_bind_int64(*add, i + 2, v.toLongLong());
                else
                    add.bind(i + 2, v.toString());
            }
            add.run();
        }
    }
    c.exec("COMMIT");
    const double rawInsert = w.ms();

    w.start();
    // The loaded offer is dereferenced straight away, so a failed load is not checked here.
    Offer loaded = *loadOffer(s.company, offer.header.ID);
    const double load = w.ms();
    w.start();
    {
        // Only the texts of columns 2 and 3 are converted, so the raw load reads every row but
        // converts little.
        raw::Statement read(c, QStringLiteral("SELECT ID, %1 FROM NabPolozky WHERE CisloNab = ? ORDER BY Poradi, ID")
                                   .arg(columns.join(QStringLiteral(", "))));
        sqlite3_bind_int64(*read, 1, offer.header.ID);
        QStringList texts;
        while (read.step())
            texts << read.text(2) << read.text(3);
    }
    const double rawLoad = w.ms();

    // Each pass picks item 1 + r mod (count - 1). For 200 items that means items 1 to 100.
    const int runs = 100;
    w.start();
    double sink = 0;
    for (int r = 0; r < runs; ++r) {
        OfferItem &item = loaded.items[1 + r % (count - 1)];
        // Skipped items still count in the mean, which divides by all runs.
        if (!item.isOrdinary())
            continue;
        item.PocetMJ += 1;
        valueChanged(item, ItemField::PocetMJ);
        // sink keeps the totals in use and is printed only as 1 or 0.
        sink += computeTotals(loaded.items, true, true).documentGross;
    }
    const double totals = w.ms() / runs;

    // Removing the eleventh item and renumbering gives each later item a new Poradi.
    loaded.items.removeAt(10);
    renumber(loaded.items);
    // The raw side writes the same rows the same way: whole where a value changed, Poradi alone
    // where only the place did.
    std::vector<RawWrite> writes;
    {
        // Raw values by row ID, from the read done after the first save.
        QHash<qint64, const std::vector<QVariant> *> valuesOf;
        for (const auto &row : rows)
            valuesOf.insert(row.first, &row.second);
        // Stored items by LockID. operator[] below gives a default item for an ID not found.
        QHash<qint64, OfferItem> stored;
        for (const OfferItem &item : std::as_const(loaded.storedItems))
            stored.insert(item.LockID, item);
        for (const OfferItem &item : std::as_const(loaded.items)) {
            // Poradi, NakCenaPol and marked are copied from the stored item, so the comparison
            // sees every other change. A still-different row is written whole; otherwise a changed
            // Poradi alone is written.
            OfferItem same = item;
            const OfferItem &before = stored[item.LockID];
            same.Poradi = before.Poradi;
            same.NakCenaPol = before.NakCenaPol;
            same.marked = before.marked;
            // An ID missing from valuesOf gives a null pointer, and the row is then written as a
            // move only.
            if (same != before)
                writes.push_back({item.LockID, item.Poradi, valuesOf.value(item.LockID)});
            else if (item.Poradi != before.Poradi)
                writes.push_back({item.LockID, item.Poradi, nullptr});
        }
    }
    w.start();
    if (!saveOffer(s, loaded))
        return false;
    const double update = w.ms();
    // The raw save runs after the program's save, on the same offer ID.
    const double rawUpdate = rawSaveEdited(c, offer.header.ID, columns, writes);

    std::printf("\n%d items\n", count);
    raw::header("");
    raw::report("save new", insert, rawInsert);
    raw::report("load", load, rawLoad);
    // The totals figure is the mean per pass. It has no raw counterpart.
    std::printf("%-34s %9.2f ms  (change + totals, mean of %d; %g)\n", "totals pass", totals, runs, sink > 0 ? 1.0 : 0.0);
    raw::report("save edited", update, rawUpdate);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> counts;
    // Each argument is one item count. Non-numeric text gives 0.
    for (int i = 1; i < argc; ++i)
        counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {200, 2000, 20000};
    for (int count : counts)
        if (!run(count))
            return 1;
    return 0;
}
