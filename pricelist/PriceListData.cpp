/*
 * Reads price levels, price groups and their rows into the structs of PriceListData.h, gives
 * sheets their basic group, and creates and deletes sheets and groups. The readers take values by
 * column position, so each column list and its reader must change together. A new sheet and its
 * basic group are written in one transaction. Sheet and group deletions check rights, ask for
 * confirmation and test every lock before deleteAll runs their statements in one transaction.
 * Identifier strings and availability codes are converted at the end.
 */
#include "pricelist/PriceListData.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/locks/RecordLock.h"
#include "core/users/Rights.h"

#include <QHash>
#include <QSqlQuery>

namespace pricelist {

namespace {

// readLevel takes these columns by position, so a column is added at the same index in both.
const QString kLevelColumns = QStringLiteral("ID, Zkratka, Popis, Hodnota, TypHodnoty, VychCena, Zaok, Prepocitat, SDPH");
const QString kGroupColumns =
    QStringLiteral("ID, Zkratka, Popis, Vlastni, TypHodnoty, Marze, Rabat, SDPH, Zaok, Prepocitat");
// Column 1, IDCenSkup, is skipped by readRow; loadPriceGroups reads it to place the row in its
// group.
const QString kRowColumns =
    QStringLiteral("ID, IDCenSkup, Zkratka, Prevzato, Hodnota, TypHodnoty, VychCena, Zaok, Prepocitat, SDPH");

PriceLevel readLevel(const QSqlQuery &q)
{
    PriceLevel l;
    l.ID = q.value(0).toLongLong();
    l.Zkratka = q.value(1).toString();
    l.Popis = q.value(2).toString();
    l.Hodnota = q.value(3).toDouble();
    l.TypHodnoty = q.value(4).toInt();
    l.VychCena = q.value(5).toInt();
    l.Zaok = q.value(6).toInt();
    l.Prepocitat = q.value(7).toBool();
    l.SDPH = q.value(8).toBool();
    return l;
}

PriceGroupRecord readGroup(const QSqlQuery &q)
{
    PriceGroupRecord g;
    g.ID = q.value(0).toLongLong();
    g.Zkratka = q.value(1).toString();
    g.Popis = q.value(2).toString();
    g.Vlastni = q.value(3).toBool();
    g.TypHodnoty = q.value(4).toInt();
    g.Marze = q.value(5).toDouble();
    g.Rabat = q.value(6).toDouble();
    g.SDPH = q.value(7).toBool();
    g.Zaok = q.value(8).toInt();
    g.Prepocitat = q.value(9).toBool();
    return g;
}

// Reads a CenSkupPol row (kRowColumns); its IDCenSkup is column 1.
PriceGroupRow readRow(const QSqlQuery &q)
{
    PriceGroupRow r;
    r.ID = q.value(0).toLongLong();
    r.Zkratka = q.value(2).toString();
    r.Prevzato = q.value(3).toBool();
    r.Hodnota = q.value(4).toDouble();
    r.TypHodnoty = q.value(5).toInt();
    r.VychCena = q.value(6).toInt();
    r.Zaok = q.value(7).toInt();
    r.Prepocitat = q.value(8).toBool();
    r.SDPH = q.value(9).toBool();
    return r;
}

// The where text is pasted into the statement, so callers pass only fixed clauses and bind every
// value through params; an empty where yields every level.
QList<PriceLevel> levelsWhere(Database &db, const QString &where, const QVariantMap &params)
{
    QList<PriceLevel> out;
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM CenHlad %2 ORDER BY ID").arg(kLevelColumns, where), params);
    while (q.next())
        out.append(readLevel(q));
    return out;
}

} // namespace

pricing::PriceGroup PriceGroupRecord::toPricing() const
{
    pricing::PriceGroup g;
    g.ID = int(ID);
    g.Zkratka = Zkratka;
    g.Vlastni = Vlastni;
    g.TypHodnoty = TypHodnoty;
    g.Marze = Marze;
    g.Rabat = Rabat;
    g.SDPH = SDPH;
    g.Zaok = Zaok;
    g.Prepocitat = Prepocitat;
    for (const PriceGroupRow &r : rows)
        g.rows.append(r);
    return g;
}

QList<PriceLevel> loadPriceLevels(Database &db) { return levelsWhere(db, {}, {}); }

// The query orders by ID, so when several rows match, the first one is taken.
std::optional<PriceLevel> loadPriceLevel(Database &db, qint64 id)
{
    const QList<PriceLevel> l = levelsWhere(db, QStringLiteral("WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
    return l.isEmpty() ? std::nullopt : std::optional<PriceLevel>(l.first());
}

// Several levels with the same code give the one with the lowest ID.
std::optional<PriceLevel> findPriceLevel(Database &db, const QString &code)
{
    const QList<PriceLevel> l =
        levelsWhere(db, QStringLiteral("WHERE Zkratka = :Zkratka"), {{QStringLiteral("Zkratka"), code}});
    return l.isEmpty() ? std::nullopt : std::optional<PriceLevel>(l.first());
}

// All rows come from one query and are placed in their groups through a hash from group ID to list
// index. Rows whose group was not read are skipped. Ordering by IDCenSkup, ID keeps each group's
// rows in ascending ID. With withRows false or no groups, the second query does not run.
QList<PriceGroupRecord> loadPriceGroups(Database &db, bool withRows)
{
    QList<PriceGroupRecord> groups;
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM CenSkup ORDER BY ID").arg(kGroupColumns));
    while (q.next())
        groups.append(readGroup(q));
    if (!withRows || groups.isEmpty())
        return groups;
    QHash<qint64, int> index;
    for (int i = 0; i < groups.size(); ++i)
        index.insert(groups[i].ID, i);
    QSqlQuery r = db.query(QStringLiteral("SELECT %1 FROM CenSkupPol ORDER BY IDCenSkup, ID").arg(kRowColumns));
    while (r.next()) {
        const auto it = index.constFind(r.value(1).toLongLong());
        if (it != index.cend())
            groups[*it].rows.append(readRow(r));
    }
    return groups;
}

// The same map p binds :ID in both queries, so the row query selects the rows of this group.
std::optional<PriceGroupRecord> loadPriceGroup(Database &db, qint64 id)
{
    const QVariantMap p{{QStringLiteral("ID"), id}};
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM CenSkup WHERE ID = :ID").arg(kGroupColumns), p);
    if (!q.next())
        return std::nullopt;
    PriceGroupRecord g = readGroup(q);
    QSqlQuery r = db.query(QStringLiteral("SELECT %1 FROM CenSkupPol WHERE IDCenSkup = :ID ORDER BY ID").arg(kRowColumns), p);
    while (r.next())
        g.rows.append(readRow(r));
    return g;
}

QList<pricing::PriceGroup> loadPricingGroups(Database &db)
{
    QList<pricing::PriceGroup> out;
    for (const PriceGroupRecord &g : loadPriceGroups(db))
        out.append(g.toPricing());
    return out;
}

// With no basic group the scalar is an invalid QVariant, whose toLongLong() is 0. If several
// exist, ORDER BY ID picks the oldest.
qint64 basicGroupId(Database &db, qint64 sheetId)
{
    return db.scalar(QStringLiteral("SELECT ID FROM Skupiny WHERE Sklad = :Sklad AND Zakladni = 1 ORDER BY ID"),
                     {{QStringLiteral("Sklad"), sheetId}})
        .toLongLong();
}

qint64 ensureBasicGroup(Database &db, qint64 sheetId)
{
    // An existing group is returned without writing anything, so repeated calls insert at most
    // once.
    if (const qint64 id = basicGroupId(db, sheetId))
        return id;
    if (!db.exec(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Zakladni, RepID) VALUES (:Sklad, :Nazev, :Zakladni, :RepID)"),
                 {{QStringLiteral("Sklad"), sheetId},
                  {QStringLiteral("Nazev"), kBasicGroupName},
                  {QStringLiteral("Zakladni"), 1},
                  {QStringLiteral("RepID"), Database::newGuid()}},
                 QStringLiteral("Skupiny")))
        return 0;
    return db.lastInsertId();
}

// The IDs are gathered and the query finished before any insert, so no read is open while Skupiny
// is written. Sklad IS NOT NULL is needed: a NULL in a NOT IN list makes the condition never true,
// and no sheet would be found.
bool ensureBasicGroups(Database &db)
{
    QList<qint64> sheets;
    QSqlQuery q = db.query(QStringLiteral(
        "SELECT ID FROM Sklady WHERE ID NOT IN (SELECT Sklad FROM Skupiny WHERE Zakladni = 1 AND Sklad IS NOT NULL)"));
    while (q.next())
        sheets.append(q.value(0).toLongLong());
    // The read statement is closed before the inserts below.
    q.finish();
    for (qint64 sheet : sheets)
        if (!ensureBasicGroup(db, sheet))
            return false;
    return true;
}

// The new sheet goes last: Poradi is the highest stored value plus one, e.g. 4 gives 5, and an
// empty table gives 0 + 1 = 1. The name is cut to kSheetNameWidth. A failed insert returns 0
// before commit, and this function shows no message then.
qint64 createSheet(Session &s, const QString &name)
{
    Database &db = s.company;
    Transaction t(db);
    const int poradi = db.scalar(QStringLiteral("SELECT Poradi FROM Sklady ORDER BY Poradi DESC")).toInt() + 1;
    if (!db.exec(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi, RepID) VALUES (:Nazev, :Poradi, :RepID)"),
                 {{QStringLiteral("Nazev"), name.left(kSheetNameWidth)},
                  {QStringLiteral("Poradi"), poradi},
                  {QStringLiteral("RepID"), Database::newGuid()}},
                 QStringLiteral("Sklady")))
        return 0;
    const qint64 id = db.lastInsertId();
    if (!ensureBasicGroup(db, id))
        return 0;
    // Only a failed commit is reported here.
    if (!t.commit()) {
        s.prompter.error(Database::writeErrorText(QStringLiteral("Sklady")));
        return 0;
    }
    return id;
}

namespace {

// The statements run in the given order, and the first failure returns false without committing,
// so callers list children before their owners.
bool deleteAll(Session &s, const QList<std::pair<QString, QVariantMap>> &statements)
{
    Transaction t(s.company);
    for (const auto &[sql, params] : statements)
        if (!s.company.exec(sql, params))
            return false;
    if (t.commit())
        return true;
    s.prompter.error(Database::writeErrorText());
    return false;
}

// Gives (table, ID) pairs of the rows the query selects, the form that lockedForDelete takes for a
// list of records; the owner is bound as :ID.
QList<std::pair<QString, qint64>> idsOf(Database &db, const QString &table, const QString &sql, qint64 owner)
{
    QList<std::pair<QString, qint64>> out;
    QSqlQuery q = db.query(sql, {{QStringLiteral("ID"), owner}});
    while (q.next())
        out.append({table, q.value(0).toLongLong()});
    return out;
}

} // namespace

// Order of checks: right, confirmation, sheet still present, not the last sheet, lock of the
// sheet. Only after all of these pass are the locks of its items and groups tested.
bool deleteSheet(Session &s, qint64 sheetId)
{
    if (!checkRight(s, Module::Cenik, Access::Delete))
        return false;
    if (!s.prompter.question(QStringLiteral(
            "Varování: mazání CELÉHO LISTU!\n\nVyjmutí listu je nevratná operace, opravdu chcete pokračovat ? "
            "Budou smazány všechny položky a skupiny v listu!")))
        return false;
    const QVariantMap id{{QStringLiteral("ID"), sheetId}};
    if (!s.company.scalar(QStringLiteral("SELECT ID FROM Sklady WHERE ID = :ID"), id).isValid()) {
        s.prompter.warning(kVanishedText);
        return false;
    }
    // A count of 1 or less refuses, so the price list always keeps at least one sheet.
    if (s.company.scalar(QStringLiteral("SELECT count(*) FROM Sklady")).toInt() <= 1) {
        s.prompter.warning(QStringLiteral("Záznam nelze smazat: ceník musí obsahovat alespoň jeden list."));
        return false;
    }
    if (lockedForDelete(s, QStringLiteral("Sklady"), sheetId))
        return false;
    ProgressScope working(s.progress, QStringLiteral("Mazání listu\nprosím čekejte..."));
    // Every lock is tested before anything is deleted, so a refusal leaves the sheet whole.
    const auto records =
        idsOf(s.company, QStringLiteral("Zasoby"), QStringLiteral("SELECT ID FROM Zasoby WHERE Sklad = :ID"), sheetId)
        + idsOf(s.company, QStringLiteral("Skupiny"), QStringLiteral("SELECT ID FROM Skupiny WHERE Sklad = :ID"), sheetId);
    if (lockedForDelete(s, records))
        return false;
    // Items and groups go before the sheet that owns them.
    return deleteAll(s, {{QStringLiteral("DELETE FROM Zasoby WHERE Sklad = :ID"), id},
                         {QStringLiteral("DELETE FROM Skupiny WHERE Sklad = :ID"), id},
                         {QStringLiteral("DELETE FROM Sklady WHERE ID = :ID"), id}});
}

// Same steps as deleteSheet, except that the basic group is refused. That refusal comes after the
// lock test, so a locked basic group gets the lock notice instead.
bool deleteGroup(Session &s, qint64 groupId)
{
    if (!checkRight(s, Module::Cenik, Access::Delete))
        return false;
    if (!s.prompter.question(QStringLiteral(
            "Varování: mazání CELÉ SKUPINY!\n\nVyjmutí skupiny je nevratná operace, opravdu chcete pokračovat ? "
            "Budou smazány všechny položky ve skupině!")))
        return false;
    const QVariantMap id{{QStringLiteral("ID"), groupId}};
    QSqlQuery q = s.company.query(QStringLiteral("SELECT Nazev, Zakladni FROM Skupiny WHERE ID = :ID"), id);
    if (!q.next()) {
        s.prompter.warning(kVanishedText);
        return false;
    }
    const QString name = q.value(0).toString();
    const bool basic = q.value(1).toBool();
    // Name and flag are copied and the query closed before the lock tests and deletions.
    q.finish();
    if (lockedForDelete(s, QStringLiteral("Skupiny"), groupId))
        return false;
    if (basic) {
        s.prompter.warning(QStringLiteral("Skupinu %1 nelze mazat.").arg(name));
        return false;
    }
    ProgressScope working(s.progress, QStringLiteral("Mazání skupiny\nprosím čekejte..."));
    // Only the items need their locks tested here; the group's own lock was tested above.
    if (lockedForDelete(s, idsOf(s.company, QStringLiteral("Zasoby"),
                                 QStringLiteral("SELECT ID FROM Zasoby WHERE Skupina = :ID"), groupId)))
        return false;
    return deleteAll(s, {{QStringLiteral("DELETE FROM Zasoby WHERE Skupina = :ID"), id},
                         {QStringLiteral("DELETE FROM Skupiny WHERE ID = :ID"), id}});
}

// Empty input gives the empty text rather than "__".
QString joinIdentifiers(const QStringList &codes)
{
    if (codes.isEmpty())
        return {};
    return QLatin1Char('_') + codes.join(QLatin1Char('_')) + QLatin1Char('_');
}

// Worked example: "_A_B_" gives A (underscores at 0 and 2), then B (2 and 4), and the search stops
// at the last underscore. "_A__B_" gives only A, because the underscores at 2 and 3 are adjacent.
QStringList splitIdentifiers(const QString &identif)
{
    // Text before the first and after the last underscore is no code; two underscores in a row end
    // the list.
    QStringList codes;
    qsizetype start = identif.indexOf(QLatin1Char('_'));
    while (start >= 0) {
        const qsizetype end = identif.indexOf(QLatin1Char('_'), start + 1);
        if (end < 0 || end == start + 1)
            break;
        codes << identif.mid(start + 1, end - start - 1);
        start = end;
    }
    return codes;
}

// Built once on first call; entry 0, with an empty code, is the fallback for availabilityIndex.
const QList<Availability> &availabilities()
{
    static const QList<Availability> list = {
        {QString(), QStringLiteral("<neuvedeno>")},
        {QStringLiteral("S"), QStringLiteral("S - skladem")},
        {QStringLiteral("O"), QStringLiteral("O - na objednávku")},
        {QStringLiteral("N"), QStringLiteral("N - dočasně nedostupné")},
        {QStringLiteral("P"), QStringLiteral("P - doprodej")},
        {QStringLiteral("X"), QStringLiteral("X - vyřazeno")},
    };
    return list;
}

// Upper-casing lets a stored "o" find "O" at index 2. The search starts at 1, and any code not in
// the list, the empty one too, gives 0.
int availabilityIndex(const QString &stored)
{
    const QString code = stored.toUpper();
    const QList<Availability> &list = availabilities();
    for (int i = 1; i < list.size(); ++i)
        if (list[i].code == code)
            return i;
    return 0;
}

} // namespace pricelist
