#pragma once

// Writer of the report data files handed to the report runner: the .NET DataSet XML layout, one
// schema with captions, unique constraints and relations followed by the rows of every table.
// The text is built line by line exactly as the runner's forms expect it (CR LF between lines,
// no indentation, UTF-8 without a byte-order mark).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace output {

enum class ColumnType {
    String,    // text, cut to the column's width
    Memo,
    Short,     // 16-bit integer
    Int,       // 32-bit, auto-increment and 64-bit integers
    UShort,
    Boolean,
    Float,
    Currency,  // fixed point, 4 decimals
    Date,
    Time,
    DateTime,
    Picture,   // picture file bytes; written as a Windows bitmap in Base64
};

struct Column
{
    QString name;
    ColumnType type = ColumnType::String;
    int width = 0;    // String: longer texts are cut; 0 = no limit
    QString caption;  // empty: the name
};

// A snapshot of one table: its columns in order and its rows, each value in column order. A
// null QVariant is written as the type's empty value.
struct DataTable
{
    QString name;
    QList<Column> columns;
    QList<QVariantList> rows;

    // Appends a row from values by column name; names that are no column are ignored.
    void addRow(const QVariantMap &values);
    int columnIndex(const QString &name) const;
};

class DotNetDataSet
{
public:
    explicit DotNetDataSet(const QString &name) : m_name(name) {}

    // At most 255 tables, as the runner reads them.
    bool addTable(const DataTable &table);
    // Reuses the unique constraint on (parent table, parent column) or creates one named "C" + n.
    void addRelation(const QString &name, const QString &parentTable, const QString &parentColumn,
                     const QString &childTable, const QString &childColumn);

    QString name() const { return m_name; }
    const QList<DataTable> &tables() const { return m_tables; }
    const DataTable *table(const QString &name) const;

    // A relation as added: the child rows of a parent row are those whose child column equals the
    // parent's column.
    struct RelationInfo { QString name, parentTable, parentColumn, childTable, childColumn; };
    QList<RelationInfo> relations() const;
    QString text() const;
    // Writes the text; on failure errorText() says why.
    bool save(const QString &path);
    QString errorText() const { return m_error; }

private:
    struct Unique { QString name, table, column; };
    struct Relation { QString name, constraint, childTable, childColumn; };

    QString m_name;
    QList<DataTable> m_tables;
    QList<Unique> m_uniques;
    QList<Relation> m_relations;
    QString m_error;
};

// Value texts and escaping, as written into the file.
QString escapeXml(const QString &text);
QString schemaType(ColumnType type);
QString floatText(double value);
// The element's text; nullopt for an empty picture, whose element is left out.
std::optional<QString> valueText(const Column &column, const QVariant &value);
// A picture file's bytes as a Windows bitmap (transparent parts on white); empty when the bytes
// hold no readable picture.
QByteArray bitmapOf(const QByteArray &picture);

} // namespace output
