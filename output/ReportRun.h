#pragma once

// One run of the report runner: the two data files written into the temporary folder, the
// runner started from the program folder with an argument list (no shell) and waited for.
// The command line is in RunnerCommandLine.h.

#include "output/ReportCatalogue.h"
#include "output/ReportTables.h"
#include "output/RunnerCommandLine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct Session;

namespace output {

// What a run prints, by module and kind.
struct PrintSource
{
    int module = ModuleNabidky;
    qint64 offerId = 0;          // module 1, kind 1: the offer printed
    QList<qint64> offerIds;      // module 1, kind 2: the offers of the list, in list order
    QList<qint64> companyIds;    // module 4: the companies of the address list, in list order
    QString noteTitle;           // module 5
    QString noteText;
    // Modules 2, 3, 102, 103: the print tables built before the form opened (PriceListTables.h).
    std::shared_ptr<const DotNetDataSet> priceList;
};

// The report data of a source and a report kind; nullopt (message shown) when there is nothing
// to print.
std::optional<DotNetDataSet> reportDataSet(Session &s, const PrintSource &source, int kind);

// Prepares a run: checks the form file, writes the system data file and the report data file
// (both named by a new GUID in the temporary folder). Every file name is appended to `written`
// before it is written, so the caller can delete them later. nullopt (message shown) when the run
// cannot go on.
std::optional<RunFiles> prepareRun(Session &s, const PrintSource &source, const ReportRow &report, Operation op,
                                   const RunSettings &settings, QStringList &written);

QString runnerPath(const Session &s);
// A PDF file name to offer: the offer's number for an offer report, else the report's name.
QString suggestedPdfName(Session &s, const PrintSource &source, const ReportRow &report);

// How a run of the runner ended.
struct RunnerResult
{
    bool started = false;
    bool crashed = false;   // ended by a signal (a fault, or killed)
    int exitCode = -1;
    QString errorText;      // what the runner wrote to its error output (last part)
};

// Starts the runner and waits until it ends, calling whileWaiting every 10 ms. False (message
// shown) when it could not be started. exitCode receives the runner's exit code (-1 after a
// crash), result the whole outcome. The runner reports its failures to its error output here and
// leaves showing them to the program.
bool runReportRunner(Session &s, const RunFiles &files, const std::function<void()> &whileWaiting = {},
                     int *exitCode = nullptr, RunnerResult *result = nullptr);

// Why a run that was started did not do its work, empty when it did: the runner crashed or ended
// with an error, or a PDF export left no PDF.
QString runFailure(const Session &s, const RunnerResult &result, Operation op, const QString &exportFile = {});

// "Export" of the print form in export mode: checks the export file name and its folder (creating
// the folder on request), the template PRINT/<Soubor>.xlsx, asks before replacing an existing file,
// fills the template with the data and opens the result with openFile (the desktop's program for
// the type; a message when there is none). True when the workbook was written; every stop is
// explained through the prompter.
bool exportToWorkbook(Session &s, const ReportRow &report, const DotNetDataSet &data, const QString &exportFile,
                      const std::function<bool(const QString &)> &openFile);
inline const QString kPreviewOnlyWhenPrinting = QStringLiteral("Náhled je k dispozici pouze při tisku, nikoliv při exportu.");

// The ID of the offer with a document number, 0 when there is none.
qint64 offerIdByNumber(Session &s, const QString &doklad);
// A report as a PDF file without any window: true when the file was written; otherwise the reason
// was shown (an error through the prompter) and no partial file is left.
bool exportReportPdf(Session &s, const PrintSource &source, const ReportRow &report, const QString &pdfPath);
// An offer as a PDF file without any window (scripts, mass export): true when the file was written;
// otherwise the reason was shown (an error through the prompter).
bool exportOfferPdf(Session &s, qint64 offerId, const QString &pdfPath, const QString &soubor = QStringLiteral("_NABKSP"));

} // namespace output
