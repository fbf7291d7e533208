#include "core/db/Upgrade.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/db/Database.h"
#include "core/db/DatabaseCheck.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerSchema.h"

#include <QSqlQuery>

// Jet needed "Allow Zero Length" set on every added text column; SQLite text columns take empty
// strings as they are, so the steps below have no such fix-up.
// Types as in the templates: BIT -> SMALLINT (0/1), TEXT(n) -> VARCHAR(n), GUID -> VARCHAR(38).

namespace {

UpgradeStep column(const char *table, const char *col, const char *type, QVariant def)
{
    const QString t = QString::fromLatin1(table), c = QString::fromLatin1(col);
    return {t, c,
            {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(t, c, QLatin1String(type)),
             QStringLiteral("UPDATE %1 SET %2 = :%2").arg(t, c)},
            def, false};
}

UpgradeStep repId(const char *table)
{
    const QString t = QString::fromLatin1(table);
    return {t, QStringLiteral("RepID"),
            {QStringLiteral("ALTER TABLE %1 ADD COLUMN RepID VARCHAR(38)").arg(t),
             QStringLiteral("CREATE UNIQUE INDEX %1_RepID ON %1 (RepID)").arg(t)},
            QVariant(), true};
}

} // namespace

const std::vector<UpgradeStep> &globalUpgradeSteps()
{
    static const std::vector<UpgradeStep> steps = {
        column("Poznamky", "Vyrizeno", "SMALLINT", 0),
        column("Login", "Administrator_AR", "SMALLINT", 1),
        column("Login", "Nabidky_AR", "INTEGER", 0),
        column("Login", "Adresar_AR", "INTEGER", 0),
        column("Login", "Cenik_AR", "INTEGER", 0),
        column("Login", "Poznamky_AR", "INTEGER", 0),
        column("Login", "SeznamAgend_AR", "INTEGER", 0),
        column("Login", "Import_AR", "INTEGER", 0),
        column("Login", "HromadnePreceneni_AR", "SMALLINT", 1),
        column("Login", "HromadneNastaveni_AR", "SMALLINT", 1),
        column("Login", "UdajeFirma_AR", "SMALLINT", 1),
        column("Login", "GlobalniNastaveni_AR", "SMALLINT", 1),
        column("Login", "UzivatelskeNastaveni_AR", "SMALLINT", 1),
        column("Login", "VytvoreniZalohy_AR", "SMALLINT", 1),
        column("Login", "ObnoveniZalohy_AR", "SMALLINT", 1),
        column("Login", "NakupniCeny_AR", "SMALLINT", 1),
        column("Login", "Zamky_AR", "SMALLINT", 1),
        column("Login", "VsechnyNabidky_AR", "SMALLINT", 1),
        column("Login", "PrefiltrNabidkyVytvorID_AR", "VARCHAR(255)", QStringLiteral("")),
        column("Login", "Telefon", "VARCHAR(50)", QStringLiteral("")),
        column("Login", "Email", "VARCHAR(50)", QStringLiteral("")),
        column("Login", "UseStartDBName", "SMALLINT", 0),
        column("Login", "StartDBName", "VARCHAR(10)", QStringLiteral("")),
        column("Login", "PrenosNaJinyPCExport_AR", "SMALLINT", 0),
        column("Login", "PrenosNaJinyPCImport_AR", "SMALLINT", 0),
    };
    return steps;
}

const std::vector<UpgradeStep> &companyUpgradeSteps()
{
    static const std::vector<UpgradeStep> steps = {
        column("NabPolozky", "Identif", "VARCHAR(255)", QStringLiteral("")),
        column("NabPolozky", "Nadpisova", "SMALLINT", 0),
        column("NabPolozky", "Textova", "SMALLINT", 0),
        column("Nabidky", "Zamek", "SMALLINT", 0),
        column("SezIdentif", "Nepouzivat", "SMALLINT", 0),
        column("NabSablony", "Nadpis", "VARCHAR(50)", QStringLiteral("Nabídka")),
        column("NabSablony", "AutoPlatnostDo", "SMALLINT", 0),
        column("NabSablony", "AutoPlatnostPocet", "INTEGER", 0),
        column("Zasoby", "Obrazek", "VARCHAR(30)", QStringLiteral("")),
        repId("Zasoby"),
        {QStringLiteral("Akce"), QString(),
         {QStringLiteral("CREATE TABLE Akce (ID INTEGER PRIMARY KEY AUTOINCREMENT, ObjectType INTEGER, "
                         "ObjectID INTEGER, ActionType INTEGER, UserID INTEGER, UserName VARCHAR(50), "
                         "ActionDate TIMESTAMP, Description VARCHAR(255), ActionData1 TEXT, ActionData2 TEXT)"),
          QStringLiteral("CREATE INDEX Akce_ObjectTypeAndID ON Akce (ObjectType, ObjectID)")},
         QVariant(), false},
        repId("Adresar"),
        repId("Kontakty"),
        repId("Sklady"),
        repId("Skupiny"),
    };
    return steps;
}

QSet<QString> columnCatalogue(Database &db)
{
    QSet<QString> out;
    // On the server: the columns of the connection's own schema (the company or kv_global).
    QSqlQuery q = db.query(serverOf(db)
                               ? QStringLiteral("SELECT c.table_name, c.column_name FROM information_schema.columns c "
                                                "JOIN information_schema.tables t ON t.table_schema = c.table_schema "
                                                "AND t.table_name = c.table_name "
                                                "WHERE c.table_schema = current_schema() AND t.table_type = 'BASE TABLE'")
                               : QStringLiteral("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                                "WHERE m.type = 'table'"));
    while (q.next()) {
        const QString table = q.value(0).toString().toUpper();
        out.insert(table + QLatin1Char('.') + q.value(1).toString().toUpper());
        out.insert(table + QLatin1Char('.'));  // the table itself
    }
    return out;
}

QString newerDatabaseText(const QString &companyName, int dbVersion)
{
    const bool global = companyName.isEmpty();
    const QString head = global
        ? QStringLiteral("Hlavní databáze je novější verze než spouštěný program (IDMAINDB ")
        : QStringLiteral("Databáze firmy [") + companyName + QStringLiteral("] je novější verze než spouštěný program (IDDB ");
    return head + QString::number(dbVersion) + QStringLiteral(", IDPRG ")
        + QString::number(global ? kGlobalVersion : kCompanyVersion) + QStringLiteral("). Nyní používáte verzi ")
        + QLatin1String(kProgramVersion)
        + QStringLiteral(" - proveďte update programu (nejnovější verzi najdete na webových stránkách výrobce programu)")
        + QStringLiteral("\n\nPokud používáte program v síti, na všech stanicích musí být stejná verze programu.");
}

bool upgradeDatabase(Database &db, const QString &companyName, Prompter &prompter, Progress &progress)
{
    const bool global = companyName.isEmpty();
    const int target = global ? kGlobalVersion : kCompanyVersion;
    const QString path = db.path();
    // A damaged or foreign file is refused before anything is written to it.
    const DatabaseCheck check = checkDatabaseStructure(db, global ? DatabaseKind::Global : DatabaseKind::Company);
    if (!check.sound()) {
        progress.hide();  // the message must not stay hidden behind the working window
        prompter.error(damagedDatabaseText(path, check));
        return false;
    }
    const int version = check.version;
    if (version > target) {
        progress.hide();
        prompter.warning(newerDatabaseText(companyName, version));
        return false;
    }
    if (version == target)
        return true;

    if (otherStationsPresent(db)) {
        db.close();
        progress.hide();
        prompter.warning(QStringLiteral("Program nyní potřebuje upravit strukturu databáze na novější verzi, na některé "
                                        "stanici v síti je však program stále spuštěný. Ukončete na všech stanicích "
                                        "tento program a zkuste to znovu."));
        return false;
    }
    if (!db.isOpen()) {
        progress.hide();
        prompter.error(openFailureText(serverOf(db), path, global ? DatabaseKind::Global : DatabaseKind::Company));
        return false;
    }

    ProgressScope working(progress, QStringLiteral("Probíhá převod databáze\nprosím čekejte..."));
    const bool server = serverOf(db) != nullptr;
    const QSet<QString> catalogue = columnCatalogue(db);
    Transaction tx(db);
    auto fail = [&](const QString &stmt) {
        progress.hide();
        prompter.error(db.lastError() + QStringLiteral("\n\n") + stmt);
        return false;
    };
    for (const UpgradeStep &step : global ? globalUpgradeSteps() : companyUpgradeSteps()) {
        if (catalogue.contains(step.table.toUpper() + QLatin1Char('.') + step.column.toUpper()))
            continue;
        for (const QString &stmt : step.statements) {
            const bool update = stmt.startsWith(QLatin1String("UPDATE"));
            const QVariantMap params = update ? QVariantMap{{step.column, step.defaultValue}} : QVariantMap{};
            // Column types and new tables in the server's words, as the templates are made there.
            const QString sql = server && !update ? serverStatement(stmt) : stmt;
            if (!db.exec(sql, params, {}, false))
                return fail(sql);
        }
        if (step.fillGuids) {
            const QString update = QStringLiteral("UPDATE %1 SET %2 = :%2 WHERE ID = :ID").arg(step.table, step.column);
            QSqlQuery ids = db.query(QStringLiteral("SELECT ID FROM %1").arg(step.table));
            QList<qint64> all;
            while (ids.next())
                all << ids.value(0).toLongLong();
            for (qint64 id : all)
                if (!db.exec(update, {{step.column, Database::newGuid()}, {QStringLiteral("ID"), id}}, {}, false))
                    return fail(update);
        }
    }
    if (!db.exec(QStringLiteral("UPDATE Verze SET VerID = :VerID"), {{QStringLiteral("VerID"), target}}, {}, false))
        return fail(QStringLiteral("UPDATE Verze"));
    if (!tx.commit())
        return fail(QStringLiteral("COMMIT"));
    return true;
}

const QStringList &retiredIndexes()
{
    // Each index slows every write of its table; these were dropped from the template because
    // nothing reads through them (docs/database.md gives the measurements). Nabidky_DatVystaveni
    // and Nabidky_VytvorID are the leading parts of Nabidky_DatVystaveniSouhrn and
    // Nabidky_VytvorIDVytvoril, which took their places.
    static const QStringList names = {QStringLiteral("Zasoby_PrCenaBDPH"), QStringLiteral("Zasoby_PrCenaSDPH"),
                                      QStringLiteral("Zasoby_CenSkupina"), QStringLiteral("Nabidky_DatVystaveni"),
                                      QStringLiteral("Nabidky_VytvorID")};
    return names;
}

bool ensureTemplateIndexes(Database &db, const QString &templatePath, Progress &progress)
{
    const QString list = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
    const bool server = serverOf(db) != nullptr;
    QStringList missing;
    QStringList retired;
    {
        Database templ(QStringLiteral("template"));  // the template is always a file of the program
        if (!templ.open(templatePath, Database::OpenMode::ReadOnly))
            return true;
        QSet<QString> present;
        // On the server: the indexes of the connection's schema (names folded to lower case there).
        QSqlQuery have = db.query(server ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                                         : list);
        while (have.next())
            present.insert(have.value(0).toString().toUpper());
        // With whether the index's table has an ID column: on the server the index ends with it.
        QSqlQuery wanted = templ.query(QStringLiteral("SELECT name, sql, (SELECT count(*) FROM pragma_table_info(tbl_name) "
                                                      "WHERE name = 'ID') FROM sqlite_master WHERE type = 'index' "
                                                      "AND sql IS NOT NULL"));
        while (wanted.next())
            if (!present.contains(wanted.value(0).toString().toUpper()))
                missing << (server ? serverIndexStatement(wanted.value(1).toString(), wanted.value(2).toInt() > 0)
                                   : wanted.value(1).toString());
        for (const QString &name : retiredIndexes())
            if (present.contains(name.toUpper()))
                retired << name;
    }
    if (missing.isEmpty() && retired.isEmpty())
        return true;
    // Making or dropping an index changes the structure and holds the write lock for as long as it
    // takes (seconds on a large price list): like an upgrade it waits until this station has the
    // database to itself. Until then the database works as it is, only some lists are slower.
    if (otherStationsPresent(db))
        return db.isOpen();
    if (!db.isOpen())
        return false;
    ProgressScope working(progress, QStringLiteral("Probíhá převod databáze\nprosím čekejte..."));
    // One transaction: a file that cannot be written (read-only, or someone arrived meanwhile and
    // the wait ran out) stays exactly as it was. A single index that cannot be made is left out.
    Transaction tx(db);
    if (!tx.ok())
        return true;
    QStringList statements = missing;
    for (const QString &name : retired)  // names from the fixed list above
        statements << QStringLiteral("DROP INDEX IF EXISTS ") + name;
    for (const QString &sql : statements) {
        // A failed statement aborts the whole transaction on the server: each one runs behind a
        // savepoint there, so a failure undoes that statement alone, as it does in SQLite.
        if (server)
            db.exec(QStringLiteral("SAVEPOINT kv_index"), {}, {}, false);
        const bool done = db.exec(sql, {}, {}, false);
        if (server)
            db.exec(done ? QStringLiteral("RELEASE SAVEPOINT kv_index") : QStringLiteral("ROLLBACK TO SAVEPOINT kv_index"),
                    {}, {}, false);
    }
    tx.commit();
    return true;
}
