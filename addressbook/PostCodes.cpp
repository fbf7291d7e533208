/*
 * Reads and edits the shared post-code table Mista through the session's global database. Each
 * post code is written and looked up through normalise, so "110 00" and "11000" name the same
 * entry, while town names are stored as given.
 */
#include "addressbook/PostCodes.h"

#include "core/Session.h"
#include "core/db/Database.h"

namespace postcodes {

// Removes every whitespace character, not only plain spaces, wherever it stands in the text.
QString normalise(const QString &psc)
{
    QString out;
    for (QChar c : psc)
        if (!c.isSpace())
            out += c;
    return out;
}

QString townFor(Session &s, const QString &psc)
{
    // ORDER BY ID makes the lowest ID win when several rows share a post code; no matching row
    // gives an invalid value, whose text is empty.
    return s.global.scalar(QStringLiteral("SELECT Misto FROM Mista WHERE PSC = :PSC ORDER BY ID"),
                           {{QStringLiteral("PSC"), normalise(psc)}})
        .toString();
}

bool load(Session &s, const QString &sortField, QList<Entry> &entries)
{
    QString sql = QStringLiteral("SELECT ID, PSC, Misto FROM Mista");
    // Only an exact field name, in any case, adds a sort; ID breaks ties, so equal post codes keep
    // a stable order.
    for (const char *field : {"PSC", "Misto"})
        if (sortField.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            sql += QStringLiteral(" ORDER BY %1 %2, ID").arg(QLatin1String(field), QLatin1String(kCzechCollate));
    QSqlQuery q = s.global.query(sql);
    if (!q.isActive())
        return false;
    // The list is cleared only after the query ran, so a failed load leaves the caller's list as
    // it was.
    entries.clear();
    while (q.next())
        entries.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return true;
}

bool exists(Session &s, qint64 id)
{
    return s.global.scalar(QStringLiteral("SELECT ID FROM Mista WHERE ID = :ID"), {{QStringLiteral("ID"), id}}).isValid();
}

qint64 add(Session &s, const QString &psc, const QString &misto)
{
    if (!s.global.exec(QStringLiteral("INSERT INTO Mista (PSC, Misto) VALUES (:Psc, :Misto)"),
                       {{QStringLiteral("Psc"), normalise(psc)}, {QStringLiteral("Misto"), misto}}))
        return 0;
    return s.global.lastInsertId();
}

bool update(Session &s, qint64 id, const QString &psc, const QString &misto)
{
    return s.global.exec(QStringLiteral("UPDATE Mista SET PSC = :PSC, Misto = :Misto WHERE ID = :ID"),
                         {{QStringLiteral("PSC"), normalise(psc)}, {QStringLiteral("Misto"), misto}, {QStringLiteral("ID"), id}});
}

bool remove(Session &s, qint64 id)
{
    return s.global.exec(QStringLiteral("DELETE FROM Mista WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
}

} // namespace postcodes
