#pragma once
// How the program's SQL texts and bound values reach the server, shared by the connections
// through Qt's driver and the readers on libpq itself.
#include <QString>
#include <QStringList>
#include <QVariant>

// The statement with its :Name parameters numbered as SQLite numbers them (each name once, in the
// order of first appearance) and written as the server's $n; `names` gets ":Name" of parameter
// n + 1. Quoted text, quoted identifiers, comments and the server's ::type casts are left alone.
QString positionalParameters(const QString &sql, QStringList &names);

// A value as the server must get it to match what SQLite stores: yes/no as 0/1 numbers, dates
// as the ISO-8601 text the SQLite driver writes.
QVariant serverValue(const QVariant &v);
