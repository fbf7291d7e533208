#include "pricelist/ItemRecalculation.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/BatchWriter.h"
#include "core/db/Database.h"
#include "core/db/DeferredIndexes.h"
#include "core/db/ServerConnection.h"
#include "core/db/Statement.h"
#include "pricelist/PriceListData.h"

#include <QHash>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace pricelist {

namespace {

const QString kSelectColumns = QStringLiteral(
    "ID, Popis, NakCena, PrCenaBDPH, PrCenaSDPH, SDPH, SazbaDPH, Zaok, Prepocitat, TypHodnoty, Marze, Rabat, "
    "CenSkupina, CenHlad1, PrCenaBDPH1, PrCenaSDPH1, SDPH1, CenHlad2, PrCenaBDPH2, PrCenaSDPH2, SDPH2, "
    "CenHlad3, PrCenaBDPH3, PrCenaSDPH3, SDPH3, Chyba");
const QString kSelect = QStringLiteral("SELECT ") + kSelectColumns + QStringLiteral(" FROM Zasoby WHERE ");
// On the server Nakladova too: there an item whose every written value stays is not written.
const QString kServerSelect = QStringLiteral("SELECT ") + kSelectColumns + QStringLiteral(", Nakladova FROM Zasoby WHERE ");

// The item card's statement for bulk mode, prices only: these columns in this order, then the ID.
constexpr std::array<const char *, 25> kColumns = {
    "NakCena",     "PrCenaSDPH", "PrCenaBDPH",  "SDPH",        "SazbaDPH",    "Nakladova", "Zaok",
    "Marze",       "Rabat",      "CenSkupina",  "Prepocitat",  "Chyba",       "PrCenaSDPH1", "PrCenaBDPH1",
    "SDPH1",       "CenHlad1",   "PrCenaSDPH2", "PrCenaBDPH2", "SDPH2",       "CenHlad2",  "PrCenaSDPH3",
    "PrCenaBDPH3", "SDPH3",      "CenHlad3",    "TypHodnoty"};
constexpr int kGrossColumn = 1, kNetColumn = 2, kChybaColumn = 11;

// Indexed columns whose stored value a recalculation kept: the update leaves them out, because
// the engine rewrites every index entry of an assigned column even when its value stays.
enum Kept { KeptGross = 1, KeptNet = 2, KeptChyba = 4, KeptVariants = 8 };

struct StoredItem
{
    qint64 id = 0;
    QString popis;
    pricing::ItemPricing item;
    // The stored values of the indexed columns, when stored as numbers.
    std::optional<double> gross, net;
    std::optional<qint64> chyba;
    // On the server: the stored values of kColumns, as they are stored (NULL invalid).
    QVariantList stored;
};

// Where each of kColumns is in kServerSelect.
const std::array<int, kColumns.size()> &serverColumnPlaces()
{
    static const std::array<int, kColumns.size()> places = [] {
        const QStringList select = (kSelectColumns + QStringLiteral(", Nakladova")).split(QStringLiteral(", "));
        std::array<int, kColumns.size()> at{};
        for (size_t c = 0; c < kColumns.size(); ++c)
            at[c] = int(select.indexOf(QLatin1String(kColumns[c])));
        return at;
    }();
    return places;
}

QVariantList storedValues(const Statement &q)
{
    QVariantList values;
    values.reserve(qsizetype(kColumns.size()));
    for (const int at : serverColumnPlaces()) {
        if (q.isNull(at))
            values << QVariant();
        else if (q.isInteger(at))
            values << qlonglong(q.integer(at));
        else if (q.isNumber(at))
            values << q.real(at);
        else
            values << q.text(at);
    }
    return values;
}

// Every value to be written is stored already, of the same kind (a real number to the bit).
bool storedAlready(const QVariantList &stored, const QVariantList &written)
{
    if (stored.size() != written.size())
        return false;
    for (qsizetype i = 0; i < written.size(); ++i) {
        const QVariant &a = stored[i], &b = written[i];
        if (!a.isValid() || a.typeId() != b.typeId())
            return false;
        if (b.typeId() == QMetaType::Double) {
            const double x = a.toDouble(), y = b.toDouble();
            if (std::memcmp(&x, &y, sizeof x) != 0)
                return false;
        } else if (a != b) {
            return false;
        }
    }
    return true;
}

// Reads the current row of a statement on kSelect's columns.
StoredItem readItem(const Statement &q)
{
    StoredItem s;
    s.id = q.integer(0);
    s.popis = q.text(1);
    pricing::ItemPricing &i = s.item;
    i.NakCena = q.real(2);
    i.PrCenaBDPH = q.real(3);
    i.PrCenaSDPH = q.real(4);
    i.SDPH = q.integer(5) != 0;
    i.SazbaDPH = q.real(6);
    i.Zaok = int(q.integer(7));
    i.Prepocitat = q.integer(8) != 0;
    i.TypHodnoty = int(q.integer(9));
    i.Marze = q.real(10);
    i.Rabat = q.real(11);
    i.CenSkupina = q.text(12);
    for (int n = 0; n < 3; ++n) {
        pricing::LevelSlot &slot = i.levelSlots[n];
        slot.CenHlad = q.text(13 + 4 * n);
        slot.PrCenaBDPH = q.real(14 + 4 * n);
        slot.PrCenaSDPH = q.real(15 + 4 * n);
        slot.SDPH = q.integer(16 + 4 * n) != 0;
    }
    if (q.isNumber(3))
        s.net = i.PrCenaBDPH;
    if (q.isNumber(4))
        s.gross = i.PrCenaSDPH;
    if (q.isInteger(25))
        s.chyba = q.integer(25);
    return s;
}

// An emptied code is stored as an empty text, not as NULL.
QString text(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

bool sameBits(const std::optional<double> &stored, double value)
{
    return stored && std::memcmp(&*stored, &value, sizeof value) == 0;
}

// Which indexed columns the recalculated item leaves as they were stored.
int keptColumns(const StoredItem &s)
{
    int kept = 0;
    if (sameBits(s.gross, s.item.PrCenaSDPH))
        kept |= KeptGross;
    if (sameBits(s.net, s.item.PrCenaBDPH))
        kept |= KeptNet;
    if (s.chyba && *s.chyba == int(s.item.Chyba))
        kept |= KeptChyba;
    return kept;
}

// The update without the kept columns, with the positions of its parameters by kColumns (0: left
// out), the ID last.
struct Update
{
    std::unique_ptr<Statement> q;
    std::array<int, kColumns.size() + 1> at{};

    Update(Database &db, int kept)
    {
        QStringList assignments;
        for (size_t c = 0; c < kColumns.size(); ++c) {
            if ((c == kGrossColumn && (kept & KeptGross)) || (c == kNetColumn && (kept & KeptNet))
                || (c == kChybaColumn && (kept & KeptChyba)))
                continue;
            assignments << QLatin1String(kColumns[c]) + QStringLiteral(" = :") + QLatin1String(kColumns[c]);
        }
        q = std::make_unique<Statement>(db, QStringLiteral("UPDATE Zasoby SET ") + assignments.join(QStringLiteral(", "))
                                                + QStringLiteral(" WHERE ID = :ID"));
        for (size_t c = 0; c < kColumns.size(); ++c)
            at[c] = q->parameter(QLatin1String(kColumns[c]));
        at[kColumns.size()] = q->parameter(QStringLiteral("ID"));
    }
};

// Hands the item's values over in the order of kColumns, each to the sink of its kind.
template <typename Real, typename Integer, typename Text>
void putItem(const StoredItem &s, Real real, Integer integer, Text string)
{
    const pricing::ItemPricing &i = s.item;
    real(i.NakCena);
    real(i.PrCenaSDPH);
    real(i.PrCenaBDPH);
    integer(int(i.SDPH));
    real(i.SazbaDPH);
    integer(0);  // Nakladova
    integer(i.Zaok);
    real(i.Marze);
    real(i.Rabat);
    string(i.CenSkupina);
    integer(int(i.Prepocitat));
    integer(int(i.Chyba));
    for (const pricing::LevelSlot &slot : i.levelSlots) {
        real(slot.PrCenaSDPH);
        real(slot.PrCenaBDPH);
        integer(int(slot.SDPH));
        string(slot.CenHlad);
    }
    integer(i.TypHodnoty);
}

// Binds in the order of kColumns; a parameter the statement left out (0) is passed over.
void bindItem(Update &update, const StoredItem &s)
{
    Statement &u = *update.q;
    size_t c = 0;
    putItem(
        s, [&](double v) { u.bindReal(update.at[c++], v); }, [&](qint64 v) { u.bindInteger(update.at[c++], v); },
        [&](const QString &v) { u.bindText(update.at[c++], text(v)); });
    u.bindInteger(update.at[c], s.id);
}

// The item's values in the order of kColumns, for the server's batches.
QVariantList itemValues(const StoredItem &s)
{
    QVariantList values;
    values.reserve(qsizetype(kColumns.size()));
    putItem(
        s, [&](double v) { values << v; }, [&](qint64 v) { values << qlonglong(v); },
        [&](const QString &v) { values << text(v); });
    return values;
}

QString itemLine(const StoredItem &s, const QString &problem)
{
    return QStringLiteral("• Položka \"%1\": %2").arg(s.popis, problem);
}

// How many items a run over the scope writes at most: the listed ones, or those of the conditions.
qint64 scopeSize(Database &db, const ItemScope &scope, const QStringList &where,
                 const std::vector<std::function<void(Statement &)>> &binds)
{
    if (!scope.ids.isEmpty())
        return scope.ids.size();
    Statement count(db, QStringLiteral("SELECT count(*) FROM Zasoby")
                            + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))));
    for (const auto &bind : binds)
        bind(count);
    return count.next() ? count.integer(0) : 0;
}

} // namespace

ItemRecalculator::ItemRecalculator(Session &s) : m_s(s), m_groups(loadPricingGroups(s.company)) {}

RecalcResult ItemRecalculator::run(const ItemScope &scope, const RecalcOptions &options)
{
    RecalcResult result;
    Database &db = m_s.company;
    const int batchSize = qMax(1, options.batchSize);

    // Groups by code without regard to case; the first of equal codes wins, as in findPriceGroup.
    QHash<QString, const pricing::PriceGroup *> groups;
    for (const pricing::PriceGroup &g : m_groups)
        if (!groups.contains(g.Zkratka.toCaseFolded()))
            groups.insert(g.Zkratka.toCaseFolded(), &g);

    // The conditions, each bound by its parameter's name.
    QStringList where;
    std::vector<std::function<void(Statement &)>> binds;
    if (scope.group) {
        where << QStringLiteral("Skupina = :Skupina");
        binds.push_back([v = *scope.group](Statement &q) { q.bindInteger(q.parameter(QStringLiteral("Skupina")), v); });
    }
    if (scope.sheet) {
        where << QStringLiteral("Sklad = :Sklad");
        binds.push_back([v = *scope.sheet](Statement &q) { q.bindInteger(q.parameter(QStringLiteral("Sklad")), v); });
    }
    if (scope.priceGroup) {
        where << QStringLiteral("CZFOLD(CenSkupina) = CZFOLD(:CenSkupina)");
        binds.push_back([v = *scope.priceGroup](Statement &q) { q.bindText(q.parameter(QStringLiteral("CenSkupina")), v); });
    }
    if (scope.rate) {
        where << QStringLiteral("SazbaDPH = :SazbaDPH");
        binds.push_back([v = *scope.rate](Statement &q) { q.bindReal(q.parameter(QStringLiteral("SazbaDPH")), v); });
    }
    if (scope.mark) {
        where << QStringLiteral("Chyba = 1 AND Znacka = :Znacka");
        binds.push_back([v = *scope.mark](Statement &q) { q.bindDateTime(q.parameter(QStringLiteral("Znacka")), v); });
    }
    // A run over much of a large price list moves the items' entries in the price indexes all
    // over them; it runs without those indexes and makes them again at its end.
    std::optional<DeferredIndexes> deferred;
    if (const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM Zasoby")).toLongLong();
        DeferredIndexes::worthIt(qMin<qint64>(rows, scopeSize(db, scope, where, binds)), rows))
        deferred.emplace(db, QStringLiteral("Zasoby"), QStringList{QStringLiteral("PrCenaBDPH"), QStringLiteral("PrCenaSDPH")},
                         &m_s.progress, QStringLiteral("Probíhá obnova indexů ceníku\nprosím čekejte..."));
    // Listed items one by one; otherwise the next batch after the last ID seen, so that rows
    // written meanwhile are never read twice and a statement is never open across writes.
    const bool byIds = !scope.ids.isEmpty();
    where << (byIds ? QStringLiteral("ID = :ID") : QStringLiteral("ID > :After"));
    const bool batched = serverOf(db) != nullptr;
    Statement select(db, (batched ? kServerSelect : kSelect) + where.join(QStringLiteral(" AND "))
                             + (byIds ? QString() : QStringLiteral(" ORDER BY ID LIMIT :Limit")));
    if (!select.ok()) {
        result.ok = false;
        result.lines << select.error();
        return result;
    }
    // Prepared as the items need them.
    std::array<std::unique_ptr<Update>, KeptVariants> updates;
    // On the server the items go in batches, every price column written: a statement there costs a
    // round trip, and the server itself leaves the indexes alone where an indexed value stays.
    // An item whose values all stay is not written there at all: a new row version costs the server
    // far more than the engine's rewrite of a row in place.
    QStringList columns;
    for (const char *c : kColumns)
        columns << QLatin1String(c);
    for (const auto &bind : binds)
        bind(select);
    const int idParameter = select.parameter(QStringLiteral("ID"));
    const int afterParameter = select.parameter(QStringLiteral("After"));
    const int limitParameter = select.parameter(QStringLiteral("Limit"));

    qint64 after = std::numeric_limits<qint64>::min();
    qsizetype nextId = 0;
    std::vector<StoredItem> batch;
    batch.reserve(size_t(batchSize));
    for (;;) {
        // Inside a caller's transaction no transaction of our own starts; the caller commits.
        Transaction t(db);
        batch.clear();
        const auto fetch = [&] {
            while (select.next()) {
                batch.push_back(readItem(select));
                if (batched)
                    batch.back().stored = storedValues(select);
            }
            return select.ok();
        };
        bool read = true;
        if (byIds) {
            for (; read && nextId < scope.ids.size() && qsizetype(batch.size()) < batchSize; ++nextId) {
                select.bindInteger(idParameter, scope.ids[nextId]);
                read = fetch();
            }
        } else {
            select.bindInteger(afterParameter, after);
            select.bindInteger(limitParameter, batchSize);
            read = fetch();
        }
        if (!read) {
            result.ok = false;
            result.lines << select.error();
            return result;
        }
        if (batch.empty() && (!byIds || nextId >= scope.ids.size()))
            return result;

        std::optional<BatchUpdate> writer;
        std::vector<const StoredItem *> added;  // by the writer's rows
        if (batched)
            writer.emplace(db, QStringLiteral("Zasoby"), columns);
        for (StoredItem &s : batch) {
            const auto g = groups.constFind(s.item.CenSkupina.toCaseFolded());
            pricing::PrepocetPolozky(s.item, s.item.CenSkupina.isEmpty() || g == groups.cend() ? nullptr : *g);
            if (writer) {
                const QVariantList values = itemValues(s);
                if (storedAlready(s.stored, values))
                    continue;
                added.push_back(&s);
                if (!writer->add(s.id, values))
                    break;
                continue;
            }
            std::unique_ptr<Update> &update = updates[size_t(keptColumns(s))];
            if (!update)
                update = std::make_unique<Update>(db, keptColumns(s));
            bindItem(*update, s);
            if (!update->q->exec()) {
                result.ok = false;
                result.lines << itemLine(s, Database::writeErrorText(QStringLiteral("Zasoby")));
                return result;
            }
        }
        if (writer && !writer->flush()) {
            result.ok = false;
            const qint64 bad = writer->failedRow();
            const QString line = Database::writeErrorText(QStringLiteral("Zasoby"));
            result.lines << (bad >= 0 && bad < qint64(added.size()) ? itemLine(*added[size_t(bad)], line) : line);
            return result;
        }
        if (t.ok() && !t.commit()) {
            result.ok = false;
            result.lines << Database::writeErrorText(QStringLiteral("Zasoby"));
            return result;
        }
        result.written += qint64(batch.size());
        if (!batch.empty())
            after = batch.back().id;
        if (options.progress)
            options.progress(result.written);
        if (m_s.progress.cancelRequested() && (!options.confirmStop || options.confirmStop())) {
            result.stopped = true;
            return result;
        }
    }
}

bool ItemRecalculator::recalculate(qint64 id)
{
    ItemScope scope;
    scope.ids = {id};
    const RecalcResult r = run(scope);
    if (!r.ok)
        m_s.prompter.error(Database::writeErrorText(QStringLiteral("Zasoby")));
    return r.ok && r.written == 1;
}

} // namespace pricelist
