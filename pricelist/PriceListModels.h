#pragma once

// The two lists of the price-list window: the groups of a sheet and the items of a group or of a
// whole sheet. A sheet may hold a million items, so the item list keeps only their IDs in the
// list's order (read from an index on Sklad or Skupina and the sort column, text in Czech order)
// and reads the rows of the pages the view shows. A row's place, the marks in list order and the
// type-to-search answer come from that ID list; the search itself seeks through the index.
// A long list is counted and its first page shown at once while its IDs are read on a
// connection of their own in the background (loaded() follows). A new order or scope interrupts
// the read it makes useless at once, so at most one reader runs and none outlives the model.
// Before the IDs are there, a row's place is counted through the index and pages are read in
// the list's order; what needs every ID (marks in order, mark all) waits for them.

#include "pricelist/ItemFilter.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>

class Database;
class QSqlQuery;
class ServerIdReader;

namespace pricelist {

// Marked rows of a list, by ID.
class RowMarks
{
public:
    bool contains(qint64 id) const { return m_ids.contains(id); }
    void toggle(qint64 id);
    void clear() { m_ids.clear(); }
    void insert(qint64 id) { m_ids.insert(id); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    qsizetype size() const { return m_ids.size(); }
    const QSet<qint64> &ids() const { return m_ids; }

private:
    QSet<qint64> m_ids;
};

enum ListRole {
    IdRole = Qt::UserRole + 1,
    MarkedRole,
    ChybaRole,     // items: Chyba True (drawn red and struck through)
    GroupIdRole,   // items: Skupina
    BasicRole,     // groups: Zakladni
};

class ItemListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The items of a group, or of the whole sheet when group is 0, narrowed by a filter.
    struct Scope
    {
        qint64 sheet = 0;
        qint64 group = 0;
        SqlCondition filter;
    };

    explicit ItemListModel(Database &db, QObject *parent = nullptr);
    ~ItemListModel() override;

    // The fields of the columns, in model order (the grid catalogue's field names).
    static const QStringList &fields();
    // Whether a field can order the list (any case).
    static bool sortable(const QString &field);
    // Lists longer than this read their IDs in the background (100 000 unless set).
    void setBackgroundFrom(int rows) { m_backgroundFrom = rows; }

    // Loads the list; an unknown or empty sort field gives the natural order (by ID).
    void load(const Scope &scope, const QString &sortField);
    void setSortField(const QString &field);
    // Counts the rows anew and forgets the rows read, keeping scope, sort and marks.
    void reload();
    const Scope &scope() const { return m_scope; }
    QString sortField() const { return m_sort; }  // as given, empty for the natural order
    // Whether the IDs of the whole list are known; waits for them.
    bool isComplete() const { return m_complete; }
    void waitUntilComplete();
    // Background readers alive now (0 or 1) and the reads interrupted because a newer one
    // replaced them, for tests.
    int readerThreads() const { return m_reader ? 1 : 0; }
    int interruptedReads() const { return m_interrupted; }
    // Background reads that failed and were read again on the list's own connection, for tests.
    int repeatedReads() const { return m_repeated; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    qint64 idAt(int row) const;
    // The row of an item in this list; -1 when the list does not hold it.
    int rowOf(qint64 id);
    // The first row whose sort value begins with `text` (case ignored); -1 when there is none
    // or the list has no sort field.
    int findPrefix(const QString &text);

    RowMarks &marks() { return m_marks; }
    bool isMarked(int row) const { return m_marks.contains(idAt(row)); }
    void toggleMark(int row);
    void markAll();
    void clearMarks();
    // The marked items in the list's order (marks outside the list left out).
    QList<qint64> markedInListOrder();

signals:
    void marksChanged();
    // The IDs of a long list have been read.
    void loaded();

private:
    struct Row
    {
        qint64 id = 0;
        qint64 group = 0;
        bool chyba = false;
        QVariantList values;  // by fields(); empty for a row deleted meanwhile
    };
    struct Reading;
    struct Reader;
    void load(const Scope &scope, const QString &sortField, int knownCount);
    QString where() const;
    QVariantMap params() const;
    QString orderBy() const;
    const Row *row(int row) const;
    void fetchPage(int page) const;
    QList<Row> readRows(const QString &conditionAndOrder, const QVariantMap &params) const;
    // A read of the list: every row of the result handed to `row`, in order; false when it failed.
    bool read(const QString &sql, const QVariantMap &params, const std::function<void(const QSqlQuery &)> &row) const;
    // The first column of the first row; invalid when there is none.
    QVariant value(const QString &sql, const QVariantMap &params) const;
    // Rows of the list next to the anchor: `skip` rows away from it, at most `want` of them, forward
    // from the anchor (itself first) or back from the row before it (nearest first). Fewer than
    // `want` when the list ends there, or reaches the rows without a value.
    QList<Row> rowsBesideAnchor(bool forward, qsizetype skip, qsizetype want) const;
    void readInBackground();
    // Waits for the background read and takes its IDs as the whole list; false (nothing taken,
    // the read gone) when it failed.
    bool takeWholeRead();
    void take(std::shared_ptr<Reading> reading);
    // Interrupts the background read, if any, and waits for its thread to end.
    void stopReader();
    // The place of an item counted through the index: rows before it in the list's order.
    int countedRowOf(qint64 id);

    Database &m_db;
    Scope m_scope;
    QString m_sort;    // the field as given
    int m_sortColumn = -1;
    int m_count = 0;
    int m_backgroundFrom = 100000;
    bool m_complete = true;
    QList<qint64> m_ids;  // the list's rows in order; while reading only the first ones
    mutable QHash<int, QList<Row>> m_pages;
    // An item whose place in the list was counted, with its value in the sort column: until the
    // IDs are read, pages near it are read from it instead of from the list's start.
    struct Anchor
    {
        int row = -1;
        qint64 id = 0;
        QVariant value;
    } m_anchor;
    RowMarks m_marks;
    std::shared_ptr<Reading> m_reading;  // the background read of the current list
    std::unique_ptr<Reader> m_reader;
    std::unique_ptr<ServerIdReader> m_serverReader;  // server mode: its connection lives with the list
    mutable std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;  // server mode, by SQL text
    int m_interrupted = 0;
    int m_repeated = 0;
};

class GroupListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Group
    {
        qint64 id = 0;
        QString Nazev;
        QString Kod;
        bool Zakladni = false;
    };

    explicit GroupListModel(Database &db, QObject *parent = nullptr);

    // The groups of a sheet ordered by the sort field ("NAZEV" or "KOD", any case).
    void load(qint64 sheet, const QString &sortField);
    void setSortField(const QString &field) { load(m_sheet, field); }
    void reload() { load(m_sheet, m_sort); }
    qint64 sheet() const { return m_sheet; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<Group> &groups() const { return m_groups; }
    qint64 idAt(int row) const { return row >= 0 && row < m_groups.size() ? m_groups[row].id : 0; }
    int rowOf(qint64 id) const;
    int findPrefix(const QString &text) const;

    RowMarks &marks() { return m_marks; }
    void toggleMark(int row);
    void clearMarks();
    QList<qint64> markedInListOrder() const;

signals:
    void marksChanged();

private:
    Database &m_db;
    qint64 m_sheet = 0;
    QString m_sort;
    QList<Group> m_groups;
    RowMarks m_marks;
};

} // namespace pricelist
