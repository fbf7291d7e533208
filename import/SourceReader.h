#pragma once
#include <QString>
#include <QStringList>
#include <memory>

// Import sources: a reader per kind of supplier file, all behind one row cursor. A table is always
// chosen by its exact name through the reader; no source is ever reached through SQL text.
namespace import {

// In the order of the source-kind list.
enum class SourceKind { Xls, Dbf, Text, Access, Xlsx, Ods };

class SourceReader
{
public:
    virtual ~SourceReader() = default;
    // Opens the file read-only. False with a Czech error text when it cannot be read.
    virtual bool open(const QString &path, QString *error) = 0;
    // Sheets or tables of the open file; one (the file itself) for dBase and text files.
    virtual QStringList tables() const = 0;
    // Chooses a table by its exact name and puts the cursor before its first row.
    virtual bool selectTable(const QString &name, QString *error) = 0;
    // Column names of the selected table in source order.
    virtual QStringList columns() const = 0;
    // Advances to the next row; false at the end or on an error (see errorText()).
    virtual bool next() = 0;
    // The cell as text; empty for a column the row does not have.
    virtual QString text(int column) const = 0;
    // The cell as a number by the rule of readNumber() below; an empty cell reads as 0.
    virtual bool number(int column, double *value, QString *error) const = 0;
    virtual bool isNull(int column) const = 0;
    // The last error, in Czech; empty when none.
    virtual QString errorText() const = 0;
    // Number of data rows when the source knows it (for progress); -1 when unknown.
    virtual qint64 rowCountHint() const { return -1; }
    // Where the current row is in the source as a user sees it (sheet row, line or record number,
    // counted from 1, a header row included); -1 when unknown.
    virtual qint64 sourceRow() const { return -1; }
    // Whether the first row of a sheet or text file holds the column names (the default). Without
    // names every row is data and columns() is empty; cells are reached by number. Takes effect at
    // the next selectTable(); dBase and Access tables always have names.
    virtual void setHeaderRow(bool names) { Q_UNUSED(names); }
    // Cells of the current row that may hold a value (at least the number of columns).
    virtual int cellCount() const { return int(columns().size()); }
};

// The reader of a kind. Spreadsheets of Excel 97-2003 and Access databases are read by a helper
// process (see IsolatedReader.h), the other kinds in the program itself.
std::unique_ptr<SourceReader> makeReader(SourceKind kind);
// The reader of a kind in this process whatever the kind: for the helper and the fuzz targets.
std::unique_ptr<SourceReader> makeDirectReader(SourceKind kind);
// The kind for a file suffix (without the dot, any case); ok false for an unknown suffix.
SourceKind kindForSuffix(const QString &suffix, bool *ok);
// The Czech names of the source-kind list.
QString kindName(SourceKind kind);
// Every kind in the order of the source-kind list.
QList<SourceKind> allKinds();

// Reads a number written as text: an optional sign, then digits either in the Czech form (groups
// of three separated by spaces, decimal comma: "1 234,5") or in the plain form with a decimal point
// ("1234.5"). Surrounding spaces are ignored; anything else is refused with a Czech message.
bool readNumber(const QString &text, double *value, QString *error = nullptr);
// A number as cell text: the shortest form that reads back to the same value, decimal point, no
// grouping, whole numbers without decimals.
QString numberText(double value);

} // namespace import
