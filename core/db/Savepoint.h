#pragma once
// Where the engines differ on a failed statement inside a transaction: SQLite undoes that
// statement alone and the transaction goes on; the server aborts the whole transaction (every
// later statement is refused and its COMMIT rolls everything back).
class Database;

// The statements of one row of a bulk run that keeps the rows written before a failed one (an
// import, a repricing): on a server connection inside a transaction they run behind a savepoint,
// released when the row went through and rolled back to when it failed, so the transaction goes
// on with the rows before it, as with SQLite. Nothing happens with SQLite or outside a
// transaction. Costs two round trips per row on the server.
//
//     RowSavepoint row(db);
//     if (!row.end(writeRow(...)))   // the row's statements undone, the transaction still usable
//         ...note the failure...
class RowSavepoint
{
public:
    explicit RowSavepoint(Database &db);
    // Not ended: the row counts as failed.
    ~RowSavepoint();
    RowSavepoint(const RowSavepoint &) = delete;
    RowSavepoint &operator=(const RowSavepoint &) = delete;
    // ok: the row's statements stand; otherwise they are undone. Returns ok, or false when the
    // savepoint itself could not be released.
    bool end(bool ok);

private:
    Database &m_db;
    bool m_active = false;
};

// Whether the connection's transaction was aborted by a failed statement: always false with
// SQLite and outside a transaction.
bool transactionAborted(Database &db);
