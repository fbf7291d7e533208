/*
 * Fills a company database with a reproducible history of older offers, built from its own address
 * book and price list. A fixed-seed splitmix64 sequence chooses each offer's age, state, customer,
 * job, place, payment and delivery, and its items and quantities. Because the draws always come in
 * the same order, the same input data gives the same offers. Each offer gets item prices through
 * the price-list calculation and is stored with saveOffer, like a hand-made offer. A session owns
 * the database connection for the whole run.
 */
#include "OfferHistory.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/RowReader.h"
#include "offers/ItemCalculation.h"
#include "offers/OfferData.h"
#include "offers/PriceListSource.h"

#include <QDate>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cstdint>

using namespace offers;

namespace {

// splitmix64 with a fixed seed: the same sequence on every build.
class Sequence
{
public:
    quint64 next()
    {
        // Each call advances the state by a constant step and then mixes it, so the sequence is a
        // pure function of the seed and the number of calls.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Any n of 0 or 1 yields 0 without drawing a number, so one-element lists never use up a draw.
    int below(int n) { return n <= 1 ? 0 : int(next() % quint64(n)); }
    // Inclusive at both ends: between(4, 36) draws below(33), giving 4 through 36.
    int between(int from, int to) { return from + below(to - from + 1); }
    // An index chosen by weight.
    int weighted(const QList<int> &weights)
    {
        int total = 0;
        for (int w : weights)
            total += w;
        // Walks the running sum: with {2, 8, 0, 1, 1, 0}, r 0–1 picks 0, 2–9 picks 1, 10 picks 3
        // and 11 picks 4, so zero weights are never picked.
        int r = below(total);
        for (int i = 0; i < weights.size(); ++i) {
            if (r < weights[i])
                return i;
            r -= weights[i];
        }
        // Reached only when every weight is 0: below(0) gives r = 0, no r < 0 test holds, and the
        // last index comes back.
        return int(weights.size()) - 1;
    }

private:
    quint64 m_state = 0x4B76696E64616C21ull;
};

struct Job
{
    QString name;
    // A group that has no usable price-list rows is skipped.
    QList<int> groups;  // price-list groups (Skupiny) the job takes items from, in print order
};

const QList<Job> kJobs = {
    {QStringLiteral("Rekonstrukce koupelny"), {5, 4, 2, 7, 9}},
    {QStringLiteral("Výměna kotle a topení"), {6, 3, 7, 9, 11}},
    {QStringLiteral("Rozvod vody a kanalizace"), {2, 3, 7, 9}},
    {QStringLiteral("Výměna baterií"), {4, 9}},
    {QStringLiteral("Servis a revize"), {10, 3, 11}},
    {QStringLiteral("Oprava po havárii"), {2, 3, 10, 11}},
    {QStringLiteral("Sanitární vybavení"), {5, 4, 9}},
};
const QStringList kPlaces = {
    QString(), QStringLiteral(", byt 2. NP"), QStringLiteral(", rodinný dům"), QStringLiteral(", provozovna"),
    QStringLiteral(", 1. etapa"), QStringLiteral(", 2. etapa"), QStringLiteral(", suterén"),
};
// Customers by Adresar.ID and how often they ask; ID 0 stands for people typed by hand.
const QList<int> kCustomerWeights = {2, 8, 4, 3, 9, 3, 5, 2, 4, 7, 2, 1, 3, 2, 4, 3};
const QStringList kTypedCustomers = {QStringLiteral("Jan Novotný"), QStringLiteral("Marie Svobodová"),
                                     QStringLiteral("Petr Černý"), QStringLiteral("Ludmila Horáková")};
const QStringList kTypedTowns = {QStringLiteral("Hradec Králové"), QStringLiteral("Pardubice"), QStringLiteral("Náchod"),
                                 QStringLiteral("Jičín")};

struct Customer
{
    qint64 id = 0;
    QString nazev, ulice, psc, misto, ico, dic, kontakt, hladina;
};

struct PriceItem
{
    qint64 id = 0;
    QString unit;
};

// The state of an offer issued `age` days before the build day: old offers are mostly settled,
// recent ones still open.
int stateFor(Sequence &seq, int age)
{
    if (age < 45)
        return seq.weighted({25, 45, 8, 12, 3, 4, 3});
    // For older offers, index 3 takes 48 of the 100 weight units and index 2 only 1.
    return seq.weighted({2, 6, 1, 48, 20, 16, 7});
}

int quantityFor(Sequence &seq, const QString &unit)
{
    if (unit == QLatin1String("m"))
        return seq.between(4, 36);
    if (unit == QLatin1String("bod"))
        return seq.between(2, 12);
    if (unit == QLatin1String("hod"))
        return seq.between(2, 14);
    if (unit == QLatin1String("km"))
        return seq.between(10, 80);
    // Any unit not listed above, pieces included, gets 1 to 6.
    return seq.between(1, 6);
}

} // namespace

bool addOfferHistory(const QString &path, int count, QString *error)
{
    ConsolePrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);
    if (!s.company.open(path)) {
        *error = s.company.lastError();
        return false;
    }
    // Skips the disk syncs after each write, which speeds up the bulk inserts into this build-time
    // file.
    s.company.exec(QStringLiteral("PRAGMA synchronous = OFF"), {}, {}, false);

    QList<Customer> customers;
    {
        RowReader r(s.company, QStringLiteral(
                                   "SELECT a.ID, a.Nazev, a.Ulice, a.Psc, a.Misto, a.ICO, a.DIC, a.CenHladina, "
                                   "(SELECT k.Prijmeni || ' ' || k.Jmeno FROM Kontakty k WHERE k.CisloAdr = a.ID AND k.Zobrazit = 1) "
                                   "FROM Adresar a ORDER BY a.ID"));
        // The query's column 8 (the shown contact) fills kontakt and column 7 (CenHladina) fills
        // hladina, so the indices cross over against the SELECT order.
        while (r.next())
            customers.append({r.integer(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), r.text(6), r.text(8),
                              r.text(7)});
    }
    // Only rows with Chyba = 0 are used, keyed by group, with the unit kept to size the
    // quantities.
    QHash<int, QList<PriceItem>> byGroup;
    {
        RowReader r(s.company, QStringLiteral("SELECT ID, Skupina, TextMJ FROM Zasoby WHERE Chyba = 0 ORDER BY ID"));
        while (r.next())
            byGroup[int(r.integer(1))].append({r.integer(0), r.text(2)});
    }
    // kCustomerWeights has 16 entries and entry w maps to customers[w - 1], so at least 15 address
    // rows are needed.
    if (customers.size() + 1 < kCustomerWeights.size() || byGroup.isEmpty()) {
        *error = QStringLiteral("the demonstration address book or price list is missing");
        return false;
    }

    Sequence seq;
    const QDate today = QDate::currentDate();
    // From two years back to about three months ago, oldest first, so numbers follow the dates.
    QList<int> ages;
    // The issue ages are spread evenly from 730 to 95 days and jittered by 0–2 days; for count = 3
    // the base ages are 730, 413 and 95.
    for (int n = 0; n < count; ++n)
        ages << 730 - n * (730 - 95) / qMax(1, count - 1) - seq.below(3);
    QHash<int, int> numberInYear;
    for (int n = 0; n < count; ++n) {
        const int age = ages[n];
        Offer offer;
        OfferHeader &h = offer.header;
        h.DatVystaveni = today.addDays(-age);
        h.DatPlatnosti = h.DatVystaveni.addDays(30);
        const int year = h.DatVystaveni.year();
        // The document number is the two-digit year plus a counter that restarts each year, padded
        // to four digits, so the third offer in a year ends in -0003.
        h.Doklad = QStringLiteral("NB%1-%2").arg(year % 100, 2, 10, QLatin1Char('0')).arg(++numberInYear[year], 4, 10, QLatin1Char('0'));
        h.IDStav = stateFor(seq, age);
        // Closed offers are settled 3 to 40 days after issue, clamped to today so no date lies in
        // the future.
        if (isClosedState(h.IDStav))
            h.DatVyrizeni = std::min(today, h.DatVystaveni.addDays(seq.between(3, 40)));
        const int who = seq.weighted(kCustomerWeights);
        if (who == 0) {
            // kTypedCustomers and kTypedTowns share the index, so each typed name always comes
            // with the same town.
            const int i = seq.below(int(kTypedCustomers.size()));
            h.AdrNazev = kTypedCustomers[i];
            h.AdrMisto = kTypedTowns[i];
            h.AdrKontakt = kTypedCustomers[i];
        } else {
            const Customer &c = customers[who - 1];
            h.AdrCislo = c.id;
            h.AdrNazev = c.nazev;
            h.AdrUlice = c.ulice;
            h.AdrPsc = c.psc;
            h.AdrMisto = c.misto;
            h.AdrICO = c.ico;
            h.AdrDIC = c.dic;
            h.AdrKontakt = c.kontakt;
        }
        const Job &job = kJobs[seq.below(int(kJobs.size()))];
        h.Popis = job.name + kPlaces[seq.below(int(kPlaces.size()))];
        h.ZpPlatby = paymentMethods()[seq.weighted({2, 8, 0, 1, 1, 0})];
        h.Doprava = deliveryMethods()[seq.weighted({1, 2, 1, 1, 0, 6})];
        h.Nadpis = QStringLiteral("Cenová nabídka");
        h.SazDPHZakl = 21;
        h.SazDPHSniz = 12;
        h.NabZaok = true;
        h.CenHladAdr = true;
        if (h.IDStav == StateZamitnuta)
            h.Poznamka = QStringLiteral("Odběratel zvolil levnější nabídku.");

        // Customers typed by hand have no price level, so they pass an empty one.
        const QString level = who == 0 ? QString() : customers[who - 1].hladina;
        for (int group : job.groups) {
            const QList<PriceItem> &items = byGroup.value(group);
            if (items.isEmpty())
                continue;
            // One or two draws per group, capped by the group's size; a repeated draw is dropped,
            // not redrawn.
            const int take = qMin(int(items.size()), seq.between(1, 2));
            QList<qint64> used;
            for (int k = 0; k < take; ++k) {
                const PriceItem &p = items[seq.below(int(items.size()))];
                if (used.contains(p.id))
                    continue;
                used << p.id;
                // An item whose price-list row can no longer be read is left out.
                const std::optional<PriceListRow> row = readPriceListRow(s.company, p.id);
                if (!row)
                    continue;
                OfferItem item = itemFromPriceList(*row);
                item.PocetMJ = quantityFor(seq, p.unit);
                priceAtLevel(item, *row, level);
                // Order numbers run from 1 in insertion order across all the job's groups.
                item.Poradi = int(offer.items.size()) + 1;
                offer.items.append(item);
            }
        }
        // An offer that ended up with no items is not saved.
        if (offer.items.isEmpty())
            continue;
        if (!saveOffer(s, offer)) {
            *error = QStringLiteral("offer %1 could not be saved").arg(h.Doklad);
            return false;
        }
    }
    s.company.close();
    return true;
}
