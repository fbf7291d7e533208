#pragma once
// The lock test of a session, for either storage: lock files in the data folder's LOCK/, or in
// server mode advisory locks on the server named like the files (RecordLock.h has the patterns).
#include <QString>
#include <QStringList>

struct Session;

// True when someone (another station, or another card of this one) holds the lock of that path.
// Files: a stale file is deleted. Server: the name's row left by a station that ended is removed.
bool lockHeld(Session &s, const QString &path);

// Names of the locks of the data folder that may be held now and start with prefix (compared
// without regard to case): the lock files of the lock folder, or on the server the names in
// public.Zamky. Whether one is held is lockHeld(s, lockFolder + name).
QStringList lockNames(Session &s, const QString &prefix);
