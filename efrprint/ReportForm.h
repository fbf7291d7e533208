#pragma once

// Report forms (.frx): HTML of Qt's rich-text subset with Mustache tags, in sections, after a
// page-setup line:
//
//   <!--page size=A4 orientation=portrait margins=15,12,15,12 font="DejaVu Sans" font-size=9 gap=3-->
//   <!--style-->   CSS shared by all sections (optional)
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

#include "efrprint/DataSetReader.h"

#include <QFont>
#include <QImage>
#include <QMap>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QUrl>

#include <optional>

class QPagedPaintDevice;
class QTextDocument;

namespace efrprint {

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
    QString style, header, footer, body;
    QMap<QString, QImage> images;  // by address

    // Header or footer with the page number and count.
    static QString withPage(const QString &html, int page, int pages);
    // A document laid out for a paint device (screen when null), with the pictures and style.
    void prepare(QTextDocument &doc, const QString &html, QPaintDevice *device) const;
};
std::optional<RenderedReport> renderReport(const FormTemplate &form, const DataSetData &data, QString *error);

// Paints pages from..to (1-based, clamped) on the device and returns the number of pages of the
// report; 0 with error when painting could not start.
int paintReport(const RenderedReport &report, QPagedPaintDevice &device, int from, int to, QString *error);

// Czech number forms.
QString numberText(double value, int decimals);  // grouped, fixed decimals
QString numberText(double value);                // grouped, up to 4 decimals, no trailing zeros
// Body of a rich text (Qt HTML) or escaped plain text with line breaks.
QString htmlFragment(const QString &text);

} // namespace efrprint
