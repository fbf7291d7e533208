/*
 * Builds the offer-statistics report in two forms: a data set that a .frx form is run on by the
 * report runner, and a standalone .xlsx workbook written with libxlsxwriter. statisticsDataSet
 * turns a StatisticsReport into four tables: the header texts, the chart pictures, the column
 * titles and the per-month rows. runStatisticsReport finds the form through statisticsFormPath,
 * saves that data set and a system data set to temporary files, runs the runner and deletes the
 * files again. writeStatisticsWorkbook writes the same month rows as typed cells. Both outputs
 * take their columns from statisticsColumns and their rows from statisticsRow and
 * statisticsTotalRow, so the printed table and the sheet share one column order.
 */
#include "output/StatisticsReport.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/fs/Paths.h"
#include "output/ReportCatalogue.h"
#include "output/ReportRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace output {

using namespace offers;

namespace {

// Shorthand for a String column of the given width; a width of 0 is passed on unchanged, as for
// every column declared below without a width.
Column str(const QString &name, int width = 0) { return {name, ColumnType::String, width, {}}; }

// A cell of the per-month table as printed text.
QString cellText(const StatisticsColumn &c, const QVariant &v)
{
    // A Month value that is a QDate goes through monthLabel, and any other Month value is printed
    // through toString. Count gets no decimals and Money two. A Rate without a value (an invalid
    // QVariant) prints a dash instead of a percent. The return after the switch is reached only
    // for a kind not listed.
    switch (c.kind) {
    case StatisticsColumn::Month: return v.userType() == QMetaType::QDate ? monthLabel(v.toDate()) : v.toString();
    case StatisticsColumn::Count: return czechNumber(v.toDouble(), 0);
    case StatisticsColumn::Money: return czechNumber(v.toDouble(), 2);
    case StatisticsColumn::Rate: return v.isValid() ? czechPercent(v.toDouble()) : QStringLiteral("–");
    }
    return {};
}

} // namespace

// Every head field except SeZiskem is preformatted text, so the form only places strings. The
// optional summary figures fall back to the dash held in none.
DotNetDataSet statisticsDataSet(Session &s, const StatisticsReport &r)
{
    const OfferStatistics &st = r.statistics;
    // The settings' currency symbol, passed to each czechMoney call in the head row.
    const QString currency = s.settings.symbolMeny;
    const StatisticsSummary &sum = st.summary;
    const QString none = QStringLiteral("–");

    DataTable head;
    head.name = QStringLiteral("mtHlavStat");
    head.columns = {str(QStringLiteral("FaNazev"), 50), str(QStringLiteral("Uzivatel"), 50), str(QStringLiteral("Obdobi")),
                    str(QStringLiteral("Podminky")),    str(QStringLiteral("Pocet")),        str(QStringLiteral("Celkem")),
                    str(QStringLiteral("Prumer")),      str(QStringLiteral("Uspesnost")),    str(QStringLiteral("Doba")),
                    str(QStringLiteral("Zisk")),        {QStringLiteral("SeZiskem"), ColumnType::Boolean, 0, {}}};
    // Prumer is shown only for a nonzero count. acceptanceRate and averageDays are optional and
    // are dereferenced only when present, otherwise a dash. Zisk stays an empty string when profit
    // is hidden, and SeZiskem carries the same flag so the form can react to it.
    head.addRow({
        {QStringLiteral("FaNazev"), s.settings.nazev},
        {QStringLiteral("Uzivatel"), s.user.jmeno},
        {QStringLiteral("Obdobi"), r.period},
        {QStringLiteral("Podminky"), r.conditions},
        {QStringLiteral("Pocet"), czechNumber(sum.count, 0)},
        {QStringLiteral("Celkem"), czechMoney(sum.net, currency)},
        {QStringLiteral("Prumer"), sum.count ? czechMoney(sum.averageNet, currency) : none},
        {QStringLiteral("Uspesnost"), sum.acceptanceRate ? czechPercent(*sum.acceptanceRate) : none},
        {QStringLiteral("Doba"), sum.averageDays ? czechDays(*sum.averageDays) : none},
        {QStringLiteral("Zisk"), st.profitShown ? czechMoney(sum.profit, currency) : QString()},
        {QStringLiteral("SeZiskem"), st.profitShown},
    });

    // One row per chart, in the order of r.charts; Graf holds the PNG bytes.
    DataTable charts;
    charts.name = QStringLiteral("mtGrafy");
    charts.columns = {str(QStringLiteral("Nazev")), {QStringLiteral("Graf"), ColumnType::Picture, 0, {}},
                      str(QStringLiteral("BezDat")), {QStringLiteral("Zalomit"), ColumnType::Boolean, 0, {}}};
    // Two charts to a row: Zalomit ends the row after every second one.
    for (int i = 0; i < r.charts.size(); ++i) {
        const StatisticsChart &c = r.charts[i];
        // BezDat carries the chart's emptyText only when it has no picture. Zalomit is set for odd
        // indexes that are not the last chart: with 5 charts at i = 1 and 3, with 4 charts only at
        // i = 1, so no break follows the final chart.
        charts.addRow({{QStringLiteral("Nazev"), c.title},
                       {QStringLiteral("Graf"), c.png},
                       {QStringLiteral("BezDat"), c.png.isEmpty() ? c.emptyText : QString()},
                       {QStringLiteral("Zalomit"), i % 2 == 1 && i + 1 < r.charts.size()}});
    }

    // The table as printed texts, in the window's columns (Sloupec1 ...), with a heading row.
    const QList<StatisticsColumn> columns = statisticsColumns(st.profitShown);
    // Always 13 text columns S1 to S13, however many columns statisticsColumns returns; in each
    // row the columns past those in use stay unset.
    DataTable months;
    months.name = QStringLiteral("mtMesice");
    for (int i = 0; i < 13; ++i)
        months.columns << str(QStringLiteral("S%1").arg(i + 1));
    months.columns << Column{QStringLiteral("SeZiskem"), ColumnType::Boolean, 0, {}}
                   << Column{QStringLiteral("Souhrn"), ColumnType::Boolean, 0, {}};
    // Each row carries SeZiskem and Souhrn so the form can tell rows with profit columns and the
    // total row apart. values.value(i) yields an invalid QVariant for an index past the list, and
    // cellText then treats that cell as having no value.
    const auto add = [&](const QVariantList &values, bool total) {
        QVariantMap row{{QStringLiteral("SeZiskem"), st.profitShown}, {QStringLiteral("Souhrn"), total}};
        for (int i = 0; i < columns.size(); ++i)
            row.insert(QStringLiteral("S%1").arg(i + 1), cellText(columns[i], values.value(i)));
        months.addRow(row);
    };
    // The month rows in the order of st.months, then exactly one total row flagged with Souhrn.
    for (const MonthFigures &m : st.months)
        add(statisticsRow(m, st.profitShown), false);
    add(statisticsTotalRow(st), true);

    // One row of headings, numbered like mtMesice, so heading S<i> names the value in column S<i>
    // of every month row.
    DataTable titles;
    titles.name = QStringLiteral("mtSloupce");
    for (int i = 0; i < 13; ++i)
        titles.columns << str(QStringLiteral("S%1").arg(i + 1));
    QVariantMap titleRow;
    for (int i = 0; i < columns.size(); ++i)
        titleRow.insert(QStringLiteral("S%1").arg(i + 1), columns[i].title);
    titles.addRow(titleRow);

    DotNetDataSet ds(QStringLiteral("ReportDataset"));
    ds.addTable(head);
    ds.addTable(charts);
    ds.addTable(titles);
    ds.addTable(months);
    return ds;
}

// The form in the print folder, found through formPath, wins when it names an existing file.
// Otherwise the form is looked up under the program folder's RES/FRMRES with case-insensitive
// matching. The result may be empty or name a missing file, which runStatisticsReport checks.
QString statisticsFormPath(const Session &s)
{
    const QString inPrint = formPath(s, kStatisticsForm);
    if (!inPrint.isEmpty() && QFileInfo(inPrint).isFile())
        return inPrint;
    const QString forms = Paths::findNoCase(s.programFolder, QStringLiteral("RES/FRMRES"));
    return Paths::findNoCase(forms, kStatisticsForm + QStringLiteral(".frx"));
}

bool runStatisticsReport(Session &s, const StatisticsReport &report, Operation op, const RunSettings &settings)
{
    // Without a form the run stops before any file is written or deleted. The warning names the
    // print-folder path even when the lookup fell back to the program folder.
    const QString form = statisticsFormPath(s);
    if (form.isEmpty() || !QFileInfo(form).isFile()) {
        s.prompter.warning(QStringLiteral("Formulářový soubor ") + s.printFolder + kStatisticsForm
                           + QStringLiteral(".frx nebyl nalezen !\n\nProveďte reinstalaci programu."));
        return false;
    }
    // A PDF export removes any existing target first, so a file left from an earlier run cannot be
    // taken for this run's output.
    if (op == Operation::PdfExport)
        QFile::remove(settings.exportFile);
    QStringList written;
    bool ok = false;
    // Two fresh GUID-named files in the temp folder. They are listed in written so that the loop
    // at the end deletes them on every path, success included.
    const RunFiles files{s.tempFolder + Database::newGuid(), s.tempFolder + Database::newGuid()};
    written << files.systemData << files.reportData;
    bool prepared = false;
    {
        ProgressScope progress(s.progress, QStringLiteral("Probíhá příprava tiskové sestavy\nprosím čekejte..."));
        DotNetDataSet system = systemDataSet(op, form, settings);
        DotNetDataSet data = statisticsDataSet(s, report);
        // The && skips saving the report data when the system data fails. The message then appends
        // both error texts, and whichever data set did not fail adds its own text, which may be
        // empty.
        prepared = system.save(files.systemData) && data.save(files.reportData);
        if (!prepared)
            s.prompter.error(QStringLiteral("Při exportu do dočasného souboru ") + files.reportData
                             + QStringLiteral(" došlo k chybě. ") + system.errorText() + data.errorText());
    }
    RunnerResult result;
    // The runner starts only when both files were saved. runFailure turns its result into a
    // message, and an empty message counts as success.
    if (prepared && runReportRunner(s, files, {}, nullptr, &result)) {
        const QString failure = runFailure(s, result, op, settings.exportFile);
        ok = failure.isEmpty();
        if (!ok) {
            if (op == Operation::PdfExport)
                QFile::remove(settings.exportFile);  // nothing half made stays behind
            s.prompter.error(failure);
        }
    }
    // The temporary data files are removed whether the run succeeded, failed or never started.
    for (const QString &f : written)
        QFile::remove(f);
    return ok;
}

bool writeStatisticsWorkbook(const StatisticsReport &report, const QString &company, const QString &currency,
                             const QString &path, QString *error)
{
    const OfferStatistics &st = report.statistics;
    // Written beside the target and renamed into place: a failed export leaves the old file.
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    // The path in the file-system encoding, as the C library expects it.
    const QByteArray partName = QFile::encodeName(part);
    lxw_workbook *wb = workbook_new(partName.constData());
    // The error message names the final path, not the .part file.
    if (!wb) {
        if (error)
            *error = QStringLiteral("Soubor %1 nelze vytvořit.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // One worksheet. Each total-row format repeats bold and a thin top border beside its number
    // format, because a cell takes exactly one format.
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Statistika nabídek");
    lxw_format *title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_font_size(title, 14);
    lxw_format *heading = workbook_add_format(wb);
    format_set_bold(heading);
    format_set_text_wrap(heading);
    format_set_align(heading, LXW_ALIGN_CENTER);
    format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);
    format_set_bg_color(heading, 0x1F3A5A);
    format_set_font_color(heading, 0xFFFFFF);
    format_set_border(heading, LXW_BORDER_THIN);
    lxw_format *count = workbook_add_format(wb);
    format_set_num_format(count, "#,##0");
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    lxw_format *rate = workbook_add_format(wb);
    format_set_num_format(rate, "0.0%");
    lxw_format *total = workbook_add_format(wb);
    format_set_bold(total);
    format_set_top(total, LXW_BORDER_THIN);
    lxw_format *totalCount = workbook_add_format(wb);
    format_set_bold(totalCount);
    format_set_top(totalCount, LXW_BORDER_THIN);
    format_set_num_format(totalCount, "#,##0");
    lxw_format *totalMoney = workbook_add_format(wb);
    format_set_bold(totalMoney);
    format_set_top(totalMoney, LXW_BORDER_THIN);
    format_set_num_format(totalMoney, "#,##0.00");
    lxw_format *totalRate = workbook_add_format(wb);
    format_set_bold(totalRate);
    format_set_top(totalRate, LXW_BORDER_THIN);
    format_set_num_format(totalRate, "0.0%");

    // Converts the text to UTF-8 for the C API; a null format leaves the cell in the default
    // format.
    const auto text = [&](int r, int c, const QString &t, lxw_format *f) {
        worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), t.toUtf8().constData(), f);
    };
    text(0, 0, QStringLiteral("Statistika nabídek"), title);
    // With period P, conditions C and company F the subtitle reads "F · P, C"; empty conditions
    // drop ", C" and an empty company drops "F · ".
    QString sub = report.period;
    if (!report.conditions.isEmpty())
        sub += QStringLiteral(", ") + report.conditions;
    if (!company.isEmpty())
        sub = company + QStringLiteral(" · ") + sub;
    text(1, 0, sub, nullptr);
    // An empty currency falls back to Kč.
    text(2, 0, QStringLiteral("Částky bez DPH v %1").arg(currency.isEmpty() ? QStringLiteral("Kč") : currency), nullptr);

    const QList<StatisticsColumn> columns = statisticsColumns(st.profitShown);
    // The headings sit on row 4 (zero-based), below the three title lines and one empty row, and
    // the data starts on row 5.
    const int first = 4;
    for (int c = 0; c < columns.size(); ++c) {
        text(first, c, columns[c].title, heading);
        // Month and Money columns get width 16 and the others 11.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c),
                             columns[c].kind == StatisticsColumn::Month ? 16 : (columns[c].kind == StatisticsColumn::Money ? 16 : 11),
                             nullptr);
    }
    // A 30-point heading row leaves room for titles wrapped by the heading format.
    worksheet_set_row(ws, lxw_row_t(first), 30, nullptr);
    // The Month column is written as text and every other kind as a number with its own format. A
    // Rate without a value is left blank rather than written as 0, still bold and bordered in the
    // total row.
    const auto put = [&](int r, const QVariantList &values, bool isTotal) {
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant &v = values.value(c);
            switch (columns[c].kind) {
            case StatisticsColumn::Month:
                text(r, c, v.userType() == QMetaType::QDate ? monthLabel(v.toDate()) : v.toString(), isTotal ? total : nullptr);
                break;
            case StatisticsColumn::Count:
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), isTotal ? totalCount : count);
                break;
            case StatisticsColumn::Money:
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), isTotal ? totalMoney : money);
                break;
            case StatisticsColumn::Rate:
                if (v.isValid())
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), isTotal ? totalRate : rate);
                else
                    worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), isTotal ? total : nullptr);
                break;
            }
        }
    };
    // r ends on the row after the last month, where the total row goes.
    int r = first + 1;
    for (const MonthFigures &m : st.months)
        put(r++, statisticsRow(m, st.profitShown), false);
    put(r, statisticsTotalRow(st), true);
    // Freezes the panes below the headings and right of the first column, so the titles and month
    // labels stay visible while scrolling.
    worksheet_freeze_panes(ws, lxw_row_t(first + 1), 1);

    // workbook_close writes the file and frees wb in every case. On failure only the .part file is
    // removed, and the target is left untouched.
    const lxw_error closed = workbook_close(wb);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("Soubor %1 se nepodařilo zapsat (%2).")
                         .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(closed)));
        return false;
    }
    // QFile::rename does not overwrite an existing file, so the target is removed before the
    // rename.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("Soubor %1 se nepodařilo zapsat.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace output
