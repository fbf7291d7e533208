#pragma once
// kvindal-cli server init [--program-folder DIR]
//   Prepares an empty server database for server mode, using the connection in Run.ini's
//   [SERVER] section (Host, Port, Database, User, SslMode; the password from ~/.pgpass, or asked
//   on the terminal). Creates the collation czech, the function CZFOLD, the lock-name and change-stamp tables,
//   the global database as schema kv_global and the demonstration company as kv_demo, both from
//   the program's templates. A schema that already exists is left as it is.
#include <QStringList>

struct Session;

namespace cli {

bool isServerCommand(const QStringList &args);  // args without the program name
int runServerCommand(Session &s, const QStringList &args);

// Asks for the server password on the terminal without echo; false when there is no terminal.
bool askPasswordOnTerminal(QString &password);

} // namespace cli
