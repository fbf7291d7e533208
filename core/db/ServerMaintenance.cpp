/*
 * Checks a schema's structure through the server's catalogue, raises identity counters that lag
 * behind their tables, and vacuums a schema's tables. serverSchemaFindings first reads the current
 * schema's name, then runs three catalogue queries in turn (broken indexes, ID tables without a
 * primary key, identity counters). It gathers every problem as a Czech text and moves each lagging
 * counter up with setval. vacuumServerSchema reads a named schema's table list completely before
 * it runs any VACUUM, then stops at the first table the server refuses.
 */
#include "core/db/ServerMaintenance.h"

#include "core/db/Database.h"
#include "core/db/ServerConnection.h"

#include <QSqlQuery>
#include <QVariantMap>

namespace {

// A subquery, not a value: it is pasted into each catalogue query, so the server looks up the oid
// of the connection's current schema itself.
const QString kOwnSchema = QStringLiteral("(SELECT oid FROM pg_namespace WHERE nspname = current_schema())");

QStringList firstColumn(Database &server, const QString &sql)
{
    QStringList out;
    QSqlQuery q = server.query(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

QStringList serverSchemaFindings(Database &server, QStringList *repaired)
{
    QStringList findings;
    // A query the server refuses is a finding too: nothing may be taken for sound unread.
    const auto refused = [&]() { findings << QStringLiteral("katalog nelze přečíst (%1)").arg(server.lastError().trimmed()); };

    // An empty name means the query failed or no schema is current; every later query would then
    // look at nothing, so the refusal is the only finding.
    const QString schema = server.scalar(QStringLiteral("SELECT current_schema()")).toString();
    if (schema.isEmpty()) {
        refused();
        return findings;
    }
    QSqlQuery indexes = server.query(QStringLiteral("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                                                    "WHERE c.relnamespace = %1 AND NOT (i.indisvalid AND i.indisready AND i.indislive) "
                                                    "ORDER BY c.relname")
                                         .arg(kOwnSchema));
    // A refused query is reported here, and the loop below then reads no rows from it.
    if (!indexes.isActive())
        refused();
    while (indexes.next())
        findings << QStringLiteral("index %1 je neplatný").arg(indexes.value(0).toString());

    // Only tables with a live column named id are looked at; a table without such a column is
    // never reported, whatever its keys.
    QSqlQuery keys = server.query(QStringLiteral("SELECT t.relname FROM pg_class t JOIN pg_attribute a ON a.attrelid = t.oid "
                                                 "WHERE t.relnamespace = %1 AND t.relkind = 'r' AND a.attname = 'id' "
                                                 "AND NOT a.attisdropped AND NOT EXISTS (SELECT 1 FROM pg_index i "
                                                 "WHERE i.indrelid = t.oid AND i.indisprimary) ORDER BY t.relname")
                                      .arg(kOwnSchema));
    if (!keys.isActive())
        refused();
    while (keys.next())
        findings << QStringLiteral("tabulka %1 nemá primární klíč").arg(keys.value(0).toString());

    // Every identity column with its counter: the last value given (NULL before the first one)
    // and where it starts.
    struct Counter {
        QString table, column, sequence;
        qint64 last;
    };
    QList<Counter> counters;
    // The join through pg_depend with deptype 'i' finds the sequence that belongs to the identity
    // column. A sequence that has never given a value has a NULL last_value, so start_value - 1
    // stands in: start 1 gives 0, and any table whose max id is 1 or more counts as behind.
    QSqlQuery q = server.query(
        QStringLiteral("SELECT t.relname, a.attname, s.relname, COALESCE(ps.last_value, ps.start_value - 1) "
                       "FROM pg_class t JOIN pg_attribute a ON a.attrelid = t.oid AND a.attidentity <> '' AND NOT a.attisdropped "
                       "JOIN pg_depend d ON d.refobjid = t.oid AND d.refobjsubid = a.attnum "
                       "AND d.classid = 'pg_class'::regclass AND d.refclassid = 'pg_class'::regclass AND d.deptype = 'i' "
                       "JOIN pg_class s ON s.oid = d.objid AND s.relkind = 'S' "
                       "JOIN pg_sequences ps ON ps.schemaname = current_schema() AND ps.sequencename = s.relname "
                       "WHERE t.relnamespace = %1 AND t.relkind = 'r' ORDER BY t.relname")
            .arg(kOwnSchema));
    if (!q.isActive())
        refused();
    // All counters are collected, and this query is done with, before the per-table queries below
    // run.
    while (q.next())
        counters.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toLongLong()});
    for (const Counter &c : std::as_const(counters)) {
        // Names from the server's own catalogue, quoted.
        const QString table = quotedIdentifier(schema) + QLatin1Char('.') + quotedIdentifier(c.table);
        const QVariant highest = server.scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(quotedIdentifier(c.column), table));
        // A result that is not valid is taken as a refused query; max() of an empty table is a
        // valid NULL and is skipped below as nothing to repair.
        if (!highest.isValid()) {
            refused();
            continue;
        }
        // Example: counter at 41 and highest id 57 gives 57 > 41, so the counter is set to 57 and
        // the next insert gets 58; a highest id of 41 or below leaves it alone.
        if (highest.isNull() || highest.toLongLong() <= c.last)
            continue;
        // The sequence is passed as quoted, schema-qualified text and cast to regclass on the
        // server, which resolves the name there.
        const QVariantMap params{{QStringLiteral("Sekvence"), quotedIdentifier(schema) + QLatin1Char('.') + quotedIdentifier(c.sequence)},
                                 {QStringLiteral("Hodnota"), highest.toLongLong()}};
        // A failed setval becomes a finding; a successful one is reported only through repaired,
        // and only when the caller passed a list.
        if (!server.scalar(QStringLiteral("SELECT setval(CAST(:Sekvence AS regclass), :Hodnota)"), params).isValid())
            findings << QStringLiteral("čítač ID tabulky %1 je pod nejvyšším ID a nelze ho opravit").arg(c.table);
        else if (repaired)
            *repaired << c.table;
    }
    return findings;
}

// Works on the schema named by the caller, not on the connection's current schema as the check
// above does.
bool vacuumServerSchema(Database &server, const QString &schema, QString *error)
{
    QStringList tables;
    {
        // The table list is read and its query closed within this block, before any VACUUM runs.
        QSqlQuery q = server.query(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = :Schema ORDER BY tablename"),
                                   {{QStringLiteral("Schema"), schema}});
        if (!q.isActive()) {
            if (error)
                *error = server.lastError();
            return false;
        }
        while (q.next())
            tables << q.value(0).toString();
    }
    // Tables are vacuumed one by one in name order, with quoted names spliced into the text; a
    // failure stops there, so the earlier tables stay vacuumed and the later ones are not.
    for (const QString &table : std::as_const(tables))
        if (!server.exec(QStringLiteral("VACUUM (ANALYZE) %1.%2").arg(quotedIdentifier(schema), quotedIdentifier(table)), {}, {},
                         false)) {
            if (error)
                *error = server.lastError();
            return false;
        }
    return true;
}
