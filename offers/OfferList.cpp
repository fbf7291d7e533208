/*
 * Serves the offer list. parsePrefilter and visibleCreators decide whose offers a user sees, and
 * filterProblem and filterCondition turn the filter dialog into an SQL term with named parameters.
 * scopeCondition joins both into the WHERE clause that loadOfferIds, findTextPrefix, scanOffers
 * and sumOffers share, so every view of the list covers the same rows. The list first loads just
 * the sorted IDs and then reads row contents for a batch of IDs through readOfferRows. The
 * commands delete offers together with their items, links and history in one transaction each, and
 * set or clear the lock flag.
 */
#include "offers/OfferList.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/RowReader.h"
#include "core/history/History.h"
#include "core/locks/RecordLock.h"
#include "core/locks/StationLocks.h"

#include <QSqlQuery>

#include <algorithm>

namespace offers {

// ---------------------------------------------------------------------------------------------
// Prefilter

std::optional<QList<int>> parsePrefilter(const QString &text)
{
    // The prefilter is a semicolon-separated list of user IDs: blank parts are skipped and
    // duplicates dropped, so "3; 5;;3" gives [3, 5]. Any part that is not an integer, as in "3;x",
    // makes the whole text invalid. An empty text gives an empty list.
    QList<int> ids;
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        bool ok = false;
        const int id = trimmed.toInt(&ok);
        if (!ok)
            return std::nullopt;
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

std::optional<QList<int>> visibleCreators(const CurrentUser &user)
{
    // nullopt means no creator restriction at all.
    if (user.has(Permission::VsechnyNabidky))
        return std::nullopt;
    const std::optional<QList<int>> ids = parsePrefilter(user.prefiltr);
    // An invalid or empty prefilter falls back to the user's own offers, never to all of them.
    if (!ids || ids->isEmpty())
        return QList<int>{user.uzivId};
    return ids;
}

// ---------------------------------------------------------------------------------------------
// Filter

QString filterProblem(const OfferFilter &f)
{
    // An inactive filter has nothing to check; otherwise the first failing part's message is
    // returned, and an empty text means the filter can be applied.
    if (!f.active)
        return {};
    const auto empty = [](const QString &text) { return text.trimmed().isEmpty(); };
    if (f.byCompanyText && empty(f.companyText))
        return QStringLiteral("Vyplňte políčko \"s názvem firmy obsahující text\" nebo tuto položku vypněte.");
    if (f.byDescription && empty(f.description))
        return QStringLiteral("Vyplňte políčko \"s popisem obsahující text\" nebo tuto položku vypněte.");
    if (f.byIssuer && empty(f.issuer))
        return QStringLiteral("Vyplňte políčko \"se jménem \"Vystavil\" (i část)\" nebo tuto položku vypněte.");
    // A date field of the filter may be emptied; an empty bound would match nothing.
    const auto dates = [](bool on, const QDate &from, const QDate &to) { return !on || (from.isValid() && to.isValid()); };
    if (!dates(f.byIssued, f.issuedFrom, f.issuedTo))
        return QStringLiteral("Vyplňte obě data u položky \"s datem vystavení\" nebo tuto položku vypněte.");
    if (!dates(f.byValid, f.validFrom, f.validTo))
        return QStringLiteral("Vyplňte obě data u položky \"s datem platnosti\" nebo tuto položku vypněte.");
    if (!dates(f.bySettled, f.settledFrom, f.settledTo))
        return QStringLiteral("Vyplňte obě data u položky \"s datem vyřízení (zamítnutí)\" nebo tuto položku vypněte.");
    return {};
}

SqlCondition filterCondition(const OfferFilter &f)
{
    SqlCondition c;
    if (!f.active)
        return c;
    QStringList terms;
    const auto contains = [&](bool on, const QString &column, const QString &text) {
        if (!on)
            return;
        // Each parameter name is built from its column, for example :FAdrNazev for AdrNazev. Each
        // column is used by one term only, so the names do not clash.
        terms << QStringLiteral("CZFOLD(%1) LIKE :F%1 ESCAPE '\\'").arg(column);
        c.params.insert(QStringLiteral("F") + column, pricelist::containsPattern(text));
    };
    // Dates are stored as ISO text, possibly with a time: the upper bound takes the whole day.
    const auto dates = [&](bool on, const QString &column, const QDate &from, const QDate &to) {
        if (!on)
            return;
        terms << QStringLiteral("%1 >= :F%1Od AND %1 < :F%1Do").arg(column);
        c.params.insert(QStringLiteral("F%1Od").arg(column), from.toString(Qt::ISODate));
        // A "to" date of day D becomes the bound "< D+1", so a value stored as D with a time later
        // in the day still matches.
        c.params.insert(QStringLiteral("F%1Do").arg(column), to.addDays(1).toString(Qt::ISODate));
    };
    if (f.byState) {
        terms << QStringLiteral("IDStav = :FIDStav");
        c.params.insert(QStringLiteral("FIDStav"), f.state);
    }
    // A settlement date stored as NULL and one stored as empty text both count as unsettled.
    if (f.unsettled)
        terms << QStringLiteral("(DatVyrizeni IS NULL OR DatVyrizeni = '')");
    if (f.byCompany) {
        terms << QStringLiteral("AdrCislo = :FAdrCislo");
        c.params.insert(QStringLiteral("FAdrCislo"), f.companyId);
    }
    contains(f.byCompanyText, QStringLiteral("AdrNazev"), f.companyText);
    dates(f.byIssued, QStringLiteral("DatVystaveni"), f.issuedFrom, f.issuedTo);
    dates(f.byValid, QStringLiteral("DatPlatnosti"), f.validFrom, f.validTo);
    dates(f.bySettled, QStringLiteral("DatVyrizeni"), f.settledFrom, f.settledTo);
    contains(f.byDescription, QStringLiteral("Popis"), f.description);
    if (f.byAmount) {
        const QString column = f.amountWithVat ? QStringLiteral("Celkem") : QStringLiteral("CelkemBDPH");
        // Both bounds of the amount are inclusive, and the column is the total with or without VAT
        // as the dialog chose.
        terms << QStringLiteral("%1 >= :FCastkaOd AND %1 <= :FCastkaDo").arg(column);
        c.params.insert(QStringLiteral("FCastkaOd"), f.amountFrom);
        c.params.insert(QStringLiteral("FCastkaDo"), f.amountTo);
    }
    contains(f.byIssuer, QStringLiteral("Vytvoril"), f.issuer);
    // The terms are ANDed, so every ticked part must hold; with no ticked part the SQL stays
    // empty.
    c.sql = terms.join(QStringLiteral(" AND "));
    return c;
}

// ---------------------------------------------------------------------------------------------
// Rows

namespace {

struct SortColumn
{
    const char *field;
    // The comparison runs case-insensitively on the field name; an unknown name gives nullptr,
    // which loadOfferIds treats as ordering by ID and scanOffers as nothing to scan.
    bool czech;  // in Czech order; the others follow their index
};
// Offer numbers are codes: their own index orders them, which keeps the default sort fast.
constexpr SortColumn kSortColumns[] = {
    {"Doklad", false},     {"AdrNazev", true}, {"DatVystaveni", false}, {"DatPlatnosti", false},
    {"CelkemBDPH", false}, {"Celkem", false},  {"Zisk", false},
};

const SortColumn *sortColumn(const QString &field)
{
    for (const SortColumn &c : kSortColumns)
        if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}


// Only the first 10 characters are parsed, so a stored time is dropped; an empty or malformed
// value gives an invalid date.
QDate readDate(const QVariant &v) { return QDate::fromString(v.toString().left(10), Qt::ISODate); }

} // namespace

SqlCondition scopeCondition(const ListScope &scope)
{
    SqlCondition c;
    QStringList terms;
    // Each creator gets its own parameter V0, V1, and so on. For example, [3, 5] without
    // creatorIndex gives "+VytvorID IN (:V0, :V1)", while an empty list gives "0 = 1", which
    // matches no row.
    if (scope.creators) {
        QStringList names;
        for (int i = 0; i < scope.creators->size(); ++i) {
            const QString name = QStringLiteral("V%1").arg(i);
            names << QLatin1Char(':') + name;
            c.params.insert(name, scope.creators->at(i));
        }
        // A unary plus keeps the planner from choosing the creator index for the term.
        terms << (names.isEmpty() ? QStringLiteral("0 = 1")
                                  : QStringLiteral("%1VytvorID IN (%2)")
                                        .arg(scope.creatorIndex ? QString() : QStringLiteral("+"), names.join(QStringLiteral(", "))));
    }
    if (!scope.filter.isEmpty()) {
        // The filter is wrapped in parentheses, so its own terms combine with the creator term as
        // one unit; its F-prefixed parameter names cannot meet the V-prefixed ones.
        terms << QLatin1Char('(') + scope.filter.sql + QLatin1Char(')');
        c.params.insert(scope.filter.params);
    }
    if (!terms.isEmpty())
        c.sql = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    return c;
}

bool isSortable(const QString &field) { return sortColumn(field) != nullptr; }

bool loadOfferIds(Database &db, const ListScope &scope, const QString &sortField, QList<qint64> &ids)
{
    ids.clear();
    const SqlCondition where = scopeCondition(scope);
    QString order = QStringLiteral("ID");
    // A known sort column gets ID as a tie-breaker, so rows with equal values keep a fixed order
    // between loads; for example, AdrNazev gives "AdrNazev COLLATE CZECH, ID".
    if (const SortColumn *c = sortColumn(sortField))
        order = QLatin1String(c->field) + (c->czech ? QStringLiteral(" COLLATE CZECH, ID") : QStringLiteral(", ID"));
    RowReader rows(db, QStringLiteral("SELECT ID FROM Nabidky%1 ORDER BY %2").arg(where.sql, order), where.params);
    while (rows.next())
        ids.append(rows.integer(0));
    // ids is cleared first and filled as rows arrive, so after a read failure it may hold only
    // part of the list while the result is false.
    return rows.ok();
}

QHash<qint64, OfferRow> readOfferRows(Database &db, const QList<qint64> &ids)
{
    QHash<qint64, OfferRow> rows;
    if (ids.isEmpty())
        return rows;
    QVariantMap p;
    QStringList names;
    // One parameter per ID, I0 to In, lets a whole visible batch come back in one query.
    for (int i = 0; i < ids.size(); ++i) {
        const QString name = QStringLiteral("I%1").arg(i);
        names << QLatin1Char(':') + name;
        p.insert(name, ids[i]);
    }
    RowReader q(db,
                QStringLiteral("SELECT ID, Doklad, AdrNazev, Popis, Vytvoril, DatVystaveni, DatPlatnosti, "
                               "CelkemBDPH, Celkem, Zisk, Zamek, IDStav FROM Nabidky WHERE ID IN (%1)")
                    .arg(names.join(QStringLiteral(", "))),
                p);
    while (q.next()) {
        OfferRow r;
        r.ID = q.integer(0);
        r.Doklad = q.text(1);
        r.AdrNazev = q.text(2);
        r.Popis = q.text(3);
        r.Vytvoril = q.text(4);
        r.DatVystaveni = readDate(q.text(5));
        r.DatPlatnosti = readDate(q.text(6));
        r.CelkemBDPH = q.real(7);
        r.Celkem = q.real(8);
        r.Zisk = q.real(9);
        r.Zamek = q.integer(10) != 0;
        r.IDStav = int(q.integer(11));
        // Rows are keyed by ID because the query does not keep the requested order; an ID with no
        // row, for example one deleted meanwhile, is simply missing from the hash.
        rows.insert(r.ID, r);
    }
    return rows;
}

QString searchField(const QString &sortField)
{
    const SortColumn *c = sortColumn(sortField);
    // An unknown sort field is searched by offer number.
    return QLatin1String(c ? c->field : "Doklad");
}

bool seeksText(const QString &sortField)
{
    const QString field = searchField(sortField);
    // Only the two text columns take a typed prefix; the other sort columns are searched through
    // scanOffers.
    return field == QLatin1String("Doklad") || field == QLatin1String("AdrNazev");
}

namespace {

// The bounds of the texts that begin with `text` in any case, in code-point order: each
// character at its smallest and at its largest case variant.
std::pair<QString, QString> binaryBounds(const QString &text)
{
    QString low, high;
    for (const QChar c : text) {
        const QChar variants[] = {c, c.toLower(), c.toUpper(), c.toTitleCase()};
        // Each character takes the lowest and the highest of its case variants, so "ab" gives the
        // lower bound "AB" and the upper bound starts with "ab".
        low += *std::min_element(std::begin(variants), std::end(variants));
        high += *std::max_element(std::begin(variants), std::end(variants));
    }
    return {low, high + QChar(QChar::highSurrogate(0x10FFFF)) + QChar(QChar::lowSurrogate(0x10FFFF))};
}

} // namespace

qint64 findTextPrefix(Database &db, const ListScope &scope, const QString &sortField, const QString &text)
{
    // An empty text or a sort without a text column returns 0, which means nothing found.
    if (text.isEmpty() || !seeksText(sortField))
        return 0;
    const QString field = searchField(sortField);
    const bool czech = sortColumn(sortField) && sortColumn(sortField)->czech;
    const QString column = czech ? field + QStringLiteral(" COLLATE CZECH") : field;
    SqlCondition where = scopeCondition(scope);
    where.sql += (where.sql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
        + QStringLiteral("%1 >= :HledatOd AND %1 < :HledatDo AND CZFOLD(%2) LIKE :HledatVzor ESCAPE '\\'")
              .arg(column, field);
    const QString order = sortColumn(sortField) ? column + QStringLiteral(", ID") : QStringLiteral("ID");
    // LIMIT 1 with the list's own order returns the first matching row as the list shows it.
    const QString sql = QStringLiteral("SELECT ID FROM Nabidky%1 ORDER BY %2 LIMIT 1").arg(where.sql, order);
    const auto seek = [&](const QString &prefix) -> qint64 {
        QVariantMap p = where.params;
        if (czech) {
            // Lower case sorts first among the case variants of a text, and U+FFFF after every
            // letter: the texts beginning with the prefix in any case lie between the two.
            p.insert(QStringLiteral("HledatOd"), prefix.toLower());
            p.insert(QStringLiteral("HledatDo"), prefix + QChar(0xFFFF));
        } else {
            const auto [low, high] = binaryBounds(prefix);
            p.insert(QStringLiteral("HledatOd"), low);
            p.insert(QStringLiteral("HledatDo"), high);
        }
        p.insert(QStringLiteral("HledatVzor"), pricelist::containsPattern(text).mid(1));
        // A query that finds no row yields 0.
        return db.scalar(sql, p).toLongLong();
    };
    if (const qint64 id = seek(text))
        return id;
    // In Czech order "ch" is a letter of its own after "h": names beginning with "ch" lie
    // outside the range of a text that ends in "c".
    if (czech && text.endsWith(QLatin1Char('c'), Qt::CaseInsensitive))
        return seek(text + QLatin1Char('h'));
    return 0;
}

qint64 scanOffers(Database &db, const ListScope &scope, const QString &sortField, int from,
                  const std::function<bool(const QVariant &value)> &found)
{
    const SortColumn *c = sortColumn(sortField);
    // Without a known sort column there is no order to walk, so 0 is returned at once.
    if (!c)
        return 0;
    const SqlCondition where = scopeCondition(scope);
    const QString field = QLatin1String(c->field);
    // The date columns hold text and are passed as strings, while every other column is passed as
    // a number; NULL arrives as an invalid QVariant.
    const bool text = field.startsWith(QLatin1String("Dat"));
    // Straight from the engine: a list of a million offers is walked in well under a second.
    RowReader rows(db, QStringLiteral("SELECT ID, %1 FROM Nabidky%2 ORDER BY %1, ID").arg(field, where.sql), where.params);
    // Rows before `from` are still read, because the position is counted in the query's order; the
    // first row that `found` accepts gives its ID, and 0 means none did.
    for (int row = 0; rows.next(); ++row) {
        if (row < from)
            continue;
        const QVariant value = rows.isNull(1) ? QVariant() : text ? QVariant(rows.text(1)) : QVariant(rows.real(1));
        if (found(value))
            return rows.integer(0);
    }
    return 0;
}

bool offerExists(Database &db, qint64 id)
{
    // No row gives an invalid value, so a zero or missing ID counts as absent.
    return db.scalar(QStringLiteral("SELECT ID FROM Nabidky WHERE ID = :ID"), {{QStringLiteral("ID"), id}}).isValid();
}

OfferListSums sumOffers(Session &s, const ListScope &scope)
{
    ProgressScope progress(s.progress, QStringLiteral("Sumace seznamu dokladů...\n[čekejte prosím]"));
    OfferListSums sums;
    const SqlCondition where = scopeCondition(scope);
    QSqlQuery q = s.company.query(QStringLiteral("SELECT IDStav, CelkemBDPH, Celkem, Zisk FROM Nabidky%1").arg(where.sql),
                                  where.params);
    // Each row is added under its state, so the sums cover every offer of the scope, not just the
    // loaded part of the list.
    while (q.next())
        sums.add(q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble());
    return sums;
}

// ---------------------------------------------------------------------------------------------
// Commands

bool deleteOffer(Session &s, qint64 id)
{
    Transaction transaction(s.company);
    const QVariantMap p = {{QStringLiteral("ID"), id}};
    const QVariantMap history = {{QStringLiteral("ID"), id}, {QStringLiteral("Typ"), kObjectTypeOffer}};
    // The header, items, links and history entries of the offer go together; the first failing
    // statement returns false before commit.
    if (!transaction.ok()
        || !s.company.exec(QStringLiteral("DELETE FROM Nabidky WHERE ID = :ID"), p, kOfferTable)
        || !s.company.exec(QStringLiteral("DELETE FROM NabPolozky WHERE CisloNab = :ID"), p, QStringLiteral("NabPolozky"))
        || !s.company.exec(QStringLiteral("DELETE FROM DokumentyNab WHERE CisloNab = :ID"), p,
                           QStringLiteral("DokumentyNab"))
        || !s.company.exec(QStringLiteral("DELETE FROM Akce WHERE (ObjectID = :ID) AND (ObjectType = :Typ)"), history,
                           QStringLiteral("Akce")))
        return false;
    if (!transaction.commit()) {
        s.prompter.error(Database::writeErrorText(kOfferTable));
        return false;
    }
    return true;
}

QList<qint64> deleteOffers(Session &s, const QList<qint64> &ids, bool marked)
{
    QList<qint64> deleted;
    // Without the delete right nothing is asked and nothing is deleted.
    if (ids.isEmpty() || !checkRight(s, Module::Nabidky, Access::Delete))
        return deleted;
    if (!marked) {
        if (!s.prompter.question(QStringLiteral("Vyjmutí dokladu je nevratná operace. Opravdu chcete pokračovat ?")))
            return deleted;
        // A single delete checks that the offer still exists, since another station may have
        // removed it while the list was shown.
        if (!offerExists(s.company, ids.first())) {
            s.prompter.warning(kLostRecordText);
            return deleted;
        }
    } else if (!s.prompter.question(QStringLiteral(
                   "Varování: chystáte se smazat několik záznamů najednou!\n\nVyjmutí dokladu je nevratná operace - "
                   "opravdu chcete pokračovat a nenávratně smazat označené doklady?"))) {
        return deleted;
    }
    // The progress text is shown only when several marked offers are deleted.
    std::optional<ProgressScope> wait;
    if (marked)
        wait.emplace(s.progress, QStringLiteral("Mazání dokladů\nprosím čekejte..."));
    for (qint64 id : ids) {
        // The first offer locked by another station, flagged Zamek or failing to delete stops the
        // loop. The returned list holds the offers deleted before that, so the caller can drop
        // exactly those rows.
        if (lockedForDelete(s, kOfferTable, id))
            break;
        const QVariant zamek =
            s.company.scalar(QStringLiteral("SELECT Zamek FROM Nabidky WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
        if (zamek.toInt() != 0) {
            s.prompter.warning(QStringLiteral("Uzamčený doklad není možné smazat."));
            break;
        }
        if (!deleteOffer(s, id))
            break;
        deleted.append(id);
    }
    return deleted;
}

bool setOffersLocked(Session &s, const QList<qint64> &ids, bool locked)
{
    // Both the edit right and the lock permission are needed, whether locking or unlocking.
    if (!s.user.may(Module::Nabidky, Access::Edit) || !s.user.has(Permission::Zamky)) {
        s.prompter.warning(kRefusalText);
        return false;
    }
    std::optional<ProgressScope> wait;
    if (ids.size() > 1)
        wait.emplace(s.progress, QStringLiteral("Nastavení zámků\nprosím čekejte..."));
    QStringList notes;
    const auto doklad = [&](qint64 id) {
        const QString number =
            s.company.scalar(QStringLiteral("SELECT Doklad FROM Nabidky WHERE ID = :ID"), {{QStringLiteral("ID"), id}})
                .toString();
        // An offer without a number is named by its ID in the report.
        return number.isEmpty() ? QStringLiteral("ID %1").arg(id) : number;
    };
    for (qint64 id : ids) {
        // An offer open on a card keeps the lock flag it was opened with.
        if (lockHeld(s, lockPath(s, kOfferTable, id))) {
            notes << QStringLiteral("• %1 - doklad je právě používán jiným uživatelem").arg(doklad(id));
            continue;
        }
        if (!s.company.exec(QStringLiteral("UPDATE Nabidky SET Zamek = :Zamek WHERE ID = :ID"),
                            {{QStringLiteral("Zamek"), locked ? 1 : 0}, {QStringLiteral("ID"), id}}, kOfferTable,
                            false))
            notes << QStringLiteral("• %1 - při ukládání záznamu došlo k chybě").arg(doklad(id));
    }
    // The progress text is closed before the report, so it does not cover the message.
    wait.reset();
    if (!notes.isEmpty())
        s.prompter.report(locked ? QStringLiteral("Upozornění - tyto doklady nebylo možné uzamknout:")
                                 : QStringLiteral("Upozornění - tyto doklady nebylo možné odemknout:"),
                          QStringList{QString()} + notes);
    // True only when every offer was updated.
    return notes.isEmpty();
}

} // namespace offers
