#include "efrprint/DataSetReader.h"

#include <QFile>
#include <QXmlStreamReader>

namespace efrprint {

namespace {

const QString kSchemaNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kMsdataNs = QStringLiteral("urn:schemas-microsoft-com:xml-msdata");

// The schema: a table is an xs:element without a type inside the data set's element; its
// columns are the typed xs:elements within.
void readSchema(QXmlStreamReader &r, DataSetData &ds)
{
    int depth = 0;
    DataTableData *current = nullptr;
    int tableDepth = -1;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (r.namespaceUri() != kSchemaNs || r.name() != QLatin1String("element"))
                continue;
            const QXmlStreamAttributes a = r.attributes();
            const QString name = a.value(QLatin1String("name")).toString();
            if (a.value(kMsdataNs, QLatin1String("IsDataSet")) == QLatin1String("true"))
                continue;
            if (a.hasAttribute(QLatin1String("type"))) {
                if (current) {
                    QString type = a.value(QLatin1String("type")).toString();
                    type = type.mid(type.indexOf(QLatin1Char(':')) + 1);
                    QString caption = a.value(kMsdataNs, QLatin1String("Caption")).toString();
                    current->columns.append({name, caption.isEmpty() ? name : caption, type});
                }
            } else {
                ds.tables.append(DataTableData{name, {}, {}});
                current = &ds.tables.last();
                tableDepth = depth;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            if (depth == tableDepth) {
                current = nullptr;
                tableDepth = -1;
            }
            if (--depth < 0)
                return;  // </xs:schema>
        }
    }
}

} // namespace

const DataTableData *DataSetData::table(const QString &name) const
{
    for (const DataTableData &t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

namespace {

std::optional<DataSetData> parse(QXmlStreamReader &r, QString *error)
{
    DataSetData ds;
    if (!r.readNextStartElement()) {
        if (error)
            *error = QStringLiteral("soubor neobsahuje žádná data");
        return std::nullopt;
    }
    ds.name = r.name().toString();
    while (r.readNextStartElement()) {
        if (r.namespaceUri() == kSchemaNs && r.name() == QLatin1String("schema")) {
            readSchema(r, ds);
            continue;
        }
        DataTableData *table = nullptr;
        for (DataTableData &t : ds.tables)
            if (t.name == r.name())
                table = &t;
        if (!table) {
            r.skipCurrentElement();
            continue;
        }
        QHash<QString, QString> row;
        while (r.readNextStartElement()) {
            const QString column = r.name().toString();
            row.insert(column, r.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        table->rows.append(row);
    }
    if (r.hasError()) {
        if (error)
            *error = QStringLiteral("%1 (řádek %2)").arg(r.errorString()).arg(r.lineNumber());
        return std::nullopt;
    }
    return ds;
}

} // namespace

std::optional<DataSetData> parseDataSet(const QByteArray &xml, QString *error)
{
    QXmlStreamReader r(xml);
    return parse(r, error);
}

std::optional<DataSetData> readDataSet(const QString &path, QString *error)
{
    // Read as it is parsed: a long report's file is never held whole beside its rows.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    QXmlStreamReader r(&f);
    return parse(r, error);
}

} // namespace efrprint
