#pragma once
// Expressions whose spelling differs between database engines; modules keep one SQL text and take
// these pieces from here.
#include "core/db/ServerConnection.h"

#include <QString>

// Whole days from one stored date to another, times of day ignored: the difference of the two
// Julian day numbers (julianday() gives n - 0.5 at midnight of day n, n + 0.49... just before
// the next one). NULL when either is missing or not a date. Taken on the whole text rather than
// on substr(x, 1, 10): a grouped pass over many offers spends half as long on it.
// The server has the same julianday() (made by prepareServer), but its CAST to an integer rounds
// where SQLite's cuts toward zero, so there the day is taken with floor().
inline QString sqlDaysBetween(const Database &db, const QString &fromColumn, const QString &toColumn)
{
    if (serverOf(db))
        return QStringLiteral("(CAST(floor(julianday(%2) + 0.5) AS BIGINT) - CAST(floor(julianday(%1) + 0.5) AS BIGINT))")
            .arg(fromColumn, toColumn);
    return QStringLiteral("(CAST(julianday(%2) + 0.5 AS INTEGER) - CAST(julianday(%1) + 0.5 AS INTEGER))")
        .arg(fromColumn, toColumn);
}

// Appended to an ascending ORDER BY key: SQLite sorts NULL before every value, the server after
// it unless told. Wherever a position in a sorted list is counted or compared across engines
// (NULL first, then the values), the order must be SQLite's.
inline QString sqlNullsFirst(const Database &db)
{
    return serverOf(db) ? QStringLiteral(" NULLS FIRST") : QString();
}

// Appended to a descending ORDER BY key: the exact reverse of the ascending order above (NULL
// last), which the server can read backwards along an index kept NULLS FIRST; its own default for
// DESC (NULL first) matches no index and makes it sort the rows.
inline QString sqlNullsLast(const Database &db)
{
    return serverOf(db) ? QStringLiteral(" NULLS LAST") : QString();
}
