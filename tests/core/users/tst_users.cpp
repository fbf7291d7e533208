/*
 * Exercises the user module against a test database server: graded rights, password hashing and
 * verification, login through a scripted password dialog, saving and loading user records, card
 * and save checks, prefilter completion, the issuer contact line, the purchase-price toggle and
 * deletion. Before each test, init builds a new TestSession and opens its global database, or
 * skips the test when no server is reachable. Tests that need users call addTwoUsers first.
 * ScriptedLoginUi feeds typed passwords from a queue and counts prompts. Messages, questions and
 * queued answers go through the session's ScriptedPrompter, whose last text the tests compare.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/users/PasswordHash.h"
#include "core/users/Users.h"

#include <QtTest>

namespace {
// Answers the password dialog from a queue; a null entry (or an empty queue) goes back.
class ScriptedLoginUi : public LoginUi
{
public:
    // Every call is counted in asked, including calls that go back, so a test can assert that
    // login never opened the dialog. A null head is removed before returning, so the queue
    // advances one entry per call. Example: {"nic", "alfa"} yields "nic", then "alfa", and a third
    // call returns nullopt.
    std::optional<QString> askPassword() override
    {
        ++asked;
        if (passwords.isEmpty() || passwords.first().isNull()) {
            // The empty queue also reaches this branch, so removal only happens when there is an
            // entry.
            if (!passwords.isEmpty())
                passwords.removeFirst();
            return std::nullopt;
        }
        return passwords.takeFirst();
    }
    QStringList passwords;
    int asked = 0;
};

// Sets only the UzivID, name, administrator flag and plain password, and leaves every other field
// at its default. Because admin defaults to true, a user built here is an administrator unless the
// caller passes false.
UserEdit userEdit(int uzivId, const QString &name, const QString &password, bool admin = true)
{
    UserEdit e;
    e.record.user.uzivId = uzivId;
    e.record.user.jmeno = name;
    e.record.user.yesNo[size_t(Permission::Administrator)] = admin;
    e.password = password;
    return e;
}
} // namespace

// Each slot with a _data partner runs once per row of that table and reads the row through QFETCH.
class TestUsers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void rights_data();
    void rights();
    void passwordHashRoundTrip();
    void foreignStoredPasswordNeverMatches_data();
    void foreignStoredPasswordNeverMatches();
    void emptyLoginTableGivesAllRightsUser();
    void login_data();
    void login();
    void storedPasswordIsRenewedAtLogin_data();
    void storedPasswordIsRenewedAtLogin();
    void loginSwitchesToStartCompany();
    void unreadableUserTableRefusesLogin();
    void savedUserReadsBack();
    void cardChecks_data();
    void cardChecks();
    void saveChecks_data();
    void saveChecks();
    void lastAdministratorAndKeptPassword();
    void prefilterCompletion_data();
    void prefilterCompletion();
    void savedPrefilterHoldsOwnNumber();
    void issuerContactLine_data();
    void issuerContactLine();
    void purchasePrices_data();
    void purchasePrices();
    void deleteUser_data();
    void deleteUser();

private:
    // Users: 1 "Anna" (admin, "alfa"), 2 "Petr" (no admin, "Beta").
    void addTwoUsers();
    // Owns the whole test session. The three raw pointers below point into it and stay valid only
    // until the next init replaces it.
    std::unique_ptr<TestSession> m_t;
    Session *m_session = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    TestFolders *m_folders = nullptr;
};

void TestUsers::init()
{
    // Skips before anything is built when no server is available. This leaves the pointers from
    // the previous test in place, but the test body never runs.
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_t = std::make_unique<TestSession>();
    m_session = &m_t->session;
    m_prompter = &m_t->prompter;
    m_folders = &m_t->folders;
    QVERIFY(m_t->openGlobal());
}

void TestUsers::addTwoUsers()
{
    UserEdit anna = userEdit(1, "Anna", "alfa");
    UserEdit petr = userEdit(2, "Petr", "Beta", false);
    QVERIFY(saveUser(*m_session, anna) > 0);
    QVERIFY(saveUser(*m_session, petr) > 0);
    // Save notices from these two users are dropped, so later message counts and last() see only
    // the code under test.
    m_prompter->messages.clear();
}

void TestUsers::rights_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<bool>>("openAddEditDelete");
    // Grades 0 to 3 remove access step by step. Grade 1, for example, allows open, add and edit
    // but not delete.
    QTest::newRow("0 plný přístup") << 0 << QList<bool>{true, true, true, true};
    QTest::newRow("1 bez práva smazat") << 1 << QList<bool>{true, true, true, false};
    QTest::newRow("2 pouze pro čtení") << 2 << QList<bool>{true, false, false, false};
    QTest::newRow("3 nepřístupno") << 3 << QList<bool>{false, false, false, false};
}

void TestUsers::rights()
{
    QFETCH(int, level);
    QFETCH(QList<bool>, openAddEditDelete);
    CurrentUser u;
    // Only Adresar is graded here. Cenik keeps the default grade of a new CurrentUser.
    u.graded[size_t(Module::Adresar)] = level;
    const Access accesses[] = {Access::Open, Access::Add, Access::Edit, Access::Delete};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(u.may(Module::Adresar, accesses[i]), openAddEditDelete[i]);
        // Setting one module's grade must not change the answer for another module at any access.
        QVERIFY(u.may(Module::Cenik, accesses[i]));  // other modules untouched
    }
    m_session->user = u;
    // A denied checkRight also shows kRefusalText through the prompter. A granted one shows
    // nothing.
    QCOMPARE(checkRight(*m_session, Module::Adresar, Access::Delete), openAddEditDelete[3]);
    QCOMPARE(m_prompter->texts(), openAddEditDelete[3] ? QStringList() : QStringList{kRefusalText});
}

void TestUsers::passwordHashRoundTrip()
{
    const QString a = hashPassword("Heslo ěšč");  // today's work factor
    const QString b = hashPassword("Heslo ěšč", kTestPasswordIterations);
    // The stored form separates scheme, iteration count, salt and hash with '$'. The data rows of
    // the next test split on that character to build variants.
    QVERIFY(a.startsWith("pbkdf2-sha256$600000$"));
    QVERIFY(b.startsWith("pbkdf2-sha256$" + QString::number(kTestPasswordIterations) + "$"));
    QVERIFY(hashSalt(a) != hashSalt(b));  // a fresh salt every time
    QVERIFY(verifyPassword("Heslo ěšč", a));
    QVERIFY(verifyPassword("Heslo ěšč", b));
    QVERIFY(!verifyPassword("heslo ěšč", a));  // case matters
    QVERIFY(!verifyPassword("", a));
    // An empty password still hashes and verifies against its own hash.
    QVERIFY(verifyPassword("", hashPassword("", kTestPasswordIterations)));
    QVERIFY(!a.contains("Heslo"));
}

void TestUsers::foreignStoredPasswordNeverMatches_data()
{
    QTest::addColumn<QString>("stored");
    // The four parts are scheme, iterations, salt and hash. Each row below reuses a valid salt and
    // hash, so only one part is wrong.
    const QStringList good = hashPassword("abc", kTestPasswordIterations).split('$');
    QTest::newRow("empty") << QString();
    QTest::newRow("clear text") << "abc";
    QTest::newRow("old scrambling") << QString::fromLatin1("\x2d\x2f\x2d");
    QTest::newRow("other scheme") << QString("pbkdf2-sha1$%1$%2$%3").arg(good[1], good[2], good[3]);
    // An iteration count of zero, and the huge count in the next row, must never verify.
    QTest::newRow("no iterations") << QString("pbkdf2-sha256$0$%1$%2").arg(good[2], good[3]);
    QTest::newRow("absurd iterations") << QString("pbkdf2-sha256$2000000000$%1$%2").arg(good[2], good[3]);
    // The hash part is replaced by a shorter value while the scheme, iteration count and salt stay
    // valid.
    QTest::newRow("short hash") << QString("pbkdf2-sha256$%1$%2$QUJD").arg(good[1], good[2]);
}

void TestUsers::foreignStoredPasswordNeverMatches()
{
    QFETCH(QString, stored);
    QVERIFY(!verifyPassword("abc", stored));
    // The empty password must not match either, including against an empty stored value.
    QVERIFY(!verifyPassword("", stored));
}

void TestUsers::emptyLoginTableGivesAllRightsUser()
{
    // Grade 3 on every module denies all access. Logging in against an empty Login table must
    // replace these grades with full rights, and must not prompt.
    m_session->user.graded.fill(3);
    ScriptedLoginUi ui;
    QVERIFY(loginUser(*m_session, ui));
    QCOMPARE(ui.asked, 0);
    const CurrentUser &u = m_session->user;
    QVERIFY(u.jmeno.isEmpty());
    QVERIFY(u.konfigurace.isEmpty());
    QVERIFY(u.prefiltr.isEmpty());
    QVERIFY(!u.useStartDbName);
    for (int m = 0; m < kModuleCount; ++m)
        QVERIFY(u.may(Module(m), Access::Delete));
    for (int p = 0; p < kPermissionCount; ++p)
        QVERIFY(u.has(Permission(p)));
}

void TestUsers::login_data()
{
    QTest::addColumn<QStringList>("typed");  // a null entry goes back
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("warnings");
    // The warnings column counts wrong passwords typed before a success or going back. The user is
    // found by password alone. The case row fails because "beta" differs from the stored "Beta".
    QTest::newRow("first try") << QStringList{"Beta"} << true << "Petr" << 0;
    QTest::newRow("wrong, then right") << QStringList{"nic", "alfa"} << true << "Anna" << 1;
    QTest::newRow("case matters, then back") << QStringList{"beta", QString()} << false << "" << 1;
    QTest::newRow("back at once") << QStringList{QString()} << false << "" << 0;
}

void TestUsers::login()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, loggedIn);
    QFETCH(QString, user);
    QFETCH(int, warnings);
    addTwoUsers();
    ScriptedLoginUi ui;
    ui.passwords = typed;
    // No user name is typed. loginUser matches the password against every stored user, warns once
    // per miss and asks again.
    QCOMPARE(loginUser(*m_session, ui), loggedIn);
    QCOMPARE(m_session->user.jmeno, user);
    QCOMPARE(m_prompter->messages.size(), warnings);
    for (const auto &m : m_prompter->messages) {
        QCOMPARE(m.kind, Prompter::Kind::Warning);
        QCOMPARE(m.text, QString("Zadané heslo je chybné (pozor: program rozlišuje velikost písmen)."));
    }
    if (loggedIn)
        QCOMPARE(m_session->user.has(Permission::Administrator), user == "Anna");
}

// A password in the scrambled form of older versions is accepted once and replaced by a salted
// hash at the current work factor in the same step; so is a hash with fewer iterations. A hash at
// the current work factor or above stays as it is, and a wrong password changes nothing.
void TestUsers::storedPasswordIsRenewedAtLogin_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("renewed");
    const QString abc = QString::fromLatin1("\x2d\x2f\x2d");  // "abc" scrambled
    QTest::newRow("old scrambled form") << abc << "abc" << true << true;
    QTest::newRow("old form, Czech letters") << QString("Ň!;Ň") << "žluť" << true << true;
    QTest::newRow("old form, wrong password") << abc << "abd" << false << false;
    QTest::newRow("old form, wrong case") << abc << "ABC" << false << false;
    // This row stores a tenth of the test work factor, so it counts as weaker than current and is
    // renewed.
    QTest::newRow("fewer iterations") << hashPassword("abc", kTestPasswordIterations / 10) << "abc" << true << true;
    QTest::newRow("current work factor") << hashPassword("abc", kTestPasswordIterations) << "abc" << true << false;
    QTest::newRow("more iterations") << hashPassword("abc", kTestPasswordIterations * 2) << "abc" << true << false;
}

void TestUsers::storedPasswordIsRenewedAtLogin()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, loggedIn);
    QFETCH(bool, renewed);
    addTwoUsers();
    // Writes the stored form directly with SQL, bypassing saveUser, which would hash it.
    QVERIFY(m_session->global.exec("UPDATE Login SET Pwd = :Pwd WHERE UzivID = 2", {{"Pwd", stored}}));
    ScriptedLoginUi ui;
    // The trailing null makes a failed attempt go back instead of asking again.
    ui.passwords = QStringList{typed, QString()};
    QCOMPARE(loginUser(*m_session, ui), loggedIn);
    QCOMPARE(m_session->user.jmeno, loggedIn ? QString("Petr") : QString());
    const QString now = m_session->global.scalar("SELECT Pwd FROM Login WHERE UzivID = 2").toString();
    if (!renewed) {
        QCOMPARE(now, stored);
        return;
    }
    // The row "current work factor" shows that this session treats kTestPasswordIterations as
    // current, so a renewed hash carries exactly that count.
    QCOMPARE(hashIterations(now), kTestPasswordIterations);
    QVERIFY(verifyPassword(typed, now));
    // The old stored value must not survive inside the new one.
    QVERIFY(!now.contains(stored));
    // The installation's users share one salt, so a login derives one key whatever their number.
    const QString anna = m_session->global.scalar("SELECT Pwd FROM Login WHERE UzivID = 1").toString();
    QCOMPARE(hashSalt(now), hashSalt(anna));
    // The next login goes through the new hash and leaves it alone.
    ScriptedLoginUi again;
    again.passwords = QStringList{typed};
    QVERIFY(loginUser(*m_session, again));
    QCOMPARE(m_session->user.jmeno, QString("Petr"));
    // Logging in a second time through the renewed hash must leave the stored value unchanged.
    QCOMPARE(m_session->global.scalar("SELECT Pwd FROM Login WHERE UzivID = 2").toString(), now);
}

void TestUsers::loginSwitchesToStartCompany()
{
    UserEdit e = userEdit(4, "Eva", "eva");
    // With useStartDbName set, a successful login replaces the session's companyName with
    // startDbName, here "DEMO" with "FIRMA2".
    e.record.user.useStartDbName = true;
    e.record.user.startDbName = "FIRMA2";
    QVERIFY(saveUser(*m_session, e) > 0);
    m_session->companyName = "DEMO";
    ScriptedLoginUi ui;
    ui.passwords = {"eva"};
    QVERIFY(loginUser(*m_session, ui));
    QCOMPARE(m_session->companyName, QString("FIRMA2"));
}

void TestUsers::unreadableUserTableRefusesLogin()
{
    // Without the Login table, loginUser fails before prompting and reports the read error with
    // the table name.
    QVERIFY(m_session->global.exec("DROP TABLE Login"));
    ScriptedLoginUi ui;
    QVERIFY(!loginUser(*m_session, ui));
    QCOMPARE(ui.asked, 0);
    QVERIFY(m_prompter->last().startsWith("Při čtení tabulky \"Login\" došlo k chybě:"));
}

// Every column is written and read back in its own place.
void TestUsers::savedUserReadsBack()
{
    UserEdit e = userEdit(12, "Jana Nováková", "x");
    CurrentUser &u = e.record.user;
    u.konfigurace = "jana";
    u.telefon = "603 111 222";
    u.email = "jana@example.cz";
    u.prefiltr = "3;12";
    u.useStartDbName = true;
    u.startDbName = "FIRMA1";
    // Gives one grade per module and covers every level from 0 to 3, so a misplaced column would
    // show up.
    u.graded = {0, 1, 2, 3, 1, 2};
    for (int p = 0; p < kPermissionCount; ++p)
        u.yesNo[p] = p % 2 == 0;
    const qint64 id = saveUser(*m_session, e);
    QVERIFY(id > 0);
    const std::optional<UserRecord> r = loadUser(m_session->global, id);
    QVERIFY(r);
    // konfigurace is stored upper-cased, "jana" becoming "JANA". The expected value is aligned
    // with that on the next line.
    QCOMPARE(r->user.konfigurace, QString("JANA"));
    u.konfigurace = "JANA";
    QCOMPARE(r->user.jmeno, u.jmeno);
    QCOMPARE(r->user.uzivId, 12);
    QCOMPARE(r->user.telefon, u.telefon);
    QCOMPARE(r->user.email, u.email);
    QCOMPARE(r->user.prefiltr, u.prefiltr);
    QCOMPARE(r->user.useStartDbName, true);
    QCOMPARE(r->user.startDbName, u.startDbName);
    QVERIFY(r->user.graded == u.graded);
    QVERIFY(r->user.yesNo == u.yesNo);
    QVERIFY(verifyPassword("x", r->pwd));

    // A later update keeps every column too.
    UserEdit again{*r, {}};
    again.record.user.graded = {3, 2, 1, 0, 0, 0};
    again.record.user.yesNo[size_t(Permission::Zamky)] = true;
    // An update returns the same row id and shows a notice that the change applies only after that
    // user logs in again.
    QCOMPARE(saveUser(*m_session, again), id);
    QCOMPARE(m_prompter->last(), QString("Změny se projeví až po ukončení programu a opětovném přihlášení daného uživatele."));
    const std::optional<UserRecord> r2 = loadUser(m_session->global, id);
    QVERIFY(r2->user.graded == again.record.user.graded);
    QVERIFY(r2->user.yesNo == again.record.user.yesNo);
    QCOMPARE(r2->pwd, r->pwd);
}

void TestUsers::cardChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("useStart");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");  // empty: the card closes
    const QString noName = "Zadejte jméno uživatele.";
    const QString noCompany = "Vyberte firmu, do které se program po přihlášení automaticky přepne (případně funkci vypněte).";
    const QString differ = "Zadaná hesla se neshodují (upozornění: program rozlišuje velikost písmen).";
    QTest::newRow("fine") << "Eva" << false << "abc" << "abc" << "";
    // Empty password and confirmation pass together, which keeps the old password.
    QTest::newRow("empty password kept") << "Eva" << false << "" << "" << "";
    // A blank-only name counts as missing. It is reported first even though the start company and
    // the passwords are also wrong, so the order is name, start company, passwords.
    QTest::newRow("no name first") << " " << true << "abc" << "xyz" << noName;
    QTest::newRow("start company before passwords") << "Eva" << true << "abc" << "xyz" << noCompany;
    QTest::newRow("passwords differ in case") << "Eva" << false << "abc" << "ABC" << differ;
}

void TestUsers::cardChecks()
{
    QFETCH(QString, name);
    QFETCH(bool, useStart);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    UserEdit e = userEdit(1, name, password);
    e.record.user.useStartDbName = useStart;
    // The result is true exactly when no message was shown, and last() then compares as empty.
    QCOMPARE(checkUserCard(*m_prompter, e, confirm), message.isEmpty());
    QCOMPARE(m_prompter->last(), message);
}

void TestUsers::saveChecks_data()
{
    QTest::addColumn<bool>("existing");  // edit Petr (2) instead of adding user 3
    QTest::addColumn<int>("uzivId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("message");  // empty: passes
    const QString taken = "Zadané heslo již existuje. Heslo musí být jedinečné, zadejte jiné.";
    const QString idTaken = "Zadané ID uživatele již existuje. Toto číslo musí být jedinečné, zadejte jiné.";
    const QString lastAdmin = "Alespoň jeden uživatel musí mít práva administrátora.";
    // Password uniqueness is case-sensitive ("beta" next to "Beta" passes). An existing user's own
    // password and UzivID do not count as taken.
    QTest::newRow("new, unique") << false << 3 << "gama" << false << "";
    QTest::newRow("new, password of Anna") << false << 3 << "alfa" << true << taken;
    QTest::newRow("new, same letters other case") << false << 3 << "beta" << true << "";
    QTest::newRow("new, number of Petr") << false << 2 << "gama" << true << idTaken;
    QTest::newRow("Petr keeps his password") << true << 2 << "" << false << "";
    QTest::newRow("Petr types his own password") << true << 2 << "Beta" << false << "";
    QTest::newRow("Petr takes Anna's password") << true << 2 << "alfa" << false << taken;
    QTest::newRow("Petr becomes administrator") << true << 2 << "" << true << "";
}

void TestUsers::saveChecks()
{
    QFETCH(bool, existing);
    QFETCH(int, uzivId);
    QFETCH(QString, password);
    QFETCH(bool, admin);
    QFETCH(QString, message);
    addTwoUsers();
    UserEdit e = userEdit(uzivId, "Nový", password, admin);
    if (existing) {
        // Only the record is replaced, with the stored user 2; the typed password from the helper
        // stays. This relies on loadUsers listing user 2 at index 1.
        e.record = loadUsers(m_session->global).at(1);
        e.record.user.yesNo[size_t(Permission::Administrator)] = admin;
    }
    QCOMPARE(checkUserForSave(*m_session, e), message.isEmpty());
    QCOMPARE(m_prompter->last(), message);
}

// The last administrator cannot lose the right; once another exists he can, and a user who left
// the password fields empty logs in with the old password.
void TestUsers::lastAdministratorAndKeptPassword()
{
    addTwoUsers();
    UserEdit anna{loadUsers(m_session->global).at(0), {}};
    anna.record.user.jmeno = "Anna Malá";
    anna.record.user.yesNo[size_t(Permission::Administrator)] = false;
    // Removing the right from the only administrator is refused.
    QVERIFY(!checkUserForSave(*m_session, anna));
    QCOMPARE(m_prompter->last(), QString("Alespoň jeden uživatel musí mít práva administrátora."));

    UserEdit petr{loadUsers(m_session->global).at(1), {}};
    petr.record.user.yesNo[size_t(Permission::Administrator)] = true;
    // Once user 2 is also an administrator, user 1 may lose the right.
    QVERIFY(saveUser(*m_session, petr));
    QVERIFY(checkUserForSave(*m_session, anna));
    QVERIFY(saveUser(*m_session, anna));

    ScriptedLoginUi ui;
    ui.passwords = {"alfa"};
    // user 1 left the password fields empty when saved, so the old "alfa" still logs in.
    QVERIFY(loginUser(*m_session, ui));
    QCOMPARE(m_session->user.jmeno, QString("Anna Malá"));
    QVERIFY(!m_session->user.has(Permission::Administrator));
}

void TestUsers::prefilterCompletion_data()
{
    QTest::addColumn<QString>("prefilter");
    QTest::addColumn<QString>("completed");
    // The number is appended only when it is missing as a whole ';'-separated item. For example,
    // "17;70" holds neither 17 nor 70 equal to 7, so 7 is appended.
    QTest::newRow("appended") << "3;5" << "3;5;7";
    QTest::newRow("already alone") << "7" << "7";
    QTest::newRow("already inside") << "3;7;5" << "3;7;5";
    QTest::newRow("empty") << "" << "7";
    QTest::newRow("17 is not 7") << "17;70" << "17;70;7";
}

void TestUsers::prefilterCompletion()
{
    QFETCH(QString, prefilter);
    QFETCH(QString, completed);
    QCOMPARE(completedPrefilter(prefilter, 7), completed);
}

void TestUsers::savedPrefilterHoldsOwnNumber()
{
    UserEdit limited = userEdit(7, "Omezený", "o");
    // Without VsechnyNabidky, saveUser adds the user's own UzivID to the prefilter. The other
    // user's prefilter is stored as given.
    limited.record.user.yesNo[size_t(Permission::VsechnyNabidky)] = false;
    limited.record.user.prefiltr = "3;5";
    UserEdit all = userEdit(8, "Všechny", "v");
    all.record.user.prefiltr = "3;5";
    const qint64 a = saveUser(*m_session, limited);
    const qint64 b = saveUser(*m_session, all);
    QCOMPARE(loadUser(m_session->global, a)->user.prefiltr, QString("3;5;7"));
    QCOMPARE(loadUser(m_session->global, b)->user.prefiltr, QString("3;5"));
}

void TestUsers::issuerContactLine_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("uzivId");
    QTest::addColumn<QString>("line");
    // The line is the name, then " tel. " and the phone, then two spaces and the e-mail, each part
    // only when present. An unknown UzivID gives an empty line.
    QTest::newRow("name only") << "" << "" << 5 << "Jan Novák";
    QTest::newRow("phone") << "777 123 456" << "" << 5 << "Jan Novák tel. 777 123 456";
    QTest::newRow("e-mail") << "" << "jan@firma.cz" << 5 << "Jan Novák  jan@firma.cz";
    QTest::newRow("both") << "777 123 456" << "jan@firma.cz" << 5 << "Jan Novák tel. 777 123 456  jan@firma.cz";
    QTest::newRow("no such user") << "777" << "x" << 6 << "";
}

void TestUsers::issuerContactLine()
{
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(int, uzivId);
    QFETCH(QString, line);
    UserEdit e = userEdit(5, "Jan Novák", "j");
    e.record.user.telefon = phone;
    e.record.user.email = email;
    QVERIFY(saveUser(*m_session, e));
    // The global scope operator is needed because this slot has the same name as the free
    // function.
    QCOMPARE(::issuerContactLine(m_session->global, uzivId), line);
}

void TestUsers::purchasePrices_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");  // empty: Ctrl+Q asks nothing
    QTest::addColumn<bool>("shownAfter");
    const QString off = "Opravdu chcete vypnout zobrazování nákupních cen a zisku ?";
    const QString on = "Opravdu chcete zapnout zobrazování nákupních cen a zisku ?";
    // Either direction is confirmed first, and declining keeps the state. Without the NakupniCeny
    // right nothing is asked and the prices are forced hidden.
    QTest::newRow("shown, switched off") << true << true << true << off << false;
    QTest::newRow("shown, kept") << true << true << false << off << true;
    QTest::newRow("hidden, switched on") << true << false << true << on << true;
    QTest::newRow("no right, stays hidden") << false << false << true << "" << false;
    QTest::newRow("no right, forced hidden") << false << true << true << "" << false;
}

void TestUsers::purchasePrices()
{
    QFETCH(bool, right);
    QFETCH(bool, shown);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(bool, shownAfter);
    m_session->user.yesNo[size_t(Permission::NakupniCeny)] = right;
    m_session->showPurchasePrices = shown;
    // The single queued answer is used by the confirmation question, when one is asked.
    m_prompter->answers = {answer};
    // The return value reports whether the display state changed.
    QCOMPARE(togglePurchasePrices(*m_session), shown != shownAfter);
    QCOMPARE(m_session->showPurchasePrices, shownAfter);
    QCOMPARE(m_prompter->last(), question);
}

void TestUsers::deleteUser_data()
{
    QTest::addColumn<int>("loggedIn");  // UzivID of the current user
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("message");
    // Deletion targets user 2. In the third row user 2 is the one logged in, so deletion is
    // refused before any question is asked.
    QTest::newRow("confirmed") << 1 << true << true << "Opravdu chcete vyjmout označeného uživatele ?";
    QTest::newRow("declined") << 1 << false << false << "Opravdu chcete vyjmout označeného uživatele ?";
    QTest::newRow("logged-in user") << 2 << true << false << "Aktuálně přihlášeného uživatele nelze mazat.";
}

void TestUsers::deleteUser()
{
    QFETCH(int, loggedIn);
    QFETCH(bool, answer);
    QFETCH(bool, deleted);
    QFETCH(QString, message);
    addTwoUsers();
    // Only the current user's UzivID is set. deleteUser compares it with the target's.
    m_session->user.uzivId = loggedIn;
    // Deletion takes the row id of user 2, not its UzivID.
    const qint64 petr = loadUsers(m_session->global).at(1).id;
    m_prompter->answers = {answer};
    QCOMPARE(::deleteUser(*m_session, petr), deleted);
    QCOMPARE(m_prompter->last(), message);
    QCOMPARE(loadUsers(m_session->global).size(), deleted ? 1 : 2);
    if (deleted) {  // the row has vanished meanwhile
        // A second delete of the same row fails with the refresh error instead of asking again.
        QVERIFY(!::deleteUser(*m_session, petr));
        QCOMPARE(m_prompter->last(),
                 QString("Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně smazán jiným uživatelem."));
    }
}

// Runs without a GUI application object, since no window is shown.
QTEST_GUILESS_MAIN(TestUsers)
#include "tst_users.moc"
