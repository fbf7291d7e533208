#pragma once

// Direct sending over SMTP, for stations without a desktop mail program: the settings kept in the
// user's settings (the password never: see MailSecrets.h), the client that speaks to the server,
// and the hand-off that sends an offer's message through it.

#include "output/OfferMail.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <optional>

class Progress;
class QSslSocket;
struct Session;

namespace output {

class SecretStore;

enum class SmtpSecurity { None = 0, StartTls = 1, Tls = 2 };

struct SmtpSettings
{
    bool enabled = false;  // send over SMTP instead of handing the message to the mail program
    QString host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString user;          // empty: the server takes mail without logging in
    QString sender;        // the From address
};

// The usual port of each kind of connection: 25, 587 (submission with STARTTLS), 465 (TLS).
int defaultSmtpPort(SmtpSecurity security);

// The current user's SMTP settings (company user store, keys 61 to 66); defaults where unset.
SmtpSettings loadSmtpSettings(Session &s);
bool saveSmtpSettings(Session &s, const SmtpSettings &settings);

// Why the settings cannot be used to send, in Czech; empty when they can.
QString smtpSettingsProblem(const SmtpSettings &settings);

// An address as SMTP carries it: the local part in ASCII, the domain in its ASCII (IDNA) form.
// Empty when the address is not a plain one or cannot travel over SMTP.
QString smtpAddress(const QString &address);

// The key under which the password of these settings is kept (server, port and user).
QString smtpSecretKey(const SmtpSettings &settings);

// One SMTP dialogue on a socket: greeting, EHLO, STARTTLS or TLS from the start, AUTH PLAIN or
// LOGIN (only over an encrypted connection), MAIL FROM, RCPT TO, DATA, QUIT. Certificates are
// checked as the system trusts them and errors are never ignored. Every wait for the server has
// a deadline; the cancel test is polled while waiting.
class SmtpClient
{
public:
    enum class Result { Sent, Failed, Cancelled, LoginRefused };

    struct Options
    {
        int timeoutMs = 60000;             // the longest wait for any answer of the server
        QList<QSslCertificate> extraCa;    // further trusted roots (for tests with their own CA)
        std::function<void()> whileWaiting;  // keeps windows alive while waiting
        std::function<bool()> cancelled;     // polled while waiting; true stops the dialogue
    };

    SmtpClient(SmtpSettings settings, Options options);
    ~SmtpClient();
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    // Sends one message (built by buildMimeMessage, not dot-stuffed) from one address to one
    // address. The password is used only when the settings name a user.
    Result send(const QString &password, const QString &from, const QString &to, const QByteArray &message);
    // Why the last send did not succeed, in Czech with the server's words; empty after success or cancel.
    QString error() const { return m_error; }
    // The commands sent, for tests; AUTH lines are recorded without their credentials.
    const QStringList &commands() const { return m_commands; }
    // The server took the user's name and password (the password is then worth keeping).
    bool loggedIn() const { return m_loggedIn; }

private:
    struct Reply
    {
        int code = 0;
        QStringList lines;
        QString text() const;
    };
    bool connectToServer();
    bool startTls();
    // The certificate faults of the handshake as the user's message; false when there were none.
    bool failedCertificate();
    bool waitFor(const std::function<bool()> &done, bool cancellable = true);
    bool readReply(Reply &reply);
    bool command(const QByteArray &line, Reply &reply, const QString &shownAs = {});
    bool writeAll(const QByteArray &data);
    bool ehlo(Reply &reply);
    bool login(const QString &password, const QStringList &capabilities);
    QString serverSaid(const Reply &reply) const;
    void fail(const QString &text);
    void failReply(const QString &what, const Reply &reply);

    SmtpSettings m_settings;
    Options m_options;
    QSslSocket *m_socket = nullptr;
    QString m_error;
    QStringList m_commands;
    bool m_cancelled = false;
    bool m_timedOut = false;
    bool m_loginRefused = false;
    bool m_loggedIn = false;
};

// Sends the offer's message over SMTP: the MIME message from the message's subject, body and
// attachments, from the sender of the settings. The password comes from the secret store or, the
// first time, from askPassword (nullopt: the user cancelled); a password the server refused is
// forgotten so the next sending asks again.
class SmtpHandOff : public MailHandOff
{
public:
    SmtpHandOff(Session &s, SmtpSettings settings, SecretStore &secrets,
                std::function<std::optional<QString>(const QString &prompt)> askPassword,
                std::function<void()> whileWaiting = {});
    bool prepare(QString &error) override;
    bool handOver(const MailMessage &message, QString &error) override;
    QString workingText() const override;
    bool cancellable() const override { return true; }
    bool cancelled() const { return m_cancelled; }
    // For tests: deadline and trusted roots of the client.
    SmtpClient::Options &options() { return m_options; }

private:
    Session &m_s;
    SmtpSettings m_settings;
    SecretStore &m_secrets;
    std::function<std::optional<QString>(const QString &)> m_askPassword;
    SmtpClient::Options m_options;
    std::optional<QString> m_typedPassword;  // asked for this sending
    bool m_cancelled = false;
};

// The hand-off the user's settings choose at the moment of sending: SMTP when it is switched on,
// else the desktop mail program. The settings may change in the send dialog, so they are read in
// prepare().
class ChosenHandOff : public MailHandOff
{
public:
    ChosenHandOff(Session &s, MailHandOff &desktop, SecretStore &secrets,
                  std::function<std::optional<QString>(const QString &prompt)> askPassword,
                  std::function<void()> whileWaiting = {});
    bool prepare(QString &error) override;
    bool handOver(const MailMessage &message, QString &error) override { return chosen().handOver(message, error); }
    QString workingText() const override { return chosen().workingText(); }
    bool cancellable() const override { return chosen().cancellable(); }
    bool usesSmtp() const { return m_smtp.has_value(); }
    // For tests: deadline and trusted roots of the SMTP client.
    SmtpClient::Options &clientOptions() { return m_options; }

private:
    MailHandOff &chosen() const { return m_smtp ? static_cast<MailHandOff &>(*m_smtp) : m_desktop; }
    Session &m_s;
    MailHandOff &m_desktop;
    SecretStore &m_secrets;
    std::function<std::optional<QString>(const QString &)> m_askPassword;
    SmtpClient::Options m_options;
    mutable std::optional<SmtpHandOff> m_smtp;
};

} // namespace output
