/*
 * Maps rows of the global Login table to UserRecord and back, and builds login, validation, saving
 * and deletion on that mapping. fromRow and toParams go through the two rights-column arrays by
 * index, so their order must follow the Module and Permission enums, while kWrittenColumns drives
 * both the INSERT column list and the UPDATE SET list. Login reads every user, tests the typed
 * password against each stored hash and stores an outdated hash again at the session's work
 * factor. Saving hashes a changed password with the salt taken from existing hashes. Refusals are
 * shown through the session's prompter.
 */
#include "core/users/Users.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/users/PasswordHash.h"

#include <QSqlQuery>

namespace {

// Columns of the rights, in the order of their enums.
const std::array<QString, kModuleCount> kModuleColumns = {
    QStringLiteral("Nabidky_AR"),  QStringLiteral("Adresar_AR"),     QStringLiteral("Cenik_AR"),
    QStringLiteral("Poznamky_AR"), QStringLiteral("SeznamAgend_AR"), QStringLiteral("Import_AR"),
};
const std::array<QString, kPermissionCount> kPermissionColumns = {
    QStringLiteral("Administrator_AR"),        QStringLiteral("HromadnePreceneni_AR"),
    QStringLiteral("HromadneNastaveni_AR"),    QStringLiteral("UdajeFirma_AR"),
    QStringLiteral("GlobalniNastaveni_AR"),    QStringLiteral("UzivatelskeNastaveni_AR"),
    QStringLiteral("VytvoreniZalohy_AR"),      QStringLiteral("ObnoveniZalohy_AR"),
    QStringLiteral("NakupniCeny_AR"),          QStringLiteral("Zamky_AR"),
    QStringLiteral("VsechnyNabidky_AR"),       QStringLiteral("PrenosNaJinyPCExport_AR"),
    QStringLiteral("PrenosNaJinyPCImport_AR"),
};

// Every written column, in the order of the INSERT.
const QStringList kWrittenColumns = {
    QStringLiteral("UzivID"), QStringLiteral("Jmeno"), QStringLiteral("Konfigurace"), QStringLiteral("Pwd"),
    QStringLiteral("Administrator_AR"), QStringLiteral("Nabidky_AR"), QStringLiteral("Adresar_AR"),
    QStringLiteral("Cenik_AR"), QStringLiteral("Poznamky_AR"), QStringLiteral("SeznamAgend_AR"),
    QStringLiteral("Import_AR"), QStringLiteral("HromadnePreceneni_AR"), QStringLiteral("HromadneNastaveni_AR"),
    QStringLiteral("UdajeFirma_AR"), QStringLiteral("GlobalniNastaveni_AR"), QStringLiteral("UzivatelskeNastaveni_AR"),
    QStringLiteral("VytvoreniZalohy_AR"), QStringLiteral("ObnoveniZalohy_AR"), QStringLiteral("NakupniCeny_AR"),
    QStringLiteral("Zamky_AR"), QStringLiteral("VsechnyNabidky_AR"), QStringLiteral("PrefiltrNabidkyVytvorID_AR"),
    QStringLiteral("Telefon"), QStringLiteral("Email"), QStringLiteral("UseStartDBName"), QStringLiteral("StartDBName"),
    QStringLiteral("PrenosNaJinyPCExport_AR"), QStringLiteral("PrenosNaJinyPCImport_AR"),
};

// Callers append ORDER BY or WHERE to this; fromRow reads by column name, so the column order of
// SELECT * does not matter.
const QString kSelectAll = QStringLiteral("SELECT * FROM Login");

// Builds a record from the current row of an active query; NULL columns read as 0 or empty, which
// means full access for a graded right and a denied yes/no right.
UserRecord fromRow(const QSqlQuery &q)
{
    UserRecord r;
    r.id = q.value(QStringLiteral("ID")).toLongLong();
    r.pwd = q.value(QStringLiteral("Pwd")).toString();
    CurrentUser &u = r.user;
    u.uzivId = q.value(QStringLiteral("UzivID")).toInt();
    u.jmeno = q.value(QStringLiteral("Jmeno")).toString();
    u.konfigurace = q.value(QStringLiteral("Konfigurace")).toString();
    u.telefon = q.value(QStringLiteral("Telefon")).toString();
    u.email = q.value(QStringLiteral("Email")).toString();
    u.prefiltr = q.value(QStringLiteral("PrefiltrNabidkyVytvorID_AR")).toString();
    u.useStartDbName = q.value(QStringLiteral("UseStartDBName")).toInt() != 0;
    u.startDbName = q.value(QStringLiteral("StartDBName")).toString();
    for (size_t i = 0; i < kModuleColumns.size(); ++i)
        u.graded[i] = qBound(0, q.value(kModuleColumns[i]).toInt(), 3);
    for (size_t i = 0; i < kPermissionColumns.size(); ++i)
        u.yesNo[i] = q.value(kPermissionColumns[i]).toInt() != 0;
    return r;
}

// Keys are column names, used as the :name placeholders of saveUser's statements; booleans are
// written as 1 or 0 and the profile name is upper-cased. ID is not included; saveUser adds it for
// an UPDATE.
QVariantMap toParams(const UserRecord &r)
{
    const CurrentUser &u = r.user;
    QVariantMap p{
        {QStringLiteral("UzivID"), u.uzivId},
        {QStringLiteral("Jmeno"), u.jmeno},
        {QStringLiteral("Konfigurace"), u.konfigurace.toUpper()},
        {QStringLiteral("Pwd"), r.pwd},
        {QStringLiteral("PrefiltrNabidkyVytvorID_AR"), u.prefiltr},
        {QStringLiteral("Telefon"), u.telefon},
        {QStringLiteral("Email"), u.email},
        {QStringLiteral("UseStartDBName"), u.useStartDbName ? 1 : 0},
        {QStringLiteral("StartDBName"), u.startDbName},
    };
    for (size_t i = 0; i < kModuleColumns.size(); ++i)
        p.insert(kModuleColumns[i], u.graded[i]);
    for (size_t i = 0; i < kPermissionColumns.size(); ++i)
        p.insert(kPermissionColumns[i], u.yesNo[i] ? 1 : 0);
    return p;
}

// A failed query gives an empty list, the same as an empty table; loginUser therefore checks
// isActive itself before calling this.
QList<UserRecord> readUsers(QSqlQuery q)
{
    QList<UserRecord> out;
    while (q.isActive() && q.next())
        out << fromRow(q);
    return out;
}

// The salt the users of this installation share: that of the first hash with today's work
// factor; none yet gives a fresh one.
QByteArray installationSalt(const QList<UserRecord> &users, int iterations)
{
    // The first match in list order wins; hashes made with another iteration count are ignored.
    for (const UserRecord &r : users)
        if (hashIterations(r.pwd) == iterations)
            return hashSalt(r.pwd);
    return {};
}

// After a successful login: a password in the old scrambled form or hashed with fewer iterations
// is stored again as today's hash. A write that fails leaves the old value for the next login.
void renewStoredPassword(Session &s, const UserRecord &r, PasswordCheck &check, const QList<UserRecord> &users)
{
    // Also returns when the stored hash has more iterations than the session asks for, so a hash
    // is never weakened.
    if (hashIterations(r.pwd) >= s.passwordIterations)
        return;
    // Hashes again through the check that just matched, so the typed text is not needed here.
    const QString renewed = check.hash(s.passwordIterations, installationSalt(users, s.passwordIterations));
    // The row is addressed by Login.ID, not UzivID.
    s.global.exec(QStringLiteral("UPDATE Login SET Pwd = :Pwd WHERE ID = :ID"),
                  {{QStringLiteral("Pwd"), renewed}, {QStringLiteral("ID"), r.id}}, QStringLiteral("Login"), false);
}

} // namespace

// The list index equals the stored level, so the card's combo index can be saved directly; the
// order must stay 0..3.
const QStringList &gradedRightTexts()
{
    static const QStringList texts{QStringLiteral("plný přístup"), QStringLiteral("bez práva smazat záznam"),
                                   QStringLiteral("pouze pro čtení"), QStringLiteral("nepřístupno")};
    return texts;
}

// Callers cannot tell a failed read from an empty table.
QList<UserRecord> loadUsers(Database &global)
{
    return readUsers(global.query(kSelectAll + QStringLiteral(" ORDER BY UzivID")));
}

// nullopt covers both a missing row and a failed query.
std::optional<UserRecord> loadUser(Database &global, qint64 id)
{
    const QList<UserRecord> rows = readUsers(global.query(kSelectAll + QStringLiteral(" WHERE ID = :ID"), {{QStringLiteral("ID"), id}}));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// The default CurrentUser gives every right; e.g. a highest UzivID of 12 proposes 13. The number
// is only a proposal: checkUserForSave refuses it when another row takes it before saving.
UserRecord newUserRecord(Database &global)
{
    UserRecord r;
    r.user.uzivId = global.scalar(QStringLiteral("SELECT MAX(UzivID) FROM Login")).toInt() + 1;
    return r;
}

bool loginUser(Session &s, LoginUi &ui)
{
    // Resetting first means the no-users path returns true with the all-rights default.
    s.user = CurrentUser();
    QSqlQuery q = s.global.query(kSelectAll + QStringLiteral(" ORDER BY UzivID"));
    if (!q.isActive()) {  // an unreadable user table must not open the program with every right
        s.prompter.error(QStringLiteral("Při čtení tabulky \"Login\" došlo k chybě:\n\n") + s.global.lastError());
        return false;
    }
    const QList<UserRecord> users = readUsers(std::move(q));
    if (users.isEmpty())
        return true;
    // Repeats with no attempt limit until a password matches or the dialog is left.
    for (;;) {
        const std::optional<QString> typed = ui.askPassword();
        if (!typed)
            return false;
        PasswordCheck check(*typed);
        // Stops at the first match in UzivID order; checkUserForSave keeps passwords unique, so
        // normally only one row can match.
        for (const UserRecord &r : users) {
            if (!check.matches(r.pwd))
                continue;
            // Runs before the user is copied; it takes the salt from the already loaded list.
            renewStoredPassword(s, r, check, users);
            s.user = r.user;
            // A ticked flag with an empty company name leaves the session's company unchanged.
            if (s.user.useStartDbName && !s.user.startDbName.isEmpty())
                s.companyName = s.user.startDbName;
            return true;
        }
        // After the warning the loop asks again.
        s.prompter.warning(QStringLiteral("Zadané heslo je chybné (pozor: program rozlišuje velikost písmen)."));
    }
}

// Checked in this order: a name that is only spaces is refused, then a ticked start company
// without a name, then an exact, case-sensitive comparison with the confirmation.
bool checkUserCard(Prompter &p, const UserEdit &e, const QString &confirm)
{
    if (e.record.user.jmeno.trimmed().isEmpty()) {
        p.information(QStringLiteral("Zadejte jméno uživatele."));
        return false;
    }
    if (e.record.user.useStartDbName && e.record.user.startDbName.isEmpty()) {
        p.information(QStringLiteral(
            "Vyberte firmu, do které se program po přihlášení automaticky přepne (případně funkci vypněte)."));
        return false;
    }
    if (e.password != confirm) {
        p.warning(QStringLiteral("Zadaná hesla se neshodují (upozornění: program rozlišuje velikost písmen)."));
        return false;
    }
    return true;
}

bool checkUserForSave(Session &s, const UserEdit &e)
{
    const CurrentUser &u = e.record.user;
    // A kept password is not compared, since it already passed when it was set.
    if (!e.keepsPassword()) {
        PasswordCheck check(e.password);
        // Reloads the table to see rows saved by others; a new user has ID 0, so it is compared
        // with every row.
        for (const UserRecord &other : loadUsers(s.global)) {
            if (other.id != e.record.id && check.matches(other.pwd)) {
                s.prompter.warning(QStringLiteral("Zadané heslo již existuje. Heslo musí být jedinečné, zadejte jiné."));
                return false;
            }
        }
    }
    // Only a new user is checked, since the card lets only a new user change the number; a valid
    // result means a row already has it.
    if (e.record.id == 0
        && s.global.scalar(QStringLiteral("SELECT ID FROM Login WHERE UzivID = :UzivID"), {{QStringLiteral("UzivID"), u.uzivId}})
               .isValid()) {
        s.prompter.warning(QStringLiteral("Zadané ID uživatele již existuje. Toto číslo musí být jedinečné, zadejte jiné."));
        return false;
    }
    // Excluding the edited UzivID means the edited user's stored flag does not count, e.g. a sole
    // administrator unticking his own box is refused.
    if (!u.has(Permission::Administrator)
        && !s.global
                .scalar(QStringLiteral("SELECT ID FROM Login WHERE (Administrator_AR = :Administrator_AR) AND (UzivID <> :UzivID)"),
                        {{QStringLiteral("Administrator_AR"), 1}, {QStringLiteral("UzivID"), u.uzivId}})
                .isValid()) {
        s.prompter.warning(QStringLiteral("Alespoň jeden uživatel musí mít práva administrátora."));
        return false;
    }
    return true;
}

// Both strings are wrapped in ";" so that whole numbers are compared: for "11;21" and 1 it tests
// ";11;21;" for ";1;" and finds nothing. An empty prefilter never matches.
bool prefilterContains(const QString &prefilter, int uzivId)
{
    return (QLatin1Char(';') + prefilter + QLatin1Char(';')).contains(QLatin1Char(';') + QString::number(uzivId) + QLatin1Char(';'));
}

// An empty prefilter gives just the number, e.g. "" and 7 give "7"; a number already present
// leaves it unchanged.
QString completedPrefilter(const QString &prefilter, int uzivId)
{
    if (prefilterContains(prefilter, uzivId))
        return prefilter;
    return prefilter.isEmpty() ? QString::number(uzivId) : prefilter + QLatin1Char(';') + QString::number(uzivId);
}

qint64 saveUser(Session &s, UserEdit &e)
{
    CurrentUser &u = e.record.user;
    // Writes into the caller's edit, so the completed prefilter is also what the caller holds
    // afterwards.
    if (!u.has(Permission::VsechnyNabidky))
        u.prefiltr = completedPrefilter(u.prefiltr, u.uzivId);
    // Uses the salt of the users now in the table at the session's work factor, the same rule as
    // renewStoredPassword.
    if (!e.keepsPassword())
        e.record.pwd = hashPassword(e.password, s.passwordIterations, installationSalt(loadUsers(s.global), s.passwordIterations));

    if (e.record.id == 0) {
        // E.g. "INSERT INTO Login (UzivID, Jmeno, ...) VALUES (:UzivID, :Jmeno, ...)": joining
        // with ", :" gives every name after the first its colon, and the template gives the first
        // one.
        const QString sql = QStringLiteral("INSERT INTO Login (%1) VALUES (:%2)")
                                .arg(kWrittenColumns.join(QStringLiteral(", ")), kWrittenColumns.join(QStringLiteral(", :")));
        if (!s.global.exec(sql, toParams(e.record)))
            return 0;
        // The new row is read back by that ID before it is reported as saved.
        const qint64 id = s.global.lastInsertId();
        if (!loadUser(s.global, id)) {
            s.prompter.error(QStringLiteral("Chyba: nelze nalézt nově vložený záznam!"));
            return 0;
        }
        // The edit gets its ID only after the row was found again.
        e.record.id = id;
        return id;
    }

    QVariantMap params = toParams(e.record);
    // Leaves the stored hash column untouched for a kept password.
    if (e.keepsPassword())
        params.remove(QStringLiteral("Pwd"));
    QStringList sets;
    // Builds the SET list from the written columns that have a parameter, so a removed Pwd also
    // drops out of SET.
    for (const QString &c : kWrittenColumns) {
        if (params.contains(c))
            sets << c + QStringLiteral(" = :") + c;
    }
    // Added after the SET list, so ID is used only in the WHERE clause.
    params.insert(QStringLiteral("ID"), e.record.id);
    // A user deleted by another administrator meanwhile is not reported as saved.
    if (!s.global.updateRow(QStringLiteral("UPDATE Login SET %1 WHERE ID = :ID").arg(sets.join(QStringLiteral(", "))), params))
        return 0;
    // Only an update shows this; the insert path returns without a message.
    s.prompter.information(QStringLiteral("Změny se projeví až po ukončení programu a opětovném přihlášení daného uživatele."));
    return e.record.id;
}

bool deleteUser(Session &s, qint64 id)
{
    // Reloads the row so a row deleted meanwhile is refused before asking.
    const std::optional<UserRecord> r = loadUser(s.global, id);
    if (!r) {
        s.prompter.warning(QStringLiteral(
            "Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně smazán jiným uživatelem."));
        return false;
    }
    // Compared by UzivID, the number the session's user carries.
    if (r->user.uzivId == s.user.uzivId) {
        s.prompter.warning(QStringLiteral("Aktuálně přihlášeného uživatele nelze mazat."));
        return false;
    }
    if (!s.prompter.question(QStringLiteral("Opravdu chcete vyjmout označeného uživatele ?")))
        return false;
    return s.global.exec(QStringLiteral("DELETE FROM Login WHERE ID = :ID"), {{QStringLiteral("ID"), id}}, QStringLiteral("Login"));
}

// Looks the user up by UzivID, not Login.ID. E.g. name N, phone P and e-mail E give "N tel. P  E";
// empty phone or e-mail parts are left out.
QString issuerContactLine(Database &global, int uzivId)
{
    const QList<UserRecord> rows =
        readUsers(global.query(kSelectAll + QStringLiteral(" WHERE UzivID = :UzivID"), {{QStringLiteral("UzivID"), uzivId}}));
    if (rows.isEmpty())
        return {};
    const CurrentUser &u = rows.first().user;
    QString line = u.jmeno;
    if (!u.telefon.isEmpty())
        line = QStringLiteral("%1 tel. %2").arg(line, u.telefon);
    if (!u.email.isEmpty())
        line = QStringLiteral("%1  %2").arg(line, u.email);
    return line;
}

bool togglePurchasePrices(Session &s)
{
    if (!s.user.has(Permission::NakupniCeny)) {
        // Reports a change only when prices were shown, so the caller re-applies the flag only
        // when something must be hidden.
        const bool changed = s.showPurchasePrices;
        s.showPurchasePrices = false;
        return changed;
    }
    const QString q = s.showPurchasePrices
                          ? QStringLiteral("Opravdu chcete vypnout zobrazování nákupních cen a zisku ?")
                          : QStringLiteral("Opravdu chcete zapnout zobrazování nákupních cen a zisku ?");
    // Answering No leaves the flag unchanged and returns false.
    if (!s.prompter.question(q))
        return false;
    s.showPurchasePrices = !s.showPurchasePrices;
    return true;
}
