/*
 * Carries out a stored import definition and records every step in a Protocol whose lines can be
 * shown as they are added and saved as UTF-8 text. runImport resolves the source file and hands
 * the work to the price-list, address-book or Money run. Those runs use the shared pieces here:
 * openSource opens and counts the source, FieldValue reads one mapped field, Matcher finds
 * existing rows by reference value, HeldRecords tracks records locked by other stations, and
 * Batches splits the writes into transactions. writeRows is the common row loop that ties them
 * together, and listSourceTables and listSourceColumns serve the definition card.
 */
#include "import/ImportRun.h"
#include "import/ImportRunSupport.h"
#include "import/MoneyImport.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/Statement.h"
#include "core/fs/Paths.h"
#include "core/locks/RecordLock.h"
#include "core/locks/StationLocks.h"
#include "core/users/Rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace import {

// ---------------------------------------------------------------------------------------------
// Protocol

void Protocol::add(const QString &text, Style style)
{
    // The line is stored before the callback runs, so the callback gets a reference to the line as
    // kept in the list.
    m_lines.append({text, style});
    if (added)
        added(m_lines.last());
}

void Protocol::removeLast()
{
    // Removing from an empty protocol does nothing and does not call the removed callback.
    if (m_lines.isEmpty())
        return;
    m_lines.removeLast();
    if (removed)
        removed();
}

QStringList Protocol::texts() const
{
    QStringList out;
    out.reserve(m_lines.size());
    for (const Line &l : m_lines)
        out << l.text;
    return out;
}

QString Protocol::toText() const { return texts().join(QLatin1Char('\n')) + QLatin1Char('\n'); }

bool Protocol::save(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, write or commit leaves any existing file untouched. When error is null the call just
    // returns false.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(toText().toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("Protokol se nepodařilo uložit do souboru ") + QDir::toNativeSeparators(path) +
                     QStringLiteral(": ") + f.errorString();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rights and dispatch

bool mayRunDefinition(Session &s, const Definition &d)
{
    // The general import right is needed first; each known target kind also needs edit rights on
    // its own module.
    if (!checkRight(s, Module::Import, Access::Edit))
        return false;
    if (d.typOperace == kPriceListImport)
        return checkRight(s, Module::Cenik, Access::Edit);
    if (d.typOperace == kAddressImport)
        return checkRight(s, Module::Adresar, Access::Edit);
    // Money documents become offers.
    if (d.typOperace == kMoneyImport)
        return checkRight(s, Module::Nabidky, Access::Edit);
    // Any other operation type needs only the import right; runImport then refuses it with a red
    // line.
    return true;
}

QString sourceFilePath(const Session &s, const QString &fileName)
{
    const QString f = fileName.trimmed();
    // An empty, absolute or folder-less name is returned trimmed and unchanged; a relative one is
    // resolved inside the program folder through Paths::findNoCase.
    if (f.isEmpty() || QFileInfo(f).isAbsolute() || s.programFolder.isEmpty())
        return f;
    return Paths::findNoCase(s.programFolder, f);
}

RunResult runImport(Session &s, const Definition &d, Protocol &protocol, const RunOptions &given)
{
    RunOptions options = given;
    // The options are copied so the caller's RunOptions stay as given. An empty file name falls
    // back to the definition's dbFileName, and both go through sourceFilePath.
    options.fileName = sourceFilePath(s, options.fileName.isEmpty() ? d.dbFileName : options.fileName);
    if (d.typOperace == kPriceListImport)
        return detail::runPriceList(s, d, protocol, options);
    if (d.typOperace == kAddressImport)
        return detail::runAddressBook(s, d, protocol, options);
    if (d.typOperace == kMoneyImport)
        return detail::runMoney(s, d, protocol, options);
    // An unsupported type fails with all counters left at zero, and only the red line is written.
    RunResult r;
    r.outcome = RunOutcome::Failed;
    protocol.add(QStringLiteral("!CHYBA - tento druh importu (%1) zde nelze spustit").arg(operationText(d.typOperace)),
                 Protocol::Style::Red);
    return r;
}

namespace {

std::unique_ptr<SourceReader> readerFor(const QString &code)
{
    // The code is trimmed and compared without regard to case against these six codes. Each call
    // builds a new reader, and an unknown code gives nullptr.
    static const QList<std::pair<QString, SourceKind>> kinds = {
        {QStringLiteral("MDB"), SourceKind::Access}, {QStringLiteral("XLS"), SourceKind::Xls},
        {QStringLiteral("DBF"), SourceKind::Dbf},    {QStringLiteral("CSV"), SourceKind::Text},
        {QStringLiteral("XLSX"), SourceKind::Xlsx},  {QStringLiteral("ODS"), SourceKind::Ods},
    };
    for (const auto &[c, k] : kinds)
        if (c.compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return makeReader(k);
    return nullptr;
}

} // namespace

QString structureErrorText(const QString &error)
{
    return QStringLiteral("Při zjišťování struktury databáze došlo k následující chybě:\n\n") + error +
           QStringLiteral("\n\nPoznámka: zkontrolujte, zda nemáte soubor otevřený v nějaké jiné aplikaci (např. MS Excel, apod.).");
}

bool listSourceTables(const QString &code, const QString &file, QStringList *tables, QString *message)
{
    // message and tables are written through without a null check, so callers must pass valid
    // pointers. An open failure gives the fixed text here; the reader's own error is dropped.
    if (file.trimmed().isEmpty()) {
        *message = kNoSourceFileText;
        return false;
    }
    std::unique_ptr<SourceReader> reader = readerFor(code);
    QString error;
    if (!reader || !reader->open(file, &error)) {
        *message = kSourceNotOpenedText;
        return false;
    }
    *tables = reader->tables();
    return true;
}

bool listSourceColumns(const QString &code, const QString &file, const QString &table, QStringList *columns,
                       QString *message)
{
    std::unique_ptr<SourceReader> reader = readerFor(code);
    QString error;
    if (!reader) {
        *message = structureErrorText(QStringLiteral("neznámý druh zdroje ") + code);
        return false;
    }
    // The existence check comes before open so a missing file gets its own message instead of a
    // reader-specific error.
    if (!QFileInfo(file).isFile()) {
        *message = structureErrorText(QStringLiteral("soubor ") + QDir::toNativeSeparators(file) + QStringLiteral(" neexistuje"));
        return false;
    }
    if (!reader->open(file, &error)) {
        *message = structureErrorText(error);
        return false;
    }
    const int kind = sourceKindIndex(code);
    // When the kind has no tables, or sourceKindIndex does not know the code, the reader's first
    // table is used. value(0) gives an empty name if the reader lists none.
    const QString name = kind >= 0 && sourceKinds()[kind].hasTables ? table : reader->tables().value(0);
    if (!reader->selectTable(name, &error)) {
        *message = structureErrorText(error);
        return false;
    }
    *columns = reader->columns();
    return true;
}

namespace detail {

// The day and month have no leading zeros and the hour is in 24-hour form.
QString protocolTime(const QDateTime &t) { return t.toString(QStringLiteral("d.M.yyyy H:mm:ss")); }

void writeStart(Protocol &p, const QString &title)
{
    p.add(QStringLiteral("Import dat - Start ") + protocolTime(QDateTime::currentDateTime()) + QStringLiteral(" hod"),
          Protocol::Style::Bold);
    p.add(QString());
    p.add(title, Protocol::Style::Bold);
}

void writeEnd(Protocol &p)
{
    p.add(QString());
    p.add(QStringLiteral("Import dat - Dokončeno ") + protocolTime(QDateTime::currentDateTime()) + QStringLiteral(" hod"),
          Protocol::Style::Bold);
}

QString readErrorLine(const QString &target, const QString &error)
{
    if (target.isEmpty())
        return QStringLiteral("!CHYBA při čtení zdroje: ") + error;
    return QStringLiteral("!CHYBA při čtení zdroje pro ") + target + QStringLiteral(": ") + error;
}

void writeTotals(Protocol &p, const RunResult &r, bool priceList)
{
    p.add(QStringLiteral("• počet záznamů ve zdrojové databázi: ") + QString::number(r.sourceRows));
    p.add(priceList ? QStringLiteral("• ceník:") : QStringLiteral("• adresář:"));
    p.add(QStringLiteral("  + přidáno nových záznamů: ") + QString::number(r.added));
    p.add(QStringLiteral("  + zaktualizováno záznamů: ") + QString::number(r.updated));
    // The total is added plus updated; skipped rows are not counted in it or listed here.
    p.add(QStringLiteral("  = počet naimportovaných záznamů celkem: ") + QString::number(r.added + r.updated));
}

// -- Source ------------------------------------------------------------------------------------

int Source::column(const QString &name) const
{
    // An exact match wins, so with columns "Cena" and "CENA" the name "CENA" gives the second one.
    // Otherwise the first column equal without regard to case is used.
    const int exact = int(columns.indexOf(name));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool openSource(const Definition &d, const QString &file, Protocol &p, Source &source)
{
    const int kindIndex = sourceKindIndex(d.dbSource);
    // An unknown source code still gets a description (its code as text) and is treated as a
    // one-table source.
    const SourceKindInfo info = kindIndex >= 0 ? sourceKinds()[kindIndex] : SourceKindInfo{d.dbSource, d.dbSource, {}, false, false};
    p.add(QStringLiteral("• zdroj dat: ") + info.text);
    p.add(QStringLiteral("• zdrojový soubor: ") + QDir::toNativeSeparators(file));
    if (file.trimmed().isEmpty() || !QFileInfo(file).isFile()) {
        p.add(QStringLiteral("!CHYBA - zdrojový soubor neexistuje"), Protocol::Style::Red);
        return false;
    }
    p.add(QStringLiteral("• otevření databáze..."));
    // This waiting line is temporary; every removeLast below removes it, on failure before the red
    // line and on success at the end.
    p.add(QStringLiteral("• [prosím čekejte]"));
    source.reader = readerFor(d.dbSource);
    QString error;
    if (!source.reader || !source.reader->open(file, &error)) {
        p.removeLast();
        p.add(QStringLiteral("!CHYBA - nepodařilo se otevřít databázi"), Protocol::Style::Red);
        if (!error.isEmpty())
            p.add(QStringLiteral("  ") + error, Protocol::Style::Red);
        return false;
    }
    // A one-table source is its file, whatever name the definition stored for it.
    const QString table = info.hasTables ? d.dbTableName : source.reader->tables().value(0);
    // A failed selectTable leaves source.reader set but the function returns false, so callers
    // must not use the source.
    if (!source.reader->selectTable(table, &error)) {
        p.removeLast();
        p.add(QStringLiteral("!CHYBA - nepodařilo se otevřít zdrojovou tabulku [") + table +
                  QStringLiteral("] - zkontrolujte, zda nemáte soubor otevřený v nějaké jiné aplikaci (např. MS Excel, apod.)"),
              Protocol::Style::Red);
        if (!error.isEmpty())
            p.add(QStringLiteral("  ") + error, Protocol::Style::Red);
        return false;
    }
    source.columns = source.reader->columns();
    // The progress bar is sized to the rows. A text file's line ends are counted in its bytes (a
    // quoted field over several lines makes it an estimate, which a progress bar can live with);
    // another source that does not know its rows is read through once.
    source.rows = source.reader->rowCountHint();
    // Only CSV gets the byte scan. It reads 1 MiB chunks and counts LF bytes.
    if (source.rows < 0 && d.dbSource.compare(QStringLiteral("CSV"), Qt::CaseInsensitive) == 0) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            qint64 lines = 0;
            // Starting from '\n' makes an empty file count as zero lines.
            char last = '\n';
            QByteArray chunk;
            while (!(chunk = f.read(1 << 20)).isEmpty()) {
                lines += chunk.count('\n');
                last = chunk.back();
            }
            // A last line without an LF is still a line. For example, "a,b\n1,2\n3,4" has two LFs
            // and ends in '4', so lines is 3.
            if (last != '\n')
                ++lines;
            // One line is taken off for the header, so that example gives 2 rows. qMax keeps an
            // empty file at 0 instead of -1.
            source.rows = qMax<qint64>(0, lines - 1);
        }
    }
    if (source.rows < 0) {
        qint64 n = 0;
        while (source.reader->next())
            ++n;
        source.rows = n;
        // Reading through consumed the rows, so the table is selected again to start the reader
        // over from the first row.
        source.reader->selectTable(table, &error);
    }
    p.removeLast();
    return true;
}

FieldValue FieldValue::make(const FieldMapping &m, const Source &source)
{
    FieldValue v;
    v.on = m.check;
    // An unchecked mapping comes back off, not fixed and with column -1; callers are expected to
    // test on.
    if (!m.check)
        return v;
    // m.value is both the fixed value and the column name, depending on m.source.
    v.fixed = m.source == kFixedValue;
    v.name = m.value;
    v.value = m.value;
    // A missing column only leaves -1 here; the error is reported by text() or number() on each
    // row that reads it.
    if (!v.fixed)
        v.column = source.column(m.value);
    return v;
}

namespace {

QString missingColumnText(const QString &name)
{
    return QStringLiteral("sloupec \"") + name + QStringLiteral("\" ve zdrojové tabulce není");
}

} // namespace

bool FieldValue::text(const SourceReader &r, QString *out, QString *error) const
{
    if (fixed) {
        *out = value;
        return true;
    }
    // For a column field, only a column that was not found fails; otherwise the reader's text is
    // used as is.
    if (column < 0) {
        *error = missingColumnText(name);
        return false;
    }
    *out = r.text(column);
    return true;
}

bool FieldValue::number(const SourceReader &r, double *out, QString *error) const
{
    if (fixed) {
        // An empty or blank fixed value counts as 0 rather than failing the number parse.
        if (value.trimmed().isEmpty()) {
            *out = 0;
            return true;
        }
        return readNumber(value, out, error);
    }
    if (column < 0) {
        *error = missingColumnText(name);
        return false;
    }
    return r.number(column, out, error);
}

// -- Matching ----------------------------------------------------------------------------------

quint64 Matcher::key(const QString &value) { return quint64(qHash(value.toCaseFolded(), size_t(0x4b76696e))); }

// Entries can be added in any order, but finish() must run before candidates() or find(), which
// rely on the sort.
void Matcher::add(const QString &value, qint64 id) { m_entries.emplace_back(key(value), id); }

void Matcher::finish()
{
    // Sorting the pairs orders them by key and then by ID, which gives candidates() its ascending
    // IDs.
    std::sort(m_entries.begin(), m_entries.end());
    m_entries.shrink_to_fit();
}

QList<qint64> Matcher::candidates(const QString &value) const
{
    const quint64 k = key(value);
    // Pairing the key with the smallest qint64 finds the first entry with that key. The loop then
    // collects every entry with an equal key.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::make_pair(k, std::numeric_limits<qint64>::min()));
    QList<qint64> ids;
    for (; it != m_entries.end() && it->first == k; ++it)
        ids.append(it->second);
    return ids;
}

qint64 Matcher::find(const QString &value, Statement &verify) const
{
    for (qint64 id : candidates(value)) {
        verify.bindInteger(1, id);
        // Hashes can collide, so each candidate's stored value is read through verify and compared
        // after case folding.
        if (verify.next() && sameReference(verify.text(0), value))
            return id;
        // A row that does not match is reset before the next ID is bound. On a hit the statement
        // is left on its row for the caller.
        verify.reset();
    }
    // 0 means that no candidate's stored value matched.
    return 0;
}

bool sameReference(const QString &a, const QString &b) { return a.toCaseFolded() == b.toCaseFolded(); }

QString missingReferenceLine(const QString &refDbField)
{
    return readErrorLine({}, QStringLiteral("sloupec \"") + refDbField + QStringLiteral("\" ve zdrojové tabulce není"));
}

QString emptyReferenceLine(qint64 row, const QString &refDbField)
{
    return QStringLiteral("• varování: zdroj. řádek č. ") + QString::number(row) + QStringLiteral(" - prázdná referenční položka (")
        + refDbField + QLatin1Char(')');
}

// -- Records held elsewhere -------------------------------------------------------------------

HeldRecords::HeldRecords(Session &s, const QString &table) : m_s(s), m_table(table)
{
    // "~<company>~<table>~" of the lock names.
    const QString one = lockFileName(s.companyName, table, 1);
    // The five characters of "1.lck" are cut from the name built for ID 1. A lock file
    // "<prefix>1234.lck" then gives "1234.lck" after the prefix, and chopped(4) leaves "1234".
    m_prefix = one.left(one.size() - int(QStringLiteral("1.lck").size()));
}

void HeldRecords::refresh()
{
    // The set is emptied first so that released locks drop out. With no lock folder or prefix,
    // every held() is false.
    m_ids.clear();
    if (m_s.lockFolder.isEmpty() || m_prefix.isEmpty())
        return;
    const QStringList names = lockNames(m_s, m_prefix);
    for (const QString &name : names) {
        bool ok = false;
        // Names whose middle part is not a number are skipped. A lock file that exists is counted
        // only when lockHeld confirms it.
        const qint64 id = name.mid(m_prefix.size()).chopped(4).toLongLong(&ok);
        if (ok && lockHeld(m_s, m_s.lockFolder + name))
            m_ids.insert(id);
    }
}

bool HeldRecords::held(qint64 id) const { return m_ids.contains(id); }

// -- Batches -----------------------------------------------------------------------------------

Batches::~Batches() = default;

bool Batches::begin()
{
    // begin is a no-op while a transaction is open, so repeated calls do not nest.
    if (m_t)
        return true;
    m_t = std::make_unique<Transaction>(m_db);
    m_rows = 0;
    return m_t->ok();
}

bool Batches::commit()
{
    if (!m_t)
        return true;
    const bool ok = m_t->commit();
    // The transaction is dropped whether or not its commit succeeded, so the next begin always
    // starts a new one.
    m_t.reset();
    return ok;
}

bool Batches::row(int batchSize)
{
    // With batchSize 3, rows 1 and 2 return true and row 3 commits and begins again; begin sets
    // the count back to 0. Zero or negative sizes act as 1, which commits on every row.
    if (++m_rows < qMax(1, batchSize))
        return true;
    return commit() && begin();
}

// -- The run loop -------------------------------------------------------------------------------

RowsEnd writeRows(Session &s, Source &source, bool pending, RowWriter &writer, HeldRecords &held,
                  const QString &stopQuestion, Protocol &p, RunResult &r, const RunOptions &o)
{
    Database &db = s.company;
    SourceReader &reader = *source.reader;
    const auto dbError = [&] { p.add(QStringLiteral("!CHYBA při ukládání do databáze: ") + db.lastError(), Protocol::Style::Red); };
    // Locks are read once before the first row and again after each batch commit, not on every
    // row.
    held.refresh();
    Batches batches(db);
    // The return value of this first begin is not checked here.
    batches.begin();
    const int batchSize = qMax(1, o.batchSize);
    const int checkEvery = qMax(1, o.checkEvery);
    if (o.progress)
        o.progress(0, source.rows);

    RowsEnd end = RowsEnd::Done;
    qint64 row = 0;
    for (;;) {
        // With pending set, the caller has already read a row, so the first pass uses it without
        // calling next(). When next() stops, the reader's error text decides between Failed and a
        // normal end.
        if (!pending && !reader.next()) {
            if (!reader.errorText().isEmpty()) {
                p.add(readErrorLine({}, reader.errorText()), Protocol::Style::Red);
                end = RowsEnd::Failed;
            }
            break;
        }
        pending = false;
        ++row;
        ++r.sourceRows;
        // row is 1-based and counts the rows handed to the writer in this call. r.sourceRows adds
        // to whatever the result already held.
        if (!writer.write(row, r)) {
            end = RowsEnd::Failed;
            break;
        }
        // flush runs before each commit, as RowWriter requires. batches.row(1) then always commits
        // and begins, because this loop counts the batch itself; with 20000 rows per batch,
        // commits fall after rows 20000, 40000 and so on.
        if (row % batchSize == 0) {
            if (!writer.flush(r)) {
                end = RowsEnd::Failed;
                break;
            }
            if (!batches.row(1)) {
                dbError();
                end = RowsEnd::Failed;
                break;
            }
            held.refresh();
        }
        // Progress and the cancel flag are checked only every checkEvery rows, so an interruption
        // is noticed up to checkEvery-1 rows late.
        if (row % checkEvery == 0) {
            if (o.progress)
                o.progress(row, source.rows);
            if (s.progress.cancelRequested()) {
                // Nothing stays locked while the question waits.
                if (!writer.flush(r)) {
                    end = RowsEnd::Failed;
                    break;
                }
                batches.commit();
                // On Yes the batch has already been committed, so the final flush is skipped and
                // the closing commit has no transaction left.
                if (s.prompter.question(stopQuestion)) {
                    end = RowsEnd::Interrupted;
                    break;
                }
                // On No the cancel flag is cleared so the same request is not asked again, and a
                // new transaction takes over.
                s.progress.clearCancel();
                batches.begin();
            }
        }
    }
    // Rows written before a failure stay as written.
    if (end != RowsEnd::Interrupted && !writer.flush(r) && end == RowsEnd::Done)
        end = RowsEnd::Failed;
    // A later failure replaces the outcome only when it was Done, which keeps the first failure.
    // The commit still runs after a failure, so rows written before it stay.
    if (!batches.commit() && end == RowsEnd::Done) {
        dbError();
        end = RowsEnd::Failed;
    }
    // The last report gives the real row count, which can differ from the estimated total.
    if (o.progress)
        o.progress(row, source.rows);
    return end;
}

} // namespace detail
} // namespace import
