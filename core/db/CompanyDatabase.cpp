/*
 * Lists, checks and opens company databases, which are *.mdb files in the data folder or, when the
 * session's global connection is in server mode, schemas on the server. Every path or schema built
 * from a company name goes through isValidCompanyName first. openCompanyDatabase runs a fixed
 * order: check the name, check the database, clear the table stamps, reopen the session's company
 * connection, upgrade, ensure template indexes, add a first price-list sheet, and load the
 * settings. Each failure shows its message with the working window hidden and returns false.
 */
#include "core/db/CompanyDatabase.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/DatabaseCheck.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerSchema.h"
#include "core/db/Upgrade.h"
#include "core/fs/FileLock.h"
#include "core/fs/Paths.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>

QStringList tableStampPaths(const QString &lockFolder, const QString &company)
{
    // The lock folder is joined without a separator, so it must end in one: "LOCK/" and "Acme"
    // give "LOCK/01Acme.tsf", "LOCK/02Acme.tsf" and "LOCK/03Acme.tsf".
    QStringList out;
    for (const char *nn : {"01", "02", "03"})  // ADRESAR, ZASOBY, SKUPINY
        out << lockFolder + QLatin1String(nn) + company + QStringLiteral(".tsf");
    return out;
}

bool isValidCompanyName(const QString &name)
{
    // "Global" is refused in any letter case because it names the global database, which the
    // company list and the opening must never treat as a company.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QStringLiteral("..")) || name.compare(QStringLiteral("Global"), Qt::CaseInsensitive) == 0)
        return false;
    // Characters below 0x20 and DEL (0x7f) are refused as well.
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

QString invalidCompanyNameText(const QString &name)
{
    return QStringLiteral("Název databáze firmy \"") + name
        + QStringLiteral("\" není platný: musí označovat soubor přímo v datové složce, nesmí obsahovat lomítko, "
                         "zpětné lomítko ani \"..\" a nesmí to být hlavní databáze.");
}

QStringList companyDatabaseNames(const QString &dataFolder)
{
    QStringList out;
    const QStringList files = QDir(dataFolder).entryList({QStringLiteral("*.mdb")}, QDir::Files);
    for (const QString &f : files) {
        // The last four characters are the extension, so "Acme.MDB" gives "Acme".
        const QString base = f.left(f.size() - 4);
        // Comparing in upper case also skips "global.mdb" or any other spelling of the global
        // file.
        if (base.toUpper() != QLatin1String("GLOBAL"))
            out << base;
    }
    return out;
}

QStringList companyDatabaseNames(Session &s)
{
    ServerConnection *server = serverOf(s.global);
    if (!server)
        return companyDatabaseNames(s.dataFolder);
    Database catalogue(QStringLiteral("catalogue"));
    setServerMode(catalogue, server);
    QStringList out;
    // When the catalogue cannot be opened, the list stays empty rather than failing.
    if (openServerDatabase(catalogue))
        for (const QString &name : serverCompanyNames(catalogue))
            if (isValidCompanyName(name))  // a schema made by hand may bear any name
                out << name;
    return out;
}

bool databaseExists(Session &s, const QString &name)
{
    ServerConnection *server = serverOf(s.global);
    if (!server)
        return QFileInfo::exists(name.compare(QStringLiteral("Global"), Qt::CaseInsensitive) == 0 ? s.globalPath()
                                                                                                : s.companyPath(name));
    // Any connection to the server database sees every schema.
    Database *open = s.global.isOpen() ? &s.global : nullptr;
    Database catalogue(QStringLiteral("catalogue"));
    // The global connection is reused when it is already open, so a catalogue connection is made
    // only when it is closed.
    if (!open) {
        setServerMode(catalogue, server);
        if (!openServerDatabase(catalogue))
            return false;
        open = &catalogue;
    }
    return serverSchemaExists(*open, name);
}

namespace {

// The price list always has a sheet; a company without one gets "List 1" with its basic group
// (the group of items not placed in any other), both in one transaction.
void ensureFirstSheet(Session &s)
{
    QSqlQuery q = s.company.query(QStringLiteral("SELECT ID FROM Sklady ORDER BY Poradi"));
    if (q.isActive() && q.next())
        return;
    // finish() lets go of the read result before the transaction takes the write lock.
    q.finish();
    Transaction tx(s.company);
    if (!s.company.exec(QStringLiteral("INSERT INTO Sklady (Poradi, Nazev, RepID) VALUES (:Poradi, :Nazev, :RepID)"),
                        {{QStringLiteral("Poradi"), 1},
                         {QStringLiteral("Nazev"), QStringLiteral("List 1")},
                         {QStringLiteral("RepID"), Database::newGuid()}},
                        QStringLiteral("Sklady")))
        return;
    // lastInsertId reads the value the last insert on this same connection drew, which is the new
    // sheet's ID.
    const qint64 id = s.company.lastInsertId();
    if (!s.company.exec(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Zakladni, RepID) "
                                       "VALUES (:Sklad, :Nazev, :Zakladni, :RepID)"),
                        {{QStringLiteral("Sklad"), id},
                         {QStringLiteral("Nazev"), QStringLiteral("# Nezařazeno #")},
                         {QStringLiteral("Zakladni"), 1},
                         {QStringLiteral("RepID"), Database::newGuid()}},
                        QStringLiteral("Skupiny"))
        || !tx.commit())
        return;
    // The row is read again after the commit, and a missing row is reported to the user.
    if (!s.company.scalar(QStringLiteral("SELECT ID FROM Sklady WHERE ID = :ID"), {{QStringLiteral("ID"), id}}).isValid())
        s.prompter.error(QStringLiteral("Chyba: nelze nalézt nově vložený záznam!"));
}

} // namespace

bool openCompanyDatabase(Session &s, const QString &name)
{
    if (!isValidCompanyName(name)) {
        s.prompter.error(invalidCompanyNameText(name));
        return false;
    }
    ProgressScope working(s.progress, QStringLiteral("Inicializace databáze\nprosím čekejte..."));
    ServerConnection *server = serverOf(s.company);
    // On the server the schema takes the file's place under the same name.
    const QString path = server ? s.dataFolder + name + QStringLiteral(".MDB") : s.companyPath(name);
    // Messages are shown with the working window hidden, never behind it.
    const DatabaseCheck file = checkDatabase(server, path, DatabaseKind::Company);
    if (!file.sound()) {
        s.progress.hide();
        s.prompter.error(damagedDatabaseText(server, path, file));
        return false;
    }

    // The stamps go when no other station has the company open.
    if (server) {
        // When the catalogue cannot be opened, the server stamps are left as they are and the
        // opening goes on.
        Database catalogue(QStringLiteral("catalogue"));
        setServerMode(catalogue, server);
        if (openServerDatabase(catalogue))
            clearServerStamps(catalogue, name);
    } else if (!FileLock::isHeldElsewhere(Database::markerPath(path))) {
        for (const QString &stamp : tableStampPaths(s.lockFolder, name))
            QFile::remove(stamp);
    }

    s.company.close();
    if (!s.company.open(path)) {
        s.progress.hide();
        s.prompter.error(openFailureText(server, path, DatabaseKind::Company));
        return false;
    }
    // A failed upgrade closes the connection, so the company it was working on does not stay open;
    // upgradeDatabase gets the prompter for its own messages.
    if (!upgradeDatabase(s.company, name, s.prompter, s.progress)) {
        s.company.close();
        return false;
    }
    // The resource file is looked up without regard to letter case.
    if (!ensureTemplateIndexes(s.company, Paths::findNoCase(s.programFolder, QStringLiteral("Res/0001.res")),
                               s.progress)) {
        s.progress.hide();
        s.prompter.error(openFailureText(server, path, DatabaseKind::Company));
        return false;
    }
    s.progress.show(QStringLiteral("Inicializace databáze\nprosím čekejte..."));
    ensureFirstSheet(s);
    s.companyName = name;
    loadUserSettings(s);     // the user's company-level values and grid layouts
    loadCompanySettings(s);  // company data, VAT, logo; the title for the status bar
    return true;
}
