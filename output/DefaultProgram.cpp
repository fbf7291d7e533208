/*
 * Opens files with the desktop's default program. It asks xdg-mime whether the file's MIME type
 * has an associated program and then starts xdg-open detached. The two wrappers turn a failure
 * into a Czech message through the Prompter: a warning for a template, an information for an
 * exported workbook.
 */
#include "output/DefaultProgram.h"

#include "core/Prompter.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace output {

OpenResult openWithDefaultProgram(const QString &path)
{
    const QString open = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (open.isEmpty())
        return OpenResult::NoProgram;
    // An absolute path: a file name beginning with "-" is never read as an option.
    const QString file = QFileInfo(path).absoluteFilePath();
    // The check is skipped when xdg-mime is not installed, and xdg-open is tried directly.
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!mime.isEmpty()) {
        // QMimeDatabase determines the type from the file's name and content.
        const QString type = QMimeDatabase().mimeTypeForFile(file).name();
        QProcess query;
        query.start(mime, {QStringLiteral("query"), QStringLiteral("default"), type});
        // Only a normal exit within 10 s with empty output, whatever the exit code, counts as "no
        // program". A timeout, a crash or a failure to start the query leaves the decision to
        // xdg-open.
        if (query.waitForFinished(10000) && query.exitStatus() == QProcess::NormalExit
            && QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().isEmpty())
            return OpenResult::NoProgram;
    }
    // startDetached reports only whether xdg-open could be started; its later exit is not awaited.
    return QProcess::startDetached(open, {file}) ? OpenResult::Opened : OpenResult::NoProgram;
}

QString noSpreadsheetProgramText()
{
    return QStringLiteral("Se soubory XLSX není asociován žádný program - pravděpodobně nemáte nainstalovaný "
                          "tabulkový procesor (např. LibreOffice Calc).");
}

QString noProgramForWorkbookText(const QString &file)
{
    return QStringLiteral("Se souborem \"") + file
         + QStringLiteral("\" není asociován žádný program - pravděpodobně nemáte nainstalovaný tabulkový procesor, "
                          "resp. program, který dokáže *.XLSX soubory zobrazit (LibreOffice Calc, Gnumeric, apod.).")
         + QStringLiteral("Chcete-li si výsledný soubor prohlédnout, musíte mít takový program nainstalovaný.");
}

bool editWorkbookTemplate(const QString &templatePath, Prompter &prompter)
{
    if (openWithDefaultProgram(templatePath) == OpenResult::Opened)
        return true;
    prompter.warning(noSpreadsheetProgramText());
    return false;
}

bool showExportedWorkbook(const QString &file, Prompter &prompter)
{
    if (openWithDefaultProgram(file) == OpenResult::Opened)
        return true;
    prompter.information(noProgramForWorkbookText(file));
    return false;
}

} // namespace output
