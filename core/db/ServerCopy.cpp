#include "core/db/ServerCopy.h"

#include "core/Progress.h"
#include "core/db/Database.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerMaintenance.h"
#include "core/db/ServerSchema.h"
#include "core/db/Snapshot.h"
#include "core/fs/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A column whose values are summed by the check: integers compared exactly, reals up to the
// rounding that summing them in another order may bring.
struct NumericColumn {
    QString name;
    bool integer = false;
};

// A table of a SQLite database as its catalogue describes it.
struct TableShape {
    QString name;
    QStringList columns;
    QList<NumericColumn> numeric;
    bool hasId = false;
};

QList<TableShape> fileTables(Database &file)
{
    QList<TableShape> out;
    QSqlQuery q = file.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    while (q.next()) {
        TableShape t;
        t.name = q.value(0).toString();
        QSqlQuery c = file.query(QStringLiteral("SELECT name, upper(type) FROM pragma_table_info(:Tabulka)"),
                                 {{QStringLiteral("Tabulka"), t.name}});
        while (c.next()) {
            const QString name = c.value(0).toString();
            const QString type = c.value(1).toString();
            t.columns << name;
            if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                t.hasId = true;
            // SQLite's own rules of type affinity: INT is integer, REAL/FLOA/DOUB and NUMERIC real.
            if (type.contains(QLatin1String("INT")))
                t.numeric.append({name, true});
            else if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA"))
                     || type.contains(QLatin1String("DOUB")) || type.contains(QLatin1String("NUMERIC"))
                     || type.contains(QLatin1String("DECIMAL")))
                t.numeric.append({name, false});
        }
        out.append(t);
    }
    return out;
}

// The names as each side spells them: the server keeps them in lower case, in the schema named.
QString tableName(const TableShape &t, const QString &schema)
{
    return schema.isEmpty() ? quotedIdentifier(t.name)
                            : quotedIdentifier(schema) + QLatin1Char('.') + quotedIdentifier(t.name.toLower());
}

QString columnName(const QString &column, const QString &schema)
{
    return quotedIdentifier(schema.isEmpty() ? column : column.toLower());
}

struct Figures {
    qint64 rows = 0;
    QList<QVariant> sums;        // per numeric column
    QList<double> magnitudes;    // sum of absolute values, for the real columns
};

bool readFigures(Database &db, const TableShape &t, const QString &schema, Figures &f, QString *error)
{
    // The same text works in both engines; names come from the database's own catalogue.
    QString sql = QStringLiteral("SELECT count(*)");
    for (const NumericColumn &c : t.numeric) {
        const QString name = columnName(c.name, schema);
        sql += c.integer ? QStringLiteral(", CAST(sum(%1) AS TEXT)").arg(name)
                         : QStringLiteral(", sum(%1), sum(abs(%1))").arg(name);
    }
    sql += QStringLiteral(" FROM ") + tableName(t, schema);
    QSqlQuery q = db.query(sql);
    if (!q.isActive() || !q.next())
        return failWith(error, t.name + QStringLiteral(": ") + db.lastError());
    f.rows = q.value(0).toLongLong();
    int at = 1;
    for (const NumericColumn &c : t.numeric) {
        f.sums << q.value(at++);
        f.magnitudes << (c.integer ? 0.0 : q.value(at++).toDouble());
    }
    return true;
}

// What differs between the original's figures and the copy's; empty when they agree.
QString difference(const TableShape &t, const Figures &original, const Figures &copy)
{
    if (original.rows != copy.rows)
        return QStringLiteral("počet řádků %1 místo %2").arg(copy.rows).arg(original.rows);
    for (int i = 0; i < t.numeric.size(); ++i) {
        const QVariant &a = original.sums[i];
        const QVariant &b = copy.sums[i];
        bool same = a.isNull() == b.isNull();
        if (same && !a.isNull()) {
            if (t.numeric[i].integer) {
                same = a.toString() == b.toString();
            } else {
                // Summing the same values in another order may differ by the rounding of each step.
                const double bound = 4.0 * DBL_EPSILON * double(qMax<qint64>(original.rows, 1))
                    * qMax(original.magnitudes[i], copy.magnitudes[i]);
                same = std::fabs(a.toDouble() - b.toDouble()) <= bound;
            }
        }
        if (!same)
            return QStringLiteral("součet sloupce %1 je %2 místo %3")
                .arg(t.numeric[i].name, b.isNull() ? QStringLiteral("prázdný") : b.toString(),
                     a.isNull() ? QStringLiteral("prázdný") : a.toString());
    }
    return {};
}

// Compares every table of the original with the copy. A schema names the server's side.
bool checkCopy(const QList<TableShape> &tables, Database &original, const QString &originalSchema, Database &copy,
               const QString &copySchema, const QString &databaseName, QString *error)
{
    for (const TableShape &t : tables) {
        Figures a, b;
        if (!readFigures(original, t, originalSchema, a, error) || !readFigures(copy, t, copySchema, b, error))
            return false;
        const QString why = difference(t, a, b);
        if (!why.isEmpty())
            return failWith(error, QStringLiteral("Kopie databáze %1 nesouhlasí s originálem v tabulce %2: %3.")
                                       .arg(databaseName, t.name, why));
    }
    return true;
}

// The file's marker held exclusively; false with the reason when a station has it.
bool holdFileMarker(FileLock &marker, const QString &databasePath, const QString &databaseName, QString *error)
{
    const QString path = Database::markerPath(databasePath);
    if (marker.acquire(path, FileLock::Mode::Exclusive))
        return true;
    return failWith(error, marker.failure() == FileLock::Failure::Held ? databaseInUseText(databaseName)
                                                                       : kCannotCreateLockText + path);
}

void syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

const QStringList kSidecars = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

void removeWithSidecars(const QString &path)
{
    QFile::remove(path);
    for (const QString &suffix : kSidecars)
        QFile::remove(path + suffix);
}

} // namespace

QString databaseInUseText(const QString &databaseName)
{
    return QStringLiteral("Databázi %1 má právě otevřenou jiná stanice. Ukončete na ní práci s touto databází "
                          "a zkuste to znovu.")
        .arg(databaseName);
}

namespace {

// A schema just filled has no statistics: the server would plan the lists' queries for a few
// rows (a bitmap scan and a sort on disk in place of the index's order, ten times slower) until
// its own background work got round to it. VACUUM also marks the pages all-visible, so counts
// read the index alone. Outside the copy's transaction (VACUUM cannot run in one); the copy
// stands whatever happens here.
void refreshStatistics(Database &server, const QString &schema) { vacuumServerSchema(server, schema); }

} // namespace

bool copyFilesToServer(Database &server, const QList<ServerCopySource> &files, const QString &workFolder,
                       const ServerCopyOptions &options, QString *error)
{
    // Every database's file marker, then its marker on the server: nobody has any of them open.
    std::vector<FileLock> fileMarkers(size_t(files.size()));
    const auto releaseFiles = qScopeGuard([&] {
        for (FileLock &marker : fileMarkers)
            if (marker.isHeld())
                marker.release(true);
    });
    std::vector<std::unique_ptr<ServerMarker>> serverMarkers;
    QList<bool> existed;
    for (int i = 0; i < files.size(); ++i) {
        const ServerCopySource &f = files[i];
        if (!QFileInfo(f.filePath).isFile())
            return failWith(error, QStringLiteral("Soubor %1 neexistuje.").arg(f.filePath));
        if (!holdFileMarker(fileMarkers[size_t(i)], f.filePath, f.databaseName, error))
            return false;
        serverMarkers.push_back(std::make_unique<ServerMarker>(server, f.databaseName, true));
        if (!serverMarkers.back()->held())
            return failWith(error, databaseInUseText(f.databaseName));
        existed << serverSchemaExists(server, f.databaseName);
        if (existed.last() && !options.replace)
            return failWith(error, QStringLiteral("Databáze %1 na serveru již existuje.").arg(f.databaseName));
    }

    // The cancel flag is the caller's: a backup copies several databases in one run, and a
    // cancel pressed between two of them must stop the run, not be forgotten here.
    Progress *progress = options.progress;
    if (progress)
        progress->setPercent(0);
    const QTemporaryDir work(QDir(workFolder).filePath(QStringLiteral("server-XXXXXX")));
    if (!work.isValid())
        return failWith(error, QStringLiteral("Nelze vytvořit pracovní složku v ") + workFolder);

    Transaction tx(server);
    if (!tx.ok())
        return failWith(error, server.handle().lastError().text());
    for (int i = 0; i < files.size(); ++i) {
        const ServerCopySource &f = files[i];
        // Read from a snapshot: a journal or log a station left behind is played in, and the
        // file itself is not touched.
        const QString snapshot = work.filePath(QStringLiteral("kopie%1.MDB").arg(i));
        QString why;
        bool cancelled = false;
        SilentProgress quiet;
        if (!snapshotDatabase(f.filePath, snapshot, progress ? *progress : quiet, why, cancelled))
            return failWith(error, cancelled ? kCopyCancelledText : why);
        Database source(QStringLiteral("server-copy-source"));
        if (!source.open(snapshot, Database::OpenMode::Private))
            return failWith(error, source.lastError());
        const QList<TableShape> tables = fileTables(source);
        // An old schema goes in the same transaction: it stays as it was unless the new one is whole.
        if (existed[i]
            && !server.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(quotedIdentifier(serverSchemaName(f.databaseName))),
                            {}, {}, false))
            return failWith(error, server.lastError());
        if (!fillServerSchema(server, source, f.databaseName, error, progress))
            return false;
        if (options.beforeCheck)
            options.beforeCheck(server);
        if (!checkCopy(tables, source, QString(), server, serverSchemaName(f.databaseName), f.databaseName, error))
            return false;
    }
    if (!tx.commit())
        return failWith(error, server.handle().lastError().text());
    for (const ServerCopySource &f : files)
        refreshStatistics(server, serverSchemaName(f.databaseName));
    return true;
}

bool copyFileToServer(Database &server, const QString &filePath, const QString &databaseName, const QString &workFolder,
                      const ServerCopyOptions &options, QString *error)
{
    return copyFilesToServer(server, {{filePath, databaseName}}, workFolder, options, error);
}

bool copyServerToFile(Database &server, const QString &databaseName, const QString &templatePath, const QString &targetPath,
                      const ServerCopyOptions &options, QString *error)
{
    const bool targetExists = QFileInfo::exists(targetPath);
    if (targetExists && !options.replace)
        return failWith(error, QStringLiteral("Soubor %1 již existuje.").arg(targetPath));
    const ServerMarker serverMarker(server, databaseName, true);
    if (!serverMarker.held())
        return failWith(error, databaseInUseText(databaseName));
    if (!serverSchemaExists(server, databaseName))
        return failWith(error, QStringLiteral("Databáze %1 na serveru neexistuje.").arg(databaseName));
    // Held until the copy is in place: no station opens the old file meanwhile.
    FileLock targetMarker;
    if (!holdFileMarker(targetMarker, targetPath, databaseName, error))
        return false;
    const auto releaseTarget = qScopeGuard([&] { targetMarker.release(true); });

    // Beside the target, so that the move into place is a rename on one disk.
    const QFileInfo target(targetPath);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/~") + target.completeBaseName()
                        + QStringLiteral("-XXXXXX.tmp"));
    temp.setAutoRemove(false);
    QFile templ(templatePath);
    if (!templ.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("Soubor %1 nelze přečíst.").arg(templatePath));
    if (!temp.open() || temp.write(templ.readAll()) != templ.size() || !temp.flush()) {
        if (!temp.fileName().isEmpty())
            QFile::remove(temp.fileName());
        return failWith(error, QStringLiteral("Chyba : nelze vytvořit soubor ") + target.absolutePath());
    }
    const QString tempPath = temp.fileName();
    temp.close();
    // The file gets what the old one had, else what any new file of this user gets (a temporary
    // file is its owner's only).
    if (targetExists) {
        QFile::setPermissions(tempPath, QFile::permissions(targetPath));
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(QFile::encodeName(tempPath).constData(), 0666 & ~mask);
    }
    bool placed = false;
    const auto removeTemp = qScopeGuard([&] {
        if (!placed)
            removeWithSidecars(tempPath);
    });

    // The cancel flag is the caller's: a backup copies several databases in one run, and a
    // cancel pressed between two of them must stop the run, not be forgotten here.
    Progress *progress = options.progress;
    if (progress)
        progress->setPercent(0);

    const QString schema = serverSchemaName(databaseName);
    {
        Database file(QStringLiteral("server-copy-target"));
        if (!file.open(tempPath, Database::OpenMode::Private))
            return failWith(error, file.lastError());
        const QList<TableShape> tables = fileTables(file);

        // The schema must hold what the file holds: a table or column the template lacks would be lost.
        QHash<QString, QSet<QString>> serverColumns;
        {
            QSqlQuery q = server.query(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                                      "WHERE table_schema = :Schema"),
                                       {{QStringLiteral("Schema"), schema}});
            while (q.next())
                serverColumns[q.value(0).toString().toLower()].insert(q.value(1).toString().toLower());
        }
        QSet<QString> fileTableNames;
        for (const TableShape &t : tables) {
            QSet<QString> columns;
            for (const QString &c : t.columns)
                columns.insert(c.toLower());
            fileTableNames.insert(t.name.toLower());
            if (serverColumns.value(t.name.toLower()) != columns)
                return failWith(error, QStringLiteral("Struktura databáze %1 na serveru neodpovídá této verzi programu "
                                                      "(tabulka %2).")
                                           .arg(databaseName, t.name));
        }
        for (auto it = serverColumns.cbegin(); it != serverColumns.cend(); ++it)
            if (!fileTableNames.contains(it.key()))
                return failWith(error, QStringLiteral("Struktura databáze %1 na serveru neodpovídá této verzi programu "
                                                      "(tabulka %2).")
                                           .arg(databaseName, it.key()));

        // One consistent view of the whole schema while it is read.
        if (!server.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), {}, {}, false))
            return failWith(error, server.lastError());
        const auto endRead = qScopeGuard([&] { server.exec(QStringLiteral("ROLLBACK"), {}, {}, false); });

        qint64 totalRows = 0, rowsDone = 0;
        for (const TableShape &t : tables)
            totalRows += server.scalar(QStringLiteral("SELECT count(*) FROM ") + tableName(t, schema)).toLongLong();

        Transaction tx(file);
        if (!tx.ok())
            return failWith(error, file.handle().lastError().text());
        // The template's own rows (settings, number series, version) give way to the schema's.
        for (const TableShape &t : tables)
            if (!file.exec(QStringLiteral("DELETE FROM ") + tableName(t, QString()), {}, {}, false))
                return failWith(error, file.lastError());
        if (!file.exec(QStringLiteral("DELETE FROM sqlite_sequence"), {}, {}, false))
            return failWith(error, file.lastError());

        for (const TableShape &t : tables) {
            QStringList read, write, marks;
            for (const QString &c : t.columns) {
                read << columnName(c, schema);
                write << columnName(c, QString());
                marks << QStringLiteral("?");
            }
            QSqlQuery rows(server.handle());
            rows.setForwardOnly(true);
            if (!rows.exec(QStringLiteral("SELECT %1 FROM %2%3")
                               .arg(read.join(QStringLiteral(", ")), tableName(t, schema),
                                    t.hasId ? QStringLiteral(" ORDER BY id") : QString())))
                return failWith(error, t.name + QStringLiteral(": ") + rows.lastError().text());
            QSqlQuery insert = file.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(tableName(t, QString()), write.join(QStringLiteral(", ")),
                                                     marks.join(QStringLiteral(", "))));
            while (rows.next()) {
                for (int i = 0; i < t.columns.size(); ++i)
                    insert.bindValue(i, rows.value(i));
                if (!file.execPrepared(insert))
                    return failWith(error, t.name + QStringLiteral(": ") + insert.lastError().text());
                if (progress && ++rowsDone % 1000 == 0) {
                    if (totalRows > 0)
                        progress->setPercent(int(rowsDone * 100 / totalRows));
                    if (progress->cancelRequested())
                        return failWith(error, kCopyCancelledText);
                }
            }
            if (rows.lastError().isValid())
                return failWith(error, t.name + QStringLiteral(": ") + rows.lastError().text());
            if (!t.hasId)
                continue;
            // No ID is handed out twice: past the highest one the server ever gave.
            const qint64 last = server
                                    .scalar(QStringLiteral("SELECT pg_sequence_last_value(CAST(pg_get_serial_sequence(:Tabulka, "
                                                           "'id') AS regclass))"),
                                            {{QStringLiteral("Tabulka"), tableName(t, schema)}})
                                    .toLongLong();
            const QVariantMap seq{{QStringLiteral("Tabulka"), t.name}, {QStringLiteral("Seq"), last}};
            if (last > 0
                && (!file.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = :Seq WHERE name = :Tabulka AND seq < :Seq"), seq,
                               {}, false)
                    || !file.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT :Tabulka, :Seq "
                                                 "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = :Tabulka)"),
                                  seq, {}, false)))
                return failWith(error, file.lastError());
        }
        if (options.beforeCheck)
            options.beforeCheck(file);
        if (!checkCopy(tables, server, schema, file, QString(), databaseName, error))
            return false;
        if (!tx.commit())
            return failWith(error, file.handle().lastError().text());
        file.close();
    }

    // In place only now; a journal or log of the old file must not be played into the new one.
    syncPath(tempPath);
    if (targetExists)
        for (const QString &suffix : kSidecars)
            QFile::remove(targetPath + suffix);
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(targetPath).constData()) != 0)
        return failWith(error, QStringLiteral("Chyba : nelze vytvořit soubor ") + targetPath);
    placed = true;
    syncPath(target.absolutePath());
    return true;
}
