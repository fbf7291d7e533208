/*
 * Reads an Excel 97-2003 workbook through FreeXL. open() refuses password-protected or unreadable
 * files and collects the sheet names. selectTable() makes a sheet active, takes its dimensions
 * and, when a header row is wanted, uses next() to take the first non-empty row as column names.
 * next() then walks the remaining rows, skips empty ones and converts cells through readRow(). Any
 * error is kept in m_error, and after that next() returns nothing more.
 */
#include "import/XlsReader.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace import {

XlsReader::~XlsReader()
{
    close();
}

void XlsReader::close()
{
    // After close() the handle is null and the sheet list is empty, so open() can call it on a
    // reader that is already closed.
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_sheets.clear();
    m_columns.clear();
    m_row.clear();
    m_selected = false;
}

bool XlsReader::fail(const QString &message, QString *error)
{
    m_error = message;
    if (error)
        *error = message;
    return false;
}

bool XlsReader::open(const QString &path, QString *error)
{
    close();
    m_error.clear();
    m_path = path;
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Soubor \"%1\" nelze otevřít pro čtení.").arg(path), error);
    const void *handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    // FreeXL answers some workbooks it cannot parse with success and no handle.
    if (rc != FREEXL_OK || !handle) {
        // The library wants a close also after a failed open.
        if (handle)
            freexl_close(handle);
        if (rc == FREEXL_BIFF_OBFUSCATED)
            return fail(QStringLiteral("Sešit \"%1\" je chráněn heslem.").arg(path), error);
        return fail(QStringLiteral("Soubor \"%1\" není čitelný sešit MS Excel (*.xls).").arg(path), error);
    }
    m_handle = handle;
    unsigned int info = 0;
    // A file can open successfully and still be protected, so the password flag is checked
    // separately and the handle is released first.
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        close();
        return fail(QStringLiteral("Sešit \"%1\" je chráněn heslem.").arg(path), error);
    }
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        count = 0;
    // The limit keeps every index within the unsigned short that FreeXL takes; a sheet with no
    // name gets "List" and its 1-based number.
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) == FREEXL_OK && name)
            m_sheets.append(QString::fromUtf8(name));
        else
            m_sheets.append(QStringLiteral("List%1").arg(i + 1));
    }
    if (m_sheets.isEmpty()) {
        close();
        return fail(QStringLiteral("Sešit \"%1\" neobsahuje žádný list.").arg(path), error);
    }
    return true;
}

bool XlsReader::readRow(unsigned int row, CellRow *cells)
{
    cells->clear();
    // Columns beyond CellRow::MaxColumns are never read. Cell types not handled below are left
    // unset in the row.
    for (unsigned short c = 0; c < m_cols && c < CellRow::MaxColumns; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(m_handle, row, c, &v) != FREEXL_OK)
            return fail(QStringLiteral("Buňku na řádku %1, sloupci %2 nelze přečíst.").arg(row + 1).arg(c + 1));
        switch (v.type) {
        case FREEXL_CELL_INT:
            cells->set(c, Cell::ofNumber(v.value.int_value));
            break;
        case FREEXL_CELL_DOUBLE:
            cells->set(c, Cell::ofNumber(v.value.double_value));
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            cells->set(c, Cell::ofText(QString::fromUtf8(v.value.text_value)));
            break;
        default:
            break;
        }
    }
    return true;
}

bool XlsReader::selectTable(const QString &name, QString *error)
{
    m_selected = false;
    m_columns.clear();
    m_row.clear();
    m_error.clear();
    const qsizetype index = m_sheets.indexOf(name);
    if (!m_handle || index < 0)
        return fail(QStringLiteral("List \"%1\" v sešitu není.").arg(name), error);
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &m_rows, &m_cols) != FREEXL_OK)
        return fail(QStringLiteral("List \"%1\" nelze přečíst.").arg(name), error);
    // Starting at -1 makes the first next() read sheet row 0.
    m_current = -1;
    m_selected = true;
    if (m_headerRow) {
        // next() skips empty rows, so the header is the first non-empty row, and m_current stays
        // on it so that sourceRow() counts later rows correctly.
        if (next())
            m_columns = headerNames(m_row);
        // The header cells are cleared so that the first data row comes from the caller's next().
        m_row.clear();
        if (!m_error.isEmpty())
            return fail(m_error, error);
    }
    return true;
}

bool XlsReader::next()
{
    m_row.clear();
    // An error stays in m_error until the next selectTable() or open(), so every later call
    // returns false.
    if (!m_selected || !m_error.isEmpty())
        return false;
    // m_rows is converted to qint64 before the comparison, so the check also holds while m_current
    // is still -1.
    while (m_current + 1 < static_cast<qint64>(m_rows)) {
        ++m_current;
        if (!readRow(static_cast<unsigned int>(m_current), &m_row)) {
            m_row.clear();
            return false;
        }
        if (!m_row.isEmpty())
            return true;
    }
    m_row.clear();
    return false;
}

} // namespace import
