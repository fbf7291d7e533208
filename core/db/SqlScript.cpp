#include "core/db/SqlScript.h"

#include "core/db/Database.h"

#include <QSqlError>

QStringList splitSqlScript(const QString &text)
{
    QStringList out;
    QString current;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            out << current.trimmed().chopped(1);
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

bool runSqlScript(Database &db, const QString &text, QString *error)
{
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
