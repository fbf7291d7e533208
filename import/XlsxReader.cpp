/*
 * Reads an .xlsx package as a stream of rows. open() follows the root relationships to the
 * workbook part, then the workbook's own .rels to map each sheet's id to its worksheet entry and
 * to find the shared-strings part, which is loaded whole into m_shared. selectTable() opens one
 * worksheet in m_sheet and stops at sheetData, optionally taking the first non-empty row as column
 * names. next() then pulls rows one at a time through readRow(), which turns each <c> into a typed
 * Cell. Any failure stores its message in m_error through fail(), and next() returns nothing more
 * once m_error is set.
 */
#include "import/XlsxReader.h"

#include <QFileInfo>
#include <QHash>
#include <cmath>

namespace import {

// A target starting with '/' is taken from the package root; otherwise it is appended to
// baseFolder, which must end in '/' for the join to work. '.' segments are dropped and '..'
// removes one segment but never goes above the root. For example, base "xl/" and target
// "../docProps/app.xml" gives "docProps/app.xml". Empty segments from doubled slashes vanish.
QString resolvePackagePath(const QString &baseFolder, const QString &target)
{
    QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : baseFolder + target;
    QStringList parts;
    for (const QString &p : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(p);
    }
    return parts.join(QLatin1Char('/'));
}

// Stores the message as the reader's error and copies it to the caller's out-parameter when one is
// given. It always returns false, so callers can write return fail(...).
bool XlsxReader::fail(const QString &message, QString *error)
{
    m_error = message;
    if (error)
        *error = message;
    return false;
}

// Maps each Relationship Id in one .rels part to its resolved target. When sharedStrings is given,
// it also records the target whose Type ends in /sharedStrings; if there are several, the last one
// wins. An entry that cannot be opened returns false with m_error untouched, so a missing .rels is
// not an error for callers. A parse error is stored in m_error.
bool XlsxReader::readRelationships(const QString &entry, QHash<QString, QString> *targets, QString *sharedStrings)
{
    ZipXmlStream s(m_zip);
    if (!s.open(entry))
        return false;
    // Targets are relative to the folder that holds the _rels folder. For
    // "xl/_rels/workbook.xml.rels" that folder is "xl/"; for the root "_rels/.rels" it is empty.
    const QString folder = entry.left(entry.lastIndexOf(QLatin1String("_rels/")));
    while (s.readNext() != QXmlStreamReader::Invalid) {
        if (s.xml().tokenType() != QXmlStreamReader::StartElement || s.xml().name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = s.xml().attributes();
        const QString target = resolvePackagePath(folder, a.value(QLatin1String("Target")).toString());
        targets->insert(a.value(QLatin1String("Id")).toString(), target);
        if (sharedStrings && a.value(QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings")))
            *sharedStrings = target;
    }
    return s.error().isEmpty() || (m_error = s.error(), false);
}

// Appends each <si> to m_shared in document order, so the index stored in an s-typed cell is a
// position in this list.
bool XlsxReader::readSharedStrings(const QString &entry)
{
    ZipXmlStream s(m_zip);
    if (!s.open(entry))
        return fail(s.error());
    qint64 chars = 0;
    while (s.readNext() != QXmlStreamReader::Invalid) {
        if (s.xml().tokenType() != QXmlStreamReader::StartElement || s.xml().name() != QLatin1String("si"))
            continue;
        // The string is the text of its runs; phonetic hints (rPh) are not part of it.
        QString text;
        // depth counts the elements open inside the current <si>. skipDepth is the depth of an
        // open <rPh>, and while it is nonzero no <t> text is collected. For example,
        // <si><t>A</t><rPh><t>x</t></rPh></si> yields "A".
        int depth = 1;
        bool inText = false;
        int skipDepth = 0;
        while (depth > 0) {
            const auto t = s.readNext();
            // On a parse error this string ends with what it has. The outer loop then gets
            // Invalid, and the error is returned at the end.
            if (t == QXmlStreamReader::Invalid)
                break;
            if (t == QXmlStreamReader::StartElement) {
                ++depth;
                if (skipDepth == 0 && s.xml().name() == QLatin1String("rPh"))
                    skipDepth = depth;
                inText = skipDepth == 0 && s.xml().name() == QLatin1String("t");
            } else if (t == QXmlStreamReader::EndElement) {
                if (skipDepth == depth)
                    skipDepth = 0;
                --depth;
                inText = false;
            } else if (t == QXmlStreamReader::Characters && inText) {
                text += s.xml().text();
            }
        }
        // The limit counts characters across all strings read so far, not per string; crossing
        // 268435456 refuses the whole workbook.
        chars += text.size();
        if (chars > MaxSharedChars)
            return fail(QStringLiteral("Sdílené texty souboru \"%1\" jsou příliš velké; soubor nelze načíst.").arg(m_zip.path()));
        m_shared.append(text);
    }
    return s.error().isEmpty() || fail(s.error());
}

// Clears everything left from a previous file first, so one reader can open several workbooks in
// turn.
bool XlsxReader::open(const QString &path, QString *error)
{
    m_sheet.reset();
    m_sheetNames.clear();
    m_sheetEntries.clear();
    m_shared.clear();
    m_columns.clear();
    m_row.clear();
    m_error.clear();
    if (!QFileInfo(path).isFile() || !m_zip.open(path))
        return fail(QStringLiteral("Soubor \"%1\" není čitelný sešit Excel (*.xlsx).").arg(path), error);

    // The workbook part as the package names it; the usual place otherwise.
    QHash<QString, QString> rootRels;
    // This default is used when the root relationships name no officeDocument part or cannot be
    // found.
    QString workbook = QStringLiteral("xl/workbook.xml");
    // The root .rels is scanned for the officeDocument relationship, whose target is resolved from
    // the package root.
    if (readRelationships(QStringLiteral("_rels/.rels"), &rootRels, nullptr)) {
        ZipXmlStream s(m_zip);
        s.open(QStringLiteral("_rels/.rels"));
        while (s.readNext() != QXmlStreamReader::Invalid)
            if (s.xml().tokenType() == QXmlStreamReader::StartElement && s.xml().name() == QLatin1String("Relationship")
                && s.xml().attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument")))
                workbook = resolvePackagePath(QString(), s.xml().attributes().value(QLatin1String("Target")).toString());
    }
    // Only a parse error in the root .rels stops here; a missing root .rels leaves m_error empty
    // and the default path is used.
    if (!m_error.isEmpty())
        return fail(m_error, error);
    // folder keeps its trailing slash, for example "xl/" for "xl/workbook.xml", and is empty for a
    // workbook at the root.
    const QString folder = workbook.contains(QLatin1Char('/')) ? workbook.left(workbook.lastIndexOf(QLatin1Char('/')) + 1) : QString();
    QHash<QString, QString> rels;
    QString shared;
    // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels".
    const QString relsEntry = folder + QStringLiteral("_rels/") + workbook.mid(folder.size()) + QStringLiteral(".rels");
    // A workbook without relationships is still read. Its sheets are found by their default entry
    // names, and there are no shared strings.
    if (!readRelationships(relsEntry, &rels, &shared)) {
        if (!m_error.isEmpty())
            return fail(m_error, error);
    }

    ZipXmlStream s(m_zip);
    if (!s.open(workbook))
        return fail(QStringLiteral("Soubor \"%1\" není čitelný sešit Excel (*.xlsx).").arg(path), error);
    int index = 0;
    while (s.readNext() != QXmlStreamReader::Invalid) {
        if (s.xml().tokenType() != QXmlStreamReader::StartElement || s.xml().name() != QLatin1String("sheet"))
            continue;
        ++index;
        QString name;
        QString rid;
        for (const QXmlStreamAttribute &a : s.xml().attributes()) {
            if (a.name() == QLatin1String("name"))
                name = a.value().toString();
            else if (a.name() == QLatin1String("id"))
                rid = a.value().toString();
        }
        // Sheets are counted from 1 in workbook order. A sheet whose r:id has no relationship
        // falls back to a default entry, for example "xl/worksheets/sheet3.xml" for the third
        // sheet.
        const QString entry = rels.value(rid, QStringLiteral("%1worksheets/sheet%2.xml").arg(folder).arg(index));
        if (!m_zip.contains(entry))
            continue;  // chart sheets and broken links carry no rows
        // An unnamed sheet gets a name built from its position, so tables() never offers an empty
        // name.
        m_sheetNames.append(name.isEmpty() ? QStringLiteral("List%1").arg(index) : name);
        m_sheetEntries.append(entry);
    }
    if (!s.error().isEmpty())
        return fail(s.error(), error);
    if (m_sheetNames.isEmpty())
        return fail(QStringLiteral("Sešit \"%1\" neobsahuje žádný list.").arg(path), error);
    // A shared-strings target the package lacks is ignored. Any s-typed cell then fails in
    // readRow, because m_shared is empty.
    if (!shared.isEmpty() && m_zip.contains(shared) && !readSharedStrings(shared))
        return fail(m_error, error);
    return true;
}

// Needs m_sheet positioned inside sheetData, as selectTable() leaves it. At the closing sheetData
// it drops m_sheet and returns false with no error, which is how next() sees the end of the sheet.
bool XlsxReader::readRow(CellRow *row, qint64 *number)
{
    row->clear();
    ZipXmlStream &s = *m_sheet;
    // Find the next row of sheetData.
    for (;;) {
        const auto t = s.readNext();
        if (t == QXmlStreamReader::Invalid)
            return fail(s.error()), false;
        if (t == QXmlStreamReader::EndElement && s.xml().name() == QLatin1String("sheetData")) {
            m_sheet.reset();
            return false;
        }
        if (t == QXmlStreamReader::StartElement && s.xml().name() == QLatin1String("row"))
            break;
    }
    bool ok = false;
    // The row number comes from the r attribute when that is a number above the previous row;
    // otherwise it is the previous number plus one. For example, rows with r=3, no r, and r=2 get
    // 3, 4 and 5.
    const qint64 r = s.xml().attributes().value(QLatin1String("r")).toLongLong(&ok);
    *number = ok && r > *number ? r : *number + 1;
    // Starting before the first column lets a cell without a usable reference land one column
    // right of the previous cell; the first such cell in a row gets column 0.
    int column = -1;
    for (;;) {
        const auto t = s.readNext();
        if (t == QXmlStreamReader::Invalid)
            return fail(s.error()), false;
        if (t == QXmlStreamReader::EndElement && s.xml().name() == QLatin1String("row"))
            return true;
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (s.xml().name() != QLatin1String("c")) {
            // Other elements directly in the row are skipped whole, so their children are not
            // taken for cells.
            s.skipElement();
            continue;
        }
        const QXmlStreamAttributes a = s.xml().attributes();
        const QStringView ref = a.value(QLatin1String("r"));
        // The column letters are the leading letters of the reference, for example "AB" from
        // "AB12". A negative columnIndex() result is treated as no usable reference.
        int letters = 0;
        while (letters < ref.size() && ref.at(letters).isLetter())
            ++letters;
        const int fromRef = columnIndex(ref.left(letters));
        column = fromRef >= 0 ? fromRef : column + 1;
        const QString type = a.value(QLatin1String("t")).toString();
        QString value;
        bool hasValue = false;
        QString inlineText;
        bool hasInline = false;
        // Walks the cell's children. <v> gives the stored value, every <t> is concatenated
        // (rich-text runs included), and formulas and phonetic runs are skipped. Any other
        // element, such as <is> or <r>, is descended into. readElementText() and skipElement()
        // consume their own end tags, so depth only falls for end tags met here, ending at </c>.
        int depth = 1;
        while (depth > 0) {
            const auto ct = s.readNext();
            if (ct == QXmlStreamReader::Invalid)
                return fail(s.error()), false;
            if (ct == QXmlStreamReader::EndElement) {
                --depth;
            } else if (ct == QXmlStreamReader::StartElement) {
                if (s.xml().name() == QLatin1String("v")) {
                    value = s.readElementText();
                    hasValue = true;
                } else if (s.xml().name() == QLatin1String("t")) {
                    inlineText += s.readElementText();
                    hasInline = true;
                } else if (s.xml().name() == QLatin1String("rPh") || s.xml().name() == QLatin1String("f")) {
                    s.skipElement();
                } else {
                    ++depth;
                }
            }
        }
        // Cells past the column limit are still read to keep the stream in step, but they are not
        // stored.
        if (column >= CellRow::MaxColumns)
            continue;
        // An inline string with no <t> leaves the cell empty, as does any other type with no <v>.
        if (type == QLatin1String("inlineStr")) {
            if (hasInline)
                row->set(column, Cell::ofText(inlineText));
        } else if (!hasValue) {
            continue;
        } else if (type == QLatin1String("s")) {
            bool okIndex = false;
            const int i = value.trimmed().toInt(&okIndex);
            // A shared index that is not a number or lies outside the loaded list stops the whole
            // read, with an error naming the row.
            if (!okIndex || i < 0 || i >= m_shared.size())
                return fail(QStringLiteral("Buňka na řádku %1 odkazuje na neexistující text.").arg(*number)), false;
            row->set(column, Cell::ofText(m_shared.at(i)));
        } else if (type == QLatin1String("b")) {
            // Only "1" or "true" gives true; any other text gives false.
            row->set(column, Cell::ofBool(value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true")));
        } else if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d")) {
            row->set(column, Cell::ofText(value));
        } else {
            // Any other type, including none and n, becomes a number when the trimmed text parses
            // to a finite double. Otherwise the raw text is kept.
            bool okNumber = false;
            const double v = value.trimmed().toDouble(&okNumber);
            row->set(column, okNumber && std::isfinite(v) ? Cell::ofNumber(v) : Cell::ofText(value));
        }
    }
}

// Starts the named sheet from its beginning. The row state is reset on every call, so selecting
// the same sheet again rereads it.
bool XlsxReader::selectTable(const QString &name, QString *error)
{
    m_sheet.reset();
    m_columns.clear();
    m_row.clear();
    m_error.clear();
    m_rowNumber = 0;
    const qsizetype index = m_sheetNames.indexOf(name);
    if (index < 0)
        return fail(QStringLiteral("List \"%1\" v sešitu není.").arg(name), error);
    m_sheet = std::make_unique<ZipXmlStream>(m_zip);
    if (!m_sheet->open(m_sheetEntries.at(index))) {
        const QString e = m_sheet->error();
        m_sheet.reset();
        return fail(e, error);
    }
    // Up to the sheet's data.
    for (;;) {
        const auto t = m_sheet->readNext();
        if (t == QXmlStreamReader::Invalid) {
            const QString e = m_sheet->error();
            m_sheet.reset();
            if (!e.isEmpty())
                return fail(e, error);
            return true;  // a sheet without data
        }
        if (t == QXmlStreamReader::StartElement && m_sheet->xml().name() == QLatin1String("sheetData"))
            break;
    }
    // With header rows on, the first non-empty row supplies the column names and is never returned
    // by next(). Its number stays in m_rowNumber, so data rows continue after it.
    if (m_headerRow) {
        if (next())
            m_columns = headerNames(m_row);
        m_row.clear();
        if (!m_error.isEmpty())
            return fail(m_error, error);
    }
    return true;
}

// Returns only rows with at least one stored value, skipping empty <row>s. m_rowNumber advances
// across skipped rows too, so sourceRow() gives the sheet's own row number.
bool XlsxReader::next()
{
    m_row.clear();
    // Once an error is recorded, no more rows come until selectTable() or open() clears it.
    if (!m_error.isEmpty())
        return false;
    while (m_sheet) {
        qint64 number = m_rowNumber;
        if (!readRow(&m_row, &number)) {
            m_row.clear();
            return false;
        }
        m_rowNumber = number;
        if (!m_row.isEmpty())
            return true;
    }
    return false;
}

} // namespace import
