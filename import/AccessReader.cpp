// libmdb pulls in glib; keep it ahead of Qt's keywords.
#include <glib.h>
#include <mdbtools.h>

#include "import/AccessReader.h"

#include <QFile>
#include <QFileInfo>

namespace import {

// Holds the libmdb state for one open file: the handle, the selected table and, per column, the
// buffer the library fills on each fetch, the length it writes and the column type.
struct AccessData
{
    MdbHandle *mdb = nullptr;
    MdbTableDef *table = nullptr;
    std::vector<std::vector<char>> buffers;
    std::vector<int> lengths;
    std::vector<int> types;
};

namespace {
// Each column buffer gets one byte more than this size, zero-filled, and a fetched value is read
// up to this size at most.
constexpr size_t kBindSize = MDB_BIND_SIZE;

// Only these column types are tried as numbers in next(); every other type stays text.
bool isNumeric(int type)
{
    switch (type) {
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return true;
    default:
        return false;
    }
}
} // namespace

AccessReader::AccessReader() : d(std::make_unique<AccessData>()) {}

AccessReader::~AccessReader()
{
    close();
}

// The table definition is freed before the buffers it was bound to are cleared; -1 marks the row
// count as unknown until a table is selected.
void AccessReader::closeTable()
{
    if (d->table)
        mdb_free_tabledef(d->table);
    d->table = nullptr;
    d->buffers.clear();
    d->lengths.clear();
    d->types.clear();
    m_columns.clear();
    m_row.clear();
    m_rowCount = -1;
}

// The table goes before the handle, since it was read through that handle.
void AccessReader::close()
{
    closeTable();
    if (d->mdb)
        mdb_close(d->mdb);
    d->mdb = nullptr;
    m_tables.clear();
}

// Keeps the message for errorText() and hands it to the caller too; returns false so callers can
// write return fail(...).
bool AccessReader::fail(const QString &message, QString *error)
{
    m_error = message;
    if (error)
        *error = message;
    return false;
}

bool AccessReader::open(const QString &path, QString *error)
{
    close();
    m_error.clear();
    m_path = path;
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Soubor \"%1\" nelze otevřít pro čtení.").arg(path), error);
    d->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!d->mdb)
        return fail(QStringLiteral("Soubor \"%1\" není čitelná databáze Access.").arg(path), error);
    mdb_set_date_fmt(d->mdb, "%Y-%m-%d %H:%M:%S");
    // Booleans come back as digits, which next() compares with "0".
    mdb_set_boolean_fmt_numbers(d->mdb);
    mdb_set_bind_size(d->mdb, kBindSize);
    // A failed catalog read releases the handle at once so no half-open file stays behind.
    if (!mdb_read_catalog(d->mdb, MDB_TABLE)) {
        close();
        return fail(QStringLiteral("Soubor \"%1\" není čitelná databáze Access.").arg(path), error);
    }
    for (unsigned int i = 0; i < d->mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(d->mdb->catalog, i));
        if (!entry || entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        const QString name = QString::fromUtf8(entry->object_name);
        // System and temporary tables by name as well, for files whose flags are not set.
        if (name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive) || name.startsWith(QLatin1Char('~')))
            continue;
        m_tables.append(name);
    }
    return true;
}

// Only names that open() listed are accepted; the catalog is then searched again and the first
// table of that name is used.
bool AccessReader::selectTable(const QString &name, QString *error)
{
    closeTable();
    m_error.clear();
    if (!d->mdb || !m_tables.contains(name))
        return fail(QStringLiteral("Tabulka \"%1\" v databázi není.").arg(name), error);
    MdbCatalogEntry *found = nullptr;
    for (unsigned int i = 0; i < d->mdb->num_catalog && !found; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(d->mdb->catalog, i));
        if (entry && entry->object_type == MDB_TABLE && QString::fromUtf8(entry->object_name) == name)
            found = entry;
    }
    if (found)
        d->table = mdb_read_table(found);
    if (!d->table || !mdb_read_columns(d->table))
        return fail(QStringLiteral("Tabulku \"%1\" nelze přečíst.").arg(name), error);
    const unsigned int count = d->table->num_cols;
    // The vectors are sized before any column is bound, because binding keeps pointers into them
    // that a later resize would move.
    d->buffers.assign(count, std::vector<char>(kBindSize + 1, 0));
    d->lengths.assign(count, 0);
    d->types.assign(count, 0);
    for (unsigned int c = 0; c < count; ++c) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(d->table->columns, c));
        m_columns.append(QString::fromUtf8(col->name));
        d->types[c] = col->col_type;
        // libmdb numbers bound columns from 1.
        mdb_bind_column(d->table, static_cast<int>(c) + 1, d->buffers[c].data(), &d->lengths[c]);
    }
    mdb_rewind_table(d->table);
    m_rowCount = d->table->num_rows;
    m_current = 0;
    return true;
}

// Returns false after any recorded error, so a failed selectTable() yields no rows.
bool AccessReader::next()
{
    m_row.clear();
    if (!d->table || !m_error.isEmpty())
        return false;
    // Lengths are zeroed first so a column the fetch leaves untouched reads as empty, not with the
    // previous row's length.
    for (int &len : d->lengths)
        len = 0;
    if (!mdb_fetch_row(d->table))
        return false;
    ++m_current;
    for (size_t c = 0; c < d->buffers.size(); ++c) {
        const int type = d->types[c];
        const int len = d->lengths[c];
        // Binary columns and empty values get no cell, so the column stays null in that row.
        if (type == MDB_OLE || type == MDB_BINARY || type == MDB_COMPLEX || len <= 0)
            continue;
        const QString text = QString::fromUtf8(d->buffers[c].data(), qMin<qsizetype>(len, kBindSize));
        double v = 0;
        if (type == MDB_BOOL)
            m_row.set(static_cast<int>(c), Cell::ofBool(text != QLatin1String("0")));
        else if (isNumeric(type) && readNumber(text, &v))
            m_row.set(static_cast<int>(c), Cell::ofNumber(v));
        else
            m_row.set(static_cast<int>(c), Cell::ofText(text));
    }
    return true;
}

} // namespace import
