/*
 * Builds the e-mail settings dialog with two tabs. The first sets how the user's messages leave:
 * through the desktop mail program or straight through an SMTP server with its connection fields.
 * The second holds the company's subject and body template. The constructor fills every field from
 * the stored SMTP settings and the loaded template, then disables the server group unless SMTP is
 * chosen. On OK, accept checks the SMTP fields only when SMTP is chosen, saves the settings, hands
 * a newly typed password to the secret store, and saves the template only if it changed and the
 * user may edit it; a failed save keeps the dialog open.
 */
#include "output/ui/MailSettingsDialog.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/users/Rights.h"
#include "output/MailSecrets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace output {

// The permission is read once here; it decides both whether the template fields are editable and
// whether accept saves the template at all.
MailSettingsDialog::MailSettingsDialog(Session &s, SecretStore &secrets, QWidget *parent)
    : QDialog(parent), m_s(s), m_secrets(secrets), m_template(loadMailTemplate(s)),
      m_mayEditTemplate(s.user.has(Permission::UdajeFirma))
{
    setObjectName(QStringLiteral("MailSettingsDialog"));
    setWindowTitle(QStringLiteral("Nastavení e-mailu"));
    const SmtpSettings settings = loadSmtpSettings(s);

    // --- Sending, per user.
    auto *sending = new QWidget(this);
    m_desktop = new QRadioButton(QStringLiteral("předat zprávu &výchozímu poštovnímu programu"), sending);
    m_smtp = new QRadioButton(QStringLiteral("odeslat zprávu přímo přes &server SMTP"), sending);
    // The group makes the two radio buttons exclusive; the stored enabled flag decides which of
    // them starts checked.
    auto *group = new QButtonGroup(this);
    group->addButton(m_desktop);
    group->addButton(m_smtp);
    (settings.enabled ? m_smtp : m_desktop)->setChecked(true);

    m_server = new QGroupBox(QStringLiteral("Server SMTP"), sending);
    m_host = new QLineEdit(settings.host, m_server);
    m_host->setMaxLength(255);
    m_host->setPlaceholderText(QStringLiteral("např. smtp.firma.cz"));
    m_security = new QComboBox(m_server);
    m_security->addItems({QStringLiteral("žádné (nešifrované spojení)"), QStringLiteral("STARTTLS"),
                          QStringLiteral("TLS (SSL)")});
    // The item order must follow the SmtpSecurity values, because the index is cast to and from
    // the enum here and in current(); m_lastSecurity starts at the stored kind so securityChanged
    // can compare against it.
    m_security->setCurrentIndex(int(settings.security));
    m_lastSecurity = int(settings.security);
    m_port = new QSpinBox(m_server);
    m_port->setRange(1, 65535);
    m_port->setValue(settings.port);
    m_user = new QLineEdit(settings.user, m_server);
    m_user->setMaxLength(255);
    m_user->setPlaceholderText(QStringLiteral("prázdné: server nevyžaduje přihlášení"));
    // The stored password is never loaded into the field; it stays empty, and an empty field on OK
    // leaves the stored password as it is.
    m_password = new QLineEdit(m_server);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(255);
    m_password->setPlaceholderText(QStringLiteral("prázdné: uložené heslo se nemění"));
    m_passwordNote = new QLabel(m_server);
    m_passwordNote->setWordWrap(true);
    m_passwordNote->setText(secrets.persistent()
                                ? QStringLiteral("Heslo se uloží do úložiště hesel systému (klíčenky), ne do databáze.")
                                : QStringLiteral("Systém nemá úložiště hesel (klíčenku): heslo se zadá při prvním "
                                                 "odeslání a program si je pamatuje jen do svého ukončení."));
    m_sender = new QLineEdit(settings.sender, m_server);
    m_sender->setMaxLength(255);

    auto *serverForm = new QFormLayout(m_server);
    // Each label gets its field as buddy, so the "&" mnemonic in the label text moves focus to
    // that field.
    const auto row = [&](const QString &text, QWidget *field) {
        auto *label = new QLabel(text, m_server);
        label->setBuddy(field);
        serverForm->addRow(label, field);
    };
    row(QStringLiteral("Se&rver:"), m_host);
    row(QStringLiteral("&Zabezpečení:"), m_security);
    row(QStringLiteral("&Port:"), m_port);
    row(QStringLiteral("&Uživatel:"), m_user);
    row(QStringLiteral("&Heslo:"), m_password);
    // The note row has an empty label so it lines up under the fields.
    serverForm->addRow(QString(), m_passwordNote);
    row(QStringLiteral("Adresa odesí&latele:"), m_sender);

    auto *sendingLayout = new QVBoxLayout(sending);
    sendingLayout->addWidget(m_desktop);
    sendingLayout->addWidget(m_smtp);
    sendingLayout->addWidget(m_server);
    sendingLayout->addStretch();

    // --- The company's message text.
    auto *text = new QWidget(this);
    m_subject = new QLineEdit(m_template.subject, text);
    m_subject->setMaxLength(255);
    m_body = new QPlainTextEdit(text);
    m_body->setPlainText(m_template.body);
    m_body->setTabChangesFocus(true);
    QStringList names;
    // Each placeholder is listed as "{name} description", joined with commas, so the user sees
    // exactly the tokens the template accepts.
    for (const MailPlaceholder &p : mailPlaceholders())
        names << QStringLiteral("{%1} %2").arg(p.name, p.description);
    auto *placeholders = new QLabel(QStringLiteral("Zástupné značky: ") + names.join(QStringLiteral(", ")) + QLatin1Char('.'), text);
    placeholders->setWordWrap(true);
    placeholders->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *defaults = new QPushButton(QStringLiteral("&Výchozí text"), text);
    // Only the edit fields are replaced; nothing is stored until OK, and accept compares them with
    // the template loaded at construction.
    connect(defaults, &QPushButton::clicked, this, [this] {
        const MailTemplate d = defaultMailTemplate();
        m_subject->setText(d.subject);
        m_body->setPlainText(d.body);
    });
    auto *textForm = new QFormLayout;
    auto *subjectLabel = new QLabel(QStringLiteral("&Předmět:"), text);
    subjectLabel->setBuddy(m_subject);
    textForm->addRow(subjectLabel, m_subject);
    auto *bodyLabel = new QLabel(QStringLiteral("&Text zprávy:"), text);
    bodyLabel->setBuddy(m_body);
    auto *textLayout = new QVBoxLayout(text);
    textLayout->addLayout(textForm);
    textLayout->addWidget(bodyLabel);
    textLayout->addWidget(m_body, 1);
    textLayout->addWidget(placeholders);
    auto *defaultsRow = new QHBoxLayout;
    defaultsRow->addWidget(defaults);
    defaultsRow->addStretch();
    textLayout->addLayout(defaultsRow);
    // Without the right the fields become read-only and the default-text button is disabled;
    // accept also skips saving the template in this case.
    if (!m_mayEditTemplate) {
        m_subject->setReadOnly(true);
        m_body->setReadOnly(true);
        defaults->setEnabled(false);
        auto *note = new QLabel(QStringLiteral("Text zprávy firmy může měnit jen uživatel s právem měnit údaje o firmě."), text);
        note->setWordWrap(true);
        textLayout->addWidget(note);
    }

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(sending, QStringLiteral("&Odesílání"));
    m_tabs->addTab(text, QStringLiteral("Te&xt zprávy"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    // accepted goes to the overridden accept, so validation and saving run before the dialog
    // closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &MailSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);

    // The signals are connected only after the fields hold their stored values, so filling them
    // fires neither slot; updateEnabled is then called once to set the starting state.
    connect(m_smtp, &QRadioButton::toggled, this, &MailSettingsDialog::updateEnabled);
    connect(m_security, &QComboBox::currentIndexChanged, this, &MailSettingsDialog::securityChanged);
    updateEnabled();
    resize(sizeHint().expandedTo(QSize(520, 460)));
}

// A port the user typed is kept. Only a port still equal to the default of the previous kind moves
// to the default of the new kind. m_lastSecurity is updated on every change, so the next
// comparison uses the kind just chosen.
void MailSettingsDialog::securityChanged(int index)
{
    // The port follows the kind of connection while it is the usual one of the previous kind.
    if (m_port->value() == defaultSmtpPort(SmtpSecurity(m_lastSecurity)))
        m_port->setValue(defaultSmtpPort(SmtpSecurity(index)));
    m_lastSecurity = index;
}

// The whole server group, password included, is editable only while SMTP is chosen.
void MailSettingsDialog::updateEnabled() { m_server->setEnabled(m_smtp->isChecked()); }

// The password is not part of SmtpSettings; accept takes it from its field separately.
SmtpSettings MailSettingsDialog::current() const
{
    SmtpSettings r;
    r.enabled = m_smtp->isChecked();
    r.host = m_host->text().trimmed();
    r.port = m_port->value();
    r.security = SmtpSecurity(m_security->currentIndex());
    r.user = m_user->text().trimmed();
    r.sender = m_sender->text().trimmed();
    return r;
}

void MailSettingsDialog::accept()
{
    const SmtpSettings r = current();
    if (r.enabled) {
        // Only an SMTP setup is checked. The first tab is shown so the warning refers to fields
        // the user can see.
        if (const QString problem = smtpSettingsProblem(r); !problem.isEmpty()) {
            m_tabs->setCurrentIndex(0);
            m_s.prompter.warning(problem);
            return;
        }
    }
    // A failed save returns before the password or template is touched, and the dialog stays open.
    if (!saveSmtpSettings(m_s, r))
        return;
    // A password is stored only when one was typed and a user name is set. Its key comes from the
    // settings, and its label names the host and user.
    if (!m_password->text().isEmpty() && !r.user.isEmpty())
        m_secrets.store(smtpSecretKey(r), QStringLiteral("Kvindal: heslo k serveru SMTP %1 (%2)").arg(r.host, r.user),
                        m_password->text());
    // The field is cleared after storing, so a later return on a failed template save does not
    // keep the password in the widget.
    m_password->clear();
    // The template is saved only when the subject or body differs from what was loaded, so an
    // unchanged OK writes nothing.
    if (m_mayEditTemplate && (m_subject->text() != m_template.subject || m_body->toPlainText() != m_template.body)) {
        if (!saveMailTemplate(m_s, {m_subject->text(), m_body->toPlainText()}))
            return;
    }
    QDialog::accept();
}

// The dialog lives on the stack and is run modally; the typed text is returned only on OK.
std::optional<QString> askSmtpPassword(QWidget *parent, const QString &prompt)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SmtpPasswordDialog"));
    dialog.setWindowTitle(QStringLiteral("Heslo k serveru SMTP"));
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Storno"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace output
