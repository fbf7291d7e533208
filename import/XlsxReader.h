#pragma once
#include "import/CellRow.h"
#include "import/ZipXml.h"

#include <QHash>

namespace import {

// Excel workbooks (.xlsx) read with libzip and Qt's XML stream reader: shared and inline strings,
// numbers, booleans (1/0) and dates as the numbers they are stored as. Every sheet is a table; its
// first row holding anything gives the column names; rows with no value at all are skipped. Sheets are read as a
// stream; each part of the package is limited in unpacked size (ZipPackage::entryLimit()).
class XlsxReader : public SourceReader
{
public:
    bool open(const QString &path, QString *error) override;
    QStringList tables() const override { return m_sheetNames; }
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

    // Shared strings kept in memory at most (characters); a package past it is refused.
    static constexpr qint64 MaxSharedChars = qint64(256) << 20;

private:
    bool fail(const QString &message, QString *error = nullptr);
    bool readRelationships(const QString &entry, QHash<QString, QString> *targets, QString *sharedStrings);
    bool readSharedStrings(const QString &entry);
    bool readRow(CellRow *row, qint64 *number);  // the next <row> of the sheet; false at the end

    ZipPackage m_zip;
    std::unique_ptr<ZipXmlStream> m_sheet;
    QStringList m_sheetNames;
    QStringList m_sheetEntries;
    QStringList m_shared;
    QStringList m_columns;
    CellRow m_row;
    qint64 m_rowNumber = 0;
    bool m_headerRow = true;
    QString m_error;
};

// Resolves a package-relative target against the folder of the part that names it.
QString resolvePackagePath(const QString &baseFolder, const QString &target);

} // namespace import
