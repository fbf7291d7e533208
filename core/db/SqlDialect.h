#pragma once
// Expressions whose spelling differs between database engines; modules keep one SQL text and take
// these pieces from here.
#include <QString>

// Days from one stored date to another (the date part of the ISO text), as a number.
inline QString sqlDaysBetween(const QString &fromColumn, const QString &toColumn)
{
    return QStringLiteral("(julianday(substr(%2, 1, 10)) - julianday(substr(%1, 1, 10)))").arg(fromColumn, toColumn);
}
