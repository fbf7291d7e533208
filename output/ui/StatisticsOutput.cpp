/*
 * Builds the export, PDF and print actions of the offer statistics window and opens that window
 * with them. The workbook and PDF actions first ask for a target file through askFile and do
 * nothing when the user cancels. The workbook is then written directly with the company name and
 * currency symbol from the session settings, and the outcome is reported through the prompter. The
 * PDF goes through the report runner in its export mode. Print opens the runner's preview instead
 * of asking for a file.
 */
#include "output/ui/StatisticsOutput.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "output/StatisticsReport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace output {

namespace {

// Asks for a file; the suffix is added when the name has none. Empty when cancelled.
QString askFile(QWidget *parent, const QString &name, const QString &filter, const QString &suffix)
{
    QString file = QFileDialog::getSaveFileName(parent, QStringLiteral("Uložit do souboru"), QDir::home().filePath(name), filter);
    // A typed name such as "report" becomes "report.xlsx", while "report.txt" keeps its own
    // suffix, so the chosen filter does not force the format.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += suffix;
    return file;
}

} // namespace

StatisticsHooks statisticsHooks()
{
    StatisticsHooks hooks;
    hooks.exportWorkbook = [](Session &s, const offers::StatisticsReport &report, QWidget *parent) {
        const QString file = askFile(parent, QStringLiteral("statistika-nabidek.xlsx"),
                                     QStringLiteral("Sešity Excel (*.xlsx);;Všechny soubory (*)"), QStringLiteral(".xlsx"));
        if (file.isEmpty())
            return;
        QString error;
        if (!writeStatisticsWorkbook(report, s.settings.nazev, s.settings.symbolMeny, file, &error))
            s.prompter.error(error);
        else
            s.prompter.information(QStringLiteral("Tabulka byla uložena do souboru ") + QDir::toNativeSeparators(file)
                                   + QLatin1Char('.'));
    };
    hooks.exportPdf = [](Session &s, const offers::StatisticsReport &report, QWidget *parent) {
        const QString file = askFile(parent, QStringLiteral("statistika-nabidek.pdf"),
                                     QStringLiteral("Soubory PDF (*.pdf);;Všechny soubory (*)"), QStringLiteral(".pdf"));
        if (file.isEmpty())
            return;
        RunSettings settings;
        // The runner is given the absolute form of the chosen path, resolved against the current
        // directory if the dialog returned a relative one.
        settings.exportFile = QFileInfo(file).absoluteFilePath();
        runStatisticsReport(s, report, Operation::PdfExport, settings);
    };
    // The runner's preview, from which the report is printed on the printer chosen there.
    hooks.print = [](Session &s, const offers::StatisticsReport &report, QWidget *) {
        runStatisticsReport(s, report, Operation::Preview, RunSettings());
    };
    return hooks;
}

void openStatistics(Session &s, QWidget *parent) { openOfferStatistics(s, parent, statisticsHooks()); }

} // namespace output
