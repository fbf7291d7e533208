#pragma once
// Many rows of one table written inside the caller's transaction: the items of an offer, a batch
// of a bulk run.
//
// With SQLite every row is written at once through one prepared statement: the engine runs in
// this process and a row costs a few microseconds, so there is nothing to gain from collecting.
// On the server every statement is a round trip to another process (about half a millisecond on
// a busy machine, more over a network), so the rows are collected and sent as one statement per
// chunk, each column's values as one array: an INSERT ... SELECT FROM unnest(...) that gives back
// the new IDs in the order the rows were added, an UPDATE ... FROM unnest(...) for changes. (A
// multi-row VALUES list with a parameter per value took the server as long per row as separate
// statements: it prepares and evaluates every parameter on its own.) Values stay bound: each
// array goes as one text parameter in the server's array form with every element quoted, cast
// to the array of its column's type; table and column names come from the callers' fixed lists.
//
// add() may write (always with SQLite; on the server when a chunk is full), flush() writes what
// waits. A failure leaves the writer failed (error() says why, failedRow() which row) with the
// rows before the failing one written, as separate statements would have left them: on the server
// each chunk runs behind a savepoint, and a chunk that fails is undone and sent again row by row
// up to the failing row. The caller decides whether its transaction keeps them.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

class Database;
class Statement;

// Rows per statement on the server: beyond this the round trips saved are few, and a chunk is
// held in memory twice (the values, and the arrays' text) until it is sent.
inline constexpr int kBatchRows = 1000;

class BatchWriterBase
{
public:
    virtual ~BatchWriterBase();
    BatchWriterBase(const BatchWriterBase &) = delete;
    BatchWriterBase &operator=(const BatchWriterBase &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    // The engine's message of the failure.
    QString error() const { return m_error; }
    // The failing row by the order of add() (from 0), or -1.
    qint64 failedRow() const { return m_failedRow; }
    // Whether rows are collected (server) or written as they are added (SQLite).
    bool batched() const { return m_server; }

protected:
    BatchWriterBase(Database &db, const QString &table, const QStringList &columns, int chunk);
    // Values per row in m_pending.
    virtual int rowWidth() const = 0;
    // The server's statement for any number of rows, once the types are known.
    virtual QString chunkStatement() const = 0;
    // Runs the statement on pending rows [from, from + count); counted (IDs, missing rows) only
    // when keep is set.
    virtual bool run(int from, int count, bool keep) = 0;

    // A row collected on the server: sent once the chunk is full.
    bool collected();
    // Sends the pending rows (server).
    bool send();
    bool failed(const QString &error);
    // A row of as many values as there are columns; otherwise the writer fails.
    bool fits(const QVariantList &values);
    // SQLite: the row bound to the per-row statement (its values, then the ID when given) and run.
    bool writeRow(const QVariantList &values, std::optional<qint64> id = std::nullopt);
    // The pending values of rows [from, from + count) column by column, each as its array's text
    // form; the ID first when the rows start with it.
    QStringList arrays(int from, int count, bool idFirst) const;
    // Prepares a statement once; false with error() when it fails.
    bool prepared(const QString &sql);
    void clearPending();

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    // The server's types of the ID (first) and the columns, for the casts of the arrays.
    QStringList m_types;
    bool m_server = false;
    int m_chunk = kBatchRows;
    QString m_error;
    // Why a run failed where the statement did not.
    QString m_runError;
    qint64 m_failedRow = -1;
    // Rows written so far.
    qint64 m_sent = 0;
    // SQLite's per-row statement, or the server's statement of a chunk (any number of rows).
    std::unique_ptr<Statement> m_statement;
    // The pending rows' values, row after row (the ID first for updates and deletes).
    QVariantList m_pending;
    int m_pendingRows = 0;
    QSet<qint64> m_pendingIds;

private:
    bool typesKnown();
    bool savepoint(const char *sql);
};

// INSERT INTO table (columns) for many rows; the new IDs in the order the rows were added.
class BatchInsert : public BatchWriterBase
{
public:
    BatchInsert(Database &db, const QString &table, const QStringList &columns, int chunk = kBatchRows);

    // A row: its values in the order of the columns.
    bool add(const QVariantList &values);
    bool flush();
    // IDs of the rows written so far (all of them after flush()), in the order they were added.
    const QList<qint64> &ids() const { return m_ids; }

private:
    int rowWidth() const override;
    QString chunkStatement() const override;
    bool run(int from, int count, bool keep) override;
    QList<qint64> m_ids;
};

// DELETE FROM table WHERE ID = id, for many rows.
class BatchDelete : public BatchWriterBase
{
public:
    BatchDelete(Database &db, const QString &table, int chunk = kBatchRows);

    bool add(qint64 id);
    bool flush();
    // Rows of the IDs deleted so far that were not there (deleted by another station meanwhile).
    qint64 missing() const { return m_missing; }

private:
    int rowWidth() const override;
    QString chunkStatement() const override;
    bool run(int from, int count, bool keep) override;
    qint64 m_missing = 0;
};

// UPDATE table SET column = value, ... WHERE ID = id, for many rows.
class BatchUpdate : public BatchWriterBase
{
public:
    BatchUpdate(Database &db, const QString &table, const QStringList &columns, int chunk = kBatchRows);

    // A row by its ID: its new values in the order of the columns. The same ID added again later
    // ends with the later values, as separate updates would.
    bool add(qint64 id, const QVariantList &values);
    bool flush();
    // Rows of the IDs written so far that were not there (deleted by another station meanwhile).
    qint64 missing() const { return m_missing; }

private:
    int rowWidth() const override;
    QString chunkStatement() const override;
    bool run(int from, int count, bool keep) override;
    qint64 m_missing = 0;
};
