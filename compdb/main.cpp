// compdb [--data-folder] DIR
// Checks every *.MDB of the data folder with PRAGMA integrity_check and compacts the sound ones
// with VACUUM. A database another station has open is left alone, and so is a damaged or foreign
// file (empty, cut short, not a database, without the program's tables or a valid version): it is
// reported and stays exactly as it was. One line per database; the exit code is 0 only when every
// database was found sound and compacted.
#include "core/db/Database.h"
#include "core/db/DatabaseCheck.h"
#include "core/fs/FileLock.h"
#include "core/fs/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    QString folder;
    if (args.size() == 2 && args[0] == QLatin1String("--data-folder"))
        folder = args[1];
    else if (args.size() == 1 && !args[0].startsWith(QLatin1Char('-')))
        folder = args[0];
    if (folder.isEmpty()) {
        err << "Použití: compdb [--data-folder] SLOŽKA\n"
               "Zkontroluje a zkomprimuje všechny databáze (*.MDB) v datové složce.\n";
        return 2;
    }
    folder = Paths::withSlash(folder);
    if (!QFileInfo(folder).isDir()) {
        err << "Složka " << folder << " neexistuje.\n";
        return 2;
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
