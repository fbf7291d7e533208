#pragma once
// Small source files written at test time: zip packages (.xlsx, .ods) and dBase tables, so that
// every fixture can be read back from the code that made it.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace sourcefiles {

using Entries = QList<QPair<QString, QByteArray>>;

bool writeZip(const QString &path, const Entries &entries);

// A workbook whose sheets hold the given sheetData XML (rows and cells as an .xlsx stores them).
// Shared strings, when given, are the <si> elements.
bool writeXlsx(const QString &path, const QList<QPair<QString, QByteArray>> &sheets, const QByteArray &sharedItems = {});

// A spreadsheet whose content.xml body holds the given table elements.
bool writeOds(const QString &path, const QByteArray &tables);

struct DbfField
{
    QByteArray name;
    char type;  // 'C', 'N', 'L', 'D'
    int width;
    int decimals;
};
// A dBase table with the language driver byte set and the records given as raw (already encoded)
// field values; records whose index is in deleted are marked deleted.
bool writeDbf(const QString &path, int languageDriver, const QList<DbfField> &fields, const QList<QList<QByteArray>> &records,
              const QList<int> &deleted = {});

} // namespace sourcefiles
