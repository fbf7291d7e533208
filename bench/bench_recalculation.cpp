// Recalculation of every stored item of a generated company, written back in batches.
//   bench_recalculation [items] [groups] [batch]
// Prints the time of the run and the memory before it and at its peak.

#include "CompanyGenerator.h"
#include "raw/RawSqlite.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/ItemRecalculation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    pricelist::RecalcOptions options;
    CompanyShape shape;
    if (args.size() > 1)
        shape.items = args[1].toLongLong();
    if (args.size() > 2)
        shape.groups = args[2].toInt();
    if (args.size() > 3)
        options.batchSize = args[3].toInt();

    QTemporaryDir dir;
    ConsolePrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);
    const QString path = copyEmptyCompany(dir.path(), QStringLiteral("BENCH"));
    if (path.isEmpty() || !s.company.open(path)) {
        std::fprintf(stderr, "cannot open a copy of the empty company template\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    if (!fillCompany(s.company, shape)) {
        std::fprintf(stderr, "generating failed: %s\n", qPrintable(s.company.lastError()));
        return 1;
    }
    std::printf("generated %lld items in %d groups: %.2f s\n", shape.items, shape.groups, timer.elapsed() / 1000.0);

    raw::resetPeakMemory();
    const double before = raw::rssMiB();
    timer.restart();
    const double cpuBefore = raw::cpuSeconds();
    pricelist::ItemRecalculator recalculator(s);
    const pricelist::RecalcResult r = recalculator.run({}, options);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = raw::cpuSeconds() - cpuBefore;
    const qint64 left = s.company.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Chyba = 1")).toLongLong();
    std::printf("recalculated and wrote %lld items (batch %d): %.2f s (CPU %.2f s), %.1f µs per item; %s; "
                "Chyba left on %lld\n",
                r.written, options.batchSize, seconds, cpu, seconds * 1e6 / qMax<qint64>(1, r.written),
                r.ok ? "ok" : qPrintable(r.lines.join(QLatin1Char(' '))), left);
    std::printf("memory: %.1f MiB before the run, peak %.1f MiB during it\n", before, raw::peakRssMiB());
    return r.ok && r.written == shape.items ? 0 : 1;
}
