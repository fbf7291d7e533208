/*
 * Runs two bulk operations on stock items over marked items, marked groups or a filtered whole
 * price list. Repricing changes price fields and then recalculates the items it touched; bulk
 * change sets texts and identifiers. Both go through Scanner, which reads the scope in ID-ordered
 * batches and writes each batch in one transaction, either with a prepared per-row UPDATE or, on a
 * server connection, with a BatchUpdate flushed at the end of each batch. Every written row gets
 * Znacka set to the run's timestamp, and repricing also sets Chyba to 1, so its phase II selects
 * exactly those rows for ItemRecalculator. Around each run, stamping of Zasoby and Skupiny is
 * suspended, a cache scope is held and the cancel flag is cleared.
 */
#include "pricelist/Repricing.h"

#include "addressbook/TableStamps.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/BatchWriter.h"
#include "core/db/ServerConnection.h"
#include "core/db/Statement.h"
#include "core/users/Rights.h"
#include "pricelist/ItemRecalculation.h"
#include "pricelist/PriceLevels.h"
#include "pricelist/PriceListData.h"


#include <limits>

namespace pricelist {

// For example, current 100 with value 10 gives 10 for Set, 110 for Increase and 1000 for Multiply;
// an action outside the three returns the value itself.
double ValueChange::applyTo(double current) const
{
    switch (action) {
    case ChangeAction::Set: return value;
    case ChangeAction::Increase: return current + value;
    case ChangeAction::Multiply: return current * value;
    }
    return value;
}

bool RepricingSettings::anyTicked() const
{
    // True when at least one change is ticked, Prepocitat included.
    return SazbaDPH || NakCena || Marze || Rabat || ProdejniCena || CenSkupina || Zaok || SDPH || Prepocitat;
}

void RepricingSettings::normalize()
{
    // When the sale price is changed relative to its current value, the SDPH and CenSkupina
    // changes are dropped; only a Set sale price may go with them.
    if (ProdejniCena && ProdejniCena->action != ChangeAction::Set) {
        SDPH.reset();
        CenSkupina.reset();
    }
    // Margin and discount are only set or raised.
    for (std::optional<ValueChange> *c : {&Marze, &Rabat})
        if (*c && (*c)->action == ChangeAction::Multiply)
            (*c)->action = ChangeAction::Set;
}

// An empty condition means every item. Repricing ANDs any of group, sheet and rate, each in
// parentheses; for example, group 5 with sheet 2 gives " WHERE (Skupina = :Skupina) AND (Sklad =
// :Sklad)". A bulk change uses the group alone when byGroup is set, otherwise the sheet alone.
ScopeCondition scopeCondition(const ScopeFilter &f, bool repricing)
{
    ScopeCondition c;
    if (f.allItems)
        return c;
    QStringList parts;
    if (repricing) {
        if (f.byGroup) {
            parts << QStringLiteral("(Skupina = :Skupina)");
            c.params.insert(QStringLiteral("Skupina"), f.group);
        }
        if (f.bySheet) {
            parts << QStringLiteral("(Sklad = :Sklad)");
            c.params.insert(QStringLiteral("Sklad"), f.sheet);
        }
        if (f.byRate) {
            // Compared as a number, so 21 finds 21.0 and 10.5 finds 10.5.
            parts << QStringLiteral("(SazbaDPH = :SazbaDPH)");
            c.params.insert(QStringLiteral("SazbaDPH"), f.rate);
        }
    } else if (f.byGroup) {
        parts << QStringLiteral("Skupina = :Skupina");
        c.params.insert(QStringLiteral("Skupina"), f.group);
    } else {
        parts << QStringLiteral("Sklad = :Sklad");
        c.params.insert(QStringLiteral("Sklad"), f.sheet);
    }
    // If repricing has no ticked part, where stays empty and the whole table is in scope.
    if (!parts.isEmpty())
        c.where = QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return c;
}

// Returns the message to show, or an empty text when the run may go on. A sheet filter is required
// unless repricing filters by rate, so a group alone is refused; a ticked sheet or group needs an
// ID above 0.
QString checkFilter(const ScopeFilter &f, bool repricing)
{
    if (f.allItems)
        return {};
    if (!f.bySheet && !(repricing && f.byRate))
        return QStringLiteral("Nastavte správně filtr nebo jej vypněte (zaškrtněte \"Provést změny na všech položkách...\").");
    if (f.bySheet && f.sheet <= 0)
        return QStringLiteral("Vyberte list nebo filtr vypněte.");
    if (f.byGroup && f.group <= 0)
        return QStringLiteral("Vyberte skupinu nebo filtr vypněte.");
    return {};
}

QString checkBulkSettings(const BulkChangeSettings &settings)
{
    // Adding or removing needs at least one identifier; Set with an empty text is allowed and
    // clears the item's identifiers.
    if (settings.Identif && settings.identifierAction != IdentifierAction::Set && settings.Identif->isEmpty())
        return QStringLiteral(
            "Vyberte alespoň jeden identifikátor, který chcete přidat/odebrat nebo tuto funkci vypněte. Chcete-li "
            "odebrat všechny identifikátory na položce, zvolte \"Nastavit jednotně\" a políčko Identifikátory ponechte "
            "prázdné.");
    return {};
}

// The item text is one upper-case string of codes, each closed by '_', after a leading '_', for
// example "_A_B_". Adding codes B and C to "_A_B_" appends only C, giving "_A_B_C_". An empty item
// text starts as "_", and the item text is upper-cased even when nothing is chosen.
QString addIdentifiers(const QString &itemText, const QString &chosen)
{
    QString t = itemText.toUpper();
    const QString c = chosen.toUpper();
    if (c.isEmpty())
        return t;
    if (t.isEmpty())
        t = QStringLiteral("_");
    for (const QString &code : splitIdentifiers(c)) {
        const QString tagged = QLatin1Char('_') + code + QLatin1Char('_');
        if (!t.contains(tagged))
            t += code + QLatin1Char('_');
    }
    return t;
}

// For example, removing A from "_A_B_" leaves "_B_". Removing the last code leaves "_", which is
// returned as an empty text.
QString removeIdentifiers(const QString &itemText, const QString &chosen)
{
    QString t = itemText.toUpper();
    const QString c = chosen.toUpper();
    if (c.isEmpty())
        return t;
    for (const QString &code : splitIdentifiers(c)) {
        const QString tagged = QLatin1Char('_') + code + QLatin1Char('_');
        // Repeated until none is left: "_A_A_" shares its middle underscore between two codes.
        while (t.contains(tagged, Qt::CaseInsensitive))
            t.replace(tagged, QStringLiteral("_"), Qt::CaseInsensitive);
    }
    return t == QStringLiteral("_") ? QString() : t;
}

// Page 1 is skipped only for a repricing without settings, and page 2 only when the scope is not
// the whole price list. Page 3 leads to 4, and any other page stays where it is; for example, a
// repricing without settings on marked items goes from 0 straight to 3.
int PageFlow::next(int page) const
{
    const bool whole = scope == BulkScope::WholePriceList;
    switch (page) {
    case 0:
        if (!repricing || withSettings)
            return 1;
        return whole ? 2 : 3;
    case 1: return whole ? 2 : 3;
    case 2: return 3;
    case 3: return 4;
    }
    return page;
}

// Mirrors next: pages 2 and 3 go back to 1 when settings were shown, otherwise to 0, and page 3 of
// a whole price list goes back to 2. Pages 0 and 4 return themselves.
int PageFlow::previous(int page) const
{
    const bool whole = scope == BulkScope::WholePriceList;
    const int settingsOrWelcome = !repricing || withSettings ? 1 : 0;
    switch (page) {
    case 1: return 0;
    case 2: return settingsOrWelcome;
    case 3: return whole ? 2 : settingsOrWelcome;
    }
    return page;
}

namespace {

bool mayUsePriceList(Session &s)
{
    // A level above 1 for the price-list module shows the refusal text and refuses.
    if (s.user.level(Module::Cenik) <= 1)
        return true;
    s.prompter.information(kRefusalText);
    return false;
}

// One row of a scan with what the settings need of it.
struct ScanRow
{
    // Item ID; byCondition also uses the last one of a batch as the start of the next page.
    qint64 id = 0;
    QString Popis;
    double NakCena = 0, Marze = 0, Rabat = 0, PrCenaSDPH = 0, PrCenaBDPH = 0;
    bool SDPH = false;
    QString Identif;
};

// Done means the whole scope was gone through, Stopped means cancel was seen at a progress check,
// and Failed means a read, write or commit failed.
enum class ScanEnd { Done, Stopped, Failed };

// Walks the items of a scope in batches, each batch read first and then written in one
// transaction, so no statement stays open across the writes. Every checkEvery items the progress
// is shown (the window handles input there) and the interruption flag is looked at.
class Scanner
{
public:
    // Scope and feedback are kept by reference and must outlive the scanner.
    Scanner(Session &s, const RunScope &scope, bool repricing, const RunFeedback &feedback)
        : m_s(s), m_scope(scope), m_repricing(repricing), m_feedback(feedback)
    {
    }

    // perRow writes one row; false stops the run as failed (its error shown by the caller).
    // endBatch, when set, writes what perRow left waiting, before each batch is committed.
    ScanEnd run(const std::function<bool(const ScanRow &)> &perRow, const std::function<bool()> &endBatch = {})
    {
        m_perRow = perRow;
        m_endBatch = endBatch;
        switch (m_scope.kind) {
        case BulkScope::MarkedItems: {
            // The total counts every marked ID, including IDs deleted meanwhile, which byIds
            // counts as done without writing them.
            m_total = m_scope.items.size();
            m_done = 0;
            report();
            return byIds(m_scope.items);
        }
        case BulkScope::MarkedGroups:
            // Each group is scanned on its own, with its own count and progress from 0; the first
            // group that does not end Done ends the run.
            for (const MarkedGroup &g : m_scope.groups) {
                if (m_feedback.groupStarted)
                    m_feedback.groupStarted(g.id);
                if (m_feedback.current)
                    m_feedback.current(QStringLiteral("[skupina ") + g.name + QLatin1Char(']'));
                const ScopeCondition c{QStringLiteral(" WHERE Skupina = :Skupina"), {{QStringLiteral("Skupina"), g.id}}};
                const ScanEnd end = byCondition(c);
                if (end != ScanEnd::Done)
                    return end;
            }
            return ScanEnd::Done;
        case BulkScope::WholePriceList:
            return byCondition(scopeCondition(m_scope.filter, m_repricing));
        }
        return ScanEnd::Done;
    }

    // Counts rows that perRow accepted; a BatchUpdate may still fail on some of them later, which
    // writtenBy corrects.
    qint64 written() const { return m_written; }

private:
    static QString columns()
    {
        return QStringLiteral("SELECT ID, Popis, NakCena, Marze, Rabat, PrCenaSDPH, PrCenaBDPH, SDPH, Identif FROM Zasoby");
    }
    static ScanRow readRow(const Statement &q)
    {
        ScanRow r;
        r.id = q.integer(0);
        r.Popis = q.text(1);
        r.NakCena = q.real(2);
        r.Marze = q.real(3);
        r.Rabat = q.real(4);
        r.PrCenaSDPH = q.real(5);
        r.PrCenaBDPH = q.real(6);
        // Any non-zero value reads as true.
        r.SDPH = q.integer(7) != 0;
        r.Identif = q.text(8);
        return r;
    }

    void report()
    {
        if (m_feedback.progress)
            m_feedback.progress(m_done, m_total);
    }

    // Writes a batch in one transaction. Rows written before a stop or a failure are kept.
    ScanEnd writeBatch(const QList<ScanRow> &batch)
    {
        Transaction t(m_s.company);
        ScanEnd end = ScanEnd::Done;
        for (const ScanRow &row : batch) {
            if (!m_perRow(row)) {
                end = ScanEnd::Failed;
                break;
            }
            ++m_written;
            ++m_done;
            // Progress and cancel are checked every checkEvery rows (at least 1); for example,
            // checkEvery 50 checks at 50, 100 and so on. A cancel ends the batch after the current
            // row.
            if (m_done % qMax(1, m_feedback.checkEvery) == 0) {
                report();
                if (m_s.progress.cancelRequested()) {
                    end = ScanEnd::Stopped;
                    break;
                }
            }
        }
        // endBatch runs after a stop too, so rows buffered by a BatchUpdate are flushed before the
        // commit; after a failure it is skipped.
        if (end != ScanEnd::Failed && m_endBatch && !m_endBatch())
            end = ScanEnd::Failed;
        // A failed commit turns any end, even Done, into Failed with the write error shown.
        if (t.ok() && !t.commit()) {
            m_s.prompter.error(Database::writeErrorText(QStringLiteral("Zasoby")));
            return ScanEnd::Failed;
        }
        return end;
    }

    // Keyset paging: each query reads up to batchSize rows with an ID above the last ID of the
    // previous batch. Rows written in between therefore never shift the next page, and no read
    // stays open during the writes.
    ScanEnd byCondition(const ScopeCondition &c)
    {
        Database &db = m_s.company;
        m_total = db.scalar(QStringLiteral("SELECT count(*) FROM Zasoby") + c.where, c.params).toLongLong();
        m_done = 0;
        report();
        // Adds " WHERE " or " AND " depending on whether the scope has a condition, for example "
        // WHERE Skupina = :Skupina AND ID > :After ORDER BY ID LIMIT :Limit".
        const QString sql = columns() + (c.where.isEmpty() ? QStringLiteral(" WHERE ") : c.where + QStringLiteral(" AND "))
                            + QStringLiteral("ID > :After ORDER BY ID LIMIT :Limit");
        Statement select(db, sql);
        for (auto it = c.params.cbegin(); it != c.params.cend(); ++it)
            select.bindValue(select.parameter(it.key()), it.value());
        const int afterAt = select.parameter(QStringLiteral("After"));
        select.bindInteger(select.parameter(QStringLiteral("Limit")), qMax(1, m_feedback.batchSize));
        // Starting below every possible ID makes the first page begin at the lowest one.
        qint64 after = std::numeric_limits<qint64>::min();
        QList<ScanRow> batch;
        for (;;) {
            batch.clear();
            select.bindInteger(afterAt, after);
            while (select.next())
                batch.append(readRow(select));
            if (!select.ok()) {
                m_s.prompter.error(Database::writeErrorText(QStringLiteral("Zasoby")));
                return ScanEnd::Failed;
            }
            // A page with no rows means the scope is exhausted.
            if (batch.isEmpty())
                return ScanEnd::Done;
            after = batch.last().id;
            const ScanEnd end = writeBatch(batch);
            if (end != ScanEnd::Done)
                return end;
        }
    }

    ScanEnd byIds(const QList<qint64> &ids)
    {
        // One prepared lookup is reused for every marked ID, bound at position 1, and rows are
        // gathered until a batch is full before anything is written.
        Statement select(m_s.company, columns() + QStringLiteral(" WHERE ID = :ID"));
        const qsizetype batchSize = qMax(1, m_feedback.batchSize);
        for (qsizetype start = 0; start < ids.size(); start += batchSize) {
            QList<ScanRow> batch;
            for (qsizetype i = start; i < qMin(ids.size(), start + batchSize); ++i) {
                select.bindInteger(1, ids[i]);
                // A marked item deleted meanwhile is skipped.
                if (select.next())
                    batch.append(readRow(select));
                else
                    ++m_done;
                // Reset after each lookup, so the statement can be rebound and run again for the
                // next ID.
                select.reset();
                if (!select.ok()) {
                    m_s.prompter.error(Database::writeErrorText(QStringLiteral("Zasoby")));
                    return ScanEnd::Failed;
                }
            }
            const ScanEnd end = writeBatch(batch);
            if (end != ScanEnd::Done)
                return end;
        }
        return ScanEnd::Done;
    }

    Session &m_s;
    const RunScope &m_scope;
    bool m_repricing;
    const RunFeedback &m_feedback;
    std::function<bool(const ScanRow &)> m_perRow;
    std::function<bool()> m_endBatch;
    // m_done counts rows written plus marked IDs that were not found, against m_total.
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_written = 0;
};

// Rows a run wrote: the scanner counts the rows handed over; a batch that failed wrote only those
// before its failing row.
qint64 writtenBy(const Scanner &scanner, const std::optional<BatchUpdate> &batch)
{
    // For example, if the scanner handed over 300 rows and the batch failed at row 240, the run
    // wrote 240.
    return batch && !batch->ok() && batch->failedRow() >= 0 ? qMin(scanner.written(), batch->failedRow()) : scanner.written();
}

void setPhase(const RunFeedback &f, const QString &text)
{
    if (f.phase)
        f.phase(text);
}

QString cut(const QString &text, int width) { return text.left(width); }

// Recalculation of the whole scope at once (no settings). False when a statement failed.
bool recalculateScope(Session &s, ItemRecalculator &recalculator, const RunScope &scope, const RunFeedback &feedback,
                      BulkRunResult &result, bool &stopped)
{
    // Batch size is at least 1, as in Scanner.
    RecalcOptions options;
    options.batchSize = qMax(1, feedback.batchSize);
    qint64 total = 0;
    // Captures total by reference, so each group's own count applies to its progress.
    options.progress = [&](qint64 done) {
        if (feedback.progress)
            feedback.progress(done, total);
    };
    const auto runOne = [&](const ItemScope &items, qint64 count) {
        total = count;
        if (feedback.progress)
            feedback.progress(0, total);
        const RecalcResult r = recalculator.run(items, options);
        // Rows written are added even when the run then fails.
        result.recalculated += r.written;
        if (!r.ok) {
            result.lines << r.lines;
            s.prompter.error(Database::writeErrorText(QStringLiteral("Zasoby")));
            return false;
        }
        // Only the latest run's stop counts; groups check it after each run.
        stopped = r.stopped;
        return true;
    };
    switch (scope.kind) {
    case BulkScope::MarkedItems: {
        ItemScope items;
        items.ids = scope.items;
        // No marked items means nothing to recalculate, which counts as success.
        return items.ids.isEmpty() || runOne(items, items.ids.size());
    }
    case BulkScope::MarkedGroups:
        for (const MarkedGroup &g : scope.groups) {
            if (feedback.groupStarted)
                feedback.groupStarted(g.id);
            if (feedback.current)
                feedback.current(QStringLiteral("[skupina ") + g.name + QLatin1Char(']'));
            ItemScope items;
            items.group = g.id;
            const qint64 count = s.company.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Skupina = :Skupina"),
                                                  {{QStringLiteral("Skupina"), g.id}}).toLongLong();
            if (!runOne(items, count))
                return false;
            // A stop in one group leaves the later groups untouched and is not a failure.
            if (stopped)
                return true;
        }
        return true;
    case BulkScope::WholePriceList: {
        const ScopeFilter &f = scope.filter;
        ItemScope items;
        // Maps the same filter parts that scopeCondition(f, true) uses below for the count, so the
        // total matches the rows recalculated.
        if (!f.allItems) {
            if (f.byGroup)
                items.group = f.group;
            if (f.bySheet)
                items.sheet = f.sheet;
            if (f.byRate)
                items.rate = f.rate;
        }
        const ScopeCondition c = scopeCondition(f, true);
        return runOne(items, s.company.scalar(QStringLiteral("SELECT count(*) FROM Zasoby") + c.where, c.params).toLongLong());
    }
    }
    return true;
}

} // namespace

// Price-list access is checked first; the right is checked only when the level allows access.
bool mayReprice(Session &s) { return mayUsePriceList(s) && checkRight(s, Permission::HromadnePreceneni); }

bool mayBulkChange(Session &s) { return mayUsePriceList(s) && checkRight(s, Permission::HromadneNastaveni); }

QString otherStationsNotice(Session &s)
{
    // Empty when the global database is closed or no other station is present; otherwise a warning
    // text that does not refuse the run.
    if (!s.global.isOpen() || !otherStationsPresent(s.global))
        return {};
    return QStringLiteral(
        "Upozornění: na některé další stanici v síti je nyní spuštěný tento program - to sice přímo neznemožňuje "
        "použití této funkce, celá operace však může být výrazně pomalejší. Pokud je to možné, ukončete na ostatních "
        "stanicích program.");
}

std::optional<BulkScope> scopeFromMarks(Prompter &p, qsizetype markedItems, qsizetype markedGroups)
{
    // Exactly one kind must be marked; none or both show information and give nullopt.
    if (markedItems == 0 && markedGroups == 0) {
        p.information(QStringLiteral(
            "Musíte nejprve označit položky nebo skupiny, se kterými chcete pracovat.\n\nPokud se jedná o hromadnou "
            "změnu údajů nebo o hromadné přecenění, spusťte požadovanou funkci z hlavní plochy (menu Ostatní >> "
            "Operace s ceníkem)."));
        return std::nullopt;
    }
    if (markedItems > 0 && markedGroups > 0) {
        p.information(QStringLiteral("Jsou označené položky i skupiny - musíte označit jen položky nebo jen skupiny."));
        return std::nullopt;
    }
    return markedItems > 0 ? BulkScope::MarkedItems : BulkScope::MarkedGroups;
}

namespace {

// The caller's feedback, with "progress full" at the end shown against the last total.
RunFeedback remembering(const RunFeedback &given, qint64 &lastTotal)
{
    // Records the last positive total for progressFull. lastTotal is captured by reference and
    // must outlive the returned feedback.
    RunFeedback f = given;
    if (given.progress)
        f.progress = [&lastTotal, p = given.progress](qint64 done, qint64 total) {
            if (total > 0)
                lastTotal = total;
            p(done, total);
        };
    return f;
}

void progressFull(const RunFeedback &f, qint64 lastTotal)
{
    // At least 1 of 1, so a run with no total still ends with a full bar.
    if (f.progress)
        f.progress(qMax<qint64>(lastTotal, 1), qMax<qint64>(lastTotal, 1));
}

} // namespace

BulkRunResult runRepricing(Session &s, const RunScope &scope, const std::optional<RepricingSettings> &settingsIn,
                       const RunFeedback &givenFeedback)
{
    qint64 lastTotal = 0;
    const RunFeedback feedback = remembering(givenFeedback, lastTotal);
    BulkRunResult result;
    std::optional<RepricingSettings> settings = settingsIn;
    // Normalised on a copy, so the caller's settings stay as given.
    if (settings)
        settings->normalize();

    setPhase(feedback, QStringLiteral("Kontrola cenových hladin, prosím čekejte..."));
    // When the price-group level rows do not pass the check, nothing is written and the run fails.
    if (!checkPriceGroupRows(s)) {
        result.outcome = RunOutcome::Failed;
        return result;
    }
    // Price groups and their level rows are read once here; every recalculation of the run uses them.
    ItemRecalculator recalculator(s);
    bool stopped = false;
    CacheScope cache(s.company, kBulkRunCacheMiB);
    {
        // Stamping stays suspended until this block ends, before the final messages.
        stamps::SuspendedStamping quiet(s, {stamps::kZasoby, stamps::kSkupiny});
        s.progress.clearCancel();
        // The mark ties phase I's rows to phase II's selection; every row written in this run gets
        // the same timestamp.
        result.mark = QDateTime::currentDateTime();
        if (feedback.progress)
            feedback.progress(0, 0);

        if (!settings) {
            setPhase(feedback, QStringLiteral("Přepočet cen"));
            if (!recalculateScope(s, recalculator, scope, feedback, result, stopped)) {
                result.outcome = RunOutcome::Failed;
                return result;
            }
        } else {
            setPhase(feedback, QStringLiteral("I. fáze: nastavení údajů na položkách"));
            const RepricingSettings &set = *settings;
            // Only ticked fields join the statement; Znacka and Chyba are always set.
            QString sql = QStringLiteral("UPDATE Zasoby SET Znacka = :Znacka, Chyba = :Chyba");
            if (set.SazbaDPH)
                sql += QStringLiteral(", SazbaDPH = :SazbaDPH");
            if (set.NakCena)
                sql += QStringLiteral(", NakCena = :NakCena");
            if (set.Marze)
                sql += QStringLiteral(", Marze = :Marze");
            if (set.Rabat)
                sql += QStringLiteral(", Rabat = :Rabat");
            if (set.ProdejniCena)
                sql += QStringLiteral(", PrCenaSDPH = :PrCenaSDPH, PrCenaBDPH = :PrCenaBDPH");
            if (set.CenSkupina)
                sql += QStringLiteral(", CenSkupina = :CenSkupina");
            if (set.Zaok)
                sql += QStringLiteral(", Zaok = :Zaok");
            if (set.SDPH)
                sql += QStringLiteral(", SDPH = :SDPH");
            if (set.Prepocitat)
                sql += QStringLiteral(", Prepocitat = :Prepocitat, TypHodnoty = :TypHodnoty");
            sql += QStringLiteral(" WHERE ID = :ID");
            Statement update(s.company, sql);
            // The values the same for every item are bound once; the computed ones per item.
            const auto at = [&update](const char *name) { return update.parameter(QLatin1String(name)); };
            update.bindDateTime(at("Znacka"), result.mark);
            // Chyba = 1 is what phase II selects on, together with the mark.
            update.bindInteger(at("Chyba"), 1);
            if (set.SazbaDPH)
                update.bindReal(at("SazbaDPH"), *set.SazbaDPH);
            if (set.CenSkupina) {
                const QString cenSkupina = cut(*set.CenSkupina, 10);
                // A null text is bound as an empty text.
                update.bindText(at("CenSkupina"), cenSkupina.isNull() ? QStringLiteral("") : cenSkupina);
            }
            if (set.Zaok)
                update.bindInteger(at("Zaok"), *set.Zaok);
            if (set.SDPH)
                update.bindInteger(at("SDPH"), int(*set.SDPH));
            if (set.Prepocitat) {
                update.bindInteger(at("Prepocitat"), int(*set.Prepocitat));
                update.bindInteger(at("TypHodnoty"), set.TypHodnoty);
            }
            // Positions of the per-item values, looked up once before the scan.
            const int nakCenaAt = at("NakCena"), marzeAt = at("Marze"), rabatAt = at("Rabat");
            const int grossAt = at("PrCenaSDPH"), netAt = at("PrCenaBDPH"), idAt = at("ID");

            // On the server the rows go in batches: the same columns, the values the same for every
            // item repeated in each row, then the computed ones.
            std::optional<BatchUpdate> batch;
            QVariantList fixed;
            if (serverOf(s.company)) {
                QStringList columns{QStringLiteral("Znacka"), QStringLiteral("Chyba")};
                fixed << result.mark << 1;
                const auto put = [&](const char *column, const QVariant &value) {
                    columns << QLatin1String(column);
                    fixed << value;
                };
                if (set.SazbaDPH)
                    put("SazbaDPH", *set.SazbaDPH);
                if (set.CenSkupina) {
                    const QString cenSkupina = cut(*set.CenSkupina, 10);
                    put("CenSkupina", cenSkupina.isNull() ? QStringLiteral("") : cenSkupina);
                }
                if (set.Zaok)
                    put("Zaok", *set.Zaok);
                if (set.SDPH)
                    put("SDPH", int(*set.SDPH));
                if (set.Prepocitat) {
                    put("Prepocitat", int(*set.Prepocitat));
                    put("TypHodnoty", set.TypHodnoty);
                }
                // The computed columns follow the fixed ones in this order, the same order in
                // which the per-row values are appended below; both sale price columns get the
                // same value.
                for (const auto &[column, wanted] : {std::pair{"NakCena", bool(set.NakCena)}, std::pair{"Marze", bool(set.Marze)},
                                                     std::pair{"Rabat", bool(set.Rabat)}, std::pair{"PrCenaSDPH", bool(set.ProdejniCena)},
                                                     std::pair{"PrCenaBDPH", bool(set.ProdejniCena)}})
                    if (wanted)
                        columns << QLatin1String(column);
                batch.emplace(s.company, QStringLiteral("Zasoby"), columns);
            }
            // Logs the batch error, shows the write error and returns false, so "add ||
            // batchFailed()" yields false.
            const auto batchFailed = [&] {
                result.lines << batch->error();
                s.prompter.error(Database::writeErrorText(QStringLiteral("Zasoby")));
                return false;
            };

            Scanner scanner(s, scope, true, feedback);
            const ScanEnd end = scanner.run([&](const ScanRow &row) {
                if (batch) {
                    QVariantList values = fixed;
                    if (set.NakCena)
                        values << set.NakCena->applyTo(row.NakCena);
                    if (set.Marze)
                        values << set.Marze->applyTo(row.Marze);
                    if (set.Rabat)
                        values << set.Rabat->applyTo(row.Rabat);
                    if (set.ProdejniCena) {
                        // The new price is based on the price the item keeps, gross when SDPH and
                        // net otherwise, and the same value goes to both price columns.
                        const double price = set.ProdejniCena->applyTo(row.SDPH ? row.PrCenaSDPH : row.PrCenaBDPH);
                        values << price << price;
                    }
                    return batch->add(row.id, values) || batchFailed();
                }
                if (set.NakCena)
                    update.bindReal(nakCenaAt, set.NakCena->applyTo(row.NakCena));
                if (set.Marze)
                    update.bindReal(marzeAt, set.Marze->applyTo(row.Marze));
                if (set.Rabat)
                    update.bindReal(rabatAt, set.Rabat->applyTo(row.Rabat));
                if (set.ProdejniCena) {
                    const double price = set.ProdejniCena->applyTo(row.SDPH ? row.PrCenaSDPH : row.PrCenaBDPH);
                    update.bindReal(grossAt, price);
                    update.bindReal(netAt, price);
                }
                update.bindInteger(idAt, row.id);
                if (update.exec())
                    return true;
                result.lines << update.error();
                s.prompter.error(Database::writeErrorText(QStringLiteral("Zasoby")));
                return false;
            }, [&] { return !batch || batch->flush() || batchFailed(); });
            // Set before the failure check, so a failed run still reports how many rows it wrote.
            result.written = writtenBy(scanner, batch);
            if (end == ScanEnd::Failed) {
                result.outcome = RunOutcome::Failed;
                return result;
            }
            // Interrupted in the marked items or groups: the rows written keep Chyba True and wait
            // for a later repricing or their card. In the whole price list phase II still runs.
            if (end == ScanEnd::Stopped && scope.kind != BulkScope::WholePriceList) {
                result.outcome = RunOutcome::Interrupted;
                return result;
            }

            setPhase(feedback, QStringLiteral("II. fáze: přepočet cen aktualizovaných položek [počkejte prosím na dokončení...]"));
            s.progress.clearCancel();
            // Counts every row carrying this run's mark with Chyba 1, from all batches of phase I.
            const qint64 total = s.company.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Chyba = 1 AND Znacka = :Znacka"),
                                                  {{QStringLiteral("Znacka"), result.mark}}).toLongLong();
            if (feedback.progress)
                feedback.progress(0, total);
            ItemScope marked;
            marked.mark = result.mark;
            RecalcOptions options;
            options.batchSize = qMax(1, feedback.batchSize);
            options.progress = [&](qint64 done) {
                if (feedback.progress)
                    feedback.progress(done, total);
            };
            // Asked when a cancel is seen; answering no clears the flag and phase II goes on.
            options.confirmStop = [&] {
                if (s.prompter.question(kStopPhaseTwoQuestion))
                    return true;
                s.progress.clearCancel();
                return false;
            };
            // Recalculates the marked rows with the price groups read when the recalculator was
            // built.
            const RecalcResult r = recalculator.run(marked, options);
            result.recalculated = r.written;
            if (!r.ok) {
                result.lines << r.lines;
                s.prompter.error(Database::writeErrorText(QStringLiteral("Zasoby")));
                result.outcome = RunOutcome::Failed;
                return result;
            }
            stopped = r.stopped;
        }
        // Reached only when no phase failed; a failed run returns earlier without a full bar.
        progressFull(feedback, lastTotal);
    }
    // An interrupted run returns without the done message.
    if (stopped) {
        result.outcome = RunOutcome::Interrupted;
        return result;
    }
    s.prompter.information(kRepricingDone);
    return result;
}

BulkRunResult runBulkChange(Session &s, const RunScope &scope, const BulkChangeSettings &set, const RunFeedback &givenFeedback)
{
    qint64 lastTotal = 0;
    const RunFeedback feedback = remembering(givenFeedback, lastTotal);
    BulkRunResult result;
    ScanEnd end = ScanEnd::Done;
    CacheScope cache(s.company, kBulkRunCacheMiB);
    {
        stamps::SuspendedStamping quiet(s, {stamps::kZasoby, stamps::kSkupiny});
        s.progress.clearCancel();
        if (feedback.progress)
            feedback.progress(0, 0);
        result.mark = QDateTime::currentDateTime();

        QString sql = QStringLiteral("UPDATE Zasoby SET Znacka = :Znacka");
        // Texts are taken once for the whole run, cut to their column widths.
        QList<std::pair<QString, QString>> values;
        // Each ticked text adds ", Column = :Column" and is cut to its width, where 0 means no cut
        // (Poznamka).
        const auto text = [&](const std::optional<QString> &v, const QString &column, int width) {
            if (!v)
                return;
            sql += QStringLiteral(", %1 = :%1").arg(column);
            const QString t = width > 0 ? cut(*v, width) : *v;
            values.append({column, t.isNull() ? QStringLiteral("") : t});
        };
        text(set.Popis, QStringLiteral("Popis"), 50);
        text(set.Katalog, QStringLiteral("Katalog"), 20);
        text(set.BarCode, QStringLiteral("BarCode"), 20);
        text(set.PLU, QStringLiteral("PLU"), 6);
        text(set.Zkratka, QStringLiteral("Zkratka"), 20);
        text(set.TextMJ, QStringLiteral("TextMJ"), 10);
        text(set.Poznamka, QStringLiteral("Poznamka"), 0);
        const bool identifiers = set.Identif.has_value();
        const IdentifierAction action = set.identifierAction;
        // Chosen codes are empty when identifiers are not ticked; they are then never used.
        const QString chosen = set.Identif.value_or(QString());
        if (identifiers)
            sql += QStringLiteral(", Identif = :Identif");
        // Dostupnost joins values after Identif is added to the SQL. In the batch its column still
        // comes before Identif, matching fixed followed by each row's identifiers.
        text(set.Dostupnost, QStringLiteral("Dostupnost"), 1);
        sql += QStringLiteral(" WHERE ID = :ID");
        Statement update(s.company, sql);
        update.bindDateTime(update.parameter(QStringLiteral("Znacka")), result.mark);
        // Ticked texts are the same for every item, so they are bound once for the whole run.
        for (const auto &[column, value] : values)
            update.bindText(update.parameter(column), value);
        const int identifAt = update.parameter(QStringLiteral("Identif"));
        const int idAt = update.parameter(QStringLiteral("ID"));

        // On the server the rows go in batches, the texts the same for every item repeated in each.
        std::optional<BatchUpdate> batch;
        QVariantList fixed;
        if (serverOf(s.company)) {
            QStringList columns{QStringLiteral("Znacka")};
            fixed << result.mark;
            for (const auto &[column, value] : values) {
                columns << column;
                fixed << value;
            }
            if (identifiers)
                columns << QStringLiteral("Identif");
            batch.emplace(s.company, QStringLiteral("Zasoby"), columns);
        }
        const auto batchFailed = [&] {
            s.prompter.error(Database::writeErrorText(QStringLiteral("Zasoby")));
            return false;
        };

        Scanner scanner(s, scope, false, feedback);
        end = scanner.run([&](const ScanRow &row) {
            if (identifiers) {
                QString identif;
                if (action == IdentifierAction::Set) {
                    // Set replaces the item's identifiers with the chosen text, cut to
                    // kMaxIdentifierText.
                    identif = cut(chosen, kMaxIdentifierText);
                } else {
                    identif = action == IdentifierAction::Add ? addIdentifiers(row.Identif, chosen)
                                                              : removeIdentifiers(row.Identif, chosen);
                    // When adding or removing would exceed the limit, the item's own text is kept
                    // and a line is logged; the row is still written.
                    if (identif.size() > kMaxIdentifierText) {
                        identif = row.Identif;
                        result.lines << QStringLiteral("• Položka \"%1\": nelze přidat nové Identifikátory, řetězec může mít "
                                                       "max. 255 znaků").arg(row.Popis);
                    }
                }
                // The batch path ends here with the row's identifiers after the fixed values; the
                // ID binding below is for the per-row statement only.
                if (batch) {
                    QVariantList rowValues = fixed;
                    rowValues << (identif.isNull() ? QStringLiteral("") : identif);
                    return batch->add(row.id, rowValues) || batchFailed();
                }
                update.bindText(identifAt, identif.isNull() ? QStringLiteral("") : identif);
            }
            // Without identifiers every batch row carries only the fixed values.
            if (batch)
                return batch->add(row.id, fixed) || batchFailed();
            update.bindInteger(idAt, row.id);
            if (update.exec())
                return true;
            s.prompter.error(Database::writeErrorText(QStringLiteral("Zasoby")));
            return false;
        }, [&] { return !batch || batch->flush() || batchFailed(); });
        result.written = writtenBy(scanner, batch);
        // Called after both ends; a failure or stop is reported below.
        progressFull(feedback, lastTotal);
    }
    // Logged lines are shown before the outcome is judged, even when the run succeeded.
    if (!result.lines.isEmpty())
        s.prompter.report(QStringLiteral("Při hromadné operaci došlo k těmto chybám:"), result.lines);
    if (end == ScanEnd::Failed) {
        result.outcome = RunOutcome::Failed;
        return result;
    }
    if (end == ScanEnd::Stopped) {
        result.outcome = RunOutcome::Interrupted;
        return result;
    }
    s.prompter.information(kBulkChangeDone);
    return result;
}

} // namespace pricelist
