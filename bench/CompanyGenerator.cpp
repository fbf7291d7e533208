/*
 * Builds benchmark company data. The empty company template is copied from the program's Res
 * folder into m_dir and opened. fillCompany then adds price levels, price groups with their level
 * rows, sheets with their groups, and the requested number of items, all in one transaction. Items
 * draw from a seeded multiply-add generator, so one CompanyShape gives the same rows on every run,
 * except for the GUIDs. fillAddressBook does the same with QRandomGenerator seeded with 1.
 * GeneratedCompany times the fill and sets m_ok only when the copy, the open and the fill all
 * succeed.
 */
#include "CompanyGenerator.h"

#include "core/db/Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QVariantMap>

#include <cstdio>

namespace {

// A small deterministic generator, so runs are comparable.
struct Lcg
{
    // The seed; the whole sequence of draws follows from it.
    quint32 state;
    // Multiplies and adds in unsigned 32-bit arithmetic, so the result wraps modulo 2^32. The new
    // state is also the value returned: from state 0 the first value is 1013904223.
    quint32 next() { return state = state * 1664525u + 1013904223u; }
    // Drops the low 8 bits, which in a generator with a power-of-two modulus repeat with short
    // periods. The remaining 24 bits modulo n give 0..n-1, so below(3) is 0, 1 or 2. n must be
    // positive.
    int below(int n) { return int((next() >> 8) % quint32(n)); }
};

// Runs one statement with named parameters and reduces the outcome to a single bool, which is all
// the fill code checks.
bool run(Database &db, const QString &sql, const QVariantMap &params = {})
{
    return db.exec(sql, params, {}, false);
}

// Sixteen words drawn with equal chance; several contain Czech accented letters, so the generated
// text is not pure ASCII.
const QStringList kWords = {
    QStringLiteral("Stavby"), QStringLiteral("Čeněk"),  QStringLiteral("Řezáč"),  QStringLiteral("Šafránek"),
    QStringLiteral("Žlutý"),  QStringLiteral("Chmel"),  QStringLiteral("Horák"),  QStringLiteral("Dvořák"),
    QStringLiteral("Elektro"), QStringLiteral("Ústav"), QStringLiteral("Kovo"),   QStringLiteral("Ambro"),
    QStringLiteral("Petr"),   QStringLiteral("Novák"),  QStringLiteral("Instal"), QStringLiteral("Tesař"),
};

// Joins n drawn words with single spaces: n = 3 gives something like "Kovo Petr Chmel", and n = 0
// gives an empty string.
QString words(QRandomGenerator &rnd, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << kWords[rnd.bounded(int(kWords.size()))];
    return out.join(QLatin1Char(' '));
}

} // namespace

bool fillAddressBook(Database &db, qint64 count)
{
    // The fixed seed gives the same names, numbers and codes on each run.
    QRandomGenerator rnd(1);
    // The insert is prepared once and rebound for each row, all inside one transaction. The first
    // failed insert returns false before the commit.
    Transaction t(db);
    QSqlQuery q = db.prepare(QStringLiteral("INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, Stat, ICO, Telefon, Email, "
                                            "EANKod, RepID) VALUES (:Nazev, :Ulice, :Psc, :Misto, :Stat, :ICO, :Telefon, "
                                            ":Email, :EANKod, :RepID)"));
    for (qint64 i = 0; i < count; ++i) {
        q.bindValue(QStringLiteral(":Nazev"), words(rnd, 3) + QStringLiteral(" s.r.o."));
        q.bindValue(QStringLiteral(":Ulice"), words(rnd, 1) + QLatin1Char(' ') + QString::number(rnd.bounded(999)));
        // bounded(n) draws 0..n-1, so PSC is 10000..99998, ICO 10000000..99999998 and Telefon
        // 600000000..699999998.
        q.bindValue(QStringLiteral(":Psc"), QString::number(10000 + rnd.bounded(89999)));
        q.bindValue(QStringLiteral(":Misto"), words(rnd, 1));
        q.bindValue(QStringLiteral(":Stat"), QStringLiteral("Česká republika"));
        q.bindValue(QStringLiteral(":ICO"), QString::number(10000000 + rnd.bounded(89999999)));
        q.bindValue(QStringLiteral(":Telefon"), QString::number(600000000 + rnd.bounded(99999999)));
        // The row index in the e-mail makes every address's e-mail different.
        q.bindValue(QStringLiteral(":Email"), QStringLiteral("info%1@example.cz").arg(i));
        q.bindValue(QStringLiteral(":EANKod"), QString::number(rnd.bounded(99999999)));
        q.bindValue(QStringLiteral(":RepID"), Database::newGuid());
        if (!db.execPrepared(q))
            return false;
    }
    return t.commit();
}

QString copyEmptyCompany(const QString &folder, const QString &name)
{
    const QString target = folder + QLatin1Char('/') + name + QStringLiteral(".MDB");
    // QFile::copy does not overwrite, so any earlier copy at "<folder>/<name>.MDB" is removed
    // first.
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(KVINDAL_PROGRAM_DIR "/Res/0001.res"), target))
        return {};
    // Owner read and write are set on the copy, so it can be opened for writing whatever
    // permissions the template had.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

bool fillCompany(Database &db, const CompanyShape &shape)
{
    // Item placement and all drawn item values come from this generator, so they depend only on
    // shape.seed.
    Lcg rnd{shape.seed};
    Transaction t(db);
    const QStringList levels = {
        // Zkratka, Hodnota, TypHodnoty, VychCena, Zaok, Prepocitat, SDPH
        QStringLiteral("('VO', 'Velkoodběratel', 8, 0, 0, 2, 1, 0)"),
        QStringLiteral("('MO', 'Montážní partner', 15, 1, 1, 1, 1, 0)"),
        QStringLiteral("('RB', 'Rabat', 10, 2, 0, 0, 1, 1)"),
        QStringLiteral("('AKCE', 'Akční cena', 0, 0, 0, 1, 0, 1)"),
        QStringLiteral("('ZVL', 'Speciální cena', 0, 0, 0, 0, 0, 0)"),
        QStringLiteral("('PROJ', 'Projektová cena', 0, 0, 0, 1, 0, 0)"),
    };
    // Six price levels go in as literal value tuples, each in its own statement; the first failure
    // ends the fill.
    for (const QString &v : levels)
        if (!run(db, QStringLiteral("INSERT INTO CenHlad (Zkratka, Popis, Hodnota, TypHodnoty, VychCena, Zaok, "
                                    "Prepocitat, SDPH) VALUES ") + v))
            return false;
    const QStringList groups = {
        // ID, Zkratka, Vlastni, TypHodnoty, Marze, Rabat, SDPH, Zaok, Prepocitat
        QStringLiteral("(1, 'MAT', 'Materiál', 1, 0, 0, 0, 0, 2, 1)"),
        QStringLiteral("(2, 'SAN', 'Sanita', 0, 0, 35, 0, 1, 1, 1)"),
        QStringLiteral("(3, 'PRA', 'Práce', 1, 0, 0, 0, 0, 1, 0)"),
        QStringLiteral("(4, 'RAB', 'Rabatované', 0, 1, 0, 20, 0, 0, 1)"),
    };
    for (const QString &v : groups)
        if (!run(db, QStringLiteral("INSERT INTO CenSkup (ID, Zkratka, Popis, Vlastni, TypHodnoty, Marze, Rabat, SDPH, "
                                    "Zaok, Prepocitat) VALUES ") + v))
            return false;
    // Level rows per price group, using the IDs inserted into CenSkup just above: group 1 gets VO
    // and MO, group 2 VO, AKCE and ZVL, group 3 VO, AKCE, ZVL and PROJ, and group 4 RB.
    const QStringList rows = {
        // IDCenSkup, Zkratka, Prevzato, Hodnota, TypHodnoty, VychCena, Zaok, Prepocitat, SDPH
        QStringLiteral("(1, 'VO', 1, 8, 0, 0, 2, 1, 0)"),    QStringLiteral("(1, 'MO', 1, 15, 1, 1, 1, 1, 0)"),
        QStringLiteral("(2, 'VO', 0, 5, 0, 0, 1, 1, 1)"),    QStringLiteral("(2, 'AKCE', 1, 0, 0, 0, 1, 0, 1)"),
        QStringLiteral("(2, 'ZVL', 1, 0, 0, 0, 0, 0, 0)"),  QStringLiteral("(3, 'VO', 1, 8, 0, 0, 2, 1, 0)"),
        QStringLiteral("(3, 'AKCE', 1, 0, 0, 0, 1, 0, 1)"),  QStringLiteral("(3, 'ZVL', 1, 0, 0, 0, 0, 0, 0)"),
        QStringLiteral("(3, 'PROJ', 1, 0, 0, 0, 1, 0, 0)"),  QStringLiteral("(4, 'RB', 1, 10, 2, 0, 0, 1, 1)"),
    };
    for (const QString &v : rows)
        if (!run(db, QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Prevzato, Hodnota, TypHodnoty, "
                                    "VychCena, Zaok, Prepocitat, SDPH) VALUES ") + v))
            return false;

    // Sheets of 20 groups each; the first group of a sheet is its basic group.
    QList<std::pair<qint64, qint64>> places;  // (sheet, group)
    // At least one group even when shape.groups is 0 or negative, so places is never empty and the
    // item loop always has a place to draw.
    const int groupCount = qMax(1, shape.groups);
    qint64 sheet = 0;
    for (int g = 0; g < groupCount; ++g) {
        // With 45 groups there are three sheets: List 1 for groups 0–19, List 2 for 20–39 and List
        // 3 for 40–44. Groups 0, 20 and 40 are each sheet's basic group "# Nezařazeno #", with no
        // code and Zakladni 1.
        const bool first = g % 20 == 0;
        if (first) {
            if (!run(db, QStringLiteral("INSERT INTO Sklady (Nazev, Poradi, RepID) VALUES (:Nazev, :Poradi, :RepID)"),
                     {{QStringLiteral("Nazev"), QStringLiteral("List %1").arg(g / 20 + 1)},
                      {QStringLiteral("Poradi"), g / 20 + 1},
                      {QStringLiteral("RepID"), Database::newGuid()}}))
                return false;
            // The sheet's id is kept for the groups that follow until the next multiple of 20.
            sheet = db.lastInsertId();
        }
        if (!run(db, QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni, RepID) "
                                    "VALUES (:Sklad, :Nazev, :Kod, :Zakladni, :RepID)"),
                 {{QStringLiteral("Sklad"), sheet},
                  {QStringLiteral("Nazev"), first ? QStringLiteral("# Nezařazeno #") : QStringLiteral("Skupina %1").arg(g)},
                  {QStringLiteral("Kod"), first ? QString() : QStringLiteral("S%1").arg(g)},
                  {QStringLiteral("Zakladni"), int(first)},
                  {QStringLiteral("RepID"), Database::newGuid()}}))
            return false;
        // Each group is stored with its own sheet, so a drawn item always gets a matching Sklad
        // and Skupina.
        places.append({sheet, db.lastInsertId()});
    }

    // Prepared once for all items. Nakladova 0, Chyba 1 and empty Identif and Dostupnost are fixed
    // in the SQL itself.
    QSqlQuery insert = db.prepare(QStringLiteral(
        "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, NakCena, PrCenaBDPH, PrCenaSDPH, SDPH, SazbaDPH, Zaok, "
        "Prepocitat, TypHodnoty, Marze, Rabat, CenSkupina, CenHlad1, PrCenaBDPH1, PrCenaSDPH1, SDPH1, CenHlad2, "
        "PrCenaBDPH2, PrCenaSDPH2, SDPH2, CenHlad3, PrCenaBDPH3, PrCenaSDPH3, SDPH3, Nakladova, Chyba, Identif, "
        "Dostupnost, RepID) VALUES (:Sklad, :Skupina, :Popis, :Katalog, :NakCena, :PrCenaBDPH, :PrCenaSDPH, :SDPH, "
        ":SazbaDPH, :Zaok, :Prepocitat, :TypHodnoty, :Marze, :Rabat, :CenSkupina, :CenHlad1, :PrCenaBDPH1, "
        ":PrCenaSDPH1, :SDPH1, :CenHlad2, :PrCenaBDPH2, :PrCenaSDPH2, :SDPH2, :CenHlad3, :PrCenaBDPH3, :PrCenaSDPH3, "
        ":SDPH3, 0, 1, '', '', :RepID)"));
    // Each code is drawn with a one-in-six chance. MAT and PRA match the inserted groups exactly,
    // "san" and "Rab" differ only in case, and the empty code and ZRUS match no inserted group.
    const QStringList priceGroups = {QString(), QStringLiteral("MAT"), QStringLiteral("san"), QStringLiteral("PRA"),
                                     QStringLiteral("Rab"), QStringLiteral("ZRUS")};
    const double rates[] = {21, 12, 0};
    for (qint64 i = 0; i < shape.items; ++i) {
        const auto [sheetId, groupId] = places[rnd.below(int(places.size()))];
        // below(100000) gives 0..99999, so the purchase price runs from 10.00 to 1009.99 in steps
        // of 0.01. The sale price is 1.3 times that, and with VAT another 1.21 times, whatever
        // rate is drawn: a price of 100 gives 130 and 157.3.
        const double nak = 10 + rnd.below(100000) / 100.0;
        const QString priceGroup = priceGroups[rnd.below(int(priceGroups.size()))];
        insert.bindValue(QStringLiteral(":Sklad"), sheetId);
        insert.bindValue(QStringLiteral(":Skupina"), groupId);
        insert.bindValue(QStringLiteral(":Popis"), QStringLiteral("Položka %1").arg(i + 1));
        insert.bindValue(QStringLiteral(":Katalog"), QStringLiteral("K-%1").arg(i + 1, 7, 10, QLatin1Char('0')));
        insert.bindValue(QStringLiteral(":NakCena"), nak);
        insert.bindValue(QStringLiteral(":PrCenaBDPH"), nak * 1.3);
        insert.bindValue(QStringLiteral(":PrCenaSDPH"), nak * 1.3 * 1.21);
        // Each of these flags and values is drawn on its own, so the combinations are spread
        // evenly rather than tied to the price group.
        insert.bindValue(QStringLiteral(":SDPH"), rnd.below(2));
        insert.bindValue(QStringLiteral(":SazbaDPH"), rates[rnd.below(3)]);
        insert.bindValue(QStringLiteral(":Zaok"), rnd.below(3));
        insert.bindValue(QStringLiteral(":Prepocitat"), rnd.below(2));
        insert.bindValue(QStringLiteral(":TypHodnoty"), rnd.below(2));
        insert.bindValue(QStringLiteral(":Marze"), double(rnd.below(60)));
        insert.bindValue(QStringLiteral(":Rabat"), double(rnd.below(40)));
        insert.bindValue(QStringLiteral(":CenSkupina"), priceGroup);
        // Fixed prices typed earlier for the fixed levels of the groups SAN and PRA.
        const QStringList fixed = {QStringLiteral("AKCE"), QStringLiteral("ZVL"), QStringLiteral("PROJ")};
        for (int n = 0; n < 3; ++n) {
            const QString slot = QString::number(n + 1);
            // A PRA group in any case fills all three slots with AKCE, ZVL and PROJ, and SAN fills
            // only slots 1 and 2. Every other code leaves the slots empty with zero prices. A
            // filled slot costs 1.1 times the purchase price, and 1.21 times more with VAT: 200
            // gives 220 and 266.2. Only slot 1 gets SDPH 1.
            const bool filled = priceGroup.compare(QStringLiteral("PRA"), Qt::CaseInsensitive) == 0
                                || (n < 2 && priceGroup.compare(QStringLiteral("SAN"), Qt::CaseInsensitive) == 0);
            insert.bindValue(QStringLiteral(":CenHlad") + slot, filled ? fixed[n] : QString());
            insert.bindValue(QStringLiteral(":PrCenaBDPH") + slot, filled ? nak * 1.1 : 0.0);
            insert.bindValue(QStringLiteral(":PrCenaSDPH") + slot, filled ? nak * 1.1 * 1.21 : 0.0);
            insert.bindValue(QStringLiteral(":SDPH") + slot, filled && n == 0 ? 1 : 0);
        }
        insert.bindValue(QStringLiteral(":RepID"), Database::newGuid());
        if (!db.execPrepared(insert))
            return false;
    }
    // The commit's own result is returned, so a failed commit also counts as a failed fill.
    return t.commit();
}

CompanyShape shapeFromArguments(const QStringList &args)
{
    CompanyShape shape;
    // args[1] is the item count and args[2] the group count; args[0] is skipped. A missing
    // argument keeps the CompanyShape default. A value that is not a number reads as 0: no items,
    // or one group, because fillCompany raises 0 to 1.
    if (args.size() > 1)
        shape.items = args[1].toLongLong();
    if (args.size() > 2)
        shape.groups = args[2].toInt();
    return shape;
}

GeneratedCompany::GeneratedCompany(const CompanyShape &shape) : m_session(m_prompter, m_progress)
{
    // The lock folder sits in the same directory as the database copy and is created before the
    // database is opened.
    m_session.lockFolder = m_dir.path() + QStringLiteral("/LOCK/");
    QDir().mkpath(m_session.lockFolder);
    const QString path = copyEmptyCompany(m_dir.path(), QStringLiteral("BENCH"));
    // Every failure prints to stderr and returns with m_ok still false; the constructor throws
    // nothing of its own.
    if (path.isEmpty() || !m_session.company.open(path)) {
        std::fprintf(stderr, "cannot open a copy of the empty company template\n");
        return;
    }
    QElapsedTimer timer;
    // Timing covers only fillCompany, not the copy or the open.
    timer.start();
    if (!fillCompany(m_session.company, shape)) {
        std::fprintf(stderr, "generating failed: %s\n", qPrintable(m_session.company.lastError()));
        return;
    }
    std::printf("generated %lld items in %d groups: %.2f s\n", shape.items, shape.groups, timer.elapsed() / 1000.0);
    // Set only at the end, after the fill and its commit have both succeeded.
    m_ok = true;
}
