#pragma once
#include "import/CellRow.h"

#include <QStringDecoder>

namespace import {

// dBase tables (.dbf) through shapelib. The table is the file itself, named by the file name
// without folder and extension. Text is decoded by the code page the header's language driver byte
// names (200 windows-1250, 100 CP852, anything else windows-1250). Deleted records are skipped;
// numeric fields read as numbers, logical ones as 1/0, dates as "YYYY-MM-DD"; memo fields (kept in
// a separate file) read as empty.
class DbfReader : public SourceReader
{
public:
    ~DbfReader() override;
    bool open(const QString &path, QString *error) override;
    QStringList tables() const override;
    bool selectTable(const QString &name, QString *error) override;
    QStringList columns() const override { return m_columns; }
    bool next() override;
    QString text(int column) const override { return m_row.text(column); }
    bool number(int column, double *value, QString *error) const override;
    bool isNull(int column) const override { return m_row.isNull(column); }
    QString errorText() const override { return m_error; }
    int cellCount() const override { return qMax<int>(m_row.size(), m_columns.size()); }
    qint64 rowCountHint() const override { return m_records; }
    qint64 sourceRow() const override { return m_current + 1; }

    // The dBase type letter of a field ('C', 'N', 'M', ...); 0 for a column the table has not.
    char fieldType(int column) const { return column >= 0 && column < m_types.size() ? m_types.at(column) : 0; }

    // The code page a language driver byte stands for.
    static QByteArray codecForLanguageDriver(int driver);
    static QString tableName(const QString &path);

private:
    void close();
    bool fail(const QString &message, QString *error = nullptr);

    void *m_dbf = nullptr;  // DBFHandle
    QString m_path;
    QStringDecoder m_decoder;
    QStringList m_columns;
    QByteArray m_types;
    CellRow m_row;
    QVector<bool> m_badNumber;  // numeric fields whose text is no number
    int m_records = 0;
    qint64 m_current = -1;  // zero-based record index
    bool m_selected = false;
    QString m_error;
};

} // namespace import
