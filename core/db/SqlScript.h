#pragma once
#include <QString>
#include <QStringList>

class Database;

// Statements of an SQL file: split at a ';' that ends a line; '--' comment lines are dropped.
QStringList splitSqlScript(const QString &text);
// Runs every statement of a script in one transaction; false with the failing statement in error.
bool runSqlScript(Database &db, const QString &text, QString *error);
