// Repricing with settings of every item of a generated company: phase I writes a raised purchase
// price, phase II recalculates the written rows.
//   bench_repricing [items] [groups]
// Prints the time of the run and the memory before it and at its peak.

#include "CompanyGenerator.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/Repricing.h"

#include <QCoreApplication>
#include <QDir>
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
    CompanyShape shape;
    if (args.size() > 1)
        shape.items = args[1].toLongLong();
    if (args.size() > 2)
        shape.groups = args[2].toInt();

    QTemporaryDir dir;
    ConsolePrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);
    s.lockFolder = dir.path() + QStringLiteral("/LOCK/");
    QDir().mkpath(s.lockFolder);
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

    // Phase I writes a raised purchase price on every item, phase II recalculates them all.
    pricelist::RepricingSettings settings;
    settings.NakCena = pricelist::ValueChange{pricelist::ChangeAction::Multiply, 1.01};
    pricelist::RunScope scope;
    resetPeakMemory();
    const double before = memoryMiB("VmRSS:");
    timer.restart();
    const double cpuBefore = cpuSeconds();
    const pricelist::BulkRunResult r = pricelist::runRepricing(s, scope, settings);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("repricing with settings (phase I + II): %lld written, %lld recalculated, %.2f s (%.2f s CPU), "
                "memory %.1f MiB before, peak %.1f MiB\n",
                r.written, r.recalculated, seconds, cpu, before, memoryMiB("VmHWM:"));
    return r.outcome == pricelist::RunOutcome::Finished ? 0 : 1;
}
