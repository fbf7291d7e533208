// Direct sending over SMTP against a fake server on 127.0.0.1: the dialogue with and without
// encryption, no password without TLS, certificates checked (a self-signed one refused), the MIME
// message read back (subject, body with dot-stuffing, attachments byte for byte), server errors
// reported as errors, the deadline and cancelling; the settings, the password kept only in the
// secret store, and the company's message template.
#include "FakeSmtpServer.h"
#include "OutputFixture.h"
#include "output/MailSecrets.h"
#include "output/MailTemplate.h"
#include "output/MimeMessage.h"
#include "output/SmtpClient.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

using namespace output;

namespace {

// ---- A small reader of the messages we write: enough MIME to check them independently. ----

struct Part
{
    // Keys are lower-cased header names. A folded continuation is appended to its header, and a
    // repeated header keeps only its last value.
    QMap<QByteArray, QByteArray> headers;  // names in lower case, values unfolded
    // Already decoded from base64 or quoted-printable, according to the part's transfer encoding.
    QByteArray body;                       // decoded
};

// Turns UTF-8 "B" encoded words back into text and keeps any text around them as it stands. Other
// charsets or the "Q" form are left undecoded.
QString decodeWords(const QByteArray &value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    QString text = QString::fromLatin1(value);
    // Blanks between encoded words do not count.
    text.replace(QRegularExpression(QStringLiteral("\\?=\\s+=\\?")), QStringLiteral("?==?"));
    QByteArray out;
    qsizetype pos = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // The decoded bytes are joined before conversion, so a character whose UTF-8 bytes were
        // split across two encoded words still comes out whole.
        out += text.mid(pos, m.capturedStart() - pos).toUtf8();
        out += QByteArray::fromBase64(m.captured(1).toLatin1());
        pos = m.capturedEnd();
    }
    out += text.mid(pos).toUtf8();
    return QString::fromUtf8(out);
}

// Decodes quoted-printable: "=" followed by CR LF is a soft line break and is dropped, and "="
// followed by two hex digits becomes that byte.
QByteArray decodeQuotedPrintable(const QByteArray &in)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
            i += 2;
        } else if (in[i] == '=' && i + 2 < in.size()) {
            out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

// Splits a raw part at its first blank line, reads the header lines and decodes the body by its
// transfer encoding.
Part parsePart(const QByteArray &raw)
{
    Part p;
    const qsizetype split = raw.indexOf("\r\n\r\n");
    const QByteArray head = raw.left(split);
    QByteArray body = raw.mid(split + 4);
    QByteArray last;
    for (const QByteArray &line : head.split('\n')) {
        // Splitting at LF leaves the CR at the end of each line, so it is removed here.
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if ((l.startsWith(' ') || l.startsWith('\t')) && !last.isEmpty()) {
            // A line starting with a blank continues the previous header and is appended with that
            // blank kept.
            p.headers[last] += l;
            continue;
        }
        // The name is the text before the first colon, lower-cased. The value is everything after
        // that colon, trimmed.
        last = l.left(l.indexOf(':')).toLower();
        p.headers[last] = l.mid(l.indexOf(':') + 1).trimmed();
    }
    const QByteArray encoding = p.headers.value("content-transfer-encoding").toLower();
    if (encoding == "base64")
        p.body = QByteArray::fromBase64(body.replace("\r\n", ""));
    else if (encoding == "quoted-printable")
        p.body = decodeQuotedPrintable(body);
    else
        p.body = body;
    return p;
}

struct ParsedMail
{
    Part top;
    QList<Part> parts;
};

// Reads the top headers, takes the boundary from the quoted boundary parameter of Content-Type,
// and collects the lines between boundary lines as parts. Collecting stops at the closing
// "--boundary--" line.
ParsedMail parseMail(const QByteArray &raw)
{
    ParsedMail m;
    m.top = parsePart(raw);
    const QByteArray type = m.top.headers.value("content-type");
    // 10 is the length of boundary=" so after starts at the boundary's first character.
    const QByteArray after = type.mid(type.indexOf("boundary=\"") + 10);
    const QByteArray boundary = after.left(after.indexOf('"'));
    const QByteArray rest = raw.mid(raw.indexOf("\r\n\r\n") + 4);
    const QList<QByteArray> pieces = rest.split('\n');
    QByteArray current;
    bool inside = false;
    for (const QByteArray &piece : pieces) {
        // Splitting at LF dropped it, so it is added back; the CR is still on the piece, which
        // restores each CRLF.
        const QByteArray line = piece + '\n';
        if (line.startsWith("--" + boundary)) {
            if (inside)
                m.parts << parsePart(current.chopped(2));  // the CRLF before the boundary belongs to it
            current.clear();
            // An opening boundary starts a new part, while the closing form with the trailing "--"
            // ends collecting.
            inside = !line.startsWith("--" + boundary + "--");
            continue;
        }
        if (inside)
            current += line;
    }
    return m;
}

// filename="x" or the RFC 2231 continuations filename*0*=UTF-8''...; filename*1*=...
QString attachmentName(const Part &p)
{
    // A plain quoted filename is used first. Otherwise the numbered RFC 2231 pieces are put in
    // order by the QMap, joined, then percent-decoded as UTF-8.
    const QByteArray d = p.headers.value("content-disposition");
    static const QRegularExpression plain(QStringLiteral("filename=\"([^\"]*)\""));
    const auto m = plain.match(QString::fromLatin1(d));
    if (m.hasMatch())
        return m.captured(1);
    // The optional UTF-8'' prefix appears only on the first piece. Each piece's value runs up to a
    // semicolon or blank.
    static const QRegularExpression piece(QStringLiteral("filename\\*(\\d+)\\*=(?:UTF-8'')?([^;\\s]*)"));
    QMap<int, QByteArray> parts;
    auto it = piece.globalMatch(QString::fromLatin1(d));
    while (it.hasNext()) {
        const auto pm = it.next();
        parts[pm.captured(1).toInt()] = pm.captured(2).toLatin1();
    }
    QByteArray joined;
    for (const QByteArray &b : parts)
        joined += b;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(joined));
}

// Loads the fixture's self-signed certificate. Tests pass it as an extra CA so the client accepts
// the fake server; tests that leave it out expect the server to be refused.
QList<QSslCertificate> testCa()
{
    return QSslCertificate::fromPath(QStringLiteral(KVINDAL_SOURCE_DIR "/tests/fixtures/smtp/test-only-selfsigned.pem"));
}

// Settings pointing at the fake server on the loopback address with the given port and security.
// An empty user means no login.
SmtpSettings settingsFor(quint16 port, SmtpSecurity security, const QString &user = QStringLiteral("jana"))
{
    SmtpSettings s;
    s.enabled = true;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.security = security;
    s.user = user;
    s.sender = QStringLiteral("nabidky@firma.example");
    return s;
}

// A minimal one-recipient message whose MIME is built by buildMimeMessage, the same path real
// sending uses.
QByteArray simpleMessage(const QString &body = QStringLiteral("Dobrý den"))
{
    MimeMail m;
    m.from = QStringLiteral("nabidky@firma.example");
    m.to = QStringLiteral("jan@odberatel.example");
    m.subject = QStringLiteral("Nabídka NB00004");
    m.body = body;
    return buildMimeMessage(m);
}

} // namespace

// Lets SmtpSecurity travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(SmtpSecurity)

class TestSmtp : public QObject
{
    Q_OBJECT

private slots:
    void dialogue_data();
    void dialogue();
    void noPasswordWithoutTls_data();
    void noPasswordWithoutTls();
    void untrustedCertificateRefused_data();
    void untrustedCertificateRefused();
    void serverErrorsReported_data();
    void serverErrorsReported();
    void deadline();
    void cancel();
    void messageReadsBack();
    void dotStuffing_data();
    void dotStuffing();
    void headerEncoding_data();
    void headerEncoding();
    void addresses_data();
    void addresses();
    void settingsKept();
    void offerBySmtp();
    void refusedPasswordForgotten();
    void mailTemplate_data();
    void mailTemplate();
    void secretsWithoutKeyring();
};

// The whole dialogue for every kind of connection the settings offer.
void TestSmtp::dialogue_data()
{
    // The fake server offers the mechanisms listed for each row. The expected commands are
    // compared after the normalising loop in dialogue().
    QTest::addColumn<SmtpSecurity>("security");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("mechanisms");
    QTest::addColumn<QStringList>("expected");  // commands the server saw, AUTH and its lines aside
    const QStringList mail{"MAIL FROM:<nabidky@firma.example>", "RCPT TO:<jan@odberatel.example>", "DATA", "QUIT"};
    // With no user the client neither encrypts nor logs in, even though PLAIN is offered.
    QTest::newRow("plain, no login") << SmtpSecurity::None << "" << QStringList{"PLAIN"} << (QStringList{"EHLO"} + mail);
    // The server offers LOGIN and PLAIN and the client picks PLAIN. It sends EHLO again after
    // STARTTLS.
    QTest::newRow("STARTTLS, AUTH PLAIN") << SmtpSecurity::StartTls << "jana" << QStringList{"LOGIN", "PLAIN"}
                                          << (QStringList{"EHLO", "STARTTLS", "EHLO", "AUTH PLAIN"} + mail);
    QTest::newRow("STARTTLS, AUTH LOGIN") << SmtpSecurity::StartTls << "jana" << QStringList{"LOGIN"}
                                          << (QStringList{"EHLO", "STARTTLS", "EHLO", "AUTH LOGIN"} + mail);
    // With implicit TLS the connection is encrypted from the start, so there is no STARTTLS and
    // only one EHLO.
    QTest::newRow("TLS, AUTH PLAIN") << SmtpSecurity::Tls << "jana" << QStringList{"PLAIN"}
                                     << (QStringList{"EHLO", "AUTH PLAIN"} + mail);
}

void TestSmtp::dialogue()
{
    QFETCH(SmtpSecurity, security);
    QFETCH(QString, user);
    QFETCH(QStringList, mechanisms);
    QFETCH(QStringList, expected);
    FakeSmtpScript script;
    script.implicitTls = security == SmtpSecurity::Tls;
    script.authMechanisms = mechanisms;
    FakeSmtpServer server(script);
    const quint16 port = server.begin();
    // The braced options are, in order: the deadline in milliseconds, extra trusted certificates,
    // a callback run while waiting, and a callback that returns true to cancel.
    SmtpClient client(settingsFor(port, security, user), {10000, testCa(), {}, {}});
    const SmtpClient::Result result =
        client.send(QStringLiteral("tajné heslo"), QStringLiteral("nabidky@firma.example"), QStringLiteral("jan@odberatel.example"),
                    simpleMessage());
    // Waits for the fake server's session to finish so its log is complete before it is read.
    server.wait();
    QVERIFY2(result == SmtpClient::Result::Sent, qPrintable(client.error()));
    QVERIFY(client.error().isEmpty());
    QStringList seen;
    // Reduces the log for comparison: EHLO loses its host name, AUTH keeps only its mechanism, and
    // the base64 lines of AUTH LOGIN are skipped.
    for (const QString &c : server.log.commands) {
        if (c.startsWith(QLatin1String("EHLO ")))
            seen << QStringLiteral("EHLO");
        else if (c.startsWith(QLatin1String("AUTH ")))
            seen << c.section(QLatin1Char(' '), 0, 1);
        else if (!server.log.authUser.isEmpty() && !c.contains(QLatin1Char(':')) && c != QLatin1String("DATA")
                 && c != QLatin1String("QUIT") && c != QLatin1String("STARTTLS"))
            continue;  // the lines of AUTH LOGIN
        else
            seen << c;
    }
    QCOMPARE(seen, expected);
    QVERIFY(server.log.dataComplete);
    // Encryption must be on exactly when the settings ask for STARTTLS or TLS.
    QCOMPARE(server.log.encrypted, security != SmtpSecurity::None);
    if (!user.isEmpty()) {
        QCOMPARE(server.log.authUser, user);
        QCOMPARE(server.log.authPassword, QStringLiteral("tajné heslo"));
    }
    // The password never appears in what the client records.
    QVERIFY(!client.commands().join(QLatin1Char('\n')).contains(QStringLiteral("tajné")));
    // The six bytes "\0jana\0" are a multiple of three, so their base64 is exactly the first eight
    // characters of the full AUTH PLAIN credential. Its absence shows that the recorded AUTH line
    // is masked.
    QVERIFY(!client.commands().join(QLatin1Char('\n')).contains(QString::fromLatin1(QByteArray("\0jana\0", 6).toBase64())));
}

void TestSmtp::noPasswordWithoutTls_data()
{
    QTest::addColumn<SmtpSecurity>("security");
    QTest::addColumn<bool>("offerStartTls");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("error");
    // Security None with a user set must fail before any connection, since logging in would send
    // the password unencrypted.
    QTest::newRow("login chosen without encryption") << SmtpSecurity::None << true << false
                                                     << "Přihlášení k serveru SMTP je možné jen přes šifrované spojení";
    // STARTTLS chosen but not offered: the client connects, reads the EHLO reply and stops there.
    QTest::newRow("STARTTLS chosen, server offers none") << SmtpSecurity::StartTls << false << true
                                                         << "nenabízí šifrované spojení (STARTTLS)";
}

void TestSmtp::noPasswordWithoutTls()
{
    QFETCH(SmtpSecurity, security);
    QFETCH(bool, offerStartTls);
    QFETCH(bool, connects);
    QFETCH(QString, error);
    FakeSmtpScript script;
    script.offerStartTls = offerStartTls;
    FakeSmtpServer server(script);
    const quint16 port = server.begin();
    SmtpClient client(settingsFor(port, security), {5000, testCa(), {}, {}});
    const SmtpClient::Result result = client.send(QStringLiteral("tajné heslo"), QStringLiteral("nabidky@firma.example"),
                                                  QStringLiteral("jan@odberatel.example"), simpleMessage());
    if (!connects) {
        // Nobody came: let the server's wait end.
        QTcpSocket poke;
        // The two-second bound keeps the test from hanging if the extra connection does not
        // complete.
        poke.connectToHost(QHostAddress::LocalHost, port);
        poke.waitForConnected(2000);
        poke.abort();
    }
    server.wait();
    QCOMPARE(result, SmtpClient::Result::Failed);
    QVERIFY2(client.error().contains(error), qPrintable(client.error()));
    // In both cases nothing past EHLO that matters reached the server: no login and no sender.
    for (const QString &c : server.log.commands) {
        QVERIFY2(!c.startsWith(QLatin1String("AUTH")), qPrintable(c));
        QVERIFY2(!c.startsWith(QLatin1String("MAIL")), qPrintable(c));
    }
    // The fake server records the password it received, so an empty value shows none was sent.
    QVERIFY(server.log.authPassword.isEmpty());
}

// A server whose certificate the system does not trust is never used: no login, no message.
void TestSmtp::untrustedCertificateRefused_data()
{
    QTest::addColumn<SmtpSecurity>("security");
    QTest::newRow("STARTTLS") << SmtpSecurity::StartTls;
    QTest::newRow("TLS") << SmtpSecurity::Tls;
}

// No extra CA is given here, so the fixture's self-signed certificate cannot be verified. The
// client must stop before login or DATA with either kind of encryption.
void TestSmtp::untrustedCertificateRefused()
{
    QFETCH(SmtpSecurity, security);
    FakeSmtpScript script;
    script.implicitTls = security == SmtpSecurity::Tls;
    FakeSmtpServer server(script);
    const quint16 port = server.begin();
    SmtpClient client(settingsFor(port, security), {5000, {}, {}, {}});
    const SmtpClient::Result result = client.send(QStringLiteral("tajné heslo"), QStringLiteral("nabidky@firma.example"),
                                                  QStringLiteral("jan@odberatel.example"), simpleMessage());
    server.wait();
    QCOMPARE(result, SmtpClient::Result::Failed);
    QVERIFY2(client.error().startsWith(QStringLiteral("Certifikát serveru SMTP 127.0.0.1 nelze ověřit")), qPrintable(client.error()));
    QVERIFY(server.log.authPassword.isEmpty());
    QVERIFY(!server.log.dataComplete);
}

void TestSmtp::serverErrorsReported_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");  // SmtpClient::Result
    QTest::addColumn<QString>("error");
    // The fake server expects a different password, so the login gets 535. This is the only row
    // whose result is LoginRefused rather than Failed.
    QTest::newRow("password refused") << "auth" << 535 << int(SmtpClient::Result::LoginRefused)
                                      << "Server SMTP 127.0.0.1 odmítl přihlášení uživatele jana";
    QTest::newRow("sender refused") << "mail" << 553 << int(SmtpClient::Result::Failed) << "odmítl adresu odesílatele nabidky@firma.example";
    QTest::newRow("recipient refused") << "rcpt" << 550 << int(SmtpClient::Result::Failed)
                                       << "Server SMTP odmítl adresu příjemce jan@odberatel.example.\n\nOdpověď serveru: 550 5.1.1 no such user";
    QTest::newRow("temporary failure") << "rcpt" << 451 << int(SmtpClient::Result::Failed) << "Jde o dočasnou chybu serveru";
    QTest::newRow("message too large") << "data" << 552 << int(SmtpClient::Result::Failed) << "Zpráva je pro server SMTP příliš velká";
    QTest::newRow("message refused") << "data" << 554 << int(SmtpClient::Result::Failed) << "Server SMTP zprávu nepřijal.";
    // The server sends extra bytes right after switching to TLS, and the client must treat them as
    // unexpected data. The code 0 is not used for this stage.
    QTest::newRow("injection after STARTTLS") << "inject" << 0 << int(SmtpClient::Result::Failed) << "nečekaná data";
}

void TestSmtp::serverErrorsReported()
{
    QFETCH(QString, stage);
    QFETCH(int, code);
    QFETCH(int, result);
    QFETCH(QString, error);
    FakeSmtpScript script;
    // The stage picks the single place in the script where the server misbehaves; the rest of the
    // dialogue stays normal.
    if (stage == QLatin1String("auth"))
        script.password = QStringLiteral("jiné");
    else if (stage == QLatin1String("mail"))
        script.mailCode = code;
    else if (stage == QLatin1String("rcpt"))
        script.rcptCode = code;
    else if (stage == QLatin1String("data"))
        script.dataEndCode = code;
    else
        script.injectAfterStartTls = true;
    FakeSmtpServer server(script);
    const quint16 port = server.begin();
    SmtpClient client(settingsFor(port, SmtpSecurity::StartTls), {10000, testCa(), {}, {}});
    const SmtpClient::Result got = client.send(QStringLiteral("tajné heslo"), QStringLiteral("nabidky@firma.example"),
                                               QStringLiteral("jan@odberatel.example"), simpleMessage());
    server.wait();
    QCOMPARE(int(got), result);
    QVERIFY2(client.error().contains(error), qPrintable(client.error()));
}

// A server that stops answering is given up after the deadline, and that is an error.
void TestSmtp::deadline()
{
    FakeSmtpScript script;
    script.silentAfterGreeting = true;
    FakeSmtpServer server(script);
    const quint16 port = server.begin();
    int polls = 0;
    // An 800 ms deadline with a poll callback that only counts calls. The callback is what keeps
    // the windows alive, as the check below shows.
    SmtpClient client(settingsFor(port, SmtpSecurity::None, QString()), {800, {}, [&] { ++polls; }, {}});
    const SmtpClient::Result result = client.send(QString(), QStringLiteral("nabidky@firma.example"),
                                                  QStringLiteral("jan@odberatel.example"), simpleMessage());
    server.wait();
    QCOMPARE(result, SmtpClient::Result::Failed);
    // The deadline is reported in seconds with one decimal, so 800 ms appears as 0.8 s.
    QVERIFY2(client.error().contains(QStringLiteral("neodpověděl do 0.8 s")),
             qPrintable(client.error()));
    QVERIFY(polls > 5);  // the windows were kept alive while waiting
    QVERIFY(!server.log.dataComplete);
}

// Cancelling while the server is silent stops at once, without an error, and sends nothing.
void TestSmtp::cancel()
{
    FakeSmtpScript script;
    script.silentAfterGreeting = true;
    FakeSmtpServer server(script);
    const quint16 port = server.begin();
    int polls = 0;
    // The cancel callback returns true from its 21st call. The 20-second deadline is far away, so
    // cancelling, not the timeout, ends the send.
    SmtpClient client(settingsFor(port, SmtpSecurity::None, QString()), {20000, {}, {}, [&] { return ++polls > 20; }});
    const SmtpClient::Result result = client.send(QString(), QStringLiteral("nabidky@firma.example"),
                                                  QStringLiteral("jan@odberatel.example"), simpleMessage());
    server.wait();
    QCOMPARE(result, SmtpClient::Result::Cancelled);
    QVERIFY(client.error().isEmpty());
    QVERIFY(!server.log.dataComplete);
}

// What the server received reads back as what was sent: subject, body, attachments byte for byte
// under their names.
void TestSmtp::messageReadsBack()
{
    // Random bytes cover every byte value, so the attachment needs a binary-safe transfer encoding
    // to come back unchanged.
    QByteArray binary(150000, Qt::Uninitialized);
    for (char &c : binary)
        c = char(QRandomGenerator::global()->bounded(256));
    binary.replace(0, 3, ".\r\n");  // what a careless sender would end the data with
    MimeMail mail;
    mail.fromName = QStringLiteral("Vodo-topo Novák, s.r.o.");
    mail.from = QStringLiteral("nabidky@firma.example");
    mail.to = QStringLiteral("jan@odberatel.example");
    mail.subject = QStringLiteral("Nabídka NB00004 – Vodo-topo Novák, s.r.o. (žluťoučký kůň úpěl ďábelské ódy)");
    mail.body = QStringLiteral("Dobrý den,\n\nv příloze nabídka.\n.\n..dvě tečky\n");
    mail.attachments = {{QStringLiteral("nabidka.pdf"), "application/pdf", QByteArray("%PDF-1.4\n...\n%%EOF\n")},
                        {QStringLiteral("Výkres č. 1 – přízemí s velmi dlouhým názvem souboru, který se nevejde na řádek.dwg"),
                         "application/octet-stream", binary}};
    FakeSmtpServer server({});
    const quint16 port = server.begin();
    SmtpClient client(settingsFor(port, SmtpSecurity::StartTls), {10000, testCa(), {}, {}});
    QCOMPARE(client.send(QStringLiteral("tajné heslo"), mail.from, mail.to, buildMimeMessage(mail)), SmtpClient::Result::Sent);
    server.wait();

    // The last line ends in CRLF, which matters because the DATA terminator must start on a new
    // line.
    QVERIFY(server.log.data.endsWith("\r\n"));
    for (const QByteArray &line : server.log.data.split('\n')) {
        QVERIFY(line.isEmpty() || line.endsWith('\r'));  // CRLF everywhere, no bare LF
        // Splitting at LF keeps the CR, so 999 here plus the LF is the 1000-octet SMTP line limit.
        QVERIFY(line.size() <= 999);
    }
    const ParsedMail got = parseMail(server.log.data);
    // The long subject with its dash and accents must come back whole after any folding and
    // encoded words.
    QCOMPARE(decodeWords(got.top.headers.value("subject")), mail.subject);
    QCOMPARE(decodeWords(got.top.headers.value("from")), QStringLiteral("Vodo-topo Novák, s.r.o. <nabidky@firma.example>"));
    // The recipient has no display name, so To carries only the bracketed address.
    QCOMPARE(got.top.headers.value("to"), QByteArray("<jan@odberatel.example>"));
    QVERIFY(got.top.headers.contains("date"));
    QVERIFY(got.top.headers.contains("message-id"));
    // One text part plus the two attachments.
    QCOMPARE(got.parts.size(), 3);
    QCOMPARE(got.parts[0].headers.value("content-type"), QByteArray("text/plain; charset=UTF-8"));
    // Line feeds in the body become CRLF, and the lines made of dots come back exactly as written.
    QCOMPARE(QString::fromUtf8(got.parts[0].body), QString(mail.body).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    for (int i = 0; i < 2; ++i) {
        // The long non-ASCII file name must come back through whichever filename form the builder
        // chose.
        QCOMPARE(attachmentName(got.parts[i + 1]), mail.attachments[i].fileName);
        QCOMPARE(got.parts[i + 1].body, mail.attachments[i].data);
        QVERIFY(got.parts[i + 1].headers.value("content-type").startsWith(mail.attachments[i].contentType));
    }
}

void TestSmtp::dotStuffing_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("data");
    // Every line beginning with a dot gets a second dot, and the terminator ".\r\n" is appended
    // after the last CRLF.
    QTest::newRow("dot lines doubled") << QByteArray("a\r\n.\r\n..b\r\n.c\r\n") << QByteArray("a\r\n..\r\n...b\r\n..c\r\n.\r\n");
    QTest::newRow("first line") << QByteArray(".x\r\n") << QByteArray("..x\r\n.\r\n");
    // A message without a final CRLF gets one before the terminator, so the dot stands on its own
    // line.
    QTest::newRow("last line ended") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n.\r\n");
    QTest::newRow("dots inside stay") << QByteArray("a.b\r\n") << QByteArray("a.b\r\n.\r\n");
}

void TestSmtp::dotStuffing()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, data);
    QCOMPARE(dotStuffed(message), data);
}

void TestSmtp::headerEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    // plain true means the result holds no encoded word at all.
    QTest::newRow("ASCII stays") << "Nabidka NB00004" << true;
    QTest::newRow("Czech") << "Nabídka č. NB00004" << false;
    QTest::newRow("long Czech") << QString(QStringLiteral("Příliš žluťoučký kůň ")).repeated(10) << false;
    QTest::newRow("outside the BMP") << QStringLiteral("Nabídka \U0001F600") << false;
    // The text is ASCII, so it stays plain, but its CR LF must not start a new header line.
    QTest::newRow("line break cannot add a header") << "Nabidka\r\nBcc: x@y.example" << true;
}

void TestSmtp::headerEncoding()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    const QByteArray encoded = encodeHeaderText(text);
    // Encoded words appear exactly when the text is not plain ASCII.
    QCOMPARE(!encoded.contains("=?UTF-8?B?"), plain);
    for (const QByteArray &line : encoded.split('\n'))
        QVERIFY(line.size() <= 78);
    QVERIFY(!encoded.contains("\r\nB"));  // only folded continuation lines, which begin with a blank
    // With the folding CRLFs removed, the decoded text equals the input, with each CR LF pair of
    // the input reading back as two blanks.
    QCOMPARE(decodeWords(QByteArray(encoded).replace("\r\n", "")), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("  ")));
}

void TestSmtp::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("smtp");
    // Surrounding blanks are trimmed.
    QTest::newRow("plain") << " jan@firma.example " << "jan@firma.example";
    // A non-ASCII domain is converted to its ASCII form.
    QTest::newRow("Czech domain") << "jan@kůň.example" << "jan@xn--k-qla0j.example";
    // An empty result means the address is refused: a non-ASCII local part, an angle bracket, a
    // second address or a line break.
    QTest::newRow("Czech local part") << "účtárna@firma.example" << "";
    QTest::newRow("angle bracket") << "jan>@firma.example" << "";
    QTest::newRow("second recipient") << "jan@firma.example,eva@x.example" << "";
    QTest::newRow("line break") << "jan@firma.example\r\nRCPT TO:<x@y>" << "";
}

void TestSmtp::addresses()
{
    QFETCH(QString, address);
    QFETCH(QString, smtp);
    QCOMPARE(smtpAddress(address), smtp);
}

void TestSmtp::settingsKept()
{
    OutputFixture f;
    QVERIFY(f.opened);
    Session &s = f.s();
    s.settings.email = QStringLiteral("info@firma.example");
    // Nothing is stored yet, so these are the defaults: disabled, port 587, STARTTLS, and the
    // company's e-mail as sender.
    SmtpSettings fresh = loadSmtpSettings(s);
    QVERIFY(!fresh.enabled);
    QCOMPARE(fresh.port, 587);
    QCOMPARE(fresh.security, SmtpSecurity::StartTls);
    QCOMPARE(fresh.sender, QStringLiteral("info@firma.example"));  // the company's address until one is set

    SmtpSettings set = settingsFor(2525, SmtpSecurity::Tls);
    set.host = QStringLiteral("smtp.firma.example");
    // Saving must succeed before the values are read back and compared field by field.
    QVERIFY(saveSmtpSettings(s, set));
    const SmtpSettings back = loadSmtpSettings(s);
    QCOMPARE(back.enabled, true);
    QCOMPARE(back.host, set.host);
    QCOMPARE(back.port, 2525);
    QCOMPARE(back.security, SmtpSecurity::Tls);
    QCOMPARE(back.user, set.user);
    QCOMPARE(back.sender, set.sender);
    // Nothing of a password is in the database.
    QCOMPARE(s.company.scalar(QStringLiteral("SELECT COUNT(*) FROM Uzivatelske WHERE IDHodnoty BETWEEN 61 AND 66")).toInt(), 6);
    QCOMPARE(s.company.scalar(QStringLiteral("SELECT Popis FROM Uzivatelske WHERE IDHodnoty = 62")).toString(),
             QStringLiteral("E-mail - server SMTP"));
}

namespace {

// Sends offer 4 with the first built-in report. The recipient callback always supplies the same
// address and false for its second field, so no dialog is shown.
MailOutcome sendOffer4(Session &s, MailHandOff &handOff)
{
    PrintSource source;
    source.offerId = 4;
    source.offerIds = {4};
    return sendOfferByMail(s, source, builtInReports(1)[0], handOff, [](const QString &) {
        return std::optional<MailDetails>(MailDetails{QStringLiteral("jan@odberatel.example"), false});
    });
}

} // namespace

// The whole sending of an offer over SMTP: the password asked once and then kept (in memory
// here), the filled template, the offer's PDF, the question that marks the offer as sent.
void TestSmtp::offerBySmtp()
{
    OutputFixture f;
    QVERIFY(f.opened);
    Session &s = f.s();
    // Resets the offer's state and lock so it can be marked as sent, and sets the issuer text the
    // body must contain.
    QVERIFY(s.company.exec(QStringLiteral("UPDATE Nabidky SET IDStav = 0, Zamek = 0, Vytvoril = 'Jana Nováková' WHERE ID = 4")));
    MemorySecretStore secrets;
    // The desktop hand-off points at a program that does not exist, so only the SMTP path can hand
    // the mail over.
    XdgEmailHandOff desktop({}, QStringLiteral("/nonexistent/xdg-email"));
    QStringList prompts;
    FakeSmtpScript script;
    // The fake server accepts two connections, one for each round.
    script.connections = 2;
    FakeSmtpServer server(script);
    const quint16 port = server.begin();
    QVERIFY(saveSmtpSettings(s, settingsFor(port, SmtpSecurity::StartTls)));
    for (int round = 0; round < 2; ++round) {
        ChosenHandOff handOff(s, desktop, secrets, [&](const QString &prompt) {
            prompts << prompt;
            return std::optional<QString>(QStringLiteral("tajné heslo"));
        });
        handOff.clientOptions().extraCa = testCa();  // the fake server's own certificate
        // The first round answers yes to marking the offer sent and the second answers no, which
        // is what markedSent is checked against.
        f.t.prompter.answers = {round == 0};
        f.t.prompter.messages.clear();
        const MailOutcome outcome = sendOffer4(s, handOff);
        // The server finishes only after both connections, so its session is waited for in the
        // last round only.
        if (round == 1)
            server.wait();
        QVERIFY2(outcome.handedOver, qPrintable(f.t.prompter.texts().join(QLatin1Char('\n'))));
        QVERIFY(handOff.usesSmtp());
        QCOMPARE(outcome.markedSent, round == 0);
        const ParsedMail got = parseMail(server.log.data);
        QCOMPARE(decodeWords(got.top.headers.value("subject")), QStringLiteral("Nabídka NB00004 - ") + s.settings.nazev);
        QVERIFY(QString::fromUtf8(got.parts[0].body).contains(QStringLiteral("nabídku č. NB00004")));
        QVERIFY(QString::fromUtf8(got.parts[0].body).contains(QStringLiteral("Jana Nováková")));
        // The filled text part plus one attachment, the offer's PDF.
        QCOMPARE(got.parts.size(), 2);
        QCOMPARE(attachmentName(got.parts[1]), QStringLiteral("nabidka.pdf"));
        QVERIFY(got.parts[1].body.startsWith("%PDF"));
        // A successful send leaves no cancel request behind in the session's progress.
        QCOMPARE(s.progress.cancelRequested(), false);
    }
    // The second sending used the kept password.
    QCOMPARE(prompts, QStringList{QStringLiteral("Heslo uživatele jana k serveru SMTP 127.0.0.1:")});
}

// A password the server refuses is an error (no "sent" question) and is forgotten; cancelling the
// password question sends nothing and says nothing.
void TestSmtp::refusedPasswordForgotten()
{
    OutputFixture f;
    QVERIFY(f.opened);
    Session &s = f.s();
    QVERIFY(s.company.exec(QStringLiteral("UPDATE Nabidky SET IDStav = 0, Zamek = 0 WHERE ID = 4")));
    MemorySecretStore secrets;
    XdgEmailHandOff desktop({}, QStringLiteral("/nonexistent/xdg-email"));
    FakeSmtpServer server({});
    const quint16 port = server.begin();
    const SmtpSettings settings = settingsFor(port, SmtpSecurity::StartTls);
    QVERIFY(saveSmtpSettings(s, settings));
    // A password is already kept for these settings, so the first send uses it without asking; the
    // fake server refuses it.
    secrets.store(smtpSecretKey(settings), {}, QStringLiteral("staré heslo"));
    int asked = 0;
    ChosenHandOff handOff(s, desktop, secrets, [&](const QString &) {
        ++asked;
        return std::optional<QString>();
    });
    handOff.clientOptions().extraCa = testCa();
    f.t.prompter.answers = {true};
    const MailOutcome outcome = sendOffer4(s, handOff);
    server.wait();
    QVERIFY(!outcome.handedOver);
    // The kept password was used, so the question callback was never called.
    QCOMPARE(asked, 0);
    QVERIFY2(f.t.prompter.last().startsWith(QStringLiteral("Server SMTP 127.0.0.1 odmítl přihlášení uživatele jana.")),
             qPrintable(f.t.prompter.last()));
    // The question about marking the offer as sent must not be asked after a failure.
    QVERIFY(!f.t.prompter.texts().join(QLatin1Char('\n')).contains(QStringLiteral("označit příznakem")));
    // After the refusal the kept password is gone from the store.
    QVERIFY(!secrets.lookup(smtpSecretKey(settings)));
    // The offer's state is unchanged, so it was not marked as sent.
    QCOMPARE(s.company.scalar(QStringLiteral("SELECT IDStav FROM Nabidky WHERE ID = 4")).toInt(), 0);

    // Next time the password is asked for; Cancel there ends the sending quietly.
    f.t.prompter.messages.clear();
    // No password is kept now, so the callback is asked. It returns no value, which ends the send
    // before any connection and without any message.
    const MailOutcome again = sendOffer4(s, handOff);
    QVERIFY(!again.handedOver);
    QCOMPARE(asked, 1);
    QVERIFY(f.t.prompter.messages.isEmpty());
}

void TestSmtp::mailTemplate_data()
{
    QTest::addColumn<QString>("subject");  // stored subject; "-" = nothing stored
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("filledSubject");
    QTest::addColumn<QString>("filledBody");
    QTest::newRow("default names the offer and the issuer")
        << "-" << "-" << "Nabídka NB00004 - Firma s.r.o."
        << "Dobrý den,\n\nv příloze Vám zasíláme nabídku č. NB00004 ze dne 2. 12. 2026.\n\nV případě dotazů nás "
           "neváhejte kontaktovat.\n\nS pozdravem\n\nJana Nováková\nFirma s.r.o.\n";
    QTest::newRow("own texts, every placeholder")
        << "{cislo} pro {odberatel}" << "{kontakt}: {cislo} z {datum} do {platnost}, {vystavil}, {firma}"
        << "NB00004 pro Odběratel a.s." << "Ing. Eva Malá: NB00004 z 2. 12. 2026 do 1. 1. 2027, Jana Nováková, Firma s.r.o.";
    // Unknown placeholders and a lone brace stay as typed. {firma\n} stays too because the newline
    // is inside the braces, while {cislo} is replaced each time it occurs.
    QTest::newRow("unknown braces stay, subject on one line")
        << "Nabídka {cislo} {neznámé} {" << "{cislo}{cislo} {firma\n}" << "Nabídka NB00004 {neznámé} {"
        << "NB00004NB00004 {firma\n}";
    // Stored empty texts stay empty and are not replaced by the defaults.
    QTest::newRow("empty texts stay empty") << "" << "" << "" << "";
}

void TestSmtp::mailTemplate()
{
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, filledSubject);
    QFETCH(QString, filledBody);
    OutputFixture f;
    QVERIFY(f.opened);
    Session &s = f.s();
    s.settings.nazev = QStringLiteral("Firma s.r.o.");
    QVERIFY(s.company.exec(QStringLiteral("UPDATE Nabidky SET Vytvoril = 'Jana Nováková', DatVystaveni = '2026-12-02', "
                                          "DatPlatnosti = '2027-01-01', AdrNazev = 'Odběratel a.s.', "
                                          "AdrKontakt = 'Ing. Eva Malá' WHERE ID = 4")));
    // With nothing stored, loading gives the default template.
    QCOMPARE(loadMailTemplate(s).subject, defaultMailTemplate().subject);
    if (subject != QLatin1String("-")) {
        QVERIFY(saveMailTemplate(s, {subject, body}));
        QCOMPARE(loadMailTemplate(s).subject, subject);
        QCOMPARE(loadMailTemplate(s).body, body);
        // A second save updates in place: the two counts below must each still be one row.
        QVERIFY(saveMailTemplate(s, {subject, body}));  // saved again: still one row each
        QCOMPARE(s.company.scalar(QStringLiteral("SELECT COUNT(*) FROM Nastaveni WHERE IDHodnoty = 20")).toInt(), 1);
        QCOMPARE(s.company.scalar(QStringLiteral("SELECT COUNT(*) FROM ImgData WHERE IDHodnoty = 2")).toInt(), 1);
    }
    // Fills the loaded template with offer 4's number, dates, customer, contact, issuer and the
    // company name set above.
    const MailTemplate filled = offerMailText(s, 4);
    QCOMPARE(filled.subject, filledSubject);
    QCOMPARE(filled.body, filledBody);
}

// Without a session bus there is no keyring to ask: the password is kept in the program's memory,
// by the one store the application owns, until the program ends.
void TestSmtp::secretsWithoutKeyring()
{
    QTemporaryDir runtime;
    // The old values are kept so the environment can be restored afterwards.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // An empty runtime folder of its own, together with no session bus, leaves no keyring for the
    // store to reach.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    DesktopSecretStore store;
    const bool persistent = store.persistent();
    std::optional<QString> before = store.lookup(QStringLiteral("jana@smtp.firma.example:587"));
    store.store(QStringLiteral("jana@smtp.firma.example:587"), QStringLiteral("label"), QStringLiteral("heslo"));
    std::optional<QString> after = store.lookup(QStringLiteral("jana@smtp.firma.example:587"));
    store.forget(QStringLiteral("jana@smtp.firma.example:587"));
    std::optional<QString> forgotten = store.lookup(QStringLiteral("jana@smtp.firma.example:587"));
    SecretStore *first = &programSecrets();
    SecretStore *second = &programSecrets();
    // The environment is restored before any check, because a failing check returns from the test
    // at once and would otherwise leave it changed.
    if (!bus.isNull())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    if (dir.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", dir);
    // Without a keyring the store is not persistent, yet it still keeps and forgets the password
    // in memory.
    QVERIFY(!persistent);
    QVERIFY(!before);
    QCOMPARE(after, std::optional<QString>(QStringLiteral("heslo")));
    QVERIFY(!forgotten);
    // programSecrets() returns the same store on every call.
    QCOMPARE(first, second);
}

// Starts the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
