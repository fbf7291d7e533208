#pragma once
#include "core/fs/FileLock.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <functional>

class Prompter;
class Progress;
class QThread;

// Collation and case folding for Czech text, registered on every connection:
//   ORDER BY Nazev COLLATE CZECH      WHERE CZFOLD(Nazev) = CZFOLD(:Hledat)
// LIKE, upper() and NOCASE fold ASCII only.
inline constexpr const char *kCzechCollate = "COLLATE CZECH";

// A row that was to be re-read or changed is gone (deleted by another station meanwhile).
inline const QString kRowDeletedText = QStringLiteral(
    "Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně smazán jiným uživatelem.");

// One connection to a database file (global, company or auxiliary).
// While open it holds a shared lock on <name>.ldb beside the file: the other-stations test
// (see otherStationsPresent) looks for such locks held by anyone else.
class Database
{
public:
    explicit Database(const QString &role);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    enum class OpenMode {
        // A database of the data folder that other stations may share: write-ahead log where the
        // folder lies on a local disk, rollback journal on a network file system (see below); a
        // statement that must wait for another station waits, showing so on the Progress.
        Shared,
        // A file only this program uses (a template being made): rollback journal.
        Private,
        // Read only, nothing about the file changes (the program's own templates).
        ReadOnly,
    };

    // Opens an existing file; false with lastError() when it is missing or not a database, or
    // when the shared lock on its marker cannot be taken (another station holds the marker for
    // an exclusive operation, or the marker cannot be created).
    bool open(const QString &path, OpenMode mode = OpenMode::Shared);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }
    QSqlDatabase &handle() { return m_db; }

    void setPrompter(Prompter *prompter) { m_prompter = prompter; }
    // Where a wait for another station is shown (on the thread that opened the connection only).
    void setProgress(Progress *progress) { m_progress = progress; }
    // Whether this connection writes ahead into a log (local folder) or uses the rollback journal.
    bool usesWriteAheadLog() const { return m_wal; }
    // Whether the last failure was another station holding the database past the wait.
    bool lastFailureWasBusy() const { return m_busyFailure; }
    // Called with the statement text after every statement executed through this connection.
    void setCompletionHook(std::function<void(const QString &sql)> hook) { m_hook = std::move(hook); }

    // The one path for writes: binds :Name parameters and executes. On failure shows
    // "Při ukládání záznamu do "<table>" došlo k chybě: metoda "Execute" selhala." (or the general
    // form when table is empty) through the prompter, unless report is false.
    bool exec(const QString &sql, const QVariantMap &params = {}, const QString &table = {}, bool report = true);
    // The write of one stored row (an UPDATE ending in "WHERE ID = :ID"). As exec, and a statement
    // that changes no row fails too, with the warning kRowDeletedText: the row was deleted by
    // another station, and a save must not report success (or go on writing its dependent rows).
    bool updateRow(const QString &sql, const QVariantMap &params, const QString &table = {});
    // A read: the query is active on success; on failure lastError() says why.
    QSqlQuery query(const QString &sql, const QVariantMap &params = {});
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantMap &params = {});
    // For bulk paths: prepare once, bind, run through execPrepared so the completion hook sees it.
    QSqlQuery prepare(const QString &sql);
    bool execPrepared(QSqlQuery &q);

    // ID of the row inserted last on this connection.
    qint64 lastInsertId();

    static QString writeErrorText(const QString &table = {});
    // A new GUID in braced text form, 38 characters.
    static QString newGuid();
    // The <base>.ldb marker beside a database file.
    static QString markerPath(const QString &databasePath);
    // Why an opening failed while another station held the marker exclusively.
    static QString markerHeldText(const QString &databasePath);
    // Registers the Czech collation and CZFOLD() on an open Qt SQLite connection.
    static bool registerCzech(QSqlDatabase &db);

    // File systems (statfs f_type) of this computer's own disks and memory, the only ones where
    // SQLite's write-ahead log may be used: its index is shared memory that stations on other
    // computers do not see. Every other type, known or not, counts as a network file system.
    static bool isLocalFileSystem(qint64 statfsType);
    // Whether the folder of a file lies on a network file system (or cannot be told).
    static bool isOnNetwork(const QString &path);
    // Whether we come to the file over the network while the computer that holds the folder has
    // it open in write-ahead mode: then nothing here may open it.
    static bool heldInLocalModeElsewhere(const QString &path);
    // Left beside the databases by the first station that opens them over the network; stations
    // on the computer that holds the folder then stop using the write-ahead log too.
    static QString networkFlagPath(const QString &databasePath);
    // Whether the file's header says write-ahead log.
    static bool fileUsesWriteAheadLog(const QString &path);

    // Texts: the wait for another station, its end without success, and a database held in
    // write-ahead mode by the computer that holds the folder while we come over the network.
    static QString waitText();
    static QString busyText();
    static QString localModeText();

private:
    void bindAll(QSqlQuery &q, const QVariantMap &params);
    void finished(const QSqlQuery &q);
    void releaseMarker();
    bool configure(OpenMode mode, bool network);
    static int busyWait(void *self, int count);
    // After a statement: puts back what the Progress showed before a wait; notes a busy failure.
    void endWait(const QSqlError *error = nullptr);
    bool reentered();
    friend class Transaction;

    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_path;
    QString m_lastError;
    Prompter *m_prompter = nullptr;
    Progress *m_progress = nullptr;
    QThread *m_thread = nullptr;
    OpenMode m_mode = OpenMode::Shared;
    bool m_wal = false;
    bool m_busyFailure = false;
    // The current wait for another station.
    QElapsedTimer m_waitTimer;
    bool m_waitShown = false;
    bool m_waitGaveUp = false;
    bool m_inWait = false;
    QString m_shownBefore;
    bool m_cancellableBefore = false;
    bool m_visibleBefore = false;
    std::function<void(const QString &)> m_hook;
    FileLock m_marker;
};

// Other-stations test: closes the connection, looks whether anyone else holds the database's
// marker (a stale one is deleted), and reopens. Never blocks.
bool otherStationsPresent(Database &db);

// Rolls back unless committed; nesting is not supported (one scope per save).
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    bool commit();
    bool ok() const { return m_started; }

private:
    Database &m_db;
    bool m_started = false;
    bool m_done = false;
};
