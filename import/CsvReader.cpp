/*
 * Reads one semicolon-separated file as a single table. open() probes the whole file for UTF-8,
 * seeks back and calls selectTable(), which rewinds, builds a fresh decoder and reads the header
 * line. next() then reads records line by line, joining quoted fields across line breaks, into
 * parallel vectors of cell texts and null flags. Any error is kept in m_error, and while it is set
 * next() returns false.
 */
#include "import/CsvReader.h"

#include <QFileInfo>

namespace import {

namespace {
// The UTF-8 byte order mark, removed from the first line only.
const QByteArray kBom("\xEF\xBB\xBF");
}

bool CsvReader::fail(const QString &message, QString *error)
{
    m_error = message;
    if (error)
        *error = message;
    return false;
}

QString CsvReader::tableName(const QString &path)
{
    // e.g. "kurzy.v2.csv" gives "kurzy#v2#csv".
    return QFileInfo(path).fileName().replace(QLatin1Char('.'), QLatin1Char('#'));
}

// Reads from the current position to the end, so the caller has to seek back afterwards, as open()
// does. A read error counts as not UTF-8, which selects windows-1250.
bool CsvReader::isUtf8(QIODevice &device)
{
    QStringDecoder probe(QStringDecoder::Utf8);
    char buffer[65536];
    for (;;) {
        const qint64 n = device.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // decode() is lazy: the conversion to QString does the work.
        const QString part = probe.decode(QByteArrayView(buffer, n));
        if (probe.hasError())
            return false;
        Q_UNUSED(part);
    }
    // A sequence cut off at the end of the file is not UTF-8 either.
    const QString rest = probe.decode(QByteArrayView());
    Q_UNUSED(rest);
    return !probe.hasError();
}

bool CsvReader::open(const QString &path, QString *error)
{
    m_file.close();
    m_columns.clear();
    m_cells.clear();
    m_nulls.clear();
    m_selected = false;
    m_error.clear();
    m_path = path;
    m_file.setFileName(path);
    if (!QFileInfo(path).isFile() || !m_file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Soubor \"%1\" nelze otevřít pro čtení.").arg(path), error);
    m_utf8 = isUtf8(m_file);
    m_file.seek(0);
    return selectTable(tableName(path), error);
}

QStringList CsvReader::tables() const
{
    if (m_path.isEmpty())
        return {};
    return {tableName(m_path)};
}

bool CsvReader::readLine(QString *line)
{
    // End of file gives false with m_error left empty, which callers tell apart from a line that
    // is too long.
    if (m_file.atEnd())
        return false;
    // In pieces: readLine(max) reserves the whole maximum for every line.
    QByteArray bytes;
    for (;;) {
        const QByteArray part = m_file.readLine(65536);
        if (part.isEmpty())
            break;
        bytes += part;
        // The limit applies to the raw bytes of one physical line; going over sets m_error, which
        // stops next() until selectTable() clears it.
        if (bytes.size() > MaxRecordBytes) {
            fail(QStringLiteral("Řádek %1 zdrojového souboru je příliš dlouhý.").arg(m_line + 1));
            return false;
        }
        if (part.endsWith('\n'))
            break;
    }
    if (m_line == 0 && bytes.startsWith(kBom))
        bytes.remove(0, kBom.size());
    ++m_line;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    *line = m_decoder.decode(bytes);
    return true;
}

// Accepts either the file's table name or its plain file name. Everything that depends on position
// is reset and the decoder rebuilt, so a second selection reads the file from the start with no
// decoder state left over.
bool CsvReader::selectTable(const QString &name, QString *error)
{
    if (m_path.isEmpty())
        return fail(QStringLiteral("Zdrojový soubor není otevřen."), error);
    if (name != tableName(m_path) && name != QFileInfo(m_path).fileName())
        return fail(QStringLiteral("Tabulka \"%1\" ve zdrojovém souboru není.").arg(name), error);
    m_error.clear();
    m_file.seek(0);
    m_line = 0;
    m_rowLine = -1;
    m_cells.clear();
    m_nulls.clear();
    m_decoder = m_utf8 ? QStringDecoder(QStringDecoder::Utf8) : QStringDecoder("windows-1250");
    if (!m_decoder.isValid())
        return fail(QStringLiteral("Kódování windows-1250 není k dispozici."), error);
    m_columns.clear();
    QString header;
    // Without a header row the columns stay empty and the first line is read as data; an empty
    // file still selects, with no columns.
    if (!m_headerRow) {
    } else if (readLine(&header)) {
        for (QString piece : header.split(QLatin1Char(';'))) {
            if (piece.size() >= 2 && piece.startsWith(QLatin1Char('"')) && piece.endsWith(QLatin1Char('"')))
                piece = piece.mid(1, piece.size() - 2);
            if (piece.isEmpty())
                break;
            m_columns.append(piece);
        }
    } else if (!m_error.isEmpty()) {
        if (error)
            *error = m_error;
        return false;
    }
    m_selected = true;
    return true;
}

bool CsvReader::next()
{
    m_cells.clear();
    m_nulls.clear();
    if (!m_selected || !m_error.isEmpty())
        return false;
    QString line;
    // Blank lines carry no row.
    do {
        if (!readLine(&line))
            return false;
    } while (line.isEmpty());
    m_rowLine = m_line;

    QString cell;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the current field started with a quote
    // size starts at the line's character count and grows by two per character of each
    // continuation line; a record over MaxRecordBytes fails.
    qint64 size = line.size();
    int i = 0;
    for (;;) {
        if (i >= line.size()) {
            if (quoted) {
                // A quoted field goes on on the next line.
                QString more;
                if (!readLine(&more)) {
                    if (m_error.isEmpty())
                        m_error = QStringLiteral("Na řádku %1 zdrojového souboru chybí ukončující uvozovky.").arg(m_rowLine);
                    m_cells.clear();
                    m_nulls.clear();
                    return false;
                }
                size += more.size() * 2;
                if (size > MaxRecordBytes) {
                    fail(QStringLiteral("Řádek %1 zdrojového souboru je příliš dlouhý.").arg(m_rowLine));
                    m_cells.clear();
                    m_nulls.clear();
                    return false;
                }
                cell += QLatin1Char('\n');
                line = more;
                i = 0;
                continue;
            }
            m_cells.append(cell);
            // A cell is null only when it is empty and was never quoted: a;;""; gives the cells a,
            // empty, empty, empty with null flags false, true, false, true.
            m_nulls.append(cell.isEmpty() && !wasQuoted);
            break;
        }
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote. A single quote closes the
                // quoted part, and characters after it are appended as plain text.
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    i += 2;
                    continue;
                }
                quoted = false;
            } else {
                cell += c;
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char(';')) {
            m_cells.append(cell);
            m_nulls.append(cell.isEmpty() && !wasQuoted);
            cell.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('"') && cell.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
        } else {
            cell += c;
        }
        ++i;
    }
    return true;
}

QString CsvReader::text(int column) const
{
    return column >= 0 && column < m_cells.size() ? m_cells.at(column) : QString();
}

bool CsvReader::isNull(int column) const
{
    // A column beyond the current row counts as null.
    return column < 0 || column >= m_nulls.size() || m_nulls.at(column);
}

bool CsvReader::number(int column, double *value, QString *error) const
{
    // Null or blank cells read as 0 without error.
    if (isNull(column) || text(column).trimmed().isEmpty()) {
        if (value)
            *value = 0;
        return true;
    }
    return readNumber(text(column), value, error);
}

} // namespace import
