/*
 * Turns a data set XML document into tables, columns, relations and rows with a streaming reader.
 * The root element gives the set's name, and an embedded xs:schema defines the tables, their typed
 * columns and the relations. Every other child of the root is one row of the table with the same
 * name. A row is kept only if its table was already defined by a schema read earlier in the
 * document; rows of unknown tables are skipped whole. parseDataSet and readDataSet differ only in
 * the source they give to the shared parse.
 */
#include "efrprint/DataSetReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <optional>

namespace efrprint {

namespace {

const QString kSchemaNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kMsdataNs = QStringLiteral("urn:schemas-microsoft-com:xml-msdata");

// The schema: a table is an xs:element without a type inside the data set's element; its
// columns are the typed xs:elements within.
// The table or column named by an xpath of a constraint (".//mtTiskZasoby", "Skupina").
QString xpathName(const QStringView xpath)
{
    QStringView v = xpath.trimmed();
    if (v.startsWith(QLatin1String(".//")))
        v = v.mid(3);
    // Strips a namespace prefix; without a colon indexOf gives -1 and mid(0) keeps the whole name,
    // e.g. "x:Skupina" gives "Skupina".
    return v.mid(v.indexOf(QLatin1Char(':')) + 1).toString();
}

void readSchema(QXmlStreamReader &r, DataSetData &ds)
{
    // depth counts elements opened inside the schema element; tableDepth is the depth of the table
    // being read, or -1 outside a table.
    int depth = 0;
    DataTableData *current = nullptr;
    int tableDepth = -1;
    // Unique constraints by name (table, column), and the relation being read.
    struct Key { QString table, column; };
    QHash<QString, Key> uniques;
    struct Pending { QString name, refer, table, column; bool keyref = false; };
    std::optional<Pending> constraint;
    QList<Pending> keyrefs;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (r.namespaceUri() == kSchemaNs && (r.name() == QLatin1String("unique") || r.name() == QLatin1String("keyref"))) {
                const QXmlStreamAttributes a = r.attributes();
                constraint = Pending{a.value(QLatin1String("name")).toString(), a.value(QLatin1String("refer")).toString(),
                                     {}, {}, r.name() == QLatin1String("keyref")};
                // The constraint's selector and field children complete it; it is filed only at
                // its end tag.
                continue;
            }
            if (constraint && r.namespaceUri() == kSchemaNs && r.name() == QLatin1String("selector")) {
                constraint->table = xpathName(r.attributes().value(QLatin1String("xpath")));
                continue;
            }
            if (constraint && r.namespaceUri() == kSchemaNs && r.name() == QLatin1String("field")) {
                constraint->column = xpathName(r.attributes().value(QLatin1String("xpath")));
                continue;
            }
            if (r.namespaceUri() != kSchemaNs || r.name() != QLatin1String("element"))
                continue;
            const QXmlStreamAttributes a = r.attributes();
            const QString name = a.value(QLatin1String("name")).toString();
            // Only the data set's own element is skipped; the reading continues inside it, so the
            // tables nested in it are found.
            if (a.value(kMsdataNs, QLatin1String("IsDataSet")) == QLatin1String("true"))
                continue;
            // A typed element outside a table is ignored. The type loses its prefix (xs:double
            // gives double), and an empty caption falls back to the name.
            if (a.hasAttribute(QLatin1String("type"))) {
                if (current) {
                    QString type = a.value(QLatin1String("type")).toString();
                    type = type.mid(type.indexOf(QLatin1Char(':')) + 1);
                    QString caption = a.value(kMsdataNs, QLatin1String("Caption")).toString();
                    current->columns.append({name, caption.isEmpty() ? name : caption, type});
                }
            } else {
                ds.tables.append(DataTableData{name, {}, {}});
                // current points into ds.tables; each append there is followed at once by
                // reassigning current, so it never refers to a moved table.
                current = &ds.tables.last();
                tableDepth = depth;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            if (constraint && r.namespaceUri() == kSchemaNs
                && (r.name() == QLatin1String("unique") || r.name() == QLatin1String("keyref"))) {
                if (constraint->keyref)
                    keyrefs.append(*constraint);
                else
                    uniques.insert(constraint->name, {constraint->table, constraint->column});
                constraint.reset();
            }
            // Compared before depth drops, this runs on the table element's own end tag, after
            // which typed elements are no longer its columns.
            if (depth == tableDepth) {
                current = nullptr;
                tableDepth = -1;
            }
            // The schema element was already open when readSchema started, so depth reaches -1 at
            // its end tag; parse then continues with the next sibling.
            if (--depth < 0)
                break;  // </xs:schema>
        }
    }
    // Relations are resolved after the whole schema, so a keyref may come before its unique. A
    // keyref is dropped when its unique is unknown, either table is missing, or both name the same
    // table.
    for (const Pending &k : std::as_const(keyrefs)) {
        const auto parent = uniques.constFind(k.refer);
        if (parent == uniques.cend() || !ds.table(parent->table) || !ds.table(k.table) || parent->table == k.table)
            continue;
        ds.relations.append({k.name, parent->table, parent->column, k.table, k.column});
    }
}

} // namespace

const DataTableData *DataSetData::table(const QString &name) const
{
    // Linear search; among duplicate names the first table wins.
    for (const DataTableData &t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

namespace {

std::optional<DataSetData> parse(QXmlStreamReader &r, QString *error)
{
    DataSetData ds;
    // The first start element is the root; input with no element at all fails here.
    if (!r.readNextStartElement()) {
        if (error)
            *error = QStringLiteral("soubor neobsahuje žádná data");
        return std::nullopt;
    }
    ds.name = r.name().toString();
    // readNextStartElement stops at the root's end tag or at an error; errors are checked once
    // after the loop.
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
            // Each child element is a column; IncludeChildElements takes the text of nested
            // elements instead of failing on them. A repeated column keeps its last value.
            row.insert(column, r.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        table->rows.append(row);
    }
    // An error anywhere, the schema included, discards everything read so far.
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
