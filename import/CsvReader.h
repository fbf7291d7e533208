#pragma once
#include "import/SourceReader.h"

#include <QFile>
#include <QStringDecoder>
#include <QVector>

namespace import {

// Semicolon-separated text. The first line holds the column names: split at ";", a name both
// starting and ending with a double quote loses the quotes, and the list ends at the first empty
// name. Data lines use the same delimiter; a field in double quotes may hold ";", line breaks and
// doubled quotes. The file is read as UTF-8 (with or without a byte order mark) when it is valid
// UTF-8 throughout, otherwise as windows-1250. The one table is the file itself.
class CsvReader : public SourceReader
{
public:
    bool open(const QString &path, QString *error) override;
    QStringList tables() const override;
    bool selectTable(const QString &name, QString *error) override;
    QStringList columns() const override { return m_columns; }
    bool next() override;
    QString text(int column) const override;
    bool number(int column, double *value, QString *error) const override;
    bool isNull(int column) const override;
    QString errorText() const override { return m_error; }
    int cellCount() const override { return qMax<int>(m_cells.size(), m_columns.size()); }
    qint64 sourceRow() const override { return m_rowLine; }
    void setHeaderRow(bool names) override { m_headerRow = names; }

    // The table name a text file is known by: the file name with every "." replaced by "#".
    static QString tableName(const QString &path);
    // True when the bytes are UTF-8 (a byte order mark allowed); used to choose the encoding.
    static bool isUtf8(QIODevice &device);
    // Longest record accepted; a runaway quoted field stops the read instead of eating memory.
    static constexpr qint64 MaxRecordBytes = 16 * 1024 * 1024;

private:
    bool readLine(QString *line);
    bool fail(const QString &message, QString *error = nullptr);

    QString m_path;
    QFile m_file;
    QStringDecoder m_decoder;
    bool m_utf8 = true;
    QStringList m_columns;
    QVector<QString> m_cells;
    QVector<bool> m_nulls;
    qint64 m_line = 0;      // lines read so far
    qint64 m_rowLine = -1;  // first line of the current row
    bool m_selected = false;
    bool m_headerRow = true;
    QString m_error;
};

} // namespace import
