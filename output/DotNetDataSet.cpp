/*
 * Writes tables as a .NET DataSet XML document: an inline XSD schema with the tables, unique
 * constraints and keyrefs, followed by one element per row. DataTable collects rows as value lists
 * in column order. DotNetDataSet holds the tables, the relations and the unique constraints it
 * generates for them. text() renders everything with valueText formatting each value by its column
 * type and escapeXml applied to every name and string, and save() writes the result as UTF-8.
 */
#include "output/DotNetDataSet.h"

#include "pricelist/PriceArithmetic.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

namespace output {

namespace {

// An invalid date, or a date equal to kZeroDate, is written as this value by dateText and by the
// DateTime branch.
const QString kZeroDateTime = QStringLiteral("0001-01-01T00:00:00");
const QDate kZeroDate(1899, 12, 30);

// A valid date is written without a time part, as yyyy-MM-dd.
QString dateText(const QDate &d)
{
    if (!d.isValid() || d == kZeroDate)
        return kZeroDateTime;
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Keys that match no column are ignored. Columns missing from values stay invalid QVariants, which
// valueText writes as that type's null form, for example 0 or an empty string. Each row is as long
// as the column list at the moment it is added.
void DataTable::addRow(const QVariantMap &values)
{
    QVariantList row(columns.size());
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int i = columnIndex(it.key());
        if (i >= 0)
            row[i] = it.value();
    }
    rows.append(row);
}

// Linear search that returns the first column with the name, or -1.
int DataTable::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name == name)
            return i;
    return -1;
}

// Example: a<b & "c" becomes a&lt;b &amp; &quot;c&quot;. Tab, CR and LF are kept as they are.
QString escapeXml(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case '\t': case '\r': case '\n': out += c; break;
        default:
            // Control characters are not allowed in XML 1.0: a space keeps the file well-formed.
            out += c.unicode() < 0x20 ? QChar(u' ') : c;
        }
    }
    return out;
}

// The return after the switch covers a value outside the enumerators.
QString schemaType(ColumnType type)
{
    switch (type) {
    case ColumnType::String:
    case ColumnType::Memo: return QStringLiteral("xs:string");
    case ColumnType::Short: return QStringLiteral("xs:short");
    case ColumnType::Int: return QStringLiteral("xs:int");
    case ColumnType::UShort: return QStringLiteral("xs:unsignedShort");
    case ColumnType::Boolean: return QStringLiteral("xs:boolean");
    case ColumnType::Float: return QStringLiteral("xs:double");
    case ColumnType::Currency: return QStringLiteral("xs:decimal");
    case ColumnType::Date:
    case ColumnType::Time:
    case ColumnType::DateTime: return QStringLiteral("xs:dateTime");
    case ColumnType::Picture: return QStringLiteral("xs:base64Binary");
    }
    return QStringLiteral("xs:string");
}

// Zero, including -0.0, returns "0" early. Examples: 0.25 gives "0.25", 1e20 gives "1e+20" and
// then "1E20", 1.5e-5 gives "1.5e-05" and then "1.5E-5", because toInt drops the sign "+" and the
// leading zeros of the exponent.
QString floatText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // Qt's 'g' is locale-independent and, like %g, switches to the exponent form below 1E-4 and
    // from 1E15 on; only the exponent is written differently ("1e+20" -> "1E20").
    QString t = QString::number(value, 'g', 15);
    const int e = t.indexOf(QLatin1Char('e'));
    if (e < 0)
        return t;
    const QString mantissa = t.left(e);
    const int exponent = t.mid(e + 1).toInt();
    return mantissa + QLatin1Char('E') + QString::number(exponent);
}

// QImage decodes any format it supports. The image is drawn onto a white RGB32 canvas, so
// transparent areas become white, and is saved as BMP. Empty input, undecodable data or a failed
// save give an empty array.
QByteArray bitmapOf(const QByteArray &picture)
{
    if (picture.isEmpty())
        return {};
    QImage image;
    if (!image.loadFromData(picture))
        return {};
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    if (!flat.save(&buffer, "BMP"))
        return {};
    return bmp;
}

std::optional<QString> valueText(const Column &column, const QVariant &value)
{
    // null covers both an invalid and a null QVariant.
    const bool null = !value.isValid() || value.isNull();
    switch (column.type) {
    case ColumnType::String: {
        const QString t = null ? QString() : value.toString();
        // The string is cut to width before escaping, so an entity is never split. Example: width
        // 3 and "a&bcd" keep "a&b", which is written as "a&amp;b". A width of 0 or less keeps the
        // whole text.
        return escapeXml(column.width > 0 ? t.left(column.width) : t);
    }
    case ColumnType::Memo: return escapeXml(null ? QString() : value.toString());
    case ColumnType::Short:
    case ColumnType::Int:
    // Every integer type is written through toLongLong; null gives 0.
    case ColumnType::UShort: return QString::number(null ? 0 : value.toLongLong());
    case ColumnType::Boolean: return (!null && value.toBool()) ? QStringLiteral("1") : QStringLiteral("0");
    case ColumnType::Float: return floatText(null ? 0 : value.toDouble());
    // Currency goes through pricing::Zaokrouhli with 4 before the same formatting as Float.
    case ColumnType::Currency: return floatText(null ? 0 : pricing::Zaokrouhli(4, value.toDouble()));
    case ColumnType::Date: return dateText(null ? QDate() : value.toDate());
    case ColumnType::Time:
        // A time gets the zero date as its prefix, for example 14:30 gives "0001-01-01T14:30:00".
        return null ? kZeroDateTime : QStringLiteral("0001-01-01T") + value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case ColumnType::DateTime: {
        const QDateTime dt = null ? QDateTime() : value.toDateTime();
        if (!dt.isValid() || dt.date() == kZeroDate)
            return kZeroDateTime;
        return dt.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    }
    case ColumnType::Picture: {
        const QByteArray bmp = null ? QByteArray() : bitmapOf(value.toByteArray());
        // nullopt makes text() leave out the element entirely instead of writing an empty one.
        if (bmp.isEmpty())
            return std::nullopt;
        return QString::fromLatin1(bmp.toBase64());
    }
    }
    return QString();
}

bool DotNetDataSet::addTable(const DataTable &table)
{
    // At most 255 tables are kept. Any further addTable returns false and the table is dropped.
    if (m_tables.size() >= 255)
        return false;
    m_tables.append(table);
    return true;
}

// Each parent table and column pair gets one unique constraint, which later relations on the same
// pair reuse. New constraints are named C1, C2 and so on from the count. Example: the first
// relation on T.ID creates C1, a second relation on T.ID reuses C1, and a relation on U.ID creates
// C2.
void DotNetDataSet::addRelation(const QString &name, const QString &parentTable, const QString &parentColumn,
                                const QString &childTable, const QString &childColumn)
{
    QString constraint;
    for (const Unique &u : m_uniques)
        if (u.table == parentTable && u.column == parentColumn)
            constraint = u.name;
    if (constraint.isEmpty()) {
        constraint = QStringLiteral("C%1").arg(m_uniques.size() + 1);
        m_uniques.append({constraint, parentTable, parentColumn});
    }
    m_relations.append({name, constraint, childTable, childColumn});
}

// Returns the first table with the name, or nullptr. The pointer points into m_tables, so a later
// addTable may invalidate it.
const DataTable *DotNetDataSet::table(const QString &name) const
{
    for (const DataTable &t : m_tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

// Each relation is joined with its constraint to report the parent table and column next to the
// child.
QList<DotNetDataSet::RelationInfo> DotNetDataSet::relations() const
{
    QList<RelationInfo> out;
    for (const Relation &r : m_relations)
        for (const Unique &u : m_uniques)
            if (u.name == r.constraint)
                out.append({r.name, u.table, u.column, r.childTable, r.childColumn});
    return out;
}

// The order is fixed: schema elements for all tables, then the xs:unique elements, then the
// xs:keyref elements, each keyref referring to a unique by name. The data rows follow, table by
// table. Lines are joined with CRLF and end with one.
QString DotNetDataSet::text() const
{
    QStringList l;
    const QString ds = escapeXml(m_name);
    l << QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>");
    l << QStringLiteral("<%1>").arg(ds);
    l << QStringLiteral("<xs:schema id=\"%1\" xmlns=\"\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                        "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">").arg(ds);
    l << QStringLiteral("<xs:element name=\"%1\" msdata:IsDataSet=\"true\" msdata:UseCurrentLocale=\"true\">").arg(ds);
    l << QStringLiteral("<xs:complexType>");
    l << QStringLiteral("<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">");
    for (const DataTable &t : m_tables) {
        l << QStringLiteral("<xs:element name=\"%1\">").arg(escapeXml(t.name));
        l << QStringLiteral("<xs:complexType>");
        l << QStringLiteral("<xs:sequence>");
        for (const Column &c : t.columns)
            l << QStringLiteral("<xs:element name=\"%1\" msdata:Caption=\"%2\" type=\"%3\" minOccurs=\"0\" />")
                     .arg(escapeXml(c.name), escapeXml(c.caption.isEmpty() ? c.name : c.caption), schemaType(c.type));
        l << QStringLiteral("</xs:sequence>");
        l << QStringLiteral("</xs:complexType>");
        l << QStringLiteral("</xs:element>");
    }
    l << QStringLiteral("</xs:choice>");
    l << QStringLiteral("</xs:complexType>");
    for (const Unique &u : m_uniques) {
        l << QStringLiteral("<xs:unique name=\"%1\">").arg(escapeXml(u.name));
        l << QStringLiteral("<xs:selector xpath=\".//%1\" />").arg(escapeXml(u.table));
        l << QStringLiteral("<xs:field xpath=\"%1\" />").arg(escapeXml(u.column));
        l << QStringLiteral("</xs:unique>");
    }
    for (const Relation &r : m_relations) {
        l << QStringLiteral("<xs:keyref name=\"%1\" refer=\"%2\">").arg(escapeXml(r.name), escapeXml(r.constraint));
        l << QStringLiteral("<xs:selector xpath=\".//%1\" />").arg(escapeXml(r.childTable));
        l << QStringLiteral("<xs:field xpath=\"%1\" />").arg(escapeXml(r.childColumn));
        l << QStringLiteral("</xs:keyref>");
    }
    l << QStringLiteral("</xs:element>");
    l << QStringLiteral("</xs:schema>");
    for (const DataTable &t : m_tables) {
        const QString tn = escapeXml(t.name);
        for (const QVariantList &row : t.rows) {
            l << QLatin1Char('<') + tn + QLatin1Char('>');
            for (int i = 0; i < t.columns.size(); ++i) {
                // A row shorter than the column list is treated as null in the missing columns.
                const std::optional<QString> v = valueText(t.columns[i], i < row.size() ? row[i] : QVariant());
                if (!v)
                    continue;
                const QString cn = escapeXml(t.columns[i].name);
                l << QLatin1Char('<') + cn + QLatin1Char('>') + *v + QLatin1String("</") + cn + QLatin1Char('>');
            }
            l << QLatin1String("</") + tn + QLatin1Char('>');
        }
    }
    l << QStringLiteral("</%1>").arg(ds);
    return l.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

// m_error is cleared on each call. QSaveFile replaces the target only on commit, so after a
// failure the existing file stays as it was and m_error holds the path and Qt's error text.
bool DotNetDataSet::save(const QString &path)
{
    m_error.clear();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text().toUtf8()) < 0 || !f.commit()) {
        m_error = QStringLiteral("Při ukládání souboru ") + path + QStringLiteral(" došlo k chybě. ") + f.errorString();
        return false;
    }
    return true;
}

} // namespace output
