#include "pricelist/ItemRecalculation.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "pricelist/PriceListData.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>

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

StoredItem readItem(const QSqlQuery &q)
{
    StoredItem s;
    s.id = q.value(0).toLongLong();
    s.popis = q.value(1).toString();
    pricing::ItemPricing &i = s.item;
    i.NakCena = q.value(2).toDouble();
    i.PrCenaBDPH = q.value(3).toDouble();
    i.PrCenaSDPH = q.value(4).toDouble();
    i.SDPH = q.value(5).toBool();
    i.SazbaDPH = q.value(6).toDouble();
    i.Zaok = q.value(7).toInt();
    i.Prepocitat = q.value(8).toBool();
    i.TypHodnoty = q.value(9).toInt();
    i.Marze = q.value(10).toDouble();
    i.Rabat = q.value(11).toDouble();
    i.CenSkupina = q.value(12).toString();
    for (int n = 0; n < 3; ++n) {
        pricing::LevelSlot &slot = i.levelSlots[n];
        slot.CenHlad = q.value(13 + 4 * n).toString();
        slot.PrCenaBDPH = q.value(14 + 4 * n).toDouble();
        slot.PrCenaSDPH = q.value(15 + 4 * n).toDouble();
        slot.SDPH = q.value(16 + 4 * n).toBool();
    }
    return s;
}

// An emptied code is stored as an empty text, not as NULL.
QString text(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// Binds in the order of kUpdate's placeholders.
void bindItem(QSqlQuery &u, const StoredItem &s)
{
    static const QString names[] = {
        QStringLiteral(":NakCena"), QStringLiteral(":PrCenaSDPH"), QStringLiteral(":PrCenaBDPH"), QStringLiteral(":SDPH"),
        QStringLiteral(":SazbaDPH"), QStringLiteral(":Nakladova"), QStringLiteral(":Zaok"), QStringLiteral(":Marze"),
        QStringLiteral(":Rabat"), QStringLiteral(":CenSkupina"), QStringLiteral(":Prepocitat"), QStringLiteral(":Chyba"),
        QStringLiteral(":PrCenaSDPH1"), QStringLiteral(":PrCenaBDPH1"), QStringLiteral(":SDPH1"), QStringLiteral(":CenHlad1"),
        QStringLiteral(":PrCenaSDPH2"), QStringLiteral(":PrCenaBDPH2"), QStringLiteral(":SDPH2"), QStringLiteral(":CenHlad2"),
        QStringLiteral(":PrCenaSDPH3"), QStringLiteral(":PrCenaBDPH3"), QStringLiteral(":SDPH3"), QStringLiteral(":CenHlad3"),
        QStringLiteral(":TypHodnoty"), QStringLiteral(":ID")};
    const pricing::ItemPricing &i = s.item;
    int pos = 0;
    const auto bind = [&](const QVariant &v) { u.bindValue(names[pos++], v); };
    bind(i.NakCena);
    bind(i.PrCenaSDPH);
    bind(i.PrCenaBDPH);
    bind(int(i.SDPH));
    bind(i.SazbaDPH);
    bind(0);  // Nakladova
    bind(i.Zaok);
    bind(i.Marze);
    bind(i.Rabat);
    bind(text(i.CenSkupina));
    bind(int(i.Prepocitat));
    bind(int(i.Chyba));
    for (const pricing::LevelSlot &slot : i.levelSlots) {
        bind(slot.PrCenaSDPH);
        bind(slot.PrCenaBDPH);
        bind(int(slot.SDPH));
        bind(text(slot.CenHlad));
    }
    bind(i.TypHodnoty);
    bind(s.id);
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

    QStringList where;
    QVariantMap params;
    if (scope.group) {
        where << QStringLiteral("Skupina = :Skupina");
        params.insert(QStringLiteral(":Skupina"), *scope.group);
    }
    if (scope.sheet) {
        where << QStringLiteral("Sklad = :Sklad");
        params.insert(QStringLiteral(":Sklad"), *scope.sheet);
    }
    if (scope.priceGroup) {
        where << QStringLiteral("CZFOLD(CenSkupina) = CZFOLD(:CenSkupina)");
        params.insert(QStringLiteral(":CenSkupina"), *scope.priceGroup);
    }
    if (scope.rate) {
        where << QStringLiteral("SazbaDPH = :SazbaDPH");
        params.insert(QStringLiteral(":SazbaDPH"), *scope.rate);
    }
    if (scope.mark) {
        where << QStringLiteral("Chyba = 1 AND Znacka = :Znacka");
        params.insert(QStringLiteral(":Znacka"), *scope.mark);
    }
    // Listed items one by one; otherwise the next batch after the last ID seen, so that rows
    // written meanwhile are never read twice and a statement is never open across writes.
    const bool byIds = !scope.ids.isEmpty();
    where << (byIds ? QStringLiteral("ID = :ID") : QStringLiteral("ID > :After"));
    QSqlQuery select = db.prepare(kSelect + where.join(QStringLiteral(" AND "))
                                  + (byIds ? QString() : QStringLiteral(" ORDER BY ID LIMIT :Limit")));
    select.setForwardOnly(true);
    QSqlQuery update = db.prepare(kUpdate);

    qint64 after = std::numeric_limits<qint64>::min();
    qsizetype nextId = 0;
    QList<StoredItem> batch;
    batch.reserve(batchSize);
    for (;;) {
        // Inside a caller's transaction no transaction of our own starts; the caller commits.
        Transaction t(db);
        batch.clear();
        const auto fetch = [&] {
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                select.bindValue(it.key(), it.value());
            if (!select.exec())
                return false;
            while (select.next())
                batch.append(readItem(select));
            select.finish();
            return true;
        };
        bool read = true;
        if (byIds) {
            for (; read && nextId < scope.ids.size() && batch.size() < batchSize; ++nextId) {
                select.bindValue(QStringLiteral(":ID"), scope.ids[nextId]);
                read = fetch();
            }
        } else {
            select.bindValue(QStringLiteral(":After"), after);
            select.bindValue(QStringLiteral(":Limit"), batchSize);
            read = fetch();
        }
        if (!read) {
            result.ok = false;
            result.lines << select.lastError().text();
            return result;
        }
        if (batch.isEmpty() && (!byIds || nextId >= scope.ids.size()))
            return result;

        for (StoredItem &s : batch) {
            const auto g = groups.constFind(s.item.CenSkupina.toCaseFolded());
            pricing::PrepocetPolozky(s.item, s.item.CenSkupina.isEmpty() || g == groups.cend() ? nullptr : *g);
            bindItem(update, s);
            if (!db.execPrepared(update)) {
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
        result.written += batch.size();
        if (!batch.isEmpty())
            after = batch.last().id;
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
