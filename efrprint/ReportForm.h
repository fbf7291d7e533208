#pragma once

// Report forms (.frx): HTML of Qt's rich-text subset with Mustache tags, in sections, after a
// page-setup line:
//
//   <!--page size=A4 orientation=portrait margins=15,12,15,12 font="DejaVu Sans" font-size=9 gap=3-->
//   <!--style-->   CSS shared by all sections (optional)
//   <!--title-->   the document's title: PDF title, print job and preview window (optional; an
//                  offer is then named by its heading, number and customer)
//   <!--header-->  printed at the top of every page (optional)
//   <!--footer-->  printed at the bottom of every page (optional)
//   <!--body-->    the report; table rows in <thead> repeat on every page
//
// Margins and gap (between header/footer and body) are in millimetres; size is A3, A4, A5,
// Letter or Legal; orientation portrait or landscape. In header and footer {{page}} and {{pages}}
// give the page number and count.
//
// Data: every table of the report data file is a list of rows ({{#mtPolozkyNab}}...{{/mtPolozkyNab}});
// within a row every column is a field, with derived fields by type:
//   text       X (escaped), {{{X_html}}} (rich text as HTML, plain text with line breaks)
//   number     X (Czech form, up to 4 places), X_2 (two places), X_0 (whole)
//   date       X (d.M.yyyy, empty for no date)
//   picture    X (image address for <img src="{{X}}">, empty without picture)
//   boolean    X (true/false for sections)
//   any        X_nz (not zero, not empty, true); _i is the row number from 1.
// A text column Obrazek naming a picture file gives Obrazek_img as a picture column does.
// <table>_nz tells whether a table has rows.
// {{dnes}} is today's date.
//
// What a form and the texts in the data may contain, and the work a run may take, are capped
// (limits below): a report that would exceed a cap is refused with the reason, never half made.
// Pictures come only from the data (embedded pictures, item pictures named by the program) or
// embedded in a text as data: addresses; a text never makes the runner read a file or an address.
// A table row is never split between pages; header rows (<thead>) repeat on every page.

#include "efrprint/DataSetReader.h"

#include <QFont>
#include <QImage>
#include <QMap>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QTextDocument>
#include <QUrl>

#include <optional>

class QPagedPaintDevice;

namespace efrprint {

namespace limits {
inline constexpr qint64 kMaxFormBytes = 4 << 20;          // a form file
inline constexpr qint64 kMaxPictureBytes = 16 << 20;      // a picture, encoded
inline constexpr qint64 kMaxPicturePixels = 40'000'000;   // a picture, decoded
inline constexpr qsizetype kMaxRichTextChars = 4 << 20;   // a text of the data, as HTML
inline constexpr int kMaxRichTextNesting = 32;            // elements within elements of a text
inline constexpr int kMaxRichTextTableNesting = 3;        // tables within tables of a text
inline constexpr int kMaxFormNesting = 64;                // the same for a form
inline constexpr int kMaxFormTableNesting = 5;
inline constexpr int kMaxSectionDepth = 16;               // {{#...}} within {{#...}}
inline constexpr double kMaxTemplateWork = 20'000'000;    // tags filled, over all rows
inline constexpr double kMaxOutputBytes = 256.0 * 1024 * 1024;  // HTML a form may produce
inline constexpr int kMaxPages = 9999;
} // namespace limits

struct PageSetup
{
    QPageSize::PageSizeId size = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{15, 12, 15, 12};  // mm: left, top, right, bottom
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;                // points
    double gap = 3;                     // mm

    QPageLayout pageLayout() const;
    QFont font() const;
};

struct FormTemplate
{
    PageSetup page;
    QString style;
    QString title;
    QString header;
    QString footer;
    QString body;
};

// nullopt with the reason in error when the text is no form.
std::optional<FormTemplate> parseForm(const QString &text, QString *error);
std::optional<FormTemplate> readForm(const QString &path, QString *error);

// A form filled with the data: HTML per section and the pictures they show.
struct RenderedReport
{
    PageSetup page;
    QString title;  // plain text
    QString style, header, footer, body;
    QMap<QString, QImage> images;  // by address

    // Header or footer with the page number and count.
    static QString withPage(const QString &html, int page, int pages);
    // A document for a paint device (screen when null), with the pictures and style. Not laid out
    // yet (no width given): pictures that may not be shown are emptied first.
    void prepare(QTextDocument &doc, const QString &html, QPaintDevice *device) const;
};
// nullopt with the reason in error; dataFault tells whether the data (rather than the form) is at fault.
std::optional<RenderedReport> renderReport(const FormTemplate &form, const DataSetData &data, QString *error,
                                           bool *dataFault = nullptr);
// The title of a report without a title of its own: an offer's heading, number and customer.
QString documentTitle(const DataSetData &data);
// Why a piece of HTML may not be printed (too long, nested too deep), empty when it may.
QString richTextProblem(const QString &html, int maxDepth = limits::kMaxRichTextNesting,
                        int maxTables = limits::kMaxRichTextTableNesting);

// A picture embedded in a text as a data: address, under the caps; nothing for any other address.
QVariant embeddedResource(int type, const QUrl &name);

// The documents the runner lays out: resources come only from what the report registered.
class ReportDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

// Where the time of painting went (benchmarks).
struct PaintTimes
{
    qint64 layoutMs = 0;
    qint64 paintMs = 0;
};

// Paints pages from..to (1-based, clamped) on the device and returns the number of pages of the
// report; 0 with error when painting could not start.
int paintReport(const RenderedReport &report, QPagedPaintDevice &device, int from, int to, QString *error,
                PaintTimes *times = nullptr);

// Czech number forms.
QString numberText(double value, int decimals);  // grouped, fixed decimals
QString numberText(double value);                // grouped, up to 4 decimals, no trailing zeros
// Body of a rich text (Qt HTML) or escaped plain text with line breaks.
QString htmlFragment(const QString &text);

} // namespace efrprint
