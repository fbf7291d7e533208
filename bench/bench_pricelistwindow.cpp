// The price-list window's item list on a large sheet: opening, type-to-search keystrokes, sort
// changes and jumps through the list, driven through the model the window uses.
//   bench_pricelistwindow [items] [groups] [database]
// Without a database path a company is generated in a temporary folder (20 groups make one
// sheet); with a path an existing generated company is reused (generated there when missing).
// The goals: opening with the first rows under 1 s, each keystroke and sort change under 100 ms.
// Lists longer than 100 000 items read their IDs in the background: the times
// "shown" are until the first rows are there, "found again" until the kept row is placed and its
// screenful read. Beside each, the same statements straight on the SQLite C API ("raw").

#include "CompanyGenerator.h"
#include "raw/RawSqlite.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/PriceListModels.h"
#include "pricelist/SheetsAndGroups.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using pricelist::ItemListModel;

namespace {

QElapsedTimer g_timer;

double ms() { return g_timer.nsecsElapsed() / 1e6; }

int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

// The column as the list orders it.
QByteArray sortExpression(const char *field)
{
    const QByteArray f(field);
    const bool text = f != "PRCENABDPH" && f != "PRCENASDPH";
    return text ? f + " COLLATE CZECH" : f;
}

// The same work on the C API: the first page of IDs, the kept row's value, the count of rows
// from it to the end along the index (taken from the sheet's count), and the page around it.
double rawSortChange(sqlite3 *db, qint64 sheet, qint64 sheetCount, const char *field, qint64 kept)
{
    raw::Timer t;
    const QByteArray e = sortExpression(field);
    const QByteArray where = "FROM Zasoby WHERE Sklad = " + QByteArray::number(sheet);
    const QByteArray order = " ORDER BY " + e + ", ID";
    sqlite3_stmt *first = raw::prepare(db, QByteArray("SELECT ID " + where + order + " LIMIT 100").constData());
    while (sqlite3_step(first) == SQLITE_ROW)
        sqlite3_column_int64(first, 0);
    sqlite3_finalize(first);
    sqlite3_stmt *value = raw::prepare(db, QByteArray("SELECT " + QByteArray(field) + " " + where + " AND ID = ?1").constData());
    sqlite3_bind_int64(value, 1, kept);
    sqlite3_step(value);
    sqlite3_stmt *count = raw::prepare(
        db, QByteArray("SELECT ?3 - (SELECT count(*) " + where + " AND " + e + " > ?1) - (SELECT count(*) " + where + " AND "
                       + e + " = ?1 AND ID >= ?2)")
                .constData());
    sqlite3_bind_value(count, 1, sqlite3_column_value(value, 0));
    sqlite3_bind_int64(count, 2, kept);
    sqlite3_bind_int64(count, 3, sheetCount);
    sqlite3_step(count);
    const qint64 row = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    // The page holding the row, read from it: the rows before it in the page backwards (its value
    // before its ID, then smaller values), the rest forwards (its value from its ID, then greater).
    const QByteArray columns = "SELECT ID, Skupina, Chyba, Popis, Katalog, PrCenaBDPH, PrCenaSDPH, Zkratka, PLU, TextMJ, "
                               "NakCena, SazbaDPH, BarCode, Dostupnost " + where;
    const qint64 pageStart = row / 100 * 100;
    const auto read = [&](const QByteArray &rest, qint64 limit) {
        sqlite3_stmt *part = raw::prepare(db, QByteArray(columns + rest + " LIMIT ?3").constData());
        sqlite3_bind_value(part, 1, sqlite3_column_value(value, 0));
        sqlite3_bind_int64(part, 2, kept);
        sqlite3_bind_int64(part, 3, limit);
        qint64 n = 0;
        while (sqlite3_step(part) == SQLITE_ROW) {
            sqlite3_column_text(part, 3);
            ++n;
        }
        sqlite3_finalize(part);
        return n;
    };
    qint64 before = row - pageStart, after = qMin<qint64>(100, sheetCount - pageStart) - before;
    before -= read(" AND " + e + " = ?1 AND ID < ?2 ORDER BY ID DESC", before);
    if (before > 0)
        read(" AND " + e + " < ?1 ORDER BY " + e + " DESC, ID DESC", before);
    after -= read(" AND " + e + " = ?1 AND ID >= ?2 ORDER BY ID", after);
    if (after > 0)
        read(" AND " + e + " > ?1 ORDER BY " + e + ", ID", after);
    sqlite3_finalize(value);
    return t.milliseconds();
}

double rawReadAllIds(sqlite3 *db, qint64 sheet, const char *field)
{
    raw::Timer t;
    sqlite3_stmt *ids = raw::prepare(db, QByteArray("SELECT ID FROM Zasoby WHERE Sklad = " + QByteArray::number(sheet)
                                                    + " ORDER BY " + sortExpression(field) + ", ID").constData());
    while (sqlite3_step(ids) == SQLITE_ROW)
        sqlite3_column_int64(ids, 0);
    sqlite3_finalize(ids);
    return t.milliseconds();
}

// What the view asks when it shows a screenful from `row` on.
void showRows(ItemListModel &m, int row)
{
    for (int r = row; r < qMin(row + 40, m.rowCount()); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            m.data(m.index(r, c));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    CompanyShape shape;
    shape.items = args.size() > 1 ? args[1].toLongLong() : 1000000;
    shape.groups = args.size() > 2 ? args[2].toInt() : 20;

    QTemporaryDir dir;
    ConsolePrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);
    QString path = args.size() > 3 ? args[3] : QString();
    const bool generate = path.isEmpty() || !QFileInfo::exists(path);
    if (path.isEmpty())
        path = dir.path() + QStringLiteral("/BENCH.MDB");
    if (generate) {
        const QFileInfo target(path);
        path = copyEmptyCompany(target.absolutePath(), target.completeBaseName());
    }
    if (path.isEmpty() || !s.company.open(path)) {
        std::fprintf(stderr, "cannot open the company %s\n", qPrintable(path));
        return 1;
    }
    if (generate) {
        g_timer.start();
        if (!fillCompany(s.company, shape)) {
            std::fprintf(stderr, "generating failed: %s\n", qPrintable(s.company.lastError()));
            return 1;
        }
        std::printf("generated %lld items in %d groups: %.1f s\n", shape.items, shape.groups, ms() / 1000);
    }

    const pricelist::PriceListCounts counts = pricelist::priceListCounts(s.company);
    const qint64 sheet = pricelist::loadSheets(s.company).value(0).ID;
    const qint64 group = pricelist::loadGroups(s.company, sheet).value(1).ID;
    std::printf("price list: %lld sheets, %lld groups, %lld items\n", counts.sheets, counts.groups, counts.items);

    // An item in the middle of the sheet in description order, remembered as the current row.
    ItemListModel probe(s.company);
    probe.load({sheet, 0, {}}, QStringLiteral("POPIS"));
    const qint64 middle = probe.idAt(probe.rowCount() / 2);
    const qint64 last = probe.idAt(probe.rowCount() - 1);

    for (const auto &[caption, groupId] : {std::pair{"whole sheet", qint64(0)}, std::pair{"one group", group}}) {
        ItemListModel m(s.company);
        g_timer.start();
        pricelist::loadSheets(s.company);
        pricelist::loadGroups(s.company, sheet);
        m.load({sheet, groupId, {}}, QStringLiteral("POPIS"));
        showRows(m, 0);
        const double first = ms();
        const int row = m.rowOf(groupId ? m.idAt(m.rowCount() / 2) : middle);
        showRows(m, qMax(0, row));
        std::printf("%-11s open, first rows %7.1f ms; on a remembered row in the middle %7.1f ms (%d rows)\n", caption,
                    first, ms(), m.rowCount());
    }

    ItemListModel m(s.company);
    m.load({sheet, 0, {}}, QStringLiteral("POPIS"));
    m.waitUntilComplete();
    double worst = 0;
    for (const char *typed : {"p", "po", "pol", "polo", "položka 5", "položka 55", "položka 999", "x", "položka 1"}) {
        g_timer.start();
        const int row = m.findPrefix(QString::fromUtf8(typed));
        if (row >= 0)
            showRows(m, row);
        worst = qMax(worst, ms());
        std::printf("keystroke \"%s\": row %d, %.1f ms\n", typed, row, ms());
    }
    std::printf("keystroke, worst %.1f ms\n", worst);

    // A sort change shows the list in the new order at once; the current item is found again by
    // counting along the index, while the IDs are read in the background.
    sqlite3 *rawDb = raw::open(QFile::encodeName(path).constData(), "PRAGMA cache_size = -65536");
    worst = 0;
    double worstKept = 0, worstRaw = 0;
    QList<double> kept;
    for (const qint64 current : {m.idAt(0), middle, last}) {
        for (const char *field : {"KATALOG", "PRCENABDPH", "PRCENASDPH", "ZKRATKA", "PLU", "BARCODE", "POPIS"}) {
            g_timer.start();
            m.setSortField(QLatin1String(field));
            showRows(m, 0);
            const double shown = ms();
            const int row = m.rowOf(current);
            showRows(m, qMax(0, row));
            const double found = ms();
            const double rawMs = rawSortChange(rawDb, sheet, m.rowCount(), field, current);
            worst = qMax(worst, shown);
            worstKept = qMax(worstKept, found);
            worstRaw = qMax(worstRaw, rawMs);
            kept << found;
            std::printf("sort by %-10s: shown %6.1f ms; item %7lld found again at row %7d: kvindal %6.1f ms | raw "
                        "SQLite %6.1f ms; reader threads %d, process threads %d\n",
                        field, shown, current, row, found, rawMs, m.readerThreads(), threadCount());
        }
    }
    std::sort(kept.begin(), kept.end());
    std::printf("sort change, worst %.1f ms shown, with the current item found again median %.1f ms, worst %.1f ms "
                "(raw SQLite worst %.1f ms); superseded reads interrupted: %d\n",
                worst, kept.value(kept.size() / 2), worstKept, worstRaw, m.interruptedReads());
    std::printf("reading every ID of the sheet in description order (the background reader's work): raw SQLite %.1f ms\n",
                rawReadAllIds(rawDb, sheet, "POPIS"));
    m.waitUntilComplete();
    raw::close(rawDb);

    worst = 0;
    for (const int row : {m.rowCount() / 4, m.rowCount() / 2, m.rowCount() - 40, 10}) {
        g_timer.start();
        showRows(m, row);
        worst = qMax(worst, ms());
    }
    std::printf("jump to a far row, worst %.1f ms\n", worst);
    raw::printMemory("price-list window");
    return 0;
}
