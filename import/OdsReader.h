#pragma once
#include "import/CellRow.h"
#include "import/ZipXml.h"

namespace import {

// OpenDocument spreadsheets (.ods) read with libzip and Qt's XML stream reader. Every table is a
// table of the source; the first row holding anything gives the column names; rows with no value
// are skipped. Numbers, percentages and currency read as numbers, booleans as 1/0, dates and times
// as spreadsheet day numbers (days since 1899-12-30), everything else as the cell's text.
// Repeated rows and columns are expanded only where they hold values.
class OdsReader : public SourceReader
{
public:
    bool open(const QString &path, QString *error) override;
    QStringList tables() const override { return m_tables; }
    bool selectTable(const QString &name, QString *error) override;
    QStringList columns() const override { return m_columns; }
    bool next() override;
    QString text(int column) const override { return m_row.text(column); }
    bool number(int column, double *value, QString *error) const override { return m_row.number(column, value, error); }
    bool isNull(int column) const override { return m_row.isNull(column); }
    QString errorText() const override { return m_error; }
    int cellCount() const override { return qMax<int>(m_row.size(), m_columns.size()); }
    qint64 sourceRow() const override { return m_rowNumber; }
    void setHeaderRow(bool names) override { m_headerRow = names; }

    // A repeated row holding values is given this many times at most.
    static constexpr qint64 MaxRowRepeat = 1 << 20;

private:
    bool fail(const QString &message, QString *error = nullptr);
    bool readRow();        // the next table-row element into m_pending; false at the table's end
    QString cellText();    // text paragraphs of the current cell, up to its end

    ZipPackage m_zip;
    std::unique_ptr<ZipXmlStream> m_content;
    QStringList m_tables;
    QStringList m_columns;
    CellRow m_row;
    CellRow m_pending;       // the row element last read
    qint64 m_pendingLeft = 0;  // times it is still to be given
    qint64 m_rowNumber = 0;
    int m_tableDepth = 0;
    bool m_headerRow = true;
    QString m_error;
};

} // namespace import
