// The price list printed to PDF through the report runner: a generated company's items in the
// print tables, then the whole run (data files, runner, PDF) with the built-in forms.
//   bench_pricelistprint [items] [groups]          (default 10 000 items in 50 groups)
// Prints per form: the time of the print tables, the run's wall time, the runner's CPU time and
// peak memory, this process's peak memory, the pages and the size of the PDF.

#include "CompanyGenerator.h"
#include "TestSupport.h"
#include "raw/RawSqlite.h"

#include "core/settings/Settings.h"
#include "output/PriceListTables.h"
#include "output/ReportRun.h"
#include "pricelist/PriceListPrint.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <sys/resource.h>

#include <cstdio>

namespace {

rusage children()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u;
}

double cpuSeconds(const rusage &u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int pages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const QStringList args = app.arguments();
    CompanyShape shape;
    // Positional arguments are the item count and then the group count, defaulting to 10 000 and
    // 50; an argument that is not a number converts to 0.
    shape.items = args.size() > 1 ? args[1].toLongLong() : 10000;
    shape.groups = args.size() > 2 ? args[2].toInt() : 50;

    TestSession t;
    if (!t.openGlobal() || !t.openCompany(QStringLiteral("0001.res"), QStringLiteral("BENCH"))) {
        std::fprintf(stderr, "cannot open the company\n");
        return 1;
    }
    Session &s = *t;
    s.settings = readCompanySettings(s);
    // The built-in price-list forms (files matching _CEN*.frx) are copied into the company's print
    // folder and the runner is linked into the program folder; the results of the copy and the
    // link are not checked, and a file already at the target is left as it is.
    const QString forms = QStringLiteral(KVINDAL_PROGRAM_DIR "/RES/FRMRES/");
    for (const QString &f : QDir(forms).entryList({QStringLiteral("_CEN*.frx")}, QDir::Files))
        QFile::copy(forms + f, s.printFolder + f);
    QFile::link(QStringLiteral(KVINDAL_PROGRAM_DIR "/efrprint"), s.programFolder + QStringLiteral("efrprint"));

    QElapsedTimer timer;
    timer.start();
    // The stock items are deleted first, so the price list holds only what the generator makes
    // from the shape.
    if (!s.company.exec(QStringLiteral("DELETE FROM Zasoby")) || !fillCompany(s.company, shape)) {
        std::fprintf(stderr, "generating failed: %s\n", qPrintable(s.company.lastError()));
        return 1;
    }
    std::printf("generated %lld items in %d groups: %.2f s\n", shape.items, shape.groups, timer.elapsed() / 1000.0);

    // Each run names a form, whether groups are shown and whether dealer columns are set; the
    // report row is later looked up by the form name.
    struct Run { const char *form; bool groups; bool dealer; };
    const Run runs[] = {{"_CENSK", true, false}, {"_CEND6SKP", true, true}, {"_CEN", false, false}};
    for (const Run &run : runs) {
        pricelist::PrintRequest request;
        request.settings.sheetChoice = pricelist::SheetChoice::All;
        request.context.groupsShown = run.groups;
        request.context.itemSort = QStringLiteral("Popis");
        request.context.groupSort = QStringLiteral("Nazev");
        if (run.dealer) {
            request.settings.dealer = true;
            request.settings.basicWhenNoLevel = true;
            // In the dealer run the print columns alternate: even indexes take level "VO", odd
            // ones the basic price, and the second field is true from index 3 on. For example,
            // column 0 is VO captioned "Cena 1", and column 3 is the basic price captioned "Cena
            // 4" with that field true.
            for (int i = 0; i < pricelist::kPrintColumns; ++i)
                request.settings.columns[size_t(i)] = {i % 2 ? pricelist::kBasicPrice : QStringLiteral("VO"), i >= 3,
                                                       QStringLiteral("Cena %1").arg(i + 1)};
        }
        raw::resetPeakMemory();
        timer.restart();
        SilentProgress progress;
        // The print tables are built and timed in this process on their own; the data set goes
        // into the print source through a shared pointer, so the export uses this one.
        auto data = std::make_shared<output::DotNetDataSet>(output::priceListDataSet(s, request, progress));
        const double tables = timer.nsecsElapsed() / 1e9;

        output::PrintSource source;
        source.module = pricelist::printModule(request.context, false);
        source.priceList = data;
        output::ReportRow report;
        // If no built-in report has the form's file name, report stays default-constructed and the
        // export is still called with it.
        for (const output::ReportRow &r : output::builtInReports(source.module))
            if (r.Soubor == QLatin1String(run.form))
                report = r;
        const QString pdf = t.folders.root() + QStringLiteral("/cenik.pdf");
        // RUSAGE_CHILDREN covers only children that have finished and been waited for, so the CPU
        // difference across the export is the runner's. ru_maxrss, by contrast, is the largest
        // child so far, not this run's, hence "largest run so far".
        const rusage before = children();
        timer.restart();
        const bool ok = output::exportReportPdf(s, source, report, pdf);
        const double wall = timer.nsecsElapsed() / 1e9;
        const rusage after = children();
        if (!ok) {
            // The prompter's last message is printed as the reason for the failure.
            std::fprintf(stderr, "%s failed: %s\n", run.form, qPrintable(t.prompter.last()));
            return 1;
        }
        std::printf("%-10s print tables %.2f s; PDF %.2f s wall, runner %.2f s CPU, runner peak %ld MiB (largest run so far); "
                    "this process peak %.1f MiB; %d pages, %lld kB\n",
                    run.form, tables, wall, cpuSeconds(after) - cpuSeconds(before), after.ru_maxrss / 1024, raw::peakRssMiB(),
                    pages(pdf), QFileInfo(pdf).size() / 1024);
        std::fflush(stdout);
    }
    return 0;
}
