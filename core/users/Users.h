#pragma once
#include "core/users/Rights.h"

#include <QList>
#include <QStringList>
#include <optional>

struct Session;
class Database;
class Prompter;

// One row of the global table Login.
struct UserRecord {
    qint64 id = 0;     // Login.ID; 0 while the user is not saved
    CurrentUser user;  // every column except the password
    QString pwd;       // password hash (see PasswordHash.h)
};

// What the user card hands back: the record and the typed password. An existing user whose
// password fields stay empty keeps the stored password; a new user with empty fields gets the
// empty password.
struct UserEdit {
    UserRecord record;
    QString password;
    bool keepsPassword() const { return record.id != 0 && password.isEmpty(); }
};

// Texts of the graded rights 0..3 as offered in the user card.
const QStringList &gradedRightTexts();

// "SELECT * FROM Login ORDER BY UzivID".
QList<UserRecord> loadUsers(Database &global);
std::optional<UserRecord> loadUser(Database &global, qint64 id);
// A new user as the card starts it: every right, no prefilter, no start company, the number one
// above the highest UzivID (1 when there is none).
UserRecord newUserRecord(Database &global);

// The password dialog, answered by a window in the program and by a script in tests.
class LoginUi
{
public:
    virtual ~LoginUi() = default;
    // The typed password (the field starts empty each time), or nullopt when the user goes back.
    virtual std::optional<QString> askPassword() = 0;
};

// Logs the user in. Without users the all-rights user is kept and nothing is asked. Otherwise
// asks until a password matches a user (the first in UzivID order) or the user cancels (false).
// A user with UseStartDBName switches the session's company name to StartDBName.
bool loginUser(Session &s, LoginUi &ui);

// The card's checks on OK, in order; the first failure is shown and false returned.
bool checkUserCard(Prompter &p, const UserEdit &e, const QString &confirm);
// The list's checks after the card: unique password, unique UzivID of a new user, an
// administrator remains. The first failure is shown and false returned.
bool checkUserForSave(Session &s, const UserEdit &e);

// Whether a ";"-separated prefilter holds a user number.
bool prefilterContains(const QString &prefilter, int uzivId);
// A user who does not see all offers always sees his own: "3;5" + 7 gives "3;5;7".
QString completedPrefilter(const QString &prefilter, int uzivId);

// Inserts or updates the user (prefilter completed, password hashed unless kept). Returns the
// row's Login.ID, 0 on failure (the message is shown). An update ends with the information that
// the changes apply at the user's next login; the running current user is never changed.
qint64 saveUser(Session &s, UserEdit &e);
// "Vyjmout" in the user list: refuses a vanished row and the logged-in user, asks, deletes.
bool deleteUser(Session &s, qint64 id);

// Issuer contact line of printed offers: name, " tel. " phone, "  " e-mail; empty for no user.
QString issuerContactLine(Database &global, int uzivId);

// Ctrl+Q: asks and flips the purchase-price visibility on Yes; without the right NakupniCeny_AR the
// prices are forced hidden and nothing is asked. True when the flag changed (the caller re-applies
// it to the open windows). The flag is set at company opening by loadCompanySettings.
bool togglePurchasePrices(Session &s);
