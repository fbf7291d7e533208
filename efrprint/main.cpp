// efrprint: the report runner. Started by the program with the paths of two data files,
//   efrprint "?SYSTEMDATA=<system data>?SYSTEMDATA" "?REPORTDATA=<report data>?REPORTDATA"
// it reads what to do from the system data (Info: OperationType, ReportFileName, PrinterName,
// PageRangeFrom, PageRangeTo, PageCopies, ExportFileName) and renders the form with the report
// data: PRINT to a printer, PREVIEW in a preview window, PDFEXPORT to a PDF file without any
// window, EDIT in the form editor. Without a display a PDF export runs on the offscreen platform.
// Exit code 0 on success, 1 when the run failed: the reason goes to stderr, and is shown in a
// message box too unless the caller reports it (EFRPRINT_CALLER_REPORTS=1, set by the program).

#include "core/QtTranslations.h"
#include "efrprint/DataSetReader.h"
#include "efrprint/FormEditor.h"
#include "efrprint/ReportForm.h"
#include "output/RunnerCommandLine.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include <cstdio>

using namespace efrprint;

namespace {

const QString kTitle = QStringLiteral("Tisk");

bool hasWindows() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

int fail(const QString &text)
{
    std::fprintf(stderr, "efrprint: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
    if (qApp && hasWindows() && qEnvironmentVariableIntValue("EFRPRINT_CALLER_REPORTS") != 1)
        QMessageBox::critical(nullptr, kTitle, text);
    return 1;
}


struct Info
{
    QString operation, form, printer, exportFile;
    int from = 1, to = 9999, copies = 1;
};

std::optional<Info> infoOf(const DataSetData &system)
{
    const DataTableData *t = system.table(QStringLiteral("Info"));
    if (!t || t->rows.isEmpty())
        return std::nullopt;
    const QHash<QString, QString> &r = t->rows.first();
    Info i;
    i.operation = r.value(QStringLiteral("OperationType")).trimmed().toUpper();
    i.form = r.value(QStringLiteral("ReportFileName"));
    i.printer = r.value(QStringLiteral("PrinterName"));
    i.exportFile = r.value(QStringLiteral("ExportFileName"));
    i.from = std::clamp(r.value(QStringLiteral("PageRangeFrom"), QStringLiteral("1")).toInt(), 1, 9999);
    i.to = std::clamp(r.value(QStringLiteral("PageRangeTo"), QStringLiteral("9999")).toInt(), 1, 9999);
    i.copies = std::clamp(r.value(QStringLiteral("PageCopies"), QStringLiteral("1")).toInt(), 1, 9999);
    return i;
}

QString titleOf(const RenderedReport &report, const Info &info)
{
    return report.title.isEmpty() ? QFileInfo(info.form).completeBaseName() : report.title;
}

int exportPdf(const RenderedReport &report, const Info &info)
{
    if (info.exportFile.isEmpty())
        return fail(QStringLiteral("Není zadán název souboru PDF."));
    QString error;
    {
        QPdfWriter writer(info.exportFile);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Kvindal"));
        writer.setTitle(titleOf(report, info));
        if (paintReport(report, writer, info.from, info.to, &error) == 0) {
            QFile::remove(info.exportFile);
            return fail(QStringLiteral("Soubor ") + info.exportFile + QStringLiteral(" nelze vytvořit: ") + error);
        }
    }
    if (!QFileInfo(info.exportFile).isFile() || QFileInfo(info.exportFile).size() == 0)
        return fail(QStringLiteral("Soubor ") + info.exportFile + QStringLiteral(" nelze vytvořit."));
    return 0;
}

int print(const RenderedReport &report, const Info &info)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!info.printer.isEmpty())
        printer.setPrinterName(info.printer);
    if (!printer.isValid() || printer.printerName().isEmpty())
        return fail(info.printer.isEmpty() ? QStringLiteral("Není k dispozici žádná tiskárna.")
                                           : QStringLiteral("Tiskárna ") + info.printer + QStringLiteral(" není k dispozici."));
    printer.setCopyCount(info.copies);
    printer.setDocName(titleOf(report, info));
    QString error;
    if (paintReport(report, printer, info.from, info.to, &error) == 0)
        return fail(QStringLiteral("Při tisku došlo k chybě: ") + error);
    return 0;
}

int preview(const RenderedReport &report, const Info &info)
{
    if (!hasWindows())
        return fail(QStringLiteral("Náhled nelze zobrazit bez grafického prostředí."));
    QPrinter printer(QPrinter::HighResolution);
    if (!info.printer.isEmpty())
        printer.setPrinterName(info.printer);
    printer.setPageLayout(report.page.pageLayout());
    QPrintPreviewDialog dialog(&printer);
    printer.setDocName(titleOf(report, info));
    dialog.setWindowTitle(titleOf(report, info));
    // As large as it may be, within the screen (a 1024x768 screen included).
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1000, 900);
    dialog.resize(std::min(1000, screen.width() * 9 / 10), std::min(900, screen.height() * 9 / 10));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&](QPrinter *p) { paintReport(report, *p, 1, 9999, nullptr); });
    dialog.exec();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const std::optional<output::RunFiles> files = output::parseRunnerArguments(arguments);

    // The system data decide whether a window is needed, so they are read before the application
    // starts: a PDF export without a display runs on the offscreen platform.
    QString error;
    std::optional<DataSetData> system;
    if (files)
        system = readDataSet(files->systemData, &error);
    const std::optional<Info> info = system ? infoOf(*system) : std::nullopt;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    installQtTranslations(app);
    if (!files)
        return fail(QStringLiteral("Použití: efrprint ?SYSTEMDATA=<soubor>?SYSTEMDATA ?REPORTDATA=<soubor>?REPORTDATA"));
    if (!system)
        return fail(QStringLiteral("Soubor ") + files->systemData + QStringLiteral(" nelze načíst: ") + error);
    if (!info)
        return fail(QStringLiteral("Soubor ") + files->systemData + QStringLiteral(" neobsahuje údaje o tisku."));
    std::optional<DataSetData> data = readDataSet(files->reportData, &error);
    if (!data)
        return fail(QStringLiteral("Soubor ") + files->reportData + QStringLiteral(" nelze načíst: ") + error);

    if (info->operation == QLatin1String("EDIT")) {
        if (!hasWindows())
            return fail(QStringLiteral("Editor formulářů nelze otevřít bez grafického prostředí."));
        FormEditor editor(info->form, *data);
        if (!editor.load(&error))
            return fail(QStringLiteral("Formulářový soubor ") + info->form + QStringLiteral(" nelze načíst: ") + error);
        editor.show();
        return app.exec();
    }

    const std::optional<FormTemplate> form = readForm(info->form, &error);
    if (!form)
        return fail(QStringLiteral("Formulářový soubor ") + info->form + QStringLiteral(" nelze načíst: ") + error);
    bool dataFault = false;
    const std::optional<RenderedReport> report = renderReport(*form, *data, &error, &dataFault);
    data.reset();  // the filled form holds all it needs; the layout of a long report needs the memory
    if (!report)
        return fail(dataFault ? QStringLiteral("Sestavu nelze vytvořit, ") + error + QLatin1Char('.')
                              : QStringLiteral("Formulářový soubor ") + info->form + QStringLiteral(" nelze použít: ") + error);

    if (info->operation == QLatin1String("PDFEXPORT"))
        return exportPdf(*report, *info);
    if (info->operation == QLatin1String("PRINT"))
        return print(*report, *info);
    if (info->operation == QLatin1String("PREVIEW"))
        return preview(*report, *info);
    return fail(QStringLiteral("Neznámá operace ") + info->operation + QLatin1Char('.'));
}
