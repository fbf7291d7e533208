#pragma once
#include <QString>

class Database;
class QSqlDatabase;
struct ServerConnection;

// Whether a file of the data folder really is one of the program's databases, found out before
// anything is written to it. A damaged or foreign file is refused and left exactly as it was, with
// a Czech message that names the file and says what to do.

enum class DatabaseKind { Global, Company };

struct DatabaseCheck {
    enum class State {
        Sound,
        Damaged,  // empty, cut short, not a database, unreadable pages, no or a meaningless version
        Foreign,  // a sound database of something else: the program's tables are missing
        Unreadable,  // cannot be read now (rights, disk or network, another station writing)
    };
    State state = State::Sound;
    QString reason;   // what is wrong, in Czech, for the message ("soubor je prázdný (0 bajtů)")
    int version = 0;  // Verze.VerID when the structure was read

    bool sound() const { return state == State::Sound; }
    static DatabaseCheck damaged(const QString &reason) { return {State::Damaged, reason, 0}; }
    static DatabaseCheck foreign(const QString &reason) { return {State::Foreign, reason, 0}; }
};

// The file alone, read without the database engine: missing, empty, shorter than its header says
// (unless a journal beside it is still to be played back), not in the engine's format.
DatabaseCheck checkDatabaseFile(const QString &path);

// An open connection: readable, the tables its kind has had in every version, and one structure
// version in Verze that is a whole number above zero. Reads only.
DatabaseCheck checkDatabaseStructure(Database &db, DatabaseKind kind);
DatabaseCheck checkDatabaseStructure(QSqlDatabase &db, DatabaseKind kind);

// Both of the above on a file opened just for the check (reads only, sets nothing up: the file
// stays as it was). Run before a connection of the program opens a file, which configures it.
DatabaseCheck checkDatabase(const QString &path, DatabaseKind kind);
// The same for either storage: with server settings the schema of the path's base name is looked
// up in the server's catalogue and its structure checked (reads only); without, the file.
DatabaseCheck checkDatabase(ServerConnection *server, const QString &path, DatabaseKind kind);

// The kind a file of the data folder would be opened as: Global.MDB (any case) or a company.
DatabaseKind databaseKindOf(const QString &path);

// The message for the user: which file, what is wrong with it, and what to do.
QString damagedDatabaseText(const QString &path, const DatabaseCheck &check);
// The same naming the schema on the server when server settings are given.
QString damagedDatabaseText(ServerConnection *server, const QString &path, const DatabaseCheck &check);

// The message when a file could not be opened: what the check finds, or a general Czech text
// (never empty, never the engine's English).
QString openFailureText(const QString &path, DatabaseKind kind);
QString openFailureText(ServerConnection *server, const QString &path, DatabaseKind kind);
// How messages name a database on the server: "FIRMA1 (schéma kv_firma1 na databázovém serveru)".
QString serverDatabaseLabel(const QString &databaseName);

// The reason in Czech for an engine failure on reading (no English engine text reaches the user).
QString engineFailureReason(int sqliteErrorCode);
