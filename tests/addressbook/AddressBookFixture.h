#pragma once
#include "TestServer.h"
#include "TestSupport.h"
#include "addressbook/TableStamps.h"
#include "core/Session.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QVariantMap>
#include <functional>


// The company FIRMA made from the empty template and the global database, with a session around
// them and the change stamps installed as at a company opening.
struct AddressBookFixture
{
    AddressBookFixture() : session(prompter, progress)
    {
        session.programFolder = folders.programFolder();
        session.dataFolder = folders.dataFolder();
        session.lockFolder = folders.dataFolder() + QStringLiteral("LOCK/");
        session.tempFolder = folders.root() + QStringLiteral("/temp/");
        for (const QString &dir : {session.lockFolder, session.tempFolder})
            QDir().mkpath(dir);
        session.companyName = QStringLiteral("FIRMA");
        TestServer::use(session);
        opened = session.company.open(folders.installTemplate(QStringLiteral("0001.res"), QStringLiteral("FIRMA.MDB")))
                 && session.global.open(folders.installTemplate(QStringLiteral("0002.res"), QStringLiteral("Global.MDB")));
        stamps::installStamping(session);
    }

    // INSERT INTO table with the given columns; the new ID, 0 on failure.
    qint64 add(const QString &table, const QVariantMap &values, Database *db = nullptr)
    {
        Database &target = db ? *db : session.company;
        const QStringList columns = values.keys();
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                                .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
        return target.exec(sql, values, {}, false) ? target.lastInsertId() : 0;
    }
    qint64 addCompany(const QString &name)
    {
        return add(QStringLiteral("Adresar"), {{QStringLiteral("Nazev"), name}, {QStringLiteral("RepID"), Database::newGuid()}});
    }
    QVariant value(const QString &sql, const QVariantMap &params = {}) { return session.company.scalar(sql, params); }
    int count(const QString &sql, const QVariantMap &params = {}) { return value(sql, params).toInt(); }
    // A file in the data folder with some bytes.
    QString makeFile(const QString &relative, const QByteArray &content = "obsah")
    {
        const QString path = session.dataFolder + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

    TestFolders folders;
    ScriptedPrompter prompter;
    SilentProgress progress;
    Session session;
    bool opened = false;
};

// A register on the loopback interface: answers every request with one canned HTTP response, or
// closes the connection without a word when the response is empty. Remembers the request lines.
// With trickleMs the response goes out one byte at a time, that many milliseconds apart.
class CannedServer : public QTcpServer
{
public:
    explicit CannedServer(QByteArray response, int trickleMs = 0) : m_response(std::move(response))
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this, trickleMs] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, trickleMs] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    requests << QString::fromLatin1(m_request.left(m_request.indexOf("\r\n")));
                    m_request.clear();
                    if (onRequest)
                        onRequest();
                    if (trickleMs > 0 && !m_response.isEmpty()) {
                        auto *timer = new QTimer(socket);
                        connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent = qsizetype(0)]() mutable {
                            socket->write(m_response.mid(sent++, 1));
                            if (sent == m_response.size()) {
                                timer->stop();
                                socket->disconnectFromHost();
                            }
                        });
                        timer->start(trickleMs);
                        return;
                    }
                    if (!m_response.isEmpty())
                        socket->write(m_response);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    static QByteArray http(int status, const QByteArray &contentType, const QByteArray &body)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType
               + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    QStringList requests;
    std::function<void()> onRequest;  // called as each request has arrived

private:
    QByteArray m_response;
    QByteArray m_request;
};
