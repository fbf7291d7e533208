/*
 * Creates, lists, checks and restores backup archives of the company and global databases.
 * createBackup copies the databases (a snapshot, or a rebuild from the server) into a private
 * working folder, adds an info.ini description and the user's forms, and packs them with
 * archive::write. restoreArchive extracts and checks every chosen entry with inspect() before
 * touching current files, then swaps files in by renames or copies them to the server, and deletes
 * the old files only after everything succeeded. ExclusiveAccess closes the session's connections
 * and takes a marker while no other station is present; reconnect() reopens them.
 */
#include "core/backup/Backup.h"

#include "core/DateFormat.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerCopy.h"
#include "core/db/ServerSchema.h"
#include "core/db/Snapshot.h"
#include "core/db/Upgrade.h"
#include "core/fs/FileLock.h"
#include "core/fs/Paths.h"
#include "core/ini/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace backup {

namespace {

// Shown when another station still holds a database; the operation then stops before changing
// anything.
const QString kOtherStationsText = QStringLiteral(
    "Zálohování nyní nelze spustit - na některé další stanici v síti je program stále spuštěný. Ukončete na všech "
    "stanicích tento program a zkuste to znovu.");
// Appended to restore errors raised before old files are deleted, telling that the current data
// stayed as it was.
const QString kUntouched = QStringLiteral("\n\nAktuální data zůstala beze změny.");
// SQLite keeps a database's rollback journal, or its WAL and shared-memory index, in files named
// with these suffixes; they move together with their database so none is applied to another file.
const QStringList kSidecars = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

// Every run works in a folder of its own inside the per-user temporary folder: a window and a
// command line of the same user may back up or restore at the same time.
QString workTemplate(const Session &s) { return s.tempFolder + QStringLiteral("zaloha-XXXXXX"); }

// The path shown is the file or folder that could not be made in the working folder.
QString tempFileText(const QString &path) { return QStringLiteral("Chyba : nelze vytvořit TEMP soubor ") + path; }

// True also when there is nothing to remove, so a fresh archive name passes.
bool removeIfPresent(const QString &path) { return !QFileInfo::exists(path) || QFile::remove(path); }

bool renamePath(const QString &from, const QString &to)
{
    // A plain rename, which replaces the target in one step only within one file system; staged
    // copies are therefore placed beside their targets.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool isFormName(const QString &name)
{
    // Case-insensitive match on the extensions userForms packs, so a restore takes back exactly
    // those kinds of files.
    return name.endsWith(QLatin1String(".frx"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

// One database of a restore on its way from the archive to the data folder.
struct Part {
    QString entry;      // name inside the archive
    QString target;     // the current file
    QString extracted;  // checked copy in the temporary folder
    QString staged;     // the checked copy beside the target
    QString aside;      // the current file moved aside
    // Chooses the global table set in inspect() and the server database name "Global".
    bool global = false;
    // Set once the staged file is in place, so undoPart knows which parts to put back.
    bool swapped = false;
    // Whether a current file existed; without one an undo only removes the restored file.
    bool hadTarget = false;
};

void moveSidecars(const QString &fromBase, const QString &toBase)
{
    // Missing sidecars are skipped, and rename results are not checked.
    for (const QString &suffix : kSidecars)
        if (QFileInfo::exists(fromBase + suffix))
            renamePath(fromBase + suffix, toBase + suffix);
}

// Puts a swapped part back: the restored file out, the old one (with its journal) in.
void undoPart(Part &p)
{
    // A part never swapped has nothing to undo, so undoPart can be run over every part after a
    // failure.
    if (!p.swapped)
        return;
    // The restored file goes first so the old one can be renamed back under the target name.
    QFile::remove(p.target);
    if (p.hadTarget) {
        renamePath(p.aside, p.target);
        moveSidecars(p.aside, p.target);
    }
    p.swapped = false;
}

bool swapPart(Session &s, Part &p)
{
    p.hadTarget = QFileInfo::exists(p.target);
    if (p.hadTarget) {
        // Leftovers under the aside name, with their sidecars, are removed so the rename below
        // lands on a free name.
        for (const QString &suffix : kSidecars)
            QFile::remove(p.aside + suffix);
        QFile::remove(p.aside);
        if (!renamePath(p.target, p.aside)) {
            s.prompter.error(QStringLiteral("Chyba : nelze přepsat soubor ") + p.target + kUntouched);
            return false;
        }
        // A journal belongs to the file it was written for: it goes aside with it.
        moveSidecars(p.target, p.aside);
    }
    // If the staged file cannot take the target's place, the old file and its sidecars are renamed
    // straight back, so a failure here leaves the folder as it was.
    if (!renamePath(p.staged, p.target)) {
        if (p.hadTarget) {
            renamePath(p.aside, p.target);
            moveSidecars(p.aside, p.target);
        }
        s.prompter.error(QStringLiteral("Chyba : nelze vytvořit soubor ") + p.target + kUntouched);
        return false;
    }
    p.swapped = true;
    return true;
}

void syncPath(const QString &path)
{
    QFile f(path);
    // The staged copy's data is forced to disk before the swap; a file that cannot be opened is
    // skipped.
    if (f.open(QIODevice::ReadOnly)) {
        ::fsync(f.handle());
        f.close();
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString archivePath(const QString &folder, const QString &company, const QDate &date, bool *allTaken)
{
    // Names look like dd-MM-yyyy_DEMO_1.zbf, then _2 when that exists; the first free number from
    // 1 to 999 is taken.
    const QString base = Paths::withSlash(folder) + date.toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char('_')
        + company + QLatin1Char('_');
    if (allTaken)
        *allTaken = false;
    for (int n = 1; n <= 999; ++n) {
        const QString path = base + QString::number(n) + QStringLiteral(".zbf");
        if (!QFileInfo::exists(path))
            return path;
    }
    // With all 999 taken the last name is returned and allTaken tells the caller it would be
    // overwritten.
    if (allTaken)
        *allTaken = true;
    return base + QStringLiteral("999.zbf");
}

IniFile describe(const Session &s, const QString &archivePath, bool shared)
{
    IniFile ini;
    // The description stored as info.ini in every archive; Global and FRM both record whether the
    // global database and the forms went in.
    ini.setValue(kInfoSection, QStringLiteral("Program"), kProgramMarker);
    ini.setValue(kInfoSection, QStringLiteral("FullPath"), archivePath);
    ini.setValue(kInfoSection, QStringLiteral("AgendaFile"), s.companyName + QStringLiteral(".MDB"));
    ini.setBool(kInfoSection, QStringLiteral("Global"), shared);
    ini.setBool(kInfoSection, QStringLiteral("FRM"), shared);
    // The title from the company settings is preferred, with the base name used when the title is
    // empty.
    ini.setValue(kInfoSection, QStringLiteral("Name"), s.companyTitle.isEmpty() ? s.companyName : s.companyTitle);
    ini.setValue(kInfoSection, QStringLiteral("Creator"), s.user.jmeno);
    ini.setValue(kInfoSection, QStringLiteral("DateTime"),
                 QDateTime::currentDateTime().toString(shortDatePattern() + QStringLiteral(" H:mm:ss")));
    ini.setValue(kInfoSection, QStringLiteral("Version"), QLatin1String(kProgramVersion));
    // The counter value before createBackup increments it.
    ini.setValue(kInfoSection, QStringLiteral("ID"), QString::number(s.backupId));
    return ini;
}

std::optional<ArchiveInfo> readDescription(const IniFile &ini, const QString &archivePath)
{
    ArchiveInfo info;
    // The marker is compared trimmed and in upper case; a file without it is not accepted as a
    // backup of this program.
    if (ini.value(kInfoSection, QStringLiteral("Program")).trimmed().toUpper() != kProgramMarker)
        return std::nullopt;
    info.agendaFile = ini.value(kInfoSection, QStringLiteral("AgendaFile")).trimmed();
    // The company file name comes from the archive and is later looked up as an entry, so it must
    // be a plain name.
    if (info.agendaFile.isEmpty() || !archive::isPlainName(info.agendaFile))
        return std::nullopt;
    // The short name is kept in upper case; the full path is what restoring and deleting use.
    info.soubor = QFileInfo(archivePath).fileName().toUpper();
    info.souborPlny = archivePath;
    info.agendaName = ini.value(kInfoSection, QStringLiteral("Name"));
    info.vytvoril = ini.value(kInfoSection, QStringLiteral("Creator"));
    info.datumCas = ini.value(kInfoSection, QStringLiteral("DateTime"));
    info.global = ini.boolValue(kInfoSection, QStringLiteral("Global"), false);
    info.frm = ini.boolValue(kInfoSection, QStringLiteral("FRM"), false);
    info.verze = ini.value(kInfoSection, QStringLiteral("Version"));
    info.idZal = ini.intValue(kInfoSection, QStringLiteral("ID"), 0);
    return info;
}

QStringList userForms(const Session &s)
{
    QStringList out;
    const QDir dir(s.printFolder);
    // Spreadsheet templates are .xlsx here; .xls files of older installations go along.
    for (const QString &name :
         dir.entryList({QStringLiteral("*.frx"), QStringLiteral("*.xls"), QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name))
        if (!name.startsWith(QLatin1Char('_')) && archive::isPlainName(name))
            out << name;
    return out;
}

// ---------------------------------------------------------------------------------------------

ExclusiveAccess::~ExclusiveAccess()
{
    // An access still active at destruction is ended with reconnection, so an early return cannot
    // leave the session without connections.
    if (m_active)
        end(true);
}

bool reconnect(Session &s)
{
    // Reopens only what is closed and reports each failure on its own; the result is false if
    // either fails.
    bool ok = true;
    if (!s.global.isOpen() && !s.global.open(s.globalPath())) {
        s.prompter.error(QStringLiteral("Při pokusu o připojení hlavní databáze došlo k následující chybě:\n\n")
                         + s.global.lastError());
        ok = false;
    }
    if (!s.company.isOpen() && !s.company.open(s.companyPath(s.companyName))) {
        s.prompter.error(QStringLiteral("Při otevření firmy došlo k chybě:\n\n") + s.company.lastError());
        ok = false;
    }
    return ok;
}

bool ExclusiveAccess::begin(Permission right)
{
    // The user's right is checked before any connection is closed.
    if (!checkRight(m_s, right))
        return false;
    // Cleared so a cancel left over from earlier work does not stop this one.
    m_s.progress.clearCancel();
    // The paths of open connections are taken before closing them, with the session's paths when a
    // connection was closed, so the checks below look at the files actually in use.
    const QString globalPath = m_s.global.isOpen() ? m_s.global.path() : m_s.globalPath();
    const QString companyPath = m_s.company.isOpen() ? m_s.company.path() : m_s.companyPath(m_s.companyName);
    // All three connections close so this station holds no database while others are checked and
    // files are copied or replaced.
    m_s.company.close();
    m_s.global.close();
    m_s.aux.close();
    // Every running station keeps the global database open; one with only this company open
    // (a command-line run) counts as well.
    bool othersPresent = false;
    if (serverOf(m_s.global)) {
        // On the server the global connection stays, on no schema of the program: it holds the
        // exclusive-operation marker and does the copies.
        if (!openServerDatabase(m_s.global)) {
            m_s.prompter.error(m_s.global.lastError());
            reconnect(m_s);
            return false;
        }
        // A marker that is not held counts as another station present.
        const ServerMarker global(m_s.global, QFileInfo(globalPath).completeBaseName(), true);
        const ServerMarker company(m_s.global, QFileInfo(companyPath).completeBaseName(), true);
        othersPresent = !global.held() || !company.held();
    } else {
        // On files, another station shows up as a lock held elsewhere on a database's marker file.
        othersPresent = FileLock::isHeldElsewhere(Database::markerPath(globalPath))
            || FileLock::isHeldElsewhere(Database::markerPath(companyPath));
    }
    if (othersPresent) {
        m_s.prompter.warning(kOtherStationsText);
        // The global connection may be open on the server database from above; it is closed before
        // reconnect opens the usual connections.
        m_s.global.close();
        reconnect(m_s);
        return false;
    }
    // Without the exclusive marker the operation does not begin.
    m_marker = RecordLock::exclusive(m_s);
    if (!m_marker) {
        m_s.global.close();
        reconnect(m_s);
        return false;
    }
    m_active = true;
    return true;
}

void ExclusiveAccess::end(bool reconnectAfter)
{
    if (!m_active)
        return;
    // Cleared first, so a second end() or the destructor does nothing more.
    m_active = false;
    m_marker.release();
    if (serverOf(m_s.global))
        m_s.global.close();  // the server database itself: the program's connections open schemas
    if (reconnectAfter)
        reconnect(m_s);
}

// ---------------------------------------------------------------------------------------------

QString createBackup(Session &s, const QString &folderIn, bool shared)
{
    // Trimmed and given a trailing slash; an empty or missing folder stops before any file is
    // made.
    const QString folder = Paths::withSlash(folderIn.trimmed());
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        s.prompter.error(QStringLiteral("Složka pro zálohování neexistuje - zadejte platnou složku."));
        return {};
    }
    bool allTaken = false;
    const QString path = archivePath(folder, s.companyName, QDate::currentDate(), &allTaken);
    // Only when all 999 names are used is the user asked; the answer No stops the backup.
    if (allTaken
        && !s.prompter.question(QStringLiteral("Soubor ") + path + QStringLiteral(" již existuje, opravdu ho chcete přepsat ?")))
        return {};
    // An existing archive, possible only when every name is taken, is removed up front; if it
    // cannot be, nothing is written.
    if (!removeIfPresent(path)) {
        s.prompter.error(QStringLiteral("Chyba : nelze přepsat záložní soubor ") + path);
        return {};
    }
    // The working folder and everything in it are removed when work goes out of scope, on every
    // return.
    const QTemporaryDir work(workTemplate(s));
    const QString infoPath = work.filePath(kInfoName);
    if (!work.isValid()) {
        s.prompter.error(tempFileText(infoPath));
        return {};
    }

    const QString companyFile = s.companyName + QStringLiteral(".MDB");
    // The copies carry a "zaloha-" prefix in the working folder; the archive stores them under
    // their plain names.
    const QString companyCopy = work.filePath(QStringLiteral("zaloha-") + companyFile);
    const QString globalCopy = work.filePath(QStringLiteral("zaloha-Global.MDB"));
    bool ok = false;
    QString error;
    bool cancelled = false;
    {
        // The scope hides the cancellable working window on every way out, including the early
        // return below.
        ProgressScope working(s.progress, QStringLiteral("Probíhá vytvoření záložní kopie\nprosím čekejte..."), true);
        s.progress.setPercent(0);
        if (!describe(s, path, shared).save(infoPath)) {
            s.prompter.error(tempFileText(infoPath));
            return {};
        }
        // The counter rises once per backup attempt, after the description with the previous value
        // is saved.
        ++s.backupId;

        // The archive holds SQLite files of the usual structure in either mode, so it can be
        // restored into either: on the server they are made from the templates and the schemas.
        const bool server = serverOf(s.global) != nullptr;
        // Locally the SQLite file is snapshotted; on the server a SQLite file is built from a
        // template of the program folder and the server schema. Either way a cancel sets cancelled
        // and leaves error empty.
        const auto copyOut = [&](const QString &file, const QString &databaseName, const QString &templ, const QString &to) {
            if (!server)
                return snapshotDatabase(file, to, s.progress, error, cancelled);
            ServerCopyOptions options;
            options.progress = &s.progress;
            if (copyServerToFile(s.global, databaseName, Paths::findNoCase(s.programFolder, templ), to, options, &error))
                return true;
            // The server copy reports a cancel through its fixed text, which is turned into the
            // flag so it is not shown as an error.
            cancelled = error == kCopyCancelledText;
            if (cancelled)
                error.clear();
            return false;
        };
        // The description is always the first entry.
        QList<archive::Entry> entries{{kInfoName, infoPath}};
        // The global database is copied only after the company database succeeded, and forms only
        // with the global database; a failure or cancel skips the archive below.
        if (copyOut(s.companyPath(s.companyName), s.companyName, QStringLiteral("Res/0001.res"), companyCopy)) {
            entries.append({companyFile, companyCopy});
            if (shared) {
                if (copyOut(s.globalPath(), QStringLiteral("Global"), QStringLiteral("Res/0002.res"), globalCopy)) {
                    entries.append({QStringLiteral("Global.MDB"), globalCopy});
                    // Forms are packed straight from the print folder, without a copy.
                    for (const QString &form : userForms(s))
                        entries.append({form, s.printFolder + form});
                }
            }
        }
        if (error.isEmpty() && !cancelled) {
            // The copies count as the first 5 percent and the archive's 0-100 is mapped onto the
            // other 95, e.g. 40 gives 5 + 40 * 95 / 100 = 43.
            s.progress.setPercent(5);
            ok = archive::write(
                path, entries,
                [&s](int percent) {
                    s.progress.setPercent(5 + percent * 95 / 100);
                    // A false here makes archive::write stop and remove its partial file.
                    return !s.progress.cancelRequested();
                },
                error, &cancelled);
        }
    }
    // A cancel leaves error empty and ok false, so only the general failure message is shown.
    if (!error.isEmpty())
        s.prompter.error(error);
    if (!ok) {
        s.prompter.error(QStringLiteral("Při vytváření záložního souboru ") + path + QStringLiteral(" došlo k chybě."));
        return {};
    }
    s.prompter.information(QStringLiteral("Vytvoření záložní kopie proběhlo úspěšně.\n\nByl vytvořen záložní soubor ") + path);
    return path;
}

// ---------------------------------------------------------------------------------------------

std::optional<ArchiveInfo> readArchive(Session &s, const QString &path, QString *error)
{
    // Every refusal goes through fail, which fills error when asked and returns no info.
    auto fail = [&](const QString &why) -> std::optional<ArchiveInfo> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    archive::Reader reader;
    if (!reader.open(path))
        return fail(QStringLiteral("Soubor ") + path + QStringLiteral(" není platný záložní soubor (") + reader.error()
                    + QStringLiteral(")."));
    const QTemporaryDir work(workTemplate(s));
    const QString infoPath = work.filePath(kInfoName);
    if (!work.isValid())
        return fail(tempFileText(infoPath));
    // The description is capped at 64 KiB, so this step never writes a large file.
    if (!reader.extract(kInfoName, infoPath, 64 * 1024))
        return fail(QStringLiteral("Soubor ") + path + QStringLiteral(" neobsahuje popis zálohy (info.ini)."));
    IniFile ini;
    const bool loaded = ini.load(infoPath);
    // The absolute path is recorded, so restoring and deleting later do not depend on the current
    // folder.
    std::optional<ArchiveInfo> info = loaded ? readDescription(ini, QFileInfo(path).absoluteFilePath()) : std::nullopt;
    if (!info)
        return fail(QStringLiteral("Soubor ") + path + QStringLiteral(" není záloha tohoto programu."));
    // The archive must hold the company entry its description names and, when it claims the global
    // database, Global.MDB; the message names the company file when that is missing, otherwise
    // Global.MDB.
    if (!reader.contains(info->agendaFile) || (info->global && !reader.contains(QStringLiteral("Global.MDB"))))
        return fail(QStringLiteral("Záložní soubor ") + path + QStringLiteral(" je neúplný: chybí v něm soubor ")
                    + (reader.contains(info->agendaFile) ? QStringLiteral("Global.MDB") : info->agendaFile)
                    + QLatin1Char('.'));
    return info;
}

QList<ArchiveInfo> listArchives(Session &s, const QString &folderIn)
{
    QList<ArchiveInfo> list;
    const QString folder = Paths::withSlash(folderIn.trimmed());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return list;
    ProgressScope working(s.progress, QStringLiteral("Načítám seznam záložních souborů\nprosím čekejte..."));
    // Files that are not readable backups of this program are skipped silently; readArchive's
    // reason is not requested.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.zbf")}, QDir::Files, QDir::Name)) {
        if (std::optional<ArchiveInfo> info = readArchive(s, folder + name))
            list.append(*info);
    }
    // Newest first by the stored counter; stable_sort keeps name order among equal counters.
    std::stable_sort(list.begin(), list.end(), [](const ArchiveInfo &a, const ArchiveInfo &b) { return a.idZal > b.idZal; });
    return list;
}

bool deleteArchive(Session &s, const ArchiveInfo &info)
{
    // Nothing is removed unless the user answers Yes.
    if (!s.prompter.question(QStringLiteral("Opravdu chcete smazat soubor ") + info.souborPlny
                             + QStringLiteral(" ?\n\nPozor: tato operace je nevratná!")))
        return false;
    if (!QFile::remove(info.souborPlny)) {
        s.prompter.error(QStringLiteral("Soubor ") + info.souborPlny + QStringLiteral(" se nepodařilo smazat."));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

enum class Check { Ok, Bad, Newer };

Check inspect(const QString &path, bool global, QString &reason, int &version)
{
    // Classifies an extracted database: Bad with a reason when it cannot be opened, fails SQLite's
    // integrity check, lacks the tables of its kind or has no version; Newer when its version
    // exceeds this program's; otherwise Ok. version is set only once a version is read.
    Database db(QStringLiteral("restore-check"));
    // A file of our own until it is moved in: it goes in with the rollback journal, and each
    // station then puts it in the mode of its folder.
    if (!db.open(path, Database::OpenMode::Private)) {
        reason = QStringLiteral("soubor není databáze (") + db.lastError() + QLatin1Char(')');
        return Check::Bad;
    }
    QStringList findings;
    {
        // integrity_check returns rows of text; a healthy file gives the single row "ok".
        QSqlQuery q = db.query(QStringLiteral("PRAGMA integrity_check"));
        if (!q.isActive()) {
            reason = QStringLiteral("databázi nelze přečíst (") + db.lastError() + QLatin1Char(')');
            return Check::Bad;
        }
        while (q.next())
            for (const QString &line : q.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (!line.startsWith(QLatin1String("***")))
                    findings << line;
    }
    if (findings != QStringList{QStringLiteral("ok")}) {
        // At most the first three findings go into the reason.
        reason = QStringLiteral("databáze je poškozená (") + findings.mid(0, 3).join(QStringLiteral("; ")) + QLatin1Char(')');
        return Check::Bad;
    }
    const QStringList required = global
        ? QStringList{QStringLiteral("Verze"), QStringLiteral("Login"), QStringLiteral("Poznamky"), QStringLiteral("KonfigTab")}
        : QStringList{QStringLiteral("Verze"), QStringLiteral("Nastaveni"), QStringLiteral("Nabidky"),
                      QStringLiteral("Zasoby"), QStringLiteral("Adresar")};
    for (const QString &table : required) {
        // Table names are compared in lower case, so a file with other letter case still matches.
        if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(:Name)"),
                      {{QStringLiteral("Name"), table}})
                .toInt()
            == 0) {
            reason = global ? QStringLiteral("nejde o globální databázi tohoto programu")
                            : QStringLiteral("nejde o databázi firmy tohoto programu");
            return Check::Bad;
        }
    }
    const QVariant v = db.scalar(QStringLiteral("SELECT VerID FROM Verze"));
    // With no version read the file is refused.
    if (!v.isValid()) {
        reason = QStringLiteral("databáze nemá uvedenou verzi struktury");
        return Check::Bad;
    }
    version = v.toInt();
    // A newer structure is reported apart from damage, so callers can show the version message.
    if (version > (global ? kGlobalVersion : kCompanyVersion))
        return Check::Newer;
    return Check::Ok;
}

// The extracted forms over the print folder's, each through a temporary name; false (shown) at
// the first one that cannot be written.
bool putForms(Session &s, const QStringList &forms, const QString &formsTemp)
{
    for (const QString &name : forms) {
        // The existing form is found in any letter case, so the restore overwrites it instead of
        // adding a second file.
        const QString target = Paths::findNoCase(s.printFolder, name);
        // Written under a .obnova name and then renamed, so a failed copy never leaves a half form
        // under its real name.
        if (!Paths::copyFile(formsTemp + name, target + QStringLiteral(".obnova"))
            || !renamePath(target + QStringLiteral(".obnova"), target)) {
            QFile::remove(target + QStringLiteral(".obnova"));
            s.prompter.error(QStringLiteral("Chyba : nelze přepsat soubor ") + target);
            // Forms written before the failing one stay in place.
            return false;
        }
    }
    return true;
}

} // namespace

bool checkDatabase(const QString &path, bool global, const QString &companyName, QString &reason)
{
    int version = 0;
    switch (inspect(path, global, reason, version)) {
    case Check::Ok: return true;
    case Check::Bad: return false;
    case Check::Newer:
        // Newer becomes the standard newer-database text; the company name is passed only for a
        // company file.
        reason = newerDatabaseText(global ? QString() : companyName, version);
        return false;
    }
    return false;
}

bool restoreArchive(Session &s, const ArchiveInfo &info, const RestoreChoice &choice)
{
    // A restore with nothing chosen is refused before the archive is opened.
    if (!choice.company && !choice.global && !choice.forms) {
        s.prompter.information(QStringLiteral("Musíte vybrat, která data chcete obnovit."));
        return false;
    }
    archive::Reader reader;
    if (!reader.open(info.souborPlny)) {
        s.prompter.error(QStringLiteral("Soubor ") + info.souborPlny + QStringLiteral(" není platný záložní soubor (")
                         + reader.error() + QStringLiteral(").") + kUntouched);
        return false;
    }
    // Cleared so an earlier cancel request does not affect the server copy, which gets this
    // progress.
    s.progress.clearCancel();
    const QTemporaryDir work(workTemplate(s));
    if (!work.isValid()) {
        s.prompter.error(tempFileText(work.path()) + kUntouched);
        return false;
    }
    const bool server = serverOf(s.global) != nullptr;

    QList<Part> parts;
    if (choice.company) {
        Part p;
        p.entry = info.agendaFile;
        // Targets are the session's current files, found in any letter case, whatever names the
        // archive used.
        p.target = s.companyPath(s.companyName);
        // Fixed names in the working folder, so nothing is written under a name taken from the
        // archive.
        p.extracted = work.filePath(QStringLiteral("obnova-firma.MDB"));
        parts.append(p);
    }
    if (choice.global) {
        Part p;
        p.entry = QStringLiteral("Global.MDB");
        p.target = s.globalPath();
        p.extracted = work.filePath(QStringLiteral("obnova-Global.MDB"));
        p.global = true;
        parts.append(p);
    }
    const QString formsTemp = work.filePath(QStringLiteral("obnova-formulare/"));
    // The working folder goes with everything in it; what was staged beside the targets does not.
    auto cleanUp = [&] {
        for (const Part &p : parts) {
            // Only parts that reached staging have a file beside the target; after a successful
            // swap the staged file was renamed away and the remove finds nothing.
            if (!p.staged.isEmpty())
                QFile::remove(p.staged);
        }
    };

    // 1. Everything chosen is extracted and checked before anything current is touched.
    for (Part &p : parts) {
        ProgressScope working(s.progress,
                              p.global ? QStringLiteral("Probíhá obnova ze záložní kopie [globální databáze]\nprosím čekejte...")
                                       : QStringLiteral("Probíhá obnova ze záložní kopie [firma]\nprosím čekejte..."));
        // Databases get no size cap, and this progress callback never cancels.
        if (!reader.extract(p.entry, p.extracted, 0, [&s](int percent) {
                s.progress.setPercent(percent);
                return true;
            })) {
            s.prompter.error(QStringLiteral("Ze záložního souboru ") + info.souborPlny + QStringLiteral(" nelze rozbalit soubor ")
                             + p.entry + QStringLiteral(": ") + reader.error() + kUntouched);
            cleanUp();
            return false;
        }
        int version = 0;
        QString reason;
        const Check c = inspect(p.extracted, p.global, reason, version);
        if (c == Check::Newer) {
            s.prompter.warning(newerDatabaseText(p.global ? QString() : s.companyName, version));
            cleanUp();
            return false;
        }
        if (c == Check::Bad) {
            s.prompter.error(QStringLiteral("Soubor ") + p.entry + QStringLiteral(" ze zálohy ") + info.souborPlny
                             + QStringLiteral(" nelze obnovit: ") + reason + QLatin1Char('.') + kUntouched);
            cleanUp();
            return false;
        }
        if (server)
            continue;  // copied onto the server below, in one transaction
        // The checked copy moves beside its target, so the swap below is a rename on one disk.
        p.staged = p.target + QStringLiteral(".obnova");
        p.aside = p.target + QStringLiteral(".puvodni");
        // A leftover .obnova from an earlier run is cleared before the copy.
        QFile::remove(p.staged);
        if (!Paths::copyFile(p.extracted, p.staged)) {
            s.prompter.error(QStringLiteral("Chyba : nelze vytvořit soubor ") + p.staged + kUntouched);
            cleanUp();
            return false;
        }
        // Synced so the swap puts complete data under the target name.
        syncPath(p.staged);
    }
    QStringList forms;
    if (choice.forms) {
        ProgressScope working(s.progress, QStringLiteral("Probíhá obnova ze záložní kopie [upravené formuláře]\nprosím čekejte..."));
        QDir().mkpath(formsTemp);
        // Only plain root names are looked at, and of them only form extensions; each is capped at
        // kMaxFormBytes.
        for (const QString &name : reader.plainNames()) {
            if (!isFormName(name))
                continue;
            if (!reader.extract(name, formsTemp + name, kMaxFormBytes)) {
                s.prompter.error(QStringLiteral("Ze záložního souboru ") + info.souborPlny
                                 + QStringLiteral(" nelze rozbalit soubor ") + name + QStringLiteral(": ")
                                 + reader.error() + kUntouched);
                cleanUp();
                return false;
            }
            forms << name;
        }
    }

    // 2. Old files aside, checked files in; any failure puts every old file back.
    if (server) {
        // On the server: every chosen database in one transaction, all of them or none.
        ProgressScope working(s.progress, QStringLiteral("Probíhá obnova ze záložní kopie [firma - dokončení]\nprosím čekejte..."));
        QList<ServerCopySource> sources;
        // Each extracted file goes to its database on the server: "Global" or the company's name.
        for (const Part &p : parts)
            sources.append({p.extracted, p.global ? QStringLiteral("Global") : s.companyName});
        ServerCopyOptions options;
        options.replace = true;
        options.progress = &s.progress;
        QString error;
        // sources is empty when only forms were chosen, and the server is then not touched.
        if (!sources.isEmpty() && !copyFilesToServer(s.global, sources, work.path(), options, &error)) {
            s.prompter.error(QStringLiteral("Data ze zálohy ") + info.souborPlny
                             + QStringLiteral(" nelze obnovit na databázový server: ") + error + kUntouched);
            cleanUp();
            return false;
        }
        // Forms are written after the server copy, and their result is the result of the whole
        // restore.
        const bool formsIn = putForms(s, forms, formsTemp);
        cleanUp();
        return formsIn;
    }
    {
        ProgressScope working(s.progress, QStringLiteral("Probíhá obnova ze záložní kopie [firma - dokončení]\nprosím čekejte..."));
        for (Part &p : parts) {
            // Parts are swapped in order; at the first failure undoPart runs over all parts and
            // puts back only those already swapped.
            if (!swapPart(s, p)) {
                for (Part &done : parts)
                    undoPart(done);
                cleanUp();
                return false;
            }
        }
        // A form that cannot be written rolls the databases back as well.
        if (!putForms(s, forms, formsTemp)) {
            for (Part &done : parts)
                undoPart(done);
            cleanUp();
            return false;
        }
        // 3. Only now the old databases go.
        for (const Part &p : parts) {
            // The old files and their sidecars are deleted only after every swap and every form
            // succeeded.
            QFile::remove(p.aside);
            for (const QString &suffix : kSidecars)
                QFile::remove(p.aside + suffix);
        }
    }
    cleanUp();
    return true;
}

} // namespace backup
