#pragma once
#include <QStringList>

// kvindal-cli import run: a stored import definition carried out without windows, e.g. a nightly
// update of a supplier's price list from a scheduled script.
namespace cli {

// True when the command line asks for "import run", which parses its own options.
bool isImportCommand(const QStringList &arguments);
// Runs it: 0 when the import finished, 1 when it failed (or was refused), 2 for a wrong command
// line. The protocol goes to standard output, progress to standard error.
int runImportCommand(const QStringList &arguments);

} // namespace cli
