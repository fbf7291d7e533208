#pragma once

// Export of print tables to a spreadsheet workbook (.xlsx). A template is an ordinary workbook
// that a user edits in any spreadsheet program; its cells name the values to fill in, and marker
// rows say which rows repeat for every row of a table (docs/spreadsheet-export.md has the whole
// syntax):
//
//   {{mtTiskHlavicka.NadpisCen}}    a value; a cell that holds only this takes the value's type
//   {{#mtTiskZasoby}} ... {{/mtTiskZasoby}}      rows repeated for every row of the table (the
//                                   child rows of the enclosing table's row where the data set
//                                   relates the two tables)
//   {{#mtTiskZasoby.Poznamka}} ... {{/...}}      rows written only when the value is not empty
//   {{^mtTiskZasoby.Poznamka}} ... {{/...}}      rows written only when it is empty
//
// The template's cell formats, column widths, row heights, merged cells, comments (with
// placeholders filled) and page set-up are written again with libxlsxwriter. Numbers go out as
// numbers in the template cell's number format; texts always as texts, so a value beginning
// with "=" never becomes a formula.

#include <QString>

class Progress;

namespace output {

class DotNetDataSet;

// The working window's message while a workbook is written.
QString workbookExportMessage();

// Fills the template with the data set and writes the workbook to outPath. The file appears only
// when the whole workbook was written (it is written to a temporary name beside it and renamed),
// so a failure or a cancel leaves an existing file untouched and no partial one. Shows the
// cancellable working window with workbookExportMessage() and its percentage. False and a Czech
// reason (a phrase without a final full stop) in *error on failure; "export byl přerušen" when
// cancelled.
bool exportWorkbook(const QString &templatePath, const output::DotNetDataSet &data, const QString &outPath,
                    Progress &progress, QString *error);

} // namespace output
