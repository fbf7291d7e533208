// compdb [--data-folder] DIR [--program-folder DIR]
// Checks every *.MDB of the data folder with PRAGMA integrity_check and compacts the sound ones
// with VACUUM. A database another station has open is left alone, and so is a damaged or foreign
// file (empty, cut short, not a database, without the program's tables or a valid version): it is
// reported and stays exactly as it was. One line per database; the exit code is 0 only when every
// database was found sound and compacted.
//
// When Run.ini of the program folder (this program's own folder unless given) names a database
// server ([SERVER] Database=...), the databases are the schemas there instead: each is checked
// through the server's catalogue and gets VACUUM (ANALYZE), behind the same markers as the files
// (advisory locks). A password the server asks for and ~/.pgpass does not give is read from the
// terminal without echo, or as the first line of standard input (the program hands over the one
// it holds in memory that way, never on the command line).
#include "core/Prompter.h"
#include "core/db/Database.h"
#include "core/db/DatabaseCheck.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerMaintenance.h"
#include "core/db/ServerSchema.h"
#include "core/fs/FileLock.h"
#include "core/fs/Paths.h"
#include "core/ini/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

struct Result {
    bool ok;
    QString text;
};

Result refused(const DatabaseCheck &check)
{
    switch (check.state) {
    case DatabaseCheck::State::Damaged:
        return {false, QStringLiteral("poškozená databáze: ") + check.reason + QStringLiteral("; ponechána beze změny")};
    case DatabaseCheck::State::Foreign:
        return {false, QStringLiteral("není databází programu Kvindal: ") + check.reason
                           + QStringLiteral("; ponechána beze změny")};
    case DatabaseCheck::State::Unreadable:
    case DatabaseCheck::State::Sound: break;
    }
    return {false, QStringLiteral("nelze číst: ") + check.reason};
}

Result maintain(QSqlDatabase &db, DatabaseKind kind)
{
    if (!db.open())
        return {false, QStringLiteral("nelze otevřít: ") + engineFailureReason(db.lastError().nativeErrorCode().toInt())};
    Database::registerCzech(db);  // indexes may use the Czech collation
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
        return refused(DatabaseCheck::damaged(engineFailureReason(q.lastError().nativeErrorCode().toInt())));
    QStringList findings;
    while (q.next()) {
        // One row may carry several findings, one per line, under a "*** in database main ***" heading.
        for (const QString &line : q.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("***")))
                findings << line;
    }
    q.finish();
    if (findings != QStringList{QStringLiteral("ok")}) {
        if (findings.size() > 3)
            findings = findings.mid(0, 3) << QStringLiteral("…");
        return {false, QStringLiteral("poškozená databáze: ") + findings.join(QStringLiteral("; "))};
    }
    // A sound database of another program, or one without a valid version, is not compacted.
    const DatabaseCheck structure = checkDatabaseStructure(db, kind);
    if (!structure.sound())
        return refused(structure);
    if (!q.exec(QStringLiteral("VACUUM")))
        return {false, QStringLiteral("kontrola v pořádku, ale komprimace selhala: ") + q.lastError().text()};
    return {true, QStringLiteral("v pořádku, zkomprimováno")};
}

Result maintainFile(const QString &path)
{
    // Our exclusive lock on the marker fails while any station holds its connection's lock.
    FileLock marker;
    if (FileLock::isHeldElsewhere(Database::markerPath(path))
        || !marker.acquire(Database::markerPath(path), FileLock::Mode::Exclusive))
        return {false, QStringLiteral("databázi má otevřenou jiná stanice, přeskočeno")};
    // Checked before the engine touches the file: VACUUM would turn an empty file into a database.
    const DatabaseCheck file = checkDatabaseFile(path);
    if (!file.sound()) {
        marker.release(true);
        return refused(file);
    }
    const QString connection = QStringLiteral("compdb");
    Result r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        r = maintain(db, databaseKindOf(path));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    marker.release(true);
    return r;
}

// A database's line of the report, on the server.
Result maintainSchema(Database &server, const QString &name)
{
    const QString schema = serverSchemaName(name);
    // A station that has just ended holds its marker until the server has closed its connection.
    const ServerMarker marker(server, name, true);
    if (!marker.held())
        return {false, QStringLiteral("databázi má otevřenou jiná stanice, přeskočeno")};
    if (!server.exec(QStringLiteral("SET search_path TO %1, public").arg(quotedIdentifier(schema)), {}, {}, false))
        return {false, QStringLiteral("nelze číst: ") + server.lastError()};
    const DatabaseCheck structure = checkDatabaseStructure(
        server, name.compare(QLatin1String("Global"), Qt::CaseInsensitive) == 0 ? DatabaseKind::Global : DatabaseKind::Company);
    if (!structure.sound())
        return refused(structure);
    QStringList repaired;
    QStringList findings = serverSchemaFindings(server, &repaired);
    if (!findings.isEmpty()) {
        if (findings.size() > 3)
            findings = findings.mid(0, 3) << QStringLiteral("…");
        return {false, QStringLiteral("poškozená databáze: ") + findings.join(QStringLiteral("; "))};
    }
    QString error;
    if (!vacuumServerSchema(server, schema, &error))
        return {false, QStringLiteral("kontrola v pořádku, ale údržba (VACUUM) selhala: ") + error};
    QString text = QStringLiteral("v pořádku, vyčištěno a statistiky obnoveny");
    if (!repaired.isEmpty())
        text += QStringLiteral("; opraven čítač ID tabulek ") + repaired.join(QStringLiteral(", "));
    return {true, text};
}

// The password the server asks for: typed on the terminal, or the first line of standard input.
bool readPassword(QString &password)
{
    if (isatty(STDIN_FILENO)) {
        ConsolePrompter terminal;
        return terminal.password(QString(), QStringLiteral("Heslo k databázovému serveru:"), password);
    }
    char buffer[1024];
    if (!std::fgets(buffer, sizeof buffer, stdin))
        return false;
    QByteArray line(buffer);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = QString::fromUtf8(line);
    return true;
}

int maintainServer(ServerConnection &connection, QTextStream &out)
{
    connection.askPassword = readPassword;
    Database server(QStringLiteral("compdb"));
    setServerMode(server, &connection);
    if (!openServerDatabase(server)) {
        out << "Databázový server není dostupný: " << server.lastError() << '\n';
        return 1;
    }
    // No station may start while the databases are maintained: the exclusive-operation marker,
    // an advisory lock on the server as the stations test it.
    const qint64 programKey = advisoryKey(QStringLiteral("~program.lck"));
    if (!server.scalar(QStringLiteral("SELECT pg_try_advisory_lock(:Klic)"), {{QStringLiteral("Klic"), programKey}}).toBool()) {
        out << "Na některé stanici v síti nyní probíhá operace, která vyžaduje jedinečný přístup. Databáze nebyly "
               "zkontrolovány.\n";
        return 1;
    }
    int problems = 0;
    for (const QString &name : QStringList{QStringLiteral("Global")} + serverCompanyNames(server)) {
        const Result r = maintainSchema(server, name);
        out << QStringLiteral("schéma ") << serverSchemaName(name) << ": " << r.text << '\n';
        out.flush();
        if (!r.ok)
            ++problems;
    }
    server.scalar(QStringLiteral("SELECT pg_advisory_unlock(:Klic)"), {{QStringLiteral("Klic"), programKey}});
    return problems == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    QString programFolder = QCoreApplication::applicationDirPath();
    const qsizetype programAt = args.indexOf(QStringLiteral("--program-folder"));
    if (programAt >= 0) {
        programFolder = args.value(programAt + 1);
        args.remove(programAt, qMin<qsizetype>(2, args.size() - programAt));
    }
    QString folder;
    if (args.size() == 2 && args[0] == QLatin1String("--data-folder"))
        folder = args[1];
    else if (args.size() == 1 && !args[0].startsWith(QLatin1Char('-')))
        folder = args[0];
    if (folder.isEmpty() || programFolder.isEmpty() || programFolder.startsWith(QLatin1Char('-'))) {
        err << "Použití: compdb [--data-folder] SLOŽKA [--program-folder SLOŽKA]\n"
               "Zkontroluje a zkomprimuje všechny databáze (*.MDB) v datové složce, nebo na databázovém serveru,\n"
               "je-li nastaven v souboru Run.ini programové složky.\n";
        return 2;
    }
    folder = Paths::withSlash(folder);
    if (!QFileInfo(folder).isDir()) {
        err << "Složka " << folder << " neexistuje.\n";
        return 2;
    }

    // Server mode: the databases are the server's schemas; the data folder keeps only files.
    IniFile ini;
    if (ini.load(Paths::findNoCase(Paths::withSlash(programFolder), QStringLiteral("Run.ini")))) {
        ServerConnection connection = ServerConnection::fromIni(ini);
        if (connection.isSet())
            return maintainServer(connection, out);
    }

    // No station may start while the databases are rebuilt: hold the exclusive-operation marker.
    FileLock program;
    const QString lockFolder = Paths::findNoCase(folder, QStringLiteral("LOCK"));
    if (QFileInfo(lockFolder).isDir()
        && !program.acquire(lockFolder + QStringLiteral("/~program.lck"), FileLock::Mode::Exclusive)) {
        out << "Na některé stanici v síti nyní probíhá operace, která vyžaduje jedinečný přístup. Databáze nebyly "
               "zkontrolovány.\n";
        return 1;
    }

    const QStringList files = QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        out << "Ve složce " << folder << " nejsou žádné databáze.\n";
    int problems = 0;
    for (const QString &f : files) {
        const Result r = maintainFile(folder + f);
        out << f << ": " << r.text << '\n';
        out.flush();
        if (!r.ok)
            ++problems;
    }
    program.release(true);
    return problems == 0 ? 0 : 1;
}
