/*
 * Carries out the backup create, list and restore sub-commands. parse walks the words after
 * "backup" into Arguments, and runBackupCommand answers a bad line with the usage and status 2,
 * then sets the folders and dispatches. create and restore start the program and hold
 * backup::ExclusiveAccess under their permission only around the archive work. create then writes
 * the session's backup number to KonfigTab in finish, while restore closes the databases without
 * writing anything. list reads only the configuration and prints one tab-separated line per
 * archive.
 */
#include "cli/BackupCommands.h"
#include "cli/CliSupport.h"

#include "app/startup/Startup.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/backup/Backup.h"

#include <QDir>
#include <QFileInfo>

namespace cli {

namespace {

const QString kUsage = QStringLiteral(
    "Použití:\n"
    "  kvindal-cli backup create [--company NAZEV] [--shared] [--folder SLOZKA]\n"
    "  kvindal-cli backup list [--folder SLOZKA]\n"
    "  kvindal-cli backup restore SOUBOR.zbf [--company] [--global] [--forms]\n"
    "Společné volby: --program-folder SLOZKA, --data-folder SLOZKA");


struct Arguments {
    QString sub;
    CommonOptions common;  // the folders: --company means something else per sub-command
    QString folder;
    QString company;       // create: the company to back up
    QString file;          // restore: the archive
    bool shared = false;   // create
    bool restoreCompany = false, restoreGlobal = false, restoreForms = false;
    bool ok = true;
};

int backupIndex(const QStringList &args)
{
    // --report and --folder take values, so their value words are passed over when looking for
    // "backup"; e.g. "--folder backup backup list" finds the second "backup", at index 2.
    static const QStringList valued = commonValuedOptions() + QStringList{QStringLiteral("--report"), QStringLiteral("--folder")};
    const int at = ArgumentWalk::firstWord(args, valued);
    return args.value(at) == QLatin1String("backup") ? at : -1;
}

Arguments parse(const QStringList &args)
{
    Arguments a;
    const int at = backupIndex(args);
    a.sub = args.value(at + 1);
    // The walk passes over the two command words, "backup" and the sub-command, wherever they
    // stand in the line.
    ArgumentWalk w(args, at, 2);
    while (w.next()) {
        const QString &arg = w.name();
        // false keeps --company out of the common options, because here its meaning depends on the
        // sub-command.
        if (w.takeCommon(a.common, false))
            continue;
        // --folder is accepted for create and list only; with restore it falls through to fail().
        if (arg == QLatin1String("--folder") && a.sub != QLatin1String("restore"))
            a.folder = w.value();
        else if (arg == QLatin1String("--company") && a.sub == QLatin1String("create"))
            a.company = w.value();
        else if (arg == QLatin1String("--company") && a.sub == QLatin1String("restore") && !w.hasValue())
            a.restoreCompany = true;
        else if (arg == QLatin1String("--shared") && a.sub == QLatin1String("create") && !w.hasValue())
            a.shared = true;
        else if (arg == QLatin1String("--global") && a.sub == QLatin1String("restore") && !w.hasValue())
            a.restoreGlobal = true;
        else if (arg == QLatin1String("--forms") && a.sub == QLatin1String("restore") && !w.hasValue())
            a.restoreForms = true;
        else if (!w.isOption() && a.sub == QLatin1String("restore") && a.file.isEmpty())
            a.file = arg;
        else
            w.fail();
    }
    a.ok = w.ok();
    // A restore without an archive is a command-line error, answered with the usage.
    if (a.sub == QLatin1String("restore") && a.file.isEmpty())
        a.ok = false;
    return a;
}

// The backup number goes back at once: the command-line run ends here.
void finish(Session &s)
{
    // The backup number is written only when the global database is open; the company database is
    // closed before the global one.
    if (s.global.isOpen())
        s.global.exec(QStringLiteral("UPDATE KonfigTab SET IDZalohy = :IDZalohy"), {{QStringLiteral("IDZalohy"), s.backupId}},
                      QStringLiteral("KonfigTab"));
    s.company.close();
    s.global.close();
}

int create(Session &s, const Arguments &a)
{
    CliStartupUi ui;
    if (!startProgram(s, ui))
        return 1;
    if (!a.company.isEmpty() && !openNamedCompany(s, a.company)) {
        finish(s);
        return 1;
    }
    // The exclusive access covers only createBackup; it ends before finish writes the backup
    // number and closes the databases.
    backup::ExclusiveAccess access(s);
    if (!access.begin(Permission::VytvoreniZalohy)) {
        finish(s);
        return 1;
    }
    // A relative --folder is resolved against the working directory; without one the session's
    // backup folder is used.
    const QString folder = a.folder.isEmpty() ? s.backupFolder : QDir(a.folder).absolutePath();
    const QString path = backup::createBackup(s, folder, a.shared);
    access.end();
    finish(s);
    if (path.isEmpty())
        return 1;
    out(path);
    return 0;
}

int list(Session &s, const Arguments &a)
{
    CliStartupUi ui;
    // list needs only the configuration, not startProgram, so no database is opened here and none
    // has to be closed.
    if (!readConfiguration(s, ui))
        return 1;
    const QString folder = a.folder.isEmpty() ? s.backupFolder : QDir(a.folder).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        s.prompter.error(QStringLiteral("Složka ") + folder + QStringLiteral(" neexistuje."));
        return 1;
    }
    for (const backup::ArchiveInfo &i : backup::listArchives(s, folder)) {
        QString parts = i.agendaFile;
        if (i.global)
            parts += QStringLiteral(", Global.MDB");
        if (i.frm)
            parts += QStringLiteral(", formuláře");
        out(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                .arg(i.souborPlny, QString::number(i.idZal), i.datumCas, i.agendaName, i.vytvoril, parts));
    }
    return 0;
}

int restore(Session &s, const Arguments &a)
{
    CliStartupUi ui;
    if (!startProgram(s, ui))
        return 1;
    QString error;
    const std::optional<backup::ArchiveInfo> info = backup::readArchive(s, QFileInfo(a.file).absoluteFilePath(), &error);
    if (!info) {
        s.prompter.error(error);
        finish(s);
        return 1;
    }
    backup::RestoreChoice choice;
    // With no part named the company database alone is restored; --global or --forms restore only
    // those parts unless --company is given as well.
    choice.company = a.restoreCompany || (!a.restoreGlobal && !a.restoreForms);
    choice.global = a.restoreGlobal;
    choice.forms = a.restoreForms;
    // A part the archive does not hold is refused before exclusive access is taken, so nothing has
    // been touched yet.
    if ((choice.global && !info->global) || (choice.forms && !info->frm)) {
        s.prompter.error(QStringLiteral("Záložní soubor ") + info->souborPlny
                         + QStringLiteral(" neobsahuje společná data (globální databázi a formuláře)."));
        finish(s);
        return 1;
    }
    backup::ExclusiveAccess access(s);
    if (!access.begin(Permission::ObnoveniZalohy)) {
        finish(s);
        return 1;
    }
    const bool ok = backup::restoreArchive(s, *info, choice);
    // end() is told whether the restore failed.
    access.end(!ok);
    // After a restore nothing is written back: the databases are the archive's now.
    s.company.close();
    s.global.close();
    if (!ok)
        return 1;
    out(QStringLiteral("Obnoveno ze zálohy ") + info->souborPlny + QStringLiteral(" do firmy ") + s.companyName);
    return 0;
}

} // namespace

bool isBackupCommand(const QStringList &args) { return backupIndex(args) >= 0; }

int runBackupCommand(const QStringList &args)
{
    const Arguments a = parse(args);
    ConsolePrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);
    // An unknown or missing sub-command counts as a wrong command line, status 2, like a parse
    // fault.
    if (!a.ok || (a.sub != QLatin1String("create") && a.sub != QLatin1String("list") && a.sub != QLatin1String("restore"))) {
        err(kUsage);
        return 2;
    }
    setFolders(s, a.common);
    if (a.sub == QLatin1String("create"))
        return create(s, a);
    if (a.sub == QLatin1String("list"))
        return list(s, a);
    return restore(s, a);
}

} // namespace cli
