/*
 * Drives the user windows through their widgets: the login dialog's password field and keys, the
 * user card's round trip of a record and its dependent buttons, the card staying open when its
 * checks fail, and the company list in choosing mode. Widgets are found by type, echo mode or
 * caption text. init builds a new TestSession each time and, unlike the core tests, does not skip
 * when no server is available.
 */
#include "TestSupport.h"
#include "core/Session.h"
#include "core/companies/ui/CompanyListDialog.h"
#include "core/users/ui/LoginDialog.h"
#include "core/users/ui/UserCardDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestUserWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void loginDialogKeys_data();
    void loginDialogKeys();
    void cardShowsAndReturnsEveryField();
    void cardKeepsOpenOnCheckFailure();
    void companyChoosingModeOffersOnlyOkAndStorno();

private:
    std::unique_ptr<TestSession> m_t;
    Session *m_session = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    TestFolders *m_folders = nullptr;
};

void TestUserWindows::init()
{
    m_t = std::make_unique<TestSession>();
    m_session = &m_t->session;
    m_prompter = &m_t->prompter;
    m_folders = &m_t->folders;
    QVERIFY(m_t->openGlobal());
}

void TestUserWindows::loginDialogKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter confirms") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Escape goes back") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestUserWindows::loginDialogKeys()
{
    QFETCH(int, key);
    QFETCH(int, result);
    LoginDialog dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *field = dlg.findChild<QLineEdit *>();
    // The field must hide typed characters.
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QTest::keyClicks(field, "Heslo1");
    QTest::keyClick(field, Qt::Key(key));
    QCOMPARE(dlg.result(), result);
    // The typed password is readable after Escape as well as after Enter.
    QCOMPARE(dlg.password(), QString("Heslo1"));
}

void TestUserWindows::cardShowsAndReturnsEveryField()
{
    UserRecord r;
    r.id = 5;
    // The stored hash is never shown. edit() returns it unchanged while the password fields stay
    // empty.
    r.pwd = "pbkdf2-sha256$1$c2FsdA==$AAAA";
    CurrentUser &u = r.user;
    u.uzivId = 9;
    u.jmeno = "Jana";
    u.konfigurace = "JANA";
    u.telefon = "603";
    u.email = "j@x.cz";
    u.prefiltr = "3;9";
    u.useStartDbName = true;
    u.startDbName = "FIRMA1";
    u.graded = {3, 2, 1, 0, 1, 2};
    for (int p = 0; p < kPermissionCount; ++p)
        u.yesNo[p] = p % 3 == 0;
    // With VsechnyNabidky off, the prefilter button starts enabled.
    u.yesNo[size_t(Permission::VsechnyNabidky)] = false;

    UserCardDialog card(*m_session, r);
    for (QLineEdit *e : card.findChildren<QLineEdit *>())
        if (e->echoMode() == QLineEdit::Password)
            QVERIFY(e->text().isEmpty());  // no readable password exists
    const UserEdit e = card.edit();
    QVERIFY(e.keepsPassword());
    QCOMPARE(e.record.pwd, r.pwd);
    QCOMPARE(e.record.id, r.id);
    QCOMPARE(e.record.user.uzivId, 9);
    QCOMPARE(e.record.user.jmeno, u.jmeno);
    QCOMPARE(e.record.user.konfigurace, u.konfigurace);
    QCOMPARE(e.record.user.telefon, u.telefon);
    QCOMPARE(e.record.user.email, u.email);
    QCOMPARE(e.record.user.prefiltr, u.prefiltr);
    QCOMPARE(e.record.user.useStartDbName, true);
    QCOMPARE(e.record.user.startDbName, u.startDbName);
    QVERIFY(e.record.user.graded == u.graded);
    QVERIFY(e.record.user.yesNo == u.yesNo);

    auto button = [&](const QString &text) {
        for (QPushButton *b : card.findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return static_cast<QPushButton *>(nullptr);
    };
    auto check = [&](const QString &text) {
        for (QCheckBox *c : card.findChildren<QCheckBox *>())
            if (c->text() == text)
                return c;
        return static_cast<QCheckBox *>(nullptr);
    };
    // Each check box controls its button: showing all offers disables the prefilter button, and
    // turning off the start-company switch disables the company chooser "...".
    QVERIFY(button("Pre-filtr seznamu nabídek")->isEnabled());
    check("zobrazovat všechny nabídky")->setChecked(true);
    QVERIFY(!button("Pre-filtr seznamu nabídek")->isEnabled());
    QVERIFY(button("...")->isEnabled());
    check("po přihlášení se přepnout do firmy")->setChecked(false);
    QVERIFY(!button("...")->isEnabled());
}

void TestUserWindows::cardKeepsOpenOnCheckFailure()
{
    // newUserRecord supplies the next UzivID, which is 1 for the empty table, as the last
    // comparison checks.
    UserCardDialog card(*m_session, newUserRecord(m_session->global));
    card.show();
    QList<QLineEdit *> passwords;
    for (QLineEdit *e : card.findChildren<QLineEdit *>())
        if (e->echoMode() == QLineEdit::Password)
            passwords << e;
    QCOMPARE(passwords.size(), 2);
    // The first line edit in child order is taken to be the name field.
    card.findChildren<QLineEdit *>().first()->setText("Eva");
    passwords[0]->setText("abc");
    passwords[1]->setText("abd");
    // accept runs the card checks. On failure it shows the message and keeps the card open, so the
    // fields can be corrected and accepted again.
    card.accept();
    QVERIFY(card.isVisible());
    QCOMPARE(m_prompter->last(), QString("Zadaná hesla se neshodují (upozornění: program rozlišuje velikost písmen)."));
    passwords[1]->setText("abc");
    card.accept();
    QCOMPARE(card.result(), int(QDialog::Accepted));
    QCOMPARE(card.edit().password, QString("abc"));
    QCOMPARE(card.edit().record.user.jmeno, QString("Eva"));
    QCOMPARE(card.edit().record.user.uzivId, 1);
}

void TestUserWindows::companyChoosingModeOffersOnlyOkAndStorno()
{
    // Installs a single company database, so choosing mode has exactly one entry.
    m_folders->installTemplate("0001.res", "FIRMA1.MDB");
    CompanyListDialog dlg(*m_session, CompanyListDialog::Mode::Choosing);
    dlg.show();
    QStringList visible;
    for (QPushButton *b : dlg.findChildren<QPushButton *>()) {
        // The "..." buttons are left out of the visible list but must be disabled.
        if (b->isVisible() && b->text() != "...")
            visible << b->text();
        if (b->text() == "...")
            QVERIFY(!b->isEnabled());
    }
    visible.sort();
    QCOMPARE(visible, QStringList({"OK", "Storno"}));
    // Enter opens the chosen company, here the only one installed.
    QTest::keyClick(&dlg, Qt::Key_Return);
    QCOMPARE(dlg.action(), CompanyListDialog::Action::Open);
    QCOMPARE(dlg.chosen().databaseName(), QString("FIRMA1"));
}

QTEST_MAIN(TestUserWindows)
#include "tst_userwindows.moc"
