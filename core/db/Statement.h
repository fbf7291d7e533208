#pragma once
#include <QString>
#include <QByteArrayView>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <memory>

class Database;
struct sqlite3_stmt;

// One prepared statement on the engine's own API, run many times: bulk copies read rows from one
// database and write them into another without converting each value (a value is bound exactly
// as it is stored: NULL, integer, real, text or blob). Parameters are named (:Name) and bound by
// their index; a value is never pasted into the text.
//
// Statements run here do not pass the connection's completion hook: a bulk run writes the table
// change stamps itself when it is done.
//
// On a connection in server mode the same interface runs through the Qt driver: the statement is
// prepared once on the server, a reading statement fetches its whole result when its run starts
// (so that the connection may write while it is being read, as with SQLite), and values keep
// their kind (NULL, integer, real, text, blob) across the two engines, so a row read from a
// package file can be bound into a statement on the server and the other way round.
class Statement
{
public:
    Statement(Database &db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Prepared, and no step failed so far.
    bool ok() const { return m_ok; }
    // The engine's message of the last failure.
    QString error() const { return m_error; }

    // Index of the parameter :name (1-based), 0 when the statement has none of that name.
    int parameter(const QString &name) const;
    void bindNull(int parameter);
    void bindInteger(int parameter, qint64 value);
    void bindText(int parameter, const QString &value);
    void bindReal(int parameter, double value);
    // A value of a condition map: integers, booleans, numbers, texts and date-times as the Qt
    // driver binds them; an invalid or null value as NULL.
    void bindValue(int parameter, const QVariant &value);
    // Stored as the rest of the program stores a date and time (the Qt driver's form, ISO 8601
    // with milliseconds), so that a condition bound through QSqlQuery finds it.
    void bindDateTime(int parameter, const QDateTime &value);
    static QByteArray dateTimeText(const QDateTime &value);
    // Text already in UTF-8 (a value bound many times is converted once).
    void bindUtf8(int parameter, const QByteArray &value);
    // The value of a column of the current row of another statement, exactly as stored.
    void bindColumn(int parameter, const Statement &row, int column);

    // Steps a reading statement: true with a row, false at the end or on failure (ok() tells).
    // A statement read to its end or reset may be bound and read again.
    bool next();
    // Runs a writing statement to its end and makes it ready for the next values.
    bool exec();
    // Ends the current run (a reading statement left before its end) keeping the bindings.
    void reset();
    // ID of the row inserted last on the statement's connection.
    qint64 lastInsertId() const;
    // Rows the last exec() inserted, changed or deleted (not counting what triggers did).
    qint64 changes() const { return m_changes; }

    // Known once a run has started on the server (after the prepare with SQLite); names as the
    // engine reports them (the server folds unquoted names to lower case).
    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    // Stored as an integer; stored as a number (integer or real).
    bool isInteger(int column) const;
    bool isNumber(int column) const;
    bool isText(int column) const;
    // The column holds exactly this integer (not NULL, not text or real).
    bool holdsInteger(int column, qint64 value) const;
    qint64 integer(int column) const;
    // A number column as a double (NULL reads 0).
    double real(int column) const;
    // The column holds exactly this real number (the same bits), stored as a number.
    bool holdsReal(int column, double value) const;
    QString text(int column) const;
    // The column's text as stored (UTF-8), without a conversion; valid until the next step.
    QByteArrayView utf8(int column) const;
    // Both values stored alike: the same type and the same content.
    bool sameValue(int column, const Statement &other, int otherColumn) const;

    // Whether the statement runs on a server connection.
    bool onServer() const { return m_server != nullptr; }

private:
    struct Server;
    enum class Kind { Null, Integer, Real, Text, Blob };
    bool fail();
    bool serverFail();
    bool serverRun();
    Kind kind(int column) const;
    QVariant value(int column) const;
    void bindServer(int parameter, QVariant value);
    sqlite3_stmt *m_statement = nullptr;
    std::unique_ptr<Server> m_server;
    bool m_ok = false;
    bool m_done = true;
    qint64 m_changes = 0;
    QString m_error;
};

// Names of the indexes of a table as the database's catalogue lists them; with uniqueToo false,
// the indexes that keep values unique are left out.
QStringList indexNames(Database &db, const QString &table, bool uniqueToo);
// The statements that make those indexes again, as the catalogue keeps them.
QStringList indexDefinitions(Database &db, const QString &table, bool uniqueToo);
// The columns of a table of the connection's database (on the server: of its own schema) in
// their order, named as the catalogue names them (the server folds unquoted names to lower
// case); empty when there is no such table. The Qt driver's record() finds no table on the
// server unless the name is given in lower case, and pastes the name into its query.
QStringList columnNames(Database &db, const QString &table);

// A larger page cache for one bulk run on a connection (a run writing a million rows in one
// transaction would otherwise spill pages to the file and journal again and again); the
// connection's own size comes back at the end of the scope.
class CacheScope
{
public:
    CacheScope(Database &db, int mebibytes);
    ~CacheScope();
    CacheScope(const CacheScope &) = delete;
    CacheScope &operator=(const CacheScope &) = delete;

private:
    Database &m_db;
    qint64 m_previous = 0;
    bool m_set = false;
};
