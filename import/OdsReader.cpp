/*
 * Reads the spreadsheet XML of an OpenDocument package as a stream and hands it out row by row.
 * open() scans the content once to list the table names. selectTable() reopens the stream and
 * walks to the chosen table by position, and it can take the first row holding values as the
 * column names. next() calls readRow(), which parses one table-row element into m_pending and its
 * repeat count, and next() then gives that row again until the count runs out. m_content,
 * m_tableDepth, m_pending, m_pendingLeft, m_rowNumber and m_error are shared by these steps, so
 * open() must come before selectTable(), and selectTable() before next().
 */
#include "import/OdsReader.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace import {

namespace {
const QString kTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kContent = QStringLiteral("content.xml");

// Both the namespace and the local name must match, so an element of another namespace with the
// same local name is not taken.
bool isTableElement(QXmlStreamReader &x, QLatin1String name)
{
    return x.namespaceUri() == kTableNs && x.name() == name;
}

// A missing, non-numeric, zero or negative attribute gives 1. For example "3" gives 3 and "0"
// gives 1.
qint64 repeatCount(const QXmlStreamAttributes &a, const char *name)
{
    bool ok = false;
    const qint64 n = a.value(kTableNs, QLatin1String(name)).toLongLong(&ok);
    return ok && n > 0 ? n : 1;
}

// Days since 1899-12-30, as spreadsheets count them.
bool dayNumber(const QString &dateValue, double *days)
{
    const QDate epoch(1899, 12, 30);
    // Only the first 19 characters, the date and time to whole seconds, are parsed, so fractional
    // seconds and any zone suffix are dropped. A time of 06:00 adds 21600000 / 86400000 = 0.25 to
    // the day count.
    QDateTime dt = QDateTime::fromString(dateValue.left(19), Qt::ISODate);
    if (!dt.isValid()) {
        // A value holding only a date gives a whole number of days.
        const QDate d = QDate::fromString(dateValue.left(10), Qt::ISODate);
        if (!d.isValid())
            return false;
        *days = epoch.daysTo(d);
        return true;
    }
    const QTime t = dt.time();
    *days = epoch.daysTo(dt.date()) + t.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

// "PT12H30M15S" as a fraction of a day.
bool dayFraction(const QString &timeValue, double *days)
{
    // Groups: 1 is the sign, 2 days, 3 hours, 4 minutes, 5 seconds. A missing group is an empty
    // capture and counts as 0. "PT12H30M15S" gives (12 + (30 + 15/60)/60)/24 ≈ 0.52101.
    static const QRegularExpression re(QStringLiteral("^(-)?P(?:(\\d+)D)?T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:\\.\\d+)?)S)?$"));
    const QRegularExpressionMatch m = re.match(timeValue.trimmed());
    if (!m.hasMatch())
        return false;
    double v = m.captured(2).toDouble() + (m.captured(3).toDouble() + (m.captured(4).toDouble() + m.captured(5).toDouble() / 60.0) / 60.0) / 24.0;
    *days = m.captured(1).isEmpty() ? v : -v;
    return true;
}
} // namespace

// The message is kept in m_error so that next() stops too. The call always returns false, so
// callers can return it directly.
bool OdsReader::fail(const QString &message, QString *error)
{
    m_error = message;
    if (error)
        *error = message;
    return false;
}

bool OdsReader::open(const QString &path, QString *error)
{
    m_content.reset();
    m_tables.clear();
    m_columns.clear();
    m_row.clear();
    m_error.clear();
    if (!QFileInfo(path).isFile() || !m_zip.open(path) || !m_zip.contains(kContent))
        return fail(QStringLiteral("Soubor \"%1\" není čitelná tabulka OpenDocument (*.ods).").arg(path), error);
    ZipXmlStream s(m_zip);
    s.open(kContent);
    // readNext() gives Invalid both at the end and on failure. The stream's error text tells the
    // two apart below.
    while (s.readNext() != QXmlStreamReader::Invalid) {
        if (s.xml().tokenType() != QXmlStreamReader::StartElement)
            continue;
        if (isTableElement(s.xml(), QLatin1String("table"))) {
            const QString name = s.xml().attributes().value(kTableNs, QLatin1String("name")).toString();
            // Unnamed tables are named by position, so a third table with no name becomes "List3".
            m_tables.append(name.isEmpty() ? QStringLiteral("List%1").arg(m_tables.size() + 1) : name);
            // The table's content is skipped, so nested tables are not counted. selectTable()
            // skips in the same way, which keeps positions in line with m_tables.
            s.skipElement();
        }
    }
    if (!s.error().isEmpty())
        return fail(s.error(), error);
    if (m_tables.isEmpty())
        return fail(QStringLiteral("Sešit \"%1\" neobsahuje žádný list.").arg(path), error);
    return true;
}

bool OdsReader::selectTable(const QString &name, QString *error)
{
    m_content.reset();
    m_columns.clear();
    m_row.clear();
    m_pending.clear();
    m_pendingLeft = 0;
    m_rowNumber = 0;
    m_error.clear();
    const qsizetype index = m_tables.indexOf(name);
    if (index < 0)
        return fail(QStringLiteral("List \"%1\" v sešitu není.").arg(name), error);
    m_content = std::make_unique<ZipXmlStream>(m_zip);
    if (!m_content->open(kContent))
        return fail(m_content->error(), error);
    // Tables are found by position, so that two tables of one name still read the first.
    qsizetype seen = -1;
    // Every table start is counted and each table before the wanted one is skipped whole, as
    // open() does.
    for (;;) {
        const auto t = m_content->readNext();
        if (t == QXmlStreamReader::Invalid) {
            const QString e = m_content->error();
            m_content.reset();
            return fail(e.isEmpty() ? QStringLiteral("List \"%1\" nelze přečíst.").arg(name) : e, error);
        }
        if (t == QXmlStreamReader::StartElement && isTableElement(m_content->xml(), QLatin1String("table"))) {
            if (++seen == index)
                break;
            m_content->skipElement();
        }
    }
    // Depth 1 means inside the table element. readRow() lowers it on each end element it sees at
    // table level, and reaching 0 ends the table.
    m_tableDepth = 1;
    // next() skips rows without values, so the first row with values gives the names. m_row is
    // cleared so that this row is not also given as data.
    if (m_headerRow) {
        if (next())
            m_columns = headerNames(m_row);
        m_row.clear();
        if (!m_error.isEmpty())
            return fail(m_error, error);
    }
    return true;
}

// Called just after a cell's start element. depth counts the open elements, with the cell itself
// at 1.
QString OdsReader::cellText()
{
    ZipXmlStream &s = *m_content;
    QString text;
    int depth = 1;
    int paragraphs = 0;
    while (depth > 0) {
        const auto t = s.readNext();
        if (t == QXmlStreamReader::Invalid)
            return text;
        if (t == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (t == QXmlStreamReader::Characters) {
            // Text directly inside the cell (depth 1) is ignored. Appending stops once 1 << 24
            // characters are held, though the last chunk may pass that.
            if (depth >= 2 && text.size() < (1 << 24))
                text += s.xml().text();
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        QXmlStreamReader &x = s.xml();
        if (x.namespaceUri() == kOfficeNs && x.name() == QLatin1String("annotation")) {
            s.skipElement();  // comments are not the cell's value
            continue;
        }
        if (x.namespaceUri() == kTextNs) {
            if (x.name() == QLatin1String("p") || x.name() == QLatin1String("h")) {
                // Only top-level paragraphs are joined by a newline, so two text:p elements "a"
                // and "b" give "a\nb".
                if (depth == 1 && paragraphs++ > 0)
                    text += QLatin1Char('\n');
            } else if (x.name() == QLatin1String("s")) {
                bool ok = false;
                const int n = x.attributes().value(kTextNs, QLatin1String("c")).toInt(&ok);
                // The space count is kept between 1 and 1000. A missing or invalid count gives one
                // space.
                text += QString(ok ? qBound(1, n, 1000) : 1, QLatin1Char(' '));
            } else if (x.name() == QLatin1String("tab")) {
                text += QLatin1Char('\t');
            } else if (x.name() == QLatin1String("line-break")) {
                text += QLatin1Char('\n');
            }
        }
        // Each start element, empty ones included, raises depth, because its end element lowers it
        // again.
        ++depth;
    }
    return text;
}

bool OdsReader::readRow()
{
    m_pending.clear();
    m_pendingLeft = 0;
    // A null stream means no table is selected or the table has already ended.
    if (!m_content)
        return false;
    ZipXmlStream &s = *m_content;
    for (;;) {
        const auto t = s.readNext();
        if (t == QXmlStreamReader::Invalid) {
            fail(s.error().isEmpty() ? QStringLiteral("Obsah sešitu končí předčasně.") : s.error());
            return false;
        }
        if (t == QXmlStreamReader::EndElement) {
            // The table's own end element releases the stream, so later calls return false at
            // once.
            if (--m_tableDepth == 0) {
                m_content.reset();
                return false;
            }
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        QXmlStreamReader &x = s.xml();
        if (isTableElement(x, QLatin1String("table-row")))
            break;
        // Row groups and header rows hold rows; anything else in a table holds none.
        if (isTableElement(x, QLatin1String("table-row-group")) || isTableElement(x, QLatin1String("table-header-rows"))
            || isTableElement(x, QLatin1String("table-rows")))
            ++m_tableDepth;
        else
            s.skipElement();
    }
    // The repeat count is read now, while the attributes are still the row element's.
    const qint64 rowRepeat = repeatCount(s.xml().attributes(), "number-rows-repeated");
    qint64 column = 0;
    for (;;) {
        const auto t = s.readNext();
        if (t == QXmlStreamReader::Invalid) {
            fail(s.error().isEmpty() ? QStringLiteral("Obsah sešitu končí předčasně.") : s.error());
            return false;
        }
        // cellText() and skipElement() consume the end elements of children, so the only end
        // element reached here is the row's.
        if (t == QXmlStreamReader::EndElement)
            break;  // the row's end: cells are read to their ends below
        if (t != QXmlStreamReader::StartElement)
            continue;
        QXmlStreamReader &x = s.xml();
        if (!isTableElement(x, QLatin1String("table-cell")) && !isTableElement(x, QLatin1String("covered-table-cell"))) {
            s.skipElement();
            continue;
        }
        const QXmlStreamAttributes a = x.attributes();
        const qint64 repeat = repeatCount(a, "number-columns-repeated");
        const QString type = a.value(kOfficeNs, QLatin1String("value-type")).toString();
        const QString text = cellText();
        Cell cell;
        bool ok = false;
        double v = 0;
        if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
            v = a.value(kOfficeNs, QLatin1String("value")).toDouble(&ok);
            // A value that is missing, unparseable or not finite falls back to the cell's text.
            cell = ok && std::isfinite(v) ? Cell::ofNumber(v) : Cell::ofText(text);
        } else if (type == QLatin1String("date")) {
            cell = dayNumber(a.value(kOfficeNs, QLatin1String("date-value")).toString(), &v) ? Cell::ofNumber(v) : Cell::ofText(text);
        } else if (type == QLatin1String("time")) {
            cell = dayFraction(a.value(kOfficeNs, QLatin1String("time-value")).toString(), &v) ? Cell::ofNumber(v) : Cell::ofText(text);
        } else if (type == QLatin1String("boolean")) {
            // Only the exact value "true" counts as true.
            cell = Cell::ofBool(a.value(kOfficeNs, QLatin1String("boolean-value")) == QLatin1String("true"));
        } else if (!text.isEmpty()) {
            cell = Cell::ofText(text);
        }
        // An empty cell stores nothing, but it still moves the column forward by its repeat count.
        if (cell.type != Cell::Type::Null) {
            for (qint64 i = 0; i < repeat && column + i < CellRow::MaxColumns; ++i)
                m_pending.set(static_cast<int>(column + i), cell);
        }
        // The column is clamped so that a huge trailing repeat (for example 1000000 empty cells)
        // cannot overflow it.
        column = qMin<qint64>(column + repeat, CellRow::MaxColumns);
    }
    // A row without values is given zero times. A row with values is given up to MaxRowRepeat (1
    // << 20) times.
    m_pendingLeft = m_pending.isEmpty() ? 0 : qMin(rowRepeat, MaxRowRepeat);
    // m_rowNumber is the 1-based source row of m_row. An empty row repeated 5 times moves it from
    // 2 to 7, so the next row with values is row 8. A row with values adds 1 here, and next() adds
    // 1 for each repeat after the first.
    m_rowNumber += m_pending.isEmpty() ? rowRepeat : 1;
    return true;
}

bool OdsReader::next()
{
    m_row.clear();
    // An error is sticky: next() returns false until open() or selectTable() clears it.
    if (!m_error.isEmpty())
        return false;
    if (m_pendingLeft > 0) {
        --m_pendingLeft;
        ++m_rowNumber;
        m_row = m_pending;
        return true;
    }
    // Rows with no values give m_pendingLeft 0, so the loop passes over them to the next
    // table-row.
    while (readRow()) {
        if (m_pendingLeft > 0) {
            --m_pendingLeft;
            m_row = m_pending;
            return true;
        }
    }
    m_row.clear();
    return false;
}

} // namespace import
