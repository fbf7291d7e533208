#pragma once
// A connection of its own to a company's schema on the server, for reading a long column of IDs
// on a background thread (the price list's order of a whole sheet). It talks to libpq itself:
// Qt's driver reads such a result row by row, with a QVariant per value (200 000 IDs in about
// 130 ms where libpq takes 40 ms), and a new Qt connection costs a handful of round trips before
// the first statement. The connection is made on the first read and kept until the reader is
// destroyed, so the reads of later sort orders start at once.
//
// One thread reads at a time; another thread may cancel() the read in progress.

#include "core/db/ServerConnection.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <mutex>

class Database;
struct pg_conn;

class ServerIdReader
{
public:
    // The settings are copied without the password dialog: a reader on a background thread
    // never asks (a password given earlier in the run is used).
    ServerIdReader(const ServerConnection &server, const QString &schema);
    ~ServerIdReader();
    ServerIdReader(const ServerIdReader &) = delete;
    ServerIdReader &operator=(const ServerIdReader &) = delete;

    const QString &schema() const { return m_schema; }

    // On the reading thread: the first column of every row of `sql` (with its :Name parameters
    // from `params`) appended to `ids` in the result's order. False when it failed or was
    // cancelled (`cancelled` set before cancel() was called); `error` says why it failed.
    bool readIds(const QString &sql, const QVariantMap &params, const std::atomic<bool> &cancelled, QList<qint64> &ids);
    QString error() const { return m_error; }

    // From another thread: asks the server to stop the statement that runs now, if one does,
    // through `other`, an open connection of the same user on the calling thread: one round trip
    // there, where libpq's own cancel request makes the server start a process for it (several
    // milliseconds on a busy server). A request that reaches the server just before the statement
    // stops nothing: ask again until the reader has returned.
    void cancel(Database &other);
    // Server processes this reader has connected, for tests (1 while the connection lasts).
    int connections() const { return m_connections; }

private:
    bool connect();
    void disconnect();

    ServerConnection m_server;
    QString m_schema;
    pg_conn *m_conn = nullptr;
    QString m_error;
    int m_connections = 0;
    std::mutex m_mutex;  // guards the two below
    int m_process = 0;   // the server process of the connection
    bool m_running = false;
};
