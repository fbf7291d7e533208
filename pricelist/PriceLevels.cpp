/*
 * Keeps the price-level list (CenHlad) and the price-group list (CenSkup, with its level rows in
 * CenSkupPol) in step with each other and with the items and addresses that refer to them by code.
 * Cards open through prepareCard, which checks rights, takes a lock when the card is editable and
 * confirms that the record still exists. Saving validates the code and asks every question before
 * a transaction starts, then writes the record and all dependent tables inside that one
 * transaction. A group row either carries its own values or, when marked Prevzato, mirrors a
 * level. takeOverLevel sets up that mirror, while savePriceGroup and checkPriceGroupRows find rows
 * that no longer match their level.
 */
#include "pricelist/PriceLevels.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/locks/RecordLock.h"
#include "core/users/Rights.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace pricelist {

namespace {

const QString kWaitText = QStringLiteral("Prosím čekejte...");
const QString kEmptyCodeText = QStringLiteral("Musíte zadat zkratku.");

// Used for both a level and a group whose code is already held by another record of the same
// table.
QString duplicateCodeText(const QString &code)
{
    return QStringLiteral("Zkratka \"%1\" již v seznamu existuje, zadejte jinou.").arg(code);
}

// Any row with exactly this code makes the scalar valid. The table name is formatted into the
// statement, and the shown callers pass only the module's table constants.
bool codeExists(Database &db, const QString &table, const QString &code)
{
    return db.scalar(QStringLiteral("SELECT ID FROM %1 WHERE Zkratka = :Zkratka").arg(table),
                     {{QStringLiteral("Zkratka"), code}})
        .isValid();
}

bool rowExists(Database &db, const QString &table, qint64 id)
{
    return db.scalar(QStringLiteral("SELECT ID FROM %1 WHERE ID = :ID").arg(table), {{QStringLiteral("ID"), id}})
        .isValid();
}

// These six value columns are shared by CenHlad and CenSkupPol, with booleans bound as 0/1
// integers. Callers add Zkratka and their own keys (Popis, ID, Prevzato, IDCenSkup).
QVariantMap levelParams(const pricing::LevelRow &l)
{
    return {{QStringLiteral("Hodnota"), l.Hodnota},     {QStringLiteral("TypHodnoty"), l.TypHodnoty},
            {QStringLiteral("VychCena"), l.VychCena},   {QStringLiteral("Zaok"), l.Zaok},
            {QStringLiteral("Prepocitat"), int(l.Prepocitat)}, {QStringLiteral("SDPH"), int(l.SDPH)}};
}

// When the commit fails, the database layer's write-error text is shown and the caller gets false,
// so the save is not reported as done.
bool commitOrReport(Session &s, Transaction &t)
{
    if (t.commit())
        return true;
    s.prompter.error(Database::writeErrorText());
    return false;
}

// The common part of deleting a level or a group: rights, re-read, lock, confirmation.
bool mayDelete(Session &s, const QString &table, qint64 id, bool exists, const QString &question)
{
    // The order matters: rights come first, then whether the caller's fresh load found the record,
    // then the lock check. The question is asked last, so the user is never asked about a record
    // that cannot be deleted.
    if (!checkRight(s, Module::Cenik, Access::Delete))
        return false;
    // When the fresh load found nothing, the caller's empty question text is never shown, because
    // this branch returns first.
    if (!exists) {
        s.prompter.warning(kVanishedText);
        return false;
    }
    if (lockedForDelete(s, table, id))
        return false;
    return s.prompter.question(question);
}

} // namespace

// True means the card may open, and readOnly tells how. lock is assigned only on the editing path.
bool prepareCard(Session &s, const QString &table, qint64 id, bool &readOnly, RecordLock &lock)
{
    Q_ASSERT(table == kLevelTable || table == kGroupTable);
    if (!checkRight(s, Module::Cenik, Access::Open))
        return false;
    // Re-reads the row so that no card opens on a record deleted since the list was shown. The
    // warning is part of this check.
    const auto exists = [&] {
        if (rowExists(s.company, table, id))
            return true;
        s.prompter.warning(kVanishedText);
        return false;
    };
    // A read-only user gets the existence check and a notice, but no lock.
    readOnly = s.user.readOnly(Module::Cenik);
    if (readOnly) {
        if (!exists())
            return false;
        s.prompter.information(kReadOnlyText);
        return true;  // looking does not keep others from editing
    }
    // The lock before the record is looked at: once held, nobody deletes the record under the card.
    lock = RecordLock::forCard(s, table, id, readOnly);
    if (!lock)
        return false;
    // If the record vanished between listing and locking, the new lock is released so that nothing
    // stays held for a card that does not open.
    if (!exists()) {
        lock.release();
        return false;
    }
    return true;
}

bool mayCreate(Session &s) { return checkRight(s, Module::Cenik, Access::Add); }

// KeepOpen leaves the card open for correction. That happens when the code is empty or taken, when
// the user declines a question, or when a statement or the commit fails.
SaveResult savePriceLevel(Session &s, PriceLevel &level, const QString &storedCode)
{
    Database &db = s.company;
    level.Zkratka = level.Zkratka.trimmed();
    if (level.Zkratka.isEmpty()) {
        s.prompter.warning(kEmptyCodeText);
        return SaveResult::KeepOpen;
    }
    // Existing means a positive ID. A rename is any code that differs from storedCode by exact
    // comparison, so a change of letter case alone also counts.
    const bool existing = level.ID > 0;
    const bool renamed = existing && level.Zkratka != storedCode;
    if (renamed
        && !s.prompter.question(QStringLiteral(
            "Změnu zkratky musí program promítnout i do souvisejících databází (cenové skupiny, ceník, ...), což "
            "může při větším počtu záznamů chvilku trvat. Opravdu chcete změnit zkratku této cenové hladiny ?")))
        return SaveResult::KeepOpen;
    // The duplicate check runs only for a new level or a changed code, because an unchanged code
    // would find the level itself.
    if ((!existing || renamed) && codeExists(db, kLevelTable, level.Zkratka)) {
        s.prompter.warning(duplicateCodeText(level.Zkratka));
        return SaveResult::KeepOpen;
    }
    // Asked before writing so that no transaction stays open while the user decides.
    const bool renameInAddresses =
        renamed && s.prompter.question(QStringLiteral(
                       "Chcete změnit zkratku cenové hladiny i v adesáři firem (doporučeno) ?"));

    QVariantMap p = levelParams(level);
    p.insert(QStringLiteral("Zkratka"), level.Zkratka);
    p.insert(QStringLiteral("Popis"), level.Popis);
    // The wait indicator covers only updates, which also touch group rows, items and possibly
    // addresses.
    std::optional<ProgressScope> working;
    if (existing)
        working.emplace(s.progress, kWaitText);
    Transaction t(db);
    if (!existing) {
        if (!db.exec(QStringLiteral("INSERT INTO CenHlad (Zkratka, Popis, Hodnota, SDPH, Prepocitat, Zaok, TypHodnoty, "
                                    "VychCena) VALUES (:Zkratka, :Popis, :Hodnota, :SDPH, :Prepocitat, :Zaok, "
                                    ":TypHodnoty, :VychCena)"),
                     p))
            return SaveResult::KeepOpen;
        // The new ID is read right after the insert but stored in the level only once the commit
        // succeeds. A failed save therefore leaves ID at 0, and the next attempt inserts again.
        const qint64 id = db.lastInsertId();
        if (!commitOrReport(s, t))
            return SaveResult::KeepOpen;
        level.ID = id;
        return SaveResult::Saved;
    }

    p.insert(QStringLiteral("ID"), level.ID);
    // A level deleted by another station meanwhile fails here, before its code is renamed anywhere.
    if (!db.updateRow(QStringLiteral("UPDATE CenHlad SET Zkratka = :Zkratka, Popis = :Popis, Hodnota = :Hodnota, SDPH = :SDPH, "
                                     "Prepocitat = :Prepocitat, Zaok = :Zaok, TypHodnoty = :TypHodnoty, VychCena = :VychCena "
                                     "WHERE ID = :ID"),
                      p))
        return SaveResult::KeepOpen;
    // Puvodni is the code as stored when the card opened. Dependent tables are matched on it
    // through CZFOLD on both sides; for example, renaming VO to VO2 moves the group rows, item
    // slots and addresses coded VO onto VO2.
    const QVariantMap rename{{QStringLiteral("Zkratka"), level.Zkratka}, {QStringLiteral("Puvodni"), storedCode}};
    const QString rows = QStringLiteral("CenSkupPol");
    // The rows are renamed even when the code stayed, which also evens out their letter case.
    if (!db.exec(QStringLiteral("UPDATE CenSkupPol SET Zkratka = :Zkratka WHERE CZFOLD(Zkratka) = CZFOLD(:Puvodni)"),
                 rename, rows))
        return SaveResult::KeepOpen;
    // Rows in every group that take over their values (Prevzato = 1) receive the level's current
    // values. Rows with their own values keep them.
    QVariantMap takeOver = levelParams(level);
    takeOver.insert(QStringLiteral("Zkratka"), level.Zkratka);
    if (!db.exec(QStringLiteral("UPDATE CenSkupPol SET Hodnota = :Hodnota, TypHodnoty = :TypHodnoty, VychCena = :VychCena, "
                                "Zaok = :Zaok, Prepocitat = :Prepocitat, SDPH = :SDPH "
                                "WHERE CZFOLD(Zkratka) = CZFOLD(:Zkratka) AND Prevzato = 1"),
                 takeOver, rows))
        return SaveResult::KeepOpen;
    // Items hold level codes in three slot columns, so each slot is renamed by its own statement.
    // The column name comes from the fixed list.
    if (renamed) {
        for (const char *slot : {"CenHlad1", "CenHlad2", "CenHlad3"}) {
            const QString sql = QStringLiteral("UPDATE Zasoby SET %1 = :Zkratka WHERE CZFOLD(%1) = CZFOLD(:Puvodni)")
                                    .arg(QLatin1String(slot));
            if (!db.exec(sql, rename, QStringLiteral("Zasoby")))
                return SaveResult::KeepOpen;
        }
        // Addresses are renamed only when the user agreed to it before the transaction started.
        if (renameInAddresses
            && !db.exec(QStringLiteral("UPDATE Adresar SET CenHladina = :Zkratka WHERE CZFOLD(CenHladina) = CZFOLD(:Puvodni)"),
                        rename, QStringLiteral("Adresar")))
            return SaveResult::KeepOpen;
    }
    return commitOrReport(s, t) ? SaveResult::Saved : SaveResult::KeepOpen;
}

// Deleting a level also removes every group row with its code, in one transaction. level-> is
// dereferenced only after mayDelete has passed, which requires the level to have loaded.
bool deletePriceLevel(Session &s, qint64 id)
{
    const std::optional<PriceLevel> level = loadPriceLevel(s.company, id);
    if (!mayDelete(s, kLevelTable, id, level.has_value(),
                   level ? QStringLiteral("Opravdu chcete smazat cenovou hladinu %1? Cenová hladina bude vymazána také "
                                          "ze všech cenových skupin!").arg(level->Zkratka)
                         : QString()))
        return false;
    Transaction t(s.company);
    if (!s.company.exec(QStringLiteral("DELETE FROM CenHlad WHERE ID = :ID"), {{QStringLiteral("ID"), id}})
        || !s.company.exec(QStringLiteral("DELETE FROM CenSkupPol WHERE CZFOLD(Zkratka) = CZFOLD(:Zkratka)"),
                           {{QStringLiteral("Zkratka"), level->Zkratka}}))
        return false;
    return commitOrReport(s, t);
}

// Fixed rows are those that are not recalculated (Prepocitat false). For example, rows with
// Prepocitat true, false, false give a count of 2.
int fixedLevelCount(const QList<PriceGroupRow> &rows)
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const PriceGroupRow &r) { return !r.Prepocitat; }));
}

// A mirroring row counts as current only when all six value fields are equal, with doubles
// compared by exact ==. The code is not compared.
bool rowMatchesLevel(const PriceGroupRow &row, const PriceLevel &level)
{
    return row.Hodnota == level.Hodnota && row.TypHodnoty == level.TypHodnoty && row.VychCena == level.VychCena
           && row.Zaok == level.Zaok && row.Prepocitat == level.Prepocitat && row.SDPH == level.SDPH;
}

// Copies the level's LevelRow part over the row. The row's ID is saved and restored so the row
// still refers to its own CenSkupPol record, and Prevzato marks it as mirroring the level.
void takeOverLevel(PriceGroupRow &row, const PriceLevel &level)
{
    const qint64 id = row.ID;
    static_cast<pricing::LevelRow &>(row) = level;
    row.ID = id;
    row.Prevzato = true;
}

// Codes are compared ignoring letter case, so one group cannot list a level twice under codes that
// differ only in case. The new row is appended at the end of the list.
bool addLevelRow(Prompter &p, QList<PriceGroupRow> &rows, const PriceLevel &level)
{
    for (const PriceGroupRow &r : rows) {
        if (r.Zkratka.compare(level.Zkratka, Qt::CaseInsensitive) == 0) {
            p.warning(QStringLiteral("Tato cenová hladina již v seznamu existuje."));
            return false;
        }
    }
    PriceGroupRow row;
    takeOverLevel(row, level);
    rows.append(row);
    return true;
}

// Re-reads the level by the row's code and overwrites the row from it. When no level has that code
// any more, it warns, returns false and leaves the row untouched.
bool refreshRowFromLevel(Session &s, PriceGroupRow &row)
{
    const std::optional<PriceLevel> level = findPriceLevel(s.company, row.Zkratka);
    if (!level) {
        s.prompter.warning(QStringLiteral("Chyba: původní cenová hladina již neexistuje v seznamu cenových hladin!"));
        return false;
    }
    takeOverLevel(row, *level);
    return true;
}

namespace {

// The group, its rows and a changed code on the items, in one transaction; new IDs are taken
// only once it is committed.
bool writeGroup(Session &s, PriceGroupRecord &group, const QString &storedCode, bool renamed)
{
    Database &db = s.company;
    const bool existing = group.ID > 0;
    ProgressScope working(s.progress, kWaitText);
    Transaction t(db);
    // One parameter map serves both the update and the insert. The insert drops ID, since the
    // table assigns it.
    const QVariantMap p{{QStringLiteral("Popis"), group.Popis},          {QStringLiteral("Marze"), group.Marze},
                        {QStringLiteral("Rabat"), group.Rabat},          {QStringLiteral("SDPH"), int(group.SDPH)},
                        {QStringLiteral("Prepocitat"), int(group.Prepocitat)}, {QStringLiteral("Zkratka"), group.Zkratka},
                        {QStringLiteral("Zaok"), group.Zaok},            {QStringLiteral("Vlastni"), int(group.Vlastni)},
                        {QStringLiteral("TypHodnoty"), group.TypHodnoty}, {QStringLiteral("ID"), group.ID}};
    qint64 id = group.ID;
    if (existing) {
        if (!db.updateRow(QStringLiteral("UPDATE CenSkup SET Popis = :Popis, Marze = :Marze, Rabat = :Rabat, SDPH = :SDPH, "
                                         "Prepocitat = :Prepocitat, Zkratka = :Zkratka, Zaok = :Zaok, Vlastni = :Vlastni, "
                                         "TypHodnoty = :TypHodnoty WHERE ID = :ID"),
                          p, kGroupTable))
            return false;
    } else {
        QVariantMap np = p;
        np.remove(QStringLiteral("ID"));
        if (!db.exec(QStringLiteral("INSERT INTO CenSkup (Popis, Marze, Rabat, SDPH, Prepocitat, Zkratka, Zaok, Vlastni, "
                                    "TypHodnoty) VALUES (:Popis, :Marze, :Rabat, :SDPH, :Prepocitat, :Zkratka, :Zaok, "
                                    ":Vlastni, :TypHodnoty)"),
                     np, kGroupTable))
            return false;
        id = db.lastInsertId();
    }

    const QString rowTable = QStringLiteral("CenSkupPol");
    // For an existing group, stored rows whose IDs are missing from the card's list were removed
    // on the card, so they are deleted here. Unsaved rows with an ID below 1 never match a stored
    // ID.
    if (existing) {
        QSet<qint64> kept;
        for (const PriceGroupRow &r : group.rows)
            kept.insert(r.ID);
        QList<qint64> gone;
        QSqlQuery q = db.query(QStringLiteral("SELECT ID FROM CenSkupPol WHERE IDCenSkup = :ID"), {{QStringLiteral("ID"), id}});
        while (q.next())
            if (!kept.contains(q.value(0).toLongLong()))
                gone.append(q.value(0).toLongLong());
        // The result set is released before the DELETE statements run.
        q.finish();
        for (qint64 rowId : gone)
            if (!db.exec(QStringLiteral("DELETE FROM CenSkupPol WHERE ID = :ID"), {{QStringLiteral("ID"), rowId}}, rowTable))
                return false;
    }
    // rowIds holds one entry per row, in the same order as group.rows. The write-back after the
    // commit relies on that order.
    QList<qint64> rowIds;
    for (const PriceGroupRow &r : group.rows) {
        QVariantMap rp = levelParams(r);
        rp.insert(QStringLiteral("Prevzato"), int(r.Prevzato));
        rp.insert(QStringLiteral("Zkratka"), r.Zkratka);
        // An ID below 1 marks a row not stored yet. Such a row is inserted under the group's ID,
        // which for a new group is the one just inserted.
        if (r.ID < 1) {
            rp.insert(QStringLiteral("IDCenSkup"), id);
            if (!db.exec(QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Hodnota, TypHodnoty, VychCena, Prevzato, Zaok, "
                                        "Prepocitat, SDPH, Zkratka) VALUES (:IDCenSkup, :Hodnota, :TypHodnoty, :VychCena, "
                                        ":Prevzato, :Zaok, :Prepocitat, :SDPH, :Zkratka)"),
                         rp, rowTable))
                return false;
            rowIds.append(db.lastInsertId());
        } else {
            rp.insert(QStringLiteral("ID"), r.ID);
            if (!db.exec(QStringLiteral("UPDATE CenSkupPol SET Hodnota = :Hodnota, TypHodnoty = :TypHodnoty, VychCena = "
                                        ":VychCena, Prevzato = :Prevzato, Zaok = :Zaok, Prepocitat = :Prepocitat, SDPH = "
                                        ":SDPH, Zkratka = :Zkratka WHERE ID = :ID"),
                         rp, rowTable))
                return false;
            rowIds.append(r.ID);
        }
    }
    // Items refer to a group by code, so a rename moves every item whose code matches the old one
    // through CZFOLD to the new code.
    if (renamed
        && !db.exec(QStringLiteral("UPDATE Zasoby SET CenSkupina = :CenSkupina WHERE CZFOLD(CenSkupina) = CZFOLD(:Puvodni)"),
                    {{QStringLiteral("CenSkupina"), group.Zkratka}, {QStringLiteral("Puvodni"), storedCode}},
                    QStringLiteral("Zasoby")))
        return false;
    if (!commitOrReport(s, t))
        return false;

    // The group and its rows receive their IDs only after a successful commit. A failed save
    // leaves them unchanged, so a retry inserts the new rows again instead of updating rows that
    // were never committed.
    group.ID = id;
    for (int i = 0; i < group.rows.size(); ++i)
        group.rows[i].ID = rowIds[i];
    return true;
}

} // namespace

// Checks a group card against the current levels before writing it. KeepOpen asks the user to
// review the card again.
SaveResult savePriceGroup(Session &s, PriceGroupRecord &group, const QString &storedCode)
{
    Database &db = s.company;
    group.Zkratka = group.Zkratka.trimmed();
    if (group.Zkratka.isEmpty()) {
        s.prompter.warning(kEmptyCodeText);
        return SaveResult::KeepOpen;
    }

    // Levels may have been renamed, changed or deleted since the card opened.
    QHash<QString, PriceLevel> levels;
    // The hash is keyed by exact code, so a row whose code differs from its level's only in letter
    // case is treated as vanished here.
    for (const PriceLevel &l : loadPriceLevels(db))
        levels.insert(l.Zkratka, l);
    bool adjusted = false;
    // A row whose level is gone is removed, and a mirroring row whose values drifted is refreshed.
    // Either case stops the save once with a warning so the user sees the adjusted list; saving
    // again passes this loop unless the levels changed again.
    for (auto it = group.rows.begin(); it != group.rows.end();) {
        const auto level = levels.constFind(it->Zkratka);
        if (level == levels.cend()) {
            it = group.rows.erase(it);
            adjusted = true;
            continue;
        }
        if (it->Prevzato && !rowMatchesLevel(*it, *level)) {
            takeOverLevel(*it, *level);
            adjusted = true;
        }
        ++it;
    }
    if (adjusted) {
        s.prompter.warning(QStringLiteral(
            "Upozornění: u některých cenových hladin došlo mezitím ke změně zkratky nebo některých hodnot, případně "
            "byla původní cenová hladina smazána. Zkontrolujte nyní upravenou definici cenové skupiny a znovu kartu "
            "uložte tlačítkem OK."));
        return SaveResult::KeepOpen;
    }
    // Only fixed rows count toward kMaxFixedLevels. Recalculated rows are not limited by this
    // check.
    if (fixedLevelCount(group.rows) > kMaxFixedLevels) {
        s.prompter.warning(QStringLiteral("Skupina může obsahovat maximálně 3 fixní hladiny."));
        return SaveResult::KeepOpen;
    }
    const bool existing = group.ID > 0;
    // The same rules as for levels apply: the rename test compares case-sensitively with
    // storedCode, and the duplicate check runs only for a new or renamed group.
    const bool renamed = existing && group.Zkratka != storedCode;
    if (renamed
        && !s.prompter.question(QStringLiteral(
            "Změnu zkratky musí program promítnout i do souvisejících databází (ceník, ...), což může při větším "
            "počtu záznamů chvilku trvat. Opravdu chcete změnit zkratku této cenové skupiny ?")))
        return SaveResult::KeepOpen;
    if ((!existing || renamed) && codeExists(db, kGroupTable, group.Zkratka)) {
        s.prompter.warning(duplicateCodeText(group.Zkratka));
        return SaveResult::KeepOpen;
    }

    if (!writeGroup(s, group, storedCode, renamed))
        return SaveResult::KeepOpen;
    // After an existing group is updated, the user is told that item prices change only after a
    // repricing run. Nothing in this save recalculates items.
    if (existing)
        s.prompter.information(QStringLiteral(
            "Pokud byly změněny údaje vztažené k základní prodejní ceně, změny na položkách v ceníku se projeví až po "
            "provedení přepočtu cen (funkci můžete spustit z hlavní plochy volbou Ostatní >> Operace s ceníkem >> "
            "Přecenění nákupních a prodejních cen nebo přímo ze seznamu ceníku)."));
    return SaveResult::Saved;
}

// Removes the group and all its rows in one transaction. group-> is reached only when mayDelete
// found the group loaded.
bool deletePriceGroup(Session &s, qint64 id)
{
    const std::optional<PriceGroupRecord> group = loadPriceGroup(s.company, id);
    if (!mayDelete(s, kGroupTable, id, group.has_value(),
                   group ? QStringLiteral("Opravdu chcete smazat cenovou skupinu %1?").arg(group->Zkratka) : QString()))
        return false;
    const QVariantMap p{{QStringLiteral("ID"), id}};
    Transaction t(s.company);
    if (!s.company.exec(QStringLiteral("DELETE FROM CenSkup WHERE ID = :ID"), p)
        || !s.company.exec(QStringLiteral("DELETE FROM CenSkupPol WHERE IDCenSkup = :ID"), p))
        return false;
    return commitOrReport(s, t);
}

// Checks every group row against the level list. The first inconsistency is reported and ends the
// check with false.
bool checkPriceGroupRows(Session &s)
{
    ProgressScope working(s.progress, QStringLiteral("Kontrola cenových hladin, prosím čekejte..."));
    QHash<QString, PriceLevel> levels;
    for (const PriceLevel &l : loadPriceLevels(s.company))
        levels.insert(l.Zkratka, l);
    // Rows of vanished groups are not loaded, so they are skipped; the others in stored order.
    const QList<PriceGroupRecord> groups = loadPriceGroups(s.company);
    // The row pointers point into groups, which is const and outlives the loop, so they stay
    // valid.
    QList<std::pair<const PriceGroupRow *, QString>> rows;
    for (const PriceGroupRecord &g : groups)
        for (const PriceGroupRow &r : g.rows)
            rows.append({&r, g.Zkratka});
    // Sorting by row ID checks rows in stored order across all groups rather than group by group.
    // For example, row 3 of group B is checked before row 7 of group A.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first->ID < b.first->ID; });

    for (const auto &[row, groupCode] : rows) {
        const auto level = levels.constFind(row->Zkratka);
        QString problem;
        // A code missing from the level hash (exact match) is reported as nonexistent. A mirroring
        // row with any differing value is reported as inconsistent. Every other row passes.
        if (level == levels.cend())
            problem = QStringLiteral(" neexistuje v seznamu cenových hladin");
        else if (row->Prevzato && !rowMatchesLevel(*row, *level))
            problem = QStringLiteral(" - přebírá hodnoty z původní cen. hladiny, ale některý parametr neodpovídá");
        else
            continue;
        s.prompter.report(QStringLiteral("Zjištěna nekonzistence v databázi:"),
                          {QStringLiteral("Cenová skupina \"%1\"").arg(groupCode),
                           QStringLiteral("• cenová hladina \"%1\"").arg(row->Zkratka) + problem, QString(),
                           QStringLiteral("Nelze pokračovat, nejprve opravte cenovou skupinu!")});
        return false;
    }
    return true;
}

} // namespace pricelist
