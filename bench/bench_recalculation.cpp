// Recalculation of every stored item of a generated company, written back in batches.
//   bench_recalculation [items] [groups] [batch]
// Prints the time of the run and the memory before it and at its peak.

#include "CompanyGenerator.h"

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
#include <sys/resource.h>

namespace {

// VmRSS or VmHWM of this process in MiB.
double memoryMiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// User and system CPU time of this process in seconds.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto sec = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace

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

    resetPeakMemory();
    const double before = memoryMiB("VmRSS:");
    timer.restart();
    const double cpuBefore = cpuSeconds();
    pricelist::ItemRecalculator recalculator(s);
    const pricelist::RecalcResult r = recalculator.run({}, options);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const qint64 left = s.company.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Chyba = 1")).toLongLong();
    std::printf("recalculated and wrote %lld items (batch %d): %.2f s (CPU %.2f s), %.1f µs per item; %s; "
                "Chyba left on %lld\n",
                r.written, options.batchSize, seconds, cpu, seconds * 1e6 / qMax<qint64>(1, r.written),
                r.ok ? "ok" : qPrintable(r.lines.join(QLatin1Char(' '))), left);
    std::printf("memory: %.1f MiB before the run, peak %.1f MiB during it\n", before, memoryMiB("VmHWM:"));
    return r.ok && r.written == shape.items ? 0 : 1;
}
