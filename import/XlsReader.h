#pragma once
#include "import/CellRow.h"

namespace import {

// Excel 97-2003 workbooks (.xls) through FreeXL. Every sheet is a table; its first row holds the
// column names; rows with no value at all are skipped. Dates and times read as FreeXL writes
// them ("2024-01-31", "2024-01-31 12:00:00").
class XlsReader : public SourceReader
{
public:
    ~XlsReader() override;
    bool open(const QString &path, QString *error) override;
    QStringList tables() const override { return m_sheets; }
    bool selectTable(const QString &name, QString *error) override;
    QStringList columns() const override { return m_columns; }
    bool next() override;
    QString text(int column) const override { return m_row.text(column); }
    bool number(int column, double *value, QString *error) const override { return m_row.number(column, value, error); }
    bool isNull(int column) const override { return m_row.isNull(column); }
    QString errorText() const override { return m_error; }
    int cellCount() const override { return qMax<int>(m_row.size(), m_columns.size()); }
    qint64 rowCountHint() const override { return m_rows; }
    qint64 sourceRow() const override { return m_current + 1; }
    void setHeaderRow(bool names) override { m_headerRow = names; }

private:
    void close();
    bool readRow(unsigned int row, CellRow *cells);
    bool fail(const QString &message, QString *error = nullptr);

    const void *m_handle = nullptr;
    QString m_path;
    QStringList m_sheets;
    QStringList m_columns;
    CellRow m_row;
    unsigned int m_rows = 0;
    unsigned short m_cols = 0;
    qint64 m_current = -1;  // zero-based sheet row of the current row
    bool m_selected = false;
    bool m_headerRow = true;
    QString m_error;
};

} // namespace import
