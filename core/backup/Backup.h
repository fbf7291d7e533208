#pragma once
#include "core/backup/Archive.h"
#include "core/locks/RecordLock.h"
#include "core/users/Rights.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

struct Session;
class IniFile;

// Backup archives (.zbf): a ZIP with info.ini, the company database and optionally the shared data
// (Global.MDB and the user's report forms), and restoring them over the current data.
namespace backup {

inline const QString kProgramMarker = QStringLiteral("KV");
inline const QString kInfoName = QStringLiteral("info.ini");
inline const QString kInfoSection = QStringLiteral("MAIN");
inline const QString kRestoreDoneText = QStringLiteral(
    "Dokončeno - změny se projeví až po opětovném spuštění programu.\n\nProgram se proto nyní ukončí.");
// Report forms come back from an archive only up to this size each.
inline constexpr qint64 kMaxFormBytes = 32 * 1024 * 1024;

// One archive of the restore list, as its info.ini describes it.
struct ArchiveInfo {
    QString soubor;      // archive file name in upper case
    QString souborPlny;  // full path
    QString agendaName;  // Name: company name as on the status bar
    QString vytvoril;    // Creator
    QString datumCas;    // DateTime
    QString agendaFile;  // AgendaFile: <company>.MDB inside the archive
    bool global = false;
    bool frm = false;
    QString verze;       // Version
    int idZal = 0;       // ID: backup number
};

// What a restore writes back.
struct RestoreChoice {
    bool company = true;
    bool global = false;
    bool forms = false;
};

// <folder>dd-mm-yyyy_<COMPANY>_<n>.zbf with the smallest n from 1 to 999 whose file does not exist;
// when all exist, the name with 999 and allTaken set.
QString archivePath(const QString &folder, const QString &company, const QDate &date, bool *allTaken = nullptr);

// The description written as info.ini of a new archive.
IniFile describe(const Session &s, const QString &archivePath, bool shared);
// Reads a description; nullopt unless Program is the marker and AgendaFile names a plain file.
std::optional<ArchiveInfo> readDescription(const IniFile &ini, const QString &archivePath);

// The report forms that go with the shared data: *.frx, *.xls and *.xlsx of the print folder,
// except names beginning with "_".
QStringList userForms(const Session &s);

// The common entry of both commands: the right, the other-stations test with every connection
// closed, and the exclusive-operation marker held until end(). A refused begin() has shown its
// message and reconnected.
class ExclusiveAccess
{
public:
    explicit ExclusiveAccess(Session &s) : m_s(s) {}
    ~ExclusiveAccess();
    ExclusiveAccess(const ExclusiveAccess &) = delete;
    ExclusiveAccess &operator=(const ExclusiveAccess &) = delete;

    bool begin(Permission right);
    // Releases the marker; reconnects the global and company databases unless told not to
    // (after a restore the program ends instead).
    void end(bool reconnect = true);
    bool active() const { return m_active; }

private:
    Session &m_s;
    RecordLock m_marker;
    bool m_active = false;
};

// Reconnects the global and company databases after the exclusive work.
bool reconnect(Session &s);

// The creating page's OK (connections closed, marker held): checks the folder, names the archive,
// writes it with progress and cancel, and reports the outcome. The archive's path on success.
QString createBackup(Session &s, const QString &folder, bool shared);

// Archives of the folder that this program can restore, highest backup number first. Loading
// stops (with the error) when info.ini cannot be placed into the temporary folder.
QList<ArchiveInfo> listArchives(Session &s, const QString &folder);
// Reads one archive's description; nullopt (and error set) when it is not a backup of this program.
std::optional<ArchiveInfo> readArchive(Session &s, const QString &path, QString *error = nullptr);

// "Smazat zálohu": asks, deletes. True when deleted.
bool deleteArchive(Session &s, const ArchiveInfo &info);

// Writes the chosen parts back (connections closed, marker held). Every part is extracted into
// the temporary folder and checked first; then each current file is moved aside, the checked one
// moved in, and only then the old one deleted. Any failure puts the old files back and is
// reported; true only when everything chosen was restored.
bool restoreArchive(Session &s, const ArchiveInfo &info, const RestoreChoice &choice);

// Checks an extracted database: SQLite, integrity "ok", the expected kind (company or global)
// and a structure version this program can open. The reason on failure.
bool checkDatabase(const QString &path, bool global, const QString &companyName, QString &reason);

} // namespace backup
