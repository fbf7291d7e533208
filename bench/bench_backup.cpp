// Backup and restore of a large company (1 000 000 price-list items unless given), beside
// "zip -9" of the same database file on the same machine.
//   bench_backup [items]
// Prints the times, the database and archive sizes and the ratio to zip -9; the goal is a backup
// in at most about twice the time of zip -9.

#include "CompanyGenerator.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/backup/Backup.h"
#include "core/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CompanyShape shape;
    // The first argument is the item count, 1 000 000 when absent. Groups come at one per 2000
    // items with a minimum of 50, so 1 000 000 items give 500 groups and 20 000 items give 50.
    shape.items = app.arguments().value(1, QStringLiteral("1000000")).toLongLong();
    shape.groups = int(qMax<qint64>(50, shape.items / 2000));

    TestSession t;
    Session &s = *t;
    // The backup folder is created before anything opens, because the backup writes its archive
    // there.
    s.backupFolder = t.folders.root() + QStringLiteral("/ZALOHY/");
    QDir().mkpath(s.backupFolder);
    if (!t.openGlobal())
        return 1;
    s.companyName = QStringLiteral("BENCH");
    // An empty path means the template could not be copied.
    const QString path = copyEmptyCompany(t.folders.dataFolder(), s.companyName);
    if (path.isEmpty() || !s.company.open(path))
        return 1;
    QElapsedTimer timer;
    timer.start();
    if (!fillCompany(s.company, shape)) {
        std::fprintf(stderr, "generating failed: %s\n", qPrintable(s.company.lastError()));
        return 1;
    }
    // Compacting after the bulk inserts means the size printed, the file zip reads and the file
    // the backup reads are the same compacted file.
    s.company.exec(QStringLiteral("VACUUM"));
    std::printf("generated %lld items in %d groups: %.1f s, database %.1f MB\n", shape.items, shape.groups,
                timer.elapsed() / 1000.0, QFileInfo(path).size() / 1e6);

    // zip -9 of the same file, for comparison.
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    // This stays 0 when zip is missing, which keeps the ratio out of the backup line.
    double zipSeconds = 0;
    if (!zip.isEmpty()) {
        const QString out = t.folders.root() + QStringLiteral("/zip9.zip");
        timer.restart();
        QProcess p;
        // -j stores the file without its folders and -q silences the listing; waiting with -1
        // never times out.
        p.start(zip, {QStringLiteral("-9"), QStringLiteral("-j"), QStringLiteral("-q"), out, path});
        p.waitForFinished(-1);
        zipSeconds = timer.elapsed() / 1000.0;
        std::printf("zip -9:  %.2f s, %.1f MB\n", zipSeconds, QFileInfo(out).size() / 1e6);
    } else {
        std::printf("zip not installed: no comparison\n");
    }

    QString archive;
    {
        // Exclusive access is held only around the timed backup and is released before the result
        // is checked and printed.
        backup::ExclusiveAccess access(s);
        if (!access.begin(Permission::VytvoreniZalohy))
            return 1;
        timer.restart();
        archive = backup::createBackup(s, s.backupFolder, false);
        const double seconds = timer.elapsed() / 1000.0;
        access.end();
        if (archive.isEmpty()) {
            // The prompter's collected messages explain the failure.
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(t.prompter.texts().join(QLatin1Char('\n'))));
            return 1;
        }
        std::printf("backup:  %.2f s, %.1f MB", seconds, QFileInfo(archive).size() / 1e6);
        if (zipSeconds > 0)
            std::printf(" (%.2f x zip -9)", seconds / zipSeconds);
        std::printf("\n");
    }
    {
        // The archive is read before exclusive access is taken, so reading it is not part of the
        // restore time; a missing result or a refused permission ends with exit code 1.
        const std::optional<backup::ArchiveInfo> info = backup::readArchive(s, archive);
        backup::ExclusiveAccess access(s);
        if (!info || !access.begin(Permission::ObnoveniZalohy))
            return 1;
        timer.restart();
        // Restores with default-constructed options.
        const bool ok = backup::restoreArchive(s, *info, {});
        const double seconds = timer.elapsed() / 1000.0;
        access.end();
        if (!ok) {
            std::fprintf(stderr, "restore failed: %s\n", qPrintable(t.prompter.texts().join(QLatin1Char('\n'))));
            return 1;
        }
        std::printf("restore: %.2f s (extract, integrity check, swap)\n", seconds);
    }
    return 0;
}
