// Repricing with settings of every item of a generated company: phase I writes a raised purchase
// price, phase II recalculates the written rows.
//   bench_repricing [items] [groups] [rows per transaction]
// Prints the time of the run and the memory before it and at its peak.

#include "CompanyGenerator.h"
#include "raw/RawSqlite.h"

#include "pricelist/Repricing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const CompanyShape shape = shapeFromArguments(app.arguments());
    const int batch = app.arguments().size() > 3 ? app.arguments()[3].toInt() : 0;
    GeneratedCompany company(shape);
    if (!company.ok())
        return 1;
    Session &s = company.session();
    QElapsedTimer timer;

    // Phase I writes a raised purchase price on every item, phase II recalculates them all.
    pricelist::RepricingSettings settings;
    settings.NakCena = pricelist::ValueChange{pricelist::ChangeAction::Multiply, 1.01};
    pricelist::RunScope scope;
    raw::resetPeakMemory();
    const double before = raw::rssMiB();
    timer.restart();
    const double cpuBefore = raw::cpuSeconds();
    // CPU time at each phase text, to show where the run spends it.
    QList<std::pair<QString, double>> phases;
    pricelist::RunFeedback feedback;
    if (batch > 0)
        feedback.batchSize = batch;
    feedback.phase = [&](const QString &text) { phases.append({text, raw::cpuSeconds()}); };
    const pricelist::BulkRunResult r = pricelist::runRepricing(s, scope, settings, feedback);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = raw::cpuSeconds() - cpuBefore;
    std::printf("repricing with settings (phase I + II): %lld written, %lld recalculated, %.2f s (%.2f s CPU), "
                "memory %.1f MiB before, peak %.1f MiB\n",
                r.written, r.recalculated, seconds, cpu, before, raw::peakRssMiB());
    for (qsizetype i = 0; i < phases.size(); ++i) {
        const double end = i + 1 < phases.size() ? phases[i + 1].second : cpuBefore + cpu;
        std::printf("  %s: %.2f s CPU\n", qPrintable(phases[i].first.left(40)), end - phases[i].second);
    }
    return r.outcome == pricelist::RunOutcome::Finished ? 0 : 1;
}
