/*
 * Runs SQL script text, and loads semicolon-separated data lines into a table, each inside one
 * transaction. splitSqlScript cuts the text into the statements runSqlScript executes in turn.
 * loadDataTable checks the header's column names against the table, then binds each data line to
 * one prepared insert.
 */
#include "core/db/SqlScript.h"

#include "core/db/Database.h"

#include <QSqlError>
#include <QSqlRecord>

QStringList splitSqlScript(const QString &text)
{
    QStringList out;
    QString current;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        // Blank lines and whole-line -- comments are dropped; a -- after code on the same line
        // stays part of the statement.
        if (t.isEmpty() || t.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        // A statement ends only where a line ends in a semicolon: "a; b;" on one line stays one
        // piece, "a; b".
        if (t.endsWith(QLatin1Char(';'))) {
            out << current.trimmed().chopped(1);
            current.clear();
        }
    }
    // Text after the last semicolon is still returned as a final statement.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

bool runSqlScript(Database &db, const QString &text, QString *error)
{
    // An early return leaves tx uncommitted, so the statements before the failing one are not
    // committed.
    Transaction tx(db);
    for (const QString &stmt : splitSqlScript(text)) {
        if (!db.exec(stmt, {}, {}, false)) {
            if (error)
                *error = db.lastError() + QStringLiteral("\n") + stmt.left(300);
            return false;
        }
    }
    return tx.commit();
}

bool loadDataTable(Database &db, const QString &table, const QString &text, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!db.handle().tables().contains(table, Qt::CaseInsensitive))
        return fail(QStringLiteral("no table %1").arg(table));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // The first line is the header; an empty text yields a single empty column name, which is
    // refused below.
    const QStringList columns = lines.value(0).split(QLatin1Char(';'));
    const QSqlRecord known = db.handle().record(table);
    for (const QString &c : columns)
        if (c.isEmpty() || known.indexOf(c) < 0)
            return fail(QStringLiteral("%1 has no column \"%2\"").arg(table, c));
    // Names checked against the table above; values bound.
    QStringList params;
    // Parameters are named by position (:p0, :p1, …), so the column names never need to be valid
    // parameter names.
    for (int i = 0; i < columns.size(); ++i)
        params << QStringLiteral(":p%1").arg(i);
    Transaction tx(db);
    QSqlQuery q = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    for (qsizetype n = 1; n < lines.size(); ++n) {
        // Empty lines are skipped, the one after a trailing newline included.
        if (lines[n].isEmpty())
            continue;
        // Values are split at every semicolon with no quoting, so no value can contain one; each
        // is bound as text.
        const QStringList values = lines[n].split(QLatin1Char(';'));
        if (values.size() != columns.size())
            return fail(QStringLiteral("line %1: %2 values, %3 columns").arg(n + 1).arg(values.size()).arg(columns.size()));
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(params[i], values[i]);
        if (!db.execPrepared(q))
            return fail(QStringLiteral("line %1: %2").arg(n + 1).arg(q.lastError().text()));
    }
    // A failed commit is reported with the database's last error.
    return tx.commit() || fail(db.lastError());
}
