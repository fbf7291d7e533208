/*
 * Copies a SQLite file into a new file through the SQLite C API's online backup, a fixed number of
 * pages per step. Between steps it polls the progress for a cancel. A failure or a cancel deletes
 * the partly written target.
 */
#include "core/db/Snapshot.h"

#include "core/Progress.h"

#include <QFile>

#include <sqlite3.h>

bool snapshotDatabase(const QString &from, const QString &to, Progress &progress, QString &error, bool &cancelled)
{
    cancelled = false;
    // A target left over from an earlier run is removed, so the backup always writes a new file.
    QFile::remove(to);
    sqlite3 *src = nullptr;
    sqlite3 *dst = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = from + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(src));
    } else if (sqlite3_open_v2(QFile::encodeName(to).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               nullptr) != SQLITE_OK) {
        error = to + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(dst));
    } else if (sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main")) {
        int rc = SQLITE_OK;
        // BUSY and LOCKED are retried; the loop ends on DONE, on any other error, or on a cancel,
        // copying 2048 pages per step.
        while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            rc = sqlite3_backup_step(b, 2048);
            // The cancel is checked after each step, so it is noticed at most one step late.
            if (progress.cancelRequested()) {
                cancelled = true;
                break;
            }
        }
        sqlite3_backup_finish(b);
        ok = rc == SQLITE_DONE && !cancelled;
        // The copy takes the source's header, write-ahead mode included.
        if (ok)
            ok = sqlite3_exec(dst, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok && !cancelled)
            error = from + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(dst));
    } else {
        error = from + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(dst));
    }
    // Both handles are closed on every path: a failed sqlite3_open_v2 may still return a handle,
    // and closing a null one does nothing.
    sqlite3_close(dst);
    sqlite3_close(src);
    if (!ok)
        QFile::remove(to);
    return ok;
}
