// Repricing with settings of every item of a generated company: phase I writes a raised purchase
// price, phase II recalculates the written rows.
//   bench_repricing [items] [groups]
// Prints the time of the run and the memory before it and at its peak.

#include "CompanyGenerator.h"
#include "raw/RawSqlite.h"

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
    raw::resetPeakMemory();
    const double before = raw::rssMiB();
    timer.restart();
    const double cpuBefore = raw::cpuSeconds();
    const pricelist::BulkRunResult r = pricelist::runRepricing(s, scope, settings);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = raw::cpuSeconds() - cpuBefore;
    std::printf("repricing with settings (phase I + II): %lld written, %lld recalculated, %.2f s (%.2f s CPU), "
                "memory %.1f MiB before, peak %.1f MiB\n",
                r.written, r.recalculated, seconds, cpu, before, raw::peakRssMiB());
    return r.outcome == pricelist::RunOutcome::Finished ? 0 : 1;
}
