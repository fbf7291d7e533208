#pragma once
#include <QString>
#include <QVariantMap>
#include <memory>

class Database;
class Statement;
struct sqlite3_stmt;

// Reads a long result through the engine's own API, each value straight from the column
// without the Qt driver's QVariant per column: lists of hundreds of thousands of rows read
// several times faster this way. For reads only, on the thread of the connection; parameters
// are bound by name (:Name) as with Database::query. On a connection in server mode the rows come
// through a Statement (see there: the whole result is fetched when the read starts).
class RowReader
{
public:
    RowReader(Database &db, const QString &sql, const QVariantMap &params = {});
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // Prepared, bound and no step failed so far.
    bool ok() const { return m_ok; }
    // The next row; false at the end or on failure (ok() tells which).
    bool next();

    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;

private:
    sqlite3_stmt *m_statement = nullptr;
    std::unique_ptr<Statement> m_server;
    bool m_ok = false;
};
