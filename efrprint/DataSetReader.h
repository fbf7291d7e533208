#pragma once

// Reads a report data file in the .NET DataSet XML layout: the tables with their columns (name,
// caption, schema type) and the relations from the schema, then the rows, each value as the text
// of its element.

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace efrprint {

struct DataColumn
{
    QString name;
    QString caption;
    QString type;  // schema type without prefix: string, double, int, boolean, dateTime, base64Binary, ...
};

struct DataTableData
{
    QString name;
    QList<DataColumn> columns;
    QList<QHash<QString, QString>> rows;  // a column missing from a row is absent here
};

// A relation of the schema (xs:keyref referring to an xs:unique): the child rows of a parent row
// are those whose childColumn holds the parent's parentColumn value.
struct DataRelation
{
    QString name;
    QString parentTable, parentColumn;
    QString childTable, childColumn;
};

struct DataSetData
{
    QString name;
    QList<DataTableData> tables;
    QList<DataRelation> relations;

    const DataTableData *table(const QString &name) const;
};

// nullopt with the reason in error when the file cannot be read or is no data set.
std::optional<DataSetData> readDataSet(const QString &path, QString *error);
std::optional<DataSetData> parseDataSet(const QByteArray &xml, QString *error);

} // namespace efrprint
