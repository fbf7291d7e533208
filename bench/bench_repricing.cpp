// Repricing with settings of every item of a generated company: phase I writes a raised purchase
// price, phase II recalculates the written rows.
//   bench_repricing [items] [groups]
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
    const pricelist::BulkRunResult r = pricelist::runRepricing(s, scope, settings);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = raw::cpuSeconds() - cpuBefore;
    std::printf("repricing with settings (phase I + II): %lld written, %lld recalculated, %.2f s (%.2f s CPU), "
                "memory %.1f MiB before, peak %.1f MiB\n",
                r.written, r.recalculated, seconds, cpu, before, raw::peakRssMiB());
    return r.outcome == pricelist::RunOutcome::Finished ? 0 : 1;
}
