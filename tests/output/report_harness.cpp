// Writes a report of the demonstration company to a PDF file, for looking at the built-in forms:
//   report_harness <offer ID | list | addresses | note> <form> <file.pdf> [logo picture]
// The forms are taken from the source tree, so an edited form shows without a build.
#include "OutputFixture.h"
#include "output/ReportRun.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "report_harness <offer ID | list | addresses | note> <form> <file.pdf> [logo]\n");
        return 2;
    }
    OutputFixture f(QStringLiteral(KVINDAL_SOURCE_DIR "/res/RES/FRMRES"));
    if (!f.opened)
        return 1;
    Session &s = f.s();
    if (args.size() > 4) {
        QFile logo(args[4]);
        if (logo.open(QIODevice::ReadOnly))
            s.settings.logo = logo.readAll();
    }
    const auto all = [&](const QString &table) {
        QList<qint64> ids;
        QSqlQuery q = s.company.query(QStringLiteral("SELECT ID FROM ") + table + QStringLiteral(" ORDER BY ID"));
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    };
    output::PrintSource source;
    const QString what = args[1];
    if (what == QLatin1String("list")) {
        source.offerIds = all(QStringLiteral("Nabidky"));
    } else if (what == QLatin1String("addresses")) {
        source.module = output::ModuleAdresar;
        source.companyIds = all(QStringLiteral("Adresar"));
    } else if (what == QLatin1String("note")) {
        source.module = output::ModulePoznamky;
        source.noteTitle = QStringLiteral("Porada v pondělí");
        source.noteText = QStringLiteral("<p>Projít <b>rozpracované nabídky</b> a domluvit termíny montáží.</p><ul><li>Hotel Skalní brána</li><li>Pekárna U Krupičků</li></ul>");
    } else {
        source.offerId = what.toLongLong();
    }
    output::ReportRow report{true, args[2], args[2], {}, what == QLatin1String("list") ? 2 : 1};
    output::RunSettings settings;
    settings.exportFile = QFileInfo(args[3]).absoluteFilePath();
    QStringList written;
    const auto files = output::prepareRun(s, source, report, output::Operation::PdfExport, settings, written);
    int code = -1;
    const bool ok = files && output::runReportRunner(s, *files, {}, &code) && code == 0;
    for (const QString &m : f.t.prompter.texts())
        std::fprintf(stderr, "%s\n", qUtf8Printable(m));
    return ok ? 0 : 1;
}
