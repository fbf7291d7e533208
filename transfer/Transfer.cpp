/*
 * Exports chosen tables of the company database into a single-file database, zipped into an
 * archive, and imports such a package back into the company database. runExport and runImport
 * check the path and save the user's choices, then call exportPackage or importPackage, which both
 * work on one working file in the session's temp folder. The import runs in one transaction:
 * Importer::addresses merges Adresar with its Kontakty in one pass, and Importer::priceList syncs
 * Sklady, Skupiny and Zasoby by RepID, then CenHlad and CenSkup by code, and rewrites CenSkupPol.
 * The ID maps that earlier tables fill are read by later ones, so that order of calls is required.
 */
#include "transfer/Transfer.h"

#include "addressbook/TableStamps.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/backup/Archive.h"
#include "core/db/Database.h"
#include "core/db/DatabaseCheck.h"
#include "core/db/Statement.h"
#include "core/db/Upgrade.h"
#include "core/fs/Paths.h"
#include "core/settings/Settings.h"
#include "core/users/Rights.h"
#include "transfer/RowCopier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace transfer {

namespace {

// Texts shown to the user: the two working texts label the progress window of each direction, and
// the rest end up in Outcome's text or in a prompt.
const QString kExportWorking = QStringLiteral("Probíhá export dat, prosím čekejte...");
const QString kImportWorking = QStringLiteral("Probíhá import dat, prosím čekejte...");
const QString kEmptyPathText = QStringLiteral("Není zadáno umístění přenosového souboru.");
const QString kCancelledText = QStringLiteral("Operace byla přerušena uživatelem.");
const QString kExportDoneText = QStringLiteral("Vytvoření přenosového souboru proběhlo úspěšně.");
const QString kImportDoneText = QStringLiteral("Import dat z přenosového souboru proběhl úspěšně.");
const QString kOtherVersionText =
    QStringLiteral("Přenosový soubor byl vytvořen v jiné verzi programu, import nelze provést.");
const QString kNoAddressesText =
    QStringLiteral("Byl zvolen import adresáře firem, přenosový soubor však tato data neobsahuje.");
const QString kNoPriceListText = QStringLiteral("Byl zvolen import ceníku, přenosový soubor však tato data neobsahuje.");
// Suffixes of the journal and write-ahead files that may lie beside a database file;
// removeWorkingFile deletes each of them.
const QStringList kSidecars = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
// From this many incoming items into a price list less than half as long the item indexes are
// made anew after the copy.
constexpr qint64 kRebuildIndexesFrom = 20000;
// Page cache of a transfer run on each connection.
constexpr int kCacheMiB = 64;

// Takes no table name, because copyTable reports only a Step and not which table failed.
QString exportWriteText() { return QStringLiteral("Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala."); }

QString importWriteText(const QString &table)
{
    return QStringLiteral("Při ukládání záznamu došlo k chybě: metoda \"Execute\" tabulky %1 selhala.").arg(table);
}

QString deleteText(const QString &table)
{
    return QStringLiteral("Při mazání záznamu v tabulce %1 došlo k chybě.").arg(table);
}

QString tempConnectText(const QString &reason)
{
    return QStringLiteral("Při pokusu o připojení temp databáze došlo k následující chybě: ") + reason;
}

// The archive module's own text for the code is preferred, and the library's message is used only
// when that text is empty.
QString zipText(const QString &format, const QString &path, int code, const QString &message)
{
    const QString czech = archive::errorText(code);
    return format.arg(path, QString::number(code), czech.isEmpty() ? message : czech);
}

// The Outcome fields are ok, cancelled and text; a cancel still carries a text, which the run
// functions show like any error.
Outcome failed(const QString &text) { return {false, false, text}; }
Outcome cancelled() { return {false, true, kCancelledText}; }

// The working file of an earlier run goes, with any journal left beside it: a journal of an
// earlier file would be played back into the new one.
bool removeWorkingFile(const QString &path)
{
    // A sidecar that exists but cannot be removed fails the whole call, so the new file never
    // meets an old journal.
    for (const QString &suffix : kSidecars)
        if (QFileInfo::exists(path + suffix) && !QFile::remove(path + suffix))
            return false;
    // A working file that is not there counts as removed.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

// Progress of one table: from 0 to its row count; every 10th row lets the window breathe and
// looks at the cancel flag.
class Ticker
{
public:
    // Resetting to 0 here makes each table's bar start empty.
    Ticker(Progress &p, qint64 total) : m_p(p), m_total(total) { m_p.setPercent(0); }
    // False when the user asked to stop.
    bool step()
    {
        // Only every 10th call does any work. For total 250, call 10 sets 4% and call 250 sets
        // 100%. A total of 0 shows 100%, and qMin caps the bar when more rows arrive than were
        // counted.
        if (++m_done % 10 != 0)
            return true;
        m_p.setPercent(m_total > 0 ? int(qMin<qint64>(100, m_done * 100 / m_total)) : 100);
        return !m_p.cancelRequested();
    }

private:
    Progress &m_p;
    qint64 m_total;
    qint64 m_done = 0;
};

qint64 rowCount(Database &db, const QString &table)
{
    // The table name comes from the fixed list of package tables.
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
}

// Positions of a writer's columns in a source row.
std::vector<int> positions(const RowWriter &writer, const SourceRows &rows)
{
    // A column the source does not read gets -1 here; the writer receives that position as it is.
    std::vector<int> out;
    for (const QString &c : writer.columns())
        out.push_back(rows.column(c));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Export

enum class Step { Done, Failed, Cancelled };

Step copyTable(Database &from, Database &to, const QString &table, Progress &progress)
{
    // An empty list fails the export rather than skipping the table, so a package never lacks a
    // chosen table silently.
    const QStringList columns = sharedColumns(to, from, table);
    if (columns.isEmpty())
        return Step::Failed;
    SourceRows rows(from, table, columns);
    RowWriter writer(to, table, columns);  // the package keeps the IDs: references point at them
    if (!rows.rows().ok() || !writer.ok())
        return Step::Failed;
    const std::vector<int> at = positions(writer, rows);
    Ticker tick(progress, rowCount(from, table));
    // next() returns false both at the end and on an error; the ok() check after the loop tells
    // which.
    while (rows.rows().next()) {
        if (!writer.insert(rows.rows(), at))
            return Step::Failed;
        if (!tick.step())
            return Step::Cancelled;
    }
    return rows.rows().ok() ? Step::Done : Step::Failed;
}

// ---------------------------------------------------------------------------------------------
// Import

// A failed import step: the text to show.
struct Failure {
    QString text;
    bool cancelled = false;
};

// Folded code as the program compares codes (CZFOLD); NULL and "" are the same code.
QString foldedCode(const Statement &row, int column)
{
    // A column that is not read (-1) gives the same empty code as NULL, so all such rows share one
    // code.
    return column < 0 || row.isNull(column) ? QString() : row.text(column).toCaseFolded();
}

// IDs of a table's rows that were not written by the import, to be deleted.
std::vector<qint64> untouched(Database &db, const QString &table, std::vector<qint64> &touched)
{
    // Sorts the caller's vector in place so that binary_search can be used. Example: touched {7,
    // 3} with local IDs 1, 3 and 7 gives {1}.
    std::sort(touched.begin(), touched.end());
    std::vector<qint64> out;
    Statement all(db, QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(table));
    while (all.next()) {
        const qint64 id = all.integer(0);
        if (!std::binary_search(touched.begin(), touched.end(), id))
            out.push_back(id);
    }
    return out;
}

class Importer
{
public:
    // Holds only references. The maps are filled while tables sync and are read by later tables,
    // so one Importer must serve a whole run.
    Importer(Session &s, Database &package, Progress &progress) : m_s(s), m_pkg(package), m_progress(progress) {}

    std::optional<Failure> addresses(bool fullSync);
    std::optional<Failure> priceList();

private:
    // One table of the price list matched by RepID or Zkratka; references remapped through the
    // maps of the tables before it. Afterwards every local row that the package did not match is
    // deleted.
    std::optional<Failure> syncTable(const QString &table, bool byCode, QHash<qint64, qint64> *idMap);
    std::optional<Failure> priceGroupRows();
    bool deleteRows(const QString &table, const std::vector<qint64> &ids);

    Session &m_s;
    Database &m_pkg;
    Progress &m_progress;
    // m_sheets is filled by the Sklady sync and read for the Sklad column of Skupiny and Zasoby;
    // m_groups is filled by Skupiny and read for Zasoby; m_priceGroups is copied from CenSkup's
    // code map and read by priceGroupRows.
    QHash<qint64, qint64> m_sheets;   // package Sklady.ID -> local ID
    QHash<qint64, qint64> m_groups;   // package Skupiny.ID -> local ID
    QHash<QString, qint64> m_priceGroups;  // folded CenSkup.Zkratka -> local ID
};

std::optional<Failure> Importer::addresses(bool fullSync)
{
    const QString adresar = QStringLiteral("Adresar");
    const QString kontakty = QStringLiteral("Kontakty");
    Database &db = m_s.company;
    // Both tables must exist in both databases; otherwise nothing is written and the run fails.
    const QStringList companyColumns = sharedColumns(db, m_pkg, adresar);
    const QStringList contactColumns = sharedColumns(db, m_pkg, kontakty);
    if (companyColumns.isEmpty())
        return Failure{importWriteText(adresar)};
    if (contactColumns.isEmpty())
        return Failure{importWriteText(kontakty)};

    // Companies come ordered by ID and contacts by CisloAdr, then ID, which is what the merge loop
    // below relies on to advance both in step.
    SourceRows companies(m_pkg, adresar, companyColumns);
    // Contacts in the order of their companies: one pass beside the companies.
    SourceRows contacts(m_pkg, kontakty, contactColumns, {}, QStringLiteral("CisloAdr, ID"));
    // The ID is left out, so the company database gives new rows its own IDs; RepID is what links
    // the rows on a later import.
    RowWriter companyWriter(db, adresar, withoutId(companyColumns));
    RowWriter contactWriter(db, kontakty, withoutId(contactColumns));
    Statement findCompany(db, companyWriter.findStatement(QStringLiteral("RepID")));
    Statement findContact(db, contactWriter.findStatement(QStringLiteral("RepID")));
    // inPackage looks for a RepID anywhere in the package, not only under this company, so a
    // contact the package files under another company is not deleted here.
    Statement localContacts(db, QStringLiteral("SELECT ID, RepID FROM Kontakty WHERE CisloAdr = :CisloAdr"));
    Statement inPackage(m_pkg, QStringLiteral("SELECT ID FROM Kontakty WHERE RepID = :RepID"));
    Statement deleteContact(db, QStringLiteral("DELETE FROM Kontakty WHERE ID = :ID"));
    if (!companies.rows().ok() || !contacts.rows().ok())
        return Failure{importWriteText(adresar)};
    if (!companyWriter.ok() || !findCompany.ok())
        return Failure{importWriteText(adresar)};
    if (!contactWriter.ok() || !findContact.ok() || !localContacts.ok() || !inPackage.ok() || !deleteContact.ok())
        return Failure{importWriteText(kontakty)};

    const std::vector<int> companyAt = positions(companyWriter, companies);
    const std::vector<int> contactAt = positions(contactWriter, contacts);
    // These are -1 when the package table lacks the column; the parameter positions are looked up
    // once instead of once per row.
    const int companyRep = companies.column(QStringLiteral("RepID"));
    const int contactRep = contacts.column(QStringLiteral("RepID"));
    const int contactOwner = contacts.column(QStringLiteral("CisloAdr"));
    const int pRepCompany = findCompany.parameter(QStringLiteral("RepID"));
    const int pRepContact = findContact.parameter(QStringLiteral("RepID"));
    const int pOwner = localContacts.parameter(QStringLiteral("CisloAdr"));
    const int pRepInPackage = inPackage.parameter(QStringLiteral("RepID"));
    const int pDeleteId = deleteContact.parameter(QStringLiteral("ID"));

    // A key column the package lacks is bound as NULL.
    auto bindKey = [](Statement &st, int param, const Statement &row, int column) {
        if (column < 0)
            st.bindNull(param);
        else
            st.bindColumn(param, row, column);
    };
    // A row found by its RepID: its local ID, 0 when there is none.
    auto found = [](Statement &st) -> qint64 {
        // The reset lets the statement be bound again for the next row; 0 stands for "not found",
        // since local IDs are taken to be positive.
        const qint64 id = st.next() ? st.integer(0) : 0;
        st.reset();
        return id;
    };

    // The first contact is read ahead, and contactPending says whether the contact cursor holds a
    // row not yet handled.
    bool contactPending = contacts.rows().next();
    if (!contacts.rows().ok())
        return Failure{importWriteText(kontakty)};
    std::vector<qint64> touched;
    // Progress counts companies only; contacts do not advance the bar.
    Ticker tick(m_progress, rowCount(m_pkg, adresar));
    while (companies.rows().next()) {
        const qint64 packageId = companies.rows().integer(0);
        qint64 localId = 0;
        quint64 changed = 0;
        // A company whose RepID is NULL, or not read at all, never matches and is always inserted
        // as a new row.
        if (companyRep >= 0 && !companies.rows().isNull(companyRep)) {
            bindKey(findCompany, pRepCompany, companies.rows(), companyRep);
            if (findCompany.next()) {
                localId = findCompany.integer(0);
                // changedColumns has to run while findCompany still sits on the found row, before
                // the reset.
                changed = companyWriter.changedColumns(companies.rows(), companyAt, findCompany);
            }
            findCompany.reset();
        }
        // next() also returns false on an error, so the statement's state is checked even when no
        // row was found.
        if (!findCompany.ok())
            return Failure{importWriteText(adresar)};
        if (localId > 0) {
            // With changed at 0 nothing is written for an unchanged company.
            if (!companyWriter.updateColumns(companies.rows(), companyAt, localId, changed))
                return Failure{importWriteText(adresar)};
            // Contacts of this company that the package no longer holds anywhere go.
            std::vector<qint64> gone;
            // The IDs to drop are collected first and deleted only after the scan over
            // localContacts has finished. A local contact with a NULL RepID can never match the
            // package and is always removed.
            localContacts.bindInteger(pOwner, localId);
            while (localContacts.next()) {
                inPackage.bindText(pRepInPackage, localContacts.isNull(1) ? QString() : localContacts.text(1));
                if (localContacts.isNull(1) || found(inPackage) == 0)
                    gone.push_back(localContacts.integer(0));
            }
            if (!localContacts.ok() || !inPackage.ok())
                return Failure{importWriteText(kontakty)};
            for (qint64 id : gone) {
                deleteContact.bindInteger(pDeleteId, id);
                if (!deleteContact.exec())
                    return Failure{importWriteText(kontakty)};
            }
        } else {
            if (!companyWriter.insert(companies.rows(), companyAt))
                return Failure{importWriteText(adresar)};
            localId = companyWriter.lastInsertId();
        }
        touched.push_back(localId);

        // The package's contacts of this company (contacts of companies the package lacks are skipped).
        contactWriter.replace(QStringLiteral("CisloAdr"), localId);
        // Contacts whose owner is below packageId belong to companies the package lacks and are
        // skipped; the loop stops at the first contact of a later company. Example: companies 5
        // and 9 with contact owners 3, 5, 5 and 9: in 5's turn, 3 is skipped, the two 5s are
        // written, and 9 waits. Without a CisloAdr column no contact is written at all.
        while (contactPending && contactOwner >= 0 && contacts.rows().integer(contactOwner) <= packageId) {
            // A contact with a NULL owner is passed over and never written.
            if (contacts.rows().integer(contactOwner) == packageId && !contacts.rows().isNull(contactOwner)) {
                qint64 contactId = 0;
                quint64 contactChanged = 0;
                if (contactRep >= 0 && !contacts.rows().isNull(contactRep)) {
                    bindKey(findContact, pRepContact, contacts.rows(), contactRep);
                    if (findContact.next()) {
                        contactId = findContact.integer(0);
                        contactChanged = contactWriter.changedColumns(contacts.rows(), contactAt, findContact);
                    }
                    findContact.reset();
                }
                // A contact found by RepID gets only its changed columns written; any other
                // contact is inserted.
                const bool ok = contactId > 0 ? contactWriter.updateColumns(contacts.rows(), contactAt, contactId, contactChanged)
                                              : contactWriter.insert(contacts.rows(), contactAt);
                if (!ok || !findContact.ok())
                    return Failure{importWriteText(kontakty)};
            }
            contactPending = contacts.rows().next();
            if (!contacts.rows().ok())
                return Failure{importWriteText(kontakty)};
        }
        if (!tick.step())
            return Failure{kCancelledText, true};
    }
    if (!companies.rows().ok())
        return Failure{importWriteText(adresar)};

    // Deletes every local company that the loop above neither matched nor inserted, together with
    // its contacts and document links.
    if (fullSync) {
        const std::vector<qint64> gone = untouched(db, adresar, touched);
        Statement dropCompany(db, QStringLiteral("DELETE FROM Adresar WHERE ID = :ID"));
        // A company leaves nothing behind: its document links go with it (the files stay).
        Statement dropLinks(db, QStringLiteral("DELETE FROM Dokumenty WHERE CisloAdr = :CisloAdr"));
        Statement dropContacts(db, QStringLiteral("DELETE FROM Kontakty WHERE CisloAdr = :CisloAdr"));
        // A separate ticker restarts the bar at 0 for the delete phase.
        Ticker deleting(m_progress, qint64(gone.size()));
        for (qint64 id : gone) {
            // Each of these statements has a single parameter, bound by position 1.
            dropCompany.bindInteger(1, id);
            dropLinks.bindInteger(1, id);
            dropContacts.bindInteger(1, id);
            if (!dropCompany.exec() || !dropLinks.exec() || !dropContacts.exec())
                return Failure{deleteText(adresar)};
            if (!deleting.step())
                return Failure{kCancelledText, true};
        }
    }
    return std::nullopt;
}

bool Importer::deleteRows(const QString &table, const std::vector<qint64> &ids)
{
    // The table name comes from the fixed package lists; one prepared statement serves every ID.
    // With no IDs the result is only whether the statement could be prepared.
    Statement drop(m_s.company, QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(table));
    for (qint64 id : ids) {
        drop.bindInteger(1, id);
        if (!drop.exec())
            return false;
    }
    return drop.ok();
}

std::optional<Failure> Importer::syncTable(const QString &table, bool byCode, QHash<qint64, qint64> *idMap)
{
    Database &db = m_s.company;
    const QStringList columns = sharedColumns(db, m_pkg, table);
    if (columns.isEmpty())
        return Failure{importWriteText(table)};
    // Tables matched by code (CenHlad, CenSkup) use Zkratka; the rest use RepID.
    const QString key = byCode ? QStringLiteral("Zkratka") : QStringLiteral("RepID");
    SourceRows rows(m_pkg, table, columns);
    // The ID is left out so that new rows get local IDs, which idMap then records.
    RowWriter writer(db, table, withoutId(columns));
    // Rows with a RepID are looked up through its unique index.
    std::unique_ptr<Statement> find;
    if (!byCode)
        find = std::make_unique<Statement>(db, writer.findStatement(QStringLiteral("RepID")));
    if (!rows.rows().ok() || !writer.ok() || (find && !find->ok()))
        return Failure{importWriteText(table)};
    const std::vector<int> at = positions(writer, rows);
    const int keyAt = rows.column(key);
    // pKey is unused when rows are matched by code.
    const int pKey = find ? find->parameter(QStringLiteral("RepID")) : 0;
    const int sheetAt = rows.column(QStringLiteral("Sklad"));
    const int groupAt = rows.column(QStringLiteral("Skupina"));
    // Skupiny and Zasoby carry Sklad, and Zasoby carries Skupina as well; both are rewritten
    // through the maps of the earlier syncs. Example: package Sklad 4 mapped to local 17 is
    // written as 17, while a Sklad missing from the map is written as 0.
    const bool remapSheet = table == QLatin1String("Skupiny") || table == QLatin1String("Zasoby");
    const bool remapGroup = table == QLatin1String("Zasoby");

    // Codes are few (price levels and groups): the local ones are kept in memory, first row wins.
    QHash<QString, qint64> codes;
    // With duplicate codes, the row with the lowest ID is the one matched; NULL and empty codes
    // share one key.
    if (byCode) {
        Statement local(db, QStringLiteral("SELECT ID, Zkratka FROM %1 ORDER BY ID").arg(table));
        while (local.next()) {
            const QString code = foldedCode(local, 1);
            if (!codes.contains(code))
                codes.insert(code, local.integer(0));
        }
        if (!local.ok())
            return Failure{importWriteText(table)};
    }

    std::vector<qint64> touched;
    Ticker tick(m_progress, rowCount(m_pkg, table));
    while (rows.rows().next()) {
        const Statement &row = rows.rows();
        // Clearing first gives each row only its own remapped values, never those of the row
        // before.
        writer.clearReplacements();
        if (remapSheet)
            writer.replace(QStringLiteral("Sklad"), sheetAt < 0 || row.isNull(sheetAt) ? 0 : m_sheets.value(row.integer(sheetAt), 0));
        if (remapGroup)
            writer.replace(QStringLiteral("Skupina"), groupAt < 0 || row.isNull(groupAt) ? 0 : m_groups.value(row.integer(groupAt), 0));
        qint64 localId = 0;
        // All bits set stands for "every column". It only matters when a found row's comparison
        // sets it anew; a new row ignores it.
        quint64 changed = ~quint64(0);
        QString code;
        if (byCode) {
            code = foldedCode(row, keyAt);
            localId = codes.value(code, 0);
        } else if (keyAt >= 0 && !row.isNull(keyAt)) {
            find->bindColumn(pKey, row, keyAt);
            if (find->next()) {
                localId = find->integer(0);
                changed = writer.changedColumns(row, at, *find);
            }
            find->reset();
            if (!find->ok())
                return Failure{importWriteText(table)};
        }
        if (localId > 0) {
            // Rows matched by code are rewritten in full, because the code map keeps no local row
            // to compare against.
            const bool ok = byCode ? writer.update(row, at, localId) : writer.updateColumns(row, at, localId, changed);
            if (!ok)
                return Failure{importWriteText(table)};
        } else {
            if (!writer.insert(row, at))
                return Failure{importWriteText(table)};
            localId = writer.lastInsertId();
            // Recording the new code means a later package row with the same code updates this row
            // instead of adding another one.
            if (byCode)
                codes.insert(code, localId);
        }
        touched.push_back(localId);
        // Keyed by the package's ID, which is the value the later tables carry in their
        // references.
        if (idMap)
            idMap->insert(row.integer(0), localId);
        if (!tick.step())
            return Failure{kCancelledText, true};
    }
    if (!rows.rows().ok())
        return Failure{importWriteText(table)};
    // priceGroupRows resolves each package group to a local ID through this map.
    if (table == QLatin1String("CenSkup"))
        m_priceGroups = codes;
    // The price list is always synchronised fully.
    if (!deleteRows(table, untouched(db, table, touched)))
        return Failure{deleteText(table)};
    return std::nullopt;
}

std::optional<Failure> Importer::priceGroupRows()
{
    const QString table = QStringLiteral("CenSkupPol");
    Database &db = m_s.company;
    const QStringList columns = sharedColumns(db, m_pkg, table);
    // Local group items are all removed first and then rebuilt from the package, so there is
    // nothing to match here. This runs after CenSkup's sync, because m_priceGroups must already be
    // filled.
    if (columns.isEmpty() || !db.exec(QStringLiteral("DELETE FROM CenSkupPol"), {}, {}, false))
        return Failure{importWriteText(table)};
    Statement groups(m_pkg, QStringLiteral("SELECT ID, Zkratka FROM CenSkup ORDER BY ID"));
    // The row statement is parameterised by the package group ID and bound again for each group;
    // items whose IDCenSkup matches no package group are never read.
    SourceRows rows(m_pkg, table, columns, QStringLiteral("IDCenSkup = :IDCenSkup"));
    RowWriter writer(db, table, withoutId(columns));
    if (!groups.ok() || !rows.rows().ok() || !writer.ok())
        return Failure{importWriteText(table)};
    const std::vector<int> at = positions(writer, rows);
    const int pGroup = rows.rows().parameter(QStringLiteral("IDCenSkup"));
    Ticker tick(m_progress, rowCount(m_pkg, table));
    while (groups.next()) {
        writer.clearReplacements();
        // A group code missing from the map writes 0 as IDCenSkup.
        writer.replace(QStringLiteral("IDCenSkup"), m_priceGroups.value(foldedCode(groups, 1), 0));
        rows.rows().bindInteger(pGroup, groups.integer(0));
        while (rows.rows().next()) {
            if (!writer.insert(rows.rows(), at))
                return Failure{importWriteText(table)};
            if (!tick.step())
                return Failure{kCancelledText, true};
        }
        if (!rows.rows().ok())
            return Failure{importWriteText(table)};
    }
    if (!groups.ok())
        return Failure{importWriteText(table)};
    return std::nullopt;
}

std::optional<Failure> Importer::priceList()
{
    // Sklady and Skupiny come first because Skupiny and Zasoby remap their references through the
    // maps these calls fill.
    if (auto f = syncTable(QStringLiteral("Sklady"), false, &m_sheets))
        return f;
    if (auto f = syncTable(QStringLiteral("Skupiny"), false, &m_groups))
        return f;
    // Items arriving in bulk: the item indexes are made once at the end instead of row by row
    // (several times faster for a whole price list). Inside the transaction: a failure or a
    // cancel brings them back with everything else.
    const QString zasoby = QStringLiteral("Zasoby");
    const qint64 incoming = rowCount(m_pkg, zasoby);
    QStringList rebuild;
    // Example: 30000 incoming rows against 12000 local ones gives 24000 < 30000, so the indexes
    // are rebuilt; against 15000 local ones, 30000 is not below 30000, so the indexes stay.
    if (incoming >= kRebuildIndexesFrom && rowCount(m_s.company, zasoby) * 2 < incoming) {
        // The definitions are read before the drop so that each index can be created again after
        // Zasoby is synced.
        rebuild = indexDefinitions(m_s.company, zasoby, false);
        for (const QString &index : indexNames(m_s.company, zasoby, false))
            if (!m_s.company.exec(QStringLiteral("DROP INDEX ") + index, {}, {}, false))
                return Failure{importWriteText(zasoby)};
    }
    if (auto f = syncTable(zasoby, false, nullptr))
        return f;
    // Example: 4 indexes show 0, 25, 50 and 75%, and a cancel is checked before each index is
    // created.
    for (int i = 0; i < rebuild.size(); ++i) {
        m_progress.setPercent(int(i * 100 / rebuild.size()));
        if (m_progress.cancelRequested())
            return Failure{kCancelledText, true};
        if (!m_s.company.exec(rebuild[i], {}, {}, false))
            return Failure{importWriteText(zasoby)};
    }
    if (auto f = syncTable(QStringLiteral("CenHlad"), true, nullptr))
        return f;
    if (auto f = syncTable(QStringLiteral("CenSkup"), true, nullptr))
        return f;
    return priceGroupRows();
}

int packageVersion(Database &package)
{
    // Takes the first Verze row by ID; a failed query or an empty table gives 0.
    QSqlQuery q = package.query(QStringLiteral("SELECT VerID FROM Verze ORDER BY ID"));
    return q.isActive() && q.next() ? q.value(0).toInt() : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------

bool mayOpen(Session &s, Direction direction)
{
    // Export and import are guarded by separate rights.
    return checkRight(s, direction == Direction::Export ? Permission::PrenosNaJinyPCExport
                                                        : Permission::PrenosNaJinyPCImport);
}

ExportChoice loadExportChoice(Session &s)
{
    ExportChoice c;
    // Both parts default to on when nothing has been saved.
    c.addresses = SettingsValue::toBool(loadUserValue(s, UserStore::Company, Key::ExportAdresar), true);
    c.priceList = SettingsValue::toBool(loadUserValue(s, UserStore::Company, Key::ExportCenik), true);
    c.path = loadUserValue(s, UserStore::Company, Key::ExportSoubor);
    return c;
}

ImportChoice loadImportChoice(Session &s)
{
    ImportChoice c;
    c.addresses = SettingsValue::toBool(loadUserValue(s, UserStore::Company, Key::ImportAdresar), true);
    // Full sync defaults to off.
    c.fullSync = SettingsValue::toBool(loadUserValue(s, UserStore::Company, Key::ImportPlna), false);
    c.priceList = SettingsValue::toBool(loadUserValue(s, UserStore::Company, Key::ImportCenik), true);
    c.path = loadUserValue(s, UserStore::Company, Key::ImportSoubor);
    return c;
}

// Export and import share this one path, so each run first removes what an earlier run left there.
QString workingFile(const Session &s) { return s.tempFolder + kEntryName; }

Outcome exportPackage(Session &s, const ExportChoice &choice, Progress &progress)
{
    // Clears a cancel left from an earlier run, so it cannot stop this one at once.
    progress.clearCancel();
    ProgressScope working(progress, kExportWorking, true);
    const QString temp = workingFile(s);
    if (!removeWorkingFile(temp))
        return failed(QStringLiteral("Nelze přepsat dočasný soubor ") + temp);
    // The package starts as a copy of a template from the program folder, found regardless of
    // case, so the tables exist before any rows are copied.
    const QString templ = Paths::findNoCase(s.programFolder, QStringLiteral("Res/0001.res"));
    if (!QFile::copy(templ, temp))
        return failed(QStringLiteral("Při kopírování souboru ") + templ + QStringLiteral(" do ") + temp
                      + QStringLiteral(" došlo k chybě."));
    // Qt's copy keeps the template's permissions, and the working file has to be writable by its
    // owner.
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The inner block ends the package's scope before the file is archived.
        Database package(QStringLiteral("transfer-export"));
        // The package travels as one file: rollback journal, nothing left in a write-ahead log.
        if (!package.open(temp, Database::OpenMode::Private))
            return failed(tempConnectText(package.lastError()));
        // The package is read row by row and never opened as a company: the price list's sort
        // indexes would only make it slower to write and several times larger.
        for (const QString &index : indexNames(package, QStringLiteral("Zasoby"), false))
            package.exec(QStringLiteral("DROP INDEX ") + index, {}, {}, false);

        CacheScope cache(package, kCacheMiB);
        Transaction t(package);
        QStringList tables;
        // Address tables come before the price list tables, each in the order of its list.
        if (choice.addresses)
            tables << addressTables();
        if (choice.priceList)
            tables << priceListTables();
        for (const QString &table : tables) {
            const Step step = copyTable(s.company, package, table, progress);
            if (step == Step::Cancelled)
                return cancelled();
            if (step == Step::Failed)
                return failed(exportWriteText());
        }
        if (!t.commit())
            return failed(exportWriteText());
    }
    // The bar restarts for the archive phase.
    progress.setPercent(0);
    QString error;
    bool wasCancelled = false;
    int code = 0;
    // The callback returns false to stop. wasCancelled separates a user stop from a failure, and
    // code feeds the error text.
    const bool ok = archive::write(
        choice.path, {{kEntryName, temp}},
        [&progress](int percent) {
            progress.setPercent(percent);
            return !progress.cancelRequested();
        },
        error, &wasCancelled, &code);
    if (wasCancelled)
        return cancelled();
    if (!ok)
        return failed(zipText(QStringLiteral("Při vytváření ZIP souboru %1 došlo k chybě (ErrorCode: %2, Message: %3)."),
                              choice.path, code, error));
    return {true, false, {}};
}

Outcome importPackage(Session &s, const ImportChoice &choice, Progress &progress)
{
    progress.clearCancel();
    // The import is one transaction, so unlike writing row by row it can be stopped safely.
    ProgressScope working(progress, kImportWorking, true);
    const QString temp = workingFile(s);
    if (!removeWorkingFile(temp))
        return failed(QStringLiteral("Nelze přepsat dočasný soubor ") + temp);
    const QString zipFormat = QStringLiteral("Při dekomprimaci ZIP souboru %1 došlo k chybě (ErrorCode: %2, Message: %3).");
    {
        // Only the root entry of exactly this name is ever extracted, and only into the working file.
        archive::Reader reader(Qt::CaseSensitive);
        if (!reader.open(choice.path))
            return failed(zipText(zipFormat, choice.path, reader.errorCode(), reader.error()));
        if (!reader.contains(kEntryName))
            return failed(QStringLiteral("Soubor %1 není platný přenosový soubor.").arg(choice.path));
        // kMaxPackageBytes caps the extracted size. A false result with no error text means the
        // callback asked to stop.
        if (!reader.extract(kEntryName, temp, kMaxPackageBytes, [&progress](int percent) {
                progress.setPercent(percent);
                return !progress.cancelRequested();
            })) {
            if (reader.error().isEmpty())
                return cancelled();
            return failed(zipText(zipFormat, choice.path, reader.errorCode(), reader.error()));
        }
    }
    // A missing working file after extraction is reported as an invalid package.
    if (!QFileInfo::exists(temp))
        return failed(QStringLiteral("Soubor %1 není platný přenosový soubor.").arg(choice.path));
    // The extracted file is checked as a database before a connection to it is opened.
    const DatabaseCheck file = checkDatabaseFile(temp);
    if (!file.sound())
        return failed(tempConnectText(file.reason));
    Database package(QStringLiteral("transfer-import"));
    if (!package.open(temp, Database::OpenMode::Private))
        return failed(tempConnectText(package.lastError()));

    // The package has to come from exactly this company version, or nothing is imported.
    if (packageVersion(package) != kCompanyVersion)
        return failed(kOtherVersionText);
    // The chosen part has to be present in the package; Sklady stands for the whole price list.
    if (choice.addresses && rowCount(package, QStringLiteral("Adresar")) <= 0)
        return failed(kNoAddressesText);
    if (choice.priceList && rowCount(package, QStringLiteral("Sklady")) <= 0)
        return failed(kNoPriceListText);
    // With neither part chosen, the run succeeds without writing anything, after the package
    // checks have passed.
    if (!choice.addresses && !choice.priceList)
        return {true, false, {}};

    std::optional<Failure> failure;
    {
        // Statements of the run pass no stamps; the stamps are written once, after the commit.
        stamps::SuspendedStamping quiet(s, {});
        CacheScope cache(s.company, kCacheMiB);
        Transaction t(s.company);
        // If the transaction does not start, nothing is written.
        if (!t.ok())
            return failed(Database::writeErrorText());
        {
            Importer importer(s, package, progress);
            if (choice.addresses)
                failure = importer.addresses(choice.fullSync);
            // The price list runs only after the addresses, when chosen, have succeeded.
            if (!failure && choice.priceList)
                failure = importer.priceList();
        }
        // Commit happens only with no failure; after a failure or a cancel, t is left uncommitted.
        if (!failure && !t.commit())
            failure = Failure{Database::writeErrorText()};
    }
    if (failure)
        return {false, failure->cancelled, failure->text};
    // Stamps are written only after a successful commit, one for each part imported.
    if (choice.addresses)
        stamps::write(s, stamps::kAdresar);
    if (choice.priceList) {
        stamps::write(s, stamps::kZasoby);
        stamps::write(s, stamps::kSkupiny);
    }
    return {true, false, {}};
}

// ---------------------------------------------------------------------------------------------

bool runExport(Session &s, const ExportChoice &choice, Progress &progress)
{
    // The path is trimmed before every check and before it is saved.
    const QString path = choice.path.trimmed();
    if (path.isEmpty()) {
        s.prompter.warning(kEmptyPathText);
        return false;
    }
    const QFileInfo target(path);
    // An existing file is overwritten only after the user confirms.
    if (target.exists()
        && !s.prompter.question(QStringLiteral("Soubor %1 již existuje, opravdu ho chcete přepsat ?").arg(path)))
        return false;
    if (!target.absoluteDir().exists()) {
        s.prompter.error(QStringLiteral("Složka \"%1\" neexistuje, zadejte platné umístění.").arg(target.absolutePath()));
        return false;
    }
    if (!choice.addresses && !choice.priceList) {
        s.prompter.warning(QStringLiteral("Není určen rozsah exportu (adresář nebo ceník)."));
        return false;
    }
    // The choices are saved only after all the checks have passed, and before the run, so they are
    // kept even when the export fails.
    saveUserValue(s, UserStore::Company, Key::ExportAdresar, SettingsValue::fromBool(choice.addresses));
    saveUserValue(s, UserStore::Company, Key::ExportCenik, SettingsValue::fromBool(choice.priceList));
    saveUserValue(s, UserStore::Company, Key::ExportSoubor, path);
    ExportChoice run = choice;
    // The export gets the absolute path, while the settings keep the path as the user typed it.
    run.path = target.absoluteFilePath();
    const Outcome outcome = exportPackage(s, run, progress);
    if (!outcome.ok) {
        s.prompter.error(outcome.error);
        return false;
    }
    s.prompter.information(kExportDoneText);
    return true;
}

bool runImport(Session &s, const ImportChoice &choice, Progress &progress)
{
    const QString path = choice.path.trimmed();
    if (path.isEmpty()) {
        s.prompter.warning(kEmptyPathText);
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        s.prompter.warning(QStringLiteral("Soubor \"%1\" neexistuje, zadejte platné umístění souboru.").arg(path));
        return false;
    }
    // The choices are saved before the confirmation, so they are kept even when the user declines.
    saveUserValue(s, UserStore::Company, Key::ImportAdresar, SettingsValue::fromBool(choice.addresses));
    saveUserValue(s, UserStore::Company, Key::ImportPlna, SettingsValue::fromBool(choice.fullSync));
    saveUserValue(s, UserStore::Company, Key::ImportSoubor, path);
    saveUserValue(s, UserStore::Company, Key::ImportCenik, SettingsValue::fromBool(choice.priceList));
    if (!s.prompter.question(QStringLiteral("Opravdu chcete provést tuto operaci a přepsat stávající data?")))
        return false;
    ImportChoice run = choice;
    run.path = QFileInfo(path).absoluteFilePath();
    // Full synchronisation belongs to the address book only.
    run.fullSync = choice.addresses && choice.fullSync;
    const Outcome outcome = importPackage(s, run, progress);
    if (!outcome.ok) {
        s.prompter.error(outcome.error);
        return false;
    }
    s.prompter.information(kImportDoneText);
    return true;
}

} // namespace transfer
