/*
 * Reads a dBase table through shapelib as one table named after the file. open() takes the field
 * names, native types and record count, and picks the decoder from the file's language driver.
 * next() steps over deleted records and turns each field into a typed cell of m_row according to
 * its type. Numeric fields that do not parse are remembered so that number() can report them.
 */
#include "import/DbfReader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <shapefil.h>

namespace import {

namespace {
// m_dbf is held as a plain pointer; this casts it back to the shapelib handle.
DBFHandle dbf(void *p)
{
    return static_cast<DBFHandle>(p);
}
} // namespace

DbfReader::~DbfReader()
{
    close();
}

void DbfReader::close()
{
    if (m_dbf)
        DBFClose(dbf(m_dbf));
    m_dbf = nullptr;
    m_columns.clear();
    m_types.clear();
    m_row.clear();
    m_selected = false;
    m_records = 0;
}

bool DbfReader::fail(const QString &message, QString *error)
{
    m_error = message;
    if (error)
        *error = message;
    return false;
}

// Driver value 100 reads as IBM852; every other value reads as windows-1250.
QByteArray DbfReader::codecForLanguageDriver(int driver)
{
    if (driver == 100)
        return QByteArrayLiteral("IBM852");
    return QByteArrayLiteral("windows-1250");
}

// completeBaseName keeps inner dots, e.g. "sklad.old.dbf" gives "sklad.old".
QString DbfReader::tableName(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

QStringList DbfReader::tables() const
{
    return m_dbf ? QStringList{tableName(m_path)} : QStringList{};
}

bool DbfReader::open(const QString &path, QString *error)
{
    close();
    m_error.clear();
    m_path = path;
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Soubor \"%1\" nelze otevřít pro čtení.").arg(path), error);
    m_dbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!m_dbf)
        return fail(QStringLiteral("Soubor \"%1\" není čitelná tabulka dBase (*.dbf).").arg(path), error);
    m_decoder = QStringDecoder(codecForLanguageDriver(dbf(m_dbf)->iLanguageDriver).constData());
    if (!m_decoder.isValid()) {
        close();
        return fail(QStringLiteral("Kódování tabulky \"%1\" není k dispozici.").arg(path), error);
    }
    const int fields = DBFGetFieldCount(dbf(m_dbf));
    for (int i = 0; i < fields; ++i) {
        // The buffer is zeroed and one byte longer than the field name, so qstrnlen always stops
        // inside it.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(dbf(m_dbf), i, name, nullptr, nullptr);
        m_columns.append(m_decoder.decode(QByteArrayView(name, qstrnlen(name, sizeof name))));
        m_types.append(DBFGetNativeFieldType(dbf(m_dbf), i));
    }
    // A negative count is taken as 0. m_current starts at -1 so that the first next() reads record
    // 0.
    m_records = qMax(0, DBFGetRecordCount(dbf(m_dbf)));
    m_current = -1;
    m_selected = true;
    return true;
}

bool DbfReader::selectTable(const QString &name, QString *error)
{
    if (!m_dbf || (name != tableName(m_path) && name != QFileInfo(m_path).fileName()))
        return fail(QStringLiteral("Tabulka \"%1\" ve zdrojovém souboru není.").arg(name), error);
    m_error.clear();
    m_current = -1;
    m_row.clear();
    m_selected = true;
    return true;
}

bool DbfReader::next()
{
    m_row.clear();
    m_badNumber.clear();
    if (!m_selected || !m_error.isEmpty())
        return false;
    // Deleted records are passed over; each call returns at the first live record, leaving
    // m_current on it.
    while (m_current + 1 < m_records) {
        ++m_current;
        const int record = static_cast<int>(m_current);
        if (DBFIsRecordDeleted(dbf(m_dbf), record))
            continue;
        m_badNumber.fill(false, m_columns.size());
        for (int f = 0; f < m_columns.size(); ++f) {
            const char type = m_types.at(f);
            // Fields of these types are never read and stay null, so they read as empty.
            if (type == 'M' || type == 'G' || type == 'B' || type == 'P')
                continue;
            if (DBFIsAttributeNULL(dbf(m_dbf), record, f))
                continue;
            const char *raw = DBFReadStringAttribute(dbf(m_dbf), record, f);
            if (!raw) {
                fail(QStringLiteral("Záznam č. %1 zdrojového souboru nelze přečíst.").arg(record + 1));
                m_row.clear();
                return false;
            }
            const QString text = m_decoder.decode(QByteArrayView(raw, qstrlen(raw)));
            // Blank values stay null too, so number() gives 0 for them.
            if (text.trimmed().isEmpty())
                continue;
            switch (type) {
            case 'N':
            case 'F': {
                double v = 0;
                if (readNumber(text, &v)) {
                    m_row.set(f, Cell::ofNumber(v));
                } else {
                    // Kept as text, so that the read error names what the field holds.
                    m_row.set(f, Cell::ofText(text));
                    m_badNumber[f] = true;
                }
                break;
            }
            case 'L': {
                // T or Y gives true and F or N gives false; any other mark leaves the cell null.
                const QChar c = text.isEmpty() ? QChar() : text.at(0).toUpper();
                if (c == QLatin1Char('T') || c == QLatin1Char('Y'))
                    m_row.set(f, Cell::ofBool(true));
                else if (c == QLatin1Char('F') || c == QLatin1Char('N'))
                    m_row.set(f, Cell::ofBool(false));
                break;
            }
            case 'D': {
                // A valid yyyyMMdd value becomes ISO yyyy-MM-dd; anything else is kept as it
                // stands.
                const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
                m_row.set(f, Cell::ofText(d.isValid() ? d.toString(Qt::ISODate) : text));
                break;
            }
            default:
                m_row.set(f, Cell::ofText(text));
                break;
            }
        }
        return true;
    }
    return false;
}

// A field flagged by next() fails with its raw text in the message; all other fields read through
// CellRow::number.
bool DbfReader::number(int column, double *value, QString *error) const
{
    if (column >= 0 && column < m_badNumber.size() && m_badNumber.at(column)) {
        if (error)
            *error = QStringLiteral("hodnotu \"%1\" nelze převést na číslo").arg(m_row.text(column));
        return false;
    }
    return m_row.number(column, value, error);
}

} // namespace import
