#pragma once

#include "output/MailTemplate.h"
#include "output/SmtpClient.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
struct Session;

namespace output {

class SecretStore;

// "Nastavení e-mailu": how the user's offers leave (the desktop mail program or a server SMTP with
// its connection, kept per user; the password goes to the secret store, never to the database)
// and the company's message text, which only a user with the right to the company's data changes.
class MailSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    MailSettingsDialog(Session &s, SecretStore &secrets, QWidget *parent = nullptr);

    void accept() override;

    // For tests.
    QRadioButton *smtpChoice() const { return m_smtp; }
    QLineEdit *hostEdit() const { return m_host; }
    QSpinBox *portEdit() const { return m_port; }
    QComboBox *securityBox() const { return m_security; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *senderEdit() const { return m_sender; }
    QLineEdit *subjectEdit() const { return m_subject; }
    QPlainTextEdit *bodyEdit() const { return m_body; }
    QTabWidget *tabs() const { return m_tabs; }

private:
    SmtpSettings current() const;
    void securityChanged(int index);
    void updateEnabled();

    Session &m_s;
    SecretStore &m_secrets;
    MailTemplate m_template;
    bool m_mayEditTemplate;
    int m_lastSecurity;
    QTabWidget *m_tabs;
    QRadioButton *m_desktop;
    QRadioButton *m_smtp;
    QWidget *m_server;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QComboBox *m_security;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLabel *m_passwordNote;
    QLineEdit *m_sender;
    QLineEdit *m_subject;
    QPlainTextEdit *m_body;
};

// Asks for the SMTP password in a masked field; nullopt on Cancel.
std::optional<QString> askSmtpPassword(QWidget *parent, const QString &prompt);

} // namespace output
