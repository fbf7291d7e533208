/*
 * Plays the server side of one or more SMTP sessions on a loopback port, so a client can be tested
 * against scripted replies. begin() starts the thread and then blocks on a semaphore until run()
 * has bound the listener, so the port it returns is already valid. run() accepts the sessions in
 * turn and hands each raw descriptor to serve(), which answers commands as FakeSmtpScript says and
 * fills the public log. The log is written only on the server thread, so a test reads it after
 * wait(). say() and readLine() reach the socket through m_socket and m_clock, which point at
 * locals of serve() and are used only while it runs.
 */
#pragma once
// A tiny SMTP server on 127.0.0.1 for the tests of the SMTP sending. It runs in its own thread
// (the client under test waits on its socket in the test's thread), takes one connection, answers
// as its script says and records what it was told. Its certificate is self-signed and for tests
// only (tests/fixtures/smtp).

#include <QByteArray>
#include <QFile>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QThread>
#include <QElapsedTimer>

// Each code field is the reply number for its command; authCode, rcptCode and dataEndCode also
// switch the reply text between the success and the refusal wording.
struct FakeSmtpScript
{
    bool implicitTls = false;     // TLS from the first byte (port 465 style)
    bool offerStartTls = true;
    // An empty list leaves the AUTH line out of the EHLO reply.
    QStringList authMechanisms{QStringLiteral("PLAIN"), QStringLiteral("LOGIN")};
    bool silentAfterGreeting = false;  // never answers EHLO (a stalled server)
    bool injectAfterStartTls = false;  // sends a line right behind its STARTTLS answer
    // Sent only when the decoded credentials match user and password; wrong credentials always get
    // 535, whatever this says.
    int authCode = 235;
    int mailCode = 250;
    int rcptCode = 250;
    int dataEndCode = 250;
    QString user = QStringLiteral("jana");
    QString password = QStringLiteral("tajné heslo");
    int connections = 1;  // sessions served one after the other; the log holds the last one
};

struct FakeSmtpLog
{
    // The base64 answers to the two 334 prompts are read directly by serve() and never appear
    // here.
    QStringList commands;     // as received, AUTH lines included
    // Lines keep their CRLF; only one leading dot is removed per line.
    QByteArray data;          // the message as received, dots unstuffed
    bool dataComplete = false;
    bool encrypted = false;   // TLS was on when the message (or the last command) came
    QString authUser, authPassword;
};

class FakeSmtpServer : public QThread
{
public:
    explicit FakeSmtpServer(FakeSmtpScript script) : m_script(std::move(script)) {}
    // Blocks until run() returns, so a server still waiting for a client holds up destruction for
    // up to its 20 s accept limit.
    ~FakeSmtpServer() override { wait(); }

    // Starts listening; the port is known when this returns.
    quint16 begin()
    {
        start();
        // Returns only after run() has released, which also makes run()'s write of m_port visible
        // to this thread.
        m_ready.acquire();
        return m_port;
    }
    FakeSmtpLog log;  // read after wait()

protected:
    void run() override
    {
        // Created inside run(), so it and its sockets belong to the server thread.
        DescriptorServer server;
        // Port 0 lets the system pick a free port.
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        m_ready.release();
        for (int i = 0; i < m_script.connections; ++i) {
            // Cleared so that a timeout can be told apart from an accepted connection.
            server.descriptor = 0;
            if (!server.waitForNewConnection(20000) || !server.descriptor)
                return;
            // Drops the placeholder QTcpSocket from incomingConnection(); the real descriptor goes
            // to a QSslSocket in serve().
            delete server.nextPendingConnection();
            log = {};
            serve(server.descriptor);
        }
    }

private:
    void serve(qintptr descriptor)
    {
        QSslSocket socket;
        socket.setSocketDescriptor(descriptor);
        socket.setLocalCertificate(certificate());
        socket.setPrivateKey(key());
        // One clock for the whole session: readLine()'s time limit counts from here, not from each
        // read.
        QElapsedTimer clock;
        clock.start();
        if (m_script.implicitTls) {
            // The handshake comes before the greeting, so the 220 line already goes out encrypted;
            // a failed handshake ends the session with nothing logged.
            socket.startServerEncryption();
            if (!socket.waitForEncrypted(10000))
                return;
        }
        m_socket = &socket;
        m_clock = &clock;
        say("220 fake.example ESMTP ready");
        bool inData = false;
        QByteArray line;
        while (readLine(line)) {
            // Updated on every line, so after the message it tells whether the final line arrived
            // over TLS.
            log.encrypted = socket.isEncrypted();
            if (inData) {
                // Only the exact line of a dot and CRLF ends the message; a line with more after
                // the dot is still data.
                if (line == ".\r\n") {
                    inData = false;
                    log.dataComplete = true;
                    say(QByteArray::number(m_script.dataEndCode) + (m_script.dataEndCode == 250 ? " queued" : " refused"));
                    continue;
                }
                // Undoes dot stuffing: a line "..x" is stored as ".x".
                log.data += line.startsWith('.') ? line.mid(1) : line;
                continue;
            }
            const QByteArray cmd = line.trimmed();
            log.commands << QString::fromUtf8(cmd);
            const QList<QByteArray> words = cmd.split(' ');
            const QByteArray verb = words.value(0).toUpper();
            if (verb == "EHLO") {
                // A silent server still logs the EHLO but sends nothing back, so the client has to
                // time out.
                if (m_script.silentAfterGreeting)
                    continue;
                QList<QByteArray> caps{"250-fake.example"};
                // STARTTLS is not offered again once the link is encrypted.
                if (m_script.offerStartTls && !socket.isEncrypted())
                    caps << "250-STARTTLS";
                if (!m_script.authMechanisms.isEmpty())
                    caps << "250-AUTH " + m_script.authMechanisms.join(QLatin1Char(' ')).toLatin1();
                caps << "250 8BITMIME";
                for (const QByteArray &c : caps)
                    say(c);
            } else if (verb == "STARTTLS") {
                // With the injection on, the extra line goes out in the same write as the 220, so
                // it is already on its way in clear text before the handshake starts.
                say(m_script.injectAfterStartTls ? QByteArray("220 go ahead\r\n250 injected") : QByteArray("220 go ahead"));
                socket.startServerEncryption();
                if (!socket.waitForEncrypted(10000))
                    return;
            } else if (verb == "AUTH") {
                const QByteArray mech = words.value(1).toUpper();
                if (mech == "PLAIN") {
                    // AUTH PLAIN sends authorization name, user and password, split by NUL bytes,
                    // in one base64 argument; parts 1 and 2 are taken, and a missing part reads as
                    // empty.
                    const QList<QByteArray> parts = QByteArray::fromBase64(words.value(2)).split('\0');
                    log.authUser = QString::fromUtf8(parts.value(1));
                    log.authPassword = QString::fromUtf8(parts.value(2));
                } else {
                    // Every mechanism other than PLAIN is served as two prompts, each answered by
                    // one base64 line: the user first, then the password.
                    say("334 VXNlcm5hbWU6");
                    if (!readLine(line))
                        return;
                    log.authUser = QString::fromUtf8(QByteArray::fromBase64(line.trimmed()));
                    say("334 UGFzc3dvcmQ6");
                    if (!readLine(line))
                        return;
                    log.authPassword = QString::fromUtf8(QByteArray::fromBase64(line.trimmed()));
                }
                const bool right = log.authUser == m_script.user && log.authPassword == m_script.password;
                // For example, matching credentials with authCode 454 give "454 5.7.8 bad
                // credentials", and wrong ones give 535.
                say(right && m_script.authCode == 235 ? QByteArray("235 ok")
                                                      : QByteArray::number(right ? m_script.authCode : 535) + " 5.7.8 bad credentials");
            } else if (verb == "MAIL") {
                say(QByteArray::number(m_script.mailCode) + " sender");
            } else if (verb == "RCPT") {
                say(QByteArray::number(m_script.rcptCode) + (m_script.rcptCode == 250 ? " ok" : " 5.1.1 no such user"));
            } else if (verb == "DATA") {
                say("354 go on");
                inData = true;
            } else if (verb == "QUIT") {
                say("221 bye");
                // Waits briefly for the client to close, so the 221 reaches it before the socket
                // is destroyed.
                socket.disconnectFromHost();
                if (socket.state() != QAbstractSocket::UnconnectedState)
                    socket.waitForDisconnected(2000);
                return;
            } else {
                // Unknown verbs, an empty line included, get 502 and the session goes on.
                say("502 unknown");
            }
        }
    }

    // Keeps the raw descriptor instead of letting QTcpServer wrap it, so that serve() can put a
    // QSslSocket on it.
    class DescriptorServer : public QTcpServer
    {
    public:
        qintptr descriptor = 0;

    protected:
        void incomingConnection(qintptr d) override
        {
            descriptor = d;
            addPendingConnection(new QTcpSocket(this));  // lets waitForNewConnection return
        }
    };

    static QSslCertificate certificate()
    {
        return QSslCertificate::fromPath(QStringLiteral(KVINDAL_SOURCE_DIR "/tests/fixtures/smtp/test-only-selfsigned.pem")).value(0);
    }
    static QSslKey key()
    {
        QFile f(QStringLiteral(KVINDAL_SOURCE_DIR "/tests/fixtures/smtp/test-only-selfsigned.key"));
        f.open(QIODevice::ReadOnly);
        return QSslKey(f.readAll(), QSsl::Rsa);
    }

    void say(const QByteArray &line)
    {
        m_socket->write(line + "\r\n");
        m_socket->flush();
        // Waits for the bytes to leave, at most 1 s per wait, and stops at the first failed wait,
        // so a client that has gone cannot hang it.
        while (m_socket->bytesToWrite() > 0 && m_socket->waitForBytesWritten(1000)) {
        }
    }
    // False when the client left or nothing came for 15 s.
    bool readLine(QByteArray &line)
    {
        // Polls in 50 ms steps, so that a closed connection or the end of the session's time is
        // noticed between waits.
        while (!m_socket->canReadLine()) {
            if (m_socket->state() != QAbstractSocket::ConnectedState || m_clock->elapsed() > 30000)
                return false;
            m_socket->waitForReadyRead(50);
        }
        line = m_socket->readLine();
        return true;
    }

    FakeSmtpScript m_script;
    // Released once per run() and acquired once per begin().
    QSemaphore m_ready;
    quint16 m_port = 0;
    QSslSocket *m_socket = nullptr;
    QElapsedTimer *m_clock = nullptr;
};
