/*
 * Reads, saves and reorders the price-list sheets (Sklady) and their groups (Skupiny), and moves,
 * copies or deletes items (Zasoby) and groups in bulk. The bulk runs write inside one Transaction,
 * in chunks of kChunk rows or one group at a time. After each step they report to an optional
 * progress callback, which can stop the run. A run that stops early still commits the steps
 * already done. prepareRecordCard checks rights, existence and the record lock before a card
 * opens. List positions are kept as two text memos in the user settings and parsed back from them.
 */
#include "pricelist/SheetsAndGroups.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/locks/RecordLock.h"
#include "core/settings/Settings.h"
#include "core/users/Rights.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace pricelist {

namespace {

// Rows written by one statement when many move or go.
constexpr int kChunk = 100;

// Tables whose cards open through prepareRecordCard; names for SQL come only from here.
const QStringList &cardTables()
{
    static const QStringList t = {kSheetTable, kGroupsTable, QStringLiteral("Zasoby"), QStringLiteral("SezIdentif")};
    return t;
}

// The value indexes follow the column order of kGroupColumns, so the two must change together.
Group readGroup(const QSqlQuery &q)
{
    return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toBool(), q.value(5).toString()};
}

const QString kGroupColumns = QStringLiteral("ID, Sklad, Nazev, Kod, Zakladni, RepID");

// "ID IN (:I0, :I1, …)" over a chunk of ids, with its parameters.
QString inList(const QList<qint64> &ids, qsizetype from, qsizetype count, QVariantMap &params)
{
    // Parameter names start again at I0 for each call, so each chunk needs its own params map or
    // one where earlier names may be overwritten. For example, 250 ids give chunks of 100, 100 and
    // 50, each bound as :I0 to :I99 at most.
    QStringList names;
    for (qsizetype i = 0; i < count; ++i) {
        const QString name = QStringLiteral("I%1").arg(i);
        names << QLatin1Char(':') + name;
        params.insert(name, ids[from + i]);
    }
    return QStringLiteral("ID IN (%1)").arg(names.join(QStringLiteral(", ")));
}

// The columns a copy of an item takes over; Sklad, Skupina and RepID are the copy's own.
const QString kItemCopyColumns = QStringLiteral(
    "Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, PrCenaBDPH, PrCenaSDPH, SDPH, SazbaDPH, Zaok, "
    "Prepocitat, TypHodnoty, Marze, Rabat, CenSkupina, CenHlad1, PrCenaSDPH1, PrCenaBDPH1, SDPH1, CenHlad2, "
    "PrCenaSDPH2, PrCenaBDPH2, SDPH2, CenHlad3, PrCenaSDPH3, PrCenaBDPH3, SDPH3, Nakladova, Chyba, Znacka, Identif, "
    "Dostupnost, Obrazek");

bool copyItem(Database &db, qint64 id, qint64 sheet, qint64 group, qint64 *newId = nullptr)
{
    // The copy gets the target sheet and group and a fresh RepID, and takes every other value from
    // the source row through INSERT … SELECT.
    if (!db.exec(QStringLiteral("INSERT INTO Zasoby (Sklad, Skupina, %1, RepID) SELECT :Sklad, :Skupina, %1, :RepID "
                                "FROM Zasoby WHERE ID = :ID")
                     .arg(kItemCopyColumns),
                 {{QStringLiteral("Sklad"), sheet},
                  {QStringLiteral("Skupina"), group},
                  {QStringLiteral("RepID"), Database::newGuid()},
                  {QStringLiteral("ID"), id}},
                 QStringLiteral("Zasoby")))
        return false;
    if (newId)
        *newId = db.lastInsertId();
    return true;
}

// Ordered by ID, so copies of a group's items are made in the order the items were created.
QList<qint64> itemsOfGroup(Database &db, qint64 group)
{
    QList<qint64> ids;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID FROM Zasoby WHERE Skupina = :ID ORDER BY ID"), {{QStringLiteral("ID"), group}});
    while (q.next())
        ids.append(q.value(0).toLongLong());
    return ids;
}

// Commits only when every statement succeeded. A commit failure shows the write error and turns
// the result into a failure.
bool finish(Session &s, Transaction &t, RunResult &r)
{
    if (!r.ok)
        return false;
    if (!t.commit()) {
        s.prompter.error(Database::writeErrorText());
        r.ok = false;
        return false;
    }
    return true;
}

// Items moved or copied into a group, chunk by chunk.
RunResult itemsInto(Session &s, const QList<qint64> &ids, qint64 group, bool copy, const RunProgress &progress)
{
    RunResult r;
    Database &db = s.company;
    // The target is loaded once, because a move has to write its Sklad along with Skupina, so an
    // item always ends up on the sheet of its group.
    const std::optional<Group> target = loadGroup(db, group);
    if (!target) {
        s.prompter.warning(kVanishedText);
        r.ok = false;
        return r;
    }
    Transaction t(db);
    // The loop condition also stops at the first failed statement. In copy mode, the inner loop
    // does the same within a chunk.
    for (qsizetype from = 0; from < ids.size() && r.ok; from += kChunk) {
        const qsizetype count = qMin<qsizetype>(kChunk, ids.size() - from);
        if (copy) {
            for (qsizetype i = from; i < from + count && r.ok; ++i) {
                qint64 id = 0;
                r.ok = copyItem(db, ids[i], target->Sklad, group, &id);
                // An id is appended even when the copy failed. newIds then ends with the 0 from
                // the failed row.
                r.newIds.append(id);
            }
        } else {
            QVariantMap p{{QStringLiteral("Skupina"), group}, {QStringLiteral("Sklad"), target->Sklad}};
            const QString in = inList(ids, from, count, p);
            r.ok = db.exec(QStringLiteral("UPDATE Zasoby SET Skupina = :Skupina, Sklad = :Sklad WHERE ") + in, p,
                           QStringLiteral("Zasoby"));
        }
        if (!r.ok)
            break;
        r.done += count;
        // Progress is counted in whole chunks. Returning false ends the run, and the chunks
        // already written are still committed by finish.
        if (progress && !progress(r.done, ids.size())) {
            // Stopping after the last chunk is not recorded as stopped, because everything was
            // already written.
            r.stopped = r.done < ids.size();
            break;
        }
    }
    finish(s, t, r);
    return r;
}

RunResult groupsInto(Session &s, const QList<qint64> &ids, qint64 sheet, bool copy, const RunProgress &progress)
{
    RunResult r;
    Database &db = s.company;
    Transaction t(db);
    // Progress here counts groups, not items.
    for (qint64 id : ids) {
        const std::optional<Group> g = loadGroup(db, id);
        // A basic group is neither moved nor copied, but it still counts as done. An id whose
        // group no longer exists matches no branch and also just counts as done.
        if (g && g->Zakladni) {
            r.basicGroupSkipped = true;
        } else if (g && copy) {
            r.ok = db.exec(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni, RepID) "
                                          "VALUES (:Sklad, :Nazev, :Kod, :Zakladni, :RepID)"),
                           {{QStringLiteral("Sklad"), sheet},
                            {QStringLiteral("Nazev"), g->Nazev},
                            {QStringLiteral("Kod"), g->Kod},
                            {QStringLiteral("Zakladni"), 0},
                            {QStringLiteral("RepID"), Database::newGuid()}},
                           kGroupsTable);
            // When the group insert fails, newGroup stays 0 and the item loop breaks before
            // copying anything.
            const qint64 newGroup = r.ok ? db.lastInsertId() : 0;
            if (r.ok)
                r.newIds.append(newGroup);
            for (qint64 item : itemsOfGroup(db, id)) {
                if (!r.ok)
                    break;
                r.ok = copyItem(db, item, sheet, newGroup);
            }
        } else if (g) {
            const QVariantMap p{{QStringLiteral("Sklad"), sheet}, {QStringLiteral("ID"), id}};
            // The group's items are moved to the new sheet first and the group row second. Both
            // statements share the same two parameters.
            r.ok = db.exec(QStringLiteral("UPDATE Zasoby SET Sklad = :Sklad WHERE Skupina = :ID"), p, QStringLiteral("Zasoby"))
                   && db.exec(QStringLiteral("UPDATE Skupiny SET Sklad = :Sklad WHERE ID = :ID"), p, kGroupsTable);
        }
        if (!r.ok)
            break;
        ++r.done;
        if (progress && !progress(r.done, ids.size())) {
            r.stopped = r.done < ids.size();
            break;
        }
    }
    finish(s, t, r);
    return r;
}

} // namespace

QList<Sheet> loadSheets(Database &db)
{
    QList<Sheet> out;
    // Poradi gives the user's order. ID breaks ties when two sheets carry the same number.
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Nazev, Poradi, RepID FROM Sklady ORDER BY Poradi, ID"));
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString()});
    return out;
}

std::optional<Group> loadGroup(Database &db, qint64 id)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM Skupiny WHERE ID = :ID").arg(kGroupColumns), {{QStringLiteral("ID"), id}});
    if (!q.next())
        return std::nullopt;
    return readGroup(q);
}

QList<Group> loadGroups(Database &db, qint64 sheet)
{
    QList<Group> out;
    // The groups are sorted by name with the CZECH collation, and ID decides among equal names.
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM Skupiny WHERE Sklad = :Sklad ORDER BY Nazev COLLATE CZECH, ID").arg(kGroupColumns),
                           {{QStringLiteral("Sklad"), sheet}});
    while (q.next())
        out.append(readGroup(q));
    return out;
}

bool prepareRecordCard(Session &s, const QString &table, qint64 id, bool &readOnly, RecordLock &lock)
{
    Q_ASSERT(cardTables().contains(table));
    // The check also runs in release builds, where the assert is gone, because the table name is
    // put into the SQL text.
    if (!cardTables().contains(table) || !checkRight(s, Module::Cenik, Access::Open))
        return false;
    const auto exists = [&] {
        if (s.company.scalar(QStringLiteral("SELECT ID FROM %1 WHERE ID = :ID").arg(table), {{QStringLiteral("ID"), id}}).isValid())
            return true;
        s.prompter.warning(kVanishedText);
        return false;
    };
    // A read-only user gets no lock. The card opens after an existence check and the read-only
    // notice.
    readOnly = s.user.readOnly(Module::Cenik);
    if (readOnly) {
        if (!exists())
            return false;
        s.prompter.information(kReadOnlyText);
        return true;
    }
    // The lock before the record is looked at: once held, nobody deletes the record under the card.
    lock = RecordLock::forCard(s, table, id, readOnly);
    if (!lock)
        return false;
    // The record may have gone before the lock was taken. The lock is then released so a failed
    // open holds nothing.
    if (!exists()) {
        lock.release();
        return false;
    }
    return true;
}

SaveResult saveSheet(Session &s, Sheet &sheet)
{
    // The name is cut to the column width before the emptiness check. A name of only spaces is
    // refused.
    sheet.Nazev = sheet.Nazev.left(kSheetNameWidth);
    if (sheet.Nazev.trimmed().isEmpty()) {
        s.prompter.warning(QStringLiteral("Musíte zadat název listu."));
        return SaveResult::KeepOpen;
    }
    // A sheet without a positive ID is new and is created through createSheet. An id of 0 from it
    // keeps the card open.
    if (sheet.ID <= 0) {
        const qint64 id = createSheet(s, sheet.Nazev);
        if (!id)
            return SaveResult::KeepOpen;
        sheet.ID = id;
        return SaveResult::Saved;
    }
    QSqlQuery q = s.company.prepare(QStringLiteral("UPDATE Sklady SET Nazev = :Nazev, RepID = :RepID WHERE ID = :ID"));
    q.bindValue(QStringLiteral(":Nazev"), sheet.Nazev);
    q.bindValue(QStringLiteral(":RepID"), sheet.RepID);
    q.bindValue(QStringLiteral(":ID"), sheet.ID);
    if (!s.company.execPrepared(q)) {
        s.prompter.error(Database::writeErrorText());
        return SaveResult::KeepOpen;
    }
    if (q.numRowsAffected() < 1) {  // deleted by another station meanwhile
        s.prompter.warning(kRowDeletedText);
        return SaveResult::KeepOpen;
    }
    return SaveResult::Saved;
}

bool moveSheet(Session &s, qint64 id, int step)
{
    const QList<Sheet> sheets = loadSheets(s.company);
    const auto it = std::find_if(sheets.begin(), sheets.end(), [&](const Sheet &x) { return x.ID == id; });
    if (it == sheets.end()) {
        s.prompter.warning(kVanishedText);
        return false;
    }
    const qsizetype from = it - sheets.begin();
    const qsizetype to = from + step;
    // A step past either end does nothing and shows no message.
    if (to < 0 || to >= sheets.size())
        return false;
    Transaction t(s.company);
    QSqlQuery q = s.company.prepare(QStringLiteral("UPDATE Sklady SET Poradi = :Poradi WHERE ID = :ID"));
    const auto number = [&](qint64 sheet, qsizetype place) {
        q.bindValue(QStringLiteral(":Poradi"), int(place + 1));
        q.bindValue(QStringLiteral(":ID"), sheet);
        return s.company.execPrepared(q);
    };
    // Every sheet is renumbered 1..n, with only the two places swapped. This also repairs gaps or
    // duplicates in Poradi. For example, with four sheets, from 1 and step -1, sheet 1 gets Poradi
    // 1, sheet 0 gets Poradi 2, and the rest get 3 and 4.
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const qsizetype place = i == from ? to : i == to ? from : i;
        if (!number(sheets[i].ID, place)) {
            s.prompter.error(Database::writeErrorText(kSheetTable));
            return false;
        }
    }
    if (!t.commit()) {
        s.prompter.error(Database::writeErrorText(kSheetTable));
        return false;
    }
    return true;
}

QString basicGroupEditText(const Group &group)
{
    // An empty text means the group may be edited.
    return group.Zakladni ? QStringLiteral("Skupinu %1 nelze měnit. Vyberte jinou skupinu.").arg(group.Nazev) : QString();
}

SaveResult saveGroup(Session &s, Group &group)
{
    group.Nazev = group.Nazev.left(kGroupNameWidth);
    // The code is stored in upper case and cut after conversion, so it never exceeds
    // kGroupCodeWidth.
    group.Kod = group.Kod.toUpper().left(kGroupCodeWidth);
    if (group.Nazev.trimmed().isEmpty()) {
        s.prompter.warning(QStringLiteral("Musíte zadat název skupiny."));
        return SaveResult::KeepOpen;
    }
    const bool isNew = group.ID <= 0;
    // A new group gets its RepID here, so the value stored by the INSERT is known to the caller as
    // well.
    if (isNew)
        group.RepID = Database::newGuid();
    QSqlQuery q = s.company.prepare(
        isNew ? QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni, RepID) VALUES (:Sklad, :Nazev, :Kod, :Zakladni, :RepID)")
              : QStringLiteral("UPDATE Skupiny SET Sklad = :Sklad, Nazev = :Nazev, Kod = :Kod, Zakladni = :Zakladni, "
                               "RepID = :RepID WHERE ID = :ID"));
    q.bindValue(QStringLiteral(":Sklad"), group.Sklad);
    q.bindValue(QStringLiteral(":Nazev"), group.Nazev);
    q.bindValue(QStringLiteral(":Kod"), group.Kod);
    // Zakladni is always written as 0, and the struct is set to match after a successful save.
    q.bindValue(QStringLiteral(":Zakladni"), 0);
    q.bindValue(QStringLiteral(":RepID"), group.RepID);
    if (!isNew)
        q.bindValue(QStringLiteral(":ID"), group.ID);
    // An insert that affects no row counts as a write error. Only an update can reach the
    // deleted-row branch below.
    if (!s.company.execPrepared(q) || (isNew && q.numRowsAffected() < 1)) {
        s.prompter.error(Database::writeErrorText(kGroupsTable));
        return SaveResult::KeepOpen;
    }
    if (q.numRowsAffected() < 1) {  // deleted by another station meanwhile
        s.prompter.warning(kRowDeletedText);
        return SaveResult::KeepOpen;
    }
    if (isNew)
        group.ID = s.company.lastInsertId();
    group.Zakladni = false;
    return SaveResult::Saved;
}

bool deleteItems(Session &s, const QList<qint64> &ids, bool marked)
{
    if (ids.isEmpty() || !checkRight(s, Module::Cenik, Access::Delete))
        return false;
    // The warning text depends on whether the marked items or the single current item are being
    // deleted.
    if (!s.prompter.question(marked ? QStringLiteral("Varování: chystáte se smazat několik záznamů najednou!\n\nVyjmutí "
                                                     "položky je nevratná operace - opravdu chcete pokračovat a "
                                                     "nenávratně smazat označené položky?")
                                    : QStringLiteral("Opravdu chcete vyjmout položku?")))
        return false;
    Database &db = s.company;
    // The existence check is done only for a single item. Marked items that are already gone
    // simply match nothing in the DELETE.
    if (!marked && !db.scalar(QStringLiteral("SELECT ID FROM Zasoby WHERE ID = :ID"), {{QStringLiteral("ID"), ids.first()}}).isValid()) {
        s.prompter.warning(kVanishedText);
        return false;
    }
    std::optional<ProgressScope> working;
    // The wait notice is shown only for marked items, and it ends when the function returns.
    if (marked)
        working.emplace(s.progress, QStringLiteral("Mazání položek\nprosím čekejte..."));
    QList<std::pair<QString, qint64>> records;
    for (qint64 id : ids)
        records.append({QStringLiteral("Zasoby"), id});
    // A true result means some record is locked, and then nothing is deleted.
    if (lockedForDelete(s, records))
        return false;
    Transaction t(db);
    // All chunks run in one transaction, so nothing is committed when a DELETE fails partway.
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        QVariantMap p;
        const QString in = inList(ids, from, qMin<qsizetype>(kChunk, ids.size() - from), p);
        if (!db.exec(QStringLiteral("DELETE FROM Zasoby WHERE ") + in, p, QStringLiteral("Zasoby")))
            return false;
    }
    if (!t.commit()) {
        s.prompter.error(Database::writeErrorText(QStringLiteral("Zasoby")));
        return false;
    }
    return true;
}

RunResult moveItems(Session &s, const QList<qint64> &ids, qint64 group, const RunProgress &progress)
{
    return itemsInto(s, ids, group, false, progress);
}

RunResult copyItems(Session &s, const QList<qint64> &ids, qint64 group, const RunProgress &progress)
{
    return itemsInto(s, ids, group, true, progress);
}

RunResult moveGroups(Session &s, const QList<qint64> &ids, qint64 sheet, const RunProgress &progress)
{
    return groupsInto(s, ids, sheet, false, progress);
}

RunResult copyGroups(Session &s, const QList<qint64> &ids, qint64 sheet, const RunProgress &progress)
{
    return groupsInto(s, ids, sheet, true, progress);
}

ListPositions ListPositions::parse(const QString &sheets, const QString &groups)
{
    ListPositions p;
    // Sheet lines have the form "sheet;group;item", for example "3;12;40". Lines with another
    // field count or a sheet id that is not positive are skipped.
    for (const QString &line : sheets.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(';'));
        if (f.size() == 3 && f[0].toLongLong() > 0)
            p.sheets.insert(f[0].toLongLong(), {f[1].toLongLong(), f[2].toLongLong()});
    }
    for (const QString &line : groups.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Group lines have the form "group;value". Malformed lines are dropped as in the sheet
        // lines.
        const QStringList f = line.split(QLatin1Char(';'));
        if (f.size() == 2 && f[0].toLongLong() > 0)
            p.groups.insert(f[0].toLongLong(), f[1].toLongLong());
    }
    return p;
}

QString ListPositions::sheetsText() const
{
    QList<qint64> keys = sheets.keys();
    // The keys are sorted so the memo text is stable. Parsing the text yields the same map again.
    std::sort(keys.begin(), keys.end());
    QString text;
    for (qint64 k : keys)
        text += QStringLiteral("%1;%2;%3\n").arg(k).arg(sheets[k].group).arg(sheets[k].item);
    return text;
}

QString ListPositions::groupsText() const
{
    QList<qint64> keys = groups.keys();
    std::sort(keys.begin(), keys.end());
    QString text;
    for (qint64 k : keys)
        text += QStringLiteral("%1;%2\n").arg(k).arg(groups[k]);
    return text;
}

ListPositions loadListPositions(const Session &s)
{
    // Missing memos give empty texts and so an empty ListPositions.
    return ListPositions::parse(s.userSettings.memo.value(MemoKey::CenikRadkyListu),
                                s.userSettings.memo.value(MemoKey::CenikRadkySkupin));
}

void storeListPositions(Session &s, const ListPositions &positions)
{
    // Only the memo values are replaced here. Writing the settings out is left to their owner.
    s.userSettings.memo.insert(MemoKey::CenikRadkyListu, positions.sheetsText());
    s.userSettings.memo.insert(MemoKey::CenikRadkySkupin, positions.groupsText());
}

PriceListCounts priceListCounts(Database &db)
{
    const QVariant sheets = db.scalar(QStringLiteral("SELECT count(*) FROM Sklady"));
    const QVariant groups = db.scalar(QStringLiteral("SELECT count(*) FROM Skupiny"));
    const QVariant items = db.scalar(QStringLiteral("SELECT count(*) FROM Zasoby"));
    // The last field is true only when all three counts could be read. A failed query gives a
    // count of 0 with the flag false.
    return {sheets.toLongLong(), groups.toLongLong(), items.toLongLong(),
            sheets.isValid() && groups.isValid() && items.isValid()};
}

} // namespace pricelist
