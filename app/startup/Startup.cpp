#include "app/startup/Startup.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/CompanyDatabase.h"
#include "core/db/Upgrade.h"
#include "core/fs/FileLock.h"
#include "core/fs/Paths.h"
#include "core/ini/IniFile.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPath = QStringLiteral("PATH");
const QString kConfig = QStringLiteral("CONFIG");

QString runIniPath(const Session &s) { return Paths::findNoCase(s.programFolder, QStringLiteral("Run.ini")); }

QString normalisedFolder(const QString &path)
{
    return Paths::withSlash(QString(path).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/')));
}

bool makeFolder(Session &s, const QString &path)
{
    if (QDir().mkpath(path))
        return true;
    s.prompter.error(QStringLiteral("Chyba : nelze vytvořit adresář ") + path);
    return false;
}

// Copies a template to its place; both failures end the program.
bool installTemplate(Session &s, const QString &templateName, const QString &target)
{
    const QString source = Paths::findNoCase(s.programFolder, QStringLiteral("Res/") + templateName);
    if (!QFileInfo::exists(source)) {
        s.prompter.error(QStringLiteral("Nebyl nalezen zdrojový soubor ") + source + QStringLiteral(" Proveďte reinstalaci programu!"));
        return false;
    }
    {
        ProgressScope working(s.progress, QStringLiteral("Probíhá dokončení instalace\nprosím čekejte..."));
        Paths::copyFile(source, target);
    }
    if (!QFileInfo::exists(target)) {
        s.prompter.error(QStringLiteral("Při kopírování souboru ") + source + QStringLiteral(" na ") + target
                         + QStringLiteral(" došlo k chybě."));
        return false;
    }
    return true;
}

} // namespace

QString makeTempFolder()
{
    const QString path = Paths::withSlash(QDir::tempPath())
        + QStringLiteral("{0CE02553-C4DF-4F04-BA27-FCA481AFC97F}-") + QString::number(getuid()) + QLatin1Char('/');
    const QByteArray p = QFile::encodeName(path.chopped(1));
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else's folder (or a link planted in a shared /tmp) is never used.
    struct stat st;
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return {};
    if ((st.st_mode & 0777) != 0700 && ::chmod(p.constData(), 0700) != 0)
        return {};
    return path;
}

bool readConfiguration(Session &s, StartupUi &ui)
{
    IniFile ini;
    ini.load(runIniPath(s));
    QString dataPath = ini.value(kPath, QStringLiteral("DataPath")).trimmed();
    s.companyName = ini.value(kConfig, QStringLiteral("LastDBName"), QStringLiteral("DEMO"));
    s.runPrgFirst = ini.boolValue(kConfig, QStringLiteral("RunPrgFirst"), true);
    s.runPrgSetup = ini.boolValue(kConfig, QStringLiteral("RunPrgSetup"), true);
    s.builderMode = ini.boolValue(kConfig, QStringLiteral("BuilderMode"), false);
    if (!s.dataFolder.isEmpty())  // given by the caller (command line)
        dataPath = s.dataFolder;
    if (!dataPath.isEmpty())
        dataPath = normalisedFolder(dataPath);

    const QString localFolder = s.programFolder + QStringLiteral("DATA/");
    for (;;) {
        if (dataPath.isEmpty()) {
            const std::optional<QString> chosen = ui.chooseDataFolder(localFolder);
            if (!chosen) {
                s.prompter.information(QStringLiteral("Nebyla určena datová složka, program bude ukončen"));
                return false;
            }
            dataPath = normalisedFolder(*chosen);
            if (dataPath == localFolder && !QFileInfo::exists(localFolder) && !makeFolder(s, localFolder))
                return false;
        }
        if (QFileInfo(dataPath).isDir())
            break;
        s.prompter.error(QStringLiteral("Chyba : složka ") + dataPath + QStringLiteral(" již neexistuje!\n\n")
                         + QStringLiteral("Pokud se jedná o síťovou složku, zkontrolujte její dostupnost."));
        if (s.prompter.question(QStringLiteral(
                "Datová složka není dostupná. Pokud byla přesunuta jinam (např. na server) bude nutné zadat její nové "
                "umístění. Pokud však nebyla přesouvána a jedná se o síťovou složku, ukončete tento program a "
                "zkontrolujte její dostupnost. Chcete nyní ukončit program ?")))
            return false;
        dataPath.clear();
    }

    s.dataFolder = dataPath;
    s.printFolder = Paths::findNoCase(s.dataFolder, QStringLiteral("PRINT")) + QLatin1Char('/');
    s.lockFolder = Paths::findNoCase(s.dataFolder, QStringLiteral("LOCK")) + QLatin1Char('/');
    s.backupFolder = Paths::findNoCase(s.programFolder, QStringLiteral("ZALOHY")) + QLatin1Char('/');

    if (!QFileInfo::exists(s.printFolder) && !makeFolder(s, s.printFolder))
        return false;
    if (s.runPrgSetup) {
        const QString forms = Paths::findNoCase(s.programFolder, QStringLiteral("RES/FRMRES")) + QLatin1Char('/');
        if (!Paths::copyFiles(forms, s.printFolder)) {
            s.prompter.error(QStringLiteral("Nastala chyba při kopírování adresáře ") + forms + QStringLiteral(" do ")
                             + s.printFolder);
            return false;
        }
        const QString notes = Paths::findNoCase(s.programFolder, QStringLiteral("RES")) + QLatin1Char('/');
        if (!Paths::copyFiles(notes, s.dataFolder, QStringLiteral("*.rpo"))) {
            s.prompter.error(QStringLiteral("Nastala chyba při kopírování soubororů v ") + notes
                             + QStringLiteral("*.rpo do ") + s.dataFolder);
            return false;
        }
        s.runPrgSetup = false;
    }
    if (!QFileInfo::exists(s.lockFolder) && !makeFolder(s, s.lockFolder))
        return false;
    s.tempFolder = makeTempFolder();
    if (s.tempFolder.isEmpty()) {
        s.prompter.error(QStringLiteral("Chyba : nelze vytvořit adresář ") + QDir::tempPath()
                         + QStringLiteral("/{0CE02553-C4DF-4F04-BA27-FCA481AFC97F}-") + QString::number(getuid()));
        return false;
    }
    if (!QFileInfo::exists(s.backupFolder) && !makeFolder(s, s.backupFolder))
        return false;
    return true;
}

bool writeConfiguration(const Session &s)
{
    IniFile ini;
    const QString path = runIniPath(s);
    ini.load(path);
    ini.setValue(kPath, QStringLiteral("DataPath"), s.dataFolder);
    ini.setValue(kConfig, QStringLiteral("LastDBName"), s.companyName);
    ini.setBool(kConfig, QStringLiteral("RunPrgFirst"), s.runPrgFirst);
    ini.setBool(kConfig, QStringLiteral("RunPrgSetup"), s.runPrgSetup);
    return ini.save(path);
}

bool startProgram(Session &s, StartupUi &ui)
{
    ui.showSplash();
    if (!readConfiguration(s, ui))
        return false;

    if (FileLock::isHeldElsewhere(s.lockFolder + QStringLiteral("~program.lck"))) {
        s.prompter.warning(QStringLiteral(
            "Na některé stanici v síti nyní probíhá operace, která vyžaduje jedinečný přístup (např. zálohování). "
            "Počkejte na dokončení a zkuste program znovu spustit."));
        return false;
    }

    if (!QFileInfo::exists(s.globalPath()) && !installTemplate(s, QStringLiteral("0002.res"), s.dataFolder + QStringLiteral("Global.MDB")))
        return false;
    if (!s.global.open(s.globalPath())) {
        s.prompter.error(QStringLiteral("Při pokusu o připojení hlavní databáze došlo k následující chybě:\n\n")
                         + s.global.lastError()
                         + QStringLiteral("\n\nZkontrolujte, že je na počítači nainstalována knihovna SQLite 3 a ovladač "
                                          "databází Qt (balíčky libsqlite3-0 a libqt6sql6-sqlite), a že soubor "
                                          "databáze není poškozen."));
        return false;
    }
    if (!upgradeDatabase(s.global, QString(), s.prompter, s.progress))
        return false;
    if (!ui.login(s))
        return false;
    loadWindowGeometries(s);

    s.backupId = s.global.scalar(QStringLiteral("SELECT IDZalohy FROM KonfigTab")).toInt();

    if (s.runPrgFirst) {
        if (!QFileInfo::exists(s.companyPath(QStringLiteral("DEMO")))
            && !installTemplate(s, QStringLiteral("0003.res"), s.dataFolder + QStringLiteral("DEMO.MDB")))
            return false;
        s.runPrgFirst = false;
    }

    if (!QFileInfo::exists(s.companyPath(s.companyName))) {
        const std::optional<QString> chosen = ui.chooseCompany(s);
        if (!chosen) {
            s.prompter.information(QStringLiteral("Nebyla vybrána žádná firma, program bude ukončen."));
            return false;
        }
        return openCompanyDatabase(s, *chosen);
    }
    return openCompanyDatabase(s, s.companyName);
}

void exitProgram(Session &s)
{
    ProgressScope working(s.progress, QStringLiteral("Uložení uživatelského profilu...\npočkejte prosím na dokončení"));
    writeConfiguration(s);
    if (s.company.isOpen())
        saveUserSettings(s);
    if (s.global.isOpen())
        saveWindowGeometries(s);
    if (s.global.isOpen())
        s.global.exec(QStringLiteral("UPDATE KonfigTab SET IDZalohy = :IDZalohy"), {{QStringLiteral("IDZalohy"), s.backupId}},
                      QStringLiteral("KonfigTab"));
    s.company.close();
    s.global.close();
}
