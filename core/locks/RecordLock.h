#pragma once
#include "core/fs/FileLock.h"

#include <QList>
#include <QString>
#include <utility>

struct Session;

// Record locks: an empty file in the lock folder per record being edited, held with an OFD lock
// while its card is open. A file that exists but nobody holds is the leftover of a crashed
// station; the lock test deletes it and reports the record free.
//
// Lockable tables (names used as given): company scope Nabidky, NabSablony, Zasoby, Sklady,
// Skupiny, CenHlad, CenSkup, SezIdentif, Adresar; global scope Poznamky, Mista, Import (Import
// lives in the company database but is named globally, so one definition ID shares one lock
// across companies).

// "~<company>~<table>~<id>.lck" or "~Global~<table>~<id>.lck"; empty for a table not listed.
QString lockFileName(const QString &company, const QString &table, qint64 id);
// Full path in the session's lock folder for the current company.
QString lockPath(const Session &s, const QString &table, qint64 id);
// The marker of operations that need the data folder to themselves (backup, restore).
QString programLockPath(const Session &s);

// Lock test: true when someone (another station or another open in this process) holds the
// file. A stale file is deleted; a missing file is free.
bool lockHeld(const QString &path);

inline const QString kRecordInUseText =
    QStringLiteral("Záznam je právě používán jiným uživatelem. Případné změny nebude možné uložit!");
inline const QString kRecordInUseDeleteText =
    QStringLiteral("Záznam není možné smazat - je právě používán jiným uživatelem.");
// kCannotCreateLockText ("Nelze vytvořit pomocný soubor " + path) comes with FileLock.h.

// A held lock file; released (and the file removed) when destroyed.
//
// A card holds one as a member:
//     m_lock = RecordLock::forCard(session, "Nabidky", id, m_readOnly);
//     if (!m_lock) return false;   // the lock file could not be created: do not open the card
class RecordLock
{
public:
    RecordLock() = default;  // holds nothing; counts as success
    ~RecordLock() { release(); }
    RecordLock(RecordLock &&) noexcept = default;
    RecordLock &operator=(RecordLock &&other) noexcept;

    // Create lock and acquire: a file held by someone else, or one that cannot be created, gives
    // the error "Nelze vytvořit pomocný soubor <path>" and a failed lock.
    static RecordLock acquire(Session &s, const QString &path);
    // The card pattern. A new record (id <= 0) takes no lock. A record in use elsewhere shows the
    // information "Záznam je právě používán…", sets readOnly (never clears it) and takes no lock.
    // Otherwise the lock is acquired; a failure has shown its error and the result is false.
    static RecordLock forCard(Session &s, const QString &table, qint64 id, bool &readOnly);
    // ~program.lck for backup and restore, after the other-stations test found nobody.
    static RecordLock exclusive(Session &s) { return acquire(s, programLockPath(s)); }

    explicit operator bool() const { return m_ok; }
    bool isHeld() const { return m_file.isHeld(); }
    QString path() const { return m_path; }
    // Closes the lock, then tests the name once more, which deletes the file no longer held.
    void release();

private:
    FileLock m_file;
    QString m_path;
    bool m_ok = true;
};

// The delete pattern: true (and the warning "Záznam není možné smazat - …" shown) when the
// record is in use, so nothing may be deleted.
bool lockedForDelete(Session &s, const QString &table, qint64 id);
// A container and what it holds (a sheet with its groups and items): tested in the given order,
// the first held one refuses the whole deletion.
bool lockedForDelete(Session &s, const QList<std::pair<QString, qint64>> &records);
