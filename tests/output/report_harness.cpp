// Shows the reports of the demonstration company, for looking at the forms and windows by hand:
//   report_harness pdf <what> <form> <file.pdf> [logo]   the report as a PDF file
//   report_harness preview|edit <what> <form> [logo]     the runner's preview or form editor
//   report_harness tisk <what>                           the print form "Tisk"
//   report_harness xml offers|addresses                  the window "Export do XML"
//   report_harness mail <offer ID>                       the send dialog "Odeslat e-mail"
//   report_harness stats <file.pdf>                       "Statistika nabídek" of the last two years as PDF
// <what> is an offer ID, "list", "addresses" or "note". Forms are taken from the source tree, so
// an edited form shows without a build.
#include "OutputFixture.h"
#include "offers/ui/OfferStatisticsWindow.h"
#include "output/ReportRun.h"
#include "output/StatisticsReport.h"
#include "output/OfferMail.h"
#include "output/ui/PrintDialog.h"
#include "output/ui/XmlExportDialog.h"
#include "output/ui/SendMailDialog.h"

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
    const QString mode = args.value(1);
    if (args.size() < 3 || (mode != QLatin1String("tisk") && mode != QLatin1String("xml") && mode != QLatin1String("mail") && mode != QLatin1String("stats") && args.size() < 4)) {
        std::fprintf(stderr, "report_harness pdf|preview|edit|tisk|xml|mail <offer ID | list | addresses | note> [form] [file.pdf] [logo]\n");
        return 2;
    }
    OutputFixture f(QStringLiteral(KVINDAL_SOURCE_DIR "/res/RES/FRMRES"));
    if (!f.opened)
        return 1;
    Session &s = f.s();
    if (mode == QLatin1String("stats")) {
        OfferStatisticsWindow window(s);
        offers::StatisticsFilter filter = window.filter();
        filter.period = offers::StatisticsPeriod::Months;
        filter.monthFrom = QDate::currentDate().addMonths(-23);
        filter.monthTo = QDate::currentDate();
        window.setFilter(filter);
        output::RunSettings settings;
        settings.exportFile = QFileInfo(args.value(2)).absoluteFilePath();
        return output::runStatisticsReport(s, window.report(), output::Operation::PdfExport, settings) ? 0 : 1;
    }
    const QString logo = args.value(mode == QLatin1String("pdf") ? 5 : 4);
    QFile logoFile(logo);
    if (!logo.isEmpty() && logoFile.open(QIODevice::ReadOnly))
        s.settings.logo = logoFile.readAll();
    const auto all = [&](const QString &table) {
        QList<qint64> ids;
        QSqlQuery q = s.company.query(QStringLiteral("SELECT ID FROM ") + table + QStringLiteral(" ORDER BY ID"));
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    };
    output::PrintSource source;
    const QString what = args[2];
    source.offerIds = all(QStringLiteral("Nabidky"));
    if (what == QLatin1String("addresses")) {
        source.module = output::ModuleAdresar;
        source.companyIds = all(QStringLiteral("Adresar"));
    } else if (what == QLatin1String("note")) {
        source.module = output::ModulePoznamky;
        source.noteTitle = QStringLiteral("Porada v pondělí");
        source.noteText = QStringLiteral("<p>Projít <b>rozpracované nabídky</b> a domluvit termíny montáží.</p>"
                                         "<ul><li>Hotel Skalní brána</li><li>Pekárna U Krupičků</li></ul>");
    } else if (what != QLatin1String("list")) {
        source.offerId = what.toLongLong();
    }

    if (mode == QLatin1String("xml")) {
        // Not modal, so a screenshot without compositing shows it.
        output::XmlExportDialog d(s, what == QLatin1String("addresses") ? output::XmlKind::Addresses : output::XmlKind::Offers,
                                  what == QLatin1String("addresses") ? source.companyIds : source.offerIds);
        d.show();
        return app.exec();
    }
    if (mode == QLatin1String("tisk")) {
        output::PrintDialog form(s, source);
        form.exec();
        return 0;
    }
    if (mode == QLatin1String("mail")) {
        // Shown without a modal loop, so screenshots of it are not black.
        output::SendMailDialog dialog(s.prompter, output::customerMailAddress(s, source.offerId));
        dialog.show();
        return app.exec();
    }
    output::ReportRow report{true, args[3], args[3], {}, what == QLatin1String("list") ? 2 : 1};
    output::RunSettings settings;
    output::Operation op = output::Operation::Preview;
    if (mode == QLatin1String("pdf")) {
        op = output::Operation::PdfExport;
        settings.exportFile = QFileInfo(args.value(4)).absoluteFilePath();
    } else if (mode == QLatin1String("edit")) {
        op = output::Operation::Edit;
    }
    QStringList written;
    const auto files = output::prepareRun(s, source, report, op, settings, written);
    int code = -1;
    const bool ok = files && output::runReportRunner(s, *files, {}, &code) && code == 0;
    for (const QString &m : f.t.prompter.texts())
        std::fprintf(stderr, "%s\n", qUtf8Printable(m));
    return ok ? 0 : 1;
}
