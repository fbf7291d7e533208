// The price list exported to a workbook: a generated company's items in the print tables, then
// written with the built-in templates (standard with notes, dealer list with six columns).
//   bench_export [items] [groups]     (BENCH_EXPORT_KEEP=/dir/ keeps the workbooks there)
// Prints the time of building the tables and of each export, the memory before and at the peak,
// and the size of the workbook.

#include "CompanyGenerator.h"
#include "raw/RawSqlite.h"

#include "output/PriceListTables.h"
#include "output/WorkbookExport.h"
#include "pricelist/PriceListPrint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const CompanyShape shape = shapeFromArguments(app.arguments());
    // Generating also prints its own time; any failure has already been reported on standard
    // error.
    GeneratedCompany company(shape);
    if (!company.ok())
        return 1;
    Session &s = company.session();
    QElapsedTimer timer;

    // The folder comes from a macro; each run appends its template name and .xlsx.
    const QString templates = QStringLiteral(KVINDAL_PROGRAM_DIR "/RES/FRMRES/");
    struct Run { const char *label; const char *templ; bool dealer; };
    const Run runs[] = {{"standard with notes (_CENSKP)", "_CENSKP", false},
                        {"dealer, six columns with notes (_CEND6SKP)", "_CEND6SKP", true}};
    for (const Run &run : runs) {
        pricelist::PrintRequest request;
        request.settings = pricelist::PrintSettings::standard();
        // Every sheet is printed with groups shown, so the tables cover the whole generated
        // company.
        request.settings.sheetChoice = pricelist::SheetChoice::All;
        request.context.groupsShown = true;
        if (run.dealer) {
            request.settings.dealer = true;
            request.settings.basicWhenNoLevel = true;
            // Dealer columns alternate sources: even indexes take VO and odd ones the basic price,
            // and from index 3 on they include VAT. So column 1 is VO without VAT and column 4 is
            // the basic price with VAT.
            for (int i = 0; i < pricelist::kPrintColumns; ++i) {
                request.settings.columns[size_t(i)].source = i % 2 ? pricelist::kBasicPrice : QStringLiteral("VO");
                request.settings.columns[size_t(i)].sdph = i >= 3;
                request.settings.columns[size_t(i)].heading = QStringLiteral("Cena %1").arg(i + 1);
            }
        }
        // The peak is reset for each run so the second run's figure does not carry the first run's
        // peak; before is the resident memory at the start.
        raw::resetPeakMemory();
        const double before = raw::rssMiB();
        timer.restart();
        // CPU time is taken beside wall time, since on a busy machine it shows what the work
        // itself costs.
        double cpu = raw::cpuSeconds();
        const output::DotNetDataSet data = output::priceListDataSet(s, request, company.progress());
        const double buildSeconds = timer.nsecsElapsed() / 1e9;
        const double buildCpu = raw::cpuSeconds() - cpu;
        const double afterBuild = raw::rssMiB();
        qint64 items = 0;
        // Only the mtTiskZasoby table counts as items; without it the count stays 0.
        for (const output::DataTable &t : data.tables())
            if (t.name == QLatin1String("mtTiskZasoby"))
                items = t.rows.size();

        const QString out = company.filePath(QStringLiteral("cenik.xlsx"));
        timer.restart();
        cpu = raw::cpuSeconds();
        QString error;
        // The workbook is written from the template with the data set just built; on failure,
        // error receives the reason.
        const bool ok = output::exportWorkbook(templates + QLatin1String(run.templ) + QStringLiteral(".xlsx"), data, out,
                                               company.progress(), &error);
        const double seconds = timer.nsecsElapsed() / 1e9;
        cpu = raw::cpuSeconds() - cpu;
        if (!ok) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("%s: %lld items; print tables %.2f s (%.2f s CPU); workbook %.2f s (%.2f s CPU), %.1f MiB; "
                    "memory %.1f MiB before, %.1f MiB with the tables, peak %.1f MiB\n",
                    run.label, items, buildSeconds, buildCpu, seconds, cpu, QFileInfo(out).size() / 1048576.0, before,
                    afterBuild, raw::peakRssMiB());
        // The variable is put straight in front of the file name, so it must end with a slash, as
        // in /dir/.
        if (qEnvironmentVariableIsSet("BENCH_EXPORT_KEEP"))
            QFile::copy(out, qEnvironmentVariable("BENCH_EXPORT_KEEP") + QLatin1String(run.templ) + QStringLiteral(".xlsx"));
        // The workbook is removed after each run; only a copy under BENCH_EXPORT_KEEP stays.
        QFile::remove(out);
    }
    return 0;
}
