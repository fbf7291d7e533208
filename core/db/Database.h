#pragma once
#include "core/fs/FileLock.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <functional>

class Prompter;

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

    // Opens an existing file; false with lastError() when it is missing or not a database, or
    // when the shared lock on its marker cannot be taken (another station holds the marker for
    // an exclusive operation, or the marker cannot be created).
    bool open(const QString &path);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }
    QSqlDatabase &handle() { return m_db; }

    void setPrompter(Prompter *prompter) { m_prompter = prompter; }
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

private:
    void bindAll(QSqlQuery &q, const QVariantMap &params);
    void finished(const QSqlQuery &q);
    void releaseMarker();

    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_path;
    QString m_lastError;
    Prompter *m_prompter = nullptr;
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
