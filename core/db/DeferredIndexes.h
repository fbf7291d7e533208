#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Database;
class Progress;

// The indexes a bulk write would update on every row it writes, dropped for the run and made
// again at its end. On a large table each written row moves its entries between random places of
// these indexes, and once they outgrow the page cache every move reads and writes pages all over
// the file; one build at the end sorts the entries instead (docs/database.md has the figures).
//
// Until the run ends other stations see the table without these indexes: their lists sorted by
// the columns are slower, nothing else changes. Should the program die meanwhile, the next
// opening of the company that finds no other station makes them again from the template.
// In SQLite files only; on the server nothing is dropped.
class DeferredIndexes
{
public:
    // The indexes of `table` holding any of `columns`. While they are made again, `message` is
    // shown on `progress` when given.
    DeferredIndexes(Database &db, const QString &table, const QStringList &columns, Progress *progress = nullptr,
                    const QString &message = {});
    // Makes them again (restore()), whatever way the run ended.
    ~DeferredIndexes();
    DeferredIndexes(const DeferredIndexes &) = delete;
    DeferredIndexes &operator=(const DeferredIndexes &) = delete;

    // Makes the dropped indexes again, each in a transaction of its own (a caller's transaction
    // takes them in). False when one could not be made; the next lone opening of the company
    // makes it.
    bool restore();
    qsizetype dropped() const { return m_dropped.size(); }

    // Whether a run over `items` of a table of `tableRows` rows is better off without the
    // indexes: a build costs about what a third of the rows' moves cost, and small runs are
    // quick either way.
    static bool worthIt(qint64 items, qint64 tableRows);

private:
    Database &m_db;
    Progress *m_progress;
    QString m_message;
    QList<QPair<QString, QString>> m_dropped;  // name, statement that makes it
};
