#include "pricelist/PriceListModels.h"

#include "core/db/Database.h"
#include "core/db/SqlDialect.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerReader.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include "core/db/czech/CzechText.h"

#include <algorithm>
#include <utility>
#include <atomic>
#include <limits>
#include <mutex>

namespace pricelist {

namespace {

// Rows read at once as the view scrolls, and how many such pages are kept.
constexpr int kPageSize = 100;
constexpr int kCachedPages = 200;
// Statements a list keeps prepared on the server (a few per sort order: pages, counts, searches).
constexpr size_t kPreparedReads = 64;

const QColor kMarkedBackground(192, 192, 192);

struct Field
{
    QString name;
    bool text;
    bool sortable;
};

// In the order of the price-list items' grid catalogue.
const QList<Field> &itemFields()
{
    static const QList<Field> f = {
        {QStringLiteral("Popis"), true, true},       {QStringLiteral("Katalog"), true, true},
        {QStringLiteral("PrCenaBDPH"), false, true}, {QStringLiteral("PrCenaSDPH"), false, true},
        {QStringLiteral("Zkratka"), true, true},     {QStringLiteral("PLU"), true, true},
        {QStringLiteral("TextMJ"), true, false},     {QStringLiteral("NakCena"), false, false},
        {QStringLiteral("SazbaDPH"), false, false},  {QStringLiteral("BarCode"), true, true},
        {QStringLiteral("Dostupnost"), true, false},
    };
    return f;
}

int sortColumn(const QString &field)
{
    const QList<Field> &f = itemFields();
    for (int i = 0; i < f.size(); ++i)
        if (f[i].sortable && f[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The column as compared in the list's order.
QString sortExpression(int column)
{
    const Field &f = itemFields()[column];
    return f.text ? f.name + QStringLiteral(" COLLATE CZECH") : f.name;
}

// A bound at or below every value the column stores, for "rows with a value" as a range the
// list's index can seek (it cannot for IS NOT NULL): a text column holds texts only, and the empty
// text sorts first in any collation; numbers sort before any text.
QVariant lowestValue(int column)
{
    return itemFields()[column].text ? QVariant(QStringLiteral("")) : QVariant(-std::numeric_limits<double>::infinity());
}

QString formatted(const QVariant &v, int column)
{
    if (v.isNull())
        return {};
    const QString &name = itemFields()[column].name;
    if (name == QLatin1String("Dostupnost"))
        return v.toString().toUpper();
    if (name == QLatin1String("SazbaDPH"))
        return QLocale().toString(v.toDouble(), 'g', 15);
    if (!itemFields()[column].text)
        return QLocale().toString(v.toDouble(), 'f', 2);
    return v.toString();
}

// The marker column: the row header shows a dot on marked rows.
QVariant markerText(bool marked) { return marked ? QStringLiteral("•") : QString(); }

} // namespace

void RowMarks::toggle(qint64 id)
{
    if (!m_ids.remove(id))
        m_ids.insert(id);
}

// ---------------------------------------------------------------------------------------------

// A background read of a long list's IDs, on a connection of its own.
struct ItemListModel::Reading
{
    QString sql;
    QVariantMap params;
    QList<qint64> ids;
    bool ok = false;
    bool taken = false;
    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
    // The reader's connection while it is open, so that another thread can interrupt it.
    std::mutex mutex;
    sqlite3 *handle = nullptr;
    // In server mode: the model's reader, whose connection outlives the reads.
    ServerIdReader *server = nullptr;

    void cancel()
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
        if (handle)
            sqlite3_interrupt(handle);
    }
    // On the reader's thread: the IDs into `ids`, ok when all of them were read.
    void readFromFile(const QByteArray &path);
};

struct ItemListModel::Reader
{
    std::thread thread;
    std::shared_ptr<Reading> reading;
};

namespace {

bool bindParameters(sqlite3_stmt *stmt, const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const int index = sqlite3_bind_parameter_index(stmt, (QLatin1Char(':') + it.key()).toUtf8().constData());
        if (index == 0)
            continue;
        const QVariant &v = it.value();
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case QMetaType::QDateTime:  // as Qt's driver stores them
            rc = sqlite3_bind_text(stmt, index, v.toDateTime().toString(Qt::ISODateWithMs).toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
            break;
        default:
            if (v.isNull()) {
                rc = sqlite3_bind_null(stmt, index);
            } else {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

} // namespace

// The C API straight: no Qt SQL connection to set up, IDs taken as integers.
void ItemListModel::Reading::readFromFile(const QByteArray &path)
{
    sqlite3 *db = nullptr;
    if (!cancelled && sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && czech::registerOn(db) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 60000);
        {
            // From here cancel() interrupts the statement; until the step runs it sees the flag.
            std::lock_guard<std::mutex> lock(mutex);
            handle = db;
        }
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (!cancelled && sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) == SQLITE_OK
            && bindParameters(stmt, params)) {
            int rc = SQLITE_OK;
            while (!cancelled && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
                ids.append(sqlite3_column_int64(stmt, 0));
            ok = !cancelled && rc == SQLITE_DONE;
        }
        sqlite3_finalize(stmt);
        std::lock_guard<std::mutex> lock(mutex);
        handle = nullptr;
    }
    sqlite3_close_v2(db);
}

ItemListModel::ItemListModel(Database &db, QObject *parent) : QAbstractTableModel(parent), m_db(db) {}

ItemListModel::~ItemListModel() { stopReader(); }

void ItemListModel::stopReader()
{
    if (!m_reader)
        return;
    Reading &reading = *m_reader->reading;
    if (!reading.done) {
        reading.cancel();
        ++m_interrupted;
    }
    // A server statement is stopped by the server: asked again every few milliseconds until the
    // reader has returned, since a request that reaches the server just before the statement
    // stops nothing.
    for (int i = 0; reading.server && !reading.done; ++i) {
        if (i % 25 == 0)
            reading.server->cancel(m_db);
        QThread::usleep(200);
    }
    m_reader->thread.join();
    m_reader.reset();
}

const QStringList &ItemListModel::fields()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Field &f : itemFields())
            n << f.name;
        return n;
    }();
    return names;
}

bool ItemListModel::sortable(const QString &field) { return sortColumn(field) >= 0; }

QString ItemListModel::where() const
{
    QString w = m_scope.group ? QStringLiteral("Skupina = :LSkupina") : QStringLiteral("Sklad = :LSklad");
    if (!m_scope.filter.isEmpty())
        w += QStringLiteral(" AND ") + m_scope.filter.sql;
    return w;
}

QVariantMap ItemListModel::params() const
{
    QVariantMap p = m_scope.filter.params;
    if (m_scope.group)
        p.insert(QStringLiteral("LSkupina"), m_scope.group);
    else
        p.insert(QStringLiteral("LSklad"), m_scope.sheet);
    return p;
}

QString ItemListModel::orderBy() const
{
    // NULL first on both engines: countedRowOf() counts the rows before an item that way.
    return m_sortColumn < 0 ? QStringLiteral("ID")
                            : sortExpression(m_sortColumn) + sqlNullsFirst(m_db) + QStringLiteral(", ID");
}

void ItemListModel::load(const Scope &scope, const QString &sortField) { load(scope, sortField, -1); }

void ItemListModel::load(const Scope &scope, const QString &sortField, int knownCount)
{
    stopReader();  // the list it reads is no longer wanted
    beginResetModel();
    m_scope = scope;
    m_sort = sortField;
    m_sortColumn = sortColumn(sortField);
    m_pages.clear();
    m_ids.clear();
    m_anchor = {};
    m_reading.reset();
    m_complete = true;
    m_count = 0;
    if (scope.sheet || scope.group) {
        m_count = knownCount >= 0
            ? knownCount
            : int(value(QStringLiteral("SELECT count(*) FROM Zasoby WHERE ") + where(), params()).toLongLong());
        const bool background = m_count > m_backgroundFrom && !m_db.path().isEmpty();
        // On the server a list of more than a page that is too short for the background is read
        // whole by the reader, in the server's binary form, and waited for: Qt's driver makes a
        // value of every ID, about three times as slow for a long list. (Given the list before
        // the count, the reader's work only slowed the count on a busy server.)
        if (!background && m_count > kPageSize && serverOf(m_db) && !m_db.path().isEmpty()) {
            readInBackground();
            if (takeWholeRead()) {
                m_count = int(m_ids.size());
                endResetModel();
                return;
            }
        }
        QVariantMap p = params();
        QString sql = QStringLiteral("SELECT ID FROM Zasoby WHERE %1 ORDER BY %2").arg(where(), orderBy());
        if (background) {
            sql += QStringLiteral(" LIMIT :Limit");
            p.insert(QStringLiteral("Limit"), kPageSize);
        }
        read(sql, p, [&](const QSqlQuery &q) { m_ids.append(q.value(0).toLongLong()); });
        // A first page that is not full is the whole list.
        if (background && m_ids.size() == kPageSize)
            readInBackground();
        else
            m_count = int(m_ids.size());
    }
    endResetModel();
}

bool ItemListModel::takeWholeRead()
{
    const std::shared_ptr<Reading> reading = std::exchange(m_reading, nullptr);
    if (m_reader) {
        m_reader->thread.join();
        m_reader.reset();
    }
    m_complete = true;
    if (!reading)
        return false;
    if (!reading->ok) {
        ++m_repeated;  // read again on the list's connection
        return false;
    }
    reading->taken = true;
    m_ids = reading->ids;
    return true;
}

void ItemListModel::readInBackground()
{
    stopReader();
    m_complete = false;
    auto reading = std::make_shared<Reading>();
    reading->sql = QStringLiteral("SELECT ID FROM Zasoby WHERE %1 ORDER BY %2").arg(where(), orderBy());
    reading->params = params();
    m_reading = reading;
    if (const ServerConnection *server = serverOf(m_db)) {
        // No read runs now (stopped above), so the reader of another schema can go.
        const QString schema = schemaOf(m_db);
        if (!m_serverReader || m_serverReader->schema() != schema)
            m_serverReader = std::make_unique<ServerIdReader>(*server, schema);
        reading->server = m_serverReader.get();
    }
    const QString path = m_db.path();
    std::thread thread([this, reading, path] {
        if (reading->server)
            reading->ok = reading->server->readIds(reading->sql, reading->params, reading->cancelled, reading->ids);
        else
            reading->readFromFile(QFile::encodeName(path));
        reading->done = true;
        if (!reading->cancelled)
            QMetaObject::invokeMethod(this, [this, reading] { take(reading); }, Qt::QueuedConnection);
    });
    m_reader = std::make_unique<Reader>(Reader{std::move(thread), reading});
}

void ItemListModel::take(std::shared_ptr<Reading> reading)
{
    if (!reading || reading != m_reading || reading->taken || !reading->done)
        return;
    if (m_reader && m_reader->reading == reading) {
        m_reader->thread.join();  // it has finished: only the thread is let go
        m_reader.reset();
    }
    reading->taken = true;
    m_reading.reset();
    QList<qint64> ids = reading->ids;
    if (!reading->ok) {
        ++m_repeated;
        ids.clear();
        QSqlQuery q = m_db.query(reading->sql, reading->params);
        while (q.next())
            ids.append(q.value(0).toLongLong());
    }
    // Rows added or deleted meanwhile elsewhere: the list starts anew.
    if (ids.size() != m_count) {
        beginResetModel();
        m_ids = ids;
        m_count = int(ids.size());
        m_pages.clear();
        m_complete = true;
        endResetModel();
    } else {
        m_ids = ids;
        m_complete = true;
    }
    emit loaded();
}

void ItemListModel::waitUntilComplete()
{
    if (m_complete)
        return;
    if (m_reader) {
        m_reader->thread.join();
        m_reader.reset();
    }
    take(m_reading);
}

// Another order of the same rows: their number is known. Should it have changed meanwhile, the
// list's IDs bring the new number.
void ItemListModel::setSortField(const QString &field) { load(m_scope, field, m_count); }

void ItemListModel::reload() { load(m_scope, m_sort); }

int ItemListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_count; }

int ItemListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(itemFields().size());
}

void ItemListModel::fetchPage(int page) const
{
    if (m_pages.size() >= kCachedPages)
        m_pages.clear();
    const qsizetype from = qsizetype(page) * kPageSize;
    const qsizetype count = qMin<qsizetype>(kPageSize, m_count - from);
    QList<Row> rows;
    rows.reserve(count);
    if (from + count <= m_ids.size()) {
        QVariantMap p;
        QString condition;
        if (serverOf(m_db)) {
            // On the server the page's IDs go as one array: the EXECUTE of the prepared read
            // carries one value where it carried a hundred for the server to parse and plan, and
            // every page, the last one too, is the same statement.
            QStringList ids;
            ids.reserve(count);
            for (qsizetype i = 0; i < count; ++i)
                ids << QString::number(m_ids[from + i]);
            condition = QStringLiteral("ID = ANY(:Ids)");
            p.insert(QStringLiteral("Ids"), QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}'));
        } else {
            QStringList names;
            for (qsizetype i = 0; i < count; ++i) {
                const QString name = QStringLiteral("I%1").arg(i);
                names << QLatin1Char(':') + name;
                p.insert(name, m_ids[from + i]);
            }
            condition = QStringLiteral("ID IN (%1)").arg(names.join(QStringLiteral(", ")));
        }
        QHash<qint64, Row> byId;
        for (const Row &r : readRows(condition, p))
            byId.insert(r.id, r);
        for (qsizetype i = 0; i < count; ++i) {
            const qint64 id = m_ids[from + i];
            rows.append(byId.value(id, Row{id, 0, false, {}}));
        }
        m_pages.insert(page, rows);
        return;
    }
    // Before the IDs are read: the page straight from the list's order, counted from the anchor
    // where that is nearer than the list's start (skipping rows costs a step along the index each).
    const qsizetype anchor = m_anchor.row;
    if (anchor >= 0 && qAbs(from - anchor) < from) {
        const qsizetype split = qBound(from, anchor, from + count);  // the anchor's place in the page
        QList<Row> before = rowsBesideAnchor(false, anchor - split, split - from);
        const QList<Row> after = rowsBesideAnchor(true, qMax<qsizetype>(0, from - anchor), from + count - split);
        if (before.size() == split - from && after.size() == from + count - split) {
            std::reverse(before.begin(), before.end());
            m_pages.insert(page, before + after);
            return;
        }
    }
    QVariantMap p = params();
    p.insert(QStringLiteral("Limit"), count);
    p.insert(QStringLiteral("Offset"), from);
    rows = readRows(where() + QStringLiteral(" ORDER BY ") + orderBy() + QStringLiteral(" LIMIT :Limit OFFSET :Offset"), p);
    while (rows.size() < count)
        rows.append(Row{});
    m_pages.insert(page, rows);
}

QList<ItemListModel::Row> ItemListModel::rowsBesideAnchor(bool forward, qsizetype skip, qsizetype want) const
{
    if (want <= 0)
        return {};
    // Forward: the rows of the anchor's value from its ID on, then those of greater values; back:
    // the rows of its value before its ID, then those of smaller values, each nearest first.
    // Rows without a value come first, by ID. Each part starts with a seek in the list's index.
    const QString field = itemFields()[m_sortColumn].name;
    const QString e = sortExpression(m_sortColumn);
    const bool noValue = m_anchor.value.isNull();
    const QString direction = forward ? QString() : QStringLiteral(" DESC");
    QVariantMap p = params();
    if (!noValue)
        p.insert(QStringLiteral("Value"), m_anchor.value);
    p.insert(QStringLiteral("Kept"), m_anchor.id);
    p.insert(QStringLiteral("Limit"), skip + want);
    const QString same = noValue ? field + QStringLiteral(" IS NULL") : e + QStringLiteral(" = :Value");
    QList<Row> sameRows = readRows(QStringLiteral("%1 AND %2 AND ID %3 :Kept ORDER BY ID%4 LIMIT :Limit")
                                       .arg(where(), same, forward ? QStringLiteral(">=") : QStringLiteral("<"), direction),
                                   p);
    const qsizetype sameCount = sameRows.size();
    QList<Row> rows = sameRows.mid(qMin(skip, sameCount));
    if (rows.size() < want && (forward || !noValue)) {
        const QString beyond = noValue ? e + QStringLiteral(" >= :Lowest")
                                       : QStringLiteral("%1 %2 :Value").arg(e, forward ? QStringLiteral(">") : QStringLiteral("<"));
        if (noValue)
            p.insert(QStringLiteral("Lowest"), lowestValue(m_sortColumn));
        p.insert(QStringLiteral("Limit"), want - rows.size());
        p.insert(QStringLiteral("Offset"), qMax<qsizetype>(0, skip - sameCount));
        // In the index's order (and its reverse), or the server sorts every row beyond the value.
        const QString key = e + (forward ? sqlNullsFirst(m_db) : direction + sqlNullsLast(m_db));
        rows += readRows(QStringLiteral("%1 AND %2 ORDER BY %3, ID%4 LIMIT :Limit OFFSET :Offset").arg(where(), beyond, key, direction), p);
    }
    return rows;
}

QList<ItemListModel::Row> ItemListModel::readRows(const QString &conditionAndOrder, const QVariantMap &params) const
{
    QList<Row> rows;
    const int columns = int(itemFields().size());
    read(QStringLiteral("SELECT ID, Skupina, Chyba, %1 FROM Zasoby WHERE %2").arg(fields().join(QStringLiteral(", ")), conditionAndOrder),
         params, [&](const QSqlQuery &q) {
             Row r;
             r.id = q.value(0).toLongLong();
             r.group = q.value(1).toLongLong();
             r.chyba = q.value(2).toBool();
             r.values.reserve(columns);
             for (int c = 0; c < columns; ++c)
                 r.values.append(q.value(3 + c));
             rows.append(r);
         });
    return rows;
}

bool ItemListModel::read(const QString &sql, const QVariantMap &params, const std::function<void(const QSqlQuery &)> &row) const
{
    if (serverOf(m_db)) {
        // Qt's driver makes a one-off query three round trips to the server (PREPARE, EXECUTE,
        // DEALLOCATE); the list's reads (pages, counts, searches) come again and again, so each
        // is prepared there once for the list's life. Should that fail (the connection was made
        // anew meanwhile), the read goes the usual way, which reports the error.
        std::unique_ptr<QSqlQuery> &prepared = m_prepared[sql];
        if (!prepared) {
            if (m_prepared.size() > kPreparedReads) {
                m_prepared.clear();
                return read(sql, params, row);
            }
            prepared = std::make_unique<QSqlQuery>(m_db.prepare(sql));
        }
        QSqlQuery &q = *prepared;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (m_db.execPrepared(q)) {
            while (q.next())
                row(q);
            q.finish();
            return true;
        }
        m_prepared.erase(sql);
    }
    QSqlQuery q = m_db.query(sql, params);
    while (q.next())
        row(q);
    return q.isActive();
}

QVariant ItemListModel::value(const QString &sql, const QVariantMap &params) const
{
    QVariant v;
    bool first = true;
    read(sql, params, [&](const QSqlQuery &q) {
        if (std::exchange(first, false))
            v = q.value(0);
    });
    return first ? QVariant() : v;
}

const ItemListModel::Row *ItemListModel::row(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const int page = row / kPageSize;
    auto it = m_pages.constFind(page);
    if (it == m_pages.cend()) {
        fetchPage(page);
        it = m_pages.constFind(page);
    }
    return &it->at(row % kPageSize);
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_count)
        return {};
    if (role == IdRole)
        return idAt(index.row());
    if (role == MarkedRole)
        return m_marks.contains(idAt(index.row()));
    if (role == Qt::BackgroundRole)
        return m_marks.contains(idAt(index.row())) ? QVariant(kMarkedBackground) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return itemFields()[index.column()].text ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                 : int(Qt::AlignRight | Qt::AlignVCenter);
    const Row *r = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return formatted(r->values.value(index.column()), index.column());
    case Qt::ForegroundRole:
        return r->chyba ? QVariant(QColor(Qt::red)) : QVariant();
    case Qt::FontRole:
        if (r->chyba) {
            QFont f;
            f.setStrikeOut(true);
            return f;
        }
        return {};
    case ChybaRole:
        return r->chyba;
    case GroupIdRole:
        return r->group;
    default:
        return {};
    }
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return markerText(m_marks.contains(idAt(section)));
    return section >= 0 && section < itemFields().size() ? QVariant(itemFields()[section].name) : QVariant();
}

qint64 ItemListModel::idAt(int r) const
{
    if (r >= 0 && r < m_ids.size())
        return m_ids[r];
    const Row *found = row(r);
    return found ? found->id : 0;
}

int ItemListModel::rowOf(qint64 id)
{
    if (id <= 0)
        return -1;
    if (!m_complete) {
        if (const qsizetype i = m_ids.indexOf(id); i >= 0)
            return int(i);
        for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
            for (int i = 0; i < it->size(); ++i)
                if (it->at(i).id == id)
                    return it.key() * kPageSize + i;
        return countedRowOf(id);
    }
    return int(m_ids.indexOf(id));
}

// Rows before the item in ORDER BY <sort>, ID: those whose value sorts first (NULL before any
// value), then those of an equal value with a smaller ID. Each count runs along the list's index.
// For a value, the rows from the item to the end are counted and taken from the list's count: a
// count that starts at a value and runs to the end of the sheet compares no texts on its way,
// while one that runs up to a value compares each row with it in the Czech collation.
int ItemListModel::countedRowOf(qint64 id)
{
    QVariantMap p = params();
    p.insert(QStringLiteral("Kept"), id);
    const QString from = QStringLiteral("FROM Zasoby WHERE ") + where();
    if (m_sortColumn < 0) {
        int row = -1;
        read(QStringLiteral("SELECT (SELECT count(*) %1 AND ID = :Kept), (SELECT count(*) %1 AND ID < :Kept)").arg(from), p,
             [&](const QSqlQuery &q) { row = q.value(0).toInt() == 1 ? q.value(1).toInt() : -1; });
        return row;
    }
    const QString field = itemFields()[m_sortColumn].name;
    bool inList = false;
    QVariant value;
    read(QStringLiteral("SELECT %1 %2 AND ID = :Kept").arg(field, from), p, [&](const QSqlQuery &q) {
        inList = true;
        value = q.value(0);
    });
    if (!inList)
        return -1;
    QString sql;
    if (value.isNull()) {
        // The rows without a value come first, by ID. An item in the later half of the IDs is
        // nearer the end of that run: there the rows from it on are counted, with those that have
        // a value, and taken from the list's count.
        if (id > this->value(QStringLiteral("SELECT max(ID) FROM Zasoby"), {}).toLongLong() / 2) {
            sql = QStringLiteral("SELECT :Count - (SELECT count(*) %1 AND %2 IS NULL AND ID >= :Kept) - "
                                 "(SELECT count(*) %1 AND %3 >= :Lowest)")
                      .arg(from, field, sortExpression(m_sortColumn));
            p.insert(QStringLiteral("Count"), m_count);
            p.insert(QStringLiteral("Lowest"), lowestValue(m_sortColumn));
        } else {
            sql = QStringLiteral("SELECT count(*) %1 AND %2 IS NULL AND ID < :Kept").arg(from, field);
        }
    } else {
        p.insert(QStringLiteral("Count"), m_count);
        sql = QStringLiteral("SELECT :Count - (SELECT count(*) %1 AND %2 > :Value) - "
                             "(SELECT count(*) %1 AND %2 = :Value AND ID >= :Kept)")
                  .arg(from, sortExpression(m_sortColumn));
        p.insert(QStringLiteral("Value"), value);
    }
    const QVariant counted = this->value(sql, p);
    if (!counted.isValid())
        return -1;
    // Rows added or removed by another station since the list was counted may shift the result.
    const int row = std::clamp(counted.toInt(), 0, qMax(0, m_count - 1));
    m_anchor = {row, id, value};
    return row;
}

int ItemListModel::findPrefix(const QString &text)
{
    if (m_sortColumn < 0 || text.isEmpty() || m_count == 0)
        return -1;
    const Field &f = itemFields()[m_sortColumn];
    QVariantMap p = params();
    if (f.text) {
        // Lower case sorts first among the case variants of a text, so every value beginning
        // with the text in any case lies at or after it.
        p.insert(QStringLiteral("Hledat"), text.toLower());
    } else {
        bool ok = false;
        const double number = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        if (!ok)
            return -1;
        p.insert(QStringLiteral("Hledat"), number);
    }
    qint64 found = 0;
    read(QStringLiteral("SELECT ID, %1 FROM Zasoby WHERE %2 AND %3 >= :Hledat ORDER BY %4 LIMIT 1")
             .arg(f.name, where(), sortExpression(m_sortColumn), orderBy()),
         p, [&](const QSqlQuery &q) {
             if (!f.text || q.value(1).toString().toCaseFolded().startsWith(text.toCaseFolded()))
                 found = q.value(0).toLongLong();
         });
    return found ? rowOf(found) : -1;
}

void ItemListModel::toggleMark(int r)
{
    const qint64 id = idAt(r);
    if (!id)
        return;
    m_marks.toggle(id);
    emit dataChanged(index(r, 0), index(r, columnCount() - 1), {Qt::BackgroundRole, MarkedRole});
    emit headerDataChanged(Qt::Vertical, r, r);
    emit marksChanged();
}

void ItemListModel::markAll()
{
    waitUntilComplete();
    for (qint64 id : std::as_const(m_ids))
        m_marks.insert(id);
    if (m_count > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, MarkedRole});
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
    emit marksChanged();
}

void ItemListModel::clearMarks()
{
    if (m_marks.isEmpty())
        return;
    m_marks.clear();
    if (m_count > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, MarkedRole});
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
    emit marksChanged();
}

QList<qint64> ItemListModel::markedInListOrder()
{
    QList<qint64> out;
    if (m_marks.isEmpty())
        return out;
    waitUntilComplete();
    for (qint64 id : m_ids)
        if (m_marks.contains(id))
            out.append(id);
    return out;
}

// ---------------------------------------------------------------------------------------------

GroupListModel::GroupListModel(Database &db, QObject *parent) : QAbstractTableModel(parent), m_db(db) {}

void GroupListModel::load(qint64 sheet, const QString &sortField)
{
    beginResetModel();
    m_sheet = sheet;
    m_sort = sortField;
    m_groups.clear();
    const QString order = sortField.compare(QLatin1String("KOD"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("Kod COLLATE CZECH, ID")
        : sortField.compare(QLatin1String("NAZEV"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Nazev COLLATE CZECH, ID")
                                                                             : QStringLiteral("ID");
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ID, Nazev, Kod, Zakladni FROM Skupiny WHERE Sklad = :Sklad ORDER BY ") + order,
                             {{QStringLiteral("Sklad"), sheet}});
    while (q.next())
        m_groups.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toBool()});
    // Marks of groups that are gone go with them.
    RowMarks kept;
    for (const Group &g : std::as_const(m_groups))
        if (m_marks.contains(g.id))
            kept.insert(g.id);
    m_marks = kept;
    endResetModel();
}

int GroupListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_groups.size()); }

int GroupListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant GroupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_groups.size())
        return {};
    const Group &g = m_groups[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? g.Nazev : g.Kod;
    case Qt::BackgroundRole:
        return m_marks.contains(g.id) ? QVariant(kMarkedBackground) : QVariant();
    case IdRole:
        return g.id;
    case MarkedRole:
        return m_marks.contains(g.id);
    case BasicRole:
        return g.Zakladni;
    default:
        return {};
    }
}

QVariant GroupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return markerText(m_marks.contains(idAt(section)));
    return section == 0 ? QStringLiteral("Nazev") : section == 1 ? QStringLiteral("Kod") : QVariant();
}

int GroupListModel::rowOf(qint64 id) const
{
    for (int i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].id == id)
            return i;
    return -1;
}

int GroupListModel::findPrefix(const QString &text) const
{
    const bool byCode = m_sort.compare(QLatin1String("KOD"), Qt::CaseInsensitive) == 0;
    if (text.isEmpty() || (!byCode && m_sort.compare(QLatin1String("NAZEV"), Qt::CaseInsensitive) != 0))
        return -1;
    const QString folded = text.toCaseFolded();
    for (int i = 0; i < m_groups.size(); ++i)
        if ((byCode ? m_groups[i].Kod : m_groups[i].Nazev).toCaseFolded().startsWith(folded))
            return i;
    return -1;
}

void GroupListModel::toggleMark(int row)
{
    const qint64 id = idAt(row);
    if (!id)
        return;
    m_marks.toggle(id);
    emit dataChanged(index(row, 0), index(row, 1), {Qt::BackgroundRole, MarkedRole});
    emit headerDataChanged(Qt::Vertical, row, row);
    emit marksChanged();
}

void GroupListModel::clearMarks()
{
    if (m_marks.isEmpty())
        return;
    m_marks.clear();
    if (!m_groups.isEmpty()) {
        emit dataChanged(index(0, 0), index(int(m_groups.size()) - 1, 1), {Qt::BackgroundRole, MarkedRole});
        emit headerDataChanged(Qt::Vertical, 0, int(m_groups.size()) - 1);
    }
    emit marksChanged();
}

QList<qint64> GroupListModel::markedInListOrder() const
{
    QList<qint64> out;
    for (const Group &g : m_groups)
        if (m_marks.contains(g.id))
            out.append(g.id);
    return out;
}

} // namespace pricelist
