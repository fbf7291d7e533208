#pragma once

// Pieces shared by the price-list and the address-book runs: the source with its columns, the
// matcher of reference values, the records other stations hold in a card, and the batches.

#include "import/ImportRun.h"
#include "import/SourceReader.h"

#include <QSet>
#include <QSqlQuery>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Statement;

class Database;
class Transaction;

namespace import::detail {

// "d.M.yyyy H:mm:ss" as the protocol shows it.
QString protocolTime(const QDateTime &t);
// Start lines of a run: "Import dat - Start ... hod", an empty line, the kind's title.
void writeStart(Protocol &p, const QString &title);
void writeEnd(Protocol &p);

// The source of a run: opened, its table chosen, its rows counted for the progress.
struct Source
{
    std::unique_ptr<SourceReader> reader;
    QStringList columns;
    qint64 rows = 0;
    // The column's index: exact name first, then without regard to case; -1 when missing.
    int column(const QString &name) const;
};
// Writes the source lines and opens the source; false after its red line.
bool openSource(const Definition &d, const QString &file, Protocol &p, Source &source);

// A value of one mapped field for the current row: from a column or the fixed value.
struct FieldValue
{
    bool on = false;
    bool fixed = false;
    int column = -1;
    QString name;   // the source column's name, for messages
    QString value;  // the fixed value
    static FieldValue make(const FieldMapping &m, const Source &source);
    // False with the reason in error (a missing column).
    bool text(const SourceReader &r, QString *out, QString *error) const;
    // Numbers follow the reader's rule; an empty value is 0.
    bool number(const SourceReader &r, double *out, QString *error) const;
};

// Reference values of the candidates, read once before the first row: a sorted list of the
// folded value's hash and the row's ID, 16 bytes a candidate however long the values are. A
// hit is confirmed by reading the row's value again (find).
class Matcher
{
public:
    static quint64 key(const QString &value);
    void add(const QString &value, qint64 id);
    void finish();
    // IDs whose value may match, in ascending order.
    QList<qint64> candidates(const QString &value) const;
    // The first stored row whose value really is this one (letter case ignored), 0 when none.
    // verify reads a candidate's value in its first column, with the ID as its first parameter;
    // on a hit it stays on that row for further columns, and the caller resets it.
    qint64 find(const QString &value, Statement &verify) const;
    qsizetype size() const { return qsizetype(m_entries.size()); }

private:
    std::vector<std::pair<quint64, qint64>> m_entries;
};
// Letter case ignored as Czech text folds (the same folding as CZFOLD of the database).
bool sameReference(const QString &a, const QString &b);

// Records of a table held in a card (a record lock) by another station. The lock folder is
// listed again at every batch; only the IDs found there are tested.
class HeldRecords
{
public:
    HeldRecords(Session &s, const QString &table);
    void refresh();
    bool held(qint64 id) const;

private:
    Session &m_s;
    QString m_table;
    QString m_prefix;
    QSet<qint64> m_ids;
};

// One transaction per batch of rows; committed at the end of each batch and before any
// question, so that no write lock is held while the user decides.
class Batches
{
public:
    explicit Batches(Database &db) : m_db(db) {}
    ~Batches();
    bool begin();
    bool commit();
    // Commits after every n rows; false when a commit failed.
    bool row(int batchSize);
    bool active() const { return bool(m_t); }

private:
    Database &m_db;
    std::unique_ptr<Transaction> m_t;
    int m_rows = 0;
};

// What one kind of run writes for a source row: matched, checked and written (or skipped) with
// the counters of the result and the protocol's lines. False stops the run as failed, after the
// writer's red line.
class RowWriter
{
public:
    virtual ~RowWriter() = default;
    virtual bool write(qint64 row, RunResult &r) = 0;
    // Writes what write() left waiting (rows it writes several at a time), before every commit.
    virtual bool flush(RunResult &) { return true; }
};

// How the rows of a run ended.
enum class RowsEnd { Done, Failed, Interrupted };

// The loop of every run: reads the source from the row read ahead (pending), hands each row to
// the writer, commits every batchSize rows (and then looks at the held records again), reports
// progress and looks at the interruption request every checkEvery rows; "Přerušit" commits the
// batch, asks stopQuestion and stops on Yes. The rows written before a failure stay as written.
RowsEnd writeRows(Session &s, Source &source, bool pending, RowWriter &writer, HeldRecords &held,
                  const QString &stopQuestion, Protocol &p, RunResult &r, const RunOptions &o);

// Totals of a run.
void writeTotals(Protocol &p, const RunResult &r, bool priceList);
QString readErrorLine(const QString &target, const QString &error);
// The reference column of the definition is not in the source (red, the run fails).
QString missingReferenceLine(const QString &refDbField);
// A source row whose reference value is empty.
QString emptyReferenceLine(qint64 row, const QString &refDbField);

RunResult runPriceList(Session &s, const Definition &d, Protocol &p, const RunOptions &o);
RunResult runAddressBook(Session &s, const Definition &d, Protocol &p, const RunOptions &o);

} // namespace import::detail
