#pragma once
#include <QStringList>

// kvindal-cli backup create|list|restore: the backup commands without windows, for a nightly run
// from cron. Options of their own (--folder, --shared, --global, --forms, and --company that
// names a company for create but chooses the company database for restore), hence read word by
// word (cli::ArgumentWalk).
namespace cli {
// True when the arguments (without the program name) ask for a backup command.
bool isBackupCommand(const QStringList &args);
// Runs it; the exit status (0 only when everything succeeded).
int runBackupCommand(const QStringList &args);
} // namespace cli
