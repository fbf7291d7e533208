#pragma once
#include "import/CellRow.h"

#include <vector>

namespace import {

struct AccessData;

// Access databases (.mdb, .accdb) through mdbtools' libmdb, read-only. The tables are the user
// tables of the file (system tables hidden). Numbers read as numbers, yes/no as 1/0, dates as
// "YYYY-MM-DD HH:MM:SS", long text up to 16 kB; binary and OLE fields read as empty.
class AccessReader : public SourceReader
{
public:
    AccessReader();
    ~AccessReader() override;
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
    qint64 rowCountHint() const override { return m_rowCount; }
    qint64 sourceRow() const override { return m_current; }

private:
    void close();
    void closeTable();
    bool fail(const QString &message, QString *error = nullptr);

    std::unique_ptr<AccessData> d;
    QString m_path;
    QStringList m_tables;
    QStringList m_columns;
    CellRow m_row;
    qint64 m_rowCount = -1;
    qint64 m_current = 0;
    QString m_error;
};

} // namespace import
