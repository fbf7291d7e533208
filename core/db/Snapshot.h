#pragma once
#include <QString>

class Progress;

// A consistent copy of a closed database file through SQLite's online backup: a hot journal left
// by a crashed station is rolled back, a write-ahead log played in, by SQLite when the source
// opens. The copy is one self-contained file in the rollback-journal mode, which any folder can
// open. Polls the progress's cancel between steps; on failure or cancel the copy is removed and
// error says why ("" when cancelled).
bool snapshotDatabase(const QString &from, const QString &to, Progress &progress, QString &error, bool &cancelled);
