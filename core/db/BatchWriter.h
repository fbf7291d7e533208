#pragma once
// Many rows of one table written inside the caller's transaction: the items of an offer, a batch
// of a bulk run.
//
// With SQLite every row is written at once through one prepared statement: the engine runs in
// this process and a row costs a few microseconds, so there is nothing to gain from collecting.
// On the server every statement is a round trip to another process (about half a millisecond on
// a busy machine, more over a network), so the rows are collected and sent as one statement per
// chunk: a multi-row insert that gives back the new IDs in the order the rows were added, an
// UPDATE ... FROM (VALUES ...) for changes. Values stay bound parameters, typed by the table's
// columns; table and column names come from the callers' fixed lists, never from input.
//
// add() may write (always with SQLite; on the server when a chunk is full), flush() writes what
// waits. A failure leaves the writer failed (error() says why): the caller gives up and its
// transaction is rolled back.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class Database;

// Rows per statement on the server. Fewer round trips beyond this gain little, and a longer
// statement only costs memory and the server's parsing.
inline constexpr int kBatchRows = 500;

class BatchWriterBase
{
public:
    ~BatchWriterBase();
    BatchWriterBase(const BatchWriterBase &) = delete;
    BatchWriterBase &operator=(const BatchWriterBase &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    // The engine's message of the failure.
    QString error() const { return m_error; }
    // Whether rows are collected (server) or written as they are added (SQLite).
    bool batched() const { return m_server; }
    // Rows per statement on the server.
    int chunkRows() const { return m_chunk; }

protected:
    struct Chunk;
    BatchWriterBase(Database &db, const QString &table, const QStringList &columns, int chunk);
    // The server's types of the ID (first) and the columns, for the casts of the values.
    bool typesKnown();
    bool failed(const QString &error);

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    QStringList m_types;
    bool m_server = false;
    int m_chunk = kBatchRows;
    QString m_error;
    // The statement of a full chunk, kept for the next one; SQLite's per-row statement.
    std::unique_ptr<Chunk> m_full;
    QVariantList m_pending;
    int m_pendingRows = 0;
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
    bool send();
    QList<qint64> m_ids;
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
    bool send();
    QSet<qint64> m_pendingIds;
    qint64 m_missing = 0;
};
