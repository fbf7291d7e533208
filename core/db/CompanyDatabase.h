#pragma once
#include <QString>

struct Session;

// Opens the company database <name>.MDB of the data folder as the current company: cleans the
// table change stamps when no other station has it open, connects, upgrades, makes sure the
// price list has a sheet, reads the company name. False when the opening failed (messages shown).
bool openCompanyDatabase(Session &session, const QString &name);

// A company database name names a file directly in the data folder: not empty, no path separator,
// no "..", no control character, and not the global database.
bool isValidCompanyName(const QString &name);
// The refusal shown for a name that is not valid (LastDBName, a user's start company, a command line).
QString invalidCompanyNameText(const QString &name);

// Every *.MDB of the data folder other than Global.MDB, by base name.
QStringList companyDatabaseNames(const QString &dataFolder);
// The same for the session's storage: the files, or in server mode the company schemas
// (kv_<name>, names in lower case). Empty when the server cannot be reached.
QStringList companyDatabaseNames(Session &session);
// Whether the database of a name ("Global" or a company) exists: the file, or the schema.
bool databaseExists(Session &session, const QString &name);

// Table change stamps of the watched tables, LOCK/<nn><company>.tsf.
QStringList tableStampPaths(const QString &lockFolder, const QString &company);
