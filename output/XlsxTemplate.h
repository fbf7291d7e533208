#pragma once

// Reader of a workbook template (.xlsx): the cells with their texts, numbers and formulas, the
// cell formats, column widths, row heights, merged cells, cell comments and the page set-up of
// every worksheet -- what the export needs to write the same layout again with libxlsxwriter.
// Read with libzip and QXmlStreamReader. Templates lie in the shared print folder, so the reader
// trusts nothing: parts are read with a size cap, cell positions are checked against the limits
// of the format, and a damaged file gives a Czech message instead of a half-read template.

#include <QList>
#include <QString>

namespace output::xlsx {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

struct Color
{
    bool set = false;
    unsigned rgb = 0;  // 0xRRGGBB
};

struct Font
{
    QString name;
    double size = 0;
    bool bold = false, italic = false, strike = false;
    int underline = 0;  // 0 none, 1 single, 2 double, 3 single accounting, 4 double accounting
    int script = 0;     // 0 none, 1 superscript, 2 subscript
    Color color;
};

struct BorderSide
{
    int style = 0;  // libxlsxwriter's border index, 0 none
    Color color;
};

// One cell format (an entry of cellXfs), resolved: its number format, font, fill and border.
struct CellStyle
{
    int numFmtId = 0;
    QString numFmtCode;  // set for custom formats (id 164 and more, or any id with a code)
    Font font;
    int pattern = 0;     // libxlsxwriter's pattern index, 0 none
    Color fg, bg;
    BorderSide left, right, top, bottom;
    int hAlign = 0;      // libxlsxwriter's alignment values, 0 none
    int vAlign = 0;
    bool wrap = false, shrink = false;
    int indent = 0;
    int rotation = 0;    // degrees -90..90, or 270 for stacked text
    bool locked = true, hidden = false;
};

enum class CellKind { Empty, Number, Text, Boolean, Formula };

struct Cell
{
    int col = 0;
    CellKind kind = CellKind::Empty;
    QString text;        // Text; Formula: the formula without "="
    double number = 0;   // Number, Boolean (0/1); Formula: the cached value when numeric
    int style = 0;       // index into Workbook::styles
    QString comment;     // the cell comment's text, empty when none
    QString commentAuthor;
};

struct Row
{
    double height = -1;  // points; -1: the default height
    bool hidden = false;
    int style = -1;      // row format, -1 none
    QList<Cell> cells;   // ordered by column
};

struct ColumnRange
{
    int first = 0, last = 0;  // 0-based, inclusive
    double width = -1;        // in characters as a spreadsheet program shows it; -1 default
    bool hidden = false;
    int style = -1;
};

struct Merge
{
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
};

struct PageSetup
{
    bool landscape = false;
    int paperSize = 0;  // 0 printer default, 9 A4
    int scale = 0;      // percent, 0 none
    bool fitToPage = false;
    int fitWidth = 1, fitHeight = 1;
    bool hasMargins = false;
    double left = 0.7, right = 0.7, top = 0.75, bottom = 0.75, headerMargin = 0.3, footerMargin = 0.3;
    bool centerHorizontally = false, centerVertically = false;
    bool printGridLines = false;
    QString header, footer;  // the odd-page header and footer in the format's own code
    int repeatFirstRow = -1, repeatLastRow = -1;  // print titles, 0-based
};

struct Sheet
{
    QString name;
    bool hidden = false;
    QList<Row> rows;  // every row from the first up to the last used one; missing ones empty
    QList<ColumnRange> columns;
    QList<Merge> merges;
    PageSetup page;
    bool showGridLines = true;
    bool showZeros = true;
    int zoom = 0;
    int freezeRow = 0, freezeCol = 0;  // rows and columns above / left of a frozen pane
    double defaultRowHeight = -1;
    Color tabColor;
};

struct Workbook
{
    QList<CellStyle> styles;  // never empty: style 0 is the default
    QList<Sheet> sheets;
};

// Reads the template; false and a Czech reason in *error when it cannot.
bool readWorkbook(const QString &path, Workbook &out, QString *error);

// "B12" -> row 11, column 1; false when the text is no cell reference within the limits.
bool parseCellRef(QStringView ref, int &row, int &col);

} // namespace output::xlsx
