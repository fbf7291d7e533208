#pragma once

// The tables of the accounting system Money that the document import reads (document list
// ObSezObj, document items ObPolObj, stock cards SkSezZas), behind one small record cursor.
// Money's own database engine does not exist here; two readers stand in for it:
//   - Dat: Money's own "<table>.dat" file when it is a dBase/FoxPro table (read by the import's
//     dBase reader);
//   - Csv: an exchange folder with "<table>.csv", semicolon-separated text whose first line holds
//     Money's field names (see docs/money-import.md).
// A table is read into memory when opened. Indexes are emulated by sorting on the index fields;
// a field compares as a number when both values read as numbers, else as text without regard to
// letter case.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace import::money {

enum class TableFormat { None, Dat, Csv };

// The cursor the import needs of a Money table.
class MoneyTable
{
public:
    virtual ~MoneyTable() = default;
    // The file read for a table path without extension ("…/ObSezObj" gives "…/ObSezObj.dat").
    virtual QString fileName(const QString &basePath) const = 0;
    // Reads the table; false with a Czech error text.
    virtual bool open(const QString &basePath, QString *error) = 0;
    virtual void close() = 0;
    virtual qint64 recordCount() const = 0;
    // The first record of the current order; false when there is none.
    virtual bool first() = 0;
    // The next record; false when the end is reached.
    virtual bool next() = 0;
    virtual bool eof() const = 0;
    virtual bool hasField(const QString &name) const = 0;
    // Fields the reader cannot deliver and reads as empty (memo fields of a dBase file).
    virtual QStringList unreadableFields() const { return {}; }
    // Values of the current record; a missing field or the end reads as empty.
    virtual QString text(const QString &field) const = 0;
    // Empty reads as 0; ok false for text that is no number.
    virtual double number(const QString &field, bool *ok = nullptr) const = 0;
    // "YYYY-MM-DD" or "D.M.YYYY"; empty or 0 is no date (an invalid one); ok false for other text.
    virtual QDate date(const QString &field, bool *ok = nullptr) const = 0;
    // Yes/no: 0, empty, F, N, False, Ne are no; any other number, T, Y, True, A, Ano are yes.
    virtual bool flag(const QString &field, bool *ok = nullptr) const = 0;
    // "Field1+Field2+...": the records in the order of these fields (file order among equals).
    // False when a field is missing; an empty name goes back to the file order.
    virtual bool setIndex(const QString &name) = 0;
    // The first record of the index whose leading fields equal the key values; false (at the end)
    // when there is none.
    virtual bool find(const QStringList &key) = 0;
};

// Whether two values of a key field are equal by the index's rule.
bool sameKeyValue(const QString &a, const QString &b);

// A table's file in a folder: "<table>.dat" first, then "<table>.csv"; the names are matched
// without regard to letter case. None (and path empty) when neither exists or the folder is empty.
struct TableFile
{
    TableFormat format = TableFormat::None;
    QString path;      // the file found
    QString basePath;  // folder + table name as given, without extension
};
TableFile locateTable(const QString &folder, const QString &table);

std::unique_ptr<MoneyTable> makeTable(TableFormat format);

} // namespace import::money
