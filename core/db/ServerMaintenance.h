#pragma once
// Maintenance of the program's schemas on the database server (compdb in server mode): what
// SQLite's integrity check and VACUUM do for a file, in the server's terms.
#include <QString>
#include <QStringList>

class Database;

// The schema's own pieces checked through the server's catalogue, on a connection whose current
// schema is the one checked (the server checks its pages itself; what can go wrong beyond that is
// in the catalogue): every index valid and ready (an index build that was broken off leaves one
// the server no longer keeps up to date), every table with an ID column keyed by it. Each finding
// in Czech; none when the schema is sound.
//
// An identity counter found below the table's highest ID is set to that ID and named in
// `repaired`: SQLite gives the next ID past the highest one whatever its counter says, the server
// would fail every insert of the table on the duplicate key.
QStringList serverSchemaFindings(Database &server, QStringList *repaired = nullptr);

// VACUUM (ANALYZE) of every table of a schema (outside any transaction: VACUUM cannot run in one):
// space of deleted and updated rows reused, pages marked all-visible (counts read the indexes
// alone), statistics for the planner. False with the server's reason at the first table it
// refuses.
bool vacuumServerSchema(Database &server, const QString &schema, QString *error = nullptr);
