#include "core/db/DeferredIndexes.h"

#include "core/Progress.h"
#include "core/db/Database.h"
#include "core/db/ServerConnection.h"

#include <QSqlQuery>

namespace {

bool indexExists(Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = :Name"),
                     {{QStringLiteral("Name"), name}})
               .toInt()
           > 0;
}

} // namespace

DeferredIndexes::DeferredIndexes(Database &db, const QString &table, const QStringList &columns, Progress *progress,
                                 const QString &message)
    : m_db(db), m_progress(progress), m_message(message)
{
    if (serverOf(db) || !db.isOpen())
        return;
    // Indexes made by a statement of their own (not those of UNIQUE or PRIMARY KEY constraints).
    QVariantMap params{{QStringLiteral("Table"), table}};
    QStringList names;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        names << QStringLiteral(":C%1").arg(i);
        params.insert(QStringLiteral("C%1").arg(i), columns[i]);
    }
    QList<QPair<QString, QString>> found;
    QSqlQuery q = db.query(QStringLiteral("SELECT m.name, m.sql FROM sqlite_master m WHERE m.type = 'index' "
                                          "AND m.tbl_name = :Table AND m.sql IS NOT NULL AND EXISTS (SELECT 1 FROM "
                                          "pragma_index_info(m.name) i WHERE i.name IN (%1))")
                               .arg(names.join(QStringLiteral(", "))),
                           params);
    while (q.next())
        found.append({q.value(0).toString(), q.value(1).toString()});
    if (found.isEmpty())
        return;
    Transaction t(db);
    for (const auto &index : found) {
        // Names as the file's own catalogue gives them, quoted.
        QString name = index.first;
        name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (!db.exec(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(name), {}, {}, false))
            return;  // the transaction rolls back: every index stays
    }
    if (t.ok() && !t.commit())
        return;
    m_dropped = found;
}

DeferredIndexes::~DeferredIndexes()
{
    restore();
}

bool DeferredIndexes::restore()
{
    Progress *progress = m_progress;
    if (m_dropped.isEmpty())
        return true;
    // The builds take seconds on a large table: their message for that time, then the caller's again.
    const Progress::State before = progress ? progress->state() : Progress::State{};
    if (progress)
        progress->show(m_message);
    bool ok = true;
    for (const auto &index : std::as_const(m_dropped)) {
        // Another station's run may have made it already.
        if (indexExists(m_db, index.first))
            continue;
        Transaction t(m_db);
        ok = m_db.exec(index.second, {}, {}, false) && (!t.ok() || t.commit()) && ok;
    }
    m_dropped.clear();
    if (progress) {
        if (before.visible)
            progress->show(before.message, before.cancellable);
        else
            progress->hide();
    }
    return ok;
}

bool DeferredIndexes::worthIt(qint64 items, qint64 tableRows)
{
    return items >= 50000 && items * 3 >= tableRows;
}
