// Build-time tool: writes the built-in price-list workbook templates (_CENSK.xlsx ... _CEND6P.xlsx)
// into the given folder. The templates are ordinary workbooks with placeholder cells and marker
// rows (docs/spreadsheet-export.md); users copy and edit them in any spreadsheet program.
//
//   mkworkbooks <folder>

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

#include <xlsxwriter.h>

#include <cstdio>
#include <ctime>

namespace {

// One template layout: the file name without extension plus the switches that choose its columns
// and which optional rows it gets.
struct Variant
{
    const char *file;
    bool groups;    // sections over the sheets' groups
    bool note;      // a note row under each item
    bool comment;   // the note as the comment of the item's description
    int dealer;     // 0 standard; 4 or 6 price columns
};

// Fourteen layouts: the first seven have group sections and the last seven do not; note rows and
// item comments never appear together, and comments appear only in standard-price layouts.
const Variant kVariants[] = {
    {"_CENSK", true, false, false, 0},  {"_CENSKP", true, true, false, 0},
    {"_CENSKP2", true, false, true, 0}, {"_CEND4SK", true, false, false, 4},
    {"_CEND4SKP", true, true, false, 4}, {"_CEND6SK", true, false, false, 6},
    {"_CEND6SKP", true, true, false, 6}, {"_CEN", false, false, false, 0},
    {"_CENP", false, true, false, 0},   {"_CENP2", false, false, true, 0},
    {"_CEND4", false, false, false, 4}, {"_CEND4P", false, true, false, 4},
    {"_CEND6", false, false, false, 6}, {"_CEND6P", false, true, false, 6},
};

const char *kFont = "Arial";
// Colours are given as 0xRRGGBB values.
const lxw_color_t kHeadingFill = 0xDDE4EE;
const lxw_color_t kGroupFill = 0xF1F1F1;
const lxw_color_t kRule = 0x9AA5B4;

// Every format starts from this base of font, size and vertical centring; callers then add bold,
// fills and borders. Formats belong to the workbook and are released by workbook_close.
lxw_format *font(lxw_workbook *wb, double size)
{
    lxw_format *f = workbook_add_format(wb);
    format_set_font_name(f, kFont);
    format_set_font_size(f, size);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    return f;
}

bool write(const QString &folder, const Variant &v)
{
    // The output is the variant name plus ".xlsx" in the target folder, passed to the library as
    // UTF-8 bytes.
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(v.file) + QStringLiteral(".xlsx")).toUtf8();
    lxw_workbook *wb = workbook_new(path.constData());
    if (!wb)
        return false;
    // Zero-initialised so every property left unset stays null and is left out of the file.
    lxw_doc_properties props = {};
    props.title = const_cast<char *>("Ceník");
    props.comments = const_cast<char *>("Šablona exportu ceníku: buňky {{Tabulka.Sloupec}} a řádky {{#...}} / {{/...}} "
                                        "vyplní program. Řádky se značkami se do exportu nepíší.");
    props.created = 1704067200;  // fixed, so the build writes the same file every time
    workbook_set_properties(wb, &props);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Ceník");

    lxw_format *normal = font(wb, 10);
    lxw_format *title = font(wb, 16);
    format_set_bold(title);
    lxw_format *company = font(wb, 11);
    format_set_bold(company);
    lxw_format *small = font(wb, 9);
    lxw_format *marker = font(wb, 8);
    format_set_italic(marker);
    format_set_font_color(marker, 0x808080);
    // The text-column heading: bold, filled and ruled above and below, left at the default
    // alignment.
    lxw_format *heading = font(wb, 10);
    format_set_bold(heading);
    format_set_pattern(heading, LXW_PATTERN_SOLID);
    format_set_bg_color(heading, kHeadingFill);
    format_set_bottom(heading, LXW_BORDER_THIN);
    format_set_top(heading, LXW_BORDER_THIN);
    // Same as heading, but right-aligned and wrapped, for the price columns.
    lxw_format *headingNum = font(wb, 10);
    format_set_bold(headingNum);
    format_set_pattern(headingNum, LXW_PATTERN_SOLID);
    format_set_bg_color(headingNum, kHeadingFill);
    format_set_bottom(headingNum, LXW_BORDER_THIN);
    format_set_top(headingNum, LXW_BORDER_THIN);
    format_set_align(headingNum, LXW_ALIGN_RIGHT);
    format_set_text_wrap(headingNum);
    lxw_format *sheetName = font(wb, 13);
    format_set_bold(sheetName);
    format_set_align(sheetName, LXW_ALIGN_VERTICAL_BOTTOM);
    lxw_format *group = font(wb, 10);
    format_set_bold(group);
    format_set_pattern(group, LXW_PATTERN_SOLID);
    format_set_bg_color(group, kGroupFill);
    // Item text cells get a thin hairline rule underneath, in the same colour as the price cells.
    lxw_format *item = font(wb, 10);
    format_set_bottom(item, LXW_BORDER_HAIR);
    format_set_bottom_color(item, kRule);
    lxw_format *price = font(wb, 10);
    // A dealer column without a price for the item (0) stays empty, in print as well.
    format_set_num_format(price, v.dealer ? "#,##0.00;-#,##0.00;" : "#,##0.00");
    format_set_bottom(price, LXW_BORDER_HAIR);
    format_set_bottom_color(price, kRule);
    lxw_format *note = font(wb, 8);
    format_set_italic(note);
    format_set_text_wrap(note);
    format_set_align(note, LXW_ALIGN_VERTICAL_TOP);
    lxw_format *logo = font(wb, 10);
    format_set_align(logo, LXW_ALIGN_RIGHT);

    // Columns: catalogue, description and two prices; or description and the dealer's prices.
    QList<QByteArray> headings;
    QList<QByteArray> fields;
    double priceWidth = 14;
    // Standard layout: catalogue 16 wide, description 50 and two price columns 14 wide.
    if (v.dealer == 0) {
        worksheet_set_column(ws, 0, 0, 16, normal);
        worksheet_set_column(ws, 1, 1, 50, normal);
        worksheet_set_column(ws, 2, 3, priceWidth, normal);
        headings = {"Katalog", "Popis", "Cena bez DPH", "Cena s DPH"};
        fields = {"{{mtTiskZasoby.Katalog}}", "{{mtTiskZasoby.Popis}}", "{{mtTiskZasoby.PrCenaBDPH}}",
                  "{{mtTiskZasoby.PrCenaSDPH}}"};
    } else {
        // Dealer layouts narrow the columns as the price count grows: 46 plus four of 13, or 42
        // plus six of 11.5.
        priceWidth = v.dealer == 4 ? 13 : 11.5;
        worksheet_set_column(ws, 0, 0, v.dealer == 4 ? 46 : 42, normal);
        worksheet_set_column(ws, 1, lxw_col_t(v.dealer), priceWidth, normal);
        headings = {"Popis"};
        fields = {"{{mtTiskZasoby.Popis}}"};
        // Dealer price headings are placeholders too, filled from the header table's Nadpis1 to
        // NadpisN.
        for (int i = 1; i <= v.dealer; ++i) {
            headings.append(QStringLiteral("{{mtTiskHlavicka.Nadpis%1}}").arg(i).toUtf8());
            fields.append(QStringLiteral("{{mtTiskZasoby.Cena%1}}").arg(i).toUtf8());
        }
    }
    // The last column index is 3 in the standard layout, and 4 or 6 in the dealer layouts.
    const lxw_col_t last = lxw_col_t(fields.size() - 1);
    const int descCol = v.dealer == 0 ? 1 : 0;

    // Header: title, company, its address and contacts, the logo at the right.
    lxw_row_t r = 0;
    worksheet_set_row(ws, r, 24, nullptr);
    // The title spans every column but the last, which holds the logo cell across the four header
    // rows; in the standard layout the title covers A1:C1 and the logo D1:D4.
    worksheet_merge_range(ws, r, 0, r, last - 1, "{{mtTiskHlavicka.NadpisCen}}", title);
    worksheet_merge_range(ws, r, last, r + 3, last, "{{mtTiskHlavicka.Logo}}", logo);
    ++r;
    worksheet_merge_range(ws, r, 0, r, last - 1, "{{mtTiskHlavicka.DodNazev}}", company);
    ++r;
    worksheet_merge_range(ws, r, 0, r, last - 1,
                          "{{mtTiskHlavicka.DodUlice}}, {{mtTiskHlavicka.DodPSC}} {{mtTiskHlavicka.DodMisto}}", small);
    ++r;
    worksheet_merge_range(ws, r, 0, r, last - 1,
                          "IČO: {{mtTiskHlavicka.DodICO}}   DIČ: {{mtTiskHlavicka.DodDIC}}   "
                          "Tel.: {{mtTiskHlavicka.DodTel}}   {{mtTiskHlavicka.DodEmail}}   {{mtTiskHlavicka.DodWWW}}",
                          small);
    // Skips a blank row, so the headings land on the sixth row (index 5).
    r += 2;

    // Column headings, repeated on every printed page.
    const lxw_row_t headingRow = r;
    // Dealer heading rows are taller because their wrapped placeholder text may take two lines.
    worksheet_set_row(ws, r, v.dealer ? 27 : 18, nullptr);
    // The description column, and in the standard layout also the catalogue column, get the plain
    // heading; price columns get the right-aligned one.
    for (int c = 0; c < headings.size(); ++c)
        worksheet_write_string(ws, r, lxw_col_t(c), headings[c].constData(),
                               c == descCol || (v.dealer == 0 && c == 0) ? heading : headingNum);
    ++r;

    // Writes the marker in the first column of a short grey italic row and advances r; these rows
    // are left out of the export.
    auto markerRow = [&](const char *text) {
        worksheet_set_row(ws, r, 11, nullptr);
        worksheet_write_string(ws, r, 0, text, marker);
        ++r;
    };

    // The sections nest in this order: stores, store name, optional groups, items, optional note.
    // The closing markers below must mirror it in reverse order.
    markerRow("{{#mtTiskSklady}}");
    markerRow("{{#mtTiskSklady.Nazev}}");
    worksheet_set_row(ws, r, 24, nullptr);
    worksheet_merge_range(ws, r, 0, r, last, "{{mtTiskSklady.Nazev}}", sheetName);
    ++r;
    markerRow("{{/mtTiskSklady.Nazev}}");
    if (v.groups) {
        markerRow("{{#mtTiskSkupiny}}");
        worksheet_set_row(ws, r, 17, nullptr);
        worksheet_merge_range(ws, r, 0, r, last, "{{mtTiskSkupiny.Nazev}}", group);
        ++r;
    }
    markerRow("{{#mtTiskZasoby}}");
    // Columns up to the description use the text format; the columns after it use the price number
    // format.
    for (int c = 0; c < fields.size(); ++c)
        worksheet_write_string(ws, r, lxw_col_t(c), fields[c].constData(), c <= descCol ? item : price);
    // In the comment layout, the item's note goes into a comment on the description cell rather
    // than into a row of its own.
    if (v.comment) {
        lxw_comment_options opt = {};
        opt.author = const_cast<char *>("Kvindal");
        opt.width = 300;
        opt.height = 90;
        worksheet_write_comment_opt(ws, r, lxw_col_t(descCol), "{{mtTiskZasoby.Poznamka}}", &opt);
    }
    ++r;
    // In the note layout, the note fills a wrapped row from the description to the last column,
    // inside its own Poznamka section.
    if (v.note) {
        markerRow("{{#mtTiskZasoby.Poznamka}}");
        worksheet_merge_range(ws, r, lxw_col_t(descCol), r, last, "{{mtTiskZasoby.Poznamka}}", note);
        ++r;
        markerRow("{{/mtTiskZasoby.Poznamka}}");
    }
    markerRow("{{/mtTiskZasoby}}");
    if (v.groups)
        markerRow("{{/mtTiskSkupiny}}");
    markerRow("{{/mtTiskSklady}}");

    worksheet_set_paper(ws, 9);  // A4
    // Margins in inches: left, right, top and bottom.
    worksheet_set_margins(ws, 0.5, 0.5, 0.6, 0.7);
    // One page wide, and as many pages tall as the rows need (0).
    worksheet_fit_to_pages(ws, 1, 0);
    worksheet_repeat_rows(ws, headingRow, headingRow);
    // Freezes everything above the row below the headings, so the header and headings stay in view
    // while scrolling.
    worksheet_freeze_panes(ws, headingRow + 1, 0);
    // The footer puts the company name on the left and "Strana N z M" on the right, both in
    // 8-point type.
    worksheet_set_footer(ws, "&L&8{{mtTiskHlavicka.DodNazev}}&R&8Strana &P z &N");
    if (v.dealer)
        worksheet_hide_zero(ws);  // dealer columns without a price stay empty
    // Only now is the file written; any non-success result from closing counts as a failure.
    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkworkbooks <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "mkworkbooks: cannot create %s\n", argv[1]);
        return 1;
    }
    // Stops at the first variant that cannot be written, leaving the files already written in
    // place.
    for (const Variant &v : kVariants)
        if (!write(folder, v)) {
            std::fprintf(stderr, "mkworkbooks: cannot write %s.xlsx\n", v.file);
            return 1;
        }
    return 0;
}
