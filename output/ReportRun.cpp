#include "output/ReportRun.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/fs/Paths.h"
#include "output/OfferDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace output {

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
    }
    s.prompter.error(QStringLiteral("Tato tisková sestava není k dispozici."));
    return std::nullopt;
}

std::optional<RunFiles> prepareRun(Session &s, const PrintSource &source, const ReportRow &report, Operation op,
                                   const RunSettings &settings, QStringList &written)
{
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
    ProgressScope progress(s.progress, QStringLiteral("Probíhá příprava tiskové sestavy\nprosím čekejte..."));
    const RunFiles files{s.tempFolder + Database::newGuid(), s.tempFolder + Database::newGuid()};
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
    name = Paths::fileNamePart(name.trimmed().replace(QLatin1Char('/'), QLatin1Char('-')));
    return (name.isEmpty() ? QStringLiteral("sestava") : name) + QStringLiteral(".pdf");
}

bool runReportRunner(Session &s, const RunFiles &files, const std::function<void()> &whileWaiting, int *exitCode)
{
    QProcess p;
    p.setProgram(runnerPath(s));
    p.setArguments(runnerArguments(files));
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted(-1)) {
        s.prompter.error(QStringLiteral("Při spouštění souboru ") + runnerPath(s) + QStringLiteral(" došlo k chybě."));
        return false;
    }
    while (p.state() != QProcess::NotRunning) {
        p.waitForFinished(10);
        if (whileWaiting)
            whileWaiting();
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return true;
}

qint64 offerIdByNumber(Session &s, const QString &doklad)
{
    return s.company.scalar(QStringLiteral("SELECT ID FROM Nabidky WHERE Doklad = :Doklad"), {{QStringLiteral("Doklad"), doklad}})
        .toLongLong();
}

bool exportOfferPdf(Session &s, qint64 offerId, const QString &pdfPath, const QString &soubor)
{
    ReportRow report{soubor.startsWith(QLatin1Char('_')), soubor, soubor, QString(), KindNabidka};
    for (const ReportRow &r : reportCatalogue(s, ModuleNabidky))
        if (r.Soubor.compare(soubor, Qt::CaseInsensitive) == 0)
            report = r;
    PrintSource source;
    source.offerId = offerId;
    source.offerIds = {offerId};
    RunSettings settings;
    settings.exportFile = QFileInfo(pdfPath).absoluteFilePath();
    QFile::remove(settings.exportFile);

    QStringList written;
    const std::optional<RunFiles> files = prepareRun(s, source, report, Operation::PdfExport, settings, written);
    int code = -1;
    const bool ok = files && runReportRunner(s, *files, {}, &code) && code == 0 && QFileInfo::exists(settings.exportFile);
    for (const QString &f : written)
        QFile::remove(f);
    return ok;
}

} // namespace output
