// Recalculation of every stored item of a generated company, written back in batches, beside the
// same work done straight on the SQLite C API (same statements, same arithmetic, same batches) on a
// copy of the same file, in both ways stations keep a company:
//   local   the folder on this computer's disk: write-ahead log
//   shared  a folder some station opens over the network: rollback journal (as on a network
//           file system; the folder is marked the way such a station marks it)
//   bench_recalculation [items] [groups] [batch] [local|shared|both]
// Both sides run with the page cache the program gives a recalculation ("Přecenění nákupních a
// prodejních cen" without settings runs it inside the repricing's CacheScope).
// Prints for each mode the program's time beside the engine's, and the memory before and at the
// peak of the program's run.

#include "CompanyGenerator.h"
#include "raw/RawSqlite.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/DeferredIndexes.h"
#include "core/db/Statement.h"
#include "pricelist/ItemRecalculation.h"
#include "pricelist/PriceArithmetic.h"
#include "pricelist/PriceListData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>
#include <optional>

namespace {

// Keyset batching: rows whose ID is greater than the previous batch's last ID, in ID order, at
// most ?2 of them. The column positions are the indexes the reader loop uses; level n's four
// columns start at 13 + 4n, so CenHlad2 is 17 and SDPH2 is 20.
const char *kSelect =
    "SELECT ID, Popis, NakCena, PrCenaBDPH, PrCenaSDPH, SDPH, SazbaDPH, Zaok, Prepocitat, TypHodnoty, Marze, Rabat, "
    "CenSkupina, CenHlad1, PrCenaBDPH1, PrCenaSDPH1, SDPH1, CenHlad2, PrCenaBDPH2, PrCenaSDPH2, SDPH2, "
    "CenHlad3, PrCenaBDPH3, PrCenaSDPH3, SDPH3 FROM Zasoby WHERE ID > ?1 ORDER BY ID LIMIT ?2";
// Parameters 1 to 25 are bound in this order by the running counter p in the write loop, and ?26
// is the row's ID. Reordering the SET list without changing the binding order would write values
// into the wrong columns. Nakladova is always written as 0.
const char *kUpdate =
    "UPDATE Zasoby SET NakCena = ?1, PrCenaSDPH = ?2, PrCenaBDPH = ?3, SDPH = ?4, SazbaDPH = ?5, Nakladova = ?6, "
    "Zaok = ?7, Marze = ?8, Rabat = ?9, CenSkupina = ?10, Prepocitat = ?11, Chyba = ?12, PrCenaSDPH1 = ?13, "
    "PrCenaBDPH1 = ?14, SDPH1 = ?15, CenHlad1 = ?16, PrCenaSDPH2 = ?17, PrCenaBDPH2 = ?18, SDPH2 = ?19, "
    "CenHlad2 = ?20, PrCenaSDPH3 = ?21, PrCenaBDPH3 = ?22, SDPH3 = ?23, CenHlad3 = ?24, TypHodnoty = ?25 WHERE ID = ?26";

// A NULL column gives a null QString; otherwise the text is decoded using its byte length from
// SQLite.
QString columnText(sqlite3_stmt *s, int c)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(s, c)) : QString();
}

// SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the UTF-8 buffer u is
// destroyed when this function returns.
void bindText(sqlite3_stmt *s, int i, const QString &v)
{
    const QByteArray u = v.toUtf8();
    sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// The same run on the C API: batches by ID, one transaction each, the same arithmetic.
qint64 rawRecalculation(const QString &path, bool local, const QList<pricing::PriceGroup> &groupList, int batchSize)
{
    // A negative cache_size is in KiB, so kBulkRunCacheMiB × 1024 gives the same cache size in MiB
    // that the program's CacheScope gets. Local mode adds the write-ahead log with synchronous
    // NORMAL, and shared mode uses the DELETE rollback journal.
    const QByteArray cache = "PRAGMA cache_size = -" + QByteArray::number(pricelist::kBulkRunCacheMiB * 1024) + "; ";
    const QByteArray pragmas = cache + (local ? "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;" : "PRAGMA journal_mode = DELETE;");
    sqlite3 *db = raw::open(QFile::encodeName(path).constData(), pragmas.constData());
    // Price groups are keyed by their case-folded abbreviation; with duplicates the first in the
    // list is kept. The map holds pointers into groupList, so the list must outlive the run.
    QHash<QString, const pricing::PriceGroup *> groups;
    for (const pricing::PriceGroup &g : groupList)
        if (!groups.contains(g.Zkratka.toCaseFolded()))
            groups.insert(g.Zkratka.toCaseFolded(), &g);
    sqlite3_stmt *select = raw::prepare(db, kSelect);
    sqlite3_stmt *update = raw::prepare(db, kUpdate);
    // The price indexes dropped for the run and made again at its end, as the program does on a
    // run over most of a large price list.
    QList<QByteArray> rebuild;
    {
        sqlite3_stmt *count = raw::prepare(db, "SELECT count(*) FROM Zasoby");
        const qint64 rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
        sqlite3_finalize(count);
        // Every row is counted as touched. Only indexes on Zasoby that have stored SQL (automatic
        // indexes have NULL sql) and include PrCenaBDPH or PrCenaSDPH are dropped, and their
        // CREATE statements are kept for the rebuild.
        if (DeferredIndexes::worthIt(rows, rows)) {
            sqlite3_stmt *q = raw::prepare(db, "SELECT m.name, m.sql FROM sqlite_master m WHERE m.type = 'index' AND "
                                               "m.tbl_name = 'Zasoby' AND m.sql IS NOT NULL AND EXISTS (SELECT 1 FROM "
                                               "pragma_index_info(m.name) i WHERE i.name IN ('PrCenaBDPH', 'PrCenaSDPH'))");
            QList<QByteArray> names;
            while (sqlite3_step(q) == SQLITE_ROW) {
                names << reinterpret_cast<const char *>(sqlite3_column_text(q, 0));
                rebuild << reinterpret_cast<const char *>(sqlite3_column_text(q, 1));
            }
            sqlite3_finalize(q);
            for (const QByteArray &name : names)
                raw::exec(db, ("DROP INDEX " + name).constData());
        }
    }
    // The starting key lies below any ID, so the first select begins at the smallest ID.
    qint64 after = std::numeric_limits<qint64>::min(), written = 0;
    struct Row { qint64 id; pricing::ItemPricing item; };
    QList<Row> batch;
    for (;;) {
        // BEGIN IMMEDIATE takes the write lock before the batch is read, so each batch is read and
        // written back in a single transaction.
        raw::exec(db, "BEGIN IMMEDIATE");
        batch.clear();
        sqlite3_bind_int64(select, 1, after);
        sqlite3_bind_int(select, 2, batchSize);
        while (sqlite3_step(select) == SQLITE_ROW) {
            Row r;
            r.id = sqlite3_column_int64(select, 0);
            pricing::ItemPricing &i = r.item;
            i.NakCena = sqlite3_column_double(select, 2);
            i.PrCenaBDPH = sqlite3_column_double(select, 3);
            i.PrCenaSDPH = sqlite3_column_double(select, 4);
            i.SDPH = sqlite3_column_int(select, 5) != 0;
            i.SazbaDPH = sqlite3_column_double(select, 6);
            i.Zaok = sqlite3_column_int(select, 7);
            i.Prepocitat = sqlite3_column_int(select, 8) != 0;
            i.TypHodnoty = sqlite3_column_int(select, 9);
            i.Marze = sqlite3_column_double(select, 10);
            i.Rabat = sqlite3_column_double(select, 11);
            i.CenSkupina = columnText(select, 12);
            for (int n = 0; n < 3; ++n) {
                pricing::LevelSlot &slot = i.levelSlots[n];
                slot.CenHlad = columnText(select, 13 + 4 * n);
                slot.PrCenaBDPH = sqlite3_column_double(select, 14 + 4 * n);
                slot.PrCenaSDPH = sqlite3_column_double(select, 15 + 4 * n);
                slot.SDPH = sqlite3_column_int(select, 16 + 4 * n) != 0;
            }
            batch.append(r);
        }
        // The reset lets the same select be rebound for the next batch.
        sqlite3_reset(select);
        // An empty batch means every row has been passed; the open transaction is committed and
        // the loop ends.
        if (batch.isEmpty()) {
            raw::exec(db, "COMMIT");
            break;
        }
        for (Row &r : batch) {
            pricing::ItemPricing &i = r.item;
            const auto g = groups.constFind(i.CenSkupina.toCaseFolded());
            // An item without a group, or whose group is not in the map, is recalculated with a
            // null group. The lookup ignores case through case folding.
            pricing::PrepocetPolozky(i, i.CenSkupina.isEmpty() || g == groups.cend() ? nullptr : *g);
            int p = 1;
            sqlite3_bind_double(update, p++, i.NakCena);
            sqlite3_bind_double(update, p++, i.PrCenaSDPH);
            sqlite3_bind_double(update, p++, i.PrCenaBDPH);
            sqlite3_bind_int(update, p++, i.SDPH);
            sqlite3_bind_double(update, p++, i.SazbaDPH);
            sqlite3_bind_int(update, p++, 0);
            sqlite3_bind_int(update, p++, i.Zaok);
            sqlite3_bind_double(update, p++, i.Marze);
            sqlite3_bind_double(update, p++, i.Rabat);
            // Null strings are written as empty text, not as SQL NULL; the level names below are
            // treated the same way.
            bindText(update, p++, i.CenSkupina.isNull() ? QStringLiteral("") : i.CenSkupina);
            sqlite3_bind_int(update, p++, i.Prepocitat);
            sqlite3_bind_int(update, p++, i.Chyba);
            for (const pricing::LevelSlot &slot : i.levelSlots) {
                sqlite3_bind_double(update, p++, slot.PrCenaSDPH);
                sqlite3_bind_double(update, p++, slot.PrCenaBDPH);
                sqlite3_bind_int(update, p++, slot.SDPH);
                bindText(update, p++, slot.CenHlad.isNull() ? QStringLiteral("") : slot.CenHlad);
            }
            sqlite3_bind_int(update, p++, i.TypHodnoty);
            sqlite3_bind_int64(update, p++, r.id);
            // A failed update returns -1, which main's comparison with the item count treats as a
            // failure.
            if (sqlite3_step(update) != SQLITE_DONE) {
                std::fprintf(stderr, "raw update failed: %s\n", sqlite3_errmsg(db));
                return -1;
            }
            sqlite3_reset(update);
        }
        raw::exec(db, "COMMIT");
        // after moves to the batch's last ID. With a batch of 1000 and IDs 1 to 2500, the batches
        // end at 1000, 2000 and 2500, and the fourth select comes back empty.
        written += batch.size();
        after = batch.last().id;
    }
    sqlite3_finalize(select);
    sqlite3_finalize(update);
    // The dropped indexes are made again after the last batch, so their build time is part of the
    // measured raw time.
    for (const QByteArray &sql : rebuild)
        raw::exec(db, sql.constData());
    raw::close(db);
    // Returns the number of rows written, which main compares with the generated item count.
    return written;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    pricelist::RecalcOptions options;
    CompanyShape shape;
    // The arguments are items, groups, batch size and mode; any argument not given keeps the
    // CompanyShape or RecalcOptions default.
    if (args.size() > 1)
        shape.items = args[1].toLongLong();
    if (args.size() > 2)
        shape.groups = args[2].toInt();
    if (args.size() > 3)
        options.batchSize = args[3].toInt();
    const QString which = args.size() > 4 ? args[4] : QStringLiteral("both");

    QTemporaryDir dir;
    ConsolePrompter prompter;
    SilentProgress progress;
    // One generated company, copied for every run so that each starts from the same file.
    const QString master = copyEmptyCompany(dir.path(), QStringLiteral("MASTER"));
    {
        Session s(prompter, progress);
        if (master.isEmpty() || !s.company.open(master, Database::OpenMode::Private)) {
            std::fprintf(stderr, "cannot open a copy of the empty company template\n");
            return 1;
        }
        raw::Timer timer;
        if (!fillCompany(s.company, shape)) {
            std::fprintf(stderr, "generating failed: %s\n", qPrintable(s.company.lastError()));
            return 1;
        }
        std::printf("generated %lld items in %d groups: %.2f s\n", shape.items, shape.groups, timer.seconds());
    }

    bool ok = true;
    for (const bool local : {true, false}) {
        // Only "shared" skips the local mode and only "local" skips the shared mode; any other
        // value runs both.
        if ((local && which == QLatin1String("shared")) || (!local && which == QLatin1String("local")))
            continue;
        const char *mode = local ? "local" : "shared";
        const QString folder = dir.path() + QLatin1Char('/') + QLatin1String(mode);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/BENCH.MDB");
        const QString rawPath = folder + QStringLiteral("/RAW.MDB");
        // Each mode has its own folder, and both copies are removed at the end of the mode.
        if (!QFile::copy(master, path) || !QFile::copy(master, rawPath)) {
            std::fprintf(stderr, "cannot copy the generated company\n");
            return 1;
        }
        // An empty file is created at the path Database::networkFlagPath gives for this file,
        // marking the folder as shared; the printed journal mode shows which one the open chose.
        if (!local)
            QFile(Database::networkFlagPath(path)).open(QIODevice::WriteOnly);

        Session s(prompter, progress);
        if (!s.company.open(path)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(s.company.lastError()));
            return 1;
        }
        std::printf("%s: %s\n", mode, s.company.usesWriteAheadLog() ? "write-ahead log" : "rollback journal");
        raw::resetPeakMemory();
        const double before = raw::rssMiB();
        raw::Timer timer;
        const double cpuBefore = raw::cpuSeconds();
        pricelist::ItemRecalculator recalculator(s);
        // The CacheScope is held in an optional so that reset() ends it right after the run;
        // ending it falls inside the measured time.
        std::optional<CacheScope> cache(std::in_place, s.company, pricelist::kBulkRunCacheMiB);
        const pricelist::RecalcResult r = recalculator.run({}, options);
        cache.reset();
        const double seconds = timer.seconds();
        const double cpu = raw::cpuSeconds() - cpuBefore;
        const double peak = raw::peakRssMiB();
        // Rows still flagged with Chyba = 1 after the run; the mode counts as ok only when none
        // are left.
        const qint64 left = s.company.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Chyba = 1")).toLongLong();
        std::printf("%s: recalculated and wrote %lld items (batch %d): %.2f s (CPU %.2f s), %.1f µs per item; %s; "
                    "Chyba left on %lld\n",
                    mode, r.written, options.batchSize, seconds, cpu, seconds * 1e6 / qMax<qint64>(1, r.written),
                    r.ok ? "ok" : qPrintable(r.lines.join(QLatin1Char(' '))), left);
        std::printf("%s: memory %.1f MiB before the run, peak %.1f MiB during it\n", mode, before, peak);
        // The pricing groups are read from the program's file after its run and handed to the raw
        // run.
        const QList<pricing::PriceGroup> groups = pricelist::loadPricingGroups(s.company);
        s.company.close();

        if (!local)
            QFile(Database::networkFlagPath(rawPath)).open(QIODevice::WriteOnly);
        raw::Timer rawTimer;
        const double rawCpuBefore = raw::cpuSeconds();
        const qint64 rawWritten = rawRecalculation(rawPath, local, groups, options.batchSize);
        const double rawSeconds = rawTimer.seconds();
        const double rawCpu = raw::cpuSeconds() - rawCpuBefore;
        const QByteArray label = QStringLiteral("%1: recalculation of %2 items").arg(QLatin1String(mode)).arg(shape.items).toUtf8();
        raw::printComparison(label.constData(), seconds, rawSeconds);
        // On a machine shared with other work the CPU time is the steadier figure.
        raw::printComparison((label + " (CPU time)").constData(), cpu, rawCpu);
        // Success needs the program's run to report ok, both sides to write exactly the generated
        // item count and no error flags to remain. A failing mode makes the exit code 1, but later
        // modes still run.
        ok = ok && r.ok && r.written == shape.items && rawWritten == shape.items && left == 0;
        QFile::remove(path);
        QFile::remove(rawPath);
    }
    return ok ? 0 : 1;
}
