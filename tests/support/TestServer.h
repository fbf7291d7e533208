#pragma once
// The server variant of a suite: ctest runs each suite registered for both backends a second
// time as <name>_pg with KVINDAL_TEST_BACKEND=server (kvindal_add_test ... SERVER_TOO), and
// test.sh starts a throwaway PostgreSQL cluster for the run (tests/support/with-pg-cluster.sh,
// KVINDAL_TEST_PG_HOST/PORT/USER). Each test process gets a database of its own on it; installing
// a template (TestFolders::installTemplate) makes the schema of that database name afresh there,
// so every test starts from the real template as with files, and a TestSession works on the server.
#include "core/db/ServerConnection.h"

#include <QtTest>

class Database;
struct Session;

namespace TestServer {
// This run is the server variant.
bool requested();
// The server variant without a cluster to run on (a suite run by hand outside test.sh): its
// tests are skipped through KVINDAL_SKIP_WITHOUT_SERVER(). test.sh always provides one.
bool missing();
// The process's database on the test cluster; nullptr when this run is not the server variant.
ServerConnection *connection();
// Puts a connection (or a session's three) on the test server when this run is the server variant.
void use(Database &db);
void use(Session &s);
// A connection to the process's database itself, for setting schemas up; nullptr as connection().
Database *root();
// Drops every schema of the program (kv_...) and empties the stamp and lock-name tables: a new
// empty data folder, as the file variant gets in a new TestFolders. Suites whose tests list or
// create databases call it in init(); nothing happens in the file variant.
void dropSchemas();
// Whether the database of a name exists: the schema in the server variant, else the file of
// the data folder.
bool databaseExists(const QString &dataFolder, const QString &name);
// Run.ini's [SERVER] section naming the process's database (empty in the file variant).
QByteArray runIniSection();
// A program folder for kvindal-cli runs of the server variant: the program's schemas dropped (an
// empty server database, as a new data folder is empty) and Run.ini naming the process's
// database. False when Run.ini cannot be written; nothing happens in the file variant.
bool prepareCommandLine(const QString &programFolder);
} // namespace TestServer

// First thing in init() of a suite registered for both backends.
#define KVINDAL_SKIP_WITHOUT_SERVER()                                                                  \
    do {                                                                                               \
        if (TestServer::missing())                                                                     \
            QSKIP("server variant run without a test cluster: run it through test.sh or "             \
                  "tests/support/with-pg-cluster.sh");                                                 \
    } while (false)
