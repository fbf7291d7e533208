#include "core/db/ServerConnection.h"

#include "core/Session.h"
#include "core/ini/IniFile.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {
const QString kSection = QStringLiteral("SERVER");
} // namespace

QString ServerConnection::connectOptions() const
{
    QStringList options;
    // Values from Run.ini go into the option string; only libpq's known sslmode words are let
    // through, so the file cannot smuggle in other options.
    static const QStringList kModes = {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                       QStringLiteral("require"), QStringLiteral("verify-ca"),
                                       QStringLiteral("verify-full")};
    if (kModes.contains(sslMode))
        options << QStringLiteral("sslmode=") + sslMode;
    options << QStringLiteral("connect_timeout=15") << QStringLiteral("application_name=kvindal");
    // No parallel workers: the program's statements are short reads along an index, and a worker
    // is a new server process for each statement; a count of 200 000 items took 32-37 ms with two
    // workers and 27-30 ms without on a busy server. Given at the connection, it costs no round trip.
    options << QStringLiteral("options=-cmax_parallel_workers_per_gather=0");
    return options.join(QLatin1Char(';'));
}

ServerConnection ServerConnection::fromIni(const IniFile &ini)
{
    ServerConnection c;
    c.host = ini.value(kSection, QStringLiteral("Host")).trimmed();
    c.port = ini.intValue(kSection, QStringLiteral("Port"), 5432);
    c.database = ini.value(kSection, QStringLiteral("Database")).trimmed();
    c.user = ini.value(kSection, QStringLiteral("User")).trimmed();
    c.sslMode = ini.value(kSection, QStringLiteral("SslMode")).trimmed().toLower();
    return c;
}

void ServerConnection::writeTo(IniFile &ini) const
{
    ini.setValue(kSection, QStringLiteral("Host"), host);
    ini.setValue(kSection, QStringLiteral("Port"), QString::number(port));
    ini.setValue(kSection, QStringLiteral("Database"), database);
    ini.setValue(kSection, QStringLiteral("User"), user);
    ini.setValue(kSection, QStringLiteral("SslMode"), sslMode);
}

QString serverSchemaName(const QString &databaseName)
{
    return QStringLiteral("kv_") + databaseName.toLower();
}

QString quotedIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

qint64 advisoryKey(const QString &name)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<qint64>(digest.constData());
}

qint64 serverMarkerKey(const QString &schema)
{
    return advisoryKey(QStringLiteral("~") + schema + QStringLiteral(".ldb"));
}

void useServer(Session &s, ServerConnection *server)
{
    for (Database *db : {&s.global, &s.company, &s.aux})
        setServerMode(*db, server && server->isSet() ? server : nullptr);
}

void useServer(Session &s, std::shared_ptr<ServerConnection> server)
{
    for (Database *db : {&s.global, &s.company, &s.aux})
        setServerMode(*db, server && server->isSet() ? server : nullptr);
}
