#include "pricelist/ItemRecalculation.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/Statement.h"
#include "pricelist/PriceListData.h"

#include <QHash>

#include <limits>
#include <vector>

namespace pricelist {

namespace {

const QString kSelect = QStringLiteral(
    "SELECT ID, Popis, NakCena, PrCenaBDPH, PrCenaSDPH, SDPH, SazbaDPH, Zaok, Prepocitat, TypHodnoty, Marze, Rabat, "
    "CenSkupina, CenHlad1, PrCenaBDPH1, PrCenaSDPH1, SDPH1, CenHlad2, PrCenaBDPH2, PrCenaSDPH2, SDPH2, "
    "CenHlad3, PrCenaBDPH3, PrCenaSDPH3, SDPH3 FROM Zasoby WHERE ");

// The item card's statement for bulk mode: prices only.
const QString kUpdate = QStringLiteral(
    "UPDATE Zasoby SET NakCena = :NakCena, PrCenaSDPH = :PrCenaSDPH, PrCenaBDPH = :PrCenaBDPH, SDPH = :SDPH, "
    "SazbaDPH = :SazbaDPH, Nakladova = :Nakladova, Zaok = :Zaok, Marze = :Marze, Rabat = :Rabat, "
    "CenSkupina = :CenSkupina, Prepocitat = :Prepocitat, Chyba = :Chyba, PrCenaSDPH1 = :PrCenaSDPH1, "
    "PrCenaBDPH1 = :PrCenaBDPH1, SDPH1 = :SDPH1, CenHlad1 = :CenHlad1, PrCenaSDPH2 = :PrCenaSDPH2, "
    "PrCenaBDPH2 = :PrCenaBDPH2, SDPH2 = :SDPH2, CenHlad2 = :CenHlad2, PrCenaSDPH3 = :PrCenaSDPH3, "
    "PrCenaBDPH3 = :PrCenaBDPH3, SDPH3 = :SDPH3, CenHlad3 = :CenHlad3, TypHodnoty = :TypHodnoty WHERE ID = :ID");

struct StoredItem
{
    qint64 id = 0;
    QString popis;
    pricing::ItemPricing item;
};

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
    return s;
}

// An emptied code is stored as an empty text, not as NULL.
QString text(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// Binds in the order of kUpdate's placeholders (1-based, as the engine numbers them).
void bindItem(Statement &u, const StoredItem &s)
{
    const pricing::ItemPricing &i = s.item;
    int pos = 1;
    u.bindReal(pos++, i.NakCena);
    u.bindReal(pos++, i.PrCenaSDPH);
    u.bindReal(pos++, i.PrCenaBDPH);
    u.bindInteger(pos++, int(i.SDPH));
    u.bindReal(pos++, i.SazbaDPH);
    u.bindInteger(pos++, 0);  // Nakladova
    u.bindInteger(pos++, i.Zaok);
    u.bindReal(pos++, i.Marze);
    u.bindReal(pos++, i.Rabat);
    u.bindText(pos++, text(i.CenSkupina));
    u.bindInteger(pos++, int(i.Prepocitat));
    u.bindInteger(pos++, int(i.Chyba));
    for (const pricing::LevelSlot &slot : i.levelSlots) {
        u.bindReal(pos++, slot.PrCenaSDPH);
        u.bindReal(pos++, slot.PrCenaBDPH);
        u.bindInteger(pos++, int(slot.SDPH));
        u.bindText(pos++, text(slot.CenHlad));
    }
    u.bindInteger(pos++, i.TypHodnoty);
    u.bindInteger(pos++, s.id);
}

QString itemLine(const StoredItem &s, const QString &problem)
{
    return QStringLiteral("• Položka \"%1\": %2").arg(s.popis, problem);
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
    // Listed items one by one; otherwise the next batch after the last ID seen, so that rows
    // written meanwhile are never read twice and a statement is never open across writes.
    const bool byIds = !scope.ids.isEmpty();
    where << (byIds ? QStringLiteral("ID = :ID") : QStringLiteral("ID > :After"));
    Statement select(db, kSelect + where.join(QStringLiteral(" AND "))
                             + (byIds ? QString() : QStringLiteral(" ORDER BY ID LIMIT :Limit")));
    Statement update(db, kUpdate);
    if (!select.ok() || !update.ok()) {
        result.ok = false;
        result.lines << (select.ok() ? update.error() : select.error());
        return result;
    }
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
            while (select.next())
                batch.push_back(readItem(select));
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

        for (StoredItem &s : batch) {
            const auto g = groups.constFind(s.item.CenSkupina.toCaseFolded());
            pricing::PrepocetPolozky(s.item, s.item.CenSkupina.isEmpty() || g == groups.cend() ? nullptr : *g);
            bindItem(update, s);
            if (!update.exec()) {
                result.ok = false;
                result.lines << itemLine(s, Database::writeErrorText(QStringLiteral("Zasoby")));
                return result;
            }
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
