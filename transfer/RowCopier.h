#pragma once
#include "core/db/Statement.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class Database;

// Copying rows between a company database and a transfer package. Statements are generated from
// column lists; every value is bound. Table names come only from the fixed lists below and column
// names only from the catalogue of the program's own table, so a package cannot put a name of its
// choosing into a statement.
namespace transfer {

// The tables a package carries, in the order the export copies them.
const QStringList &addressTables();    // Adresar, Kontakty
const QStringList &priceListTables();  // CenHlad, CenSkup, CenSkupPol, Sklady, Skupiny, Zasoby
bool isPackageTable(const QString &table);

// "INSERT INTO <table> (<a>, <b>) VALUES (:<a>, :<b>)"
QString insertStatement(const QString &table, const QStringList &columns);
// "UPDATE <table> SET <a> = :<a>, <b> = :<b> WHERE ID = :ID"
QString updateStatement(const QString &table, const QStringList &columns);
// The columns without ID (any case), for rows written into a company database.
QStringList withoutId(const QStringList &columns);

// The columns of the table in the target database (its own spelling and order) that the source
// database's table has too, compared without regard to case. Empty when either table is missing
// or the table is not one a package carries.
QStringList sharedColumns(Database &target, Database &source, const QString &table);

// Rows of a table read from one database: "SELECT ID, <columns> FROM <table> [WHERE ...] ORDER BY ...".
// Column 0 is ID, the named columns follow from 1.
class SourceRows
{
public:
    SourceRows(Database &db, const QString &table, const QStringList &columns, const QString &condition = {},
               const QString &order = QStringLiteral("ID"));
    Statement &rows() { return m_rows; }
    // Position of a column in the result (0 for ID), -1 when not read.
    int column(const QString &name) const;

private:
    QStringList m_columns;
    Statement m_rows;
};

// Writes rows of one table from a source row: the generated INSERT and UPDATE over the given
// columns, each parameter bound to the source row's value, except the columns given a value of
// their own (remapped references).
class RowWriter
{
public:
    RowWriter(Database &db, const QString &table, const QStringList &columns);
    bool ok() const { return m_insert.ok() && m_update.ok(); }
    QString error() const;
    // A column whose value comes from replace() instead of the source row.
    void replace(const QString &column, qint64 value);
    void clearReplacements() { m_replaced.clear(); }
    // source: the row; sourceColumns: the position of each of this writer's columns in it.
    bool insert(const Statement &source, const std::vector<int> &sourceColumns);
    bool update(const Statement &source, const std::vector<int> &sourceColumns, qint64 id);

    // "SELECT ID, <columns> FROM <table> WHERE <key> = :<key>": the local row as changedColumns
    // compares it (its columns from 1 in this writer's order).
    QString findStatement(const QString &key) const;
    // The columns whose new value differs from the local row's, as bits in this writer's order
    // (all bits when the table has more columns than bits).
    quint64 changedColumns(const Statement &source, const std::vector<int> &sourceColumns, const Statement &local) const;
    // Updates only the given columns (nothing is written when there are none): a row that is
    // already as the package has it costs no write, and indexes of untouched columns stay as
    // they are.
    bool updateColumns(const Statement &source, const std::vector<int> &sourceColumns, qint64 id, quint64 columns);
    // The ID the last insert gave its row.
    qint64 lastInsertId() const;
    const QStringList &columns() const { return m_columns; }

private:
    void bindAll(Statement &st, const std::vector<int> &params, const Statement &source,
                 const std::vector<int> &sourceColumns);
    struct Partial {
        std::unique_ptr<Statement> statement;
        std::vector<int> params;  // per writer column, 0 when not written
        int id = 0;
    };
    Partial &partial(quint64 columns);

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    QHash<quint64, std::shared_ptr<Partial>> m_partials;
    QString m_partialError;
    Statement m_insert;
    Statement m_update;
    std::vector<int> m_insertParams;
    std::vector<int> m_updateParams;
    int m_updateId = 0;
    std::vector<std::pair<int, qint64>> m_replaced;  // column index, value
};

} // namespace transfer
