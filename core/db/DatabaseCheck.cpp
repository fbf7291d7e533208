/*
 * Decides whether a database file or server schema really is one of the program's databases, and
 * turns the verdict into a Czech message for the user. checkDatabase first reads the raw file
 * header without the engine, then, only if that passes and the folder's holder does not keep the
 * file in write-ahead mode, opens a throwaway SQLite connection and runs the structure check,
 * which lists the tables and reads the version row. Engine errors are reduced to their primary
 * code and mapped to a state and a Czech reason. The text functions run the check and wrap its
 * reason with what to do next, naming the file or, with server settings, the schema label.
 */
#include "core/db/DatabaseCheck.h"

#include "core/db/Database.h"
#include "core/db/ServerConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtEndian>
#include <sqlite3.h>

namespace {

int nativeCode(const QSqlError &e)
{
    // Extended codes carry the primary code in their low byte, so masking with 0xff makes, for
    // example, SQLITE_IOERR_READ compare equal to SQLITE_IOERR. A native code that is not a number
    // falls back to SQLITE_ERROR, which engineFailure then counts as damaged.
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : SQLITE_ERROR;
}

DatabaseCheck engineFailure(const QSqlError &e)
{
    const int code = nativeCode(e);
    const QString reason = engineFailureReason(code);
    // Only content errors mark the file as damaged; busy, permission, disk and memory failures
    // leave it Unreadable, so the user is told to retry rather than to restore from a backup.
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT || code == SQLITE_ERROR)
        return DatabaseCheck::damaged(reason);
    return {DatabaseCheck::State::Unreadable, reason, 0};
}

// Tables every structure version of the kind has had; the upgrade adds columns to them.
QStringList requiredTables(DatabaseKind kind)
{
    if (kind == DatabaseKind::Global)
        return {QStringLiteral("Verze"), QStringLiteral("Login"), QStringLiteral("Poznamky")};
    return {QStringLiteral("Verze"),      QStringLiteral("Nastaveni"), QStringLiteral("CisRady"),
            QStringLiteral("Nabidky"),    QStringLiteral("NabPolozky"), QStringLiteral("NabSablony"),
            QStringLiteral("Sklady"),     QStringLiteral("Skupiny"),   QStringLiteral("Zasoby"),
            QStringLiteral("SezIdentif"), QStringLiteral("Adresar"),   QStringLiteral("Kontakty")};
}

bool journalBeside(const QString &path)
{
    // Either journal may still have to be played back into the file, so its presence makes the
    // length checks below meaningless.
    return QFileInfo::exists(path + QStringLiteral("-journal")) || QFileInfo::exists(path + QStringLiteral("-wal"));
}

QString shortened(const QString &text)
{
    // Keeps a bad version value short inside the message: a 26-character value becomes its first
    // 20 characters followed by an ellipsis.
    return text.size() > 20 ? text.left(20) + QChar(0x2026) : text;
}

} // namespace

QString engineFailureReason(int code)
{
    // Masked as in nativeCode, so callers may pass either a primary or an extended code.
    switch (code & 0xff) {
    case SQLITE_CORRUPT: return QStringLiteral("obsah databáze je poškozený");
    case SQLITE_NOTADB: return QStringLiteral("soubor nemá formát databáze");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("databázi právě zapisuje jiná stanice");
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY: return QStringLiteral("k souboru chybí potřebná oprávnění");
    case SQLITE_CANTOPEN: return QStringLiteral("soubor nelze otevřít");
    case SQLITE_IOERR: return QStringLiteral("při čtení souboru došlo k chybě disku nebo sítě");
    case SQLITE_NOMEM: return QStringLiteral("nedostatek paměti");
    default: return QStringLiteral("obsah databáze nelze přečíst");
    }
}

DatabaseCheck checkDatabaseFile(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return {DatabaseCheck::State::Unreadable, QStringLiteral("soubor neexistuje"), 0};
    if (!fi.isFile())
        return DatabaseCheck::foreign(QStringLiteral("nejde o soubor"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {DatabaseCheck::State::Unreadable, QStringLiteral("soubor nelze otevřít pro čtení"), 0};
    const qint64 size = f.size();
    // Tested before the magic so that an empty file gets its own reason instead of the
    // not-a-database one.
    if (size == 0)
        return DatabaseCheck::damaged(QStringLiteral("soubor je prázdný (0 bajtů)"));
    const QByteArray head = f.read(100);
    // The first 16 bytes of every SQLite 3 file, the terminating zero included, which is why the
    // length is given explicitly.
    static const QByteArray magic("SQLite format 3\0", 16);
    if (!head.startsWith(magic))
        return DatabaseCheck::damaged(QStringLiteral("soubor nemá formát databáze (je poškozený, nebo jde o jiný druh souboru)"));
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    const auto cutShort = [&](qint64 needed) {
        return DatabaseCheck::damaged(QStringLiteral("soubor je zkrácený: má %1 bajtů, databáze v něm zapsaná jich potřebuje %2")
                                          .arg(size)
                                          .arg(needed));
    };
    // The magic matched but fewer than 100 header bytes exist: the file was cut inside its header.
    if (head.size() < 100)
        return cutShort(100);
    // Page size is the big-endian 16-bit value at header offset 16; the stored value 1 stands for
    // 65536, which does not fit in 16 bits. A raw 4096 passes; 3000 fails because it is not a
    // power of two.
    const quint32 rawPageSize = qFromBigEndian<quint16>(h + 16);
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return DatabaseCheck::damaged(QStringLiteral("hlavička databáze je poškozená"));
    // A journal still to be played back may hold the pages the file lacks: the engine decides.
    if (journalBeside(path))
        return {};
    // Even an empty database occupies one full page, so a file shorter than one page cannot be
    // whole.
    if (size < pageSize)
        return cutShort(pageSize);
    const quint32 changeCounter = qFromBigEndian<quint32>(h + 24);
    const quint32 pages = qFromBigEndian<quint32>(h + 28);
    const quint32 validFor = qFromBigEndian<quint32>(h + 92);
    // The page count in the header is valid only when written by the same change as the counter.
    if (pages > 0 && changeCounter == validFor && size < qint64(pages) * pageSize)
        return cutShort(qint64(pages) * pageSize);
    return {};
}

DatabaseCheck checkDatabaseStructure(Database &db, DatabaseKind kind)
{
    return checkDatabaseStructure(db.handle(), kind);
}

DatabaseCheck checkDatabaseStructure(QSqlDatabase &db, DatabaseKind kind)
{
    // On the server the connection's schema is the database; its tables come from the catalogue
    // and a failure there is the server's or the network's, never a damaged file.
    const bool server = db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    // Keeps server failures out of the Damaged state: a rejected catalogue query is reported with
    // the server's own text as Unreadable.
    const auto failure = [server](const QSqlError &e) {
        return server ? DatabaseCheck{DatabaseCheck::State::Unreadable,
                                      QStringLiteral("databázový server dotaz odmítl (%1)").arg(e.databaseText().trimmed()), 0}
                      : engineFailure(e);
    };
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Listing the tables is the first real read of the content, so a damaged file usually fails
    // here.
    if (!q.exec(server ? QStringLiteral("SELECT table_name FROM information_schema.tables "
                                        "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'")
                       : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return failure(q.lastError());
    QSet<QString> tables;
    while (q.next())
        tables.insert(q.value(0).toString().toUpper());
    // An error may also end the iteration part-way, and next() alone does not tell that apart from
    // the last row.
    if (q.lastError().isValid())
        return failure(q.lastError());
    q.finish();

    QStringList missing;
    for (const QString &t : requiredTables(kind))
        if (!tables.contains(t.toUpper()))
            missing << t;
    if (!missing.isEmpty()) {
        // A missing table is explained by the other kind's marker table when present, so a global
        // database opened as a company (or the reverse) is named as such.
        if (kind == DatabaseKind::Company && tables.contains(QStringLiteral("LOGIN")))
            return DatabaseCheck::foreign(QStringLiteral("jde o hlavní databázi programu, ne o databázi firmy"));
        if (kind == DatabaseKind::Global && tables.contains(QStringLiteral("NABIDKY")))
            return DatabaseCheck::foreign(QStringLiteral("jde o databázi firmy, ne o hlavní databázi programu"));
        if (tables.isEmpty())
            return DatabaseCheck::foreign(QStringLiteral("databáze neobsahuje žádné tabulky"));
        return DatabaseCheck::foreign((missing.size() == 1 ? QStringLiteral("chybí v ní tabulka ")
                                                           : QStringLiteral("chybí v ní tabulky "))
                                      + missing.join(QStringLiteral(", ")));
    }

    if (!q.exec(QStringLiteral("SELECT VerID FROM Verze")))
        return failure(q.lastError());
    // No row is either a read error or a truly empty Verze table; only the latter means damage.
    if (!q.next()) {
        if (q.lastError().isValid())
            return failure(q.lastError());
        return DatabaseCheck::damaged(QStringLiteral("tabulka Verze je prázdná, strukturní verzi nelze zjistit"));
    }
    const QVariant value = q.value(0);
    q.finish();
    if (value.isNull())
        return DatabaseCheck::damaged(QStringLiteral("strukturní verze v tabulce Verze chybí"));
    // Only a whole number is a version: "abc" or 9.5 would otherwise read as some other version
    // and start an upgrade of a database nobody knows.
    bool ok = false;
    // Read through text so that an integer column, a numeric string and padded text all work: " 12
    // " gives 12, while "9.5" and "abc" fail the conversion.
    const qlonglong version = value.toString().trimmed().toLongLong(&ok);
    // Zero, negatives and values above one million are refused as well, so an absurd version never
    // starts an upgrade.
    if (!ok || version < 1 || version > 1000000)
        return DatabaseCheck::damaged(QStringLiteral("strukturní verze v tabulce Verze není kladné celé číslo (\"%1\")")
                                          .arg(shortened(value.toString())));
    DatabaseCheck sound;
    sound.version = int(version);
    return sound;
}

DatabaseCheck checkDatabase(const QString &path, DatabaseKind kind)
{
    DatabaseCheck check = checkDatabaseFile(path);
    if (!check.sound())
        return check;
    // Over the network a file held in write-ahead mode by the computer that holds the folder is
    // not opened at all, not even to read (the engine would use its shared-memory index).
    if (Database::heldInLocalModeElsewhere(path))
        return {DatabaseCheck::State::Unreadable,
                QStringLiteral("databázi má otevřenou stanice, na jejímž disku je datová složka uložena, v režimu pro "
                               "místní disk; ukončete program na té stanici a zkuste to znovu"),
                0};
    // Each check gets a fresh connection name, so a check never reuses a registered connection.
    static int counter = 0;
    const QString connection = QStringLiteral("check-%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // Reads only, but not a read-only connection: that one would leave the -wal and -shm files
        // of a database in write-ahead mode behind.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            check = engineFailure(db.lastError());
        else
            check = checkDatabaseStructure(db, kind);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return check;
}

DatabaseCheck checkDatabase(ServerConnection *server, const QString &path, DatabaseKind kind)
{
    if (!server)
        return checkDatabase(path, kind);
    Database db(QStringLiteral("check"));
    setServerMode(db, server);
    // The open goes through the server settings applied just before, so its failure text comes
    // from that path.
    if (!db.open(path)) {
        QString reason = db.lastError().trimmed();
        // Trailing periods are dropped because the message texts add their own punctuation after
        // the reason.
        while (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        return {DatabaseCheck::State::Unreadable, reason, 0};
    }
    return checkDatabaseStructure(db, kind);
}

DatabaseKind databaseKindOf(const QString &path)
{
    // Any other name, including an unknown file, is treated as a company database.
    return QFileInfo(path).fileName().compare(QStringLiteral("Global.MDB"), Qt::CaseInsensitive) == 0
        ? DatabaseKind::Global
        : DatabaseKind::Company;
}

namespace {
// Declared early so the public overloads above its definition can call it; the default for server
// is given only here.
QString damagedText(const QString &path, bool global, const DatabaseCheck &check, bool server = false);
} // namespace

QString damagedDatabaseText(const QString &path, const DatabaseCheck &check)
{
    return damagedText(path, databaseKindOf(path) == DatabaseKind::Global, check);
}

QString damagedDatabaseText(ServerConnection *server, const QString &path, const DatabaseCheck &check)
{
    if (!server)
        return damagedDatabaseText(path, check);
    return damagedText(serverDatabaseLabel(QFileInfo(path).completeBaseName()),
                       databaseKindOf(path) == DatabaseKind::Global, check, true);
}

namespace {
QString damagedText(const QString &path, bool global, const DatabaseCheck &check, bool server)
{
    // On the server the schema takes the file's place in the words.
    const QString leftAlone = server ? QStringLiteral(".\n\nDatabáze byla ponechána beze změny. ")
                                     : QStringLiteral(".\n\nSoubor byl ponechán beze změny. ");
    switch (check.state) {
    case DatabaseCheck::State::Damaged:
        return (global ? QStringLiteral("Hlavní databáze ") : QStringLiteral("Databáze firmy ")) + path
            + QStringLiteral(" je poškozená: ") + check.reason + leftAlone
            + QStringLiteral("Obnovte data ze zálohy (Ostatní/Zálohování/Obnovení "
                             "dat ze zálohy), nebo databáze zkontrolujte nástrojem \"Správa databází\" (Ostatní/Seznam "
                             "firem/Opravit databáze).");
    case DatabaseCheck::State::Foreign:
        return (server ? QStringLiteral("Databáze ") : QStringLiteral("Soubor ")) + path
            + QStringLiteral(" není databází programu Kvindal: ") + check.reason + leftAlone
            + (server ? QStringLiteral("Pokud na server nepatří, odstraňte ji; pokud jde o databázi ")
                      : QStringLiteral("Pokud do datové složky nepatří, přesuňte jej jinam; pokud jde o databázi "))
            + (global ? QStringLiteral("programu") : QStringLiteral("firmy"))
            + QStringLiteral(", obnovte ji ze zálohy (Ostatní/Zálohování/Obnovení dat ze zálohy).");
    case DatabaseCheck::State::Unreadable:
        return QStringLiteral("Databázi ") + path + QStringLiteral(" nyní nelze číst: ") + check.reason
            + (server ? QStringLiteral(".\n\nZkontrolujte spojení s databázovým serverem a zkuste to znovu.")
                      : QStringLiteral(".\n\nZkontrolujte dostupnost datové složky a oprávnění k souboru a zkuste to znovu."));
    // A sound check has nothing to report, so the text is empty.
    case DatabaseCheck::State::Sound: break;
    }
    return {};
}
} // namespace

QString openFailureText(const QString &path, DatabaseKind kind)
{
    const DatabaseCheck check = checkDatabase(path, kind);
    if (!check.sound())
        return damagedDatabaseText(path, check);
    // The check found the file sound, so the failure lies in the surroundings (access, rights) and
    // the text stays general.
    return QStringLiteral("Databázi ") + path
        + QStringLiteral(" nelze otevřít.\n\nZkontrolujte dostupnost datové složky a oprávnění k souboru a zkuste to znovu.");
}

QString openFailureText(ServerConnection *server, const QString &path, DatabaseKind kind)
{
    if (!server)
        return openFailureText(path, kind);
    // The schema is named after the file's base name without extensions.
    const QString name = QFileInfo(path).completeBaseName();
    const DatabaseCheck check = checkDatabase(server, path, kind);
    if (!check.sound())
        return damagedDatabaseText(server, path, check);
    return QStringLiteral("Databázi ") + serverDatabaseLabel(name)
        + QStringLiteral(" nelze otevřít.\n\nZkontrolujte spojení s databázovým serverem a zkuste to znovu.");
}

QString serverDatabaseLabel(const QString &databaseName)
{
    return databaseName + QStringLiteral(" (schéma ") + serverSchemaName(databaseName)
        + QStringLiteral(" na databázovém serveru)");
}
