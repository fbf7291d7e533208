// "Nastavení e-mailu" and the send dialog's way to it: the user's SMTP settings saved, the
// password handed to the secret store and never to the database, the port following the kind of
// connection, a login without encryption refused, and the company's message text editable only
// with the right to the company's data.
#include "OutputFixture.h"
#include "TestServer.h"
#include "output/MailSecrets.h"
#include "output/MailTemplate.h"
#include "output/SmtpClient.h"
#include "output/ui/MailSettingsDialog.h"
#include "output/ui/SendMailDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace output;

// Each test gets a fresh OutputFixture from init() and loses it in cleanup(), so settings saved by
// one test are gone for the next.
class TestMailSettings : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        KVINDAL_SKIP_WITHOUT_SERVER();
        f.emplace();
        QVERIFY(f->opened);
    }
    void cleanup() { f.reset(); }
    void savesSettingsAndKeepsPasswordOutOfTheDatabase();
    void portFollowsSecurity_data();
    void portFollowsSecurity();
    void refusals_data();
    void refusals();
    void messageText_data();
    void messageText();
    void sendDialogNote();

private:
    // Kept in an optional so the fixture can be destroyed and rebuilt for each test function.
    std::optional<OutputFixture> f;
    Session &s() { return f->s(); }
};

void TestMailSettings::savesSettingsAndKeepsPasswordOutOfTheDatabase()
{
    // MemorySecretStore keeps the password where lookup() can read it back after accept().
    MemorySecretStore secrets;
    MailSettingsDialog dialog(s(), secrets);
    QVERIFY(dialog.passwordEdit()->echoMode() == QLineEdit::Password);
    dialog.smtpChoice()->setChecked(true);
    // The blanks around the host are typed here, and the saved host is compared without them, so
    // saving has to trim.
    dialog.hostEdit()->setText(QStringLiteral(" smtp.firma.example "));
    dialog.securityBox()->setCurrentIndex(int(SmtpSecurity::Tls));
    dialog.userEdit()->setText(QStringLiteral("jana"));
    dialog.passwordEdit()->setText(QStringLiteral("Tajné-heslo-123"));
    dialog.senderEdit()->setText(QStringLiteral("jana@firma.example"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const SmtpSettings saved = loadSmtpSettings(s());
    QVERIFY(saved.enabled);
    QCOMPARE(saved.host, QStringLiteral("smtp.firma.example"));
    // 465 was never typed: choosing TLS moved the port away from its starting value of 587.
    QCOMPARE(saved.port, 465);
    QCOMPARE(saved.security, SmtpSecurity::Tls);
    QCOMPARE(saved.user, QStringLiteral("jana"));
    QCOMPARE(saved.sender, QStringLiteral("jana@firma.example"));
    // The password is found under the key made from the saved settings, so it went to the secret
    // store.
    QCOMPARE(secrets.lookup(smtpSecretKey(saved)), std::optional<QString>(QStringLiteral("Tajné-heslo-123")));
    QVERIFY(dialog.passwordEdit()->text().isEmpty());
    // Nowhere in the company database, in any form.
    for (const char *table : {"Uzivatelske", "Nastaveni", "UzivMemo", "ImgData"}) {
        QSqlQuery q = s().company.query(QStringLiteral("SELECT * FROM ") + QLatin1String(table));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                QVERIFY(!q.value(i).toString().contains(QStringLiteral("Tajné-heslo")));
    }
}

void TestMailSettings::portFollowsSecurity_data()
{
    QTest::addColumn<int>("typedPort");  // 0: left as it was
    QTest::addColumn<int>("security");
    QTest::addColumn<int>("port");
    // The dialog starts at 587; choosing no encryption moves it to 25 and choosing TLS moves it to
    // 465.
    QTest::newRow("usual port follows") << 0 << int(SmtpSecurity::None) << 25;
    QTest::newRow("to TLS") << 0 << int(SmtpSecurity::Tls) << 465;
    // A port the user has typed is kept when the security changes.
    QTest::newRow("own port stays") << 2525 << int(SmtpSecurity::Tls) << 2525;
}

void TestMailSettings::portFollowsSecurity()
{
    QFETCH(int, typedPort);
    QFETCH(int, security);
    QFETCH(int, port);
    MemorySecretStore secrets;
    MailSettingsDialog dialog(s(), secrets);
    QCOMPARE(dialog.portEdit()->value(), 587);
    if (typedPort)
        dialog.portEdit()->setValue(typedPort);
    dialog.securityBox()->setCurrentIndex(security);
    QCOMPARE(dialog.portEdit()->value(), port);
}

void TestMailSettings::refusals_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no server") << "" << 1 << "jana" << "jana@firma.example" << "V nastavení odesílání chybí server SMTP.";
    QTest::newRow("login without encryption")
        << "smtp.firma.example" << 0 << "jana" << "jana@firma.example"
        << "Přihlášení k serveru SMTP je možné jen přes šifrované spojení (STARTTLS nebo TLS), aby heslo neputovalo sítí "
           "čitelně. Zvolte zabezpečení v nastavení odesílání.";
    // A bare user name is given as the sender, so the check for a valid address refuses it.
    QTest::newRow("no sender") << "smtp.firma.example" << 1 << "jana" << "jana"
                               << "V nastavení odesílání chybí platná e-mailová adresa odesílatele.";
}

void TestMailSettings::refusals()
{
    QFETCH(QString, host);
    QFETCH(int, security);
    QFETCH(QString, user);
    QFETCH(QString, sender);
    QFETCH(QString, warning);
    MemorySecretStore secrets;
    MailSettingsDialog dialog(s(), secrets);
    dialog.smtpChoice()->setChecked(true);
    dialog.hostEdit()->setText(host);
    dialog.securityBox()->setCurrentIndex(security);
    dialog.userEdit()->setText(user);
    dialog.passwordEdit()->setText(QStringLiteral("heslo"));
    dialog.senderEdit()->setText(sender);
    dialog.accept();
    // The refusal is the last message the fixture's prompter received.
    QCOMPARE(f->t.prompter.last(), warning);
    QVERIFY(dialog.result() != QDialog::Accepted);
    // Checked both through loadSmtpSettings and directly in the table, so a partial write of the
    // refused settings would also fail.
    QVERIFY(!loadSmtpSettings(s()).enabled);
    QCOMPARE(s().company.scalar(QStringLiteral("SELECT COUNT(*) FROM Uzivatelske WHERE IDHodnoty BETWEEN 61 AND 66")).toInt(), 0);
}

void TestMailSettings::messageText_data()
{
    QTest::addColumn<bool>("right");
    QTest::newRow("with the right to the company's data") << true;
    QTest::newRow("without it: read-only") << false;
}

void TestMailSettings::messageText()
{
    QFETCH(bool, right);
    // The right is set before the dialog exists, and the fields' read-only state is checked right
    // after it is built.
    s().user.yesNo[size_t(Permission::UdajeFirma)] = right;
    MemorySecretStore secrets;
    MailSettingsDialog dialog(s(), secrets);
    QCOMPARE(dialog.subjectEdit()->text(), defaultMailTemplate().subject);
    QCOMPARE(dialog.bodyEdit()->toPlainText(), defaultMailTemplate().body);
    QCOMPARE(dialog.subjectEdit()->isReadOnly(), !right);
    QCOMPARE(dialog.bodyEdit()->isReadOnly(), !right);
    // setText and setPlainText change even read-only fields, so without the right this checks that
    // saving leaves the stored template alone.
    dialog.subjectEdit()->setText(QStringLiteral("Cenová nabídka {cislo}"));
    dialog.bodyEdit()->setPlainText(QStringLiteral("Zasíláme nabídku {cislo}.\n{vystavil}"));
    // Accepting succeeds in both rows; only what gets stored differs.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const MailTemplate stored = loadMailTemplate(s());
    QCOMPARE(stored.subject, right ? QStringLiteral("Cenová nabídka {cislo}") : defaultMailTemplate().subject);
    QCOMPARE(stored.body, right ? QStringLiteral("Zasíláme nabídku {cislo}.\n{vystavil}") : defaultMailTemplate().body);
}

// The note of "Odeslat e-mail" says how the message will leave, and follows the settings.
void TestMailSettings::sendDialogNote()
{
    SendMailDialog plain(f->t.prompter, QStringLiteral("jan@odberatel.example"));
    QVERIFY(!plain.settingsButton());  // without the session there is nothing to set
    SendMailDialog dialog(f->t.prompter, QStringLiteral("jan@odberatel.example"), nullptr, &s());
    QVERIFY(dialog.settingsButton());
    // With SMTP off, the note points to the default mail program.
    QVERIFY(dialog.noteLabel()->text().contains(QStringLiteral("výchozím poštovním programu")));
    SmtpSettings smtp;
    smtp.enabled = true;
    smtp.host = QStringLiteral("smtp.firma.example");
    smtp.sender = QStringLiteral("nabidky@firma.example");
    QVERIFY(saveSmtpSettings(s(), smtp));
    // A new dialog is built after saving, and its note names the saved host and sender.
    SendMailDialog again(f->t.prompter, QStringLiteral("jan@odberatel.example"), nullptr, &s());
    QCOMPARE(again.noteLabel()->text(), QStringLiteral("Nabídka v PDF se odešle přímo přes server SMTP smtp.firma.example z adresy "
                                                       "nabidky@firma.example. Text zprávy je text firmy z nastavení odesílání."));
}

QTEST_MAIN(TestMailSettings)
#include "tst_mailsettings.moc"
