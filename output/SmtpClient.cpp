/*
 * Sends one e-mail directly to an SMTP server and keeps the settings that drive it. Free functions
 * load, save, check and key the settings in the company user store. SmtpClient runs one blocking
 * dialogue on a QSslSocket, polling every wait in short slices against a deadline and a cancel
 * test. SmtpHandOff builds the MIME message, finds or asks for the password and runs a fresh
 * client for each sending. ChosenHandOff rereads the settings in prepare() and routes the later
 * calls to the SMTP hand-off or to the desktop one, so prepare() must come before handOver() in
 * both. Within SmtpClient the first recorded error wins, and flags for cancel, timeout and refused
 * login decide the Result that send() reports.
 */
#include "output/SmtpClient.h"

#include "core/Progress.h"
#include "core/Session.h"
#include "core/settings/Commit.h"
#include "core/settings/Settings.h"
#include "output/MailSecrets.h"
#include "output/MimeMessage.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>

namespace output {

namespace {

// Company user store keys of the SMTP settings.
enum : int { KeyEnabled = 61, KeyHost = 62, KeyPort = 63, KeySecurity = 64, KeyUser = 65, KeySender = 66 };

// Longest reply line and reply we read: a server that sends more is not speaking SMTP.
constexpr qsizetype kMaxLine = 4096;
// A reply of more lines than this is rejected in readReply, so a server that never ends its reply
// cannot grow memory without bound.
constexpr int kMaxReplyLines = 200;

// Makes server text fit for a user message. Control characters and DEL become spaces, runs of
// whitespace collapse, and the result is cut to limit characters plus an ellipsis. For example,
// limit 3 turns "abcdef" into "abc…".
QString plainText(const QString &text, int limit)
{
    QString out;
    for (const QChar c : text)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? QLatin1Char(' ') : c;
    out = out.simplified();
    if (out.size() > limit)
        out = out.left(limit) + QStringLiteral("…");
    return out;
}

} // namespace

int defaultSmtpPort(SmtpSecurity security)
{
    // The switch covers every enumerator. The return after it only serves a value cast from
    // outside the range 0 to 2.
    switch (security) {
    case SmtpSecurity::None: return 25;
    case SmtpSecurity::StartTls: return 587;
    case SmtpSecurity::Tls: return 465;
    }
    return 587;
}

SmtpSettings loadSmtpSettings(Session &s)
{
    using namespace SettingsValue;
    // Starts from the struct defaults, so a value that is missing or unparsable falls back to what
    // toInt or toBool are given here.
    SmtpSettings r;
    r.enabled = toBool(loadUserValue(s, UserStore::Company, KeyEnabled), false);
    r.host = loadUserValue(s, UserStore::Company, KeyHost).trimmed();
    const int security = toInt(loadUserValue(s, UserStore::Company, KeySecurity), int(SmtpSecurity::StartTls));
    // A stored security outside 0 to 2 becomes StartTls. For example, a stored 7 is read as
    // StartTls.
    r.security = security >= 0 && security <= 2 ? SmtpSecurity(security) : SmtpSecurity::StartTls;
    const int port = toInt(loadUserValue(s, UserStore::Company, KeyPort), 0);
    // Port 0, a negative port or one of 65536 and above gives the default of the chosen security.
    // For example, Tls with a stored 70000 gives 465. Security is therefore read before the port.
    r.port = port > 0 && port < 65536 ? port : defaultSmtpPort(r.security);
    r.user = loadUserValue(s, UserStore::Company, KeyUser);
    r.sender = loadUserValue(s, UserStore::Company, KeySender).trimmed();
    // Until a sender is set the user's own address, else the company's, is the natural one.
    if (r.sender.isEmpty())
        r.sender = !s.user.email.trimmed().isEmpty() ? s.user.email.trimmed() : s.settings.email.trimmed();
    return r;
}

bool saveSmtpSettings(Session &s, const SmtpSettings &r)
{
    using namespace SettingsValue;
    // The six values are written inside one transaction, so the commit at the end publishes them
    // together.
    Transaction transaction(s.company);
    const std::pair<int, QString> values[] = {
        {KeyEnabled, fromBool(r.enabled)},  {KeyHost, r.host.trimmed()},
        {KeyPort, QString::number(r.port)}, {KeySecurity, QString::number(int(r.security))},
        {KeyUser, r.user},                  {KeySender, r.sender.trimmed()},
    };
    // Each value is cut to 255 characters before saving. The first failed save returns false at
    // once and the commit is not reached.
    for (const auto &[key, value] : values)
        if (!saveUserValue(s, UserStore::Company, key, value.left(255)))
            return false;
    return commitOrReport(s, transaction, QStringLiteral("Uzivatelske"));
}

QString smtpAddress(const QString &address)
{
    // isPlainMailAddress filters first. The checks below only narrow what it accepts to what SMTP
    // can carry.
    if (!isPlainMailAddress(address))
        return {};
    const QString a = address.trimmed();
    const QString local = a.section(QLatin1Char('@'), 0, 0);
    const QString domain = a.section(QLatin1Char('@'), 1);
    // The local part must be ASCII without these specials, because MAIL FROM and RCPT TO carry it
    // between angle brackets unquoted.
    for (const QChar c : local)
        if (c.unicode() > 0x7e || QStringLiteral("<>()[]\\\":").contains(c))
            return {};
    // A domain with non-ASCII letters becomes its xn-- form. An empty result means the conversion
    // failed, and the address is refused.
    const QByteArray ace = QUrl::toAce(domain, QUrl::AceTransitionalProcessing);
    if (ace.isEmpty())
        return {};
    // After conversion only letters, digits, hyphens and dots may remain. Anything else, such as a
    // bracketed literal or an underscore, makes the address unusable.
    for (const char c : ace)
        if (!(QChar::isLetterOrNumber(uchar(c)) || c == '-' || c == '.'))
            return {};
    return local + QLatin1Char('@') + QString::fromLatin1(ace);
}

QString smtpSettingsProblem(const SmtpSettings &r)
{
    // The checks run in this order and only the first problem is reported. send() and
    // SmtpHandOff::prepare both stop on a non-empty result.
    if (r.host.trimmed().isEmpty())
        return QStringLiteral("V nastavení odesílání chybí server SMTP.");
    if (r.port <= 0 || r.port > 65535)
        return QStringLiteral("Port serveru SMTP musí být číslo od 1 do 65535.");
    if (smtpAddress(r.sender).isEmpty())
        return QStringLiteral("V nastavení odesílání chybí platná e-mailová adresa odesílatele.");
    // This rejects a user name without encryption before any connection, just as login() would
    // refuse later.
    if (!r.user.isEmpty() && r.security == SmtpSecurity::None)
        return QStringLiteral("Přihlášení k serveru SMTP je možné jen přes šifrované spojení (STARTTLS nebo TLS), "
                              "aby heslo neputovalo sítí čitelně. Zvolte zabezpečení v nastavení odesílání.");
    return {};
}

QString smtpSecretKey(const SmtpSettings &r)
{
    return r.user + QLatin1Char('@') + r.host.trimmed().toLower() + QLatin1Char(':') + QString::number(r.port);
}

// ---------------------------------------------------------------------------------------------

QString SmtpClient::Reply::text() const { return lines.join(QLatin1Char(' ')); }

SmtpClient::SmtpClient(SmtpSettings settings, Options options)
    : m_settings(std::move(settings)), m_options(std::move(options))
{
}

SmtpClient::~SmtpClient() { delete m_socket; }

// Only the first failure is kept. A later, more general message cannot hide the cause reported
// first.
void SmtpClient::fail(const QString &text)
{
    if (m_error.isEmpty())
        m_error = text;
}

QString SmtpClient::serverSaid(const Reply &reply) const
{
    // The server's words are cleaned by plainText and limited to 400 characters, so an overlong or
    // control-laden reply cannot distort the dialog text.
    return QString::number(reply.code) + QLatin1Char(' ') + plainText(reply.text(), 400);
}

void SmtpClient::failReply(const QString &what, const Reply &reply)
{
    QString text = what + QStringLiteral("\n\nOdpověď serveru: ") + serverSaid(reply);
    // Codes 400 to 499 are transient in SMTP, so the text adds a hint to try again later.
    if (reply.code >= 400 && reply.code < 500)
        text += QStringLiteral("\n\nJde o dočasnou chybu serveru, zkuste odeslání později.");
    fail(text);
}

// Polls done() in slices of at most 25 ms. It returns false on cancel, on a closed socket or when
// the deadline passes, and sets m_cancelled or m_timedOut only in those first and last cases.
// whileWaiting runs after each slice, and the cancel test is skipped when cancellable is false.
bool SmtpClient::waitFor(const std::function<bool()> &done, bool cancellable)
{
    QDeadlineTimer deadline(m_options.timeoutMs);
    qint64 pending = m_socket->bytesToWrite();
    while (!done()) {
        if (cancellable && m_options.cancelled && m_options.cancelled()) {
            m_cancelled = true;
            return false;
        }
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            return false;
        // Data still leaving counts as progress: a large attachment on a slow line is no stall.
        if (m_socket->bytesToWrite() != pending) {
            pending = m_socket->bytesToWrite();
            deadline.setRemainingTime(m_options.timeoutMs);
        }
        if (deadline.hasExpired()) {
            m_timedOut = true;
            return false;
        }
        switch (m_socket->state()) {
        case QAbstractSocket::HostLookupState:
        case QAbstractSocket::ConnectingState: m_socket->waitForConnected(25); break;
        default:
            // The socket is driven according to its state: the handshake is finished first, then
            // pending output is flushed, and only then does it wait for incoming data.
            if (m_socket->mode() != QSslSocket::UnencryptedMode && !m_socket->isEncrypted())
                m_socket->waitForEncrypted(25);
            else if (m_socket->bytesToWrite() > 0)
                m_socket->waitForBytesWritten(25);
            else
                m_socket->waitForReadyRead(25);
        }
        if (m_options.whileWaiting)
            m_options.whileWaiting();
    }
    return true;
}

bool SmtpClient::connectToServer()
{
    // Every connection verifies the peer against the default trust store plus extraCa. No option
    // turns verification off.
    m_socket = new QSslSocket;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setProtocol(QSsl::SecureProtocols);
    if (!m_options.extraCa.isEmpty())
        config.addCaCertificates(m_options.extraCa);
    m_socket->setSslConfiguration(config);
    const QString host = m_settings.host.trimmed();
    // With Tls the handshake starts at once. The done test below then also requires encryption, so
    // connecting counts as complete only after the handshake.
    if (m_settings.security == SmtpSecurity::Tls)
        m_socket->connectToHostEncrypted(host, quint16(m_settings.port));
    else
        m_socket->connectToHost(host, quint16(m_settings.port));
    const bool tls = m_settings.security == SmtpSecurity::Tls;
    const bool ok = waitFor([&] {
        return m_socket->state() == QAbstractSocket::ConnectedState && (!tls || m_socket->isEncrypted());
    });
    // A cancel returns without a message, so send() reports Cancelled with an empty error.
    if (ok || m_cancelled)
        return ok;
    const QString where = host + QLatin1Char(':') + QString::number(m_settings.port);
    // The causes are checked in this order: timeout, then certificate faults, then the socket
    // error code. Each path records one specific message.
    if (m_timedOut) {
        fail(QStringLiteral("Server SMTP %1 neodpověděl do %2 s. Zpráva nebyla odeslána.")
                 .arg(where)
                 .arg(m_options.timeoutMs / 1000.0, 0, 'g', 3));
        return false;
    }
    if (failedCertificate())
        return false;
    switch (m_socket->error()) {
    case QAbstractSocket::HostNotFoundError:
        fail(QStringLiteral("Server SMTP %1 nebyl nalezen. Zkontrolujte jeho název v nastavení odesílání.").arg(host));
        break;
    case QAbstractSocket::ConnectionRefusedError:
        fail(QStringLiteral("Server SMTP %1 odmítl spojení. Zkontrolujte server a port v nastavení odesílání.").arg(where));
        break;
    case QAbstractSocket::SslHandshakeFailedError:
        fail(QStringLiteral("Zabezpečené spojení se serverem SMTP %1 se nepodařilo navázat (%2). Zkontrolujte "
                            "zabezpečení a port v nastavení odesílání.")
                 .arg(where, m_socket->errorString()));
        break;
    default:
        fail(QStringLiteral("Spojení se serverem SMTP %1 selhalo: %2").arg(where, m_socket->errorString()));
    }
    return false;
}

bool SmtpClient::readReply(Reply &reply)
{
    // Reads one possibly multi-line reply. Each line must end in LF, start with a code of 200 to
    // 599 followed by a space or hyphen, and repeat the code of the first line. A hyphen continues
    // the reply and a space ends it.
    reply = {};
    for (;;) {
        // The cancel test is honoured only before the first line. Once a reply has started it is
        // read to the end. Waiting for more than kMaxLine buffered bytes lets an overlong line
        // wake the loop and be rejected.
        const bool ok = waitFor([&] { return m_socket->canReadLine() || m_socket->bytesAvailable() > kMaxLine; },
                                reply.lines.isEmpty());
        if (!ok) {
            if (m_cancelled)
                return false;
            const QString host = m_settings.host.trimmed();
            if (m_timedOut)
                fail(QStringLiteral("Server SMTP %1 neodpověděl do %2 s. Odesílání bylo přerušeno.")
                         .arg(host)
                         .arg(m_options.timeoutMs / 1000.0, 0, 'g', 3));
            else
                fail(QStringLiteral("Server SMTP %1 nečekaně ukončil spojení.").arg(host));
            return false;
        }
        // readLine with kMaxLine + 1 returns at most kMaxLine bytes. A longer line arrives without
        // its LF and fails the check below.
        const QByteArray line = m_socket->readLine(kMaxLine + 1);
        QByteArray trimmed = line;
        while (trimmed.endsWith('\n') || trimmed.endsWith('\r'))
            trimmed.chop(1);
        bool numeric = false;
        const int code = trimmed.left(3).toInt(&numeric);
        const char sep = trimmed.size() > 3 ? trimmed[3] : ' ';
        if (!line.endsWith('\n') || trimmed.size() < 3 || !numeric || code < 200 || code > 599 || (sep != ' ' && sep != '-')
            || (reply.code && code != reply.code) || reply.lines.size() >= kMaxReplyLines) {
            fail(QStringLiteral("Server SMTP %1 odpověděl nesrozumitelně: %2")
                     .arg(m_settings.host.trimmed(), plainText(QString::fromUtf8(trimmed), 200)));
            return false;
        }
        reply.code = code;
        // mid(4) drops the code and separator. For example, "250-SIZE 1000" adds "SIZE 1000" and
        // keeps reading, while a later "250 OK" ends the reply with code 250.
        reply.lines << QString::fromUtf8(trimmed.mid(4));
        if (sep == ' ')
            return true;
    }
}

bool SmtpClient::writeAll(const QByteArray &data)
{
    if (m_socket->write(data) != data.size())
        return false;
    return waitFor([&] { return m_socket->bytesToWrite() == 0; });
}

bool SmtpClient::command(const QByteArray &line, Reply &reply, const QString &shownAs)
{
    // The record uses shownAs when given, so AUTH lines keep no credentials. The command is
    // recorded even when writing it fails.
    m_commands << (shownAs.isEmpty() ? QString::fromUtf8(line) : shownAs);
    if (!writeAll(line + "\r\n")) {
        if (!m_cancelled)
            fail(m_timedOut ? QStringLiteral("Server SMTP %1 nepřijímal data do %2 s. Odesílání bylo přerušeno.")
                                  .arg(m_settings.host.trimmed())
                                  .arg(m_options.timeoutMs / 1000.0, 0, 'g', 3)
                            : QStringLiteral("Server SMTP %1 nečekaně ukončil spojení.").arg(m_settings.host.trimmed()));
        return false;
    }
    return readReply(reply);
}

bool SmtpClient::ehlo(Reply &reply)
{
    // Our name as an address literal: the station's host name is often not a name the world knows.
    const QHostAddress local = m_socket->localAddress();
    QByteArray name = local.protocol() == QAbstractSocket::IPv6Protocol
        ? "[IPv6:" + local.toString().toLatin1() + ']'
        : '[' + local.toString().toLatin1() + ']';
    if (local.isNull())
        name = "localhost";
    if (!command("EHLO " + name, reply))
        return false;
    // Only 250 is accepted. Its reply lines are the server's capabilities, which send() and
    // login() read.
    if (reply.code == 250)
        return true;
    failReply(QStringLiteral("Server SMTP %1 odmítl úvodní pozdrav programu.").arg(m_settings.host.trimmed()), reply);
    return false;
}

bool SmtpClient::startTls()
{
    Reply reply;
    if (!command("STARTTLS", reply))
        return false;
    // Only 220 allows the handshake. Any other code ends the dialogue with the server's words.
    if (reply.code != 220) {
        failReply(QStringLiteral("Server SMTP %1 odmítl zahájit šifrované spojení (STARTTLS).").arg(m_settings.host.trimmed()),
                  reply);
        return false;
    }
    // Anything the server sent after its answer would be read as if it came encrypted.
    if (m_socket->bytesAvailable() > 0) {
        fail(QStringLiteral("Server SMTP %1 poslal před zahájením šifrování nečekaná data; spojení bylo ukončeno.")
                 .arg(m_settings.host.trimmed()));
        return false;
    }
    // The cancel, certificate, timeout and other-failure checks below follow connectToServer's
    // order, so the user sees the most specific cause.
    m_socket->startClientEncryption();
    if (waitFor([&] { return m_socket->isEncrypted(); }))
        return true;
    if (m_cancelled)
        return false;
    if (failedCertificate())
        return false;
    if (m_timedOut) {
        fail(QStringLiteral("Server SMTP %1 nedokončil zahájení šifrování do %2 s.")
                 .arg(m_settings.host.trimmed())
                 .arg(m_options.timeoutMs / 1000.0, 0, 'g', 3));
    } else {
        fail(QStringLiteral("Šifrované spojení se serverem SMTP %1 se nepodařilo navázat (%2).")
                 .arg(m_settings.host.trimmed(), m_socket->errorString()));
    }
    return false;
}

bool SmtpClient::failedCertificate()
{
    // Every handshake error is listed, joined by "; ". Returning true tells callers the message is
    // already recorded.
    const QList<QSslError> errors = m_socket->sslHandshakeErrors();
    if (errors.isEmpty())
        return false;
    QStringList texts;
    for (const QSslError &e : errors)
        texts << e.errorString();
    fail(QStringLiteral("Certifikát serveru SMTP %1 nelze ověřit: %2\n\nZpráva nebyla odeslána. Server, který se "
                        "neprokáže důvěryhodným certifikátem, program nepoužije; vlastní certifikát serveru musí "
                        "správce systému zařadit mezi důvěryhodné.")
             .arg(m_settings.host.trimmed(), texts.join(QStringLiteral("; "))));
    return true;
}

bool SmtpClient::login(const QString &password, const QStringList &capabilities)
{
    const QString host = m_settings.host.trimmed();
    // This is checked again here, so even a server that offers AUTH on a plain socket never gets
    // the password.
    if (!m_socket->isEncrypted()) {
        // Never a password over a plain connection, whatever the server offers.
        fail(QStringLiteral("Přihlášení k serveru SMTP je možné jen přes šifrované spojení (STARTTLS nebo TLS), "
                            "aby heslo neputovalo sítí čitelně. Zvolte zabezpečení v nastavení odesílání."));
        return false;
    }
    QStringList mechanisms;
    // Capability lines are uppercased and both "AUTH " and the older "AUTH=" forms are read. For
    // example, "auth login plain" yields LOGIN and PLAIN.
    for (const QString &line : capabilities) {
        const QString upper = line.toUpper();
        if (upper.startsWith(QLatin1String("AUTH ")) || upper.startsWith(QLatin1String("AUTH=")))
            mechanisms << upper.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray pass = password.toUtf8();
    Reply reply;
    if (mechanisms.contains(QLatin1String("PLAIN"))) {
        // PLAIN is preferred when offered. Its token is the base64 of NUL, user, NUL, password.
        const QByteArray token = (QByteArray(1, '\0') + user + QByteArray(1, '\0') + pass).toBase64();
        if (!command("AUTH PLAIN " + token, reply, QStringLiteral("AUTH PLAIN ****")))
            return false;
    } else if (mechanisms.contains(QLatin1String("LOGIN"))) {
        if (!command("AUTH LOGIN", reply))
            return false;
        // Each LOGIN step is sent only while the server answers 334. Another code falls through to
        // the 235 test and is reported there.
        if (reply.code == 334 && !command(user.toBase64(), reply, QStringLiteral("****")))
            return false;
        if (reply.code == 334 && !command(pass.toBase64(), reply, QStringLiteral("****")))
            return false;
    } else {
        fail(QStringLiteral("Server SMTP %1 nenabízí přihlášení heslem (AUTH PLAIN ani LOGIN).").arg(host));
        return false;
    }
    if (reply.code == 235) {
        m_loggedIn = true;
        return true;
    }
    // Only permanent codes of 500 and above mark the login refused, so SmtpHandOff forgets the
    // password. A 4xx answer stays an ordinary failure.
    if (reply.code >= 500)
        m_loginRefused = true;
    failReply(QStringLiteral("Server SMTP %1 odmítl přihlášení uživatele %2. Zkontrolujte uživatelské jméno a heslo.")
                  .arg(host, m_settings.user),
              reply);
    return false;
}

SmtpClient::Result SmtpClient::send(const QString &password, const QString &from, const QString &to,
                                    const QByteArray &message)
{
    // All state is reset first, so error(), commands() and loggedIn() describe this call alone.
    m_error.clear();
    m_commands.clear();
    m_cancelled = m_timedOut = m_loginRefused = m_loggedIn = false;
    const QString host = m_settings.host.trimmed();
    // Every failure path goes through this lambda. It aborts the socket and turns a cancel into
    // Cancelled with an empty error. Otherwise a refused login gives LoginRefused and anything
    // else Failed.
    const auto failed = [&] {
        if (m_socket)
            m_socket->abort();
        if (m_cancelled) {
            m_error.clear();
            return Result::Cancelled;
        }
        return m_loginRefused ? Result::LoginRefused : Result::Failed;
    };
    // Bad settings fail before any socket exists, hence the plain return instead of failed().
    if (const QString problem = smtpSettingsProblem(m_settings); !problem.isEmpty()) {
        fail(problem);
        return Result::Failed;
    }
    if (!connectToServer())
        return failed();
    Reply reply;
    if (!readReply(reply))
        return failed();
    if (reply.code != 220) {
        failReply(QStringLiteral("Server SMTP %1 odmítl spojení.").arg(host), reply);
        return failed();
    }
    if (!ehlo(reply))
        return failed();
    if (m_settings.security == SmtpSecurity::StartTls) {
        bool offered = false;
        // STARTTLS counts as offered when any EHLO line equals it, ignoring case and surrounding
        // spaces.
        for (const QString &line : reply.lines)
            offered = offered || line.trimmed().compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0;
        if (!offered) {
            fail(QStringLiteral("Server SMTP %1 nenabízí šifrované spojení (STARTTLS). Bez šifrování program zprávu "
                                "neodešle; zvolte v nastavení odesílání jiné zabezpečení.")
                     .arg(host));
            return failed();
        }
        // What the server said before encryption is forgotten: it is asked again.
        if (!startTls() || !ehlo(reply))
            return failed();
    }
    // login() is given the capabilities of the latest EHLO, which after STARTTLS is the one sent
    // over the encrypted connection.
    if (!m_settings.user.isEmpty() && !login(password, reply.lines))
        return failed();

    if (!command("MAIL FROM:<" + from.toUtf8() + '>', reply))
        return failed();
    if (reply.code != 250) {
        failReply(QStringLiteral("Server SMTP odmítl adresu odesílatele %1.").arg(from), reply);
        return failed();
    }
    if (!command("RCPT TO:<" + to.toUtf8() + '>', reply))
        return failed();
    // 251 is also accepted: the server takes the mail and forwards it.
    if (reply.code != 250 && reply.code != 251) {
        failReply(QStringLiteral("Server SMTP odmítl adresu příjemce %1.").arg(to), reply);
        return failed();
    }
    if (!command("DATA", reply))
        return failed();
    if (reply.code != 354) {
        failReply(QStringLiteral("Server SMTP odmítl přijmout zprávu."), reply);
        return failed();
    }
    // The message without its final "." line can still be cancelled: the server then drops it.
    QByteArray data = dotStuffed(message);
    // Three bytes are chopped off here and ".\r\n" is written only after the rest has gone. Until
    // then a cancel aborts the socket and the server sees no end of data.
    data.chop(3);
    if (!writeAll(data)) {
        if (!m_cancelled)
            fail(m_timedOut ? QStringLiteral("Server SMTP %1 nepřijímal data do %2 s. Zpráva nebyla odeslána.")
                                  .arg(host)
                                  .arg(m_options.timeoutMs / 1000.0, 0, 'g', 3)
                            : QStringLiteral("Server SMTP %1 nečekaně ukončil spojení. Zpráva nebyla odeslána.").arg(host));
        return failed();
    }
    m_commands << QStringLiteral(".");
    m_socket->write(".\r\n");
    // From the end-of-data line on, cancel is switched off. The server may already be accepting
    // the mail, and breaking off now would leave its fate unknown.
    const auto noCancel = std::exchange(m_options.cancelled, {});
    const bool answered = readReply(reply);
    m_options.cancelled = noCancel;
    if (!answered) {
        // This assigns the message directly instead of calling fail(), so it replaces readReply's
        // text with the warning that delivery is uncertain.
        m_error = m_timedOut ? QStringLiteral("Server SMTP %1 po předání zprávy neodpověděl do %2 s; není jisté, zda "
                                              "zprávu přijal. Ověřte to u příjemce, než ji pošlete znovu.")
                                   .arg(host)
                                   .arg(m_options.timeoutMs / 1000.0, 0, 'g', 3)
                             : QStringLiteral("Server SMTP %1 po předání zprávy ukončil spojení bez odpovědi; není "
                                              "jisté, zda zprávu přijal. Ověřte to u příjemce, než ji pošlete znovu.")
                                   .arg(host);
        return failed();
    }
    if (reply.code != 250) {
        // 552 reports a size limit. The text gives the message size in whole kB, so 3,000,000
        // bytes shows as 2929.
        if (reply.code == 552)
            failReply(QStringLiteral("Zpráva je pro server SMTP příliš velká (%1 kB). Zkuste ji poslat bez dokumentů.")
                          .arg(message.size() / 1024),
                      reply);
        else
            failReply(QStringLiteral("Server SMTP zprávu nepřijal."), reply);
        return failed();
    }
    // Sent. The goodbye is a courtesy: its failure changes nothing.
    m_options.cancelled = {};
    // QUIT waits at most 5 s and cannot be cancelled. The error is cleared afterwards, so a failed
    // goodbye still ends in Sent.
    m_options.timeoutMs = std::min(m_options.timeoutMs, 5000);
    m_commands << QStringLiteral("QUIT");
    if (writeAll("QUIT\r\n"))
        readReply(reply);
    m_error.clear();
    m_socket->disconnectFromHost();
    return Result::Sent;
}

// ---------------------------------------------------------------------------------------------

SmtpHandOff::SmtpHandOff(Session &s, SmtpSettings settings, SecretStore &secrets,
                         std::function<std::optional<QString>(const QString &)> askPassword,
                         std::function<void()> whileWaiting)
    : m_s(s), m_settings(std::move(settings)), m_secrets(secrets), m_askPassword(std::move(askPassword))
{
    // whileWaiting reaches every client through m_options, which handOver copies.
    m_options.whileWaiting = std::move(whileWaiting);
}

QString SmtpHandOff::workingText() const
{
    return QStringLiteral("Odesílání e-mailu přes server %1\n[prosím čekejte]").arg(m_settings.host.trimmed());
}

bool SmtpHandOff::prepare(QString &error)
{
    // State from an earlier sending is dropped, so each sending asks again unless the password is
    // stored.
    m_cancelled = false;
    m_typedPassword.reset();
    if (const QString problem = smtpSettingsProblem(m_settings); !problem.isEmpty()) {
        error = problem;
        return false;
    }
    // No user, or a password already in the store, needs no question.
    if (m_settings.user.isEmpty() || m_secrets.lookup(smtpSecretKey(m_settings)))
        return true;
    m_typedPassword = m_askPassword
        ? m_askPassword(QStringLiteral("Heslo uživatele %1 k serveru SMTP %2:").arg(m_settings.user, m_settings.host.trimmed()))
        : std::nullopt;
    // A missing asker and a declined question are both treated as a cancel. error is left
    // untouched.
    if (!m_typedPassword) {
        m_cancelled = true;
        return false;
    }
    return true;
}

bool SmtpHandOff::handOver(const MailMessage &message, QString &error)
{
    // The sender passed smtpSettingsProblem in prepare(), so from is expected to be non-empty
    // here. The recipient is checked because it comes with the message.
    const QString from = smtpAddress(m_settings.sender);
    const QString to = smtpAddress(message.to);
    if (to.isEmpty()) {
        error = QStringLiteral("Adresu %1 nelze použít pro odeslání přes server SMTP.").arg(message.to.trimmed());
        return false;
    }
    MimeMail mail;
    mail.fromName = message.fromName;
    mail.from = from;
    mail.to = to;
    mail.subject = message.subject;
    mail.body = message.body;
    // Each attachment is read whole into memory. The first file that cannot be opened stops the
    // sending before any connection.
    for (const QString &path : message.attachments) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("Soubor %1 nelze přečíst: %2").arg(path, f.errorString());
            return false;
        }
        const QString name = QFileInfo(path).fileName();
        mail.attachments.append({name, contentTypeFor(name), f.readAll()});
    }
    const QByteArray bytes = buildMimeMessage(mail);

    const QString key = smtpSecretKey(m_settings);
    QString password;
    if (!m_settings.user.isEmpty()) {
        // A password typed for this sending takes precedence over a stored one.
        if (m_typedPassword)
            password = *m_typedPassword;
        else if (const std::optional<QString> kept = m_secrets.lookup(key))
            password = *kept;
    }
    SmtpClient::Options options = m_options;
    // The copy gets a cancel test bound to the session's progress, so the cancel button stops the
    // dialogue during any wait.
    options.cancelled = [this] { return m_s.progress.cancelRequested(); };
    SmtpClient client(m_settings, options);
    const SmtpClient::Result result = client.send(password, from, to, bytes);
    // A password that worked is kept: in the keyring, or in memory until the program ends.
    if (m_typedPassword && client.loggedIn())
        m_secrets.store(key, QStringLiteral("Kvindal: heslo k serveru SMTP %1 (%2)").arg(m_settings.host.trimmed(), m_settings.user),
                        *m_typedPassword);
    switch (result) {
    case SmtpClient::Result::Sent:
        return true;
    case SmtpClient::Result::Cancelled:
        // A cancel clears error, so callers can tell it from a failure through cancelled().
        m_cancelled = true;
        error.clear();
        return false;
    case SmtpClient::Result::LoginRefused:
        // A refused password is not offered again: the next sending asks for it.
        m_secrets.forget(key);
        break;
    case SmtpClient::Result::Failed:
        break;
    }
    error = client.error();
    return false;
}

} // namespace output

namespace output {

// whileWaiting is kept in m_options and copied into each SMTP hand-off that prepare() creates.
ChosenHandOff::ChosenHandOff(Session &s, MailHandOff &desktop, SecretStore &secrets,
                             std::function<std::optional<QString>(const QString &)> askPassword,
                             std::function<void()> whileWaiting)
    : m_s(s), m_desktop(desktop), m_secrets(secrets), m_askPassword(std::move(askPassword))
{
    m_options.whileWaiting = std::move(whileWaiting);
}

bool ChosenHandOff::prepare(QString &error)
{
    // The SMTP hand-off is rebuilt on every prepare from freshly loaded settings, so changes made
    // in the send dialog take effect. With SMTP off, chosen() falls back to the desktop hand-off.
    m_smtp.reset();
    const SmtpSettings settings = loadSmtpSettings(m_s);
    if (settings.enabled) {
        m_smtp.emplace(m_s, settings, m_secrets, m_askPassword);
        // The copied options carry whileWaiting and any test deadline or trusted roots into the
        // new hand-off.
        m_smtp->options() = m_options;
    }
    return chosen().prepare(error);
}

} // namespace output
