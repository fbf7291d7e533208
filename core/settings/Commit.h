#pragma once
#include "core/Prompter.h"
#include "core/Session.h"

// Commits a save's transaction; a failed commit is reported like a failed write. A guard that
// did not start (the caller's transaction is open) leaves the commit to the caller.
inline bool commitOrReport(Session &s, Transaction &transaction, const QString &table)
{
    if (!transaction.ok() || transaction.commit())
        return true;
    s.prompter.error(Database::writeErrorText(table));
    return false;
}
