#pragma once
#include <QString>
#include <QStringList>

class Database;

// Statements of an SQL file: split at a ';' that ends a line; '--' comment lines are dropped.
QStringList splitSqlScript(const QString &text);
// Runs every statement of a script in one transaction; false with the failing statement in error.
bool runSqlScript(Database &db, const QString &text, QString *error);
// Rows of a data list into an existing table, in one transaction: UTF-8 text, ';'-separated,
// the first line names the columns (each must be a column of the table). Used at build time to
// fill templates from lists kept in the source tree. False with the reason in error.
bool loadDataTable(Database &db, const QString &table, const QString &text, QString *error);
