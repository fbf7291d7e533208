#pragma once
// kvindal-cli server init [--program-folder DIR]
//   Prepares an empty server database for server mode, using the connection in Run.ini's
//   [SERVER] section (Host, Port, Database, User, SslMode; the password from ~/.pgpass, or asked
//   on the terminal). Creates the collation czech, the function CZFOLD, the lock-name and change-stamp tables,
//   the global database as schema kv_global and the demonstration company as kv_demo, both from
//   the program's templates. A schema that already exists is left as it is.
//
// kvindal-cli server push --company NAME [--replace] [--program-folder DIR] [--data-folder DIR]
//   Copies the company's database from the data folder into its schema kv_<name> on the server
//   (core/db/ServerCopy.h): refused while a station has the company open, and when the schema
//   exists unless --replace says to replace it. Checked by row counts and sums of the numeric
//   columns of every table; a copy that does not match leaves the server as it was.
// kvindal-cli server pull --company NAME [--replace] [...]
//   The other way: <NAME>.MDB of the data folder made from the empty-company template and filled
//   from the schema, checked the same way and moved into place only then; an existing file is
//   replaced only with --replace and while no station has it open.
// kvindal-cli server push|pull --global [--replace] [...]
//   The same for the global database (Global.MDB, schema kv_global; pulled through the global
//   template): users and rights, notes, post codes, report definitions.
// Exit status 0 when done, 1 when refused or failed, 2 for wrong arguments.
#include <QString>
#include <QStringList>

namespace cli {

bool isServerCommand(const QStringList &args);  // args without the program name
int runServerCommand(const QStringList &args);

} // namespace cli
