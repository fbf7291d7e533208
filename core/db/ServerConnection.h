#pragma once
#include <QString>
#include <functional>
#include <memory>

class Database;
class IniFile;
struct Session;

// Where the databases live in server mode: one PostgreSQL database per installation, the global
// database as schema kv_global and each company as schema kv_<name>. Read from Run.ini, section
// [SERVER]: Host (a name, an address, or the folder of a Unix socket), Port, Database, User,
// SslMode (libpq's values; empty: libpq's default "prefer"). Server mode is on when Database is set.
//
// The password is never kept in Run.ini: libpq takes it from the user's ~/.pgpass (or PGPASSFILE);
// when the server asks for one that is not there, askPassword is called and the answer is kept in
// memory for the other connections of this run.
struct ServerConnection {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString sslMode;
    QString password;  // in memory only
    std::function<bool(QString &password)> askPassword;

    bool isSet() const { return !database.isEmpty(); }
    // libpq's connection options besides host, port, database, user and password.
    QString connectOptions() const;

    static ServerConnection fromIni(const IniFile &ini);
    void writeTo(IniFile &ini) const;  // everything but the password
};

// The schema of a database name: "Global" (any case) is kv_global, a company kv_<name in lower
// case>. The name is checked by isValidCompanyName before it gets here; the schema name is always
// quoted where it is used.
QString serverSchemaName(const QString &databaseName);
// An identifier quoted for PostgreSQL ("a""b").
QString quotedIdentifier(const QString &name);
// A lock name hashed to the 64-bit key of a PostgreSQL advisory lock.
qint64 advisoryKey(const QString &name);
// The key of a schema's marker (what the .ldb file is for a database file): every connection to
// the schema holds it shared; deleting or rebuilding the schema holds it exclusively.
qint64 serverMarkerKey(const QString &schema);

// Server mode of a connection: every later open(path) addresses the schema of the path's base
// name on the server instead of the file (".../FIRMA.MDB" is kv_firma, Global.MDB kv_global), and
// the file's .ldb marker becomes a shared advisory lock on the schema's name. nullptr: files again.
// The settings stay owned by the caller for as long as the connection uses them (a password asked
// for is kept there).
void setServerMode(Database &db, ServerConnection *server);
// The same, the connection sharing the ownership of the settings (start-up reads them from Run.ini
// and they live as long as the session's connections use them).
void setServerMode(Database &db, std::shared_ptr<ServerConnection> server);
ServerConnection *serverOf(const Database &db);
// Switches a session's three connections (before they are opened); see setServerMode.
void useServer(Session &s, ServerConnection *server);
void useServer(Session &s, std::shared_ptr<ServerConnection> server);
// A connection in server mode to the server database itself, in no schema of the program (setting
// up the server, creating and dropping schemas). Holds no marker.
bool openServerDatabase(Database &db);
// The schema an open connection in server mode works in, unquoted; empty otherwise.
QString schemaOf(const Database &db);
