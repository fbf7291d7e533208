/*
 * Carries a report from its data to its output. reportDataSet picks the data by module and kind,
 * and prepareRun checks the form and writes the system data file and the report data file into the
 * temporary folder. runReportRunner starts the external runner on those files and records how it
 * ended; runFailure turns that ending into a message. exportReportPdf chains these steps for a PDF
 * made without any window and then deletes the temporary files, while exportToWorkbook fills a
 * workbook template directly without the runner.
 */
#include "output/ReportRun.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/fs/Paths.h"
#include "output/OfferDocument.h"
#include "output/DefaultProgram.h"
#include "output/WorkbookExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace output {

// For module 1, kind 2 prints the list of offerIds, and any other kind prints the single offer,
// which must still exist. Price-list modules only hand back the set built beforehand. A missing
// set, like an unknown module, ends in the "not available" error.
std::optional<DotNetDataSet> reportDataSet(Session &s, const PrintSource &source, int kind)
{
    switch (source.module) {
    case ModuleNabidky:
        if (kind == KindSeznamNabidek)
            return offerListDataSet(s, source.offerIds);
        if (const std::optional<OfferDocument> d = buildOfferDocument(s, source.offerId))
            return offerDataSet(*d);
        s.prompter.warning(QStringLiteral(
            "Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně smazán jiným uživatelem."));
        return std::nullopt;
    case ModuleAdresar: return addressListDataSet(s, source.companyIds);
    case ModulePoznamky: return noteDataSet(source.noteTitle, source.noteText);
    case ModuleCenikSeSkupinami:
    case ModuleCenikBezSkupin:
    case ModuleCenikSeSkupinamiExport:
    case ModuleCenikBezSkupinExport:
        if (source.priceList)
            return *source.priceList;
        break;
    }
    s.prompter.error(QStringLiteral("Tato tisková sestava není k dispozici."));
    return std::nullopt;
}

std::optional<RunFiles> prepareRun(Session &s, const PrintSource &source, const ReportRow &report, Operation op,
                                   const RunSettings &settings, QStringList &written)
{
    // The form is always looked up with the default .frx extension, whatever the module.
    const QString form = formPath(s, report.Soubor);
    if (form.isEmpty() || !QFileInfo(form).isFile()) {
        QString text = QStringLiteral("Formulářový soubor ")
                       + (form.isEmpty() ? s.printFolder + report.Soubor + QStringLiteral(".frx") : form)
                       + QStringLiteral(" nebyl nalezen !");
        if (report.Original)
            text += QStringLiteral("\n\nProveďte reinstalaci programu.");
        s.prompter.warning(text);
        return std::nullopt;
    }
    // The progress window stays up for the rest of this function, while both data sets are built
    // and written.
    ProgressScope progress(s.progress, QStringLiteral("Probíhá příprava tiskové sestavy\nprosím čekejte..."));
    const RunFiles files{s.tempFolder + Database::newGuid(), s.tempFolder + Database::newGuid()};
    // The names go into written before any file exists, so a caller that deletes everything in
    // written also removes what a failed save left behind.
    written << files.systemData << files.reportData;
    const auto save = [&](DotNetDataSet &ds, const QString &path) {
        if (ds.save(path))
            return true;
        s.prompter.error(QStringLiteral("Při exportu do dočasného souboru ") + path + QStringLiteral(" došlo k chybě. ")
                         + ds.errorText());
        return false;
    };
    DotNetDataSet system = systemDataSet(op, form, settings);
    if (!save(system, files.systemData))
        return std::nullopt;
    // The report's TypSest chooses the data. When reportDataSet returns nothing it has already
    // shown why, so no second message is added.
    std::optional<DotNetDataSet> data = reportDataSet(s, source, report.TypSest);
    if (!data || !save(*data, files.reportData))
        return std::nullopt;
    return files;
}

QString runnerPath(const Session &s) { return s.programFolder + QStringLiteral("efrprint"); }

QString suggestedPdfName(Session &s, const PrintSource &source, const ReportRow &report)
{
    QString name = report.Nazev;
    if (source.module == ModuleNabidky && report.TypSest == KindNabidka) {
        const QString doklad = s.company.scalar(QStringLiteral("SELECT Doklad FROM Nabidky WHERE ID = :ID"),
                                                {{QStringLiteral("ID"), source.offerId}}).toString();
        if (!doklad.isEmpty())
            name = doklad;
    }
    // Slashes become dashes before the file-name part is taken, so an offer number such as 12/2
    // gives 12-2.pdf instead of being cut to 2.
    name = Paths::fileNamePart(name.trimmed().replace(QLatin1Char('/'), QLatin1Char('-')));
    return (name.isEmpty() ? QStringLiteral("sestava") : name) + QStringLiteral(".pdf");
}

bool runReportRunner(Session &s, const RunFiles &files, const std::function<void()> &whileWaiting, int *exitCode,
                     RunnerResult *result)
{
    QProcess p;
    // The runner gets an argument list with no shell in between. Only its standard output is
    // forwarded to this program's; its error output stays readable here.
    p.setProgram(runnerPath(s));
    p.setArguments(runnerArguments(files));
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EFRPRINT_CALLER_REPORTS"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start();
    RunnerResult r;
    // Waits without a time limit. When the start fails, result still receives started = false.
    if (!p.waitForStarted(-1)) {
        s.prompter.error(QStringLiteral("Při spouštění souboru ") + runnerPath(s) + QStringLiteral(" došlo k chybě."));
        if (result)
            *result = r;
        return false;
    }
    r.started = true;
    // The error output is read as it comes (a full pipe would stop the runner); its end is kept.
    constexpr qsizetype kKept = 16 * 1024;
    QByteArray errors;
    const auto readErrors = [&] {
        errors += p.readAllStandardError();
        if (errors.size() > kKept)
            errors = errors.right(kKept);
    };
    // Polling every 10 ms both drains the error pipe and lets whileWaiting run.
    while (p.state() != QProcess::NotRunning) {
        p.waitForFinished(10);
        readErrors();
        if (whileWaiting)
            whileWaiting();
    }
    // A last read collects what the runner wrote just before it ended.
    readErrors();
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    // After a crash the exit code is not reported; -1 is stored instead.
    r.exitCode = r.crashed ? -1 : p.exitCode();
    r.errorText = QString::fromUtf8(errors).trimmed();
    if (exitCode)
        *exitCode = r.exitCode;
    if (result)
        *result = r;
    return true;
}

QString runFailure(const Session &s, const RunnerResult &result, Operation op, const QString &exportFile)
{
    if (!result.started)
        return QStringLiteral("Při spouštění souboru ") + runnerPath(s) + QStringLiteral(" došlo k chybě.");
    // The runner's own words without its name; a crash leaves none, or only the system's.
    QStringList lines;
    // Only lines starting with "efrprint: " count, with those 10 characters cut off. For example,
    // "efrprint: form broken\nwarning" gives the reason "form broken".
    for (QString line : result.errorText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("efrprint: ")))
            lines << line.mid(10).trimmed();
    }
    const QString reason = lines.join(QLatin1Char('\n'));
    // The checks run in order: not started, crashed, a non-zero exit and, for a PDF export, a
    // missing or empty file. When the runner gave no reason, a general text with the exit code
    // takes its place.
    if (result.crashed)
        return QStringLiteral("Tiskový program ") + runnerPath(s)
               + QStringLiteral(" byl neočekávaně ukončen, sestava nebyla vytvořena.")
               + (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason);
    if (result.exitCode != 0)
        return QStringLiteral("Sestavu se nepodařilo vytvořit.\n\n")
               + (reason.isEmpty() ? QStringLiteral("Tiskový program skončil s chybou (kód %1).").arg(result.exitCode) : reason);
    if (op == Operation::PdfExport && (!QFileInfo(exportFile).isFile() || QFileInfo(exportFile).size() == 0))
        return QStringLiteral("Tiskový program nevytvořil soubor ") + exportFile + QLatin1Char('.');
    return {};
}

bool exportToWorkbook(Session &s, const ReportRow &report, const DotNetDataSet &data, const QString &exportFile,
                      const std::function<bool(const QString &)> &openFile)
{
    const QString file = exportFile.trimmed();
    if (file.isEmpty()) {
        s.prompter.warning(QStringLiteral("Musíte zadat název exportního souboru."));
        return false;
    }
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : file.left(slash);
    // The name needs a folder. "out.xlsx" has no slash and is refused, while "/out.xlsx" has its
    // slash at 0 and an empty folder, so it passes and the folder check is skipped.
    if (slash < 0 || (folder.isEmpty() && slash != 0)) {
        s.prompter.warning(QStringLiteral(
            "Musíte zadat název složky, do které se má soubor exportovat (pro výběr použijte tlačítko \"tři tečky\")."));
        return false;
    }
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        if (!s.prompter.question(QStringLiteral("Složka pro export \"") + folder + QStringLiteral("\" neexistuje. Chcete ji vytvořit?")))
            return false;
        if (!QDir().mkpath(folder)) {
            s.prompter.error(QStringLiteral("Chyba : nelze vytvořit adresář ") + folder);
            return false;
        }
    }
    // The template is always looked up with the extension of the export modules, .xlsx.
    const QString extension = reportExtension(ModuleCenikSeSkupinamiExport);
    const QString found = formPath(s, report.Soubor, extension);
    const QString templatePath = found.isEmpty() ? s.printFolder + report.Soubor + extension : found;
    if (found.isEmpty() || !QFileInfo(found).isFile()) {
        QString text = QStringLiteral("Převodní šablona - soubor \"") + templatePath + QStringLiteral("\" neexistuje.");
        if (report.Original)
            text += QStringLiteral("\n\nProveďte reinstalaci programu.");
        s.prompter.warning(text);
        return false;
    }
    // Absolute paths are compared, so a relative export name that points at the template is caught
    // too.
    if (QFileInfo(file).absoluteFilePath() == QFileInfo(templatePath).absoluteFilePath()) {
        // Replacing the template by its own export would lose the template.
        s.prompter.warning(QStringLiteral("Chyba: nelze přepsat výstupní soubor \"") + file
                           + QStringLiteral("\". Výstupní soubor nesmí být převodní šablonou."));
        return false;
    }
    if (QFileInfo::exists(file)) {
        if (!s.prompter.question(QStringLiteral("Soubor \"") + file + QStringLiteral("\" již existuje, chcete ho přepsat ?")))
            return false;
        // The old file is removed before exporting; if it is still there afterwards, the warning
        // asks whether another program has it open.
        QFile::remove(file);
        if (QFileInfo::exists(file)) {
            s.prompter.warning(QStringLiteral("Chyba: nelze přepsat výstupní soubor \"") + file
                               + QStringLiteral("\". Zkontrolujte, zda není používán jiným programem (např. zda není otevřen v MS "
                                                "Excel, apod.)."));
            return false;
        }
    }
    // The export shows its own working window ("Probíhá export sestavy...") with the share done.
    QString error;
    if (!exportWorkbook(templatePath, data, file, s.progress, &error)) {
        s.prompter.error(QStringLiteral("Při exportu sestavy došlo k následující chybě: \"") + error + QStringLiteral("\"."));
        return false;
    }
    // A failed open only shows information; the export still counts as written and true is
    // returned.
    if (openFile && !openFile(file))
        s.prompter.information(noProgramForWorkbookText(file));
    return true;
}

qint64 offerIdByNumber(Session &s, const QString &doklad)
{
    // When no row matches, the null value converts to 0.
    return s.company.scalar(QStringLiteral("SELECT ID FROM Nabidky WHERE Doklad = :Doklad"), {{QStringLiteral("Doklad"), doklad}})
        .toLongLong();
}

bool exportReportPdf(Session &s, const PrintSource &source, const ReportRow &report, const QString &pdfPath)
{
    RunSettings settings;
    settings.exportFile = QFileInfo(pdfPath).absoluteFilePath();
    // Removing any old file first keeps a previous export from passing runFailure's check that the
    // PDF exists and is not empty.
    QFile::remove(settings.exportFile);

    QStringList written;
    const std::optional<RunFiles> files = prepareRun(s, source, report, Operation::PdfExport, settings, written);
    bool ok = false;
    RunnerResult result;
    // When prepareRun or the start fails, it has already shown its message, and ok stays false.
    if (files && runReportRunner(s, *files, {}, nullptr, &result)) {
        const QString failure = runFailure(s, result, Operation::PdfExport, settings.exportFile);
        ok = failure.isEmpty();
        if (!ok) {
            QFile::remove(settings.exportFile);  // nothing half made stays behind
            s.prompter.error(failure);
        }
    }
    // The temporary files are deleted on every path, failures included, because written holds
    // every name handed out.
    for (const QString &f : written)
        QFile::remove(f);
    return ok;
}

bool exportOfferPdf(Session &s, qint64 offerId, const QString &pdfPath, const QString &soubor)
{
    // At first the report is built from the file name alone, marked Original when the name begins
    // with '_'. A case-insensitive match in module 1's catalogue replaces it, and the last match
    // wins.
    ReportRow report{soubor.startsWith(QLatin1Char('_')), soubor, soubor, QString(), KindNabidka};
    for (const ReportRow &r : reportCatalogue(s, ModuleNabidky))
        if (r.Soubor.compare(soubor, Qt::CaseInsensitive) == 0)
            report = r;
    PrintSource source;
    source.offerId = offerId;
    // offerIds is filled too, so a report of kind 2 prints a list of just this offer.
    source.offerIds = {offerId};
    return exportReportPdf(s, source, report, pdfPath);
}

} // namespace output
