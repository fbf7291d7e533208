#pragma once
// Whole databases moved between the data folder (a SQLite file) and the server (a schema). Every
// copy is checked table by table before it counts: the same number of rows and the same sum of
// every numeric column on both sides. A copy that fails its check, or any other step, leaves
// nothing behind: no schema on the server, no file in the data folder, and whatever was there
// before stays as it was.
#include <QList>
#include <QString>
#include <functional>

class Database;
class Progress;

struct ServerCopyOptions {
    // The schema (or file) of that name is replaced; without this the copy refuses when it exists.
    bool replace = false;
    // Gets the share of rows copied, and a cancel stops the copy (kCopyCancelledText); the
    // caller shows the working window around the copy.
    Progress *progress = nullptr;
    // Runs on the copy after its rows are in and before they are checked (a test damages it here).
    std::function<void(Database &copy)> beforeCheck;
};

// Why a copy refused to start: another station has the database open (its marker).
QString databaseInUseText(const QString &databaseName);

struct ServerCopySource {
    QString filePath;
    QString databaseName;
};

// Copies the database file into the schema of databaseName on the server (a connection opened
// with openServerDatabase). The file's marker is held exclusively for the whole copy (no station
// may have it open or open it meanwhile), and the rows are read from a snapshot made in
// workFolder. On the server the schema's marker is held exclusively too, and the schema is made
// (and an old one dropped) in one transaction that is committed only when the check passes.
bool copyFileToServer(Database &server, const QString &filePath, const QString &databaseName, const QString &workFolder,
                      const ServerCopyOptions &options, QString *error);
// Several files the same way in one transaction (a company and the global database restored
// together): all of them are copied and checked, or none.
bool copyFilesToServer(Database &server, const QList<ServerCopySource> &files, const QString &workFolder,
                       const ServerCopyOptions &options, QString *error);

// Copies the schema of databaseName into the file targetPath, a database of the usual structure
// made from templatePath (Res/0001.res for a company, Res/0002.res for the global database). The
// schema must have the template's tables and columns. The file is written under a temporary name
// beside the target and moved into place only when checked; an existing target is replaced only
// with options.replace and while no station has it open. The schema's marker is held exclusively
// on the server for the whole copy.
bool copyServerToFile(Database &server, const QString &databaseName, const QString &templatePath, const QString &targetPath,
                      const ServerCopyOptions &options, QString *error);
